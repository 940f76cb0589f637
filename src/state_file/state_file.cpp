#include "state_file/state_file.h"

#include <cstring>

#include "panel/panel_services.h"
#include "registry/cockpit_state.h"
#include "registry/cockpit_variables.h"
#include "shared/number_conversion.h"
#include "state_format/file_replace.h"
#include "state_format/record_file.h"
#include "state_format/state_record.h"

namespace {

constexpr uint32_t kSetSystem66074 = 66074;
constexpr uint32_t kToggleMasterAlternator = 66242;
constexpr uint32_t kToggleBeaconLight = 66239;
constexpr uint32_t kSetSystem66488 = 66488;
constexpr uint32_t kSetKohlsmanSixteenths = 66040;

// How long a save waits for another writer's turn at the state file (qnst, another simulator)
// before it gives up: it runs on the simulator's thread, and another writer's turn lasts about as
// long as one flush to disk.
constexpr unsigned kSaveWaitMilliseconds = 30;

// The state file's path as this machine's file functions take it; false when there is none.
bool localStatePath(const char* title, char (&local)[kStatePathCapacity]) {
    StatePath path = stateFilePath(title);
    if (!path.valid) {
        return false;
    }
    std::memcpy(local, path.text, sizeof local);
#if !defined(_WIN32)
    for (char& c : local) {
        c = c == '\\' ? '/' : c;
    }
#endif
    return true;
}

// Reads the file's first bytes over `record`, which holds what stands in for bytes past its end.
FileRead readStateFile(const char* local, StateRecord& record) {
    std::size_t bytesRead{};
    return readFileStart(local, &record, sizeof record, bytesRead);
}

void setCockpitVariable(int32_t id, int16_t value) {
    set_named_variable_value(id, static_cast<double>(value));
}

// Two non-zero values are both on, whatever their size.
bool sameOnOff(int16_t a, int16_t b) {
    return (a == 0) == (b == 0);
}

int16_t simulatorSwitch(int32_t var, int32_t index) {
    return low16Bits(
        truncateSaturating<int32_t>(aircraft_varget(var, simVarRefs.boolUnits, index)));
}

// In the table's order: each restored variable takes its field, a 16-bit one as its number.
void applyCockpitVariables(const StateRecord& record) {
    for (const CockpitVariableRow& variable : kCockpitVariables) {
        if (variable.restored.number != nullptr) {
            setCockpitVariable(cockpitVarIds.*variable.id, record.*variable.restored.number);
        } else if (variable.restored.value != nullptr) {
            set_named_variable_value(cockpitVarIds.*variable.id, record.*variable.restored.value);
        }
    }
}

void applySimulatorSystems(const StateRecord& record) {
    trigger_key_event(kSetSystem66074, asKeyEventValue(record.event66074Value));
    int16_t alternator = simulatorSwitch(simVarRefs.engMasterAlternatorVar, 1);
    if (!sameOnOff(alternator, record.alternatorOn)) {
        trigger_key_event(kToggleMasterAlternator, 0);
    }
    int16_t beacon = simulatorSwitch(simVarRefs.lightBeaconVar, 0);
    if (!sameOnOff(beacon, record.beaconOn)) {
        trigger_key_event(kToggleBeaconLight, 0);
    }
    trigger_key_event(kSetSystem66488, asKeyEventValue(record.event66488Value));
}

}  // namespace

const char* readAircraftTitle() {
    const char* title = nullptr;
    execute_calculator_code("(A:TITLE, String)", nullptr, nullptr, &title);
    return title;
}

void restoreCockpitState(const char* title, bool applyKeyEvents) {
    char local[kStatePathCapacity];
    // A file that can't be opened leaves the defaults, whose saveToggle is 0; one that opened but
    // failed part way gives what it gave.
    StateRecord record = restoreDefaultRecord();
    if (localStatePath(title, local)) {
        readStateFile(local, record);
    }
    applyCockpitVariables(record);
    if (applyKeyEvents) {
        applySimulatorSystems(record);
    }
    if (record.kohlsmanMillibars > 0.0) {
        int32_t sixteenths = truncateSaturating<int32_t>(record.kohlsmanMillibars * 16.0);
        trigger_key_event(kSetKohlsmanSixteenths, asKeyEventValue(sixteenths));
    }
    saveToggle = record.saveToggle;
}

void saveCockpitState(const char* title) {
    // Before the variables are resolved there is no identifier to read the sunshade with.
    if (!cockpitReferencesResolved) {
        return;
    }
    char local[kStatePathCapacity];
    if (!localStatePath(title, local)) {
        return;
    }
    StateRecord record = freshStateRecord(saveToggle);
    // Read and written back as one rewrite, in one turn among the file's writers: the file is
    // opened for reading and writing once, and what that told of it (its links, its owner and
    // bits) serves the write. Another writer's turn that lasts past the wait, like a file that
    // can't be written, is given up without a word.
    FileRewrite rewrite;
    std::size_t bytesRead{};
    switch (
        beginRewrite(local, &record, sizeof record, bytesRead, rewrite, kSaveWaitMilliseconds)) {
        case FileRead::Absent:
            break;
        case FileRead::Done:
            record.decisionHeightFeet = systemSnapshot.decisionHeight;
            record.kohlsmanMillibars = systemSnapshot.kohlsmanSetting;
            record.sunshadeLeftPos1 = get_named_variable_value(cockpitVarIds.sunshadeLeftPos1Id);
            break;
        case FileRead::Refused:
        case FileRead::Failed:
            // A file is there but what it holds is unknown: a fresh record would lose the
            // pilot's fields, so it is left as it is (and the turn ends with the rewrite).
            return;
    }
    record.saveToggle = saveToggle;
    completeRewrite(rewrite, &record, sizeof record);
}

void QN_STDCALL stateKeyHandler(uint32_t event, uint32_t /*value*/, void* /*userData*/) {
    if (event != kSaveKeyEvent) {
        return;
    }
    saveCockpitState(readAircraftTitle());
}
