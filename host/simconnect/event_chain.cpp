// The event chain at work. A client has group 1 at priority 1 (the highest) and group 2 at the
// standard priority, each holding a client event mapped to ELEV_TRIM_UP, the one in group 2
// maskable. The simulator's trim switch pressed up notifies group 1, then group 2, and stops
// there: the simulator's trim does not move. The client's transmission of the event from group 1
// enters the chain at priority 2, just below that group, so only group 2 hears it (and stops it);
// sent with the priority flag and a priority number past the standard one, no group hears it and
// the trim moves.
#include "host/simconnect/event_chain.h"

#include <algorithm>
#include <string>
#include <vector>

#include "host/quoted_text.h"
#include "host/simconnect/call_record.h"
#include "host/simconnect/connections.h"
#include "host/simconnect/message_queue.h"
#include "host/simconnect/simulator_controls.h"
#include "host/simconnect/stand_in_observer.h"
#include "platform/simconnect.h"

using namespace stand_in;

namespace {

// Works out who hears a simulator event and whether the simulator gets it in the end. The exported
// calls fill each connection's event map and groups; runChain later reads them across all open
// connections, gathers the matching members as stops, sorts them by priority and queues one
// notification per stop until one masks. Simulator events enter at priority 0, a client's
// transmission lower down, and raiseForClient also serves private events, which never enter the
// chain. Notifications are only queued here, so no client routine runs while the chain is being
// walked.
struct ChainStop {
    uint32_t priority;
    uintptr_t connection;
    uint32_t group;
    uint32_t clientEvent;
    bool masks;
};

// Sends `simEvent` down the chain from priority `entry` on; what happened, for the trace.
std::string runChain(const std::string& simEvent, uint32_t data, uint32_t entry) {
    std::vector<ChainStop> stops;
    for (const Connection& connection : openConnections()) {
        for (const auto& [groupId, group] : connection.groups) {
            // A group whose priority was never set still holds the default 0, so the flag, not the
            // number, keeps it out. The entry priority itself is included: with entry 2, a group
            // at 2 hears the event and one at 1 does not.
            if (!group.prioritySet || group.priority < entry) {
                continue;
            }
            for (const auto& [clientEvent, maskable] : group.members) {
                // Groups store client event numbers, which mean something only within their own
                // connection, so each is looked up in that connection's map. One group may hold
                // two client events mapped to the same simulator event; each becomes a stop of its
                // own.
                auto mapped = connection.simEvents.find(clientEvent);
                if (mapped != connection.simEvents.end() && mapped->second == simEvent) {
                    // Both conditions are needed: a member added as maskable in a group above the
                    // maskable range is notified but lets the event go on.
                    bool masks =
                        maskable && group.priority >= simconnect::kGroupPriorityHighestMaskable;
                    stops.push_back(
                        {group.priority, connection.number, groupId, clientEvent, masks});
                }
            }
        }
    }
    // Stable, so that stops of equal priority keep the order they were gathered in: connection by
    // connection as opened, then by group number, then as added to the group. That order matters,
    // since a masking stop also silences later stops of its own priority.
    std::stable_sort(stops.begin(), stops.end(), [](const ChainStop& a, const ChainStop& b) {
        return a.priority < b.priority;
    });
    std::string note;
    for (const ChainStop& stop : stops) {
        queueEvent(stop.connection, stop.group, stop.clientEvent, data);
        note += "to " + connectionText(stop.connection) + " group " + number(stop.group) +
                " as client event " + number(stop.clientEvent);
        // The masking stop has already been notified; only those after it, and the simulator, miss
        // the event.
        if (stop.masks) {
            return note + ", masked there";
        }
        note += "; ";
    }
    // With no stops the note is just what the simulator did: the first ELEV_TRIM_UP from a centred
    // trim gives "reaches the simulator: elevator trim -164".
    return note + simulatorActs(simEvent, data);
}

}  // namespace

namespace QN_STAND_IN_INTERNAL stand_in {

// An event never mapped and one mapped to "" are treated alike: both stay within this client. On
// that path groups are taken by number, not priority, and the maskable flag is ignored, so each
// group that holds the event and has a priority is notified.
std::string raiseForClient(Connection& connection, uint32_t clientEvent, uint32_t data) {
    auto mapped = connection.simEvents.find(clientEvent);
    if (mapped != connection.simEvents.end() && !mapped->second.empty()) {
        return runChain(mapped->second, data, 0);
    }
    std::string note;
    for (const auto& [groupId, group] : connection.groups) {
        for (const auto& member : group.members) {
            if (member.first == clientEvent && group.prioritySet) {
                queueEvent(connection.number, groupId, clientEvent, data);
                note += (note.empty() ? "" : "; ") +
                        ("to " + connectionText(connection.number) + " group " + number(groupId) +
                         " as client event " + number(clientEvent));
            }
        }
    }
    return note.empty() ? "client event " + number(clientEvent) + " is in no group: nobody hears it"
                        : note;
}

}  // namespace stand_in

extern "C" {

simconnect::Result QN_STDCALL SimConnect_MapClientEventToSimEvent(simconnect::Handle handle,
                                                                  uint32_t clientEvent,
                                                                  const char* simEventName) {
    std::vector<std::string> args = {handleText(handle), number(clientEvent),
                                     quotedOrNull(simEventName)};
    std::string simEvent = simEventName == nullptr ? "" : simEventName;
    Connection* connection = connectionFor(handle);
    if (connection == nullptr) {
        return record("SimConnect_MapClientEventToSimEvent", args, kFail, kNotOpen);
    }
    // Mapping the same client event again replaces the earlier name, and groups that already hold
    // the event follow the new one, as the chain looks the name up each time.
    connection->simEvents[clientEvent] = simEvent;
    return record("SimConnect_MapClientEventToSimEvent", args, simconnect::kOk,
                  simEvent.empty() ? "a private event" : "");
}

simconnect::Result QN_STDCALL SimConnect_AddClientEventToNotificationGroup(
    simconnect::Handle handle, uint32_t group, uint32_t clientEvent, simconnect::Bool maskable) {
    std::vector<std::string> args = {handleText(handle), number(group), number(clientEvent),
                                     std::to_string(maskable)};
    Connection* connection = connectionFor(handle);
    if (connection == nullptr) {
        return record("SimConnect_AddClientEventToNotificationGroup", args, kFail, kNotOpen);
    }
    // Creates the group on first use, without a priority, so its members hear nothing until one is
    // set.
    std::vector<std::pair<uint32_t, bool>>& members = connection->groups[group].members;
    for (const auto& member : members) {
        // A second add is refused even with a different maskable value; the first one stands.
        if (member.first == clientEvent) {
            return record("SimConnect_AddClientEventToNotificationGroup", args, kFail,
                          "already in the group");
        }
    }
    members.emplace_back(clientEvent, maskable != 0);
    return record("SimConnect_AddClientEventToNotificationGroup", args, simconnect::kOk);
}

simconnect::Result QN_STDCALL SimConnect_SetNotificationGroupPriority(simconnect::Handle handle,
                                                                      uint32_t group,
                                                                      uint32_t priority) {
    std::vector<std::string> args = {handleText(handle), number(group), number(priority)};
    // The same comparison as in runChain, so the trace says what the chain will do. A larger
    // number is a lower priority, hence "above" for the smaller numbers.
    const char* masking = priority >= simconnect::kGroupPriorityHighestMaskable
                              ? "may mask its maskable members' events"
                              : "above the maskable range: masks nothing";
    Connection* connection = connectionFor(handle);
    if (connection == nullptr) {
        return record("SimConnect_SetNotificationGroupPriority", args, kFail, kNotOpen);
    }
    // Creates the group if need be, so a client may set the priority before or after adding
    // members.
    Group& set = connection->groups[group];
    set.prioritySet = true;
    set.priority = priority;
    return record("SimConnect_SetNotificationGroupPriority", args, simconnect::kOk, masking);
}

// The object is only recorded; it plays no part in where the event goes. The result is success
// whether a group masks the event or the simulator takes it.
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
    // Checked before the group, so an event that stands for nothing succeeds even when the group
    // named does not exist.
    if (mapped == connection->simEvents.end() || mapped->second.empty()) {
        return record("SimConnect_TransmitClientEvent", args, simconnect::kOk,
                      "client event " + number(clientEvent) +
                          " stands for no simulator event: nothing happens");
    }
    uint32_t entry = 0;
    if ((flags & simconnect::kEventFlagGroupIdIsPriority) != 0) {
        // Here the argument is a priority and not a group number, so no such group needs to exist.
        entry = group;
    } else {
        // Sent from one of its own groups: it goes on below that group.
        auto from = connection->groups.find(group);
        if (from == connection->groups.end() || !from->second.prioritySet) {
            return record("SimConnect_TransmitClientEvent", args, kInvalidArgument,
                          "group " + number(group) + " has no priority to send from");
        }
        // One past the group's own priority keeps the sender from hearing its own event again,
        // which could otherwise go round without end. Other groups of the same priority, of any
        // client, are passed over too.
        entry = from->second.priority + 1;
    }
    std::string simEvent = mapped->second;
    // The data is shown signed, as the simulator reads it: 4294967132 appears as -164.
    return record("SimConnect_TransmitClientEvent", args, simconnect::kOk,
                  simEvent + " " + std::to_string(static_cast<int32_t>(data)) + ": " +
                      runChain(simEvent, data, entry));
}

// Enters at 0, the smallest priority there is, so no group with a priority is passed over.
void standInRaiseSimEvent(const char* simEventName, uint32_t data) {
    std::string simEvent = simEventName == nullptr ? "" : simEventName;
    observe("simulator_event", {quotedOrNull(simEventName), number(data)}, "",
            runChain(simEvent, data, 0));
}
}
