// The stand-in for the simulator's SimConnect: the calls a client makes, checked and recorded as
// the host's trace shows them, and a small model of what they mean to the simulator. One source
// for both builds: libSimConnect.so for the native module, SimConnect.dll (undecorated stdcall
// names) for Wine.
//
// A handle is the number of an open connection; numbers are never reused in one simulator's life,
// so a closed connection's handle is refused like any other that was never handed out.
//
// The model. A client event stands for a simulator event it was mapped to, or for nothing outside
// its client when mapped to "". An event the simulator raises goes down its event chain: every
// notification group, of any client, that holds a client event standing for it, in order of the
// group's priority (the smaller number first); each is sent the notification, and a maskable
// member of a group in the maskable range stops it there. An event nobody stops reaches the
// simulator, which acts on it. A group takes part only once its priority is set. A transmission
// with the priority flag enters the chain at the priority it names, so groups above it never see
// it. An input group that is on maps a button's down and up to client events. Messages wait in
// one queue and reach the clients' dispatch routines only when the simulator runs its message
// loop, which the host does between the module's calls.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "host/quoted_text.h"
#include "host/simconnect/call_record.h"
#include "host/simconnect/connections.h"
#include "host/simconnect/message_queue.h"
#include "host/simconnect/simulator_controls.h"
#include "host/simconnect/stand_in_observer.h"
#include "host/text_case.h"
#include "platform/simconnect.h"

using namespace stand_in;

namespace {

struct World {
    uintptr_t connectionsMade = 0;
    std::vector<Connection> connections;
    bool refuseOpens = false;
};

World& world() {
    static World theWorld;
    return theWorld;
}

}  // namespace

namespace QN_STAND_IN_INTERNAL stand_in {

std::vector<Connection>& openConnections() {
    return world().connections;
}

Connection* connectionFor(simconnect::Handle handle) {
    return connectionNumbered(reinterpret_cast<uintptr_t>(handle));
}

Connection* connectionNumbered(uintptr_t number) {
    for (Connection& connection : world().connections) {
        if (connection.number == number) {
            return &connection;
        }
    }
    return nullptr;
}

}  // namespace stand_in

extern "C" {

simconnect::Result QN_STDCALL SimConnect_Open(simconnect::Handle* handle, const char* name,
                                              simconnect::Window window, uint32_t userEventWin32,
                                              simconnect::EventHandle eventHandle,
                                              uint32_t configIndex) {
    std::vector<std::string> args = {pointerArg(handle),      quotedOrNull(name),
                                     pointerArg(window),      number(userEventWin32),
                                     pointerArg(eventHandle), number(configIndex)};
    if (handle == nullptr || name == nullptr) {
        return record("SimConnect_Open", args, kInvalidArgument, "no handle or no client name");
    }
    World& w = world();
    if (w.refuseOpens) {
        *handle = nullptr;
        return record("SimConnect_Open", args, kFail, "the simulator refuses the connection");
    }
    Connection connection{++w.connectionsMade, name, {}, {}, {}, {}};
    w.connections.push_back(connection);
    // A handle is an opaque number to the client, never an address it could follow.
    *handle = reinterpret_cast<simconnect::Handle>(  // NOLINT(performance-no-int-to-ptr)
        connection.number);
    // The open message says which simulator answered: its name and version words.
    struct {
        SIMCONNECT_RECV header;
        char applicationName[256];
        uint32_t version[4];
    } open{};
    open.header = {sizeof open, 1, simconnect::kRecvIdOpen};
    std::snprintf(open.applicationName, sizeof open.applicationName, "%s", "Stand-in simulator");
    open.version[0] = 10;
    open.version[2] = 61259;
    queueMessage(connection.number, &open, sizeof open);
    return record("SimConnect_Open", args, simconnect::kOk,
                  "opened " + handleText(*handle) + " for client " + quotedOrNull(name));
}

simconnect::Result QN_STDCALL SimConnect_Close(simconnect::Handle handle) {
    std::vector<Connection>& connections = world().connections;
    Connection* connection = connectionFor(handle);
    if (connection == nullptr) {
        return record("SimConnect_Close", {handleText(handle)}, kFail, kNotOpen);
    }
    connections.erase(connections.begin() + (connection - connections.data()));
    return record("SimConnect_Close", {handleText(handle)}, simconnect::kOk);
}

simconnect::Result QN_STDCALL SimConnect_SubscribeToSystemEvent(simconnect::Handle handle,
                                                                uint32_t clientEvent,
                                                                const char* systemEventName) {
    std::vector<std::string> args = {handleText(handle), number(clientEvent),
                                     quotedOrNull(systemEventName)};
    Connection* connection = connectionFor(handle);
    if (connection == nullptr) {
        return record("SimConnect_SubscribeToSystemEvent", args, kFail, kNotOpen);
    }
    if (systemEventName == nullptr) {
        return record("SimConnect_SubscribeToSystemEvent", args, kInvalidArgument, "no name");
    }
    connection->systemEvents.emplace_back(lowerCase(systemEventName), clientEvent);
    return record("SimConnect_SubscribeToSystemEvent", args, simconnect::kOk);
}

void standInReset() {
    World& w = world();
    w.connectionsMade = 0;
    w.connections.clear();
    forgetSimulatorControls();
    w.refuseOpens = false;
    forgetMessages();
}

void standInRefuseOpens(bool refuse) {
    world().refuseOpens = refuse;
}

void standInRaiseSystemEvent(const char* systemEventName) {
    std::string name = lowerCase(systemEventName == nullptr ? "" : systemEventName);
    std::string note;
    for (const Connection& connection : world().connections) {
        for (const auto& [subscribed, clientEvent] : connection.systemEvents) {
            if (subscribed == name) {
                queueEvent(connection.number, simconnect::kUnused, clientEvent, 0);
                note += (note.empty() ? "to " : "; to ") + connectionText(connection.number) +
                        " as client event " + number(clientEvent);
            }
        }
    }
    observe("system_event", {quotedOrNull(systemEventName)}, "",
            note.empty() ? "no client is subscribed" : note);
}
}
