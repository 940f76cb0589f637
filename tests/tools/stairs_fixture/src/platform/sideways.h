#include "shared/on_off.h"
