// The clients' connections. A handle is the number of an open connection; numbers are never
// reused in one simulator's life, so a closed connection's handle is refused like any other that
// was never handed out. Whatever a client set up lives in its connection and goes with it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/simconnect/event_chain.h"
#include "host/simconnect/input_groups.h"
#include "host/simconnect/stand_in_internal.h"
#include "platform/simconnect.h"

namespace QN_STAND_IN_INTERNAL stand_in {

struct Connection {
    uintptr_t number;
    std::string clientName;
    std::map<uint32_t, std::string> simEvents;  // client event -> simulator event ("" private)
    std::map<uint32_t, Group> groups;
    std::map<uint32_t, InputGroup> inputGroups;
    std::vector<std::pair<std::string, uint32_t>> systemEvents;  // name, client event
    simconnect::DispatchProc dispatch = nullptr;
    void* context = nullptr;
};

// Every open connection, in the order opened.
std::vector<Connection>& openConnections();

// The open connection of this handle or number; null when there is none.
Connection* connectionFor(simconnect::Handle handle);
Connection* connectionNumbered(uintptr_t number);

}  // namespace stand_in
