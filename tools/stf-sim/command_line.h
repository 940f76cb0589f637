// stf-sim's command line: what it plays, on which module, in which working folder.
#pragma once

#include <optional>
#include <string>

#include "tools/stf-sim/trace_level.h"

struct Options {
    bool check = false;
    bool overwrite = false;  // a --workdir's entries may be replaced by the scenario's steps
    TraceLevel trace = TraceLevel::Calls;
    std::string modulePath;
    std::string dllPath;
    std::string workdir;
    std::string scenario;
    std::string installFolder;  // --check-install: the simulator's folder to check, no scenario
};

// Reads the command line into `options`, the module's path made absolute (left empty when the
// native build hands a --dll to the Windows stf-sim, which finds its own). Nothing when the run
// goes on; otherwise the exit code, --help, --version or the error already printed.
std::optional<int> readCommandLine(int argc, char** argv, Options& options);
