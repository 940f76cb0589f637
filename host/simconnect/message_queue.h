// What the simulator sends a client waits in its message queue until the simulator's message loop
// hands it to the client's dispatch routine.
#pragma once

#include <cstdint>

#include "host/simconnect/stand_in_internal.h"

namespace QN_STAND_IN_INTERNAL stand_in {

// A message of these bytes for one connection, with `size` as its size.
void queueMessage(uintptr_t connection, const void* bytes, uint32_t size);

// An event notification: a client event through one of the connection's groups (kUnused: none).
void queueEvent(uintptr_t connection, uint32_t group, uint32_t clientEvent, uint32_t data);

// Every waiting message dropped, as in a new simulator process.
void forgetMessages();

}  // namespace stand_in
