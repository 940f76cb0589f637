// The stand-in for the simulator's SimConnect: the calls a client makes, checked and recorded as
// the host's trace shows them, and what they mean to the simulator. One source for both builds:
// libSimConnect.so for the native module, SimConnect.dll (undecorated stdcall names) for Wine.
//
// A handle is the number of an open connection; numbers are never reused in one simulator's life,
// so a closed connection's handle is refused like any other that was never handed out.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "host/simconnect/stand_in_observer.h"
#include "platform/simconnect.h"

namespace {

// HRESULT values the real interface answers with.
constexpr simconnect::Result kFail = static_cast<simconnect::Result>(0x80004005u);  // E_FAIL
constexpr simconnect::Result kInvalidArgument =
    static_cast<simconnect::Result>(0x80070057u);  // E_INVALIDARG

struct Connection {
    uintptr_t number;
    std::string clientName;
    std::map<uint32_t, std::string> simEvents;  // client event -> simulator event ("" private)
};

struct World {
    StandInObserver observer = nullptr;
    void* observerContext = nullptr;
    uintptr_t connectionsMade = 0;
    std::vector<Connection> connections;
    std::map<std::string, int32_t> simEventValues;
};

World& world() {
    static World theWorld;
    return theWorld;
}

std::string number(uint64_t value) {
    return std::to_string(value);
}

std::string resultText(simconnect::Result result) {
    char text[16];
    std::snprintf(text, sizeof text, result == simconnect::kOk ? "%u" : "0x%08X",
                  static_cast<unsigned>(result));
    return text;
}

std::string textArg(const char* text) {
    if (text == nullptr) {
        return "null";
    }
    std::string quoted = "\"";
    for (const char* c = text; *c != '\0'; ++c) {
        auto byte = static_cast<unsigned char>(*c);
        if (*c == '"' || *c == '\\') {
            quoted += '\\';
            quoted += *c;
        } else if (byte < 0x20 || byte >= 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            quoted += escaped;
        } else {
            quoted += *c;
        }
    }
    return quoted + "\"";
}

std::string pointerArg(const void* pointer) {
    return pointer == nullptr ? "null" : "set";
}

std::string handleText(simconnect::Handle handle) {
    return handle == nullptr ? "null" : "connection " + number(reinterpret_cast<uintptr_t>(handle));
}

simconnect::Result record(const char* name, const std::vector<std::string>& args,
                          simconnect::Result result, const std::string& note = {}) {
    World& w = world();
    if (w.observer == nullptr) {
        return result;
    }
    std::vector<const char*> argTexts;
    argTexts.reserve(args.size());
    for (const std::string& arg : args) {
        argTexts.push_back(arg.c_str());
    }
    std::string resultString = resultText(result);
    StandInCall call{name, argTexts.data(), argTexts.size(), resultString.c_str(), note.c_str()};
    w.observer(w.observerContext, &call);
    return result;
}

Connection* connectionFor(simconnect::Handle handle) {
    auto number = reinterpret_cast<uintptr_t>(handle);
    for (Connection& connection : world().connections) {
        if (connection.number == number) {
            return &connection;
        }
    }
    return nullptr;
}

const char* kNotOpen = "not an open connection";

}  // namespace

extern "C" {

simconnect::Result QN_STDCALL SimConnect_Open(simconnect::Handle* handle, const char* name,
                                              simconnect::Window window, uint32_t userEventWin32,
                                              simconnect::EventHandle eventHandle,
                                              uint32_t configIndex) {
    std::vector<std::string> args = {pointerArg(handle),      textArg(name),
                                     pointerArg(window),      number(userEventWin32),
                                     pointerArg(eventHandle), number(configIndex)};
    if (handle == nullptr || name == nullptr) {
        return record("SimConnect_Open", args, kInvalidArgument, "no handle or no client name");
    }
    World& w = world();
    Connection connection{++w.connectionsMade, name, {}};
    w.connections.push_back(connection);
    // A handle is an opaque number to the client, never an address it could follow.
    *handle = reinterpret_cast<simconnect::Handle>(  // NOLINT(performance-no-int-to-ptr)
        connection.number);
    return record("SimConnect_Open", args, simconnect::kOk,
                  "opened " + handleText(*handle) + " for client " + textArg(name));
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

simconnect::Result QN_STDCALL SimConnect_MapClientEventToSimEvent(simconnect::Handle handle,
                                                                  uint32_t clientEvent,
                                                                  const char* simEventName) {
    std::vector<std::string> args = {handleText(handle), number(clientEvent),
                                     textArg(simEventName)};
    Connection* connection = connectionFor(handle);
    if (connection == nullptr) {
        return record("SimConnect_MapClientEventToSimEvent", args, kFail, kNotOpen);
    }
    std::string simEvent = simEventName == nullptr ? "" : simEventName;
    connection->simEvents[clientEvent] = simEvent;
    return record("SimConnect_MapClientEventToSimEvent", args, simconnect::kOk,
                  simEvent.empty() ? "a private event" : "");
}

simconnect::Result QN_STDCALL SimConnect_TransmitClientEvent(simconnect::Handle handle,
                                                             uint32_t objectId,
                                                             uint32_t clientEvent, uint32_t data,
                                                             uint32_t group, uint32_t flags) {
    std::vector<std::string> args = {handleText(handle), number(objectId), number(clientEvent),
                                     number(data),       number(group),    number(flags)};
    Connection* connection = connectionFor(handle);
    if (connection == nullptr) {
        return record("SimConnect_TransmitClientEvent", args, kFail, kNotOpen);
    }
    auto mapped = connection->simEvents.find(clientEvent);
    if (mapped == connection->simEvents.end() || mapped->second.empty()) {
        return record("SimConnect_TransmitClientEvent", args, simconnect::kOk,
                      "client event " + number(clientEvent) +
                          " stands for no simulator event: nothing happens");
    }
    // No other client intercepts anything yet: the event reaches the simulator, which takes its
    // value (for an axis event, the control's new position).
    auto value = static_cast<int32_t>(data);
    world().simEventValues[mapped->second] = value;
    return record("SimConnect_TransmitClientEvent", args, simconnect::kOk,
                  mapped->second + " " + std::to_string(value));
}

void standInObserveCalls(StandInObserver observer, void* context) {
    world().observer = observer;
    world().observerContext = context;
}

bool standInSimEventValue(const char* simEventName, int32_t* value) {
    const std::map<std::string, int32_t>& values = world().simEventValues;
    auto found = values.find(simEventName == nullptr ? "" : simEventName);
    if (found == values.end()) {
        return false;
    }
    *value = found->second;
    return true;
}

void standInReset() {
    World& w = world();
    w.connectionsMade = 0;
    w.connections.clear();
    w.simEventValues.clear();
}
}
