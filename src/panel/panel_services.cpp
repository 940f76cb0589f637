#include "panel/panel_services.h"

#include "panel/service_table.h"

namespace {

template <typename S>
typename S::Type service() {
    return panel::serviceFrom<S>(ImportTable.serviceTable);
}

}  // namespace

void element_list_query(void* firstElement) {
    service<panel::ElementListQuery>()(firstElement);
}

void element_list_install(void* firstElement, uint32_t value) {
    service<panel::ElementListInstall>()(firstElement, value);
}

void element_list_initialize(void* firstElement) {
    service<panel::ElementListInitialize>()(firstElement);
}

void element_list_update(void* firstElement) {
    service<panel::ElementListUpdate>()(firstElement);
}

void element_list_generate(void* firstElement, uint32_t value) {
    service<panel::ElementListGenerate>()(firstElement, value);
}

void element_list_plot(void* firstElement) {
    service<panel::ElementListPlot>()(firstElement);
}

void element_list_kill(void* firstElement) {
    service<panel::ElementListKill>()(firstElement);
}

int32_t trigger_key_event(uint32_t event, uint32_t value) {
    return service<panel::TriggerKeyEvent>()(event, value);
}

int32_t register_named_variable(const char* name) {
    return service<panel::RegisterNamedVariable>()(name);
}

int32_t check_named_variable(const char* name) {
    return service<panel::CheckNamedVariable>()(name);
}

double get_named_variable_value(int32_t id) {
    return service<panel::GetNamedVariableValue>()(id);
}

void set_named_variable_value(int32_t id, double value) {
    service<panel::SetNamedVariableValue>()(id, value);
}

int32_t execute_calculator_code(const char* code, double* floatOut, int32_t* intOut,
                                const char** stringOut) {
    return service<panel::ExecuteCalculatorCode>()(code, floatOut, intOut, stringOut);
}

int32_t get_units_enum(const char* unitName) {
    return service<panel::GetUnitsEnum>()(unitName);
}

int32_t get_aircraft_var_enum(const char* varName) {
    return service<panel::GetAircraftVarEnum>()(varName);
}

double aircraft_varget(int32_t var, int32_t units, int32_t index) {
    return service<panel::AircraftVarget>()(var, units, index);
}

void register_key_event_handler(panel::KeyEventHandler handler, void* userData) {
    service<panel::RegisterKeyEventHandler>()(handler, userData);
}

void unregister_key_event_handler(panel::KeyEventHandler handler, void* userData) {
    service<panel::UnregisterKeyEventHandler>()(handler, userData);
}
