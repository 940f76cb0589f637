/*
 * Gives the module's shared save and update counters their single definition.
 */
#include "registry/cockpit_state.h"

int16_t saveToggle = 0;
uint16_t initCount = 0;
int16_t updateTick = 0;
