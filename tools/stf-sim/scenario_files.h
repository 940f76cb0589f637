// The simulator's working folder as a scenario sees it: paths written with backslashes, as the
// module writes them, and the files' bytes.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A scenario's relative path for this machine's file functions.
std::string localPath(const std::string& scenarioPath);

std::optional<std::vector<uint8_t>> readFileBytes(const std::string& path);

// Writes the file, creating its folders.
bool writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

using WorkingFiles = std::map<std::string, std::vector<uint8_t>>;

// Every file under the working folder, by its path as the module writes it, with its bytes.
WorkingFiles workingFiles();
