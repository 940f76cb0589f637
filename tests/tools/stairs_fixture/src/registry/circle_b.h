#include "registry/circle_c.h"
