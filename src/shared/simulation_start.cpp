/*
 * Holds the restore request shared across the module, initially not pending.
 */
#include "shared/simulation_start.h"

uint8_t restorePending = 0;
