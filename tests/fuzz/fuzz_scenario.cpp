// Scenario files of any bytes through stf-sim's reader and runner, against the module, in a
// scratch working folder. A scenario names its files relative to the working folder, and none
// may lead out of it: after each run the folder around the working folder holds exactly what it
// held. And every line is checked before the first one runs, so a run of a checked scenario
// stops only for what no check can know beforehand (a file the system won't write, a gauge
// connected twice); any other stop means the check and the run disagree.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "folder_snapshot.h"
#include "fuzz_check.h"
#include "tools/stf-sim/scenario_runner.h"
#include "tools/stf-sim/scenario_text.h"

namespace fs = std::filesystem;

namespace {

// The module the runner loads and unloads for each scenario: a build of it without the fuzzer's
// coverage counters, which can't go away with an unloaded library.
const char kModulePath[] = QN_FUZZ_MODULE_PATH;

// Scenarios that ask for long runs or big files are right, but no use to a fuzzer in a hurry.
constexpr int64_t kMostServices = 5000;
constexpr int64_t kMostRepeatedBytes = 1 << 16;

bool quickToRun(const std::vector<ScenarioLine>& lines) {
    int64_t services = 0;
    int64_t repeated = 0;
    for (const ScenarioLine& line : lines) {
        if (line.words[0] == "service" && line.words.size() == 4) {
            std::optional<int64_t> times = parseInteger(line.words[3]);
            services += times && *times > 0 ? std::min<int64_t>(*times, kMostServices + 1) : 0;
        }
        for (const std::string& word : line.words) {
            std::size_t star = word.find('*');
            if (star != std::string::npos) {
                std::optional<int64_t> count = parseInteger(word.substr(star + 1));
                repeated +=
                    count && *count > 0 ? std::min<int64_t>(*count, kMostRepeatedBytes + 1) : 0;
            }
        }
    }
    return services <= kMostServices && repeated <= kMostRepeatedBytes;
}

// What a checked scenario may still stop for: the system refusing a file or folder, or the
// gauges' connection state, which the check does not follow.
bool stopsOnlyForTheWorld(const std::string& errors) {
    static const char* const kWorldly[] = {
        "can't write ",
        "can't remove ",
        "can't create ",
        " is connected already",
        " is connected; its elements are set before",
        "no x87 precision to set",
    };
    std::istringstream lines(errors);
    std::string line;
    while (std::getline(lines, line)) {
        bool worldly = false;
        for (const char* reason : kWorldly) {
            worldly = worldly || line.find(reason) != std::string::npos;
        }
        if (!worldly) {
            return false;
        }
    }
    return true;
}

// Where a path that a scenario names lands, when taken from the working folder as stf-sim takes
// it (either separator); it must be the working folder or inside it.
bool staysInside(const fs::path& work, std::string written) {
    std::replace(written.begin(), written.end(), '\\', '/');
    fs::path named(written);
    if (named.is_absolute() || named.has_root_name()) {
        return false;
    }
    std::string landed = (work / named).lexically_normal().string();
    std::string inside = work.lexically_normal().string();
    return landed.rfind(inside, 0) == 0 &&
           (landed.size() == inside.size() || landed[inside.size()] == '/');
}

// The word that names a path, for the commands that take one; 0 for the others.
std::size_t pathWord(const ScenarioLine& line) {
    const std::string& command = line.words[0];
    if ((command == "file" || command == "folder") && line.words.size() > 1) {
        return 1;
    }
    bool expectsPath =
        command == "expect" && line.words.size() > 2 &&
        (line.words[1] == "file" || line.words[1] == "state" || line.words[1] == "folder");
    return expectsPath ? 2 : 0;
}

struct Folders {
    fs::path outer;
    fs::path work;
    fs::path scenario;
};

const Folders& folders() {
    static const Folders made = [] {
        Folders f;
        f.outer = fs::temp_directory_path() /
                  ("qn-fuzz-scenario-" + std::to_string(static_cast<long>(::getpid())));
        f.work = f.outer / "work";
        f.scenario = f.outer / "scenario.stf";
        fs::create_directories(f.work);
        return f;
    }();
    return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const Folders& where = folders();
    std::error_code failed;
    fs::remove_all(where.work, failed);
    fs::create_directories(where.work, failed);
    FUZZ_CHECK(!failed, "can't make " + where.work.string());
    writeBytes(where.scenario, std::vector<uint8_t>(data, data + size));
    FolderSnapshot around = snapshotOf(where.outer);

    std::vector<ScenarioLine> lines;
    std::string problem;
    if (!readScenario(where.scenario.string(), lines, problem)) {
        return 0;
    }
    if (!quickToRun(lines)) {
        return -1;
    }
    std::ostringstream out;
    std::ostringstream errors;
    if (!ScenarioRunner(kModulePath, out, errors).check(lines)) {
        return 0;
    }
    FUZZ_CHECK(errors.str().empty(), "a scenario that passed its check printed " + errors.str());
    for (const ScenarioLine& line : lines) {
        std::size_t word = pathWord(line);
        FUZZ_CHECK(word == 0 || staysInside(where.work, line.words[word]),
                   "the check let line " + std::to_string(line.number) + " name '" +
                       line.words[word] + "', outside the working folder");
    }
    fs::path previous = fs::current_path();
    fs::current_path(where.work);
    bool carriedOut = false;
    {
        ScenarioRunner runner(kModulePath, out, errors);
        carriedOut = runner.runChecked(lines);
    }
    FUZZ_CHECK(fs::current_path() == where.work,
               "the run left the working folder for " + fs::current_path().string());
    fs::current_path(previous);
    FUZZ_CHECK(carriedOut || stopsOnlyForTheWorld(errors.str()),
               "a checked scenario stopped for what its check should have found:\n" + errors.str());

    // Only the working folder may change; what it holds is the scenario's.
    FolderSnapshot afterwards = snapshotOf(where.outer);
    for (auto it = afterwards.begin(); it != afterwards.end();) {
        it = it->first.rfind("work/", 0) == 0 ? afterwards.erase(it) : std::next(it);
    }
    for (auto it = around.begin(); it != around.end();) {
        it = it->first.rfind("work/", 0) == 0 ? around.erase(it) : std::next(it);
    }
    FUZZ_CHECK(afterwards == around, "the scenario reached outside its working folder:\n" +
                                         differences(around, afterwards));
    return 0;
}
