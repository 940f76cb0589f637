// The stand-in SimConnect's face to the stand-in simulator: the host watches every call a client
// makes, drives the simulator's side (events raised, buttons, the simulation's start, the message
// loop) and reads where the simulator's controls are. Plain C, so that the host and the library
// need to share no C++ runtime (on Windows each carries its own).
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// One call as the host's trace shows it: the call's name, its arguments and result as text, and
// a note on what the call meant to the simulator (empty when there is nothing to say). The
// result is empty for what returns nothing (a message handed to a client's dispatch routine,
// an event the simulator raises).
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

// Where one of the simulator's controls stands, in axis units: "elevator", "ailerons",
// "elevator trim", "aileron trim". False for any other name.
bool standInControl(const char* control, int32_t* value);

// The value the simulator last took for one of its events (from a client or from its own
// controls); false when none of that event has reached it.
bool standInSimEventValue(const char* simEventName, int32_t* value);

// Forgets every connection and everything the simulator took, as a new simulator process would.
void standInReset();

// While set, every open is refused (E_FAIL) and no connection is made.
void standInRefuseOpens(bool refuse);

// The simulator raises one of its events (an axis moved, a trim switch pressed): it goes down
// the event chain from the highest priority.
void standInRaiseSimEvent(const char* simEventName, uint32_t data);

// A system event ("SimStart"): every client subscribed to it is notified.
void standInRaiseSystemEvent(const char* systemEventName);

// An input ("joystick:0:button:3") goes down (true) or up (false).
void standInSetButton(const char* definition, bool down);

// A message of these bytes, handed to every open connection's dispatch routine with `size` as its
// size, as the connection would deliver it.
void standInQueueMessage(const void* bytes, uint32_t size);

// The simulator's message loop, run between the module's calls: every waiting message goes to
// its connection's dispatch routine (a connection without one keeps its messages). Returns how
// many were delivered.
std::size_t standInDeliverMessages();

// Messages waiting for delivery.
std::size_t standInPendingMessages();
}
