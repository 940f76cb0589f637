// The simulator's working folder as a scenario sees it. Names are the module's: Windows-1252
// bytes, folders separated by backslashes, relative to the working folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The name for this machine's file functions: Windows-1252 bytes natively, where the module's
// names go to disk unchanged; UTF-16 on Windows, decoded as Windows' ANSI functions decode them.
std::filesystem::path localPath(const std::string& moduleName);

// What stands at a path, with a file's bytes.
struct PathLook {
    enum Kind { Absent, File, Folder, Other, Unreadable } kind;
    std::vector<uint8_t> bytes;
};
PathLook lookAt(const std::string& moduleName);

// "a folder", "no file", ...: what stands there, for a message.
std::string kindText(PathLook::Kind kind);

// Writes the file, creating its folders.
bool writeFileBytes(const std::string& moduleName, const std::vector<uint8_t>& bytes);
bool createFolder(const std::string& moduleName);
bool removeEntry(const std::string& moduleName);

// The names in a folder, sorted; nothing when there is no folder there.
std::optional<std::vector<std::string>> folderNames(const std::string& moduleName);

// Files by the module's name for them, with their bytes.
using WorkingFiles = std::map<std::string, std::vector<uint8_t>>;

// A path the module builds, as this machine's file functions take it (natively Windows-1252 bytes
// with `/`, on Windows the module's own name), and the path the runner's file functions take for
// such a text.
std::string machinePath(const std::string& moduleName);
std::filesystem::path machineToLocal(const char* machinePath);

// The module's name under which a listing of the working folder shows the entry at `local`: its
// folders as they stand on disk (natively no link to a folder on the way, on Windows every name in
// the case it has there). Nothing when the folder it lies in is not in the working folder.
std::optional<std::string> listedName(const std::filesystem::path& local);
