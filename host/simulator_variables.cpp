/*
 * Keeps every value in one map keyed by variable number, units number and index, the two numbers
 * coming from a pair of name tables. Callers that use text go through those tables on each call;
 * the module can instead ask for the numbers first and then read with them through varget. Both of
 * the module's ways of reading meet in readByModule, whose marks and order moduleUse later turns
 * back into names.
 */
#include "host/simulator_variables.h"

#include <cstddef>

#include "host/host_fatal.h"
#include "host/text_case.h"

namespace {

// Units run from 101 and variables from 1001, so the two ranges stay apart for the first 900 units
// named.
constexpr int32_t kFirstUnitsEnum = 101;
constexpr int32_t kFirstVarEnum = 1001;

}  // namespace

SimulatorVariables::SimulatorVariables(Trace& trace)
    : trace_(trace), units_(kFirstUnitsEnum, lowerCase), vars_(kFirstVarEnum, upperCase) {}

void SimulatorVariables::set(const std::string& name, const std::string& units, int32_t index,
                             double value) {
    // Only the number is assigned, so the mark of an earlier read by the module stays.
    values_[{vars_.of(name), units_.of(units), index}].number = value;
}

double SimulatorVariables::value(const std::string& name, const std::string& units, int32_t index) {
    // The names are given their numbers even when no value is found, but no value is added to the
    // map.
    auto found = values_.find({vars_.of(name), units_.of(units), index});
    return found == values_.end() ? 0.0 : found->second.number;
}

double SimulatorVariables::look(const std::string& name, const std::string& units,
                                int32_t index) const {
    // A name never named gives 0, which no stored key contains as both ranges start above it, so
    // the search misses.
    auto found = values_.find({vars_.find(name), units_.find(units), index});
    return found == values_.end() ? 0.0 : found->second.number;
}

double& SimulatorVariables::at(const std::string& name, const std::string& units, int32_t index) {
    // A value not there yet is created as 0 without counting as read by the module. The reference
    // outlives later insertions, since a std::map doesn't move its elements.
    return values_[{vars_.of(name), units_.of(units), index}].number;
}

int32_t SimulatorVariables::unitsEnum(const char* unitName) {
    return handOut(units_, "get_units_enum", unitName, "a unit name");
}

int32_t SimulatorVariables::varEnum(const char* varName) {
    int32_t value = handOut(vars_, "get_aircraft_var_enum", varName, "a variable name");
    // The set holds a number once and sorts by it, so moduleUse lists these names in the order
    // they were first named by anyone, not in the order the module asked.
    varsLookedUp_.insert(value);
    return value;
}

double SimulatorVariables::readByCode(const std::string& name, const std::string& units,
                                      int32_t index) {
    // Unlike varget, this adds nothing to the trace.
    return readByModule({vars_.of(name), units_.of(units), index});
}

// A variable read for the first time enters the map, reading 0 as before, so that each later
// read of it costs one look-up.
double SimulatorVariables::readByModule(const Key& key) {
    Value& value = values_[key];
    // The mark decides, not presence in the map, because set or at may have created the value
    // before the module's first read.
    if (!value.readByModule) {
        value.readByModule = true;
        readOrder_.push_back(key);
    }
    return value.number;
}

SimulatorVariables::ModuleUse SimulatorVariables::moduleUse() const {
    ModuleUse use;
    for (const Key& key : readOrder_) {
        // The names can't be null here: varget checks its numbers before a key is recorded, and
        // readByCode has just named both.
        use.reads.push_back(
            {*vars_.name(std::get<0>(key)), *units_.name(std::get<1>(key)), std::get<2>(key)});
    }
    for (int32_t var : varsLookedUp_) {
        use.namesLookedUp.push_back(*vars_.name(var));
    }
    return use;
}

double SimulatorVariables::varget(int32_t var, int32_t units, int32_t index) {
    if (vars_.name(var) == nullptr || units_.name(units) == nullptr) {
        hostFatal("aircraft_varget(" + std::to_string(var) + ", " + std::to_string(units) + ", " +
                  std::to_string(index) +
                  ") with an enumeration the panel system never handed out");
    }
    double value = readByModule({var, units, index});
    trace_.add({"aircraft_varget",
                {std::to_string(var), std::to_string(units), std::to_string(index)},
                formatNumber(value),
                varNote(var, units)});
    return value;
}

int32_t SimulatorVariables::handOut(Enumeration& enumeration, const char* service, const char* name,
                                    const char* nameKind) {
    // Must come before the call to of, as building a std::string from a null pointer is undefined.
    if (name == nullptr) {
        hostFatal(std::string(service) + " without " + nameKind);
    }
    int32_t value = enumeration.of(name);
    trace_.add({service, {quoted(name)}, std::to_string(value), {}});
    return value;
}

std::string SimulatorVariables::varNote(int32_t var, int32_t units) const {
    const std::string* name = vars_.name(var);
    const std::string* unitsText = units_.name(units);
    std::string note = name != nullptr ? *name : std::string();
    if (unitsText != nullptr) {
        note += " in " + *unitsText;
    }
    return note;
}

int32_t SimulatorVariables::Enumeration::of(const std::string& name) {
    auto inserted = values_.emplace(canonical_(name), 0);
    if (inserted.second) {
        // With first_ 101 and two names kept, a new name gets 103 and lands at position 2, where
        // name() looks for it; so the number is taken before the name is appended.
        inserted.first->second = first_ + static_cast<int32_t>(names_.size());
        names_.push_back(inserted.first->first);
    }
    return inserted.first->second;
}

int32_t SimulatorVariables::Enumeration::find(const std::string& name) const {
    auto found = values_.find(canonical_(name));
    return found == values_.end() ? 0 : found->second;
}

const std::string* SimulatorVariables::Enumeration::name(int32_t value) const {
    // Testing the lower bound first keeps the subtraction from overflowing on a very negative
    // number.
    if (value < first_ || value - first_ >= static_cast<int64_t>(names_.size())) {
        return nullptr;
    }
    // The pointer holds only until of adds another name, which may move the strings.
    return &names_[static_cast<std::size_t>(value - first_)];
}
