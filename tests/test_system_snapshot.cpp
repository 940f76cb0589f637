// The snapshot of decision height and Kohlsman setting, with the module's code linked in.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "host/panel_host.h"
#include "module/exported_records.h"
#include "registry/cockpit_variables.h"

namespace {

// One test: the module-wide records start at zero only once per process.
TEST(SystemSnapshotTest, HoldsZeroUntilRefreshedThenTheValuesExactly) {
    // Zero has to be checked before the first refresh, because each later reading overwrites the
    // record.
    EXPECT_EQ(systemSnapshot.decisionHeight, 0.0);
    EXPECT_EQ(systemSnapshot.kohlsmanSetting, 0.0);
    // The sign needs its own check: -0.0 == 0.0 is true, so the comparison above would accept a
    // negative zero.
    EXPECT_FALSE(std::signbit(systemSnapshot.decisionHeight));

    // The order matters: the host's table is installed first, then the variables are registered
    // and the references resolved, and only then can a refresh read anything.
    PanelHost host;
    ImportTable.serviceTable = host.serviceTable();
    registerCockpitVariables();
    resolveCockpitReferences();

    // Values that show up a lossy copy: 0.1 and 1013.2 change when passed through a float, 1e-300
    // becomes zero in one, and the smallest denormal vanishes where denormals are flushed to zero.
    const struct {
        double decisionHeight;
        double kohlsmanSetting;
    } readings[] = {
        {200.0, 1013.25},
        {0.1, 1013.2},
        {-35.75, -1.0},
        {1e-300, 29.921259842519685},
        {-0.0, std::numeric_limits<double>::denorm_min()},
    };
    for (const auto& reading : readings) {
        host.setSimVar("DECISION HEIGHT", "feet", 0, reading.decisionHeight);
        host.setSimVar("KOHLSMAN SETTING MB", "millibars", 0, reading.kohlsmanSetting);
        refreshSystemSnapshot();
        // Comparing the eight bytes catches a -0.0 stored as 0.0, which == would let through.
        EXPECT_EQ(std::memcmp(&systemSnapshot.decisionHeight, &reading.decisionHeight, 8), 0)
            << reading.decisionHeight;
        EXPECT_EQ(std::memcmp(&systemSnapshot.kohlsmanSetting, &reading.kohlsmanSetting, 8), 0)
            << reading.kohlsmanSetting;
    }
    // Read in feet and millibars at index 0, not in some other unit or index.
    host.setSimVar("DECISION HEIGHT", "meters", 0, 1.0);
    // The host still holds the loop's last pair, -0.0 and the smallest denormal, for feet and
    // millibars at index 0. A read in meters or at index 1 would bring 1.0 or 2.0 instead.
    host.setSimVar("KOHLSMAN SETTING MB", "millibars", 1, 2.0);
    refreshSystemSnapshot();
    EXPECT_EQ(systemSnapshot.decisionHeight, -0.0);
    EXPECT_EQ(systemSnapshot.kohlsmanSetting, std::numeric_limits<double>::denorm_min());
    // The table pointer is global and the host is local, so it is cleared before the host goes.
    ImportTable.serviceTable = nullptr;
}

TEST(CockpitReferencesTest, EachResolutionOverwritesEveryFieldWithTheHostsAnswer) {
    for (int32_t alreadyThere : {0, 5}) {
        SCOPED_TRACE(std::to_string(alreadyThere) + " variables registered before the module's");
        PanelHost host;
        for (int32_t i = 0; i < alreadyThere; ++i) {
            host.setNamedValue("OTHER_" + std::to_string(i), 0.0);
        }
        ImportTable.serviceTable = host.serviceTable();
        registerCockpitVariables();
        resolveCockpitReferences();

        // The host hands out IDs in registration order, one for each of the table's rows (SAVE
        // takes the first of the module's); every identifier is a row's.
        for (std::size_t row = 0; row < kRegisteredVariables; ++row) {
            const CockpitVariableRow& variable = kCockpitVariables[row];
            if (variable.id != nullptr) {
                EXPECT_EQ(cockpitVarIds.*variable.id, alreadyThere + 1 + static_cast<int32_t>(row))
                    << variable.name;
            }
        }
        std::vector<TraceEntry> units = host.trace().calls("get_units_enum");
        ASSERT_EQ(units.size(), 4u);
        EXPECT_EQ(std::to_string(simVarRefs.boolUnits), units[0].result);
        EXPECT_EQ(std::to_string(simVarRefs.voltsUnits), units[3].result);
        std::vector<TraceEntry> vars = host.trace().calls("get_aircraft_var_enum");
        ASSERT_EQ(vars.size(), 9u);
        EXPECT_EQ(std::to_string(simVarRefs.engFuelValveVar), vars[0].result);
        EXPECT_EQ(std::to_string(simVarRefs.mainBusVoltageVar), vars[8].result);
        ImportTable.serviceTable = nullptr;
    }
}

}  // namespace
