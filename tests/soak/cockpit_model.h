// The cockpit's state files as the soak expects them after every step: the bytes of each
// aircraft's 80-byte record, written from the file's rules alone (what a restore takes from it,
// which four fields a save renews, what a first save writes), and the schedule around them that
// decides when a save happens (the save key, the save marker's cycle at the first
// pre-initialise and at the restore after the simulation's start) and what it stores (the
// snapshot of the last pre-update, the sunshade's named value).
//
// Worked example: a save over a file whose bytes are all 0x11 keeps bytes 0-31, 48-55 and 64-77,
// and renews 32-47 (decision height, Kohlsman setting), 56-63 (sunshade) and 78-79 (the marker).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace soak {

constexpr std::size_t kRecordSize = 80;

// What lies at a state file's path.
struct ModelFile {
    enum Kind { kAbsent, kFile, kFolder } kind = kAbsent;
    std::vector<uint8_t> bytes;  // a file's bytes, of any length
};

// A title names a state file unless it is missing, too long for the path, or names another
// folder.
bool titleNamesFile(const std::optional<std::string>& title);

class CockpitModel {
  public:
    // The world, as the simulator and the pilot set it.
    std::optional<std::string> title;
    double decisionHeight = 0.0;  // DECISION HEIGHT, feet
    double kohlsman = 0.0;        // KOHLSMAN SETTING MB, millibars (the restore sets it too)
    double onoff = 0.0;           // named variable onoff
    double sunshade = 0.0;        // named variable sunshadeleftPos1
    bool folderPresent = true;    // Vornal\TK247
    std::map<std::string, ModelFile> files;  // by title

    // A new module lifetime: the module-wide words are zero again.
    void load();
    // A gauge object is created: the variables are registered and the file restored, no keys.
    void connect();
    void preInitialise();
    // The pre-update's file work and snapshot (the bus test is the control law's).
    void preUpdate();
    // Key event 65575.
    void saveKey() { save(); }
    // "SimStart" reached the module.
    void simulationStarted() { restorePending_ = true; }

    // Whether a step may have written a file since this was last asked.
    bool takeFilesTouched();
    uint64_t saves() const { return saves_; }
    // How often the schedule's rarer paths ran: first pre-initialises, restores after the
    // simulation's start, saves of the marker's cycle, first saves (no file yet).
    uint64_t firstPreInitialises() const { return firstPreInitialises_; }
    uint64_t restoresAfterStart() const { return restoresAfterStart_; }
    uint64_t cycleSaves() const { return cycleSaves_; }
    uint64_t firstSaves() const { return firstSaves_; }
    int16_t saveToggle() const { return saveToggle_; }

  private:
    void restore();
    void save();

    bool resolved_ = false;  // the save has the sunshade's identifier
    int initCount_ = 0;
    int updateTick_ = 0;
    bool restorePending_ = false;
    int16_t saveToggle_ = 0;
    double snapshotDecisionHeight_ = 0.0;
    double snapshotKohlsman_ = 0.0;
    bool filesTouched_ = false;
    uint64_t saves_ = 0;
    uint64_t firstPreInitialises_ = 0;
    uint64_t restoresAfterStart_ = 0;
    uint64_t cycleSaves_ = 0;
    uint64_t firstSaves_ = 0;
};

}  // namespace soak
