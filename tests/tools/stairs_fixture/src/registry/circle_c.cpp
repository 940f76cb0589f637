#include "registry/circle_c.h"
#include "registry/circle_a.h"
