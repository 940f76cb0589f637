// Whether the module the command line names can be loaded at all, asked before the scenario runs,
// so that a wrong path or a missing dependency is told as the command line's fault, in words,
// and not as a failure of the scenario's `load` line. One way for each system
// (module_check_posix.cpp, module_check_windows.cpp).
#pragma once

#include <string>

// Empty when the module loads; otherwise why it can't, in words. The module is unloaded again,
// so that the run starts its first lifetime afresh.
std::string whyModuleWontLoad(const std::string& path);
