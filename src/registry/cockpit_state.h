// Module-wide cockpit state shared by the state file and the gauge's services: zero when the
// module is loaded, never reset while it stays loaded (module init and deinit leave it alone), so
// only a fresh load of the library starts it again.
#pragma once

#include <cstdint>

// `restorePending`, which the connection raises and the cockpit's restore clears.
#include "shared/code_layout.h"
#include "shared/simulation_start.h"

// The save marker that travels through the state file (record offset 78). It walks 0 -> 1 -> 2
// -> 0 across two module lifetimes; any other value read from a file is kept as it is.
extern QN_MODULE_LOCAL int16_t saveToggle;

// 0: no pre-initialise handled yet; 1: handled, the restore after the simulation's start still
// outstanding; 2: both done.
extern QN_MODULE_LOCAL uint16_t initCount;

// Pre-updates counted 1 to 70; the periodic check at 70 sets it back.
extern QN_MODULE_LOCAL int16_t updateTick;
