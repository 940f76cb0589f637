// stf-sim --check-install SIMFOLDER: reads an installed simulator's folder as the simulator and
// the module will and tells, per aircraft variant, what will work and what won't.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/stf-sim/install_report.h"

// Checks the folder and prints the report; the exit code (kRan or kInstallWontWork).
int checkInstall(const std::string& folder);

// The module file, the state folder, Controls.ini, and their copies in the wrong places: in the
// simulator's folder and its Vornal\ and Gauges\ trees, and in the add-on's aircraft folders.
void checkSharedFiles(const std::filesystem::path& root,
                      const std::vector<std::filesystem::path>& aircraftFolders,
                      InstallReport& report);

// Controls.ini in the state folder, read through the module's reader as the module reads it:
// what it holds, what of it the module keeps, the trim-release input that makes.
void checkSettingsFile(const std::filesystem::path& root,
                       const std::optional<std::filesystem::path>& stateFolder,
                       InstallReport& report);
