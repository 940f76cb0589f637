#include "cockpit/avionics_keywords.h"

#include <cstring>

// The panel entry names one avionics fit; `gtn765` is the fit with both GTN units.
const AvionicsOption kAvionicsOptions[kAvionicsOptionCount] = {
    {"gtn65", true, false, false},
    {"gtn765", true, true, false},
    {"gtn75", false, true, false},
    {"mstar", false, false, true},
};

const AvionicsOption* avionicsOptionNamed(const char* parameter) {
    for (const AvionicsOption& option : kAvionicsOptions) {
        if (std::strcmp(parameter, option.keyword) == 0) {
            return &option;
        }
    }
    return nullptr;
}
