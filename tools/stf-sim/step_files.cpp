#include "tools/stf-sim/step_files.h"

#include <filesystem>

#include "state_format/file_replace.h"
#include "state_format/state_path.h"
#include "state_format/temporary_names.h"
#include "state_format/title_names.h"

namespace fs = std::filesystem;

namespace {

// A file as the folder's listing counts one: a regular file, or a link to one, read once under the
// name the listing gives it.
void lookAtFile(WorkingFiles& files, const fs::path& local) {
    std::error_code failed;
    if (!fs::is_regular_file(local, failed)) {
        return;
    }
    std::optional<std::string> name = listedName(local);
    if (name && files.count(*name) == 0) {
        files[*name] = lookAt(*name).bytes;
    }
}

bool nothingAt(const fs::path& local) {
    std::error_code failed;
    return fs::symlink_status(local, failed).type() == fs::file_type::not_found;
}

// The state file's name for the title, as the module builds it; nothing without a title, or for
// one that names no file.
std::optional<std::string> stateFileName(const std::optional<std::string>& title) {
    if (!title || !titleNamesAFile(title->c_str())) {
        return std::nullopt;
    }
    return kStateFileFolder + *title + kStateFileExtension;
}

}  // namespace

WorkingFiles lookAtStepFiles(const std::optional<std::string>& title, const WorkingFiles* before) {
    WorkingFiles files;
    if (before != nullptr) {
        for (const auto& entry : *before) {
            lookAtFile(files, localPath(entry.first));
        }
    }
    std::optional<std::string> name = stateFileName(title);
    if (!name) {
        return files;
    }
    std::string path = machinePath(*name);
    lookAtFile(files, machineToLocal(path.c_str()));
    char target[kPathCapacity];
    // The file the module's save writes, as it finds it.
    if (!followLinksAtEnd(path.c_str(), target)) {
        return files;  // too long, or too many links: the save writes nothing
    }
    if (path != target) {
        lookAtFile(files, machineToLocal(target));
    }
    for (unsigned slot = 0; slot < kTemporarySlots; ++slot) {
        char temporary[kPathCapacity];
        if (!temporaryPath(target, slot, temporary)) {
            continue;
        }
        fs::path local = machineToLocal(temporary);
        if (nothingAt(local)) {
            break;
        }
        lookAtFile(files, local);
    }
    return files;
}
