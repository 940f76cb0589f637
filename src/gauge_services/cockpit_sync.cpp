#include "gauge_services/cockpit_sync.h"

#include <cmath>

#include "panel/panel_services.h"
#include "registry/cockpit_state.h"
#include "registry/cockpit_variables.h"
#include "shared/code_layout.h"
#include "shared/number_conversion.h"
#include "shared/on_off.h"
#include "state_file/state_file.h"

namespace {

constexpr uint32_t kToggleFuelValve = 66494;
constexpr uint32_t kSetFirstLever = 65767;
constexpr uint32_t kSetSecondLever = 65773;
constexpr uint32_t kFuelValveShutCompanion = 66531;
constexpr uint32_t kToggleMasterBattery = 66241;
constexpr uint32_t kToggleNavLight = 66379;
constexpr uint32_t kSetAvionicsMaster = 66701;
constexpr uint32_t kSaveCycleStarted = 66512;

constexpr uint32_t kLeversClosed = 0;
constexpr uint32_t kLeversOpen = 16383;

// The restore after the start runs on tick 69 or 70, the last two before a periodic check. The
// check is due on a tick above 65 that divides by 10; the tick never passes 70 (the check sets it
// back), so that is tick 70 alone.
constexpr int16_t kRestoreAfterTick = 68;
constexpr int16_t kCheckTick = 70;

double simulatorBool(int32_t var, int32_t index) {
    return aircraft_varget(var, simVarRefs.boolUnits, index);
}

double fuelValve() {
    return simulatorBool(simVarRefs.engFuelValveVar, 1);
}

double cockpitSwitch(int32_t id) {
    return get_named_variable_value(id);
}

void saveState() {
    saveCockpitState(readAircraftTitle());
}

// Whenever the valve is moved to match the engine switch, both levers follow it: fully closed
// with the valve shut, fully open with it open.
void moveFuelValveAndLevers(uint32_t leverPosition) {
    trigger_key_event(kToggleFuelValve, 0);
    trigger_key_event(kSetFirstLever, leverPosition);
    trigger_key_event(kSetSecondLever, leverPosition);
}

void alignMasterBattery() {
    double battery = simulatorBool(simVarRefs.masterBatteryVar, 0);
    if (disagree(cockpitSwitch(cockpitVarIds.masterBatterySwitchId), battery)) {
        trigger_key_event(kToggleMasterBattery, 0);
    }
}

void alignFuelValveAtInitialisation() {
    double valve = fuelValve();
    if (isOff(cockpitSwitch(cockpitVarIds.onoffId))) {
        if (!isOff(valve)) {
            moveFuelValveAndLevers(kLeversClosed);
        }
        if (saveToggle == 1) {
            saveToggle = 2;
            saveState();
        }
    } else if (isOff(valve)) {
        moveFuelValveAndLevers(kLeversOpen);
    }
}

// The restore that the simulation's start asks for: now the simulator's systems take the saved
// state too, and with the engine switch off the save cycle moves on. Rare, and kept out of the
// pre-update's own code, as is the periodic check.
QN_RARELY_CALLED void restoreAfterSimulationStart() {
    restoreCockpitState(readAircraftTitle(), restorePending != 0);
    double valve = fuelValve();
    if (isOff(cockpitSwitch(cockpitVarIds.onoffId))) {
        if (!isOff(valve)) {
            moveFuelValveAndLevers(kLeversClosed);
        }
        if (saveToggle == 0) {
            saveToggle = 1;
            saveState();
            trigger_key_event(kSaveCycleStarted, 0);
        }
        // A value that just became 1 waits for the next module lifetime.
        if (saveToggle == 2) {
            saveToggle = 0;
            saveState();
        }
    }
    ++initCount;
    restorePending = 0;
}

// The cockpit's switches win over whatever the simulator drifted to since the last check. Here the
// fuel valve is only ever shut: opening it belongs to the first initialisation, which also sets the
// levers.
QN_RARELY_CALLED void periodicCheck() {
    double valve = fuelValve();
    if (isOff(cockpitSwitch(cockpitVarIds.onoffId)) && !isOff(valve)) {
        trigger_key_event(kFuelValveShutCompanion, 0);
        trigger_key_event(kToggleFuelValve, 0);
    }
    double navLight = simulatorBool(simVarRefs.lightNavVar, 0);
    if (disagree(cockpitSwitch(cockpitVarIds.navlightSwitchId), navLight)) {
        trigger_key_event(kToggleNavLight, 0);
    }
    alignMasterBattery();
    // The avionics master follows the key's magnitude; a NaN on either side never compares
    // equal, so it is set again on every check.
    double avionicsMaster = simulatorBool(simVarRefs.avionicsMasterSwitchVar, 0);
    double keyOn = std::fabs(cockpitSwitch(cockpitVarIds.keyOnId));
    if (!(keyOn == avionicsMaster)) {
        trigger_key_event(kSetAvionicsMaster, avionicsMasterValue(keyOn));
    }
    updateTick = 0;
}

}  // namespace

uint32_t avionicsMasterValue(double keyOn) {
    return low32Bits(truncateSaturating<int64_t>(keyOn));
}

void firstInitialisation() {
    if (initCount != 0) {
        return;
    }
    registerCockpitVariables();
    resolveCockpitReferences();
    restoreCockpitState(readAircraftTitle(), false);
    alignFuelValveAtInitialisation();
    alignMasterBattery();
    trigger_key_event(kSetAvionicsMaster,
                      avionicsMasterValue(cockpitSwitch(cockpitVarIds.keyOnId)));
    ++initCount;
}

void preUpdateSchedule() {
    if (initCount == 1 && updateTick > kRestoreAfterTick && restorePending != 0) {
        restoreAfterSimulationStart();
    }
    refreshSystemSnapshot();
    if (updateTick == kCheckTick) {
        periodicCheck();
    }
    ++updateTick;
}
