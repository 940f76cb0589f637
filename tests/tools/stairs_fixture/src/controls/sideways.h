#include "registry/cockpit_state.h"
