// The stand-in SimConnect's face to the stand-in simulator: the host watches every call a client
// makes, and reads what the calls did to the simulator. Plain C, so that the host and the library
// need to share no C++ runtime (on Windows each carries its own).
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// One call as the host's trace shows it: the call's name, its arguments and result as text, and
// a note on what the call meant to the simulator (empty when there is nothing to say).
struct StandInCall {
    const char* name;
    const char* const* args;
    std::size_t argCount;
    const char* result;
    const char* note;
};

using StandInObserver = void (*)(void* context, const StandInCall* call);

// Every later call goes to the observer (null: none) until another one is set.
void standInObserveCalls(StandInObserver observer, void* context);

// The value the simulator last took for one of its events from a client (an axis position for
// "AXIS_ELEVATOR_SET" or "AXIS_AILERONS_SET"); false when no client has sent that event.
bool standInSimEventValue(const char* simEventName, int32_t* value);

// Forgets every connection and everything the simulator took, as a new simulator process would.
void standInReset();
}
