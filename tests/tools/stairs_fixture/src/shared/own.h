#include <cstdint>
#include "shared/number_conversion.h"
