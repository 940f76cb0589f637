// What arrives on the connection: the open message, which has the connection configured, and
// the event notifications, each routed by its client event to the force trim or the cockpit.
#pragma once

#include <cstdint>

#include "platform/simconnect.h"

// The connection's dispatch routine. Reads no byte past `size`; a message shorter than the
// record its kind names is ignored.
void QN_STDCALL dispatchConnectionMessage(SIMCONNECT_RECV* message, uint32_t size, void* context);

// Maps and groups the intercepted events, binds the trim-release button and puts the
// intercepting group at the head of the simulator's event chain.
void configureConnection();
