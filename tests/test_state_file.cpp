// The state file's restore and save with the module's code linked in, in a fresh working
// folder: the paths that a gauge object alone can't reach yet (the restore with key events).
#include <gmock/gmock.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

#include "cockpit/cockpit_state.h"
#include "cockpit/cockpit_variables.h"
#include "cockpit/state_file.h"
#include "cockpit/state_record.h"
#include "host/panel_host.h"
#include "module/exported_records.h"
#include "working_folder.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

class StateFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ImportTable.serviceTable = host.serviceTable();
        registerCockpitVariables();
        resolveCockpitReferences();
        host.setTitle("TK-247 Test");
    }

    void TearDown() override { ImportTable.serviceTable = nullptr; }

    void writeState(const StateRecord& record) {
        std::ofstream file("Vornal/TK247/TK-247 Test.qnst", std::ios::binary);
        file.write(reinterpret_cast<const char*>(&record), sizeof record);
    }

    std::vector<std::pair<uint32_t, uint32_t>> keysSince(std::size_t from) const {
        std::vector<std::pair<uint32_t, uint32_t>> keys;
        for (std::size_t i = from; i < host.sentKeyEvents().size(); ++i) {
            keys.emplace_back(host.sentKeyEvents()[i].event, host.sentKeyEvents()[i].value);
        }
        return keys;
    }

    void setSwitches(double alternator, double beacon) {
        host.setSimVar("GENERAL ENG MASTER ALTERNATOR", "bool", 1, alternator);
        host.setSimVar("LIGHT BEACON", "bool", 0, beacon);
    }

    WorkingFolder workingFolder{"state-file-test"};
    PanelHost host;
};

using Keys = std::vector<std::pair<uint32_t, uint32_t>>;

TEST_F(StateFileTest, NoFileWithKeyEventsTogglesOnlyWhatTheSimulatorHasOff) {
    const struct {
        double alternator;
        double beacon;
        Keys expected;
    } cases[] = {
        {0.0, 0.0, {{66074, 1}, {66242, 0}, {66239, 0}, {66488, 0}}},
        {1.0, 1.0, {{66074, 1}, {66488, 0}}},
        {1.0, 0.0, {{66074, 1}, {66239, 0}, {66488, 0}}},
        {0.4, 7.0, {{66074, 1}, {66242, 0}, {66488, 0}}},
    };
    for (const auto& c : cases) {
        setSwitches(c.alternator, c.beacon);
        std::size_t from = host.sentKeyEvents().size();
        saveToggle = 2;
        restoreCockpitState(readAircraftTitle(), true);
        EXPECT_EQ(keysSince(from), c.expected) << c.alternator << " / " << c.beacon;
        EXPECT_EQ(saveToggle, 0);
        EXPECT_EQ(host.namedValue("onoff"), 1.0);
    }
}

TEST_F(StateFileTest, SavedSwitchesAreComparedOnOrOffOnly) {
    const struct {
        double reading;
        int16_t saved;
        bool toggles;
    } cases[] =
        {
            {1.0, 5, false},    {0.0, -1, true}, {0.4, 1, true},  {0.4, 0, false},
            {-3.0, 1, false},   {kNaN, 1, true}, {1e20, 0, true}, {1e20, 1, false},
            {65536.0, 1, true},  // only the reading's low 16 bits count
        };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.reading) + " against " + std::to_string(c.saved));
        StateRecord record = restoreDefaultRecord();
        record.alternatorOn = c.saved;
        record.beaconOn = c.saved;
        writeState(record);
        setSwitches(c.reading, c.reading);
        std::size_t from = host.sentKeyEvents().size();
        restoreCockpitState(readAircraftTitle(), true);
        Keys expected = {{66074, 1}};
        if (c.toggles) {
            expected.insert(expected.end(), {{66242, 0}, {66239, 0}});
        }
        expected.push_back({66488, 0});
        EXPECT_EQ(keysSince(from), expected);
    }
}

TEST_F(StateFileTest, EventValuesAreWidenedWithTheirSign) {
    StateRecord record = restoreDefaultRecord();
    record.event66074Value = -1;
    record.event66488Value = -300;
    record.kohlsmanMillibars = 1013.25;
    writeState(record);
    setSwitches(1.0, 1.0);
    restoreCockpitState(readAircraftTitle(), true);
    EXPECT_EQ(keysSince(0), (Keys{{66074, 0xFFFFFFFFu}, {66488, 0xFFFFFED4u}, {66040, 16212}}));
}

TEST_F(StateFileTest, KohlsmanSettingIsSentInSixteenthsWhenPositive) {
    const struct {
        double millibars;
        Keys expected;
    } cases[] = {
        {1013.25, {{66040, 16212}}},
        {1013.2, {{66040, 16211}}},
        {0.0, {}},
        {-1.0, {}},
        {kNaN, {}},
        {1e300, {{66040, 2147483647u}}},
    };
    for (bool applyKeyEvents : {false, true}) {
        for (const auto& c : cases) {
            StateRecord record = restoreDefaultRecord();
            record.kohlsmanMillibars = c.millibars;
            writeState(record);
            setSwitches(1.0, 1.0);
            std::size_t from = host.sentKeyEvents().size();
            restoreCockpitState(readAircraftTitle(), applyKeyEvents);
            Keys keys = keysSince(from);
            if (applyKeyEvents) {
                ASSERT_GE(keys.size(), 2u);
                keys.erase(keys.begin(), keys.begin() + 2);  // 66074 and 66488
            }
            EXPECT_EQ(keys, c.expected) << c.millibars << (applyKeyEvents ? " with" : " without");
        }
    }
}

TEST_F(StateFileTest, FieldsReachTheirVariablesInOrder) {
    StateRecord record = restoreDefaultRecord();
    int16_t* shorts[] = {&record.onOff,  &record.masterBatterySwitch,
                         &record.cap10,  &record.navlightSwitch,
                         &record.spare5, &record.spare4,
                         &record.spare2, &record.spare,
                         &record.spare1, &record.keyOn,
                         &record.doors,  &record.wirecut,
                         &record.pilot,  &record.hook,
                         &record.nsun,   &record.flir,
                         &record.pod};
    int16_t value = 100;
    for (int16_t* field : shorts) {
        *field = value++;
    }
    record.sunshadeLeftPos1 = 0.625;
    writeState(record);
    std::size_t from = host.trace().size();
    restoreCockpitState(readAircraftTitle(), false);

    std::vector<std::string> calls;
    for (const TraceEntry& entry : host.trace().calls("set_named_variable_value", from)) {
        calls.push_back(entry.note + "=" + entry.args[1]);
    }
    EXPECT_THAT(
        calls, ::testing::ElementsAre("onoff=100", "T663_Master_Battery_Switch=101", "cap10=102",
                                      "T663_Navlight_Switch=103", "Spare_5=104", "Spare_4=105",
                                      "Spare_2=106", "Spare=107", "Spare_1=108", "key_on=109",
                                      "DOORS=110", "WIRECUT=111", "PILOT=112", "HOOK=113",
                                      "sunshadeleftPos1=0.625", "NSUN=114", "FLIR=115", "POD=116"));
}

TEST(StateFilePathTest, FolderTitleAndExtensionWithinTheBuffer) {
    EXPECT_STREQ(stateFilePath("Vornal TK-247 Police").text,
                 "Vornal\\TK247\\Vornal TK-247 Police.qnst");
    EXPECT_STREQ(stateFilePath(" Mixed Case . ").text, "Vornal\\TK247\\ Mixed Case . .qnst");
    std::string longest(241, 'x');
    StatePath fits = stateFilePath(longest.c_str());
    EXPECT_TRUE(fits.valid);
    EXPECT_EQ(std::strlen(fits.text), 259u);
    const char* refused[] = {nullptr, "..\\..\\escape", "a/b", "C:stream", "x:y", "fine\\"};
    for (const char* title : refused) {
        EXPECT_FALSE(stateFilePath(title).valid) << (title ? title : "no title");
    }
    EXPECT_FALSE(stateFilePath(std::string(242, 'x').c_str()).valid);
}

}  // namespace
