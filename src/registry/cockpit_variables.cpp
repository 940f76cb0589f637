/*
 * Registers the named cockpit variables and resolves variable and unit names to numeric
 * identifiers. Both routines walk the shared table, and the results land in module-wide records
 * that the header's inline helpers read. The host must have filled the service table before either
 * runs.
 */
#include "registry/cockpit_variables.h"

#include "panel/panel_services.h"

CockpitVarIds cockpitVarIds;
SimVarRefs simVarRefs;
SystemSnapshot systemSnapshot;
bool cockpitReferencesResolved = false;

namespace {

// Pairs a name with the member that receives its identifier, so one loop fills many fields.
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

void registerCockpitVariables() {
    for (const CockpitVariableRow& variable : kCockpitVariables) {
        register_named_variable(variable.name);
    }
}

void resolveCockpitReferences() {
    for (const CockpitVariableRow& variable : kCockpitVariables) {
        // Registered-only rows such as SAVE have a null `id`; writing through it would be
        // undefined.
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
    // Set last, so true means every look-up above has run.
    cockpitReferencesResolved = true;
}
