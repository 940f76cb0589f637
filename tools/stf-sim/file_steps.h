// A scenario's `file` line read into what it puts at its path, for the step itself and for the
// look at the working folder that comes before any step.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/stf-sim/scenario_text.h"

struct FileStep {
    std::string name;     // the module's name for the path
    bool absent = false;  // nothing is to be there: the file, or the folder and all in it, goes
    std::vector<uint8_t> bytes;  // the file's bytes otherwise
};

// The line `file PATH hex BYTES... | text "TEXT" | state FIELD=VALUE... | absent`; false and the
// message that refuses it when it is wrong.
bool readFileStep(const ScenarioLine& line, FileStep& step, std::string& problem);
