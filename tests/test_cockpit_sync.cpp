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

#include "cockpit_sync_fixture.h"
#include "gauge_services/cockpit_sync.h"
#include "host/panel_host.h"
#include "module/exported_records.h"
#include "module/gauge_entry.h"
#include "module/gauge_object.h"
#include "registry/cockpit_state.h"
#include "registry/cockpit_variables.h"
#include "state_file/state_file.h"
#include "state_format/state_record.h"
#include "working_folder.h"

namespace {

using ::testing::ElementsAre;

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
