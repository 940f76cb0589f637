// The force trim's cases: each starts from its own state, runs its steps and says what every
// step must send and what the state must be at the end. Shared by the native and the Windows
// check program, so both builds run the very same table.
#pragma once

#include <cstdint>
#include <vector>

#include "controls/force_trim.h"

struct Sent {
    uint32_t clientEvent;  // 10 pitch, 11 roll
    int32_t value;
};

enum class StepKind {
    Bus,      // the main bus reads `volts`, or answers without writing a number
    Stick,    // applyStickInput(axis, value)
    Trim,     // adjustTrim(axis, direction, value)
    Release,  // setTrimRelease(value != 0)
};

struct Step {
    StepKind kind;
    TrimAxis axis;
    int32_t direction;
    int32_t value;
    double volts;
    bool unwritten;
    int repeat;               // the step runs this many times; each sends as much
    std::vector<Sent> sends;  // what the step (its last run, when repeated) must send, in order
};

struct TrimCase {
    const char* name;
    TrimState start;
    std::vector<Step> steps;
    TrimState end;
};

// Every case starts with the bus powered.
constexpr double kPoweredVolts = 28.0;

const std::vector<TrimCase>& trimCases();
