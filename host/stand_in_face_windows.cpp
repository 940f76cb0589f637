// The face's functions, each passing its call on to the loaded stand-in's own. The table holds
// one entry per function of stand_in_observer.h, under the name the library exports it by
// (SimConnect.def), and its type from the declaration there, so a changed declaration can't
// leave a stale one here.
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "host/simconnect/stand_in_observer.h"
#include "host/stand_in_face.h"

namespace {

struct Face {
    // Taking the type with decltype doesn't use the function itself, so nothing is called or
    // linked for it.
    decltype(&standInObserveCalls) observeCalls = nullptr;
    decltype(&standInControl) control = nullptr;
    decltype(&standInSimEventValue) simEventValue = nullptr;
    decltype(&standInReset) reset = nullptr;
    decltype(&standInRefuseOpens) refuseOpens = nullptr;
    decltype(&standInRaiseSimEvent) raiseSimEvent = nullptr;
    decltype(&standInRaiseSystemEvent) raiseSystemEvent = nullptr;
    decltype(&standInSetButton) setButton = nullptr;
    decltype(&standInQueueMessage) queueMessage = nullptr;
    decltype(&standInDeliverMessages) deliverMessages = nullptr;
    decltype(&standInPendingMessages) pendingMessages = nullptr;
};

// The table that the functions below call through without a check. All its pointers are null until
// a bind succeeds.
Face face;

// Takes one function; the first the library lacks is named in `missing`.
template <typename Function>
void take(HMODULE library, const char* name, Function& function, std::string& missing) {
    // GetProcAddress gives null for a name the library doesn't export. The pointer types come from
    // the declarations alone, so a library built with other signatures would still bind.
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
    // Once a name is stored, missing is no longer empty, so later gaps don't overwrite it.
    if (function == nullptr && missing.empty()) {
        missing = name;
    }
}

}  // namespace

// Fills a local table first, so that a bind that fails leaves the table in use as it was. The
// order of the calls decides which name is reported: a library without standInReset and
// standInSetButton gives "standInReset". A new function of the face needs its member, its line
// here and its forwarder below.
std::string bindStandInFace(void* library) {
    auto* module = static_cast<HMODULE>(library);
    Face taken;
    std::string missing;
    take(module, "standInObserveCalls", taken.observeCalls, missing);
    take(module, "standInControl", taken.control, missing);
    take(module, "standInSimEventValue", taken.simEventValue, missing);
    take(module, "standInReset", taken.reset, missing);
    take(module, "standInRefuseOpens", taken.refuseOpens, missing);
    take(module, "standInRaiseSimEvent", taken.raiseSimEvent, missing);
    take(module, "standInRaiseSystemEvent", taken.raiseSystemEvent, missing);
    take(module, "standInSetButton", taken.setButton, missing);
    take(module, "standInQueueMessage", taken.queueMessage, missing);
    take(module, "standInDeliverMessages", taken.deliverMessages, missing);
    take(module, "standInPendingMessages", taken.pendingMessages, missing);
    if (missing.empty()) {
        // The pointers lead into the library's code, so it has to stay loaded for as long as the
        // face is called.
        face = taken;
    }
    return missing;
}

// This and the functions below define what stand_in_observer.h declares, so callers use the same
// names as they would with an imported library.
void standInObserveCalls(StandInObserver observer, void* context) {
    face.observeCalls(observer, context);
}

bool standInControl(const char* control, int32_t* value) {
    return face.control(control, value);
}

bool standInSimEventValue(const char* simEventName, int32_t* value) {
    return face.simEventValue(simEventName, value);
}

void standInReset() {
    face.reset();
}

void standInRefuseOpens(bool refuse) {
    face.refuseOpens(refuse);
}

void standInRaiseSimEvent(const char* simEventName, uint32_t data) {
    face.raiseSimEvent(simEventName, data);
}

void standInRaiseSystemEvent(const char* systemEventName) {
    face.raiseSystemEvent(systemEventName);
}

void standInSetButton(const char* definition, bool down) {
    face.setButton(definition, down);
}

// The pointer is handed on as it came; nothing is copied or checked on the way.
void standInQueueMessage(const void* bytes, uint32_t size) {
    face.queueMessage(bytes, size);
}

std::size_t standInDeliverMessages() {
    return face.deliverMessages();
}

std::size_t standInPendingMessages() {
    return face.pendingMessages();
}
