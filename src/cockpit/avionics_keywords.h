// The avionics fits a gauge's parameter string can name, and which option variables each sets.
// Shared with stf-sim's install check, which tells a panel line's author what the line selects.
#pragma once

#include <cstddef>

struct AvionicsOption {
    const char* keyword;
    bool f165;
    bool f175;
    bool mgns;
};

constexpr std::size_t kAvionicsOptionCount = 4;
extern const AvionicsOption kAvionicsOptions[kAvionicsOptionCount];

// The option whose keyword is the whole parameter, compared exactly, capitals included; null for
// none (an empty parameter among them).
const AvionicsOption* avionicsOptionNamed(const char* parameter);
