// A seeded random flight through the module: each event is one thing the simulator, the pilot or
// a fault does (the stick, the trim, the trim-release button, gauge services, key events, the
// save key, the simulation's start, gauges connected and disconnected, the main bus losing power
// and getting it back, the module unloaded and loaded mid-flight, its connection refused, the
// message loop stalling, raw messages, damaged state files, the state folder lost), done to the
// stand-in simulator and told to the soak's model alike. After each event every transmitted
// value is checked against the model; the state files' bytes after every save and at intervals;
// memory at every moment the module is unloaded.
#pragma once

#include <cstdint>
#include <string>

#include "flight_model.h"
#include "soak_memory.h"
#include "soak_random.h"
#include "soak_world.h"

namespace soak {

// What one event does (flight_actions.h).
enum FlightAction : uint8_t;

struct FlightOptions {
    uint64_t seed = 1;
    uint64_t events = 100000;
    uint64_t progressEvery = 0;  // 0: no progress lines
    // A check of the check: one expected transmission ("transmission") or one expected save
    // ("save") made wrong at the first chance from event `plantAt` on.
    std::string plant;
    uint64_t plantAt = 0;
};

// What the flight did and found.
struct FlightTally {
    uint64_t events = 0;
    uint64_t transmissions = 0;  // checked, each against the model
    uint64_t saves = 0;          // the model's, each checked byte for byte
    uint64_t fileChecks = 0;
    uint64_t mismatches = 0;
    uint64_t sticks = 0, trims = 0, buttons = 0, services = 0, preUpdates = 0, keys = 0,
             saveKeys = 0, simStarts = 0, connects = 0, disconnects = 0, loads = 0, unloads = 0,
             reinits = 0, powerLosses = 0, powerBacks = 0, refusedOpens = 0, unwritten = 0,
             heldLoops = 0, rawMessages = 0, damagedFiles = 0, folderLosses = 0,
             settingsChanges = 0, titleChanges = 0, quietPoints = 0;
    // Allocations the module's own code made during the events of each action (counted
    // natively only), by FlightAction.
    uint64_t moduleAllocationsBy[32] = {};
};

// Memory at the moments the module is unloaded, after the warm-up.
struct MemoryWatch {
    bool haveBaseline = false;
    MemorySample baseline;  // the first quiet point after the warm-up
    MemorySample last;
    int64_t mostLiveAllocations = -1;
    int64_t mostModuleLive = -1;  // at any quiet point, the warm-up's included: must be 0
    uint64_t mostHandles = 0;
    uint64_t mostResidentKb = 0;
    uint64_t quietPoints = 0;  // after the warm-up
};

class Flight {
  public:
    Flight(SoakWorld& world, const FlightOptions& options);
    // The working folder prepared and the module loaded; false, with why, when it can't be.
    bool start(std::string& error);
    // Every event, then the module unloaded and everything checked a last time.
    void run();

    const FlightTally& tally() const { return tally_; }
    const MemoryWatch& memory() const { return memory_; }
    const FlightModel& model() const { return model_; }
    double seconds() const;

  private:
    struct Event {
        FlightAction action;
        int32_t a, b, c;  // what the action was done with, for a mismatch's message
    };

    FlightAction choose();
    void perform(FlightAction action);  // soak_actions.cpp
    void finishEvent();
    void compareTransmissions();
    // `plant`: one expected byte made wrong, for a check of the check.
    void checkFiles(bool plant = false);
    void quietPoint();
    void progress();
    void mismatch(const std::string& what);
    std::string describe(const Event& event) const;
    bool plantDue(const char* kind);

    // The actions, each on the world and the model alike (soak_actions.cpp).
    void load();
    void unload();
    void stick();
    void trim();
    void trimRelease();
    void gaugeService(bool preUpdate);
    void element();
    void key(bool save);
    void busPower();
    void simulatorVariables();
    void namedVariables();
    void title();
    void damageFile();
    void toggleStateFolder();
    void settingsFile();
    void rawMessage();
    void connectGauge(bool connect);

    SoakWorld& world_;
    FlightOptions options_;
    SoakRandom dice_;
    FlightModel model_;
    FlightTally tally_;
    MemoryWatch memory_;
    Transmissions expected_;
    Event event_{};
    int holdFor_ = 0;  // events the message loop still stalls
    bool planted_ = false;
    double startSeconds_ = 0.0;
};

}  // namespace soak
