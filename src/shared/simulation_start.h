// The word the connection and the cockpit share about the simulation's start: the connection
// raises it when the simulator reports "SimStart", and the gauge's pre-update runs the restore
// that the start asks for and clears it. Zero when the module is loaded; module init and deinit
// leave it alone.
#pragma once

#include <cstdint>

#include "shared/code_layout.h"

extern QN_MODULE_LOCAL uint8_t restorePending;
