// The simulator's own controls, where an event that no client stopped arrives: the stick's two
// axes and the two trims, and the last value the simulator took for each of its events.
#pragma once

#include <cstdint>
#include <string>

#include "host/simconnect/stand_in_internal.h"

namespace QN_STAND_IN_INTERNAL stand_in {

// The simulator acts on an event nobody stopped; what it did, for the trace.
std::string simulatorActs(const std::string& simEvent, uint32_t data);

// Every control centred and no event taken, as in a new simulator process.
void forgetSimulatorControls();

}  // namespace stand_in
