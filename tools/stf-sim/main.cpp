// stf-sim: runs the gauge module through a scenario in the stand-in simulator and shows what it
// did.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/stf-sim/command_line.h"
#include "tools/stf-sim/exit_codes.h"
#include "tools/stf-sim/fresh_folder.h"
#include "tools/stf-sim/play.h"
#include "tools/stf-sim/scenario_runner.h"

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

#if !defined(_WIN32)
// The Windows build of stf-sim plays the scenario on the DLL under Wine; this process becomes it.
int runUnderWine(const Options& options) {
    std::vector<std::string> args = {QN_RUN_WINE, QN_WINDOWS_STF_SIM, "--module",
                                     fs::absolute(options.dllPath).string()};
    if (options.check) {
        args.push_back("--check");
    }
    if (!options.workdir.empty()) {
        args.insert(args.end(), {"--workdir", fs::absolute(options.workdir).string()});
    }
    args.push_back(fs::absolute(options.scenario).string());
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    std::fflush(stdout);
    execv(argv[0], argv.data());
    std::fprintf(stderr, "stf-sim: can't run %s: %s\n", argv[0], std::strerror(errno));
    return kWrong;
}
#endif

int run(int argc, char** argv) {
    Options options;
    if (std::optional<int> ended = readCommandLine(argc, argv, options)) {
        return *ended;
    }
#if !defined(_WIN32)
    if (!options.dllPath.empty()) {
        return runUnderWine(options);
    }
#endif
    std::vector<ScenarioLine> lines;
    std::string problem;
    if (!readScenario(options.scenario, lines, problem)) {
        std::fprintf(stderr, "stf-sim: %s\n", problem.c_str());
        return kWrong;
    }
    if (!options.workdir.empty()) {
        return playIn(options.workdir, options, lines);
    }
    return playInFreshFolder(options, lines);
}

}  // namespace

// Nothing that comes in may end the program with an abort: every exception is caught here.
int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "stf-sim: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "stf-sim: an unknown failure\n");
    }
    return kWrong;
}
