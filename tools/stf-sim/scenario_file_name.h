// The scenario file's own name, which Windows may take for one of its devices: opening `aux.stf`
// there opens the device AUX, whose read waits forever. Refused on both builds, so that a scenario
// behaves the same everywhere.
#pragma once

#include <string>

// True when the last name of the path (after its last `/` or `\`) is one that Windows takes for a
// device, by the module's own rule for the names of its files (state_format/title_names.h).
bool scenarioNameIsADevice(const std::string& path);
