// What the connection's rooms share: its handle, the records that live as long as the module
// does (from module init to module deinit), and the client events the axis values go out on.
#pragma once

#include <cstdint>

#include "controls/trim_law.h"
#include "platform/simconnect.h"
#include "shared/code_layout.h"

// The client events the connection maps to the simulator's axis events; the force trim sends
// its combined values on them.
constexpr uint32_t kClientEventElevatorAxis = 10;  // "AXIS_ELEVATOR_SET"
constexpr uint32_t kClientEventAileronsAxis = 11;  // "AXIS_AILERONS_SET"

struct ConnectionState {
    TrimState trimState;
};

// Null while no connection is open.
extern QN_MODULE_LOCAL simconnect::Handle connectionHandle;
// Null outside module init..deinit, and when the records could not be made.
extern QN_MODULE_LOCAL ConnectionState* connectionState;
