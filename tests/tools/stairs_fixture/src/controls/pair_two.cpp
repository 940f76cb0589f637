#include "controls/pair_two.h"
#include "controls/pair_one.h"
