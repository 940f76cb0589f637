#include "host/panel_host.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <utility>

#include "host/panel_service_table.h"
#include "host/text_case.h"

namespace {

constexpr int32_t kFirstUnitsEnum = 101;
constexpr int32_t kFirstVarEnum = 1001;

const char kTitleCode[] = "(A:TITLE, String)";
const char kMainBusVoltageCode[] = "(A:ELECTRICAL MAIN BUS VOLTAGE, Volts)";

using Action = PanelHost::SystemEffect::Action;

// The systems the cockpit keeps in line with its switches. The two engine levers are the
// stand-in's own names: the module only ever moves them, it never reads them back.
constexpr PanelHost::SystemEffect kSystemEffects[] = {
    {66494, "GENERAL ENG FUEL VALVE", "bool", 1, Action::Toggle},
    {65767, "ENGINE LEVER 1", "position 16k", 1, Action::SetValue},
    {65773, "ENGINE LEVER 2", "position 16k", 1, Action::SetValue},
    {66241, "ELECTRICAL MASTER BATTERY", "bool", 0, Action::Toggle},
    {66379, "LIGHT NAV", "bool", 0, Action::Toggle},
    {66701, "AVIONICS MASTER SWITCH", "bool", 0, Action::SetOnOff},
    {66242, "GENERAL ENG MASTER ALTERNATOR", "bool", 1, Action::Toggle},
    {66239, "LIGHT BEACON", "bool", 0, Action::Toggle},
    {66040, "KOHLSMAN SETTING MB", "millibars", 0, Action::SetSixteenths},
};

}  // namespace

PanelHost::PanelHost() {
    openPanelServices(*this, table_);
}

PanelHost::~PanelHost() {
    closePanelServices();
}

void PanelHost::setSimVar(const std::string& name, const std::string& units, int32_t index,
                          double value) {
    simVarValues_[{varEnumFor(name), unitsEnumFor(units), index}] = value;
}

double PanelHost::simVar(const std::string& name, const std::string& units, int32_t index) {
    auto found = simVarValues_.find({varEnumFor(name), unitsEnumFor(units), index});
    return found == simVarValues_.end() ? 0.0 : found->second;
}

void PanelHost::setNamedValue(const std::string& name, double value) {
    namedVariables_.setValue(name, value);
}

std::optional<double> PanelHost::namedValue(const std::string& name) const {
    return namedVariables_.value(name);
}

void PanelHost::raiseKeyEvent(uint32_t event, uint32_t value) {
    // A handler may unregister handlers while it runs; the simulator's list is the one it had.
    std::vector<KeyHandler> handlers = keyHandlers_;
    for (const KeyHandler& registered : handlers) {
        registered.handler(event, value, registered.userData);
    }
}

void PanelHost::labelAddress(const void* address, std::string label) {
    addressLabels_[address] = std::move(label);
}

void PanelHost::beginService() {
    // The string the title code handed out is the host's own and does not outlive the next call.
    if (stringHandedOut_) {
        std::fill(handedOutString_.begin(), handedOutString_.end(), '?');
        stringHandedOut_ = false;
    }
}

KeyEventLog PanelHost::takeKeyEventLog() {
    KeyEventLog taken = std::move(keyEventLog_);
    keyEventLog_ = KeyEventLog{};
    return taken;
}

int32_t PanelHost::triggerKeyEvent(uint32_t event, uint32_t value) {
    if (keyEventLog_.events.size() < KeyEventLog::kKept) {
        keyEventLog_.events.push_back({event, value});
    } else {
        ++keyEventLog_.notKept;
    }
    std::string effect = actOnSystem(event, value);
    trace("trigger_key_event", {std::to_string(event), std::to_string(value)}, "1",
          std::move(effect));
    return 1;
}

const PanelHost::SystemEffect* PanelHost::systemEffect(uint32_t event) {
    for (const SystemEffect& effect : kSystemEffects) {
        if (effect.event == event) {
            return &effect;
        }
    }
    return nullptr;
}

// What the event did, for the trace: "NAME:INDEX in UNITS OLD -> NEW", or nothing.
std::string PanelHost::actOnSystem(uint32_t event, uint32_t value) {
    const SystemEffect* effect = systemEffect(event);
    if (effect == nullptr) {
        return {};
    }
    double& state =
        simVarValues_[{varEnumFor(effect->variable), unitsEnumFor(effect->units), effect->index}];
    double old = state;
    switch (effect->action) {
        case Action::Toggle:
            state = old == 0.0 ? 1.0 : 0.0;
            break;
        case Action::SetOnOff:
            state = value != 0 ? 1.0 : 0.0;
            break;
        case Action::SetValue:
            state = static_cast<double>(value);
            break;
        case Action::SetSixteenths:
            state = static_cast<double>(value) / 16.0;
            break;
    }
    return std::string(effect->variable) + ":" + std::to_string(effect->index) + " in " +
           effect->units + " " + formatNumber(old) + " -> " + formatNumber(state);
}

int32_t PanelHost::registerNamedVariable(const char* name) {
    return namedVariables_.registerVariable(name);
}

int32_t PanelHost::checkNamedVariable(const char* name) {
    return namedVariables_.check(name);
}

double PanelHost::getNamedVariableValue(int32_t id) {
    return namedVariables_.get(id);
}

void PanelHost::setNamedVariableValue(int32_t id, double value) {
    namedVariables_.set(id, value);
}

int32_t PanelHost::executeCalculatorCode(const char* code, double* floatOut, int32_t* intOut,
                                         const char** stringOut) {
    std::vector<std::string> args = {quotedOrNull(code), floatOut ? "float" : "null",
                                     intOut ? "int" : "null", stringOut ? "string" : "null"};
    if (code != nullptr && std::strcmp(code, kTitleCode) == 0) {
        // The title is text only: the panel system has no number to write for it.
        if (floatOut != nullptr || intOut != nullptr) {
            hostFatal("execute_calculator_code with code " + quotedOrNull(code) + " asked for " +
                      (floatOut != nullptr ? "a float" : "an integer") +
                      " result; the title is text only");
        }
        if (stringOut != nullptr) {
            if (title_) {
                handedOutString_ = *title_;
                stringHandedOut_ = true;
                *stringOut = handedOutString_.c_str();
            } else {
                *stringOut = nullptr;
            }
        }
        trace("execute_calculator_code", std::move(args), title_ ? quoted(*title_) : "no title");
        return 1;
    }
    if (code != nullptr && std::strcmp(code, kMainBusVoltageCode) == 0) {
        double volts = simVar("ELECTRICAL MAIN BUS VOLTAGE", "volts", 0);
        if (busVoltageUnwritten_) {
            trace("execute_calculator_code", std::move(args), "not written");
            return 1;
        }
        if (floatOut != nullptr) {
            *floatOut = volts;
        }
        trace("execute_calculator_code", std::move(args), formatNumber(volts));
        return 1;
    }
    hostFatal("execute_calculator_code with code " + quotedOrNull(code) +
              ", which this panel system does not evaluate");
}

int32_t PanelHost::getUnitsEnum(const char* unitName) {
    if (unitName == nullptr) {
        hostFatal("get_units_enum without a unit name");
    }
    int32_t units = unitsEnumFor(unitName);
    trace("get_units_enum", {quoted(unitName)}, std::to_string(units));
    return units;
}

int32_t PanelHost::getAircraftVarEnum(const char* varName) {
    if (varName == nullptr) {
        hostFatal("get_aircraft_var_enum without a variable name");
    }
    int32_t var = varEnumFor(varName);
    trace("get_aircraft_var_enum", {quoted(varName)}, std::to_string(var));
    return var;
}

double PanelHost::aircraftVarget(int32_t var, int32_t units, int32_t index) {
    if (varName(var) == nullptr || unitsName(units) == nullptr) {
        hostFatal("aircraft_varget(" + std::to_string(var) + ", " + std::to_string(units) + ", " +
                  std::to_string(index) +
                  ") with an enumeration the panel system never handed out");
    }
    auto found = simVarValues_.find({var, units, index});
    double value = found == simVarValues_.end() ? 0.0 : found->second;
    trace("aircraft_varget", {std::to_string(var), std::to_string(units), std::to_string(index)},
          formatNumber(value), simVarNote(var, units));
    return value;
}

void PanelHost::registerKeyEventHandler(panel::KeyEventHandler handler, void* userData) {
    keyHandlers_.push_back({handler, userData});
    const void* address = reinterpret_cast<const void*>(handler);
    if (addressLabels_.count(address) == 0) {
        labelAddress(address, "key handler " + std::to_string(++keyHandlersSeen_));
    }
    trace("register_key_event_handler",
          {addressText(reinterpret_cast<const void*>(handler)), addressText(userData)});
}

void PanelHost::unregisterKeyEventHandler(panel::KeyEventHandler handler, void* userData) {
    auto registered = std::find_if(
        keyHandlers_.begin(), keyHandlers_.end(),
        [&](const KeyHandler& k) { return k.handler == handler && k.userData == userData; });
    if (registered != keyHandlers_.end()) {
        keyHandlers_.erase(registered);
    }
    trace("unregister_key_event_handler",
          {addressText(reinterpret_cast<const void*>(handler)), addressText(userData)});
}

void PanelHost::elementList(const char* service, void* firstElement, const uint32_t* value) {
    std::vector<std::string> args = {addressText(firstElement)};
    if (value != nullptr) {
        args.push_back(std::to_string(*value));
    }
    trace(service, std::move(args));
}

int32_t PanelHost::unitsEnumFor(const std::string& unitName) {
    auto inserted = unitsEnums_.emplace(lowerCase(unitName), 0);
    if (inserted.second) {
        inserted.first->second = kFirstUnitsEnum + static_cast<int32_t>(unitsNames_.size());
        unitsNames_.push_back(inserted.first->first);
    }
    return inserted.first->second;
}

int32_t PanelHost::varEnumFor(const std::string& varName) {
    auto inserted = varEnums_.emplace(upperCase(varName), 0);
    if (inserted.second) {
        inserted.first->second = kFirstVarEnum + static_cast<int32_t>(varNames_.size());
        varNames_.push_back(inserted.first->first);
    }
    return inserted.first->second;
}

std::string PanelHost::addressText(const void* address) {
    if (address == nullptr) {
        return "null";
    }
    auto label = addressLabels_.find(address);
    if (label != addressLabels_.end()) {
        return label->second;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%p", address);
    return text;
}

void PanelHost::trace(const char* service, std::vector<std::string> args, std::string result,
                      std::string note) {
    trace_.add({service, std::move(args), std::move(result), std::move(note)});
}

std::string PanelHost::simVarNote(int32_t var, int32_t units) const {
    const std::string* name = varName(var);
    const std::string* unitsText = unitsName(units);
    std::string note = name != nullptr ? *name : std::string();
    if (unitsText != nullptr) {
        note += " in " + *unitsText;
    }
    return note;
}

namespace {

// The name an enumeration was handed out for, or null for one never handed out.
const std::string* nameByEnum(const std::vector<std::string>& names, int32_t first, int32_t value) {
    if (value < first || value - first >= static_cast<int64_t>(names.size())) {
        return nullptr;
    }
    return &names[static_cast<std::size_t>(value - first)];
}

}  // namespace

const std::string* PanelHost::varName(int32_t var) const {
    return nameByEnum(varNames_, kFirstVarEnum, var);
}

const std::string* PanelHost::unitsName(int32_t units) const {
    return nameByEnum(unitsNames_, kFirstUnitsEnum, units);
}
