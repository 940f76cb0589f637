/*
 * Runs the flight as a loop: an action is drawn, done to the world and the model, and
 * finishEvent() then delivers messages to both and compares what came out. start() must succeed
 * before run(), as it gives both sides the same voltage, title and empty folder. A mismatch is
 * counted and the flight goes on, so one run can report several. While the module is unloaded,
 * each event also takes a memory sample.
 */
#include "soak_flight.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>

#include "flight_actions.h"
#include "host/simconnect/stand_in_observer.h"
#include "soak_files.h"

namespace soak {

namespace {

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

constexpr uint64_t kFullCheckEvery = 500;  // events between checks of every file
constexpr std::size_t kMismatchesShown = 20;

// Gives client event and value pairs, such as [4:0 10:120]; a size above 1 means a pair already
// follows the bracket.
std::string text(const Transmissions& sent) {
    std::string line = "[";
    for (const Transmission& t : sent) {
        line += (line.size() > 1 ? " " : "") + std::to_string(t.clientEvent) + ":" +
                std::to_string(t.value);
    }
    return line + "]";
}

std::string hexOf(const std::vector<uint8_t>& bytes) {
    std::string hex;
    for (uint8_t b : bytes) {
        hex += "0123456789abcdef"[b >> 4];
        hex += "0123456789abcdef"[b & 0xF];
    }
    return hex;
}

const char* kindText(ModelFile::Kind kind) {
    return kind == ModelFile::kAbsent ? "absent" : kind == ModelFile::kFile ? "file" : "folder";
}

}  // namespace

Flight::Flight(SoakWorld& world, const FlightOptions& options)
    : world_(world), options_(options), dice_(options.seed) {
    expected_.reserve(64);
}

double Flight::seconds() const {
    return now() - startSeconds_;
}

bool Flight::start(std::string& error) {
    startSeconds_ = now();
    // The model starts from an empty state folder: a flight in a folder that has one would
    // report the files it found as the module's mistakes.
    if (lookAt("Vornal").kind != ModelFile::kAbsent) {
        error = "the working folder holds Vornal already; the flight needs one without it";
        return false;
    }
    world_.host().setSimVar("ELECTRICAL MAIN BUS VOLTAGE", "volts", 0, model_.busVolts);
    model_.cockpit.title = "TK-247 Soak";
    world_.host().setTitle(model_.cockpit.title);
    if (!world_.load(error)) {
        return false;
    }
    // Before the first message loop, in which the module reads its settings file.
    if (!makeFolder(stateFolder())) {
        error = "can't make the folder " + stateFolder();
        return false;
    }
    model_.load();
    ++tally_.loads;
    // Runs the first message loop and its checks as event 0, with event_ still all zeros.
    finishEvent();
    return true;
}

void Flight::run() {
    while (tally_.events < options_.events) {
        ++tally_.events;
        // The span takes in finishEvent(), so what the module allocates while handling messages is
        // charged to this action. Messages held by a stall are charged to the later event that
        // delivers them.
        uint64_t madeBefore = moduleAllocationsMade();
        FlightAction action = choose();
        perform(action);
        finishEvent();
        tally_.moduleAllocationsBy[action] += moduleAllocationsMade() - madeBefore;
        if (tally_.events % kFullCheckEvery == 0) {
            checkFiles();
        }
        if (options_.progressEvery != 0 && tally_.events % options_.progressEvery == 0) {
            progress();
        }
    }
    // Set by hand because this unload doesn't go through perform(), and a mismatch would otherwise
    // name the last drawn action.
    event_ = {kUnload, 0, 0, 0};
    unload();
    // Ends any stall, so messages still waiting are delivered and compared before the flight
    // closes.
    holdFor_ = 0;
    finishEvent();
    checkFiles();
}

// True at most once in a flight, and asking uses it up. Callers therefore test first that there is
// something to spoil, with this call last in the condition.
bool Flight::plantDue(const char* kind) {
    if (planted_ || options_.plant != kind || tally_.events < options_.plantAt) {
        return false;
    }
    planted_ = true;
    return true;
}

void Flight::finishEvent() {
    if (holdFor_ > 0) {
        --holdFor_;
    } else {
        standInDeliverMessages();
        model_.deliver(expected_);
    }
    compareTransmissions();
    bool saved = model_.cockpit.takeFilesTouched();
    // The save key and pre-initialise are checked even when the model touched no file, so a write
    // the model did not expect is caught at once.
    if (saved || event_.action == kSaveKey || event_.action == kPreInitialise) {
        checkFiles(saved && plantDue("save"));
    }
    if (!world_.loaded()) {
        quietPoint();
    }
}

void Flight::compareTransmissions() {
    tally_.transmissions += expected_.size();
    if (!expected_.empty() && plantDue("transmission")) {
        expected_.front().value ^= 1;  // the check must see this
    }
    // Order counts as well as values. The other test is made only when these agree, so an event
    // adds at most one mismatch here.
    if (world_.sent() != expected_) {
        mismatch("sent " + text(world_.sent()) + ", the model expected " + text(expected_));
    } else if (world_.sentOtherwise()) {
        mismatch("a transmission not as the force trim sends it: " + world_.lastOtherwise());
    }
    world_.clearSent();
    expected_.clear();
}

void Flight::checkFiles(bool plant) {
    ++tally_.fileChecks;
    tally_.saves = model_.cockpit.saves();
    std::vector<std::string> expectedNames;
    if (model_.cockpit.folderPresent && model_.settings.present) {
        expectedNames.push_back("Controls.ini");
    }
    for (const auto& [title, modelled] : model_.cockpit.files) {
        // A copy, so the planted error never reaches the model and the next check compares with
        // the right bytes again.
        ModelFile file = modelled;
        if (plant && file.kind == ModelFile::kFile && !file.bytes.empty()) {
            file.bytes[0] ^= 0x40;  // the check must see this
            plant = false;
        }
        ModelFile found = lookAt(inStateFolder(title + ".qnst"));
        world_.digest().add(found.bytes.data(), found.bytes.size());
        // An absent file and an empty one both add no bytes above; the first letter of the kind, a
        // or f, tells them apart in the digest.
        world_.digest().add(kindText(found.kind), 1);
        if (file.kind != ModelFile::kAbsent) {
            expectedNames.push_back(title + ".qnst");
        }
        if (found.kind != file.kind || found.bytes != file.bytes) {
            mismatch("state file \"" + title + "\" holds " + kindText(found.kind) + " " +
                     hexOf(found.bytes) + ", the model expected " + kindText(file.kind) + " " +
                     hexOf(file.bytes));
        }
    }
    std::sort(expectedNames.begin(), expectedNames.end());
    std::vector<std::string> names = entriesOf(stateFolder());
    // Catches files under names the model has no entry for, which the loop above can't see.
    if (names != expectedNames) {
        std::string listed;
        for (const std::string& name : names) {
            listed += " \"" + name + "\"";
        }
        mismatch("the state folder holds" + listed + ", not only what the model expected");
    }
}

void Flight::quietPoint() {
    ++tally_.quietPoints;
    MemorySample sample = sampleMemory();
    memory_.last = sample;
    // Taken before the warm-up test below, because the module must hold nothing at any quiet
    // point, early ones included.
    memory_.mostModuleLive = std::max(memory_.mostModuleLive, sample.liveModuleAllocations);
    if (!memory_.haveBaseline) {
        // The first tenth of the flight is warm-up: with 100000 events, the baseline is the first
        // quiet point from event 10000 on. The unload that ends run() supplies one if none came
        // earlier.
        if (tally_.events * 10 < options_.events) {
            return;  // still warming up
        }
        memory_.haveBaseline = true;
        memory_.baseline = sample;
    }
    ++memory_.quietPoints;
    memory_.mostLiveAllocations = std::max(memory_.mostLiveAllocations, sample.liveAllocations);
    memory_.mostHandles = std::max(memory_.mostHandles, sample.handles);
    memory_.mostResidentKb = std::max(memory_.mostResidentKb, sample.residentKb);
}

void Flight::progress() {
    // Kept out of memory_, since the module may be loaded now and its own allocations would spoil
    // the comparison between quiet points.
    MemorySample sample = sampleMemory();
    std::printf("soak: %" PRIu64 " of %" PRIu64 " events, %.1f s, %" PRIu64
                " transmissions and %" PRIu64 " saves checked, %" PRIu64
                " mismatches, resident %" PRIu64 " kB (peak %" PRIu64 " kB), private %" PRIu64
                " kB, live allocations %" PRId64 "\n",
                tally_.events, options_.events, seconds(), tally_.transmissions,
                model_.cockpit.saves(), tally_.mismatches, sample.residentKb, sample.peakResidentKb,
                sample.privateKb, sample.liveAllocations);
    std::fflush(stdout);
}

void Flight::mismatch(const std::string& what) {
    ++tally_.mismatches;
    // Mismatches past the twentieth are still counted, and so still fail the run, but are not
    // printed.
    if (tally_.mismatches <= kMismatchesShown) {
        std::printf("MISMATCH at event %" PRIu64 " (%s): %s\n", tally_.events,
                    describe(event_).c_str(), what.c_str());
    }
}

FlightAction Flight::choose() {
    if (!world_.loaded()) {
        // The simulator runs on without the module for a while; events still come.
        return dice_.oneIn(8) ? kLoad : actionBetweenLoads(dice_);
    }
    return weightedAction(dice_);
}

}  // namespace soak
