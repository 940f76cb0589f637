/*
 * Forwards each panel call to the host's routine, passing arguments and results through unchanged.
 * The routine is looked up in ImportTable on every call and no pointer is kept here. That record
 * starts with a null table, so no wrapper may run before the host fills it in, for instance from a
 * static initialiser.
 */
#include "panel/panel_services.h"

#include "panel/service_table.h"

// The parameter is untyped, so the compiler accepts any object pointer here; the gauge routines
// pass stfFirstElement().
void element_list_query(void* firstElement) {
    panel::service<panel::ElementListQuery>()(firstElement);
}

void element_list_install(void* firstElement, uint32_t value) {
    panel::service<panel::ElementListInstall>()(firstElement, value);
}

void element_list_initialize(void* firstElement) {
    panel::service<panel::ElementListInitialize>()(firstElement);
}

void element_list_update(void* firstElement) {
    panel::service<panel::ElementListUpdate>()(firstElement);
}

void element_list_generate(void* firstElement, uint32_t value) {
    panel::service<panel::ElementListGenerate>()(firstElement, value);
}

void element_list_plot(void* firstElement) {
    panel::service<panel::ElementListPlot>()(firstElement);
}

void element_list_kill(void* firstElement) {
    panel::service<panel::ElementListKill>()(firstElement);
}

int32_t trigger_key_event(uint32_t event, uint32_t value) {
    return panel::service<panel::TriggerKeyEvent>()(event, value);
}

int32_t register_named_variable(const char* name) {
    return panel::service<panel::RegisterNamedVariable>()(name);
}

int32_t check_named_variable(const char* name) {
    return panel::service<panel::CheckNamedVariable>()(name);
}

void set_named_variable_value(int32_t id, double value) {
    panel::service<panel::SetNamedVariableValue>()(id, value);
}

int32_t get_units_enum(const char* unitName) {
    return panel::service<panel::GetUnitsEnum>()(unitName);
}

int32_t get_aircraft_var_enum(const char* varName) {
    return panel::service<panel::GetAircraftVarEnum>()(varName);
}

void register_key_event_handler(panel::KeyEventHandler handler, void* userData) {
    panel::service<panel::RegisterKeyEventHandler>()(handler, userData);
}

// Handler and userData must be the pair given at registration; module deinit repeats init's
// stateKeyHandler and null.
void unregister_key_event_handler(panel::KeyEventHandler handler, void* userData) {
    panel::service<panel::UnregisterKeyEventHandler>()(handler, userData);
}
