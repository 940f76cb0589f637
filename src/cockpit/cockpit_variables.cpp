/*
 * Turns the names of cockpit variables, units and simulator variables into the numeric identifiers
 * that simulator reads take, and keeps them in two shared structs. Each table pairs a name with a
 * pointer to the struct field it fills, so one loop per table does the work and a new name needs
 * only a field and a row.
 */
#include "cockpit/cockpit_variables.h"

#include "panel/panel_services.h"

CockpitVarIds cockpitVarIds;
SimVarRefs simVarRefs;
SystemSnapshot systemSnapshot;
bool cockpitReferencesResolved = false;

namespace {

struct CockpitVariable {
    const char* name;
    int32_t CockpitVarIds::*id;  // null: registered only
};

// Registration order is the simulator-visible order; keep it.
constexpr CockpitVariable kCockpitVariables[] = {
    {"SAVE", nullptr},
    {"onoff", &CockpitVarIds::onoffId},
    {"T663_Master_Battery_Switch", &CockpitVarIds::masterBatterySwitchId},
    {"cap10", &CockpitVarIds::cap10Id},
    {"T663_Navlight_Switch", &CockpitVarIds::navlightSwitchId},
    {"Spare_5", &CockpitVarIds::spare5Id},
    {"Spare_4", &CockpitVarIds::spare4Id},
    {"Spare_2", &CockpitVarIds::spare2Id},
    {"Spare", &CockpitVarIds::spareId},
    {"Spare_1", &CockpitVarIds::spare1Id},
    {"key_on", &CockpitVarIds::keyOnId},
    {"DOORS", &CockpitVarIds::doorsId},
    {"WIRECUT", &CockpitVarIds::wirecutId},
    {"PILOT", &CockpitVarIds::pilotId},
    {"HOOK", &CockpitVarIds::hookId},
    {"sunshadeleftPos1", &CockpitVarIds::sunshadeLeftPos1Id},
    {"NSUN", &CockpitVarIds::nsunId},
    {"FLIR", &CockpitVarIds::flirId},
    {"POD", &CockpitVarIds::podId},
    {"F165", &CockpitVarIds::f165Id},
    {"F175", &CockpitVarIds::f175Id},
    {"MGNS", &CockpitVarIds::mgnsId},
};

// Units and simulator variables share this row type, so the compiler won't notice a row put in the
// wrong table, where the other kind's lookup would be called for it.
struct SimulatorName {
    const char* name;
    int32_t SimVarRefs::*field;
};

constexpr SimulatorName kUnits[] = {
    {"bool", &SimVarRefs::boolUnits},
    {"feet", &SimVarRefs::feetUnits},
    {"millibars", &SimVarRefs::millibarsUnits},
    {"volts", &SimVarRefs::voltsUnits},
};

constexpr SimulatorName kSimulatorVariables[] = {
    {"GENERAL ENG FUEL VALVE", &SimVarRefs::engFuelValveVar},
    {"ELECTRICAL MASTER BATTERY", &SimVarRefs::masterBatteryVar},
    {"LIGHT NAV", &SimVarRefs::lightNavVar},
    {"GENERAL ENG MASTER ALTERNATOR", &SimVarRefs::engMasterAlternatorVar},
    {"LIGHT BEACON", &SimVarRefs::lightBeaconVar},
    {"DECISION HEIGHT", &SimVarRefs::decisionHeightVar},
    {"KOHLSMAN SETTING MB", &SimVarRefs::kohlsmanSettingVar},
    {"AVIONICS MASTER SWITCH", &SimVarRefs::avionicsMasterSwitchVar},
    {"ELECTRICAL MAIN BUS VOLTAGE", &SimVarRefs::mainBusVoltageVar},
};

}  // namespace

// Registers all 22 names but keeps no result; the identifiers come from the lookup in
// `resolveCockpitReferences`.
void registerCockpitVariables() {
    for (const CockpitVariable& variable : kCockpitVariables) {
        register_named_variable(variable.name);
    }
}

// Needs the names registered first, since `check_named_variable` finds only a name that already
// exists. Running it again just overwrites each field.
void resolveCockpitReferences() {
    for (const CockpitVariable& variable : kCockpitVariables) {
        // `SAVE` has no field, and writing through a null member pointer is undefined.
        if (variable.id != nullptr) {
            cockpitVarIds.*variable.id = check_named_variable(variable.name);
        }
    }
    for (const SimulatorName& units : kUnits) {
        simVarRefs.*units.field = get_units_enum(units.name);
    }
    for (const SimulatorName& variable : kSimulatorVariables) {
        simVarRefs.*variable.field = get_aircraft_var_enum(variable.name);
    }
    // Set last, so true means all three loops have run.
    cockpitReferencesResolved = true;
}
