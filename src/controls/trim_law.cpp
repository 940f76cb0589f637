#include "controls/trim_law.h"

#include "shared/number_conversion.h"

namespace {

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

// The value a trim input sends is where the control now is: a later trim release must take its
// centre from there, or the control would jump back to where the last stick event had put it.
int32_t trimOutput(TrimState& state, TrimAxis axis) {
    int32_t output = combinedOutput(centreOf(state, axis), stickOf(state, axis));
    outputOf(state, axis) = output;
    return output;
}

}  // namespace

int32_t stepTrim(TrimState& state, TrimAxis axis, TrimDirection direction, bool powered) {
    double& centre = centreOf(state, axis);
    if (powered) {
        if (direction == TrimDirection::Negative) {
            centre -= state.trimStep;
        } else if (centre < 1.0) {
            // Only an upper stop: the centre may end just above 1.0, and nothing stops it below.
            centre += state.trimStep;
        }
    }
    return trimOutput(state, axis);
}

int32_t setTrim(TrimState& state, TrimAxis axis, int32_t value, bool powered) {
    if (powered) {
        centreOf(state, axis) = value / kAxisUnitsPerCentre;
    }
    return trimOutput(state, axis);
}

ReleaseOutput releaseTrim(TrimState& state, bool pressed, bool powered) {
    if (!powered) {
        return ReleaseOutput{};
    }
    state.trimReleased = pressed;
    if (!pressed) {
        return ReleaseOutput{};
    }
    // Both axes at once, so the controls stay where they are and only their centres move.
    state.pitchCentre = state.pitchOutput / kAxisUnitsPerCentre;
    state.rollCentre = state.rollOutput / kAxisUnitsPerCentre;
    return {true, truncated(state.pitchCentre * kAxisUnitsPerCentre),
            truncated(state.rollCentre * kAxisUnitsPerCentre)};
}

void clearCentres(TrimState& state) {
    state.pitchCentre = 0.0;
    state.rollCentre = 0.0;
}
