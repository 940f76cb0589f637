// The soak's own look at the module's files, and the faults it puts in their way: files read
// and written whole with the C library (the module's folder relative to the working folder, as
// the module opens it), folders made and removed, the folder's entries listed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cockpit_model.h"

namespace soak {

// Vornal/TK247, and a file in it.
std::string stateFolder();
std::string inStateFolder(const std::string& name);

// What lies at a path now: nothing, a file and its bytes, or a folder.
ModelFile lookAt(const std::string& path);
bool writeWhole(const std::string& path, const std::vector<uint8_t>& bytes);
// A file, or a folder and everything in it; true when nothing is left there.
bool removeAll(const std::string& path);
bool makeFolder(const std::string& path);
// The names in a folder, sorted; empty when there is no such folder.
std::vector<std::string> entriesOf(const std::string& folder);

}  // namespace soak
