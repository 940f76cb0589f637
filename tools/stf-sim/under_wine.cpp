/*
 * Rebuilds the parsed options as a command line for the Wine launcher and replaces the current
 * process with it, so control comes back only on failure.
 */
#include "tools/stf-sim/under_wine.h"

#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/stf-sim/exit_codes.h"

namespace fs = std::filesystem;

int runUnderWine(const Options& options) {
    std::vector<std::string> args = {QN_RUN_WINE, QN_WINDOWS_STF_SIM, "--dll",
                                     fs::absolute(options.dllPath).string()};
    if (options.check) {
        args.push_back("--check");
    }
    args.insert(args.end(), {"--trace", traceLevelName(options.trace)});
    if (!options.workdir.empty()) {
        args.insert(args.end(), {"--workdir", fs::absolute(options.workdir).string()});
    }
    if (options.overwrite) {
        args.push_back("--overwrite");
    }
    args.push_back(fs::absolute(options.scenario).string());
    // execv needs writable pointers ending in a null; these point into the strings of args, which
    // must not change from here on.
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    // Output still buffered would be lost once execv replaces the process.
    std::fflush(stdout);
    execv(argv[0], argv.data());
    std::fprintf(stderr, "stf-sim: can't run %s: %s\n", argv[0], std::strerror(errno));
    return kWrong;
}
