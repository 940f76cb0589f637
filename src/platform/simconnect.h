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

constexpr Result kOk = 0;

// The user's aircraft, as the object of a transmitted event.
constexpr uint32_t kObjectIdUser = 0;

// Priorities of the simulator's event chain: a smaller number comes first.
constexpr uint32_t kGroupPriorityHighest = 1;
constexpr uint32_t kGroupPriorityHighestMaskable = 10000000;
constexpr uint32_t kGroupPriorityStandard = 1900000000;

// With this flag a transmission's group argument is read as a priority.
constexpr uint32_t kEventFlagGroupIdIsPriority = 16;

}  // namespace simconnect

extern "C" {

simconnect::Result QN_STDCALL SimConnect_Open(simconnect::Handle* handle, const char* name,
                                              simconnect::Window window, uint32_t userEventWin32,
                                              simconnect::EventHandle eventHandle,
                                              uint32_t configIndex);

simconnect::Result QN_STDCALL SimConnect_Close(simconnect::Handle handle);

simconnect::Result QN_STDCALL SimConnect_MapClientEventToSimEvent(simconnect::Handle handle,
                                                                  uint32_t clientEvent,
                                                                  const char* simEventName);

simconnect::Result QN_STDCALL SimConnect_TransmitClientEvent(simconnect::Handle handle,
                                                             uint32_t objectId,
                                                             uint32_t clientEvent, uint32_t data,
                                                             uint32_t group, uint32_t flags);
}
