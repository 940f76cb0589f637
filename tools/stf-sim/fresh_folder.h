// The run in a fresh temporary folder: a child process plays the scenario there while stf-sim
// waits, so that whatever ends the run (its end, the host's fatal stop, a crash, an interrupt)
// the folder is removed. One way of doing it for each system (fresh_folder_posix.cpp,
// fresh_folder_windows.cpp).
#pragma once

#include <filesystem>
#include <vector>

#include "tools/stf-sim/command_line.h"
#include "tools/stf-sim/scenario_text.h"

// Plays the scenario in a fresh folder, removed afterwards; the exit code.
int playInFreshFolder(const Options& options, const std::vector<ScenarioLine>& lines);

// A new, empty folder in the temporary directory, its path absolute; empty when none can be made.
std::filesystem::path freshFolder();
// Removes the folder and all in it; a message when it can't.
void removeFolder(const std::filesystem::path& folder);
