// A SimConnect.dll that is not the stand-in: the client calls the module imports, under the same
// names, each refusing as the simulator's own library does with no simulator running, and none
// of the stand-in's own face. Installed in a Wine prefix under the simulator's assembly identity,
// it is what an add-on developer's machine holds in place of the stand-in.
#include "platform/simconnect.h"

namespace {
constexpr simconnect::Result kFailed = static_cast<simconnect::Result>(0x80004005u);  // E_FAIL
}  // namespace

extern "C" {

simconnect::Result QN_STDCALL SimConnect_Open(simconnect::Handle* handle, const char* /*name*/,
                                              simconnect::Window /*window*/,
                                              uint32_t /*userEventWin32*/,
                                              simconnect::EventHandle /*eventHandle*/,
                                              uint32_t /*configIndex*/) {
    *handle = nullptr;
    return kFailed;
}

simconnect::Result QN_STDCALL SimConnect_Close(simconnect::Handle /*handle*/) {
    return kFailed;
}

simconnect::Result QN_STDCALL SimConnect_CallDispatch(simconnect::Handle /*handle*/,
                                                      simconnect::DispatchProc /*dispatch*/,
                                                      void* /*context*/) {
    return kFailed;
}

simconnect::Result QN_STDCALL SimConnect_SubscribeToSystemEvent(simconnect::Handle /*handle*/,
                                                                uint32_t /*clientEvent*/,
                                                                const char* /*systemEventName*/) {
    return kFailed;
}

simconnect::Result QN_STDCALL SimConnect_MapClientEventToSimEvent(simconnect::Handle /*handle*/,
                                                                  uint32_t /*clientEvent*/,
                                                                  const char* /*simEventName*/) {
    return kFailed;
}

simconnect::Result QN_STDCALL SimConnect_TransmitClientEvent(simconnect::Handle /*handle*/,
                                                             uint32_t /*objectId*/,
                                                             uint32_t /*clientEvent*/,
                                                             uint32_t /*data*/, uint32_t /*group*/,
                                                             uint32_t /*flags*/) {
    return kFailed;
}

simconnect::Result QN_STDCALL SimConnect_AddClientEventToNotificationGroup(
    simconnect::Handle /*handle*/, uint32_t /*group*/, uint32_t /*clientEvent*/,
    simconnect::Bool /*maskable*/) {
    return kFailed;
}

simconnect::Result QN_STDCALL SimConnect_SetNotificationGroupPriority(simconnect::Handle /*handle*/,
                                                                      uint32_t /*group*/,
                                                                      uint32_t /*priority*/) {
    return kFailed;
}

simconnect::Result QN_STDCALL SimConnect_MapInputEventToClientEvent(
    simconnect::Handle /*handle*/, uint32_t /*inputGroup*/, const char* /*definition*/,
    uint32_t /*downEvent*/, uint32_t /*downValue*/, uint32_t /*upEvent*/, uint32_t /*upValue*/,
    simconnect::Bool /*maskable*/) {
    return kFailed;
}

simconnect::Result QN_STDCALL SimConnect_SetInputGroupState(simconnect::Handle /*handle*/,
                                                            uint32_t /*inputGroup*/,
                                                            uint32_t /*state*/) {
    return kFailed;
}

simconnect::Result QN_STDCALL SimConnect_SetInputGroupPriority(simconnect::Handle /*handle*/,
                                                               uint32_t /*inputGroup*/,
                                                               uint32_t /*priority*/) {
    return kFailed;
}
}
