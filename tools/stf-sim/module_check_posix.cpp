/*
 * Tries the module out by loading it, after ruling out a missing path and a folder, and rewords
 * the loader's complaint when that fails.
 */
#include <filesystem>
#include <system_error>

#include "host/dynamic_library.h"
#include "tools/stf-sim/module_check.h"

namespace fs = std::filesystem;

namespace {

bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// dlerror's text, as the loader words it, told in words a user can act on.
std::string inWords(const std::string& path, const std::string& reason) {
    // The loader puts the file it couldn't open before this text. With "libfoo.so.1: cannot open
    // shared object file", cantOpen is 11 and the first 11 characters name a dependency. If they
    // equal `path`, the module itself couldn't be opened, and the reason falls through to the
    // tests below.
    const char kCantOpen[] = ": cannot open shared object file";
    std::size_t cantOpen = reason.find(kCantOpen);
    if (cantOpen != std::string::npos && reason.compare(0, cantOpen, path) != 0) {
        return "it needs " + reason.substr(0, cantOpen) +
               ", which is nowhere to be found (not beside it, nor in its run path or the "
               "system's libraries)";
    }
    if (contains(reason, "invalid ELF header") || contains(reason, "file too short")) {
        return "not a Linux shared library (no ELF header)";
    }
    if (contains(reason, "wrong ELF class")) {
        return "a shared library of another word size than stf-sim's";
    }
    if (contains(reason, "undefined symbol")) {
        return "a symbol it needs is defined nowhere (" + reason + ")";
    }
    // A reason that none of the tests knows is passed on as the loader worded it.
    return reason;
}

}  // namespace

std::string whyModuleWontLoad(const std::string& path) {
    std::error_code failed;
    fs::file_status status = fs::status(path, failed);
    if (status.type() == fs::file_type::not_found) {
        return "no such file";
    }
    if (fs::is_directory(status)) {
        return "it is a folder, not a module";
    }
    // Loaded as the run will load it, and let go again at once.
    std::string reason;
    if (!DynamicLibrary::open(path, reason).isOpen()) {
        return inWords(path, reason);
    }
    return {};
}
