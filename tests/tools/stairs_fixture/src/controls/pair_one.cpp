#include "controls/pair_two.h"
