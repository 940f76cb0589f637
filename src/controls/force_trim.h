// The cyclic's force trim: a trim centre per axis that the stick works around, moved by the trim
// inputs and taken from the controls' present positions by the trim-release button. The
// combined value goes to the simulator in place of the stick's own.
#pragma once

#include <cstdint>

enum class TrimAxis {
    Pitch,  // the simulator's elevator axis
    Roll,   // the simulator's aileron axis
};

// Centres are fractions of full deflection (1.0: full positive); outputs are in simulator axis
// units (-16383 to 16383 at full deflection).
struct TrimState {
    double pitchCentre = 0.0;
    double rollCentre = 0.0;
    double trimStep = 0.01;
    int32_t pitchOutput = 0;
    int32_t rollOutput = 0;
    bool trimReleased = false;  // combined values are computed but not sent
    // A trim step puts the control where the new centre and the stick's present position put
    // it, and the outputs carry the centre of their own event, not the stick's share: so the
    // last raw stick value of each axis is kept for it.
    int32_t pitchStick = 0;
    int32_t rollStick = 0;
};

// A trim input: direction +1 or -1 moves the centre by one step, 0 sets it to `value` in axis
// units. Sends the axis's value once, powered or not, and keeps it as the axis's output.
void adjustTrim(TrimState& state, TrimAxis axis, int32_t direction, int32_t value);
// The stick moved: combines it with the centre and sends the result unless a trim release holds
// it back. One entry per axis: the stick's events are the most frequent of all.
void applyPitchStick(TrimState& state, int32_t value);
void applyRollStick(TrimState& state, int32_t value);
inline void applyStickInput(TrimState& state, TrimAxis axis, int32_t value) {
    axis == TrimAxis::Pitch ? applyPitchStick(state, value) : applyRollStick(state, value);
}
// The trim-release button went down (true) or up (false).
void setTrimRelease(TrimState& state, bool pressed);

// The main bus voltage, 0.0 when the panel system leaves its output unwritten.
double readBusVoltage();
// Puts the simulator's control of `axis` at `value` (axis units).
void transmitAxisOutput(TrimAxis axis, int32_t value);
