// The cyclic's force trim as a law: a trim centre per axis that the stick works around, moved by
// the trim inputs and taken from the controls' present positions by the trim-release button. Pure
// arithmetic over the trim record: each entry changes the record and says what is to be sent; the
// caller (force_trim.h) reads the bus for the power and does the sending.
#pragma once

#include <cstdint>

#include "shared/number_conversion.h"

enum class TrimAxis {
    Pitch,  // the simulator's elevator axis
    Roll,   // the simulator's aileron axis
};

// The law's numbers, here and nowhere else. A centre c is a fraction of full deflection, moved by
// kTrimStep a step; a stick s (axis units) is scaled by the room c leaves on its side and the
// axis is sent trunc(c x kAxisUnitsPerCentre + trunc(k)), k = (1 - c) x s for s > 0 and
// (1 + c) x s otherwise. Worked: one step from 0 puts c at 0.01, and the stick at 4000 then sends
// trunc(163.83 + trunc(0.99 x 4000)) = trunc(163.83 + 3960) = 4123; at 16383 it sends
// trunc(163.83 + trunc(16219.17)) = 16382, one unit short of full deflection. A release holds the
// stick's values back until one comes out within kNearNeutralBelow of neutral: 999 resumes, 1000
// doesn't.
constexpr double kTrimStep = 0.01;
constexpr double kAxisUnitsPerCentre = 16383.0;
constexpr int32_t kNearNeutralBelow = 1000;

// Centres are fractions of full deflection (1.0: full positive); outputs are in simulator axis
// units (-16383 to 16383 at full deflection).
struct TrimState {
    double pitchCentre = 0.0;
    double rollCentre = 0.0;
    double trimStep = kTrimStep;
    int32_t pitchOutput = 0;
    int32_t rollOutput = 0;
    bool trimReleased = false;  // combined values are computed but not sent
    // A trim step puts the control where the new centre and the stick's present position put
    // it, and the outputs carry the centre of their own event, not the stick's share: so the
    // last raw stick value of each axis is kept for it.
    int32_t pitchStick = 0;
    int32_t rollStick = 0;
};

// Which way a trim step moves its centre: toward full positive or full negative deflection.
enum class TrimDirection { Positive, Negative };

// The stick is scaled by the room the centre leaves on its side, so a full stick comes out at full
// deflection or, where the first truncation drops a fraction that the centre's own doesn't make
// up, one unit short of it. Toward zero both times; beyond the 32-bit range it saturates.
inline int32_t combinedOutput(double centre, int32_t stick) {
    double s = stick;
    double k = stick > 0 ? (1.0 - centre) * s : (1.0 + centre) * s;
    return truncateSaturating<int32_t>(centre * kAxisUnitsPerCentre +
                                       truncateSaturating<int32_t>(k));
}

// One axis's share of the record.
inline double& centreOf(TrimState& state, TrimAxis axis) {
    return axis == TrimAxis::Pitch ? state.pitchCentre : state.rollCentre;
}
inline int32_t& outputOf(TrimState& state, TrimAxis axis) {
    return axis == TrimAxis::Pitch ? state.pitchOutput : state.rollOutput;
}
inline int32_t& stickOf(TrimState& state, TrimAxis axis) {
    return axis == TrimAxis::Pitch ? state.pitchStick : state.rollStick;
}

// The value a trim input sends is where the control now is: a later trim release must take its
// centre from there, or the control would jump back to where the last stick event had put it.
inline int32_t trimOutput(TrimState& state, TrimAxis axis) {
    int32_t output = combinedOutput(centreOf(state, axis), stickOf(state, axis));
    outputOf(state, axis) = output;
    return output;
}

// A trim step. Powered, it moves the centre by the record's step: up only while the centre is
// below 1.0, down without a stop. Powered or not, returns the axis's value to send once, which
// it keeps as the axis's output. Here in the header, so that where the axis and the direction
// are fixed at the call, the step is made for them alone.
inline int32_t stepTrim(TrimState& state, TrimAxis axis, TrimDirection direction, bool powered) {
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
// The trim axis: powered, it sets the centre to `value` (axis units); then as stepTrim.
int32_t setTrim(TrimState& state, TrimAxis axis, int32_t value, bool powered);

// What a stick input sends: `value`, unless a trim release holds it back.
struct StickOutput {
    bool send;
    int32_t value;
};

// A stick's output goes out unless a release holds it back; one close enough to neutral that
// taking up the stick again causes no jump ends the release.
inline StickOutput sentUnlessReleased(TrimState& state, int32_t output) {
    if (state.trimReleased && output > -kNearNeutralBelow && output < kNearNeutralBelow) {
        state.trimReleased = false;
    }
    return {!state.trimReleased, output};
}

// The stick moved: kept, and combined with the centre as a trim input's output is. Here in the
// header, where its caller sees it whole and the axis is settled where the event is routed: the
// stick's events are the most frequent of all.
inline StickOutput takeStick(TrimState& state, TrimAxis axis, int32_t value) {
    stickOf(state, axis) = value;
    return sentUnlessReleased(state, trimOutput(state, axis));
}

// What the trim-release button sends: both axes, pitch first, when `send`.
struct ReleaseOutput {
    bool send;
    int32_t pitch;
    int32_t roll;
};
// The trim-release button went down (true) or up (false); without power it does nothing.
ReleaseOutput releaseTrim(TrimState& state, bool pressed, bool powered);

// With no power on the main bus the force trim holds no centre, so the stick passes straight
// through: both centres go back to 0.0, and nothing else of the record changes.
void clearCentres(TrimState& state);
