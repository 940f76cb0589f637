// The calculator code the panel system evaluates for the module: only the two codes the module
// asks, the aircraft's title and the main bus voltage, each with the platform's rules for what it
// writes back; any other code ends the run, naming it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "host/simulator_variables.h"
#include "host/trace.h"

class CalculatorCode {
  public:
    CalculatorCode(Trace& trace, SimulatorVariables& variables)
        : trace_(trace), variables_(variables) {}

    // The world, as the simulator sets it.
    void setTitle(std::optional<std::string> title) { title_ = std::move(title); }
    const std::optional<std::string>& title() const { return title_; }
    // The main bus voltage code is answered, but its number is not written out.
    void setBusVoltageUnwritten(bool unwritten) { busVoltageUnwritten_ = unwritten; }

    // The string the title code handed out is the host's own and does not outlive the next
    // service call: every call ends its life first.
    void endHandedOutString();

    // The service, traced.
    int32_t execute(const char* code, double* floatOut, int32_t* intOut, const char** stringOut);

  private:
    Trace& trace_;
    SimulatorVariables& variables_;
    std::optional<std::string> title_;
    std::string handedOutString_;
    bool stringHandedOut_ = false;
    bool busVoltageUnwritten_ = false;
};
