#include "pair/right.h"
#include "pair/left.h"
