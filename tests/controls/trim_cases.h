// The force trim's cases: each starts from its own record and runs its steps through the law;
// what every step must send and what the record must be at the end come from the tests' model
// of the law (tests/model). Shared by the native and the Windows check program, so both builds
// run the very same table.
#pragma once

#include <vector>

#include "trim_law_model.h"

// One step: an input of the law, or the bus's power for the inputs that follow it.
struct Step {
    enum Kind { kInput, kPower };
    Kind kind;
    trimmodel::TrimInput input;
    bool powered;
    int repeat;  // the step runs this many times; each sends as much
    Step times(int count) const {
        Step repeated = *this;
        repeated.repeat = count;
        return repeated;
    }
};

struct TrimCase {
    const char* name;
    trimmodel::TrimRecord start;  // every case starts with the bus powered
    std::vector<Step> steps;
};

const std::vector<TrimCase>& trimCases();
