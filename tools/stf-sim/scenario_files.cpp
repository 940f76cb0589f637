#include "tools/stf-sim/scenario_files.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "tools/stf-sim/windows_1252.h"

namespace fs = std::filesystem;

namespace {

// The module's name for a path found on disk. On Windows a character the ANSI code page can't
// hold can only come from outside the module; it shows as '?'.
std::string moduleNameOf(const fs::path& local) {
#if defined(_WIN32)
    std::string name;
    for (wchar_t unit : local.wstring()) {
        unit = unit == L'/' ? L'\\' : unit;
        std::optional<std::string> byte = wideToWindows1252(std::wstring(1, unit));
        name += byte ? *byte : "?";
    }
    return name;
#else
    std::string name = local.string();
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
#endif
}

}  // namespace

fs::path localPath(const std::string& moduleName) {
#if defined(_WIN32)
    return fs::path(windows1252ToWide(moduleName));
#else
    std::string path = moduleName;
    std::replace(path.begin(), path.end(), '\\', '/');
    return fs::path(path);
#endif
}

PathLook lookAt(const std::string& moduleName) {
    std::error_code failed;
    fs::path local = localPath(moduleName);
    fs::file_status status = fs::symlink_status(local, failed);
    if (status.type() == fs::file_type::not_found) {
        return {PathLook::Absent, {}};
    }
    if (failed) {
        return {PathLook::Unreadable, {}};
    }
    if (status.type() == fs::file_type::directory) {
        return {PathLook::Folder, {}};
    }
    if (status.type() != fs::file_type::regular) {
        return {PathLook::Other, {}};
    }
    std::ifstream file(local, std::ios::binary);
    std::vector<uint8_t> bytes;
    char chunk[4096];
    while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
        bytes.insert(bytes.end(), chunk, chunk + file.gcount());
    }
    if (!file.eof()) {
        return {PathLook::Unreadable, {}};
    }
    return {PathLook::File, std::move(bytes)};
}

std::string kindText(PathLook::Kind kind) {
    switch (kind) {
        case PathLook::Absent:
            return "nothing is there";
        case PathLook::File:
            return "a file is there";
        case PathLook::Folder:
            return "a folder is there";
        case PathLook::Other:
            return "something other than a file or folder is there";
        case PathLook::Unreadable:
            return "it can't be read";
    }
    return "?";
}

bool writeFileBytes(const std::string& moduleName, const std::vector<uint8_t>& bytes) {
    fs::path local = localPath(moduleName);
    std::error_code ignored;
    if (local.has_parent_path()) {
        fs::create_directories(local.parent_path(), ignored);
    }
    std::ofstream file(local, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file.flush());
}

bool createFolder(const std::string& moduleName) {
    std::error_code failed;
    fs::create_directories(localPath(moduleName), failed);
    return !failed;
}

bool removeEntry(const std::string& moduleName) {
    std::error_code failed;
    fs::remove_all(localPath(moduleName), failed);
    return !failed;
}

std::optional<std::vector<std::string>> folderNames(const std::string& moduleName) {
    std::error_code failed;
    fs::path local = localPath(moduleName);
    if (!fs::is_directory(local, failed)) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (fs::directory_iterator it(local, failed), end; !failed && it != end;
         it.increment(failed)) {
        names.push_back(moduleNameOf(it->path().filename()));
    }
    if (failed) {
        return std::nullopt;
    }
    std::sort(names.begin(), names.end());
    return names;
}

WorkingFiles workingFiles() {
    WorkingFiles files;
    std::error_code failed;
    for (fs::recursive_directory_iterator it(".", failed), end; !failed && it != end;
         it.increment(failed)) {
        std::error_code notFile;
        if (it->is_regular_file(notFile)) {
            std::string name = moduleNameOf(it->path().lexically_relative("."));
            files[name] = lookAt(name).bytes;
        }
    }
    return files;
}
