/*
 * Settles the module's path as absolute and normalised, so a later change of folder can't alter
 * it: from /w, "a/../m.so" becomes /w/m.so.
 */
#include "tools/stf-sim/module_file.h"

#include <filesystem>

namespace fs = std::filesystem;

#if defined(_WIN32)
const char kModuleFile[] = "QN_247_STF.dll";
#else
const char kModuleFile[] = "QN_247_STF.so";
#endif

std::string modulePathToLoad(const std::string& named, const char* program) {
    fs::path path =
        named.empty() ? fs::absolute(program).parent_path() / kModuleFile : fs::path(named);
    return fs::absolute(path).lexically_normal().string();
}
