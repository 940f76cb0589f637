// The keywords of a panel entry's parameter string, each naming one avionics fit, and the option
// variables each one switches on. The parameter must be one of them exactly, letter for letter
// and case and all.
#pragma once

struct AvionicsOption {
    const char* keyword;
    bool f165;
    bool f175;
    bool mgns;
};

// `gtn765` is the fit with both GTN units.
constexpr AvionicsOption kAvionicsOptions[] = {
    {"gtn65", true, false, false},
    {"gtn765", true, true, false},
    {"gtn75", false, true, false},
    {"mstar", false, false, true},
};
