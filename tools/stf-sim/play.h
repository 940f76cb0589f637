// Playing the scenario the command line names, with the simulator's working directory the
// folder it names or, by default, a fresh one that no way out of the run leaves behind.
#pragma once

#include <filesystem>
#include <vector>

#include "tools/stf-sim/command_line.h"
#include "tools/stf-sim/scenario_text.h"

// Plays the scenario: under Wine when the native build is given a --dll; the exit code.
int play(const Options& options);

// Plays the scenario with `folder` as the simulator's working directory; the exit code.
int playIn(const std::filesystem::path& folder, const Options& options,
           const std::vector<ScenarioLine>& lines);
