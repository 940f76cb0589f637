// The scenario's simulator variables that the module never read in a run. Whether a variable is
// read is known only once nothing more can read it, so these notes come at the run's end, each
// naming the `simvar` lines that set the variable.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/simulator_variables.h"

class SimVarLines {
  public:
    // A `simvar` line: the variable's name and units as written, and its index.
    void set(int line, const std::string& name, const std::string& units, int32_t index);

    // One note for each variable set whose name, units and index the module never read together,
    // with what it read that comes nearest: the same variable in other units or at another index,
    // else the variable of the nearest name.
    std::vector<std::string> unreadNotes(const SimulatorVariables::ModuleUse& use) const;

  private:
    struct Setting {
        std::vector<int> lines;
        std::string name;   // as first written
        std::string units;  // as first written
        int32_t index;
    };
    // The read that comes nearest to the setting, or why there is none, in words.
    static std::string whatWasRead(const Setting& setting, const SimulatorVariables::ModuleUse& use,
                                   const std::vector<std::string>& namesRead);

    std::vector<Setting> settings_;  // in the order first set
};
