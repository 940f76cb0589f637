// The state file's one record: exactly 80 bytes, little-endian, naturally aligned fields.
#pragma once

#include <cstddef>
#include <cstdint>

// The struct is the file's byte image, so the order and width of its fields are the format: moving
// or widening one changes what existing files mean.
struct StateRecord {
    int16_t onOff;
    int16_t masterBatterySwitch;
    int16_t cap10;
    int16_t navlightSwitch;
    int16_t event66074Value;
    int16_t spare5;
    int16_t alternatorOn;
    int16_t spare4;
    int16_t beaconOn;
    int16_t event66488Value;
    int16_t spare2;
    int16_t spare;
    int16_t spare1;
    // Thirteen two-byte fields end at 26; these six bytes bring the next double to 32, a multiple
    // of 8. Naming the gap lets `StateRecord{}` zero it like any other member.
    uint8_t reservedA[6];
    double decisionHeightFeet;
    double kohlsmanMillibars;
    int16_t keyOn;
    // Fills 50 to 55, so that the next double starts at 56.
    uint8_t reservedB[6];
    double sunshadeLeftPos1;
    int16_t doors;
    int16_t wirecut;
    int16_t pilot;
    int16_t hook;
    int16_t nsun;
    int16_t flir;
    int16_t pod;
    int16_t saveToggle;
};

constexpr std::size_t kStateRecordSize = 80;

// GCC and Clang predefine both macros; a compiler without them stops here on an unknown name.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the record is stored as it lies in memory");
static_assert(sizeof(StateRecord) == kStateRecordSize, "the state file holds 80 bytes");
// The size alone would miss two equal-sized fields trading places: with `doors` and `wirecut`
// swapped the record is still 80 bytes, but the checks for 64 and 66 fail.
static_assert(offsetof(StateRecord, event66074Value) == 8, "event66074Value");
static_assert(offsetof(StateRecord, alternatorOn) == 12, "alternatorOn");
static_assert(offsetof(StateRecord, beaconOn) == 16, "beaconOn");
static_assert(offsetof(StateRecord, event66488Value) == 18, "event66488Value");
static_assert(offsetof(StateRecord, spare1) == 24, "spare1");
static_assert(offsetof(StateRecord, reservedA) == 26, "reservedA");
static_assert(offsetof(StateRecord, decisionHeightFeet) == 32, "decisionHeightFeet");
static_assert(offsetof(StateRecord, kohlsmanMillibars) == 40, "kohlsmanMillibars");
static_assert(offsetof(StateRecord, keyOn) == 48, "keyOn");
static_assert(offsetof(StateRecord, reservedB) == 50, "reservedB");
static_assert(offsetof(StateRecord, sunshadeLeftPos1) == 56, "sunshadeLeftPos1");
static_assert(offsetof(StateRecord, doors) == 64, "doors");
static_assert(offsetof(StateRecord, wirecut) == 66, "wirecut");
static_assert(offsetof(StateRecord, pilot) == 68, "pilot");
static_assert(offsetof(StateRecord, hook) == 70, "hook");
static_assert(offsetof(StateRecord, nsun) == 72, "nsun");
static_assert(offsetof(StateRecord, flir) == 74, "flir");
static_assert(offsetof(StateRecord, pod) == 76, "pod");
// Two bytes at 78 end the record at 80, a multiple of 8, so no padding follows.
static_assert(offsetof(StateRecord, saveToggle) == 78, "saveToggle");

// What the restore applies when there is no file.
StateRecord restoreDefaultRecord();

// What the save writes when there is no file.
StateRecord freshStateRecord(int16_t saveToggle);
