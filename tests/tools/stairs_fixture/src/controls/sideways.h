#include "cockpit/cockpit_state.h"
