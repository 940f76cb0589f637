#include "tools/stf-sim/scenario_files.h"

#if defined(_WIN32)
#include <windows.h>
#endif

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

std::string machinePath(const std::string& moduleName) {
#if defined(_WIN32)
    return moduleName;
#else
    return localPath(moduleName).string();
#endif
}

fs::path machineToLocal(const char* machinePath) {
#if defined(_WIN32)
    return localPath(machinePath);
#else
    return fs::path(machinePath);
#endif
}

#if defined(_WIN32)
// Each name looked up in its folder, which gives it as the folder holds it: a file the module
// names in another case (or by its short name) is listed under its own.
std::optional<std::string> listedName(const fs::path& local) {
    if (local.has_root_path()) {
        return std::nullopt;
    }
    fs::path listed;
    for (const fs::path& part : local) {
        const std::wstring& text = part.native();
        if (text.empty() || text == L".") {
            continue;
        }
        // A wildcard would turn the lookup into a search of the folder.
        if (text == L".." || text.find_first_of(L"*?<>\"") != std::wstring::npos) {
            return std::nullopt;
        }
        WIN32_FIND_DATAW found{};
        HANDLE search = FindFirstFileW((listed / part).c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) {
            return std::nullopt;
        }
        FindClose(search);
        listed /= found.cFileName;
    }
    return moduleNameOf(listed);
}
#else
// The folder with every link on its way followed, as it lies in the working folder: the listing
// does not go through links to folders, so this is where it comes to the entry.
std::optional<std::string> listedName(const fs::path& local) {
    std::error_code rootFailed;
    std::error_code folderFailed;
    fs::path root = fs::canonical(".", rootFailed);
    fs::path folder =
        fs::canonical(local.has_parent_path() ? local.parent_path() : ".", folderFailed);
    if (rootFailed || folderFailed) {
        return std::nullopt;
    }
    fs::path within = folder.lexically_relative(root);
    if (within.empty() || *within.begin() == "..") {
        return std::nullopt;
    }
    return moduleNameOf(within == "." ? local.filename() : within / local.filename());
}
#endif
