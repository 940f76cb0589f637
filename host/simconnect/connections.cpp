// The clients' connections and what the simulator tells them of its own life. A simulator's
// first open hands out connection 1 and the next connection 2; once 1 is closed, a call on its
// handle is refused as not an open connection, and the next open hands out 3. A connection
// subscribed to "SimStart" is sent its client event when the simulation starts, whatever the case
// of the name it gave.
#include "host/simconnect/connections.h"

#include <cstdio>
#include <string>
#include <vector>

#include "host/quoted_text.h"
#include "host/simconnect/call_record.h"
#include "host/simconnect/message_queue.h"
#include "host/simconnect/simulator_controls.h"
#include "host/simconnect/stand_in_observer.h"
#include "host/text_case.h"
#include "platform/simconnect.h"

using namespace stand_in;

namespace {

// State shared by the functions below, put back to these defaults by standInReset.
struct Connections {
    // The number last handed out. It is not lowered by a close, so a stale handle cannot name a
    // newer client. It is raised before use, so 0, which a null handle converts to, names no
    // connection.
    uintptr_t made = 0;
    // Kept in opening order. An open may move the elements and a close shifts the later ones, so a
    // Connection pointer or reference must not be held across either.
    std::vector<Connection> open;
    bool refuseOpens = false;
};

}  // namespace

namespace QN_STAND_IN_INTERNAL stand_in {

std::vector<Connection>& openConnections() {
    return instance<Connections>().open;
}

Connection* connectionFor(simconnect::Handle handle) {
    return connectionNumbered(reinterpret_cast<uintptr_t>(handle));
}

// Numbers are unique among open connections, so the first match is the only one; a closed or
// unknown number gives null.
Connection* connectionNumbered(uintptr_t number) {
    for (Connection& connection : openConnections()) {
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
    // Put into text before the checks, so that a refused call is traced with its arguments too.
    std::vector<std::string> args = {pointerArg(handle),      quotedOrNull(name),
                                     pointerArg(window),      number(userEventWin32),
                                     pointerArg(eventHandle), number(configIndex)};
    if (handle == nullptr || name == nullptr) {
        return record("SimConnect_Open", args, kInvalidArgument, "no handle or no client name");
    }
    Connections& all = instance<Connections>();
    // Tested after the arguments, so a call with a null name is answered as invalid even while
    // opens are refused.
    if (all.refuseOpens) {
        *handle = nullptr;
        return record("SimConnect_Open", args, kFail, "the simulator refuses the connection");
    }
    // A refused open has returned by now and uses up no number: an open, a refusal and another
    // open give 1 and 2.
    Connection connection{++all.made, name, {}, {}, {}, {}};
    // The list holds a copy, so a later change to the local would not reach the stored connection.
    all.open.push_back(connection);
    // A handle is an opaque number to the client, never an address it could follow.
    *handle = reinterpret_cast<simconnect::Handle>(  // NOLINT(performance-no-int-to-ptr)
        connection.number);
    // The open message says which simulator answered: its name and version words.
    struct {
        SIMCONNECT_RECV header;
        char applicationName[256];
        uint32_t version[4];
    } open{};
    // The size is that of the whole message, not of the header alone.
    open.header = {sizeof open, 1, simconnect::kRecvIdOpen};
    std::snprintf(open.applicationName, sizeof open.applicationName, "%s", "Stand-in simulator");
    // Words 1 and 3 stay zero from the initializer.
    open.version[0] = 10;
    open.version[2] = 61259;
    queueMessage(connection.number, &open, sizeof open);
    return record("SimConnect_Open", args, simconnect::kOk,
                  "opened " + handleText(*handle) + " for client " + quotedOrNull(name));
}

simconnect::Result QN_STDCALL SimConnect_Close(simconnect::Handle handle) {
    std::vector<Connection>& open = openConnections();
    Connection* connection = connectionFor(handle);
    if (connection == nullptr) {
        return record("SimConnect_Close", {handleText(handle)}, kFail, kNotOpen);
    }
    // The pointer difference is the element's index: 2 for the third connection. Erasing drops its
    // subscriptions with it and leaves `connection` invalid, so only the handle is used
    // afterwards.
    open.erase(open.begin() + (connection - open.data()));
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
    // Stored in lower case, the form standInRaiseSystemEvent compares with. Names are not checked
    // against a list, and a repeated subscription is added again, so it brings two events for each
    // raise.
    connection->systemEvents.emplace_back(lowerCase(systemEventName), clientEvent);
    return record("SimConnect_SubscribeToSystemEvent", args, simconnect::kOk);
}

void standInReset() {
    // Drops all connections without recording a close, lifts a refusal and restarts the numbers at
    // 1. Messages are queued by connection number, so they have to be forgotten as well, or a new
    // connection 1 could meet those meant for the old one.
    instance<Connections>() = Connections{};
    forgetSimulatorControls();
    forgetMessages();
}

void standInRefuseOpens(bool refuse) {
    // Touches later opens only; connections already open go on working.
    instance<Connections>().refuseOpens = refuse;
}

void standInRaiseSystemEvent(const char* systemEventName) {
    // A null name is matched as an empty one, though the trace still shows it as null.
    std::string name = lowerCase(systemEventName == nullptr ? "" : systemEventName);
    std::string note;
    for (const Connection& connection : openConnections()) {
        for (const auto& [subscribed, clientEvent] : connection.systemEvents) {
            if (subscribed == name) {
                // Sent once for each matching subscription, in opening order. With connections 1
                // and 3 subscribed as events 5 and 7, the note reads "to connection 1 as client
                // event 5; to connection 3 as client event 7".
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
