// The per-aircraft state file: where it lies, restoring the cockpit from it, saving part of the
// cockpit back, and the key-event handler that saves on the simulator's save event.
#pragma once

#include <cstdint>

#include "platform/abi.h"
#include "state_format/state_path.h"

constexpr uint32_t kSaveKeyEvent = 65575;

// The aircraft's title as the simulator reports it; the string is the simulator's and lives only
// until the next panel service call. Null when the simulator reports none.
const char* readAircraftTitle();

void restoreCockpitState(const char* title, bool applyKeyEvents);
void saveCockpitState(const char* title);

void QN_STDCALL stateKeyHandler(uint32_t event, uint32_t value, void* userData);
