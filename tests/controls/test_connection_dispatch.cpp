// The connection with the module's code linked in and the stand-in SimConnect behind it: the
// open and its one dispatch registration, the configuration the open message runs, the settings
// file's button, and the routing of each client event by its ID.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "cockpit/cockpit_state.h"
#include "controls/connection_dispatch.h"
#include "controls/connection_state.h"
#include "controls/trim_release_binding.h"
#include "host/panel_host.h"
#include "host/simconnect/stand_in_observer.h"
#include "module/exported_records.h"
#include "module/gauge_entry.h"
#include "tests/controls/trim_record_state.h"
#include "trim_law_model.h"
#include "working_folder.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

class ConnectionDispatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ImportTable.serviceTable = host.serviceTable();
        host.setSimVar("ELECTRICAL MAIN BUS VOLTAGE", "volts", 0, 28.0);
        restorePending = 0;
    }
    void TearDown() override {
        if (connectionState != nullptr) {
            moduleDeinit();
        }
        ImportTable.serviceTable = nullptr;
    }

    // Every traced call from `from` on, without its note.
    std::vector<std::string> callsFrom(std::size_t from) const {
        std::vector<std::string> calls;
        for (std::size_t i = from; i < host.trace().size(); ++i) {
            TraceEntry entry = host.trace().entries()[i];
            entry.note.clear();
            calls.push_back(formatTraceEntry(entry));
        }
        return calls;
    }

    // The module loaded and its open message taken: configured.
    void configured() {
        moduleInit();
        standInDeliverMessages();
    }

    // A message of exactly `size` bytes, with nothing after it to read by mistake.
    static void deliver(const void* record, uint32_t size) {
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[size == 0 ? 1 : size]);
        std::memcpy(bytes.get(), record, size);
        dispatchConnectionMessage(reinterpret_cast<SIMCONNECT_RECV*>(bytes.get()), size, nullptr);
    }

    static void deliverEvent(uint32_t event, uint32_t data, uint32_t size = 24,
                             uint32_t group = 9) {
        SIMCONNECT_RECV_EVENT message{{24, 1, simconnect::kRecvIdEvent}, group, event, data};
        deliver(&message, size);
    }

    WorkingFolder folder{"qn-connection"};
    PanelHost host;
};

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

TEST_F(ConnectionDispatchTest, AFailedOpenLeavesTheRecordsAndNothingToDispatchOrClose) {
    standInRefuseOpens(true);
    moduleInit();
    EXPECT_NE(connectionState, nullptr);
    EXPECT_EQ(connectionHandle, nullptr);
    EXPECT_THAT(host.trace().calls("SimConnect_CallDispatch"), IsEmpty());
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
    EXPECT_EQ(host.trace().calls("SimConnect_CallDispatch").size(), 2u);
}

// What the open message makes the module call: the subscription to the start, then the eleven
// steps of the configuration.
std::vector<std::string> openMessageCalls() {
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
    for (const char* event : {"5", "4", "6", "10", "8", "7", "11"}) {
        calls.push_back("SimConnect_AddClientEventToNotificationGroup" + c + "0, " + event +
                        ", 1) -> 0");
    }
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

void PrintTo(const BindingCase& binding, std::ostream* out) {
    *out << binding.name;
}

class TrimReleaseBindingTest : public ConnectionDispatchTest,
                               public ::testing::WithParamInterface<BindingCase> {};

TEST_P(TrimReleaseBindingTest, TheButtonDefinitionComesFromTheSettingsFile) {
    if (GetParam().file != nullptr) {
        std::ofstream("Vornal/TK247/Controls.ini") << GetParam().file;
    }
    char definition[kTrimReleaseDefinitionSize];
    trimReleaseDefinition(readTrimReleaseBinding(), definition);
    EXPECT_STREQ(definition, GetParam().definition);
}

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

// One notification: the client event and its data, the force trim's record and the bus it
// finds, what the law must take from it (the model says what that changes and sends), and
// whether it raises the cockpit's restore flag.
struct RouteCase {
    const char* name;
    uint32_t clientEvent = 0;
    uint32_t data = 0;
    trimmodel::TrimRecord before;
    double volts = 28.0;
    bool unwritten = false;
    trimmodel::TrimInput means;
    uint8_t restorePending = 0;

    RouteCase event(uint32_t id, uint32_t value = 0) const {
        RouteCase c = *this;
        c.clientEvent = id;
        c.data = value;
        return c;
    }
    RouteCase from(const trimmodel::TrimRecord& record) const {
        RouteCase c = *this;
        c.before = record;
        return c;
    }
    RouteCase bus(double v, bool leftUnwritten = false) const {
        RouteCase c = *this;
        c.volts = v;
        c.unwritten = leftUnwritten;
        return c;
    }
    RouteCase to(const trimmodel::TrimInput& input) const {
        RouteCase c = *this;
        c.means = input;
        return c;
    }
    RouteCase raisesRestore() const {
        RouteCase c = *this;
        c.restorePending = 1;
        return c;
    }
};

RouteCase route(const char* name) {
    RouteCase c;
    c.name = name;
    return c;
}

void PrintTo(const RouteCase& route, std::ostream* out) {
    *out << route.name;
}

std::string recordText(const trimmodel::TrimRecord& r) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "centres %.17g %.17g, outputs %d %d, sticks %d %d, released %d", r.centre[0],
                  r.centre[1], r.output[0], r.output[1], r.stick[0], r.stick[1],
                  r.released ? 1 : 0);
    return text;
}

std::vector<std::string> transmissionCalls(const trimmodel::Transmissions& sent) {
    std::vector<std::string> calls;
    for (const trimmodel::Transmission& t : sent) {
        calls.push_back("SimConnect_TransmitClientEvent(connection 1, 0, " +
                        std::to_string(t.clientEvent) + ", " +
                        std::to_string(static_cast<uint32_t>(t.value)) + ", 1900000000, 16) -> 0");
    }
    return calls;
}

class RouteTest : public ConnectionDispatchTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(RouteTest, EachClientEventReachesItsHandler) {
    const RouteCase& c = GetParam();
    configured();
    host.setSimVar("ELECTRICAL MAIN BUS VOLTAGE", "volts", 0, c.volts);
    host.setBusVoltageUnwritten(c.unwritten);
    connectionState->trimState = moduleRecord(c.before);
    std::size_t from = host.trace().size();
    deliverEvent(c.clientEvent, c.data);

    trimmodel::TrimLawModel model(c.before);
    trimmodel::Transmissions sent;
    model.apply(c.means, trimmodel::busPowered(c.unwritten ? 0.0 : c.volts), sent);
    EXPECT_EQ(recordText(modelRecord(connectionState->trimState)), recordText(model.record()));
    EXPECT_EQ(connectionState->trimState.trimStep, trimmodel::kStep);
    std::vector<std::string> transmitted;
    for (const std::string& call : callsFrom(from)) {
        if (call.rfind("SimConnect_TransmitClientEvent", 0) == 0) {
            transmitted.push_back(call);
        }
    }
    EXPECT_THAT(transmitted, ElementsAreArray(transmissionCalls(sent)));
    EXPECT_EQ(restorePending, c.restorePending);
}

using trimmodel::kPitch;
using trimmodel::kRoll;
using trimmodel::trim;

// Trimmed off neutral, with the stick held, so that a trim input's value shows its centre.
const trimmodel::TrimRecord kTrimmed =
    trim().pitchCentre(0.25).rollCentre(-0.125).pitchStick(4000).pitchOutput(5000);

INSTANTIATE_TEST_SUITE_P(
    Events, RouteTest,
    ::testing::Values(
        route("SimStart").event(0).raisesRestore(),
        route("ElevatorTrimDown").event(4).to(trimmodel::stepInput(kPitch, +1)),
        route("ElevatorTrimUp").event(5).to(trimmodel::stepInput(kPitch, -1)),
        route("ElevatorTrimDownWithTheStickHeld")
            .event(4)
            .from(trim().pitchStick(4000))
            .to(trimmodel::stepInput(kPitch, +1)),
        route("ElevatorTrimSet").event(6, 8192).to(trimmodel::setInput(kPitch, 8192)),
        route("ElevatorTrimSetNegative")
            .event(6, 0xFFFFE000u)
            .to(trimmodel::setInput(kPitch, -8192)),
        route("AileronTrimRight").event(7).to(trimmodel::stepInput(kRoll, +1)),
        route("AileronTrimLeft").event(8).to(trimmodel::stepInput(kRoll, -1)),
        route("ElevatorAxis").event(10, 5000).to(trimmodel::stickInput(kPitch, 5000)),
        route("AileronsAxisNegative")
            .event(11, static_cast<uint32_t>(-3000))
            .to(trimmodel::stickInput(kRoll, -3000)),
        route("ButtonDown").event(12, 1).from(kTrimmed).to(trimmodel::pressInput()),
        route("ButtonUp").event(12, 2).from(trim().released()).to(trimmodel::letGoInput()),
        route("ButtonOtherValue").event(12, 3).from(trim().released()),
        route("ButtonZero").event(12, 0).from(trim().released()), route("UnusedId").event(9, 5),
        route("IdAboveTwelve").event(13, 1), route("LargeId").event(0xFFFFFFFFu, 1),
        // The bus the trim inputs and the button read: only exactly 0 V, of either sign, or a
        // reading the panel system leaves unwritten, is no power.
        route("TrimDownAtZeroVolts")
            .event(4)
            .from(kTrimmed)
            .bus(0.0)
            .to(trimmodel::stepInput(kPitch, +1)),
        route("TrimRightAtMinusZeroVolts")
            .event(7)
            .from(kTrimmed)
            .bus(-0.0)
            .to(trimmodel::stepInput(kRoll, +1)),
        route("TrimSetWithTheBusUnwritten")
            .event(6, 8192)
            .from(kTrimmed)
            .bus(28.0, true)
            .to(trimmodel::setInput(kPitch, 8192)),
        route("TrimLeftAtNegativeVolts")
            .event(8)
            .from(kTrimmed)
            .bus(-12.0)
            .to(trimmodel::stepInput(kRoll, -1)),
        route("ButtonDownAtZeroVolts")
            .event(12, 1)
            .from(kTrimmed)
            .bus(0.0)
            .to(trimmodel::pressInput()),
        route("ButtonUpWithTheBusUnwritten")
            .event(12, 2)
            .from(trim().released())
            .bus(28.0, true)
            .to(trimmodel::letGoInput())),
    [](const ::testing::TestParamInfo<RouteCase>& route) { return route.param.name; });

TEST_F(ConnectionDispatchTest, ASecondStartRaisesTheFlagAgain) {
    configured();
    for (int start = 1; start <= 2; ++start) {
        restorePending = 0;
        standInRaiseSystemEvent("SimStart");
        standInDeliverMessages();
        EXPECT_EQ(restorePending, 1) << "start " << start;
    }
}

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
    dispatchConnectionMessage(nullptr, 24, nullptr);
    EXPECT_EQ(restorePending, 0);
    EXPECT_THAT(callsFrom(from), IsEmpty());
    // The size argument counts, whatever the message says of itself.
    deliverEvent(0, 0, 24);
    EXPECT_EQ(restorePending, 1);
}

TEST_F(ConnectionDispatchTest, WithoutTheRecordsTheRoutineDoesNothing) {
    ConnectionState* kept = connectionState;
    connectionState = nullptr;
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
    standInDeliverMessages();
    standInRaiseSimEvent("AXIS_ELEVATOR_SET", 6000);
    standInDeliverMessages();
    standInControl("elevator", &elevator);
    EXPECT_EQ(elevator, 6000) << "the module's combined value, centre 0";
    EXPECT_EQ(host.trace().calls("SimConnect_TransmitClientEvent").size(), 1u);
    EXPECT_EQ(connectionState->trimState.pitchStick, 6000);
}

}  // namespace
