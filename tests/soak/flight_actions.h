// The flight's actions and how often each comes.
#pragma once

#include <cstdint>

#include "soak_flight.h"

namespace soak {

enum FlightAction : uint8_t {
    kLoad,
    kUnload,
    kReinitialise,
    kStick,
    kTrim,
    kTrimRelease,
    kPreUpdate,
    kPreInitialise,
    kOtherService,
    kElement,
    kKey,
    kSaveKey,
    kSimStart,
    kConnect,
    kDisconnect,
    kBusPower,
    kBusUnwritten,
    kRefuseOpens,
    kSimulatorVariables,
    kNamedVariables,
    kTitle,
    kDamageFile,
    kStateFolder,
    kSettingsFile,
    kHoldMessages,
    kRawMessage,
    kActionCount,
};

// An action while the module is loaded.
FlightAction weightedAction(SoakRandom& dice);
// An action while it is not: the simulator's own events, the world, the faults.
FlightAction actionBetweenLoads(SoakRandom& dice);
const char* actionName(FlightAction action);

}  // namespace soak
