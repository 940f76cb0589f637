/*
 * Checks a scenario's path purely as text, without looking at the disk, and stops at the first
 * rule it breaks. The checks work on a copy, so messages can quote the path as written, and
 * moduleName is set only on success.
 */
#include "tools/stf-sim/scenario_paths.h"

#include <algorithm>
#include <optional>

#include "tools/stf-sim/windows_1252.h"

bool scenarioPath(const std::string& written, PathUse use, std::string& moduleName,
                  std::string& error) {
    // Both separators count: the Windows build takes either, and `/` is the native one.
    std::string path = written;
    std::replace(path.begin(), path.end(), '/', '\\');
    if (path.empty()) {
        error = "a path can't be empty";
        return false;
    }
    if (path[0] == '\\' || path.find(':') != std::string::npos) {
        error = "'" + written +
                "' is not relative to the working folder (no leading \\ or /, no drive or ':')";
        return false;
    }
    bool namesSomething = false;
    // For `a\b` the parts start at 0 and 2, then begin is 4, past the size of 3, and the loop
    // ends.
    for (std::size_t begin = 0; begin <= path.size();) {
        std::size_t end = std::min(path.find('\\', begin), path.size());
        std::string part = path.substr(begin, end - begin);
        // Only a whole part counts: `a\..\b` is refused though it stays inside, while `..a`
        // passes.
        if (part == "..") {
            error = "'" + written + "' leads out of the working folder ('..' is refused)";
            return false;
        }
        namesSomething = namesSomething || (!part.empty() && part != ".");
        begin = end + 1;
    }
    if (!namesSomething && use == PathUse::Entry) {
        error = "'" + written + "' is the working folder itself, not a file or folder in it";
        return false;
    }
    std::optional<std::string> ansi = utf8ToWindows1252(path);
    if (!ansi) {
        error = "'" + written + "' holds a character Windows-1252 can't hold (or is no UTF-8)";
        return false;
    }
    moduleName = *ansi;
    return true;
}
