#include "controls/force_trim.h"

#include "controls/connection.h"
#include "panel/panel_services.h"
#include "platform/simconnect.h"
#include "shared/number_conversion.h"

namespace {

constexpr double kAxisUnitsPerCentre = 16383.0;

// The bus reads exactly zero only when nothing feeds it, and -0.0 is zero too.
bool busPowered() {
    return readBusVoltage() != 0.0;
}

double& centreOf(TrimState& state, TrimAxis axis) {
    return axis == TrimAxis::Pitch ? state.pitchCentre : state.rollCentre;
}

int32_t& outputOf(TrimState& state, TrimAxis axis) {
    return axis == TrimAxis::Pitch ? state.pitchOutput : state.rollOutput;
}

int32_t& stickOf(TrimState& state, TrimAxis axis) {
    return axis == TrimAxis::Pitch ? state.pitchStick : state.rollStick;
}

// Toward zero; beyond the 32-bit range it saturates rather than being undefined.
int32_t truncated(double value) {
    return truncateSaturating<int32_t>(value);
}

// The stick is scaled by the room the centre leaves on its side, so a full stick comes out at full
// deflection or, where the first truncation drops a fraction that the centre's own doesn't make
// up, one unit short of it (16382 for a centre of one trim step).
int32_t combined(double centre, int32_t stick) {
    double s = stick;
    double k = stick > 0 ? (1.0 - centre) * s : (1.0 + centre) * s;
    return truncated(centre * kAxisUnitsPerCentre + truncated(k));
}

// Close enough to neutral that taking up the stick again causes no jump.
bool nearNeutral(int32_t output) {
    return output > -1000 && output < 1000;
}

}  // namespace

void adjustTrim(TrimState& state, TrimAxis axis, int32_t direction, int32_t value) {
    double& centre = centreOf(state, axis);
    if (busPowered()) {
        if (direction == 0) {
            centre = value / kAxisUnitsPerCentre;
        } else if (direction == 1) {
            // Only an upper stop: the centre may end just above 1.0, and nothing stops it below.
            if (centre < 1.0) {
                centre += state.trimStep;
            }
        } else if (direction == -1) {
            centre -= state.trimStep;
        }
    }
    // The value sent is where the control now is: a later trim release must take its centre
    // from there, or the control would jump back to where the last stick event had put it.
    int32_t output = combined(centre, stickOf(state, axis));
    outputOf(state, axis) = output;
    transmitAxisOutput(axis, output);
}

namespace {

// One body per axis, so that the axis is settled where the event is routed and not again here.
template <TrimAxis axis>
void applyAxisStick(TrimState& state, int32_t value) {
    stickOf(state, axis) = value;
    int32_t output = combined(centreOf(state, axis), value);
    outputOf(state, axis) = output;
    if (state.trimReleased && nearNeutral(output)) {
        state.trimReleased = false;
    }
    if (!state.trimReleased) {
        transmitAxisOutput(axis, output);
    }
}

}  // namespace

void applyPitchStick(TrimState& state, int32_t value) {
    applyAxisStick<TrimAxis::Pitch>(state, value);
}

void applyRollStick(TrimState& state, int32_t value) {
    applyAxisStick<TrimAxis::Roll>(state, value);
}

void setTrimRelease(TrimState& state, bool pressed) {
    if (!busPowered()) {
        return;
    }
    state.trimReleased = pressed;
    if (!pressed) {
        return;
    }
    // Both axes at once, so the controls stay where they are and only their centres move.
    state.pitchCentre = state.pitchOutput / kAxisUnitsPerCentre;
    state.rollCentre = state.rollOutput / kAxisUnitsPerCentre;
    transmitAxisOutput(TrimAxis::Pitch, truncated(state.pitchCentre * kAxisUnitsPerCentre));
    transmitAxisOutput(TrimAxis::Roll, truncated(state.rollCentre * kAxisUnitsPerCentre));
}

double readBusVoltage() {
    // Stays 0.0, unpowered, if the panel system writes nothing.
    double volts = 0.0;
    execute_calculator_code("(A:ELECTRICAL MAIN BUS VOLTAGE, Volts)", &volts, nullptr, nullptr);
    return volts;
}

void transmitAxisOutput(TrimAxis axis, int32_t value) {
    uint32_t clientEvent =
        axis == TrimAxis::Pitch ? kClientEventElevatorAxis : kClientEventAileronsAxis;
    // A priority below the group that intercepts the axis events: the module never receives its
    // own output back.
    SimConnect_TransmitClientEvent(connectionHandle, simconnect::kObjectIdUser, clientEvent,
                                   static_cast<uint32_t>(value), simconnect::kGroupPriorityStandard,
                                   simconnect::kEventFlagGroupIdIsPriority);
}
