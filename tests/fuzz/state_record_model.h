// The state file's record as its description lays it out, written apart from the module so that
// a fuzz target can check the restore and the save against it: the fields the restore gives the
// cockpit, the restore's defaults, the fresh file a first save writes, and a file's bytes laid
// over a record (a short file leaves the rest as it was).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace state_record_model {

constexpr std::size_t kRecordSize = 80;

// The named variables the restore sets, at their record offsets (a 16-bit field unless marked).
struct RestoredVariable {
    const char* name;
    std::size_t offset;
    bool isDouble;
};

constexpr RestoredVariable kRestored[] = {
    {"onoff", 0, false},
    {"T663_Master_Battery_Switch", 2, false},
    {"cap10", 4, false},
    {"T663_Navlight_Switch", 6, false},
    {"Spare_5", 10, false},
    {"Spare_4", 14, false},
    {"Spare_2", 20, false},
    {"Spare", 22, false},
    {"Spare_1", 24, false},
    {"key_on", 48, false},
    {"sunshadeleftPos1", 56, true},
    {"DOORS", 64, false},
    {"WIRECUT", 66, false},
    {"PILOT", 68, false},
    {"HOOK", 70, false},
    {"NSUN", 72, false},
    {"FLIR", 74, false},
    {"POD", 76, false},
};

constexpr std::size_t kDecisionHeight = 32;
constexpr std::size_t kKohlsman = 40;
constexpr std::size_t kSunshade = 56;
constexpr std::size_t kSaveToggle = 78;

using Record = std::vector<uint8_t>;

inline void put16(Record& record, std::size_t offset, int16_t value) {
    std::memcpy(record.data() + offset, &value, sizeof value);
}

inline void putDouble(Record& record, std::size_t offset, double value) {
    std::memcpy(record.data() + offset, &value, sizeof value);
}

inline int16_t get16(const Record& record, std::size_t offset) {
    int16_t value = 0;
    std::memcpy(&value, record.data() + offset, sizeof value);
    return value;
}

inline double getDouble(const Record& record, std::size_t offset) {
    double value = 0.0;
    std::memcpy(&value, record.data() + offset, sizeof value);
    return value;
}

// What the restore applies when there is no file.
inline Record restoreDefaults() {
    Record record(kRecordSize, 0);
    for (std::size_t offset : {0, 2, 4, 6, 8, 12, 16, 48, 64, 66, 70}) {
        put16(record, offset, 1);
    }
    putDouble(record, kKohlsman, -1.0);
    return record;
}

// What a save writes when there is no file.
inline Record freshFile(int16_t saveToggle) {
    Record record(kRecordSize, 0);
    put16(record, 64, 1);
    put16(record, 66, 1);
    put16(record, 70, 1);
    put16(record, kSaveToggle, saveToggle);
    return record;
}

// `base` with the file's first bytes over it: what stands for a short file's missing bytes is
// `base`'s own.
inline Record overlaid(Record base, const std::vector<uint8_t>& file) {
    std::copy_n(file.begin(), std::min(file.size(), kRecordSize), base.begin());
    return base;
}

// The same bits: a NaN is what the record held, or it is not.
inline bool sameBits(double a, double b) {
    uint64_t bitsA = 0;
    uint64_t bitsB = 0;
    std::memcpy(&bitsA, &a, sizeof a);
    std::memcpy(&bitsB, &b, sizeof b);
    return bitsA == bitsB;
}

}  // namespace state_record_model
