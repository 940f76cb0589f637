/*
 * Predicts the bytes of every state file from a map of modelled files and a few words of module
 * state. A restore lays a file over one set of defaults and takes four values from it; a save lays
 * it over another set, renews four fields and writes back a full record. Saves do nothing until
 * connect() or preInitialise() has run after load(). They store the decision height and Kohlsman
 * setting of the last preUpdate(), but the sunshade as it is now.
 */
#include "cockpit_model.h"

#include <algorithm>
#include <cstring>

#include "control_law_model.h"

namespace soak {

namespace {

// Byte offsets of the fields the soak reads or renews.
constexpr std::size_t kOnOff = 0;
constexpr std::size_t kDecisionHeight = 32;
constexpr std::size_t kKohlsman = 40;
constexpr std::size_t kSunshade = 56;
constexpr std::size_t kSaveToggle = 78;

using Record = std::array<uint8_t, kRecordSize>;

// Low byte first on any host: 258 is stored as 2, 1 and -1 as 255, 255.
void putInt16(Record& record, std::size_t offset, int16_t value) {
    auto bits = static_cast<uint16_t>(value);
    record[offset] = static_cast<uint8_t>(bits & 0xFF);
    record[offset + 1] = static_cast<uint8_t>(bits >> 8);
}

int16_t int16At(const Record& record, std::size_t offset) {
    return static_cast<int16_t>(static_cast<uint16_t>(record[offset] | (record[offset + 1] << 8)));
}

void putDouble(Record& record, std::size_t offset, double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (std::size_t i = 0; i < 8; ++i) {
        record[offset + i] = static_cast<uint8_t>(bits >> (8 * i));
    }
}

double doubleAt(const Record& record, std::size_t offset) {
    uint64_t bits = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        bits |= static_cast<uint64_t>(record[offset + i]) << (8 * i);
    }
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// What a restore works from when there is no file: the switches on, no Kohlsman setting (-1),
// the doors, wire cutter and hook fitted.
Record restoreDefaults() {
    // The sunshade and the marker stay zero here, so a restore without a file also resets both.
    Record r{};
    const std::size_t ones[] = {0, 2, 4, 6, 8, 12, 16, 48, 64, 66, 70};
    for (std::size_t offset : ones) {
        putInt16(r, offset, 1);
    }
    putDouble(r, kKohlsman, -1.0);
    return r;
}

// What a save writes when there is no file: zeros but the doors, wire cutter and hook.
Record firstSave(int16_t saveToggle) {
    Record r{};
    putInt16(r, 64, 1);
    putInt16(r, 66, 1);
    putInt16(r, 70, 1);
    putInt16(r, kSaveToggle, saveToggle);
    return r;
}

// A file's bytes over a record; a short file leaves the rest of the record as it was.
void overlay(Record& record, const std::vector<uint8_t>& bytes) {
    std::copy_n(bytes.begin(), std::min(bytes.size(), record.size()), record.begin());
}

}  // namespace

// An empty title passes.
bool titleNamesFile(const std::optional<std::string>& title) {
    // The folder's 13 characters, the extension's 5 and the terminating zero fit in 260 bytes.
    return title && title->size() <= 241 && title->find_first_of("\\/:") == std::string::npos;
}

// The world, the files and the path counters outlive a module lifetime.
void CockpitModel::load() {
    resolved_ = false;
    initCount_ = 0;
    updateTick_ = 0;
    restorePending_ = false;
    saveToggle_ = 0;
    snapshotDecisionHeight_ = 0.0;
    snapshotKohlsman_ = 0.0;
}

void CockpitModel::connect() {
    resolved_ = true;
    restore();
}

void CockpitModel::restore() {
    Record record = restoreDefaults();
    if (folderPresent && titleNamesFile(title)) {
        // Indexing adds an absent entry for a new title, which, like a folder, leaves the defaults
        // standing.
        const ModelFile& file = files[*title];
        if (file.kind == ModelFile::kFile) {
            overlay(record, file.bytes);
        }
    }
    onoff = static_cast<double>(int16At(record, kOnOff));
    sunshade = doubleAt(record, kSunshade);
    double millibars = doubleAt(record, kKohlsman);
    // The default -1, zero and NaN leave the altimeter alone. 1013.3 gives 16212.8, cut to 16212,
    // so the setting becomes 1013.25.
    if (millibars > 0.0) {
        // Sent in sixteenths; the simulator sets the altimeter from them.
        kohlsman = static_cast<double>(static_cast<uint32_t>(towardZero(millibars * 16.0))) / 16.0;
    }
    saveToggle_ = int16At(record, kSaveToggle);
}

void CockpitModel::save() {
    if (!resolved_ || !folderPresent || !titleNamesFile(title)) {
        return;
    }
    ModelFile& file = files[*title];
    if (file.kind == ModelFile::kFolder) {
        return;
    }
    Record record = firstSave(saveToggle_);
    // Counted before the kind changes below.
    firstSaves_ += file.kind == ModelFile::kAbsent ? 1 : 0;
    // A first save skips this block, so its decision height, Kohlsman setting and sunshade are
    // zeros, not the present values.
    if (file.kind == ModelFile::kFile) {
        overlay(record, file.bytes);
        putDouble(record, kDecisionHeight, snapshotDecisionHeight_);
        putDouble(record, kKohlsman, snapshotKohlsman_);
        putDouble(record, kSunshade, sunshade);
    }
    // The overlay may have brought back the file's old marker, so it is written again.
    putInt16(record, kSaveToggle, saveToggle_);
    file.kind = ModelFile::kFile;
    file.bytes.assign(record.begin(), record.end());
    filesTouched_ = true;
    ++saves_;
}

void CockpitModel::preInitialise() {
    if (initCount_ != 0) {
        return;
    }
    resolved_ = true;
    ++firstPreInitialises_;
    restore();
    // The marker has just come from the file. Without a file onoff is restored as 1, so the cycle
    // never starts by itself.
    if (onoff == 0.0 && saveToggle_ == 1) {
        saveToggle_ = 2;
        ++cycleSaves_;
        save();
    }
    initCount_ = 1;
}

void CockpitModel::preUpdate() {
    // The tick is 69 on entry to the 70th pre-update after a load and 70 on the 71st, then starts
    // again from 1. A start noted later waits for the next such pair, the 140th and 141st.
    if (initCount_ == 1 && updateTick_ > 68 && restorePending_) {
        ++restoresAfterStart_;
        restore();
        if (onoff == 0.0) {
            if (saveToggle_ == 0) {
                saveToggle_ = 1;
                ++cycleSaves_;
                save();
            }
            // Tested after the 0 case: in the other order a marker of 2 would become 0 and at once
            // 1.
            if (saveToggle_ == 2) {
                saveToggle_ = 0;
                ++cycleSaves_;
                save();
            }
        }
        // Shuts out this block and preInitialise() until the next load.
        initCount_ = 2;
        restorePending_ = false;
    }
    // Taken after the restore, so it holds the restored Kohlsman setting; the cycle saves above
    // still stored the previous snapshot.
    snapshotDecisionHeight_ = decisionHeight;
    snapshotKohlsman_ = kohlsman;
    if (updateTick_ > 65 && updateTick_ % 10 == 0) {
        updateTick_ = 0;
    }
    ++updateTick_;
}

bool CockpitModel::takeFilesTouched() {
    bool touched = filesTouched_;
    filesTouched_ = false;
    return touched;
}

}  // namespace soak
