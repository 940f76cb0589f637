// The force trim's inputs as they arrive on the connection: each reads the main bus where the law
// (trim_law.h) needs the power, runs the law over the trim record and sends on the connection what
// the law gives, in place of the stick's own value.
#pragma once

#include <cstdint>

#include "controls/trim_law.h"

// A trim step: sends the axis's value once, powered or not.
void trimStepInput(TrimState& state, TrimAxis axis, TrimDirection direction);
// The trim axis set to `value` (axis units): sends the axis's value once, powered or not.
void trimSetInput(TrimState& state, TrimAxis axis, int32_t value);
// The stick moved; no bus read on the most frequent events of all.
void pitchStickInput(TrimState& state, int32_t value);
void rollStickInput(TrimState& state, int32_t value);
// The trim-release button went down (true) or up (false).
void trimReleaseInput(TrimState& state, bool pressed);

// The main bus voltage, 0.0 when the panel system leaves its output unwritten.
double readBusVoltage();
