#include "controls/connection.h"

#include <new>

simconnect::Handle connectionHandle = nullptr;
ConnectionState* connectionState = nullptr;

// The records come first, whether or not a connection can be opened: the force trim's state is
// in one allocation with the connection's, so neither exists without the other.
void openConnection() {
    connectionState = new (std::nothrow) ConnectionState{};
}

void closeConnection() {
    delete connectionState;
    connectionState = nullptr;
}
