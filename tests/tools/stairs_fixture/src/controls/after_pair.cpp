#include "controls/pair_one.h"
