/*
 * Defines the save marker that the cockpit's code shares.
 */
#include "cockpit/cockpit_state.h"

int16_t saveToggle = 0;
