/*
 * Lists the measured paths and sets up the folder and world they run in. Each path pairs an event
 * of the module with the matching event of its floor, and carries the unmeasured work that first
 * puts the world in the right state. The working folder is entered before the module is started,
 * and the save and restore paths name their files relative to it.
 */
#include "bench_paths.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#if defined(_WIN32)
#include <direct.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr uint32_t kSaveKey = 65575;

// Stick values across the whole axis, both signs, the same for the module and its floor.
int32_t stickValue(int event) {
    // Stays within -16383 to 16383 for events from 0 up: event 1 gives 7919 - 16383 = -8464, and
    // event 5 wraps, 39595 - 32767 = 6828, to give -9555.
    return (event * 7919) % 32767 - 16383;
}

void nothing(BenchWorld& /*world*/) {}
void nothingBefore(BenchWorld& /*world*/, int /*event*/) {}

// A centre well below 1.0, so that every measured step moves it.
void lowCentre(BenchWorld& world) {
    // In the floor's law a trim axis value is 16383 times the centre, so -81915 means -5.0. Its
    // steps are 0.01, so 400 steps down end near -1.0, still under the 1.0 limit.
    world.trimSet(-5 * 16383);
    world.floor().pitch.centre = -5.0;
}

void skipChecks(BenchWorld& world, int /*event*/) {
    while (world.nextPreUpdateChecks()) {
        world.preUpdate();
    }
}

void untilCheck(BenchWorld& world, int /*event*/) {
    // In a fresh world this runs 70 pre-updates and leaves the 71st, the check, to be measured;
    // after a measured check it runs the 69 ordinary ones in between.
    while (!world.nextPreUpdateChecks()) {
        world.preUpdate();
    }
}

// A state file to restore from: the module's own save writes it.
void stateFileSaved(BenchWorld& world) {
    world.keyEvent(kSaveKey);
}

template <int Others>
void othersInFolder(BenchWorld& world) {
    // All 1000 names are visited whatever Others is, so files left by a path that wanted more are
    // cleared. With 100, other-0 to other-99 are created empty and other-100 to other-999 are
    // removed.
    for (int i = 0; i < 1000; ++i) {
        std::string name = "Vornal/TK247/other-" + std::to_string(i) + ".qnst";
        if (i < Others) {
            std::FILE* file = std::fopen(name.c_str(), "wb");
            if (file != nullptr) {
                std::fclose(file);
            }
        } else {
            std::remove(name.c_str());
        }
    }
    stateFileSaved(world);
}

// The floor's tick as the module's runs between two checks: an ordinary pre-update never finds
// it at the check's, and the check's always does.
constexpr int16_t kCheckTick = 70;

void floorOrdinaryPreUpdate(BenchWorld& world, int /*event*/) {
    if (world.floor().tick >= kCheckTick) {
        world.floor().tick = 0;
    }
    world.floorPreUpdate();
}

void floorCheckingPreUpdate(BenchWorld& world, int /*event*/) {
    world.floor().tick = kCheckTick;
    world.floorPreUpdate();
}

#if !defined(_WIN32)
unsigned char floorRecord[80];

void floorRestoreOnce(BenchWorld& /*world*/, int /*event*/) {
    floorRestore(BenchWorld::statePath(), floorRecord);
}
void floorSaveOnce(BenchWorld& world, int /*event*/) {
    world.floorKey(kSaveKey);
}
#endif

// The names are also keys: timedUnderWine() and the chunk size in bench_time.cpp compare them
// whole, so renaming a path can change what is timed. The key events run from 65576 to 66475 and
// so never hit the save key. The restore path disconnects the gauge unmeasured, so that each
// measured connect has something to do.
const std::vector<BenchPath> kPaths = {
    {"stick event", 1000, true, nothing, nothingBefore,
     [](BenchWorld& w, int i) { w.stick(stickValue(i)); },
     [](BenchWorld& w, int i) { w.floorStick(stickValue(i)); }},
    {"stick event, ailerons", 1000, true, nothing, nothingBefore,
     [](BenchWorld& w, int i) { w.stickAilerons(stickValue(i)); },
     [](BenchWorld& w, int i) { w.floorStickAilerons(stickValue(i)); }},
    {"trim step", 400, true, lowCentre, nothingBefore, [](BenchWorld& w, int) { w.trimDown(); },
     [](BenchWorld& w, int) { w.floorTrimDown(); }},
    {"trim step up", 400, true, lowCentre, nothingBefore, [](BenchWorld& w, int) { w.trimUp(); },
     [](BenchWorld& w, int) { w.floorTrimUp(); }},
    {"pre-update", 1000, false, nothing, skipChecks, [](BenchWorld& w, int) { w.preUpdate(); },
     floorOrdinaryPreUpdate},
    {"pre-update, periodic check", 40, false, nothing, untilCheck,
     [](BenchWorld& w, int) { w.preUpdate(); }, floorCheckingPreUpdate},
#if !defined(_WIN32)
    {"key event (not 65575)", 1000, false, nothing, nothingBefore,
     [](BenchWorld& w, int i) { w.keyEvent(kSaveKey + 1 + static_cast<uint32_t>(i % 900)); },
     [](BenchWorld& w, int i) { w.floorKey(kSaveKey + 1 + static_cast<uint32_t>(i % 900)); }},
    {"restore (gauge connect)", 200, false, stateFileSaved,
     [](BenchWorld& w, int) { w.disconnectGauge(); }, [](BenchWorld& w, int) { w.connectGauge(); },
     floorRestoreOnce},
    {"save, 0 other files", 200, false, othersInFolder<0>, nothingBefore,
     [](BenchWorld& w, int) { w.keyEvent(kSaveKey); }, floorSaveOnce},
    {"save, 100 other files", 200, false, othersInFolder<100>, nothingBefore,
     [](BenchWorld& w, int) { w.keyEvent(kSaveKey); }, floorSaveOnce},
    {"save, 1000 other files", 200, false, othersInFolder<1000>, nothingBefore,
     [](BenchWorld& w, int) { w.keyEvent(kSaveKey); }, floorSaveOnce},
#endif
};

}  // namespace

const std::vector<BenchPath>& benchPaths() {
    return kPaths;
}

bool timedUnderWine(const BenchPath& path) {
    return std::strcmp(path.name, "stick event") == 0 || std::strcmp(path.name, "trim step") == 0 ||
           std::strcmp(path.name, "pre-update") == 0;
}

bool enterBenchFolder(std::string& error) {
#if defined(_WIN32)
    const char* base = std::getenv("TEMP");
    std::string folder = std::string(base != nullptr ? base : ".") + "\\qn-bench";
    // The result is ignored because the folder, whose name is fixed, may remain from an earlier
    // run; _chdir decides.
    _mkdir(folder.c_str());
    if (_chdir(folder.c_str()) != 0) {
        error = "can't enter " + folder;
        return false;
    }
    _mkdir("Vornal");
    _mkdir("Vornal\\TK247");
#else
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/qn-bench-XXXXXX";
    std::vector<char> folder(pattern.begin(), pattern.end());
    folder.push_back('\0');
    if (mkdtemp(folder.data()) == nullptr || chdir(folder.data()) != 0) {
        error = "can't make a working folder from " + pattern;
        return false;
    }
    // The folder is the run's own: it goes when the program ends, so that runs leave nothing in
    // the temporary directory.
    static std::filesystem::path made;
    // A handler for atexit can't capture, so the path is static. It is constructed before the
    // handler is registered, and is therefore destroyed only after the handler has run.
    made = folder.data();
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(made, ignored);
    });
    mkdir("Vornal", 0755);
    mkdir("Vornal/TK247", 0755);
#endif
    return true;
}

bool startInBenchFolder(BenchWorld& world, const char* modulePath) {
    std::string error;
    // modulePath is used after the current folder has changed, so a relative one no longer starts
    // from where the program was launched.
    if (enterBenchFolder(error) && world.start(modulePath, error)) {
        return true;
    }
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
}

bool startFromCommandLine(BenchWorld& world, int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s MODULE\n", argc > 0 ? argv[0] : "bench");
        return false;
    }
    return startInBenchFolder(world, argv[1]);
}
