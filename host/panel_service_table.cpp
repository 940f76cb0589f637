/*
 * Builds the table of function pointers through which a module calls the panel system, and routes
 * those calls to one PanelHost. A bare function pointer carries no object, so the trampolines find
 * their host in a file-wide pointer that opening sets and closing clears. Opening first points
 * every slot at a function that ends the run, then overwrites the offered ones. A call to an
 * offered slot goes from its trampoline through host(), which checks the pointer and announces the
 * service, to the member function that does the work.
 */
#include "host/panel_service_table.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "host/host_fatal.h"
#include "host/panel_host.h"

namespace {

// Not owned: whoever opens the services keeps the host alive until they are closed. Null means
// that no panel system is running.
PanelHost* activeHost = nullptr;

// Trampolines must take the host from here rather than from the pointer, so that beginService runs
// once before the service itself.
PanelHost& host() {
    if (activeHost == nullptr) {
        hostFatal("a panel service was called while no panel system is running");
    }
    activeHost->beginService();
    return *activeHost;
}

void QN_STDCALL serviceElementListQuery(void* first) {
    host().elementList("element_list_query", first, nullptr);
}
void QN_STDCALL serviceElementListInstall(void* first, uint32_t value) {
    // The optional number travels as a pointer: install and generate pass the address of their own
    // parameter, the other five pass null. That address is good only until the call returns.
    host().elementList("element_list_install", first, &value);
}
void QN_STDCALL serviceElementListInitialize(void* first) {
    host().elementList("element_list_initialize", first, nullptr);
}
void QN_STDCALL serviceElementListUpdate(void* first) {
    host().elementList("element_list_update", first, nullptr);
}
void QN_STDCALL serviceElementListGenerate(void* first, uint32_t value) {
    host().elementList("element_list_generate", first, &value);
}
void QN_STDCALL serviceElementListPlot(void* first) {
    host().elementList("element_list_plot", first, nullptr);
}
void QN_STDCALL serviceElementListKill(void* first) {
    host().elementList("element_list_kill", first, nullptr);
}
int32_t QN_STDCALL serviceTriggerKeyEvent(uint32_t event, uint32_t value) {
    return host().triggerKeyEvent(event, value);
}
int32_t QN_STDCALL serviceRegisterNamedVariable(const char* name) {
    return host().registerNamedVariable(name);
}
int32_t QN_STDCALL serviceCheckNamedVariable(const char* name) {
    return host().checkNamedVariable(name);
}
double QN_STDCALL serviceGetNamedVariableValue(int32_t id) {
    return host().getNamedVariableValue(id);
}
void QN_STDCALL serviceSetNamedVariableValue(int32_t id, double value) {
    host().setNamedVariableValue(id, value);
}
int32_t QN_STDCALL serviceExecuteCalculatorCode(const char* code, double* floatOut, int32_t* intOut,
                                                const char** stringOut) {
    return host().executeCalculatorCode(code, floatOut, intOut, stringOut);
}
int32_t QN_STDCALL serviceGetUnitsEnum(const char* unitName) {
    return host().getUnitsEnum(unitName);
}
int32_t QN_STDCALL serviceGetAircraftVarEnum(const char* varName) {
    return host().getAircraftVarEnum(varName);
}
double QN_STDCALL serviceAircraftVarget(int32_t var, int32_t units, int32_t index) {
    return host().aircraftVarget(var, units, index);
}
void QN_STDCALL serviceRegisterKeyEventHandler(panel::KeyEventHandler handler, void* userData) {
    host().registerKeyEventHandler(handler, userData);
}
void QN_STDCALL serviceUnregisterKeyEventHandler(panel::KeyEventHandler handler, void* userData) {
    host().unregisterKeyEventHandler(handler, userData);
}

// Every slot the panel system does not offer this module ends the run, naming the slot.
template <std::size_t Slot>
void QN_STDCALL unlistedService() {
    // Fits a slot of any signature because control does not return to the caller. Slot 10 is
    // reported with byte offset 40.
    hostFatal("the module called panel service slot " + std::to_string(Slot) + " (byte offset " +
              std::to_string(Slot * 4) + "), which the panel system does not offer");
}

// The fold makes one assignment per index, each with its own instantiation of unlistedService,
// which is how a function without arguments knows its slot.
template <std::size_t... Slots>
void fillUnlisted(std::vector<panel::ServiceSlot>& table, std::index_sequence<Slots...>) {
    ((table[Slots] = &unlistedService<Slots>), ...);
}

// S gives both the slot and the function type, so a trampoline of the wrong signature fails to
// compile here, before the cast erases its type.
template <typename S>
void install(std::vector<panel::ServiceSlot>& table, typename S::Type service) {
    table[S::slot] = reinterpret_cast<panel::ServiceSlot>(service);  // NOLINT: untyped slots
}

}  // namespace

void openPanelServices(PanelHost& host, std::vector<panel::ServiceSlot>& table) {
    if (activeHost != nullptr) {
        hostFatal("only one panel system runs at a time");
    }
    // Sized first, because both helpers index the table without growing it.
    table.resize(panel::kServiceTableSlots);
    // Has to precede the installs; after them it would overwrite the offered slots again.
    fillUnlisted(table, std::make_index_sequence<panel::kServiceTableSlots>{});
    install<panel::ElementListQuery>(table, serviceElementListQuery);
    install<panel::ElementListInstall>(table, serviceElementListInstall);
    install<panel::ElementListInitialize>(table, serviceElementListInitialize);
    install<panel::ElementListUpdate>(table, serviceElementListUpdate);
    install<panel::ElementListGenerate>(table, serviceElementListGenerate);
    install<panel::ElementListPlot>(table, serviceElementListPlot);
    install<panel::ElementListKill>(table, serviceElementListKill);
    install<panel::TriggerKeyEvent>(table, serviceTriggerKeyEvent);
    install<panel::RegisterNamedVariable>(table, serviceRegisterNamedVariable);
    install<panel::CheckNamedVariable>(table, serviceCheckNamedVariable);
    install<panel::GetNamedVariableValue>(table, serviceGetNamedVariableValue);
    install<panel::SetNamedVariableValue>(table, serviceSetNamedVariableValue);
    install<panel::ExecuteCalculatorCode>(table, serviceExecuteCalculatorCode);
    install<panel::GetUnitsEnum>(table, serviceGetUnitsEnum);
    install<panel::GetAircraftVarEnum>(table, serviceGetAircraftVarEnum);
    install<panel::AircraftVarget>(table, serviceAircraftVarget);
    install<panel::RegisterKeyEventHandler>(table, serviceRegisterKeyEventHandler);
    install<panel::UnregisterKeyEventHandler>(table, serviceUnregisterKeyEventHandler);
    activeHost = &host;
}

// The table keeps its entries, so an offered slot called after this ends the run in host().
// Clearing the pointer also lets another host be opened.
void closePanelServices() {
    activeHost = nullptr;
}
