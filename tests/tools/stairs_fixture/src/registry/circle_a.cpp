#include "registry/circle_a.h"
#include "registry/circle_b.h"
#include "platform/abi.h"
