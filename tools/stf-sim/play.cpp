#include "tools/stf-sim/play.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <system_error>

#include "tools/stf-sim/exit_codes.h"
#include "tools/stf-sim/fresh_folder.h"
#include "tools/stf-sim/module_check.h"
#include "tools/stf-sim/scenario_file_name.h"
#include "tools/stf-sim/scenario_runner.h"
#include "tools/stf-sim/user_entries.h"
#if defined(_WIN32)
#include "tools/stf-sim/stand_in_binding.h"
#else
#include "tools/stf-sim/under_wine.h"
#endif

namespace fs = std::filesystem;

namespace {

// Before the scenario is opened: on Windows the open would be the device's, and a read of it
// would wait for good.
bool refuseADeviceName(const std::string& scenario) {
    if (!scenarioNameIsADevice(scenario)) {
        return false;
    }
    std::fprintf(stderr,
                 "stf-sim: can't read %s: Windows takes its name for a device (CON, PRN, AUX, NUL, "
                 "a COM or LPT port, in any case, whatever the extension), not a file; rename "
                 "the scenario\nstf-sim: the scenario was not run\n",
                 scenario.c_str());
    return true;
}

// A --workdir is the user's folder: the scenario may replace nothing that it finds there unless
// --overwrite says so. Looked at in the folder, before anything is printed on stdout.
bool refuseReplacing(const Options& options, const std::vector<ScenarioLine>& lines) {
    if (options.workdir.empty() || options.overwrite) {
        return false;
    }
    std::vector<std::string> refusals = entriesTheRunWouldReplace(lines);
    for (const std::string& refusal : refusals) {
        std::fprintf(stderr, "stf-sim: %s\n", refusal.c_str());
    }
    if (!refusals.empty()) {
        std::fprintf(stderr,
                     "stf-sim: nothing in --workdir %s was changed; --overwrite lets the "
                     "scenario replace what it finds there\nstf-sim: the scenario was not run\n",
                     options.workdir.c_str());
    }
    return !refusals.empty();
}

}  // namespace

int play(const Options& options) {
    if (refuseADeviceName(options.scenario)) {
        return kWrong;
    }
#if defined(_WIN32)
    // Every run needs the stand-in, a scenario's check too: its runner resets the stand-in.
    if (std::optional<StandInProblem> problem = bindStandInSimConnect(options.modulePath)) {
        std::fprintf(stderr, "stf-sim: %s\nstf-sim: %s\nstf-sim: the scenario was not run\n",
                     problem->cause.c_str(), problem->remedy.c_str());
        return kNoStandIn;
    }
#else
    if (!options.dllPath.empty()) {
        return runUnderWine(options);
    }
#endif
    std::vector<ScenarioLine> lines;
    std::string problem;
    if (!readScenario(options.scenario, lines, problem)) {
        std::fprintf(stderr, "stf-sim: %s\n", problem.c_str());
        std::fprintf(stderr, "stf-sim: the scenario was not run\n");
        return kWrong;
    }
    // A scenario wrong anywhere is refused before a folder is made or a header printed, so that
    // stdout holds nothing of a run that never started.
    bool right =
        ScenarioRunner(options.modulePath, std::cout, std::cerr, options.trace).check(lines);
    if (!right) {
        std::fprintf(stderr, "stf-sim: the scenario was not run\n");
        return kWrong;
    }
    bool loads = std::any_of(lines.begin(), lines.end(),
                             [](const ScenarioLine& line) { return line.words[0] == "load"; });
    std::string wontLoad = loads ? whyModuleWontLoad(options.modulePath) : std::string();
    if (!wontLoad.empty()) {
        // Named by the option it came through: --dll runs the same check on Windows.
        std::fprintf(stderr, "stf-sim: %s %s: %s\nstf-sim: the scenario was not run\n",
                     options.dllPath.empty() ? "--module" : "--dll", options.modulePath.c_str(),
                     wontLoad.c_str());
        return kWrong;
    }
    if (!options.workdir.empty()) {
        return playIn(options.workdir, options, lines);
    }
    return playInFreshFolder(options, lines);
}

int playIn(const fs::path& folder, const Options& options, const std::vector<ScenarioLine>& lines) {
    std::error_code failed;
    fs::path previous = fs::current_path(failed);
    fs::current_path(folder, failed);
    if (failed) {
        std::fprintf(stderr, "stf-sim: can't work in %s: %s\n", folder.string().c_str(),
                     failed.message().c_str());
        return kWrong;
    }
    if (refuseReplacing(options, lines)) {
        fs::current_path(previous, failed);
        return kWrong;
    }
    bool quiet = options.trace == TraceLevel::Verdicts;
    if (!quiet) {
        std::cout << "stf-sim: " << options.scenario << "\n  module " << options.modulePath
                  << "\n  workdir " << folder.string() << "\n\n"
                  << std::flush;  // where the files are, before a long run
    }
    bool carriedOut = false;
    int expectations = 0;
    int failures = 0;
    {
        ScenarioRunner runner(options.modulePath, std::cout, std::cerr, options.trace);
        carriedOut = runner.runChecked(lines);
        expectations = runner.expectations();
        failures = runner.failures();
    }
    fs::current_path(previous, failed);
    std::cout << (quiet ? "" : "\n") << expectations << " expectations: " << expectations - failures
              << " held, " << failures << " failed\n";
    if (!carriedOut) {
        std::cout.flush();
        std::cerr << "stf-sim: the scenario stopped at an error\n";
        return kWrong;
    }
    return options.check && failures > 0 ? kUnmet : kRan;
}
