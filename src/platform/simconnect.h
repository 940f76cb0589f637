// The simulator's in-process client interface, SimConnect, as this module uses it: our own
// declarations of its calls and values. Every call is stdcall and is imported from SimConnect.dll
// under its undecorated name.
#pragma once

#include <cstdint>

#include "platform/abi.h"

namespace simconnect {

using Handle = void*;       // HANDLE
using Result = int32_t;     // HRESULT: 0 is success
using Window = void*;       // HWND
using EventHandle = void*;  // a Win32 event HANDLE
using Bool = int32_t;       // BOOL

constexpr Result kOk = 0;

// The user's aircraft, as the object of a transmitted event.
constexpr uint32_t kObjectIdUser = 0;

// Priorities of the simulator's event chain: a smaller number comes first.
constexpr uint32_t kGroupPriorityHighest = 1;
constexpr uint32_t kGroupPriorityHighestMaskable = 10000000;
constexpr uint32_t kGroupPriorityStandard = 1900000000;

// With this flag a transmission's group argument is read as a priority.
constexpr uint32_t kEventFlagGroupIdIsPriority = 16;

// An input group's state.
constexpr uint32_t kStateOff = 0;
constexpr uint32_t kStateOn = 1;

// "None" for an ID argument or field: no up event of an input mapping, no group of a system
// event's notification.
constexpr uint32_t kUnused = 0xFFFFFFFFu;

// The kinds of message the connection delivers (a message's dwID).
constexpr uint32_t kRecvIdException = 1;
constexpr uint32_t kRecvIdOpen = 2;
constexpr uint32_t kRecvIdEvent = 4;

}  // namespace simconnect

// What every message starts with. dwSize is the sender's word for the message's length; the
// size the dispatch routine is handed is the one that counts.
struct SIMCONNECT_RECV {
    uint32_t dwSize;
    uint32_t dwVersion;
    uint32_t dwID;
};

// An event notification (dwID 4): a client event, the group it came through, its data.
struct SIMCONNECT_RECV_EVENT {
    SIMCONNECT_RECV header;
    uint32_t uGroupID;
    uint32_t uEventID;
    uint32_t dwData;
};

static_assert(sizeof(SIMCONNECT_RECV) == 12, "three 32-bit words");
static_assert(sizeof(SIMCONNECT_RECV_EVENT) == 24, "the header and three 32-bit words");

namespace simconnect {
using DispatchProc = void(QN_STDCALL*)(SIMCONNECT_RECV* message, uint32_t size, void* context);
}  // namespace simconnect

extern "C" {

simconnect::Result QN_STDCALL SimConnect_Open(simconnect::Handle* handle, const char* name,
                                              simconnect::Window window, uint32_t userEventWin32,
                                              simconnect::EventHandle eventHandle,
                                              uint32_t configIndex);

simconnect::Result QN_STDCALL SimConnect_Close(simconnect::Handle handle);

simconnect::Result QN_STDCALL SimConnect_CallDispatch(simconnect::Handle handle,
                                                      simconnect::DispatchProc dispatch,
                                                      void* context);

simconnect::Result QN_STDCALL SimConnect_SubscribeToSystemEvent(simconnect::Handle handle,
                                                                uint32_t clientEvent,
                                                                const char* systemEventName);

simconnect::Result QN_STDCALL SimConnect_MapClientEventToSimEvent(simconnect::Handle handle,
                                                                  uint32_t clientEvent,
                                                                  const char* simEventName);

simconnect::Result QN_STDCALL SimConnect_TransmitClientEvent(simconnect::Handle handle,
                                                             uint32_t objectId,
                                                             uint32_t clientEvent, uint32_t data,
                                                             uint32_t group, uint32_t flags);

simconnect::Result QN_STDCALL SimConnect_AddClientEventToNotificationGroup(
    simconnect::Handle handle, uint32_t group, uint32_t clientEvent, simconnect::Bool maskable);

simconnect::Result QN_STDCALL SimConnect_SetNotificationGroupPriority(simconnect::Handle handle,
                                                                      uint32_t group,
                                                                      uint32_t priority);

simconnect::Result QN_STDCALL SimConnect_MapInputEventToClientEvent(
    simconnect::Handle handle, uint32_t inputGroup, const char* definition, uint32_t downEvent,
    uint32_t downValue, uint32_t upEvent, uint32_t upValue, simconnect::Bool maskable);

simconnect::Result QN_STDCALL SimConnect_SetInputGroupState(simconnect::Handle handle,
                                                            uint32_t inputGroup, uint32_t state);

simconnect::Result QN_STDCALL SimConnect_SetInputGroupPriority(simconnect::Handle handle,
                                                               uint32_t inputGroup,
                                                               uint32_t priority);
}
