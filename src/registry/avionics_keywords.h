// The avionics fits a gauge's parameter string can name, and which option variables each sets.
// Shared with stf-sim's install check, which tells a panel line's author what the line selects.
#pragma once

#include <cstddef>
#include <initializer_list>

#include "registry/cockpit_variable_table.h"

// The variables one option sets to 1, in the order it sets them. A longer list than the room
// here doesn't compile.
class OptionVariables {
  public:
    constexpr OptionVariables(std::initializer_list<CockpitVariable> variables) {
        for (CockpitVariable variable : variables) {
            items_[count_++] = variable;
        }
    }
    constexpr const CockpitVariable* begin() const { return items_; }
    constexpr const CockpitVariable* end() const { return items_ + count_; }

  private:
    static constexpr std::size_t kRoom = 4;
    CockpitVariable items_[kRoom]{};
    std::size_t count_ = 0;
};

struct AvionicsOption {
    const char* keyword;
    OptionVariables sets;
};

// The panel entry names one avionics fit; `gtn765` is the fit with both GTN units. One option a
// line, however many there are.
// clang-format off
inline constexpr AvionicsOption kAvionicsOptions[] = {
    {"gtn65", {CockpitVariable::f165}},
    {"gtn765", {CockpitVariable::f165, CockpitVariable::f175}},
    {"gtn75", {CockpitVariable::f175}},
    {"mstar", {CockpitVariable::mgns}},
};
// clang-format on

// The option whose keyword is the whole parameter, compared exactly, capitals included; null for
// none (an empty parameter among them).
const AvionicsOption* avionicsOptionNamed(const char* parameter);
