#include "ring/second.h"
#include "ring/third.h"
