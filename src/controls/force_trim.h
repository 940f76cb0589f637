// The force trim's inputs as they arrive on the connection: each reads the main bus where the law
// (trim_law.h) needs the power, runs the law over the trim record and sends on the connection what
// the law gives, in place of the stick's own value.
#pragma once

#include <cstdint>

#include "controls/connection_state.h"
#include "controls/trim_law.h"
#include "platform/simconnect.h"

// A trim step of one axis one way: sends the axis's value once, powered or not. One entry for
// each of the four trim inputs, each made for its own axis and direction.
template <TrimAxis axis, TrimDirection direction>
void trimStepInput(TrimState& state);
// The trim axis set to `value` (axis units): sends the axis's value once, powered or not.
void trimSetInput(TrimState& state, TrimAxis axis, int32_t value);
// The trim-release button went down (true) or up (false).
void trimReleaseInput(TrimState& state, bool pressed);

// The main bus voltage, 0.0 when the panel system leaves its output unwritten.
double readBusVoltage();

// Puts the simulator's control of `axis` at `value` (axis units).
inline void transmitAxisOutput(TrimAxis axis, int32_t value) {
    uint32_t clientEvent =
        axis == TrimAxis::Pitch ? kClientEventElevatorAxis : kClientEventAileronsAxis;
    // A priority below the group that intercepts the axis events: the module never receives its
    // own output back.
    SimConnect_TransmitClientEvent(connectionHandle, simconnect::kObjectIdUser, clientEvent,
                                   static_cast<uint32_t>(value), simconnect::kGroupPriorityStandard,
                                   simconnect::kEventFlagGroupIdIsPriority);
}

// The stick moved; no bus read on the most frequent events of all, which are made here in the
// header, where the dispatch routine that receives them sees them whole.
inline void stickInput(TrimState& state, TrimAxis axis, int32_t value) {
    StickOutput output = takeStick(state, axis, value);
    if (output.send) {
        transmitAxisOutput(axis, output.value);
    }
}
