#include "controls/trim_law.h"

#include "shared/number_conversion.h"

namespace {

// Toward zero; beyond the 32-bit range it saturates rather than being undefined.
int32_t truncated(double value) {
    return truncateSaturating<int32_t>(value);
}

}  // namespace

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
