#include "state_format/state_path.h"

#include <cstring>

#include "state_format/title_names.h"

StatePath stateFilePath(const char* title) {
    StatePath path{};
    // A title that names no file on Windows (a device, a character it forbids, a separator that
    // would lead out of the state folder) is treated like none, on every build.
    if (title == nullptr || !titleNamesAFile(title)) {
        return path;
    }
    std::size_t titleLength = std::strlen(title);
    std::size_t folderLength = sizeof kStateFileFolder - 1;
    if (folderLength + titleLength + sizeof kStateFileExtension > sizeof path.text) {
        return path;
    }
    std::memcpy(path.text, kStateFileFolder, folderLength);
    std::memcpy(path.text + folderLength, title, titleLength);
    std::memcpy(path.text + folderLength + titleLength, kStateFileExtension,
                sizeof kStateFileExtension);
    path.valid = true;
    return path;
}
