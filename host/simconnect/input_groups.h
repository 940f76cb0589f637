// A client's input groups as its connection keeps them: whether each is on, its priority (the
// lowest until set) and its mappings of inputs to client events, in the order made.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/simconnect/stand_in_internal.h"

namespace QN_STAND_IN_INTERNAL stand_in {

constexpr uint32_t kPriorityLowest = 4000000000u;

struct InputMapping {
    std::string definition;  // lower case
    uint32_t downEvent;
    uint32_t downValue;
    uint32_t upEvent;
    uint32_t upValue;
    bool maskable;
};

struct InputGroup {
    bool on = false;
    uint32_t priority = kPriorityLowest;
    std::vector<InputMapping> mappings;
};

}  // namespace stand_in
