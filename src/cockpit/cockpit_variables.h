// The named cockpit variables, the simulator variables read with them, and the snapshot of the
// two values the state-file save stores. Module-wide, zero at load, kept until unload.
#pragma once

#include <cstdint>

#include "panel/panel_services.h"

struct CockpitVarIds {
    int32_t onoffId;
    int32_t masterBatterySwitchId;
    int32_t cap10Id;
    int32_t navlightSwitchId;
    int32_t spare5Id;
    int32_t spare4Id;
    int32_t spare2Id;
    int32_t spareId;
    int32_t spare1Id;
    int32_t keyOnId;
    int32_t doorsId;
    int32_t wirecutId;
    int32_t pilotId;
    int32_t hookId;
    int32_t sunshadeLeftPos1Id;
    int32_t nsunId;
    int32_t flirId;
    int32_t podId;
    int32_t f165Id;
    int32_t f175Id;
    int32_t mgnsId;
};

struct SimVarRefs {
    int32_t boolUnits;
    int32_t feetUnits;
    int32_t millibarsUnits;
    int32_t voltsUnits;
    int32_t engFuelValveVar;
    int32_t masterBatteryVar;
    int32_t lightNavVar;
    int32_t engMasterAlternatorVar;
    int32_t lightBeaconVar;
    int32_t decisionHeightVar;
    int32_t kohlsmanSettingVar;
    int32_t avionicsMasterSwitchVar;
    int32_t mainBusVoltageVar;
};

struct SystemSnapshot {
    double decisionHeight;
    double kohlsmanSetting;
};

extern CockpitVarIds cockpitVarIds;
extern SimVarRefs simVarRefs;
extern SystemSnapshot systemSnapshot;

// Set once a gauge object of this module lifetime has resolved the identifiers.
extern bool cockpitReferencesResolved;

void registerCockpitVariables();
void resolveCockpitReferences();

// The two values the state-file save stores, read on every pre-update.
inline void refreshSystemSnapshot() {
    systemSnapshot.decisionHeight =
        aircraft_varget(simVarRefs.decisionHeightVar, simVarRefs.feetUnits, 0);
    systemSnapshot.kohlsmanSetting =
        aircraft_varget(simVarRefs.kohlsmanSettingVar, simVarRefs.millibarsUnits, 0);
}
