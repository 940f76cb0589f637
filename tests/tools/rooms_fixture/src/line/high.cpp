#include <cstdint>
#include "line/low.h"
#include "line/middle.h"
