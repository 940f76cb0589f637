/*
 * Makes and removes the run's temporary folder, reporting failures by an empty path or a message
 * instead of filesystem exceptions.
 */
#include "tools/stf-sim/fresh_folder.h"

#include <cstdio>
#include <random>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

fs::path freshFolder() {
    std::error_code failed;
    fs::path temporary = fs::temp_directory_path(failed);
    if (failed) {
        return {};
    }
    // Absolute, because the run changes into it and whoever removes it may not.
    temporary = fs::absolute(temporary, failed);
    std::random_device seed;
    for (int attempt = 0; attempt < 100 && !failed; ++attempt) {
        fs::path folder = temporary / ("stf-sim-" + std::to_string(seed()));
        // For a folder that already exists this returns false without an error, so a name clash
        // draws another number, up to 100 times. A real error ends the loop.
        if (fs::create_directory(folder, failed)) {
            return folder;
        }
    }
    return {};
}

void removeFolder(const fs::path& folder) {
    std::error_code failed;
    fs::remove_all(folder, failed);
    if (failed) {
        std::fprintf(stderr, "stf-sim: can't remove %s: %s\n", folder.string().c_str(),
                     failed.message().c_str());
    }
}
