#include "host/panel_host.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "host/panel_service_table.h"
#include "host/simulator_systems.h"

PanelHost::PanelHost() {
    openPanelServices(*this, table_);
}

PanelHost::~PanelHost() {
    closePanelServices();
}

void PanelHost::setSimVar(const std::string& name, const std::string& units, int32_t index,
                          double value) {
    simulatorVariables_.set(name, units, index, value);
}

double PanelHost::simVar(const std::string& name, const std::string& units, int32_t index) {
    return simulatorVariables_.value(name, units, index);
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
    calculatorCode_.endHandedOutString();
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
    std::string effect = actOnSystem(simulatorVariables_, event, value);
    trace("trigger_key_event", {std::to_string(event), std::to_string(value)}, "1",
          std::move(effect));
    return 1;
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
    return calculatorCode_.execute(code, floatOut, intOut, stringOut);
}

int32_t PanelHost::getUnitsEnum(const char* unitName) {
    return simulatorVariables_.unitsEnum(unitName);
}

int32_t PanelHost::getAircraftVarEnum(const char* varName) {
    return simulatorVariables_.varEnum(varName);
}

double PanelHost::aircraftVarget(int32_t var, int32_t units, int32_t index) {
    return simulatorVariables_.varget(var, units, index);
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
