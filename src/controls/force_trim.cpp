#include "controls/force_trim.h"

#include "controls/connection_state.h"
#include "panel/panel_services.h"
#include "platform/simconnect.h"

namespace {

// The bus reads exactly zero only when nothing feeds it, and -0.0 is zero too.
bool busPowered() {
    return readBusVoltage() != 0.0;
}

// Puts the simulator's control of `axis` at `value` (axis units).
void transmitAxisOutput(TrimAxis axis, int32_t value) {
    uint32_t clientEvent =
        axis == TrimAxis::Pitch ? kClientEventElevatorAxis : kClientEventAileronsAxis;
    // A priority below the group that intercepts the axis events: the module never receives its
    // own output back.
    SimConnect_TransmitClientEvent(connectionHandle, simconnect::kObjectIdUser, clientEvent,
                                   static_cast<uint32_t>(value), simconnect::kGroupPriorityStandard,
                                   simconnect::kEventFlagGroupIdIsPriority);
}

void transmitStick(TrimAxis axis, StickOutput output) {
    if (output.send) {
        transmitAxisOutput(axis, output.value);
    }
}

}  // namespace

void trimStepInput(TrimState& state, TrimAxis axis, TrimDirection direction) {
    transmitAxisOutput(axis, stepTrim(state, axis, direction, busPowered()));
}

void trimSetInput(TrimState& state, TrimAxis axis, int32_t value) {
    transmitAxisOutput(axis, setTrim(state, axis, value, busPowered()));
}

void pitchStickInput(TrimState& state, int32_t value) {
    transmitStick(TrimAxis::Pitch, takePitchStick(state, value));
}

void rollStickInput(TrimState& state, int32_t value) {
    transmitStick(TrimAxis::Roll, takeRollStick(state, value));
}

void trimReleaseInput(TrimState& state, bool pressed) {
    ReleaseOutput output = releaseTrim(state, pressed, busPowered());
    if (output.send) {
        transmitAxisOutput(TrimAxis::Pitch, output.pitch);
        transmitAxisOutput(TrimAxis::Roll, output.roll);
    }
}

double readBusVoltage() {
    // Stays 0.0, unpowered, if the panel system writes nothing.
    double volts = 0.0;
    execute_calculator_code("(A:ELECTRICAL MAIN BUS VOLTAGE, Volts)", &volts, nullptr, nullptr);
    return volts;
}
