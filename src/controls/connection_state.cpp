/*
 * Defines the connection's shared handle and records, null until openConnection.
 */
#include "controls/connection_state.h"

simconnect::Handle connectionHandle = nullptr;
ConnectionState* connectionState = nullptr;
