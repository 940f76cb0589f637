/*
 * Finds an avionics fit by linear search; the parameter must be non-null for strcmp.
 */
#include "registry/avionics_keywords.h"

#include <cstring>

const AvionicsOption* avionicsOptionNamed(const char* parameter) {
    for (const AvionicsOption& option : kAvionicsOptions) {
        if (std::strcmp(parameter, option.keyword) == 0) {
            return &option;
        }
    }
    return nullptr;
}
