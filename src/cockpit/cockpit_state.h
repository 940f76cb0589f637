// Module-wide cockpit state shared by the state file and the gauge's services: zero when the
// module is loaded, never reset while it stays loaded.
#pragma once

#include <cstdint>

// The save marker that travels through the state file (record offset 78).
extern int16_t saveToggle;
