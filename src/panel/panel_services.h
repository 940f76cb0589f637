// The panel services the module calls, under their SDK names. Each goes through the service
// table that the host wrote into ImportTable before module init.
#pragma once

#include <cstdint>

#include "panel/service_table.h"
#include "platform/panel_service_layout.h"

namespace panel {

template <typename S>
typename S::Type service() {
    return serviceFrom<S>(importTable().serviceTable);
}

}  // namespace panel

void element_list_query(void* firstElement);
void element_list_install(void* firstElement, uint32_t value);
void element_list_initialize(void* firstElement);
void element_list_update(void* firstElement);
void element_list_generate(void* firstElement, uint32_t value);
void element_list_plot(void* firstElement);
void element_list_kill(void* firstElement);
int32_t trigger_key_event(uint32_t event, uint32_t value);
int32_t register_named_variable(const char* name);
int32_t check_named_variable(const char* name);
void set_named_variable_value(int32_t id, double value);
int32_t get_units_enum(const char* unitName);
int32_t get_aircraft_var_enum(const char* varName);
void register_key_event_handler(panel::KeyEventHandler handler, void* userData);
void unregister_key_event_handler(panel::KeyEventHandler handler, void* userData);

// Defined here, where every caller can inline them: the pre-update, the periodic check and the
// trim steps reach the panel system through these on every frame.
inline double get_named_variable_value(int32_t id) {
    return panel::service<panel::GetNamedVariableValue>()(id);
}

inline int32_t execute_calculator_code(const char* code, double* floatOut, int32_t* intOut,
                                       const char** stringOut) {
    return panel::service<panel::ExecuteCalculatorCode>()(code, floatOut, intOut, stringOut);
}

inline double aircraft_varget(int32_t var, int32_t units, int32_t index) {
    return panel::service<panel::AircraftVarget>()(var, units, index);
}
