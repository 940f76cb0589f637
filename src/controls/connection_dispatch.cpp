#include "controls/connection_dispatch.h"

#include <cstddef>
#include <cstring>

#include "controls/connection_state.h"
#include "controls/force_trim.h"
#include "controls/trim_release_binding.h"
#include "shared/simulation_start.h"

namespace {

// This client's own event IDs.
constexpr uint32_t kSimStart = 0;
constexpr uint32_t kElevatorTrimDown = 4;
constexpr uint32_t kElevatorTrimUp = 5;
constexpr uint32_t kElevatorTrimSet = 6;
constexpr uint32_t kAileronTrimRight = 7;
constexpr uint32_t kAileronTrimLeft = 8;
constexpr uint32_t kTrimRelease = 12;

constexpr uint32_t kTrimEventGroup = 0;
constexpr uint32_t kTrimReleaseGroup = 1;
constexpr uint32_t kTrimReleaseInputGroup = 0;

// The button's down and up, as the data of its client event.
constexpr int32_t kButtonDown = 1;
constexpr int32_t kButtonUp = 2;

struct InterceptedEvent {
    uint32_t clientEvent;
    const char* simEvent;
};

// Mapped and grouped in this order.
constexpr InterceptedEvent kIntercepted[] = {
    {kElevatorTrimUp, "ELEV_TRIM_UP"},
    {kElevatorTrimDown, "ELEV_TRIM_DN"},
    {kElevatorTrimSet, "AXIS_ELEV_TRIM_SET"},
    {kClientEventElevatorAxis, "AXIS_ELEVATOR_SET"},
    {kAileronTrimLeft, "AILERON_TRIM_LEFT"},
    {kAileronTrimRight, "AILERON_TRIM_RIGHT"},
    {kClientEventAileronsAxis, "AXIS_AILERONS_SET"},
};

// The rare events: the simulation's start, the trim inputs and the trim-release button.
void routeOtherEvent(TrimState& trim, uint32_t clientEvent, int32_t value) {
    switch (clientEvent) {
        case kSimStart:
            restorePending = 1;
            break;
        case kElevatorTrimDown:
            trimStepInput<TrimAxis::Pitch, TrimDirection::Positive>(trim);
            break;
        case kElevatorTrimUp:
            trimStepInput<TrimAxis::Pitch, TrimDirection::Negative>(trim);
            break;
        case kElevatorTrimSet:
            trimSetInput(trim, TrimAxis::Pitch, value);
            break;
        case kAileronTrimRight:
            trimStepInput<TrimAxis::Roll, TrimDirection::Positive>(trim);
            break;
        case kAileronTrimLeft:
            trimStepInput<TrimAxis::Roll, TrimDirection::Negative>(trim);
            break;
        case kTrimRelease:
            if (value == kButtonDown || value == kButtonUp) {
                trimReleaseInput(trim, value == kButtonDown);
            }
            break;
        default:
            break;
    }
}

void routeEvent(uint32_t clientEvent, uint32_t data) {
    // The simulator's data is a 32-bit pattern; axis and trim values are signed.
    auto value = static_cast<int32_t>(data);
    TrimState& trim = connectionState->trimState;
    // The stick's two axes come many times a frame; everything else is rare.
    if (clientEvent == kClientEventElevatorAxis) {
        stickInput(trim, TrimAxis::Pitch, value);
    } else if (clientEvent == kClientEventAileronsAxis) {
        stickInput(trim, TrimAxis::Roll, value);
    } else {
        routeOtherEvent(trim, clientEvent, value);
    }
}

// One 32-bit word of the message, read where it lies: the message need be neither aligned nor
// as long as its kind's record, and only the words used are read.
uint32_t wordAt(const SIMCONNECT_RECV* message, std::size_t offset) {
    uint32_t word{};
    std::memcpy(&word, reinterpret_cast<const unsigned char*>(message) + offset, sizeof word);
    return word;
}

}  // namespace

void QN_STDCALL dispatchConnectionMessage(SIMCONNECT_RECV* message, uint32_t size,
                                          void* /*context*/) {
    if (connectionState == nullptr || message == nullptr || size < sizeof(SIMCONNECT_RECV)) {
        return;
    }
    uint32_t kind = wordAt(message, offsetof(SIMCONNECT_RECV, dwID));
    if (kind == simconnect::kRecvIdEvent) {
        if (size >= sizeof(SIMCONNECT_RECV_EVENT)) {
            // The group it came through says nothing the client event doesn't.
            routeEvent(wordAt(message, offsetof(SIMCONNECT_RECV_EVENT, uEventID)),
                       wordAt(message, offsetof(SIMCONNECT_RECV_EVENT, dwData)));
        }
    } else if (kind == simconnect::kRecvIdOpen) {
        SimConnect_SubscribeToSystemEvent(connectionHandle, kSimStart, "SimStart");
        configureConnection();
    }
}

void configureConnection() {
    for (const InterceptedEvent& intercepted : kIntercepted) {
        SimConnect_MapClientEventToSimEvent(connectionHandle, intercepted.clientEvent,
                                            intercepted.simEvent);
    }
    for (const InterceptedEvent& intercepted : kIntercepted) {
        SimConnect_AddClientEventToNotificationGroup(connectionHandle, kTrimEventGroup,
                                                     intercepted.clientEvent, 1);
    }
    TrimReleaseBinding binding = readTrimReleaseBinding();
    char definition[kTrimReleaseDefinitionSize];
    trimReleaseDefinition(binding, definition);
    // The empty name makes the button's event this client's own: no simulator event stands for
    // it.
    SimConnect_MapClientEventToSimEvent(connectionHandle, kTrimRelease, "");
    SimConnect_AddClientEventToNotificationGroup(connectionHandle, kTrimReleaseGroup, kTrimRelease,
                                                 0);
    SimConnect_SetNotificationGroupPriority(connectionHandle, kTrimReleaseGroup,
                                            simconnect::kGroupPriorityHighest);
    SimConnect_MapInputEventToClientEvent(connectionHandle, kTrimReleaseInputGroup, definition,
                                          kTrimRelease, kButtonDown, kTrimRelease, kButtonUp, 0);
    SimConnect_SetInputGroupState(connectionHandle, kTrimReleaseInputGroup, simconnect::kStateOn);
    SimConnect_SetInputGroupPriority(connectionHandle, kTrimReleaseInputGroup,
                                     simconnect::kGroupPriorityHighest);
    // Last, once everything else is in place: from here on the simulator's trim and axis events
    // come to this client first and stop here, masked from the simulator.
    SimConnect_SetNotificationGroupPriority(connectionHandle, kTrimEventGroup,
                                            simconnect::kGroupPriorityHighestMaskable);
}
