#include "platform/abi.h"
