#include "tools/stf-sim/scenario_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

std::string localPath(const std::string& scenarioPath) {
#if defined(_WIN32)
    return scenarioPath;
#else
    std::string path = scenarioPath;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
#endif
}

std::optional<std::vector<uint8_t>> readFileBytes(const std::string& path) {
    std::ifstream file(localPath(path), std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

bool writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    fs::path local(localPath(path));
    std::error_code ignored;
    if (local.has_parent_path()) {
        fs::create_directories(local.parent_path(), ignored);
    }
    std::ofstream file(local, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file.flush());
}

WorkingFiles workingFiles() {
    WorkingFiles files;
    std::error_code failed;
    for (fs::recursive_directory_iterator it(".", failed), end; !failed && it != end;
         it.increment(failed)) {
        if (it->is_regular_file(failed)) {
            std::string name = it->path().lexically_relative(".").generic_string();
            std::replace(name.begin(), name.end(), '/', '\\');
            std::optional<std::vector<uint8_t>> bytes = readFileBytes(it->path().string());
            files[name] = bytes.value_or(std::vector<uint8_t>{});
        }
    }
    return files;
}
