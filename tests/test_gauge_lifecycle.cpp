// The gauge callback's lifecycle and the element routines, seen through the host's trace.
#include <gmock/gmock.h>

#include "call_lists.h"
#include "module_fixture.h"
#include "registry/cockpit_variable_table.h"

namespace {

using ::testing::ElementsAreArray;
using GaugeLifecycleTest = ModuleTest;

// The variables' names as the trace quotes them, in the table's order; only the ones looked up,
// or all of them.
std::vector<std::string> variableNames(bool lookedUpOnly) {
    // A row with a null id is left out when only the looked-up variables are wanted. The table's
    // order is kept, because ElementsAreArray compares order as well as content.
    std::vector<std::string> names;
    for (const CockpitVariableRow& variable : kCockpitVariables) {
        if (!lookedUpOnly || variable.id != nullptr) {
            names.push_back("\"" + std::string(variable.name) + "\"");
        }
    }
    return names;
}

// Both lists stand in the order in which the module asks the host. Their lengths, 4 and 9, appear
// again as plain numbers in the expected call counts below, so a name added here needs those
// counts changed too.
const std::vector<std::string> kUnits = {"\"bool\"", "\"feet\"", "\"millibars\"", "\"volts\""};
const std::vector<std::string> kSimulatorVariables = {
    "\"GENERAL ENG FUEL VALVE\"",
    "\"ELECTRICAL MASTER BATTERY\"",
    "\"LIGHT NAV\"",
    "\"GENERAL ENG MASTER ALTERNATOR\"",
    "\"LIGHT BEACON\"",
    "\"DECISION HEIGHT\"",
    "\"KOHLSMAN SETTING MB\"",
    "\"AVIONICS MASTER SWITCH\"",
    "\"ELECTRICAL MAIN BUS VOLTAGE\"",
};

// The start index is taken after newGauge and before the connect, so only the connect's own calls
// are compared. Arguments are checked service by service first; then the service names alone are
// checked as one sequence, which catches the right calls made in the wrong order.
TEST_F(GaugeLifecycleTest, ConnectCreatesTheObjectThatRegistersResolvesAndRestores) {
    GaugeInstance& gauge = newGauge();
    std::size_t from = host.trace().size();
    gauge.service(gauge_service::kConnect);

    EXPECT_NE(gauge.header().userData, nullptr);
    std::vector<std::string> registered = firstArgs("register_named_variable", from);
    EXPECT_THAT(registered, ElementsAreArray(variableNames(false)));
    ASSERT_FALSE(registered.empty());
    EXPECT_EQ(registered.front(), "\"SAVE\"");
    EXPECT_THAT(firstArgs("check_named_variable", from), ElementsAreArray(variableNames(true)));
    EXPECT_THAT(firstArgs("get_units_enum", from), ElementsAreArray(kUnits));
    EXPECT_THAT(firstArgs("get_aircraft_var_enum", from), ElementsAreArray(kSimulatorVariables));

    // All registrations first, then the variables' IDs, then units, then simulator variables.
    std::vector<std::string> services;
    for (std::size_t i = from; i < host.trace().size(); ++i) {
        services.push_back(host.trace().entries()[i].service);
    }
    std::vector<std::string> expected;
    expected.insert(expected.end(), kRegisteredVariables, "register_named_variable");
    expected.insert(expected.end(), kLookedUpVariables, "check_named_variable");
    expected.insert(expected.end(), 4, "get_units_enum");
    expected.insert(expected.end(), 9, "get_aircraft_var_enum");
    // Then the restore: the title, and the state file's (here: the defaults') variables.
    expected.insert(expected.end(), 1, "execute_calculator_code");
    expected.insert(expected.end(), kRestoredVariables, "set_named_variable_value");
    EXPECT_PRED_FORMAT2(SameCalls, expected, services);
    EXPECT_EQ(host.namedValue("SAVE"), 0.0) << "SAVE exists after registration";
}

// The fixture has initialised the module before the body starts, so the registration is already in
// the trace and the whole trace is searched for it, not a slice.
TEST_F(GaugeLifecycleTest, InitRegistersTheSaveHandlerAndDeinitRemovesIt) {
    std::vector<TraceEntry> registered = host.trace().calls("register_key_event_handler");
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_EQ(registered[0].args[1], "null");
    EXPECT_EQ(host.keyEventHandlerCount(), 1u);
    module->deinit();
    std::vector<TraceEntry> removed = host.trace().calls("unregister_key_event_handler");
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].args, registered[0].args) << "the same handler, the same user data";
    EXPECT_EQ(host.keyEventHandlerCount(), 0u);
    module.reset();
}

TEST_F(GaugeLifecycleTest, ServicesBeforeConnectOrAfterDisconnectDoNothing) {
    GaugeInstance& gauge = newGauge("gtn65");
    // 0, 7 and -1 stand for numbers outside the three named services. The start index is taken
    // anew in each round, so a failure points to the service that made the call and doesn't carry
    // over into later rounds.
    for (int32_t service : {gauge_service::kPostInstall, gauge_service::kPreInitialize,
                            gauge_service::kPreUpdate, 0, 7, -1}) {
        std::size_t from = host.trace().size();
        gauge.service(service);
        EXPECT_EQ(host.trace().size(), from) << "service " << service << " before connect";
        EXPECT_EQ(gauge.header().userData, nullptr);
    }
    gauge.service(gauge_service::kConnect);
    gauge.service(gauge_service::kDisconnect);
    for (int32_t service :
         {gauge_service::kPostInstall, gauge_service::kPreInitialize, gauge_service::kPreUpdate}) {
        std::size_t from = host.trace().size();
        gauge.service(service);
        EXPECT_EQ(host.trace().size(), from) << "service " << service << " after disconnect";
    }
    EXPECT_TRUE(host.sentKeyEvents().empty());
}

TEST_F(GaugeLifecycleTest, DisconnectWithNoObjectOnlyClearsTheWord) {
    GaugeInstance& gauge = newGauge();
    std::size_t from = host.trace().size();
    gauge.service(gauge_service::kDisconnect);
    EXPECT_EQ(gauge.header().userData, nullptr);
    EXPECT_EQ(host.trace().size(), from);
}

// first, firstEnd and second are positions in one growing trace. Each connect is a half-open slice
// of it: first to firstEnd, then second to the current size. As the disconnect adds no entry,
// second equals firstEnd.
TEST_F(GaugeLifecycleTest, ConnectDisconnectConnectRepeatsEverything) {
    GaugeInstance& gauge = newGauge();
    std::size_t first = host.trace().size();
    gauge.service(gauge_service::kConnect);
    std::size_t firstEnd = host.trace().size();
    gauge.service(gauge_service::kDisconnect);
    EXPECT_EQ(gauge.header().userData, nullptr);
    EXPECT_EQ(host.trace().size(), firstEnd) << "destroying the object asks nothing of the host";
    std::size_t second = host.trace().size();
    gauge.service(gauge_service::kConnect);
    EXPECT_NE(gauge.header().userData, nullptr);

    // Whole formatted entries are compared, not just service names, so a second connect making the
    // same calls with other arguments fails too.
    auto calls = [&](std::size_t begin, std::size_t end) {
        std::vector<std::string> lines;
        for (std::size_t i = begin; i < end; ++i) {
            lines.push_back(formatTraceEntry(host.trace().entries()[i]));
        }
        return lines;
    };
    EXPECT_PRED_FORMAT2(SameCalls, calls(first, firstEnd), calls(second, host.trace().size()));
    // Two equal slices would also pass if both connects did nothing, so the length is checked as
    // well: registrations, lookups, 4 units, 9 simulator variables, 1 title read and the restored
    // values.
    EXPECT_EQ(firstEnd - first,
              kRegisteredVariables + kLookedUpVariables + 4u + 9u + 1u + kRestoredVariables);
}

TEST_F(GaugeLifecycleTest, EachInstanceHasItsOwnObject) {
    GaugeInstance& left = newGauge("gtn65");
    GaugeInstance& right = newGauge("mstar");
    // Both objects must exist at the same time for the comparison to mean anything; after a
    // disconnect the allocator could give the next object the same address.
    left.service(gauge_service::kConnect);
    right.service(gauge_service::kConnect);
    ASSERT_NE(left.header().userData, nullptr);
    ASSERT_NE(right.header().userData, nullptr);
    EXPECT_NE(left.header().userData, right.header().userData);

    left.service(gauge_service::kDisconnect);
    EXPECT_EQ(left.header().userData, nullptr);
    EXPECT_NE(right.header().userData, nullptr) << "the other instance keeps its object";
    EXPECT_EQ(module->gauge("STF")->userData, nullptr) << "the module's own header is untouched";
}

TEST_F(GaugeLifecycleTest, ElementRoutinesPassTheModulesFirstElementAndTheValue) {
    GaugeInstance& one = newGauge();
    GaugeInstance& two = newGauge();
    // Only the first gauge is connected. The second goes through the same routines unconnected and
    // must give the same lines, so the routines don't depend on a gauge object.
    one.service(gauge_service::kConnect);
    std::size_t from = host.trace().size();
    for (GaugeInstance* gauge : {&one, &two}) {
        gauge->query();
        // 0xDEADBEEF is 3735928559 and has its top bit set. Treated as a signed 32-bit value it
        // would print as -559038737, so the expected line shows that it is passed on unsigned.
        gauge->install(0xDEADBEEF);
        gauge->initialize();
        gauge->update();
        gauge->generate(7);
        gauge->draw();
        gauge->kill();
    }
    std::vector<std::string> lines;
    for (std::size_t i = from; i < host.trace().size(); ++i) {
        lines.push_back(formatTraceEntry(host.trace().entries()[i]));
    }
    const std::vector<std::string> once = {
        "element_list_query(STF.element[0])",
        "element_list_install(STF.element[0], 3735928559)",
        "element_list_initialize(STF.element[0])",
        "element_list_update(STF.element[0])",
        "element_list_generate(STF.element[0], 7)",
        "element_list_plot(STF.element[0])",
        "element_list_kill(STF.element[0])",
    };
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(lines, twice);
}

TEST_F(GaugeLifecycleTest, ASecondConnectIsRefusedAndTheFirstObjectStays) {
    GaugeInstance& gauge = newGauge();
    ASSERT_TRUE(gauge.connect());
    void* first = gauge.header().userData;
    std::size_t from = host.trace().size();
    EXPECT_FALSE(gauge.connect());
    // The refusal holds for the plain service call too. A second object stored in userData would
    // overwrite the pointer to the first.
    EXPECT_FALSE(gauge.service(gauge_service::kConnect));
    EXPECT_EQ(gauge.header().userData, first) << "service 14 was not sent again";
    EXPECT_EQ(host.trace().size(), from);

    gauge.disconnect();
    EXPECT_TRUE(gauge.connect()) << "after a disconnect the gauge connects again";
    EXPECT_NE(gauge.header().userData, nullptr);
}

// Every gauge service the module hears, and whether its key handler (which deinit removes) was
// still registered at that moment.
struct HeardService {
    int32_t service;
    std::size_t keyHandlers;
};
// These are globals because the callback is a plain function with a fixed signature and can't
// carry a test's state. The list outlives a test, so SetUp empties it.
std::vector<HeardService> heard;
GaugeCallbackRoutine moduleCallback = nullptr;
const PanelHost* listeningHost = nullptr;

// Notes the service before passing it on, so the handler count is the one at the moment of
// arrival, not after the module has reacted. The arguments go on unchanged, so a listened gauge
// connects and disconnects as usual.
void QN_STDCALL listeningCallback(GaugeHeader* header, int32_t service, uintptr_t extra) {
    heard.push_back({service, listeningHost->keyEventHandlerCount()});
    moduleCallback(header, service, extra);
}

class GaugeUnloadTest : public ModuleTest {
  protected:
    // Saves the module's routine, then swaps the callback in this instance's header. One saved
    // pointer serves all listened gauges, so they must share one routine; saving a header that
    // already held listeningCallback would make it call itself without end.
    GaugeInstance& listenedGauge() {
        GaugeInstance& gauge = newGauge();
        moduleCallback = gauge.header().callback;
        gauge.header().callback = listeningCallback;
        return gauge;
    }
    void SetUp() override {
        ModuleTest::SetUp();
        heard.clear();
        listeningHost = &host;
    }
};

TEST_F(GaugeUnloadTest, UnloadDisconnectsEveryConnectedGaugeBeforeDeinit) {
    GaugeInstance& left = listenedGauge();
    GaugeInstance& right = listenedGauge();
    GaugeInstance& idle = listenedGauge();
    left.connect();
    right.connect();
    // Drops what was heard during the two connects, so the count after the unload covers the
    // unload alone.
    heard.clear();

    module->unload();
    EXPECT_EQ(left.header().userData, nullptr);
    EXPECT_EQ(right.header().userData, nullptr);
    ASSERT_EQ(heard.size(), 2u) << "one disconnect each, none for the gauge never connected";
    for (const HeardService& each : heard) {
        EXPECT_EQ(each.service, gauge_service::kDisconnect);
        EXPECT_EQ(each.keyHandlers, 1u) << "deinit has not run yet";
    }
    EXPECT_EQ(host.trace().calls("unregister_key_event_handler").size(), 1u);
    EXPECT_EQ(host.keyEventHandlerCount(), 0u);
    EXPECT_FALSE(module->isLoaded());
    EXPECT_FALSE(left.isConnected());
    EXPECT_FALSE(idle.isConnected());
}

TEST_F(GaugeUnloadTest, AGaugeThatGoesAwayWhileConnectedIsDisconnectedFirst) {
    // No reference is kept, since clearing gauges destroys the instance; the list of heard
    // services lives outside it and can still be read.
    listenedGauge().connect();
    heard.clear();
    gauges.clear();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].service, gauge_service::kDisconnect);
}

using GaugeUnloadDeathTest = GaugeUnloadTest;

TEST_F(GaugeUnloadDeathTest, AGaugeOfAnUnloadedModuleTakesNoService) {
    GaugeInstance& gauge = newGauge();
    module->unload();
    // EXPECT_EXIT runs its statement in a child process, so the exit with code 3 doesn't end this
    // test and the second call can be tried on the same gauge.
    EXPECT_EXIT(gauge.service(gauge_service::kPreUpdate), ::testing::ExitedWithCode(3),
                "module that is unloaded");
    EXPECT_EXIT(gauge.update(), ::testing::ExitedWithCode(3), "module that is unloaded");
}

TEST_F(GaugeLifecycleTest, TheTitleIsAskedForAsTextOnly) {
    host.setTitle("TK-247");
    GaugeInstance& gauge = newGauge();
    gauge.connect();
    // This event makes the module save, which reads the title a second time; the first read came
    // from the connect.
    host.raiseKeyEvent(65575, 0);
    std::vector<TraceEntry> reads;
    for (const TraceEntry& call : host.trace().calls("execute_calculator_code")) {
        if (call.args[0] == "\"(A:TITLE, String)\"") {
            reads.push_back(call);
        }
    }
    ASSERT_EQ(reads.size(), 2u) << "one read to restore, one to save";
    for (const TraceEntry& read : reads) {
        EXPECT_EQ(read.args,
                  (std::vector<std::string>{"\"(A:TITLE, String)\"", "null", "null", "string"}));
    }
}

}  // namespace
