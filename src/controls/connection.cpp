#include "controls/connection.h"

#include <cstdlib>
#include <new>

#include "controls/connection_dispatch.h"
#include "controls/connection_state.h"

namespace {

const char kClientName[] = "QN_247_STF";

}  // namespace

// The records come first, whether or not a connection can be opened: the cockpit keeps working
// without the force trim, and the force trim's state is in one allocation with the connection's,
// so neither exists without the other. Without the records there is nothing to route events to,
// so no connection is asked for. They live in the C heap: the C++ runtime's allocator would bring
// its exception runtime into the DLL, whose reserve (4 KB) is allocated at every load of the
// module and never given back at its unload.
void openConnection() {
    void* storage = std::malloc(sizeof(ConnectionState));
    connectionState = storage != nullptr ? new (storage) ConnectionState{} : nullptr;
    if (connectionState == nullptr) {
        return;
    }
    simconnect::Handle opened = nullptr;
    if (SimConnect_Open(&opened, kClientName, nullptr, 0, nullptr, 0) != simconnect::kOk) {
        // No retry: the simulator keeps its own trim and axis handling, silently.
        return;
    }
    connectionHandle = opened;
    // Once only: from here on the connection hands every message to the routine by itself.
    SimConnect_CallDispatch(connectionHandle, dispatchConnectionMessage, nullptr);
}

void closeConnection() {
    if (connectionHandle != nullptr) {
        SimConnect_Close(connectionHandle);
        connectionHandle = nullptr;
    }
    if (connectionState != nullptr) {
        connectionState->~ConnectionState();
        std::free(connectionState);
    }
    connectionState = nullptr;
}

void clearTrimCentres() {
    if (connectionState != nullptr) {
        clearCentres(connectionState->trimState);
    }
}
