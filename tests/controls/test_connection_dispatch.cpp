// The connection with the module's code linked in and the stand-in SimConnect behind it: the
// open and its one dispatch registration, the configuration the open message runs, the settings
// file's button, and the messages the routine ignores (the routing of each client event by its
// ID: test_event_routes.cpp).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "controls/connection_dispatch.h"
#include "controls/connection_state.h"
#include "controls/trim_release_binding.h"
#include "host/panel_host.h"
#include "host/simconnect/stand_in_observer.h"
#include "module/exported_records.h"
#include "module/gauge_entry.h"
#include "registry/cockpit_state.h"
#include "tests/controls/connection_fixture.h"
#include "working_folder.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The trace is compared from its first entry, so an added or reordered call during moduleInit
// fails here. The dispatch registration needs the handle that the open returns, hence its place
// after it.
TEST_F(ConnectionDispatchTest, InitOpensAndRegistersTheDispatchRoutineOnceAfterTheOpen) {
    moduleInit();
    EXPECT_THAT(callsFrom(0),
                ElementsAre("register_key_event_handler(key handler 1, null)",
                            "SimConnect_Open(set, \"QN_247_STF\", null, 0, null, 0) -> 0",
                            "SimConnect_CallDispatch(connection 1, set, null) -> 0"));
    EXPECT_EQ(connectionHandle, reinterpret_cast<simconnect::Handle>(1));
    // Later messages call no dispatch registration again.
    standInDeliverMessages();
    standInRaiseSystemEvent("SimStart");
    standInDeliverMessages();
    EXPECT_EQ(host.trace().calls("SimConnect_CallDispatch").size(), 1u);
}

// A refused open still leaves connectionState allocated, so moduleDeinit has to cope with records
// that have no connection. The test deinitialises by itself to look at the trace afterwards;
// TearDown then finds connectionState null and does not do it twice.
TEST_F(ConnectionDispatchTest, AFailedOpenLeavesTheRecordsAndNothingToDispatchOrClose) {
    standInRefuseOpens(true);
    moduleInit();
    EXPECT_NE(connectionState, nullptr);
    EXPECT_EQ(connectionHandle, nullptr);
    EXPECT_THAT(host.trace().calls("SimConnect_CallDispatch"), IsEmpty());
    // No messages are delivered after this event: with nothing mapped, the value must reach the
    // elevator directly.
    standInRaiseSimEvent("AXIS_ELEVATOR_SET", 4000);
    int32_t elevator = 0;
    standInControl("elevator", &elevator);
    EXPECT_EQ(elevator, 4000) << "the simulator handles its axis itself";
    moduleDeinit();
    EXPECT_THAT(host.trace().calls("SimConnect_Close"), IsEmpty());
    EXPECT_EQ(connectionState, nullptr);
}

TEST_F(ConnectionDispatchTest, DeinitClosesAndTheNextInitOpensANewConnection) {
    configured();
    moduleDeinit();
    EXPECT_THAT(host.trace().calls("SimConnect_Close")[0].args, ElementsAre("connection 1"));
    EXPECT_EQ(connectionHandle, nullptr);
    moduleInit();
    EXPECT_EQ(connectionHandle, reinterpret_cast<simconnect::Handle>(2));
    // One registration per connection makes two in all. The second connection is left open for
    // TearDown to close.
    EXPECT_EQ(host.trace().calls("SimConnect_CallDispatch").size(), 2u);
}

// What the open message makes the module call: the subscription to the start, then the eleven
// steps of the configuration.
std::vector<std::string> openMessageCalls() {
    // The handle is fixed as connection 1, so the list holds only for the first connection opened
    // in a test. It has 22 calls: the subscription, seven mappings, seven additions to group 0 and
    // the seven calls for the button and the priorities.
    const std::string c = "(connection 1, ";
    std::vector<std::string> calls = {
        "SimConnect_SubscribeToSystemEvent" + c + "0, \"SimStart\") -> 0",
        "SimConnect_MapClientEventToSimEvent" + c + "5, \"ELEV_TRIM_UP\") -> 0",
        "SimConnect_MapClientEventToSimEvent" + c + "4, \"ELEV_TRIM_DN\") -> 0",
        "SimConnect_MapClientEventToSimEvent" + c + "6, \"AXIS_ELEV_TRIM_SET\") -> 0",
        "SimConnect_MapClientEventToSimEvent" + c + "10, \"AXIS_ELEVATOR_SET\") -> 0",
        "SimConnect_MapClientEventToSimEvent" + c + "8, \"AILERON_TRIM_LEFT\") -> 0",
        "SimConnect_MapClientEventToSimEvent" + c + "7, \"AILERON_TRIM_RIGHT\") -> 0",
        "SimConnect_MapClientEventToSimEvent" + c + "11, \"AXIS_AILERONS_SET\") -> 0",
    };
    // The same IDs in the same order as the mappings above; the final 1 marks each event as
    // maskable, which lets the module keep it from the simulator.
    for (const char* event : {"5", "4", "6", "10", "8", "7", "11"}) {
        calls.push_back("SimConnect_AddClientEventToNotificationGroup" + c + "0, " + event +
                        ", 1) -> 0");
    }
    // Event 12 has group 1 to itself and serves both edges of the button: pressing sends it with
    // data 1, releasing with data 2. Button 0 of joystick 0 is the default, as the test writes no
    // settings file. SimConnect serves lower priority numbers first, so group 1 at 1 comes ahead
    // of group 0 at 10000000.
    calls.insert(calls.end(),
                 {"SimConnect_MapClientEventToSimEvent" + c + "12, \"\") -> 0",
                  "SimConnect_AddClientEventToNotificationGroup" + c + "1, 12, 0) -> 0",
                  "SimConnect_SetNotificationGroupPriority" + c + "1, 1) -> 0",
                  "SimConnect_MapInputEventToClientEvent" + c +
                      "0, \"joystick:0:button:0\", 12, 1, 12, 2, 0) -> 0",
                  "SimConnect_SetInputGroupState" + c + "0, 1) -> 0",
                  "SimConnect_SetInputGroupPriority" + c + "0, 1) -> 0",
                  "SimConnect_SetNotificationGroupPriority" + c + "0, 10000000) -> 0"});
    return calls;
}

TEST_F(ConnectionDispatchTest, TheOpenMessageSubscribesToTheStartThenRunsTheElevenSteps) {
    moduleInit();
    // Taken after moduleInit, so that the open and the registration stay out of the comparison.
    std::size_t from = host.trace().size();
    standInDeliverMessages();
    std::vector<std::string> expected = {"dispatch(connection 1, open, 284 bytes)"};
    std::vector<std::string> configuration = openMessageCalls();
    expected.insert(expected.end(), configuration.begin(), configuration.end());
    EXPECT_THAT(callsFrom(from), ElementsAreArray(expected));
}

// The open message says all it has to say in its header.
TEST_F(ConnectionDispatchTest, AnOpenMessageOfJustItsHeaderConfiguresAllTheSame) {
    moduleInit();
    std::size_t from = host.trace().size();
    SIMCONNECT_RECV open{12, 1, simconnect::kRecvIdOpen};
    deliver(&open, sizeof open);
    EXPECT_THAT(callsFrom(from), ElementsAreArray(openMessageCalls()));
}

struct BindingCase {
    const char* name;
    const char* file;  // null: no settings file
    const char* definition;
};

// gtest finds this overload by argument-dependent lookup and prints the case's name in place of
// the struct's raw bytes.
void PrintTo(const BindingCase& binding, std::ostream* out) {
    *out << binding.name;
}

class TrimReleaseBindingTest : public ConnectionDispatchTest,
                               public ::testing::WithParamInterface<BindingCase> {};

TEST_P(TrimReleaseBindingTest, TheButtonDefinitionComesFromTheSettingsFile) {
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the binding is read.
    if (GetParam().file != nullptr) {
        std::ofstream("Vornal/TK247/Controls.ini") << GetParam().file;
    }
    char definition[kTrimReleaseDefinitionSize];
    trimReleaseDefinition(readTrimReleaseBinding(), definition);
    EXPECT_STREQ(definition, GetParam().definition);
}

// Each part keeps at most three characters, so button 1234 becomes 123. A missing key or section
// falls back to 0, while a key present with no value gives an empty part. Section and key names
// match in any case, with spaces around them ignored.
INSTANTIATE_TEST_SUITE_P(
    Files, TrimReleaseBindingTest,
    ::testing::Values(
        BindingCase{"NoFile", nullptr, "joystick:0:button:0"},
        BindingCase{"DeviceAndButton", "[Controls]\ndevice=1\nbutton=12\n", "joystick:1:button:12"},
        BindingCase{"FourCharactersKeepThree", "[Controls]\ndevice=1\nbutton=1234\n",
                    "joystick:1:button:123"},
        BindingCase{"ThreeCharactersOfEachKeptWhole", "[Controls]\ndevice=123\nbutton=456\n",
                    "joystick:123:button:456"},
        BindingCase{"AnEmptyValueIsAnEmptyPart", "[Controls]\ndevice=\nbutton=7\n",
                    "joystick::button:7"},
        BindingCase{"OddSpacingCaseAndAMissingKey", "[ controls ]\r\n  DEVICE =  2  \r\n",
                    "joystick:2:button:0"},
        BindingCase{"OtherSectionOnly", "[Axes]\ndevice=5\nbutton=6\n", "joystick:0:button:0"}),
    [](const ::testing::TestParamInfo<BindingCase>& file) { return file.param.name; });

TEST_F(ConnectionDispatchTest, ASecondStartRaisesTheFlagAgain) {
    configured();
    for (int start = 1; start <= 2; ++start) {
        // Cleared in each pass, otherwise the flag left by the first start would hide a second
        // start that raises nothing.
        restorePending = 0;
        standInRaiseSystemEvent("SimStart");
        standInDeliverMessages();
        EXPECT_EQ(restorePending, 1) << "start " << start;
    }
}

// An event needs 24 bytes: the 12-byte header, then group, event and data of 4 bytes each. Event 0
// is the simulation's start, so a short message wrongly accepted would show as restorePending at
// 1.
TEST_F(ConnectionDispatchTest, MessagesShorterThanTheirRecordAndOtherKindsAreIgnored) {
    configured();
    std::size_t from = host.trace().size();
    deliverEvent(0, 0, 23);  // one byte short of an event
    deliverEvent(0, 0, 12);
    SIMCONNECT_RECV header{12, 1, simconnect::kRecvIdOpen};
    deliver(&header, 11);  // short of even the header
    deliver(&header, 0);
    header.dwID = simconnect::kRecvIdException;
    deliver(&header, sizeof header);
    header.dwID = 3;
    deliver(&header, sizeof header);
    // Called directly because deliver copies from its record and cannot take a null one; the size
    // is large enough that only the null check can reject it.
    dispatchConnectionMessage(nullptr, 24, nullptr);
    EXPECT_EQ(restorePending, 0);
    EXPECT_THAT(callsFrom(from), IsEmpty());
    // The size argument counts, whatever the message says of itself.
    deliverEvent(0, 0, 24);
    EXPECT_EQ(restorePending, 1);
}

TEST_F(ConnectionDispatchTest, WithoutTheRecordsTheRoutineDoesNothing) {
    // Put back at the end because TearDown decides by this pointer whether to call moduleDeinit.
    ConnectionState* kept = connectionState;
    connectionState = nullptr;
    // Event 10 is the elevator axis and event 0 the start; with the open message below, each kind
    // that the module acts on is tried.
    deliverEvent(10, 5000);
    deliverEvent(0, 0);
    SIMCONNECT_RECV open{12, 1, simconnect::kRecvIdOpen};
    deliver(&open, sizeof open);
    EXPECT_EQ(restorePending, 0);
    EXPECT_THAT(callsFrom(0), IsEmpty());
    connectionState = kept;
}

TEST_F(ConnectionDispatchTest, BeforeTheOpenMessageTheSimulatorKeepsItsEvents) {
    moduleInit();
    standInRaiseSimEvent("AXIS_ELEVATOR_SET", 3000);
    int32_t elevator = 0;
    standInControl("elevator", &elevator);
    EXPECT_EQ(elevator, 3000);
    // Delivers the open message, whose configuration maps the axis. From then on a raised value
    // reaches the elevator only once messages are delivered and the module transmits it.
    standInDeliverMessages();
    standInRaiseSimEvent("AXIS_ELEVATOR_SET", 6000);
    standInDeliverMessages();
    standInControl("elevator", &elevator);
    EXPECT_EQ(elevator, 6000) << "the module's combined value, centre 0";
    // Two axis events were raised but one was transmitted: the 3000 went past the module, and the
    // 6000 came through it, unchanged as the centre is 0.
    EXPECT_EQ(host.trace().calls("SimConnect_TransmitClientEvent").size(), 1u);
    EXPECT_EQ(connectionState->trimState.pitchStick, 6000);
}

}  // namespace
