#include "ring/first.h"
#include "ring/second.h"
