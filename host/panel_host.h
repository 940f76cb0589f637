// The stand-in for the simulator's panel system: the world the module sees through the panel
// service table (named variables, simulator variables, the aircraft title, key events), with the
// platform's rules, and the trace of every service the module asks for.
//
// One host is active at a time; the service table's plain function pointers reach it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/address_labels.h"
#include "host/calculator_code.h"
#include "host/host_fatal.h"
#include "host/key_events.h"
#include "host/named_variables.h"
#include "host/simconnect_watch.h"
#include "host/simulator_variables.h"
#include "host/trace.h"
#include "platform/panel_service_layout.h"

class PanelHost {
  public:
    PanelHost();
    ~PanelHost();
    PanelHost(const PanelHost&) = delete;
    PanelHost& operator=(const PanelHost&) = delete;

    panel::ServiceSlot* serviceTable() { return table_.data(); }
    Trace& trace() { return trace_; }
    const Trace& trace() const { return trace_; }

    // The world, as the simulator sets it.
    void setTitle(std::optional<std::string> title) { calculatorCode_.setTitle(std::move(title)); }
    const std::optional<std::string>& title() const { return calculatorCode_.title(); }
    void setSimVar(const std::string& name, const std::string& units, int32_t index, double value);
    double simVar(const std::string& name, const std::string& units, int32_t index);
    // The same without naming it to the simulator: the enumerations stay as they were.
    double lookAtSimVar(const std::string& name, const std::string& units, int32_t index) const {
        return simulatorVariables_.look(name, units, index);
    }
    // What the module read of the simulator's variables, and which names it looked up.
    SimulatorVariables::ModuleUse simVarUse() const { return simulatorVariables_.moduleUse(); }
    void setNamedValue(const std::string& name, double value);
    // The main bus voltage code is answered, but its number is not written out.
    void setBusVoltageUnwritten(bool unwritten) {
        calculatorCode_.setBusVoltageUnwritten(unwritten);
    }
    // The simulator's systems answer the key events the module sends: a toggle turns an off
    // (exactly 0.0) system on as 1.0 and any other value off, a set takes the event's value.
    // `systemEffect` names what an event acts on, as the trace notes it; null for the others.
    struct SystemEffect;
    static const SystemEffect* systemEffect(uint32_t event);
    std::optional<double> namedValue(const std::string& name) const;

    // The simulator raises a key event: every registered handler sees it.
    void raiseKeyEvent(uint32_t event, uint32_t value);
    std::size_t keyEventHandlerCount() const { return keyEvents_.handlerCount(); }
    const std::vector<SentKeyEvent>& sentKeyEvents() const { return keyEvents_.log().events; }
    const KeyEventLog& keyEventLog() const { return keyEvents_.log(); }
    // The log so far; the host starts a new, empty one.
    KeyEventLog takeKeyEventLog();

    // A name for an address the trace shows, so that traces read the same on every run.
    void labelAddress(const void* address, std::string label);

    // The services, as the table reaches them.
    void beginService();
    int32_t triggerKeyEvent(uint32_t event, uint32_t value);
    int32_t registerNamedVariable(const char* name);
    int32_t checkNamedVariable(const char* name);
    double getNamedVariableValue(int32_t id);
    void setNamedVariableValue(int32_t id, double value);
    int32_t executeCalculatorCode(const char* code, double* floatOut, int32_t* intOut,
                                  const char** stringOut);
    int32_t getUnitsEnum(const char* unitName);
    int32_t getAircraftVarEnum(const char* varName);
    double aircraftVarget(int32_t var, int32_t units, int32_t index);
    void registerKeyEventHandler(panel::KeyEventHandler handler, void* userData);
    void unregisterKeyEventHandler(panel::KeyEventHandler handler, void* userData);
    void elementList(const char* service, void* firstElement, const uint32_t* value);

  private:
    // Each concept of the panel system stands alone; the host is where the services meet them.
    std::vector<panel::ServiceSlot> table_;
    Trace trace_;
    SimConnectWatch simConnectWatch_{trace_};
    AddressLabels addressLabels_;
    NamedVariables namedVariables_{trace_};
    SimulatorVariables simulatorVariables_{trace_};
    CalculatorCode calculatorCode_{trace_, simulatorVariables_};
    KeyEvents keyEvents_{trace_, addressLabels_, simulatorVariables_};
};

struct PanelHost::SystemEffect {
    enum class Action { Toggle, SetOnOff, SetValue, SetSixteenths };
    uint32_t event;
    const char* variable;
    const char* units;
    int32_t index;
    Action action;
};
