// The module's named cockpit variables, one row each, in the order the module registers them: the
// order the simulator and the add-on's gauges see, so a new variable goes at the end. Everything
// else about them follows from these rows: the registration, the identifiers in CockpitVarIds, the
// field of the state file the restore gives each, the variables an avionics option names, and
// what the tests and the scenarios expect of them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "state_format/state_record.h"

// Each row is one of
//   REGISTERED_ONLY(NAME)          registered, never looked up, read or set;
//   VARIABLE(NAME, KEY, RESTORED)  registered, and its identifier looked up into
//                                  cockpitVarIds.KEY##Id (CockpitVariable::KEY names it);
//                                  RESTORED is the StateRecord field the restore sets it from, an
//                                  int16 one as its number and the double one as the file holds
//                                  it, or kNotRestored.
#define QN_COCKPIT_VARIABLES(REGISTERED_ONLY, VARIABLE)                                            \
    REGISTERED_ONLY("SAVE")                                                                        \
    VARIABLE("onoff", onoff, &StateRecord::onOff)                                                  \
    VARIABLE("T663_Master_Battery_Switch", masterBatterySwitch, &StateRecord::masterBatterySwitch) \
    VARIABLE("cap10", cap10, &StateRecord::cap10)                                                  \
    VARIABLE("T663_Navlight_Switch", navlightSwitch, &StateRecord::navlightSwitch)                 \
    VARIABLE("Spare_5", spare5, &StateRecord::spare5)                                              \
    VARIABLE("Spare_4", spare4, &StateRecord::spare4)                                              \
    VARIABLE("Spare_2", spare2, &StateRecord::spare2)                                              \
    VARIABLE("Spare", spare, &StateRecord::spare)                                                  \
    VARIABLE("Spare_1", spare1, &StateRecord::spare1)                                              \
    VARIABLE("key_on", keyOn, &StateRecord::keyOn)                                                 \
    VARIABLE("DOORS", doors, &StateRecord::doors)                                                  \
    VARIABLE("WIRECUT", wirecut, &StateRecord::wirecut)                                            \
    VARIABLE("PILOT", pilot, &StateRecord::pilot)                                                  \
    VARIABLE("HOOK", hook, &StateRecord::hook)                                                     \
    VARIABLE("sunshadeleftPos1", sunshadeLeftPos1, &StateRecord::sunshadeLeftPos1)                 \
    VARIABLE("NSUN", nsun, &StateRecord::nsun)                                                     \
    VARIABLE("FLIR", flir, &StateRecord::flir)                                                     \
    VARIABLE("POD", pod, &StateRecord::pod)                                                        \
    VARIABLE("F165", f165, kNotRestored)                                                           \
    VARIABLE("F175", f175, kNotRestored)                                                           \
    VARIABLE("MGNS", mgns, kNotRestored)

#define QN_NO_ROW_ITEM(name)
#define QN_ID_FIELD(name, key, restored) int32_t key##Id;
#define QN_ENUMERATOR(name, key, restored) key,

// The identifiers the host hands out, one per variable that is looked up.
struct CockpitVarIds {
    QN_COCKPIT_VARIABLES(QN_NO_ROW_ITEM, QN_ID_FIELD)
};

// The variables that are looked up, in the table's order.
enum class CockpitVariable : uint8_t { QN_COCKPIT_VARIABLES(QN_NO_ROW_ITEM, QN_ENUMERATOR) };

// The field a variable is restored from: at most one of the two is set.
struct RestoredField {
    int16_t StateRecord::*number;
    double StateRecord::*value;
};

struct NotRestored {};
inline constexpr NotRestored kNotRestored{};

constexpr RestoredField restoredFrom(int16_t StateRecord::*number) {
    return {number, nullptr};
}
constexpr RestoredField restoredFrom(double StateRecord::*value) {
    return {nullptr, value};
}
constexpr RestoredField restoredFrom(NotRestored) {
    return {nullptr, nullptr};
}

struct CockpitVariableRow {
    const char* name;
    int32_t CockpitVarIds::*id;  // null: registered only
    RestoredField restored;

    constexpr bool isRestored() const {
        return restored.number != nullptr || restored.value != nullptr;
    }
};

#define QN_REGISTERED_ROW(name) {name, nullptr, {nullptr, nullptr}},
#define QN_VARIABLE_ROW(name, key, restored) \
    {name, &CockpitVarIds::key##Id, restoredFrom(restored)},

inline constexpr CockpitVariableRow kCockpitVariables[] = {
    QN_COCKPIT_VARIABLES(QN_REGISTERED_ROW, QN_VARIABLE_ROW)};

#undef QN_NO_ROW_ITEM
#undef QN_ID_FIELD
#undef QN_ENUMERATOR
#undef QN_REGISTERED_ROW
#undef QN_VARIABLE_ROW

// How many calls of each kind the table asks for: a registration for every row, a look-up for
// every variable with an identifier, a set at the restore for every restored one.
constexpr std::size_t kRegisteredVariables = sizeof kCockpitVariables / sizeof kCockpitVariables[0];

constexpr std::size_t lookedUpVariables() {
    std::size_t count = 0;
    for (const CockpitVariableRow& row : kCockpitVariables) {
        count += row.id != nullptr ? 1 : 0;
    }
    return count;
}

constexpr std::size_t restoredVariables() {
    std::size_t count = 0;
    for (const CockpitVariableRow& row : kCockpitVariables) {
        count += row.isRestored() ? 1 : 0;
    }
    return count;
}

constexpr std::size_t kLookedUpVariables = lookedUpVariables();
constexpr std::size_t kRestoredVariables = restoredVariables();

// The row of a variable that is looked up.
constexpr const CockpitVariableRow& rowOf(CockpitVariable variable) {
    auto wanted = static_cast<std::size_t>(variable);
    std::size_t seen = 0;
    for (const CockpitVariableRow& row : kCockpitVariables) {
        if (row.id != nullptr && seen++ == wanted) {
            return row;
        }
    }
    return kCockpitVariables[0];  // never reached: each enumerator has its row
}

static_assert(kCockpitVariables[0].id == nullptr, "SAVE comes first and is registered only");
static_assert(sizeof(CockpitVarIds) == kLookedUpVariables * sizeof(int32_t),
              "one identifier per variable looked up");
