/*
 * Joins the parts of the panel system behind one object and forwards calls to the part that keeps
 * the state. World calls such as setNamedValue() are the simulator's side; the services are the
 * module's side, reached through the table. The parts share one trace_, so entries from different
 * services stay in call order.
 */
#include "host/panel_host.h"

#include "host/panel_service_table.h"

PanelHost::PanelHost() {
    // The members are already constructed when this body runs, so the table is tied to a complete
    // host.
    openPanelServices(*this, table_);
}

PanelHost::~PanelHost() {
    // This runs before the members are destroyed, so the services close while the parts behind
    // them still exist.
    closePanelServices();
}

void PanelHost::setSimVar(const std::string& name, const std::string& units, int32_t index,
                          double value) {
    simulatorVariables_.set(name, units, index, value);
}

double PanelHost::simVar(const std::string& name, const std::string& units, int32_t index) {
    return simulatorVariables_.value(name, units, index);
}

// Creates an unknown name and adds no trace entry, while setNamedVariableValue() ends the run on
// an unknown ID.
void PanelHost::setNamedValue(const std::string& name, double value) {
    namedVariables_.setValue(name, value);
}

std::optional<double> PanelHost::namedValue(const std::string& name) const {
    return namedVariables_.value(name);
}

void PanelHost::raiseKeyEvent(uint32_t event, uint32_t value) {
    keyEvents_.raise(event, value);
}

KeyEventLog PanelHost::takeKeyEventLog() {
    return keyEvents_.takeLog();
}

void PanelHost::labelAddress(const void* address, std::string label) {
    addressLabels_.label(address, std::move(label));
}

void PanelHost::beginService() {
    // Has to run at the start of each service: executeCalculatorCode() does not do it itself, and
    // without it a title pointer would stay readable past its life.
    calculatorCode_.endHandedOutString();
}

int32_t PanelHost::triggerKeyEvent(uint32_t event, uint32_t value) {
    return keyEvents_.trigger(event, value);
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
    keyEvents_.registerHandler(handler, userData);
}

void PanelHost::unregisterKeyEventHandler(panel::KeyEventHandler handler, void* userData) {
    keyEvents_.unregisterHandler(handler, userData);
}

// The element lists are the gauge's own business: the panel system only notes each call.
void PanelHost::elementList(const char* service, void* firstElement, const uint32_t* value) {
    std::vector<std::string> args = {addressLabels_.text(firstElement)};
    // A null value leaves just the element in the trace; a pointer to 3 adds "3".
    if (value != nullptr) {
        args.push_back(std::to_string(*value));
    }
    trace_.add({service, std::move(args), {}, {}});
}
