// The simulator's systems that answer the key events the module sends, so that the simulator
// variables follow the cockpit's switches as they would in the simulator (PanelHost::SystemEffect
// says how each acts).
#pragma once

#include <cstdint>
#include <string>

#include "host/simulator_variables.h"

// Acts on the system the event is for; what it did, for the trace ("NAME:INDEX in UNITS OLD ->
// NEW"), or nothing for an event no system answers.
std::string actOnSystem(SimulatorVariables& variables, uint32_t event, uint32_t value);
