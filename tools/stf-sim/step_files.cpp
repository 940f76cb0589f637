#include "tools/stf-sim/step_files.h"

#include <cstring>
#include <filesystem>

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include "cockpit/file_replace.h"
#include "cockpit/temporary_names.h"

namespace fs = std::filesystem;

namespace {

const char kStateFolder[] = "Vornal\\TK247\\";
const char kStateExtension[] = ".qnst";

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
// one that would put it in another folder.
std::optional<std::string> stateFileName(const std::optional<std::string>& title) {
    if (!title || title->find_first_of("\\/") != std::string::npos) {
        return std::nullopt;
    }
    return kStateFolder + *title + kStateExtension;
}

// The path the module's save reaches: symbolic links at the path's end followed, as opening it
// would (a relative link taken from the folder it lies in), where the machine's file functions
// follow links; false for one too long, or a chain longer than Linux follows.
bool followLinksAtEnd(const char* path, char (&resolved)[kPathCapacity]) {
    if (!pathInFolder(path, std::strlen(path), "", resolved)) {
        return false;
    }
#if !defined(_WIN32)
    constexpr int kMostLinksFollowed = 40;
    for (int followed = 0;; ++followed) {
        char link[kPathCapacity];
        ssize_t length = readlink(resolved, link, sizeof link);
        if (length < 0) {
            return true;  // not a link, or nothing there: what a plain open reaches
        }
        if (followed == kMostLinksFollowed || static_cast<std::size_t>(length) >= sizeof link) {
            return false;
        }
        link[length] = '\0';
        char next[kPathCapacity];
        std::size_t folder = link[0] == '/' ? 0 : folderLength(resolved);
        if (!pathInFolder(resolved, folder, link, next)) {
            return false;
        }
        std::memcpy(resolved, next, sizeof resolved);
    }
#else
    return true;
#endif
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
