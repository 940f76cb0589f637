// Input groups: the simulator's inputs, a button's down and up, turned into client events by the
// groups that are on. Each client's groups are tried from the smallest priority number up, so a
// maskable mapping in a group of priority 1 keeps a button from that client's group of priority 2.
// A client event raised this way that stands for a simulator event goes down the event chain from
// the top; any other goes straight to those of the client's own groups that hold it.
#include "host/simconnect/input_groups.h"

#include <algorithm>
#include <string>
#include <vector>

#include "host/quoted_text.h"
#include "host/simconnect/call_record.h"
#include "host/simconnect/connections.h"
#include "host/simconnect/event_chain.h"
#include "host/simconnect/stand_in_observer.h"
#include "host/text_case.h"
#include "platform/simconnect.h"

using namespace stand_in;

extern "C" {

// Turns a press or release of a named input into the client events mapped to it. Clients store
// mappings, an on or off state and a priority in their connection's input groups; standInSetButton
// reads these for each connection and hands what matches to raiseForClient. The three set-up calls
// may come in any order, since each creates the group it names, but a new group is off and its
// mappings do nothing until it is switched on.
simconnect::Result QN_STDCALL SimConnect_MapInputEventToClientEvent(
    simconnect::Handle handle, uint32_t inputGroup, const char* definition, uint32_t downEvent,
    uint32_t downValue, uint32_t upEvent, uint32_t upValue, simconnect::Bool maskable) {
    std::vector<std::string> args = {
        handleText(handle), number(inputGroup), quotedOrNull(definition), number(downEvent),
        number(downValue),  number(upEvent),    number(upValue),          std::to_string(maskable)};
    Connection* connection = connectionFor(handle);
    if (connection == nullptr) {
        return record("SimConnect_MapInputEventToClientEvent", args, kFail, kNotOpen);
    }
    if (definition == nullptr || *definition == '\0') {
        return record("SimConnect_MapInputEventToClientEvent", args, kInvalidArgument,
                      "no input definition");
    }
    // Kept in lower case so that a button matches however either side writes it. Mappings are
    // appended without a check for duplicates: the same input mapped twice raises both events,
    // unless the first is maskable.
    connection->inputGroups[inputGroup].mappings.push_back(
        {lowerCase(definition), downEvent, downValue, upEvent, upValue, maskable != 0});
    return record("SimConnect_MapInputEventToClientEvent", args, simconnect::kOk);
}

simconnect::Result QN_STDCALL SimConnect_SetInputGroupState(simconnect::Handle handle,
                                                            uint32_t inputGroup, uint32_t state) {
    std::vector<std::string> args = {handleText(handle), number(inputGroup), number(state)};
    Connection* connection = connectionFor(handle);
    if (connection == nullptr) {
        return record("SimConnect_SetInputGroupState", args, kFail, kNotOpen);
    }
    // Any other value is refused before the group is looked up, so its state stays as it was.
    if (state != simconnect::kStateOn && state != simconnect::kStateOff) {
        return record("SimConnect_SetInputGroupState", args, kInvalidArgument, "no such state");
    }
    // Switching a group off keeps its mappings and priority for when it is switched on again.
    connection->inputGroups[inputGroup].on = state == simconnect::kStateOn;
    return record("SimConnect_SetInputGroupState", args, simconnect::kOk,
                  state == simconnect::kStateOn ? "on" : "off");
}

simconnect::Result QN_STDCALL SimConnect_SetInputGroupPriority(simconnect::Handle handle,
                                                               uint32_t inputGroup,
                                                               uint32_t priority) {
    std::vector<std::string> args = {handleText(handle), number(inputGroup), number(priority)};
    Connection* connection = connectionFor(handle);
    if (connection == nullptr) {
        return record("SimConnect_SetInputGroupPriority", args, kFail, kNotOpen);
    }
    // Until this is set a group holds kPriorityLowest, so it is tried after those given a smaller
    // number.
    connection->inputGroups[inputGroup].priority = priority;
    return record("SimConnect_SetInputGroupPriority", args, simconnect::kOk);
}

void standInSetButton(const char* definition, bool down) {
    std::string wanted = lowerCase(definition == nullptr ? "" : definition);
    std::string note;
    for (Connection& connection : openConnections()) {
        // Pointers into the connection's map, which stay good through the loop below because
        // raising an event only queues messages and moves controls.
        std::vector<std::pair<uint32_t, const InputGroup*>> groups;
        for (const auto& [id, group] : connection.inputGroups) {
            if (group.on) {
                groups.emplace_back(id, &group);
            }
        }
        // Stable, so groups of equal priority go by number: of groups 3 and 7, both with no
        // priority set, 3 is tried first.
        std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) {
            return a.second->priority < b.second->priority;
        });
        // Starts afresh for each connection: one client's maskable mapping never keeps a button
        // from another client.
        bool masked = false;
        for (const auto& entry : groups) {
            for (const InputMapping& mapping : entry.second->mappings) {
                if (masked || mapping.definition != wanted) {
                    continue;
                }
                uint32_t clientEvent = down ? mapping.downEvent : mapping.upEvent;
                // An unused side neither raises nor masks. If a maskable mapping at priority 1 has
                // only a down event, the press is kept from that client's group at priority 2 but
                // the release still reaches it.
                if (clientEvent == simconnect::kUnused) {
                    continue;
                }
                uint32_t value = down ? mapping.downValue : mapping.upValue;
                note += (note.empty() ? "" : "; ") + raiseForClient(connection, clientEvent, value);
                // Takes effect from the next mapping on, in this group as well as in later ones,
                // and whether or not anyone heard the event just raised.
                masked = mapping.maskable;
            }
        }
    }
    observe("simulator_button", {quotedOrNull(definition), down ? "down" : "up"}, "",
            note.empty() ? "mapped by no input group that is on" : note);
}
}
