/*
 * Reads and changes what lies on disk through functions that share no state, so each call asks the
 * disk afresh. The filesystem calls take an error_code, so their failures come back as an absent
 * kind, a false or a shorter list instead of an exception.
 */
#include "soak_files.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace soak {

namespace fs = std::filesystem;

std::string stateFolder() {
    return "Vornal/TK247";
}

std::string inStateFolder(const std::string& name) {
    return stateFolder() + "/" + name;
}

ModelFile lookAt(const std::string& path) {
    ModelFile found;
    std::error_code error;
    fs::file_status status = fs::symlink_status(path, error);
    if (fs::is_directory(status)) {
        found.kind = ModelFile::kFolder;
        return found;
    }
    if (!fs::exists(status)) {
        return found;
    }
    found.kind = ModelFile::kFile;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    // A file that can't be opened keeps its kind with no bytes, just like an empty one.
    if (file == nullptr) {
        return found;
    }
    uint8_t buffer[256];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        found.bytes.insert(found.bytes.end(), buffer, buffer + got);
    }
    std::fclose(file);
    return found;
}

bool writeWhole(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    bool written =
        bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closed even after a short write; buffered bytes may fail only here, so both results count.
    return std::fclose(file) == 0 && written;
}

bool removeAll(const std::string& path) {
    std::error_code error;
    fs::remove_all(path, error);
    return !fs::exists(fs::symlink_status(path, error));
}

bool makeFolder(const std::string& path) {
    std::error_code error;
    fs::create_directories(path, error);
    // Judged by what is there afterwards, since create_directories() returns false for a folder
    // that already existed.
    return fs::is_directory(path, error);
}

std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        names.push_back(it->path().filename().string());
    }
    // Directory order is unspecified, and checkFiles() compares this list with a sorted one.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace soak
