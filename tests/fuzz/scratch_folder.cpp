/*
 * Moves the process's working directory into a folder named by its process id, rebuilds that
 * folder on demand, and on destruction returns to the earlier directory before deleting it.
 */
#include "scratch_folder.h"

#include <unistd.h>

#include <system_error>

#include "fuzz_check.h"

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder(const std::string& prefix)
    : previous_(fs::current_path()),
      path_(fs::temp_directory_path() /
            ("qn-fuzz-" + prefix + "-" + std::to_string(static_cast<long>(getpid())))) {
    empty();
}

ScratchFolder::~ScratchFolder() {
    // The error-code overloads keep a failed clean-up from throwing out of the destructor.
    std::error_code ignored;
    fs::current_path(previous_, ignored);
    fs::remove_all(path_, ignored);
}

void ScratchFolder::empty() {
    std::error_code failed;
    // Step out first, as the working directory may be the tree about to be removed.
    fs::current_path(previous_, failed);
    fs::remove_all(path_, failed);
    FUZZ_CHECK(!failed, "can't empty " + path_.string() + ": " + failed.message());
    fs::create_directories(path_ / "Vornal" / "TK247", failed);
    FUZZ_CHECK(!failed, "can't make " + path_.string() + ": " + failed.message());
    fs::current_path(path_, failed);
    FUZZ_CHECK(!failed, "can't enter " + path_.string() + ": " + failed.message());
}
