// The identifiers of the named cockpit variables (cockpit_variable_table.h), the simulator
// variables read with them, and the snapshot of the two values the state-file save stores.
// Module-wide, zero at load, kept until unload.
#pragma once

#include <cstdint>

#include "panel/panel_services.h"
#include "registry/cockpit_variable_table.h"
#include "shared/code_layout.h"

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

extern QN_MODULE_LOCAL CockpitVarIds cockpitVarIds;
extern QN_MODULE_LOCAL SimVarRefs simVarRefs;
extern QN_MODULE_LOCAL SystemSnapshot systemSnapshot;

// Set once a gauge object of this module lifetime has resolved the identifiers.
extern QN_MODULE_LOCAL bool cockpitReferencesResolved;

void registerCockpitVariables();
void resolveCockpitReferences();

// A looked-up variable's identifier.
inline int32_t cockpitVarId(CockpitVariable variable) {
    return cockpitVarIds.*rowOf(variable).id;
}

// The two values the state-file save stores, read on every pre-update.
inline void refreshSystemSnapshot() {
    systemSnapshot.decisionHeight =
        aircraft_varget(simVarRefs.decisionHeightVar, simVarRefs.feetUnits, 0);
    systemSnapshot.kohlsmanSetting =
        aircraft_varget(simVarRefs.kohlsmanSettingVar, simVarRefs.millibarsUnits, 0);
}
