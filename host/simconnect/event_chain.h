// The simulator's event chain: a client event stands for the simulator event it was mapped to, or
// for nothing outside its client when mapped to "". An event the simulator raises goes down its
// chain: every notification group, of any client, that holds a client event standing for it, in
// order of the group's priority (the smaller number first); each is sent the notification, and a
// maskable member of a group in the maskable range stops it there. An event nobody stops reaches
// the simulator, which acts on it. A group takes part only once its priority is set. A
// transmission with the priority flag enters the chain at the priority it names, so groups above
// it never see it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/simconnect/stand_in_internal.h"

namespace QN_STAND_IN_INTERNAL stand_in {

struct Connection;

// One of a client's notification groups.
struct Group {
    bool prioritySet = false;
    uint32_t priority = 0;
    std::vector<std::pair<uint32_t, bool>> members;  // client event, maskable; in order added
};

// A client event raised for one client by its own input mapping: down the chain from the top
// when it stands for a simulator event, else straight to those of that client's groups that hold
// it and have a priority. What happened, for the trace.
std::string raiseForClient(Connection& connection, uint32_t clientEvent, uint32_t data);

}  // namespace stand_in
