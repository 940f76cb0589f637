// The soak: a seeded random flight of many events through the module, loaded into the stand-in
// simulator through its exported face, with every transmitted value and every saved file
// checked against the soak's own model, and the process's memory watched for growth.
//
//   soak --module PATH --workdir DIR [--seed N] [--events N] [--progress N] [--x87 24|53|64]
//        [--plant transmission|save [--plant-at N]] [--memory-slack-kb N] [--trace FILE]
//
// DIR is an existing folder the module's files go in. --x87 sets the x87 precision the
// simulator's thread leaves behind (the Windows build). --plant makes one expected value wrong
// on purpose, from event N on (default: halfway), so the check must report exactly one mismatch.
// --trace writes every call the module made, one line each, to FILE.
// Exit code: 0 every check held and memory stayed flat; 1 a check failed; 2 the command line or
// the module could not be used.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "flight_actions.h"
#include "host/x87_precision.h"
#include "soak_flight.h"
#include "tools/common/line_ends.h"

namespace {

struct CommandLine {
    std::string module;
    std::string workdir;
    std::string trace;
    soak::FlightOptions flight;
    int x87 = 0;
    uint64_t memorySlackKb = 256;
    bool plantAtGiven = false;
};

bool number(const char* text, uint64_t& value) {
    char* end = nullptr;
    unsigned long long parsed = std::strtoull(text, &end, 10);
    if (end == text || *end != '\0' || text[0] == '-') {
        return false;
    }
    value = parsed;
    return true;
}

bool parse(int argc, char** argv, CommandLine& line) {
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "soak: %s needs a value\n", option.c_str());
            return false;
        }
        const char* value = argv[++i];
        uint64_t n = 0;
        bool numeric = number(value, n);
        if (option == "--module") {
            line.module = value;
        } else if (option == "--workdir") {
            line.workdir = value;
        } else if (option == "--trace") {
            line.trace = value;
        } else if (option == "--plant" &&
                   (std::strcmp(value, "transmission") == 0 || std::strcmp(value, "save") == 0)) {
            line.flight.plant = value;
        } else if (!numeric) {
            std::fprintf(stderr, "soak: %s %s: not a known option with a number\n", option.c_str(),
                         value);
            return false;
        } else if (option == "--seed") {
            line.flight.seed = n;
        } else if (option == "--events") {
            line.flight.events = n;
        } else if (option == "--progress") {
            line.flight.progressEvery = n;
        } else if (option == "--plant-at") {
            line.flight.plantAt = n;
            line.plantAtGiven = true;
        } else if (option == "--memory-slack-kb") {
            line.memorySlackKb = n;
        } else if (option == "--x87" && (n == 24 || n == 53 || n == 64)) {
            line.x87 = static_cast<int>(n);
        } else {
            std::fprintf(stderr, "soak: unknown option %s\n", option.c_str());
            return false;
        }
    }
    if (line.module.empty() || line.workdir.empty()) {
        std::fprintf(stderr,
                     "usage: soak --module PATH --workdir DIR [--seed N] [--events N] "
                     "[--progress N] [--x87 24|53|64] [--plant transmission|save "
                     "[--plant-at N]] [--memory-slack-kb N] [--trace FILE]\n");
        return false;
    }
    if (!line.plantAtGiven) {
        line.flight.plantAt = line.flight.events / 2;
    }
    return true;
}

// The memory figures, and whether they stayed flat: the module holds no allocation once it is
// unloaded; no growth of all live allocations or of open handles between the quiet points after
// the warm-up; resident (and, on Windows, private) memory within the slack.
bool reportMemory(const soak::MemoryWatch& memory, uint64_t slackKb) {
    const soak::MemorySample& base = memory.baseline;
    const soak::MemorySample& last = memory.last;
    std::printf("  memory: peak resident %" PRIu64
                " kB; at the quiet points after the warm-up: "
                "resident %" PRIu64 " kB first, %" PRIu64 " kB most, %" PRIu64
                " kB last; private %" PRIu64 " kB first, %" PRIu64 " kB last\n",
                last.peakResidentKb, base.residentKb, memory.mostResidentKb, last.residentKb,
                base.privateKb, last.privateKb);
    std::printf(
        "  held at the %" PRIu64 " quiet points: live allocations %" PRId64 " first, %" PRId64
        " most, %" PRId64 " last (the module's own: %" PRId64 " most at any); open handles %" PRIu64
        " first, %" PRIu64 " most, %" PRIu64 " last\n",
        memory.quietPoints, base.liveAllocations, memory.mostLiveAllocations, last.liveAllocations,
        memory.mostModuleLive, base.handles, memory.mostHandles, last.handles);
    if (!memory.haveBaseline) {
        std::printf("  memory: no quiet point after the warm-up\n");
        return false;
    }
    // The host and the soak hold a few allocations more or less with the world's state (a long
    // title, a settings file's words); a leak grows with the flight.
    const int64_t kStateJitter = 64;
#if defined(QN_SOAK_UNDER_SANITIZERS)
    // The quarantine holds freed memory: LeakSanitizer judges leaks at the end instead.
    std::printf("  memory: resident memory not judged under the sanitizers (slack %" PRIu64
                " kB elsewhere)\n",
                slackKb);
    bool residentFlat = true;
#else
    bool residentFlat = memory.mostResidentKb <= base.residentKb + slackKb &&
                        last.privateKb <= base.privateKb + slackKb;
#endif
    bool flat = residentFlat && memory.mostLiveAllocations <= base.liveAllocations + kStateJitter &&
                memory.mostModuleLive <= 0 && memory.mostHandles <= base.handles;
    std::printf("  memory: %s\n", flat ? "flat" : "GREW");
    return flat;
}

// The module's allocations by what the flight was doing; the hot paths (the stick, the trim, the
// button, pre-updates, key events other than the save key) must make none.
bool reportAllocations(const soak::FlightTally& t) {
    const soak::FlightAction hot[] = {soak::kStick,     soak::kTrim, soak::kTrimRelease,
                                      soak::kPreUpdate, soak::kKey,  soak::kRawMessage};
    std::string line;
    for (int a = 0; a < soak::kActionCount; ++a) {
        if (t.moduleAllocationsBy[a] != 0) {
            line += std::string(line.empty() ? "" : ", ") +
                    soak::actionName(static_cast<soak::FlightAction>(a)) + " " +
                    std::to_string(t.moduleAllocationsBy[a]);
        }
    }
    uint64_t onHotPaths = 0;
    for (soak::FlightAction a : hot) {
        onHotPaths += t.moduleAllocationsBy[a];
    }
    std::printf("  module allocations: %s; on the hot paths %" PRIu64 "\n",
                line.empty() ? "none counted" : line.c_str(), onHotPaths);
    return onHotPaths == 0;
}

}  // namespace

int main(int argc, char** argv) {
    writeLfLineEnds();
    CommandLine line;
    if (!parse(argc, argv, line)) {
        return 2;
    }
    std::error_code error;
    // The module is named from where the soak was started, its files from the working folder.
    std::string module = std::filesystem::absolute(line.module, error).string();
    std::FILE* trace = nullptr;
    if (!line.trace.empty()) {
        trace = std::fopen(line.trace.c_str(), "wb");
        if (trace == nullptr) {
            std::fprintf(stderr, "soak: --trace %s: can't write it\n", line.trace.c_str());
            return 2;
        }
    }
    std::filesystem::current_path(line.workdir, error);
    if (error) {
        std::fprintf(stderr, "soak: --workdir %s: %s\n", line.workdir.c_str(),
                     error.message().c_str());
        return 2;
    }
    if (line.x87 != 0 && !setX87Precision(line.x87)) {
        std::fprintf(stderr, "soak: this machine has no x87 precision to set\n");
        return 2;
    }
    soak::SoakWorld world(module);
    world.keepX87Precision(line.x87);
    world.writeTraceTo(trace);
    soak::Flight flight(world, line.flight);
    std::string problem;
    if (!flight.start(problem)) {
        std::fprintf(stderr, "soak: %s\n", problem.c_str());
        return 2;
    }
    flight.run();
    const soak::FlightTally& t = flight.tally();
    std::printf("soak: seed %" PRIu64 ", %" PRIu64 " events in %.1f s\n", line.flight.seed,
                t.events, flight.seconds());
    std::printf("  checked: %" PRIu64 " transmissions, %" PRIu64 " saves, %" PRIu64
                " file checks\n",
                t.transmissions, t.saves, t.fileChecks);
    std::printf("  events: sticks %" PRIu64 ", trims %" PRIu64 ", trim-release button %" PRIu64
                ", gauge services %" PRIu64 " (pre-updates %" PRIu64 "), key events %" PRIu64
                " (save key %" PRIu64 "), SimStart %" PRIu64 ", connects %" PRIu64
                ", disconnects %" PRIu64 "\n",
                t.sticks, t.trims, t.buttons, t.services, t.preUpdates, t.keys, t.saveKeys,
                t.simStarts, t.connects, t.disconnects);
    std::printf("  faults: loads %" PRIu64 ", unloads %" PRIu64 ", deinit and init %" PRIu64
                ", bus at 0 V %" PRIu64 ", bus powered again %" PRIu64 ", refused opens %" PRIu64
                ", bus voltage unwritten %" PRIu64 ", message loop stalls %" PRIu64
                ", raw messages %" PRIu64 ", damaged state files %" PRIu64
                ", state folder lost %" PRIu64 ", settings file changes %" PRIu64
                ", title changes %" PRIu64 "\n",
                t.loads, t.unloads, t.reinits, t.powerLosses, t.powerBacks, t.refusedOpens,
                t.unwritten, t.heldLoops, t.rawMessages, t.damagedFiles, t.folderLosses,
                t.settingsChanges, t.titleChanges);
    const soak::ControlLawModel::Paths& law = flight.model().law.paths();
    const soak::CockpitModel& cockpit = flight.model().cockpit;
    std::printf("  paths: trim-release presses %" PRIu64 ", values held back %" PRIu64
                ", releases ended near neutral %" PRIu64 ", unpowered trim inputs %" PRIu64
                ", centres cleared by the bus test %" PRIu64 ", first pre-initialises %" PRIu64
                ", restores after SimStart %" PRIu64 ", save-marker saves %" PRIu64
                ", first saves %" PRIu64 "\n",
                law.presses, law.heldBack, law.endedNearNeutral, law.unpoweredTrims, law.busClears,
                cockpit.firstPreInitialises(), cockpit.restoresAfterStart(), cockpit.cycleSaves(),
                cockpit.firstSaves());
    std::printf("  mismatches: %" PRIu64 "\n", t.mismatches);
    bool flat = reportMemory(flight.memory(), line.memorySlackKb);
    bool hotPathsClean = reportAllocations(t);
    if (line.x87 != 0 && soak::SoakWorld::x87PrecisionNow() == 0) {
        std::printf("  x87: %d bits asked; this build's FLOAT64 arithmetic is SSE2 throughout\n",
                    line.x87);
    } else if (line.x87 != 0) {
        std::printf("  x87: %d-bit precision %s; a load reset it %" PRIu64 " times\n", line.x87,
                    soak::SoakWorld::x87PrecisionNow() == line.x87 ? "kept" : "LOST",
                    world.x87Resets());
    }
    std::printf("  digest: %016" PRIx64 "\n", world.digest().value());
    if (trace != nullptr) {
        world.writeTraceTo(nullptr);
        std::fclose(trace);
    }
    bool held = t.mismatches == 0 && flat && hotPathsClean;
    std::printf("  verdict: %s\n", held ? "held" : "FAILED");
    return held ? 0 : 1;
}
