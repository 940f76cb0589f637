#include "tools/stf-sim/scenario_file_name.h"

#include <optional>

#include "state_format/title_names.h"
#include "tools/stf-sim/windows_1252.h"

bool scenarioNameIsADevice(const std::string& path) {
    std::string name = path.substr(path.find_last_of("/\\") + 1);
#if defined(_WIN32)
    // The command line's ANSI bytes are Windows-1252 already; a drive's letter is no part of it.
    if (name.size() >= 2 && name[1] == ':') {
        name.erase(0, 2);
    }
    return nameIsADevice(name.c_str());
#else
    // Windows sees a UTF-8 name in its own code page, where `COM¹` is a port. Only the part before
    // the first dot can make a device's name: a character after it that Windows-1252 can't hold
    // changes nothing. A part that isn't UTF-8, or holds such a character, is taken as its bytes,
    // which name no device unless they are one's letters already.
    std::string stem = name.substr(0, name.find('.'));
    std::optional<std::string> ansi = utf8ToWindows1252(stem);
    return nameIsADevice(ansi ? ansi->c_str() : stem.c_str());
#endif
}
