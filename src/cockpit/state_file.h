// The per-aircraft state file: where it lies, restoring the cockpit from it, saving part of the
// cockpit back, and the key-event handler that saves on the simulator's save event.
#pragma once

#include <cstdint>

#include "platform/abi.h"

constexpr uint32_t kSaveKeyEvent = 65575;
constexpr unsigned kStatePathCapacity = 260;  // bytes, the terminating zero included

struct StatePath {
    bool valid;  // false: no title, a title too long, or one that names no file on Windows
    char text[kStatePathCapacity];
};

// `Vornal\TK247\` + title + `.qnst`.
StatePath stateFilePath(const char* title);

// The aircraft's title as the simulator reports it; the string is the simulator's and lives only
// until the next panel service call. Null when the simulator reports none.
const char* readAircraftTitle();

void restoreCockpitState(const char* title, bool applyKeyEvents);
void saveCockpitState(const char* title);

void QN_STDCALL stateKeyHandler(uint32_t event, uint32_t value, void* userData);
