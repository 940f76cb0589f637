// stf-sim: runs the gauge module through a scenario in the stand-in simulator and shows what it
// did.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>

#include "tools/stf-sim/scenario_runner.h"

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

#if defined(_WIN32)
const char kModuleFile[] = "QN_247_STF.dll";
#else
const char kModuleFile[] = "QN_247_STF.so";
#endif

void usage() {
    std::fprintf(stderr,
                 "usage: stf-sim [--check] [--module PATH | --dll PATH] [--workdir DIR] SCENARIO\n"
                 "  --check        exit with 1 when an expectation does not hold\n"
                 "  --module PATH  the module to load (default: %s beside stf-sim)\n"
                 "  --dll PATH     play the scenario on that Windows DLL, with the Windows\n"
                 "                 stf-sim under Wine\n"
                 "  --workdir DIR  the simulator's working directory, kept afterwards\n"
                 "                 (default: a fresh temporary folder, removed afterwards)\n",
                 kModuleFile);
}

fs::path freshFolder() {
    std::random_device seed;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path folder = fs::temp_directory_path() / ("stf-sim-" + std::to_string(seed()));
        std::error_code failed;
        if (fs::create_directory(folder, failed)) {
            return folder;
        }
    }
    return {};
}

#if !defined(_WIN32)
// The Windows build of stf-sim plays the scenario on the DLL under Wine; this process becomes it.
int runUnderWine(const std::string& dll, bool check, const std::string& workdir,
                 const std::string& scenario) {
    std::vector<std::string> args = {QN_RUN_WINE, QN_WINDOWS_STF_SIM, "--module",
                                     fs::absolute(dll).string()};
    if (check) {
        args.push_back("--check");
    }
    if (!workdir.empty()) {
        args.insert(args.end(), {"--workdir", fs::absolute(workdir).string()});
    }
    args.push_back(fs::absolute(scenario).string());
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    std::fflush(stdout);
    execv(argv[0], argv.data());
    std::fprintf(stderr, "stf-sim: can't run %s: %s\n", argv[0], std::strerror(errno));
    return 2;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    bool check = false;
    std::string modulePath;
    std::string dllPath;
    std::string workdir;
    std::string scenario;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--check") {
            check = true;
        } else if (arg == "--module" && i + 1 < argc) {
            modulePath = argv[++i];
        } else if (arg == "--dll" && i + 1 < argc) {
            dllPath = argv[++i];
        } else if (arg == "--workdir" && i + 1 < argc) {
            workdir = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        } else if (scenario.empty() && arg[0] != '-') {
            scenario = arg;
        } else {
            usage();
            return 2;
        }
    }
    if (scenario.empty()) {
        usage();
        return 2;
    }
    if (!dllPath.empty()) {
        if (!modulePath.empty()) {
            usage();
            return 2;
        }
#if defined(_WIN32)
        modulePath = dllPath;
#else
        return runUnderWine(dllPath, check, workdir, scenario);
#endif
    }
    if (modulePath.empty()) {
        modulePath = (fs::absolute(argv[0]).parent_path() / kModuleFile).string();
    }
    modulePath = fs::absolute(modulePath).lexically_normal().string();

    std::vector<ScenarioLine> lines;
    std::string problem;
    if (!readScenario(scenario, lines, problem)) {
        std::fprintf(stderr, "stf-sim: %s\n", problem.c_str());
        return 2;
    }

    bool temporary = workdir.empty();
    fs::path folder = temporary ? freshFolder() : fs::path(workdir);
    std::error_code failed;
    fs::create_directories(folder, failed);
    fs::path previous = fs::current_path();
    fs::current_path(folder, failed);
    if (failed) {
        std::fprintf(stderr, "stf-sim: can't work in %s\n", folder.string().c_str());
        return 2;
    }

    std::cout << "stf-sim: " << scenario << "\n  module " << modulePath << "\n\n";
    bool carriedOut = false;
    int expectations = 0;
    int failures = 0;
    {
        ScenarioRunner runner(modulePath, std::cout);
        carriedOut = runner.run(lines);
        expectations = runner.expectations();
        failures = runner.failures();
    }
    fs::current_path(previous, failed);
    if (temporary) {
        fs::remove_all(folder, failed);
    }

    std::cout << "\n"
              << expectations << " expectations: " << expectations - failures << " held, "
              << failures << " failed\n";
    if (!carriedOut) {
        std::cout << "stf-sim: the scenario stopped at an error\n";
        return 2;
    }
    return check && failures > 0 ? 1 : 0;
}
