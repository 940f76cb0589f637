// The gauge's services with the module's code linked in: the element walk, the pre-update
// schedule and the restore after the simulation's start, which only the simulation's start can
// ask for, reached here by raising its flag.
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "cockpit/cockpit_state.h"
#include "cockpit/cockpit_sync.h"
#include "cockpit/cockpit_variables.h"
#include "cockpit/state_file.h"
#include "cockpit/state_record.h"
#include "controls/connection.h"
#include "host/panel_host.h"
#include "module/exported_records.h"
#include "module/gauge_entry.h"
#include "module/gauge_object.h"
#include "working_folder.h"

namespace {

using ::testing::ElementsAre;
using Keys = std::vector<std::pair<uint32_t, uint32_t>>;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const char kStatePath[] = "Vornal/TK247/TK-247 Sync.qnst";

class CockpitSyncTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ImportTable.serviceTable = host.serviceTable();
        startModuleLifetime();
    }

    void TearDown() override {
        disconnect();
        ImportTable.serviceTable = nullptr;
    }

    void disconnect() {
        if (gauge != nullptr) {
            gaugeCallback(&header, gauge_service::kDisconnect, 0);
            gauge = nullptr;
        }
    }

    // What a fresh load of the library gives: the module-wide state at zero, then a new gauge
    // object, which registers the variables and restores the file.
    void startModuleLifetime() {
        disconnect();
        initCount = 0;
        updateTick = 0;
        restorePending = 0;
        saveToggle = 0;
        systemSnapshot = SystemSnapshot{};
        host.setTitle("TK-247 Sync");
        gaugeCallback(&header, gauge_service::kConnect, 0);
        gauge = static_cast<QN_247_STF*>(header.userData);
        ASSERT_NE(gauge, nullptr);
    }

    void service(int32_t number, int times = 1) {
        for (int i = 0; i < times; ++i) {
            gaugeCallback(&header, number, 0);
        }
    }

    void writeState(const StateRecord& record) {
        std::ofstream file(kStatePath, std::ios::binary);
        file.write(reinterpret_cast<const char*>(&record), sizeof record);
    }

    static StateRecord switchesOff(int16_t toggle) {
        StateRecord record = freshStateRecord(toggle);
        record.masterBatterySwitch = 1;
        record.navlightSwitch = 1;
        record.keyOn = 1;
        return record;
    }

    int16_t savedToggle() const {
        StateRecord record{};
        std::ifstream file(kStatePath, std::ios::binary);
        file.read(reinterpret_cast<char*>(&record), sizeof record);
        return file ? record.saveToggle : int16_t{-1000};
    }

    Keys keysSince(std::size_t from) const {
        Keys keys;
        for (std::size_t i = from; i < host.sentKeyEvents().size(); ++i) {
            keys.emplace_back(host.sentKeyEvents()[i].event, host.sentKeyEvents()[i].value);
        }
        return keys;
    }

    std::size_t countSince(const std::string& name, std::size_t from) const {
        return host.trace().calls(name, from).size();
    }

    // The simulator and cockpit reads from `from` on, in order: "NAME in UNITS" for a simulator
    // variable, the variable's name for a cockpit variable.
    std::vector<std::string> readsSince(std::size_t from) const {
        std::vector<std::string> reads;
        for (std::size_t i = from; i < host.trace().size(); ++i) {
            const TraceEntry& entry = host.trace().entries()[i];
            if (entry.service == "aircraft_varget" || entry.service == "get_named_variable_value") {
                reads.push_back(entry.note);
            }
        }
        return reads;
    }

    WorkingFolder workingFolder{"cockpit-sync-test"};
    PanelHost host;
    GaugeHeader header{};
    QN_247_STF* gauge = nullptr;  // made by the gauge callback's connect
};

struct Chain {
    StaticImageElement records[3]{};
    ElementHeader* nextOf[3][2]{};
    ElementHeader* first = &records[0].header;

    // `length` elements, each the successor of the one before; `emptyListAtEnd`: the last one has
    // a successor list whose first entry is null rather than none.
    Chain(std::size_t length, const uint32_t (&words)[3], bool emptyListAtEnd) {
        for (std::size_t i = 0; i < 3; ++i) {
            records[i].imageData[kImageDataWordAtOffset80] = words[i];
            if (i + 1 < length) {
                nextOf[i][0] = &records[i + 1].header;
                records[i].header.successors = nextOf[i];
            } else if (i + 1 == length && emptyListAtEnd) {
                records[i].header.successors = nextOf[i];
            }
        }
    }
};

TEST_F(CockpitSyncTest, PostInstallWalksTheChainAndOnlyTheFirstElementsImageWordCounts) {
    const struct {
        std::size_t length;
        uint32_t words[3];
        bool emptyListAtEnd;
        bool remembered;
    } cases[] = {
        {3, {5, 0, 0}, false, true},  {3, {0, 7, 7}, false, false},
        {3, {1, 1, 1}, true, true},   {1, {9, 9, 9}, true, true},
        {1, {0, 9, 9}, false, false}, {2, {0xFFFFFFFF, 0, 0}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " elements, first word " +
                     std::to_string(c.words[0]));
        Chain chain(c.length, c.words, c.emptyListAtEnd);
        header.elementList = &chain.first;
        header.parameters = "gtn75";
        ElementHeader stale{};
        appendElement(gauge->elements, &stale);
        gauge->rememberedElement = &stale;
        host.setNamedValue("F175", 0.0);

        service(gauge_service::kPostInstall);
        std::vector<ElementHeader*> walked(gauge->elements.items,
                                           gauge->elements.items + gauge->elements.count);
        std::vector<ElementHeader*> expected;
        for (std::size_t i = 0; i < c.length; ++i) {
            expected.push_back(&chain.records[i].header);
        }
        EXPECT_EQ(walked, expected);
        EXPECT_EQ(gauge->rememberedElement, c.remembered ? chain.first : nullptr);
        EXPECT_EQ(host.namedValue("F175"), c.remembered ? 1.0 : 0.0);
    }
}

TEST_F(CockpitSyncTest, PostInstallSetsTheOptionsInTheirOrderAndOnlyTo1) {
    Chain chain(1, {1, 0, 0}, false);
    header.elementList = &chain.first;
    header.parameters = "gtn765";
    host.setNamedValue("F165", -4.0);
    std::size_t from = host.trace().size();
    service(gauge_service::kPostInstall);
    std::vector<std::string> sets;
    for (const TraceEntry& entry : host.trace().calls("set_named_variable_value", from)) {
        sets.push_back(entry.note + "=" + entry.args[1]);
    }
    EXPECT_THAT(sets, ElementsAre("F165=1", "F175=1"));
    EXPECT_EQ(host.trace().size() - from, 2u);
}

TEST_F(CockpitSyncTest, PostInstallOnAHeaderWithoutElementsOnlyForgetsTheOldOnes) {
    ElementHeader* none = nullptr;
    for (ElementHeader** list : {static_cast<ElementHeader**>(nullptr), &none}) {
        header.elementList = list;
        header.parameters = "gtn765";
        ElementHeader stale{};
        appendElement(gauge->elements, &stale);
        gauge->rememberedElement = &stale;
        std::size_t from = host.trace().size();
        service(gauge_service::kPostInstall);
        EXPECT_EQ(gauge->elements.count, 0u);
        EXPECT_EQ(gauge->rememberedElement, nullptr);
        EXPECT_EQ(host.trace().size(), from) << "no panel service at all";
    }
}

TEST_F(CockpitSyncTest, AvionicsMasterValueIsTheLow32BitsOfTheTruncatedKey) {
    const struct {
        double keyOn;
        uint32_t sent;
    } cases[] = {
        {1.0, 1},
        {-1.0, 4294967295u},
        {0.5, 0},
        {-0.5, 0},
        {-2.7, 4294967294u},
        {4294967299.0, 3},  // 2^32 + 3: only the low 32 bits
        {kNaN, 0},
        {1e30, 4294967295u},  // saturates at the 64-bit bound, whose low bits are all
                              // ones
        {-1e30, 0},           // the 64-bit lowest value has low bits all zero
    };
    for (const auto& c : cases) {
        EXPECT_EQ(avionicsMasterValue(c.keyOn), c.sent) << c.keyOn;
    }
}

// Which pre-updates of the module lifetime compared the switches with the simulator.
TEST_F(CockpitSyncTest, PeriodicCheckComesOnPreUpdate71AndEvery70thAfterIt) {
    service(gauge_service::kPreInitialize);
    std::vector<int> checked;
    int16_t highest = 0;
    for (int number = 1; number <= 290; ++number) {
        std::size_t from = host.trace().size();
        service(gauge_service::kPreUpdate);
        if (countSince("get_named_variable_value", from) > 0) {
            checked.push_back(number);
            EXPECT_EQ(countSince("aircraft_varget", from), 7u)
                << "snapshot, four systems and the bus";
            EXPECT_EQ(countSince("get_named_variable_value", from), 4u);
        } else {
            EXPECT_EQ(countSince("aircraft_varget", from), 3u) << "the snapshot and the bus";
            EXPECT_EQ(host.trace().size() - from, 3u) << number << ": the snapshot and the bus";
        }
        highest = std::max(highest, updateTick);
        EXPECT_GE(updateTick, 1);
    }
    EXPECT_THAT(checked, ElementsAre(71, 141, 211, 281));
    EXPECT_EQ(highest, 70);
}

TEST_F(CockpitSyncTest, StartBeforePreInitialiseWaitsForItAndForTick69) {
    restorePending = 1;
    service(gauge_service::kPreUpdate, 100);
    EXPECT_EQ(initCount, 0u);
    EXPECT_EQ(restorePending, 1);
    // The check on pre-update 71 set the tick back: it stands at 30, and 39 more bring it to 69.
    service(gauge_service::kPreInitialize);
    ASSERT_EQ(updateTick, 30);
    service(gauge_service::kPreUpdate, 39);
    EXPECT_EQ(updateTick, 69);
    EXPECT_EQ(initCount, 1u);
    std::size_t from = host.trace().size();
    service(gauge_service::kPreUpdate);
    EXPECT_EQ(initCount, 2u);
    EXPECT_EQ(restorePending, 0);
    EXPECT_EQ(countSince("get_named_variable_value", from), 1u) << "onoff only: no check at 69";
    // Done for the module lifetime: a later start is never consumed.
    restorePending = 1;
    service(gauge_service::kPreUpdate, 200);
    EXPECT_EQ(initCount, 2u);
    EXPECT_EQ(restorePending, 1);
}

TEST_F(CockpitSyncTest, RestoreAtTick70IsFollowedBySnapshotAndCheckInTheSameCall) {
    host.setSimVar("GENERAL ENG FUEL VALVE", "bool", 1, 1.0);
    service(gauge_service::kPreInitialize);
    service(gauge_service::kPreUpdate, 70);
    ASSERT_EQ(updateTick, 70);
    ASSERT_EQ(initCount, 1u);
    restorePending = 1;
    std::size_t from = host.trace().size();
    service(gauge_service::kPreUpdate);
    std::vector<std::string> order;
    for (std::size_t i = from; i < host.trace().size(); ++i) {
        const TraceEntry& entry = host.trace().entries()[i];
        if (entry.service == "aircraft_varget") {
            order.push_back(entry.note);
        } else if (entry.service == "execute_calculator_code") {
            order.push_back(entry.args[0] == "\"(A:TITLE, String)\"" ? "title" : "bus");
        }
    }
    // The restore with key events reads alternator and beacon, then the fuel valve; the snapshot
    // follows, then the check's four systems, and last the bus, as a simulator variable.
    EXPECT_THAT(
        order,
        ElementsAre("title", "GENERAL ENG MASTER ALTERNATOR in bool", "LIGHT BEACON in bool",
                    "GENERAL ENG FUEL VALVE in bool", "DECISION HEIGHT in feet",
                    "KOHLSMAN SETTING MB in millibars", "GENERAL ENG FUEL VALVE in bool",
                    "LIGHT NAV in bool", "ELECTRICAL MASTER BATTERY in bool",
                    "AVIONICS MASTER SWITCH in bool", "ELECTRICAL MAIN BUS VOLTAGE in volts"));
    EXPECT_EQ(updateTick, 1);
    EXPECT_EQ(initCount, 2u);
    EXPECT_EQ(restorePending, 0);
}

// Wherever a cockpit switch is compared with the simulator, the simulator's system is read first
// and then the switch: the fuel valve before `onoff`, the master battery before its switch, the
// nav light before its switch, the avionics master before `key_on`.
TEST_F(CockpitSyncTest, EachPairReadsTheSimulatorFirstAndThenTheCockpitSwitch) {
    const struct {
        const char* where;
        bool atPreInitialise;  // otherwise the pre-update after `preUpdatesBefore`
        int preUpdatesBefore;
        uint8_t started;
        std::vector<std::string> reads;
    } cases[] = {
        {"pre-initialise",
         true,
         0,
         0,
         {"GENERAL ENG FUEL VALVE in bool", "onoff", "ELECTRICAL MASTER BATTERY in bool",
          "T663_Master_Battery_Switch", "key_on"}},
        {"restore after the start",
         false,
         69,
         1,
         {"GENERAL ENG MASTER ALTERNATOR in bool", "LIGHT BEACON in bool",
          "GENERAL ENG FUEL VALVE in bool", "onoff", "DECISION HEIGHT in feet",
          "KOHLSMAN SETTING MB in millibars", "ELECTRICAL MAIN BUS VOLTAGE in volts"}},
        {"periodic check",
         false,
         70,
         0,
         {"DECISION HEIGHT in feet", "KOHLSMAN SETTING MB in millibars",
          "GENERAL ENG FUEL VALVE in bool", "onoff", "LIGHT NAV in bool", "T663_Navlight_Switch",
          "ELECTRICAL MASTER BATTERY in bool", "T663_Master_Battery_Switch",
          "AVIONICS MASTER SWITCH in bool", "key_on", "ELECTRICAL MAIN BUS VOLTAGE in volts"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        startModuleLifetime();
        std::size_t from = host.trace().size();
        service(gauge_service::kPreInitialize);
        if (!c.atPreInitialise) {
            service(gauge_service::kPreUpdate, c.preUpdatesBefore);
            restorePending = c.started;
            from = host.trace().size();
            service(gauge_service::kPreUpdate);
        }
        EXPECT_EQ(readsSince(from), c.reads);
    }
}

TEST_F(CockpitSyncTest, RestoreAfterStartShutsAnOpenValveButOpensNone) {
    const struct {
        int16_t onOff;
        double valve;
        Keys valveKeys;
    } cases[] = {
        {0, 1.0, {{66494, 0}, {65767, 0}, {65773, 0}}},
        {0, kNaN, {{66494, 0}, {65767, 0}, {65773, 0}}},
        {0, 0.0, {}},
        {0, -0.0, {}},
        {1, 0.0, {}},
        {1, 1.0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.onOff) + " / " + std::to_string(c.valve));
        StateRecord record = switchesOff(5);  // a toggle that nothing here changes
        record.onOff = c.onOff;
        writeState(record);
        startModuleLifetime();
        service(gauge_service::kPreInitialize);
        host.setSimVar("GENERAL ENG FUEL VALVE", "bool", 1, c.valve);
        service(gauge_service::kPreUpdate, 69);
        restorePending = 1;
        std::size_t from = host.sentKeyEvents().size();
        service(gauge_service::kPreUpdate);
        Keys keys = keysSince(from);
        // The restore's own events come first: 66074 and 66488 (alternator and beacon are off
        // in the file and in the simulator).
        ASSERT_EQ(keys.size(), 2u + c.valveKeys.size());
        EXPECT_EQ(Keys(keys.begin() + 2, keys.end()), c.valveKeys);
        EXPECT_EQ(initCount, 2u);
    }
}

// One cycle: 0 -> 1 after the start of one module lifetime, 1 -> 2 at the next pre-initialise,
// 2 -> 0 after that lifetime's start, each with a save; 66512 only at the first step.
TEST_F(CockpitSyncTest, SaveToggleCycleSpansTwoModuleLifetimes) {
    writeState(switchesOff(0));
    startModuleLifetime();
    service(gauge_service::kPreInitialize);
    EXPECT_EQ(saveToggle, 0);
    EXPECT_EQ(savedToggle(), 0);
    restorePending = 1;
    service(gauge_service::kPreUpdate, 69);
    std::size_t from = host.sentKeyEvents().size();
    std::size_t trace = host.trace().size();
    service(gauge_service::kPreUpdate);
    EXPECT_EQ(saveToggle, 1);
    EXPECT_EQ(savedToggle(), 1);
    ASSERT_FALSE(keysSince(from).empty());
    EXPECT_EQ(keysSince(from).back(), (std::pair<uint32_t, uint32_t>{66512, 0}));
    // Sent once the file holds the 1: after the save's sunshade read, before the snapshot (two
    // reads) and the bus read.
    ASSERT_GE(host.trace().size(), 5u);
    EXPECT_EQ(host.trace().entries()[host.trace().size() - 5].service, "get_named_variable_value");
    EXPECT_EQ(host.trace().entries()[host.trace().size() - 4].service, "trigger_key_event");
    EXPECT_EQ(countSince("get_named_variable_value", trace), 2u)
        << "onoff, and the save's sunshade";

    // The same lifetime never takes it further.
    service(gauge_service::kPreInitialize);
    service(gauge_service::kPreUpdate, 300);
    EXPECT_EQ(savedToggle(), 1);

    startModuleLifetime();
    EXPECT_EQ(saveToggle, 1) << "the new object's restore loads it";
    from = host.sentKeyEvents().size();
    service(gauge_service::kPreInitialize);
    EXPECT_EQ(saveToggle, 2);
    EXPECT_EQ(savedToggle(), 2);
    restorePending = 1;
    service(gauge_service::kPreUpdate, 70);
    EXPECT_EQ(saveToggle, 0);
    EXPECT_EQ(savedToggle(), 0);
    for (const auto& key : keysSince(from)) {
        EXPECT_NE(key.first, 66512u);
    }
}

TEST_F(CockpitSyncTest, SaveToggleWaitsWhileTheEngineSwitchIsOn) {
    const struct {
        int16_t toggle;
        bool atPreInitialise;
    } cases[] = {{1, true}, {0, false}, {2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toggle);
        StateRecord record = switchesOff(c.toggle);
        record.onOff = 1;
        writeState(record);
        startModuleLifetime();
        service(gauge_service::kPreInitialize);
        restorePending = 1;
        std::size_t from = host.sentKeyEvents().size();
        service(gauge_service::kPreUpdate, 70);
        EXPECT_EQ(saveToggle, c.toggle);
        EXPECT_EQ(savedToggle(), c.toggle);
        for (const auto& key : keysSince(from)) {
            EXPECT_NE(key.first, 66512u);
        }
    }
    // Switched off, the next lifetime takes the waiting 1 on.
    StateRecord record = switchesOff(1);
    writeState(record);
    startModuleLifetime();
    service(gauge_service::kPreInitialize);
    EXPECT_EQ(savedToggle(), 2);
}

// One lifetime with the engine switch off: the first pre-initialise and the restore after the
// start each take their step, a 0 that became 1 waits for the next lifetime, and a value outside
// the cycle is never changed and written back as it was by every save.
TEST_F(CockpitSyncTest, SaveToggleStepsOfOneLifetimeAndValuesOutsideTheCycle) {
    const struct {
        int16_t fromFile;
        int16_t afterPreInitialise;
        int16_t afterStart;
    } cases[] = {
        {0, 0, 1}, {1, 2, 0}, {2, 2, 0}, {3, 3, 3}, {-1, -1, -1}, {32767, 32767, 32767},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fromFile);
        writeState(switchesOff(c.fromFile));
        startModuleLifetime();
        service(gauge_service::kPreInitialize);
        EXPECT_EQ(savedToggle(), c.afterPreInitialise);
        restorePending = 1;
        service(gauge_service::kPreUpdate, 70);
        EXPECT_EQ(saveToggle, c.afterStart);
        EXPECT_EQ(savedToggle(), c.afterStart);
        saveCockpitState(readAircraftTitle());
        EXPECT_EQ(savedToggle(), c.afterStart);
    }
}

}  // namespace

namespace {

// With the connection open, so that the force trim's centres exist for the bus test to clear.
class TrimCentresTest : public CockpitSyncTest {
  protected:
    void SetUp() override {
        CockpitSyncTest::SetUp();
        openConnection();
        ASSERT_NE(connectionState, nullptr);
    }
    void TearDown() override {
        closeConnection();
        CockpitSyncTest::TearDown();
    }

    // The simulator-variable reads from `from` on, as "NAME in UNITS, index N".
    std::vector<std::string> simulatorReadsSince(std::size_t from) const {
        std::vector<std::string> reads;
        for (const TraceEntry& entry : host.trace().calls("aircraft_varget", from)) {
            reads.push_back(entry.note + ", index " + entry.args[2]);
        }
        return reads;
    }
};

// An ordinary pre-update asks for the snapshot's two values and then the main bus, all three as
// simulator variables and nothing else. The bus test goes by the simulator variable alone: at
// 28 V the centres stay, even though the bus's calculator code, which the force trim's own
// operations use, answers without writing a number.
TEST_F(TrimCentresTest, AnOrdinaryPreUpdateReadsTheSnapshotAndThenTheBusAsASimulatorVariable) {
    host.setSimVar("ELECTRICAL MAIN BUS VOLTAGE", "volts", 0, 28.0);
    host.setBusVoltageUnwritten(true);
    TrimState& trim = connectionState->trimState;
    trim.pitchCentre = 0.25;
    trim.rollCentre = -0.5;
    std::size_t from = host.trace().size();
    service(gauge_service::kPreUpdate);
    EXPECT_THAT(
        simulatorReadsSince(from),
        ElementsAre("DECISION HEIGHT in feet, index 0", "KOHLSMAN SETTING MB in millibars, index 0",
                    "ELECTRICAL MAIN BUS VOLTAGE in volts, index 0"));
    EXPECT_EQ(host.trace().size() - from, 3u) << "no other call";
    EXPECT_EQ(trim.pitchCentre, 0.25);
    EXPECT_EQ(trim.rollCentre, -0.5);
}

struct BusCase {
    const char* name;
    double volts;
    bool unwritten;  // the panel system answers the bus's calculator code without its number
    bool clears;
};

// Only a main bus variable that reads exactly zero has no power; what the bus's calculator code
// answers does not count here.
const BusCase kBusCases[] = {
    {"zero", 0.0, false, true},
    {"negative zero", -0.0, false, true},
    {"calculator code left unwritten", 28.0, true, false},
    {"negative", -12.0, false, false},
    {"tiny", 1e-300, false, false},
    {"smallest denormal", 5e-324, false, false},
    {"NaN", kNaN, false, false},
    {"powered", 28.0, false, false},
};

void PrintTo(const BusCase& bus, std::ostream* out) {
    *out << bus.name;
}

class BusTest : public TrimCentresTest, public ::testing::WithParamInterface<BusCase> {};

TEST_P(BusTest, EveryPreUpdateClearsBothTrimCentresOnlyWhileTheBusHasNoPower) {
    const BusCase& bus = GetParam();
    host.setSimVar("ELECTRICAL MAIN BUS VOLTAGE", "volts", 0, bus.volts);
    host.setBusVoltageUnwritten(bus.unwritten);
    TrimState& trim = connectionState->trimState;
    // A trim release in progress, with the outputs held since it began.
    TrimState before;
    before.pitchCentre = 0.25;
    before.rollCentre = -0.5;
    before.pitchOutput = 4095;
    before.rollOutput = -300;
    before.trimReleased = true;
    before.pitchStick = 4000;
    before.rollStick = -2000;
    // The 71st pre-update also runs the periodic check: the bus test comes after it as well.
    for (int tick : {1, 71}) {
        SCOPED_TRACE("pre-update " + std::to_string(tick));
        trim = before;
        std::size_t from = host.trace().size();
        service(gauge_service::kPreUpdate, tick == 1 ? 1 : 70);
        EXPECT_EQ(trim.pitchCentre, bus.clears ? 0.0 : 0.25);
        EXPECT_EQ(trim.rollCentre, bus.clears ? 0.0 : -0.5);
        // Nothing but the centres changes: the release stays in progress.
        EXPECT_EQ(trim.trimStep, before.trimStep);
        EXPECT_EQ(trim.pitchOutput, before.pitchOutput);
        EXPECT_EQ(trim.rollOutput, before.rollOutput);
        EXPECT_EQ(trim.trimReleased, before.trimReleased);
        EXPECT_EQ(trim.pitchStick, before.pitchStick);
        EXPECT_EQ(trim.rollStick, before.rollStick);
        std::vector<std::string> reads = simulatorReadsSince(from);
        EXPECT_EQ(
            std::count(reads.begin(), reads.end(), "ELECTRICAL MAIN BUS VOLTAGE in volts, index 0"),
            tick == 1 ? 1 : 70)
            << "one bus read a pre-update";
        EXPECT_EQ(countSince("execute_calculator_code", from), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Voltages, BusTest, ::testing::ValuesIn(kBusCases),
                         [](const ::testing::TestParamInfo<BusCase>& busCase) {
                             std::string name = busCase.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

}  // namespace
