// Keeping the simulator's systems in line with the cockpit's switches: the one-time work of the
// first pre-initialise of a module lifetime, and the schedule that every pre-update runs.
#pragma once

#include <cstdint>

#include "panel/panel_services.h"
#include "registry/cockpit_variables.h"

// Pre-initialise: runs only once per module lifetime (while `initCount` is 0).
void firstInitialisation();

// Pre-update: the restore after the simulation's start, the snapshot, the periodic check and the
// tick, in that order. The bus test follows them.
void preUpdateSchedule();

// The pre-update's bus test: whether the main bus reads exactly 0 volts. While it does, every
// pre-update clears the force trim's centres. Read as the simulator variable: the force trim's own
// operations read the bus through calculator code instead. Exactly zero (-0.0 too) only when
// nothing feeds the bus: a negative, tiny or NaN voltage is still power.
inline bool mainBusUnpowered() {
    return aircraft_varget(simVarRefs.mainBusVoltageVar, simVarRefs.voltsUnits, 0) == 0.0;
}

// The parameter of the avionics-master event: `key_on` truncated toward zero to 64 bits, of which
// the low 32 are sent.
uint32_t avionicsMasterValue(double keyOn);
