// A scenario's paths: relative to the simulator's working folder and never leaving it, written in
// UTF-8, and on disk in Windows-1252 as the module names its files.
#pragma once

#include <string>

enum class PathUse {
    Entry,          // a file or folder inside the working folder
    EntryOrFolder,  // also the working folder itself (`.`), e.g. to count what it holds
};

// The path as the module would name it (Windows-1252, backslashes), or false and a message.
bool scenarioPath(const std::string& written, PathUse use, std::string& moduleName,
                  std::string& error);
