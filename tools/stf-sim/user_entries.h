// A --workdir is the user's own folder: what a scenario's steps would replace or remove there is
// looked at before any step runs, so that a run never takes a file the user had.
#pragma once

#include <string>
#include <vector>

#include "tools/stf-sim/scenario_text.h"

// One refusal (`FILE:LINE: ...`) for each path in the working folder (the current directory) whose
// first `file` step would change what stands there now: a file of other bytes than the step
// writes, a file or folder that `absent` would remove, a link, FIFO or device, or what can't be
// looked at. A file that holds the very bytes the step writes is left out, as the step changes
// nothing: the same scenario played again in the same folder finds its own files so, unless the
// module rewrote them. Later steps on the same path change what the run itself put there. A
// folder where a file is to be written is left to the step, which can't write it and says so.
// Empty when the run would replace nothing it finds.
std::vector<std::string> entriesTheRunWouldReplace(const std::vector<ScenarioLine>& lines);
