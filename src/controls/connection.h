// The module's SimConnect connection and the records that live as long as the module does: from
// module init to module deinit.
#pragma once

#include <cstdint>

#include "controls/force_trim.h"
#include "platform/simconnect.h"

// The client events the connection maps to the simulator's axis events; the force trim sends
// its combined values on them.
constexpr uint32_t kClientEventElevatorAxis = 10;  // "AXIS_ELEVATOR_SET"
constexpr uint32_t kClientEventAileronsAxis = 11;  // "AXIS_AILERONS_SET"

struct ConnectionState {
    TrimState trimState;
};

// Null while no connection is open.
extern simconnect::Handle connectionHandle;
// Null outside module init..deinit, and when the records could not be made.
extern ConnectionState* connectionState;

void openConnection();
void closeConnection();

// With no power on the main bus the force trim holds no centre, so the stick passes straight
// through: both centres go back to 0.0, and nothing else of the force trim changes.
void clearTrimCentres();
