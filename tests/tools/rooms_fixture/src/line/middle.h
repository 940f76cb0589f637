#pragma once
#include "line/low.h"
