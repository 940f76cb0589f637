#pragma once
#include "pair/right.h"
