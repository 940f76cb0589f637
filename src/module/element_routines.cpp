// The host asks the gauge to do one step for its elements; the module hands the step back to the
// host's element-list service, always for its own gauge's first element.
#include "module/exported_records.h"
#include "module/gauge_entry.h"
#include "panel/panel_services.h"

void QN_STDCALL gaugeQuery() {
    element_list_query(stfFirstElement());
}

void QN_STDCALL gaugeInstall(uint32_t value) {
    element_list_install(stfFirstElement(), value);
}

void QN_STDCALL gaugeInitialize() {
    element_list_initialize(stfFirstElement());
}

void QN_STDCALL gaugeUpdate() {
    element_list_update(stfFirstElement());
}

void QN_STDCALL gaugeGenerate(uint32_t value) {
    element_list_generate(stfFirstElement(), value);
}

void QN_STDCALL gaugeDraw() {
    element_list_plot(stfFirstElement());
}

void QN_STDCALL gaugeKill() {
    element_list_kill(stfFirstElement());
}
