// The stand-in SimConnect's own rules, without the module: handles it never handed out are
// refused, a client event means the simulator event it was mapped to, the event chain runs from
// the highest priority down and stops at a maskable group, input groups turn a button into
// client events, and messages reach a dispatch routine only when the message loop runs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/panel_host.h"
#include "host/simconnect/stand_in_observer.h"
#include "platform/simconnect.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr simconnect::Result kFail = static_cast<simconnect::Result>(0x80004005u);

struct Received {
    uint32_t size;
    uint32_t id;
    uint32_t group;
    uint32_t event;
    uint32_t data;
    uint32_t version = 0;  // of an event message; 0 for any other
    bool operator==(const Received& other) const {
        return size == other.size && id == other.id && group == other.group &&
               event == other.event && data == other.data && version == other.version;
    }
};

std::ostream& operator<<(std::ostream& out, const Received& r) {
    return out << "{size " << r.size << ", id " << r.id << ", group " << r.group << ", event "
               << r.event << ", data " << r.data << ", version " << r.version << "}";
}

// The dispatch routine is a plain function and these tests pass it a null context, so it can't
// reach the fixture and logs here instead. The log outlives a single test, which is why SetUp
// clears it.
std::vector<Received>& received() {
    static std::vector<Received> messages;
    return messages;
}

// Reads no byte past `size`: the stand-in hands over exactly the bytes of the message.
void QN_STDCALL keep(SIMCONNECT_RECV* message, uint32_t size, void* /*context*/) {
    if (message == nullptr) {
        ADD_FAILURE() << "a message of " << size << " bytes came without its bytes";
        return;
    }
    Received r{size, 0, 0, 0, 0};
    if (size >= sizeof(SIMCONNECT_RECV)) {
        std::memcpy(&r.id, reinterpret_cast<const uint8_t*>(message) + 8, 4);
    }
    if (r.id == simconnect::kRecvIdEvent && size >= sizeof(SIMCONNECT_RECV_EVENT)) {
        SIMCONNECT_RECV_EVENT event{};
        std::memcpy(&event, message, sizeof event);
        r.group = event.uGroupID;
        r.event = event.uEventID;
        r.data = event.dwData;
        r.version = event.header.dwVersion;
    }
    received().push_back(r);
}

// An event as the simulator sends it, in the interface's first version of the message.
Received eventMessage(uint32_t group, uint32_t event, uint32_t data) {
    return {24, simconnect::kRecvIdEvent, group, event, data, 1};
}

// Starts from a value that no test expects, so a control that was not filled in can't pass for one
// at rest. An unknown name fails the test without ending it.
int32_t control(const char* name) {
    int32_t value = -99999;
    EXPECT_TRUE(standInControl(name, &value)) << name;
    return value;
}

class SimConnectStandInTest : public ::testing::Test {
  protected:
    void SetUp() override { received().clear(); }

    // An accepted open queues an open message, which stays pending until a routine is registered
    // and the message loop runs; tests that count messages must allow for it.
    simconnect::Handle open() {
        simconnect::Handle handle = nullptr;
        EXPECT_EQ(SimConnect_Open(&handle, "QN_247_STF", nullptr, 0, nullptr, 0), simconnect::kOk);
        return handle;
    }

    // An open connection whose open message has been taken, its routine registered.
    simconnect::Handle listening() {
        // The routine has to be registered before the delivery, or the open message would keep
        // waiting and turn up among the events that a test expects. The clearing empties the log
        // of all connections, so call this for each client before raising events.
        simconnect::Handle handle = open();
        SimConnect_CallDispatch(handle, keep, nullptr);
        standInDeliverMessages();
        received().clear();
        return handle;
    }

    // The elevator axis event as client event 10 in `group` at `priority`.
    static void intercept(simconnect::Handle handle, uint32_t group, uint32_t priority,
                          bool maskable) {
        // The priority is what brings the group into the event chain: a group without one is
        // passed over, as the NoPriorityYet case shows.
        SimConnect_MapClientEventToSimEvent(handle, 10, "AXIS_ELEVATOR_SET");
        SimConnect_AddClientEventToNotificationGroup(handle, group, 10, maskable ? 1 : 0);
        SimConnect_SetNotificationGroupPriority(handle, group, priority);
    }

    PanelHost host;
};

TEST_F(SimConnectStandInTest, ATransmissionOfAMappedAxisEventMovesTheSimulatorsControl) {
    simconnect::Handle handle = open();
    SimConnect_MapClientEventToSimEvent(handle, 10, "AXIS_ELEVATOR_SET");
    EXPECT_EQ(SimConnect_TransmitClientEvent(
                  handle, simconnect::kObjectIdUser, 10, static_cast<uint32_t>(-300),
                  simconnect::kGroupPriorityStandard, simconnect::kEventFlagGroupIdIsPriority),
              simconnect::kOk);
    EXPECT_EQ(control("elevator"), -300);
    EXPECT_EQ(control("ailerons"), 0);
    int32_t value = 0;
    EXPECT_FALSE(standInSimEventValue("AXIS_AILERONS_SET", &value));
    EXPECT_TRUE(standInSimEventValue("AXIS_ELEVATOR_SET", &value));
    EXPECT_EQ(value, -300);

    std::vector<TraceEntry> sent = host.trace().calls("SimConnect_TransmitClientEvent");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_THAT(sent[0].args,
                ElementsAre("connection 1", "0", "10", "4294966996", "1900000000", "16"));
    EXPECT_EQ(sent[0].result, "0");
    EXPECT_EQ(sent[0].note, "AXIS_ELEVATOR_SET -300: reaches the simulator: elevator -300");
}

TEST_F(SimConnectStandInTest, AnUnmappedOrPrivateClientEventMovesNothing) {
    simconnect::Handle handle = open();
    SimConnect_MapClientEventToSimEvent(handle, 12, "");
    SimConnect_TransmitClientEvent(handle, 0, 12, 1, simconnect::kGroupPriorityStandard, 16);
    // Event 11 was not mapped at all; 12 went through the mapping call but stays private to the
    // client.
    SimConnect_TransmitClientEvent(handle, 0, 11, 1, simconnect::kGroupPriorityStandard, 16);
    int32_t value = 0;
    EXPECT_FALSE(standInSimEventValue("", &value));
    EXPECT_FALSE(standInSimEventValue("AXIS_AILERONS_SET", &value));
}

TEST_F(SimConnectStandInTest, HandlesNeverHandedOutOrClosedAreRefused) {
    simconnect::Handle handle = open();
    EXPECT_EQ(SimConnect_Close(handle), simconnect::kOk);
    EXPECT_EQ(SimConnect_Close(handle), kFail);
    EXPECT_EQ(SimConnect_MapClientEventToSimEvent(handle, 10, "AXIS_ELEVATOR_SET"), kFail);
    EXPECT_EQ(SimConnect_CallDispatch(handle, keep, nullptr), kFail);
    EXPECT_EQ(SimConnect_SetInputGroupState(handle, 0, 1), kFail);
    EXPECT_EQ(SimConnect_TransmitClientEvent(nullptr, 0, 10, 1, 0, 0), kFail);
    // Numbers are not reused: the next connection is a new one.
    EXPECT_EQ(open(), reinterpret_cast<simconnect::Handle>(2));
}

TEST_F(SimConnectStandInTest, ANewSimulatorStartsWithNoConnectionsAndItsControlsAtRest) {
    // Three things are left for the reset to undo: an elevator at 7, an undelivered open message
    // and the refusal of opens.
    simconnect::Handle handle = open();
    SimConnect_MapClientEventToSimEvent(handle, 10, "AXIS_ELEVATOR_SET");
    SimConnect_TransmitClientEvent(handle, 0, 10, 7, 0, 16);
    standInRefuseOpens(true);
    standInReset();
    EXPECT_EQ(control("elevator"), 0);
    EXPECT_EQ(standInPendingMessages(), 0u);
    // Tried before the next open, so that no newer connection can be the one that answers to the
    // old handle.
    EXPECT_EQ(SimConnect_TransmitClientEvent(handle, 0, 10, 7, 0, 16), kFail);
    open();  // opens are accepted again
}

TEST_F(SimConnectStandInTest, ARefusedOpenMakesNoConnectionAndSendsNoMessage) {
    standInRefuseOpens(true);
    // Starts as something other than null, so that the null expected below proves that the refused
    // open wrote to the handle.
    auto* handle = reinterpret_cast<simconnect::Handle>(42);  // NOLINT(performance-no-int-to-ptr)
    EXPECT_EQ(SimConnect_Open(&handle, "QN_247_STF", nullptr, 0, nullptr, 0), kFail);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(standInPendingMessages(), 0u);
    standInRefuseOpens(false);
    EXPECT_EQ(open(), reinterpret_cast<simconnect::Handle>(1));
}

TEST_F(SimConnectStandInTest, MessagesWaitForTheMessageLoopAndARoutine) {
    simconnect::Handle handle = open();
    EXPECT_EQ(standInPendingMessages(), 1u) << "the open message";
    EXPECT_EQ(standInDeliverMessages(), 0u) << "no routine yet: it waits";
    SimConnect_CallDispatch(handle, keep, nullptr);
    EXPECT_THAT(received(), IsEmpty()) << "registering delivers nothing by itself";
    EXPECT_EQ(standInDeliverMessages(), 1u);
    ASSERT_EQ(received().size(), 1u);
    EXPECT_EQ(received()[0].id, simconnect::kRecvIdOpen);
    EXPECT_GE(received()[0].size, sizeof(SIMCONNECT_RECV));

    // Only subscribers hear the simulation's start, as the client event they chose.
    SimConnect_SubscribeToSystemEvent(handle, 0, "SimStart");
    standInRaiseSystemEvent("SimStart");
    standInRaiseSystemEvent("Paused");
    standInDeliverMessages();
    // The first element is the open message compared with itself, so the check is that exactly one
    // more message came: the start, as client event 0. A system event belongs to no notification
    // group, hence kUnused.
    EXPECT_THAT(received(), ElementsAre(received()[0], eventMessage(simconnect::kUnused, 0, 0)));

    // A closed connection's messages go with it.
    standInRaiseSystemEvent("SimStart");
    SimConnect_Close(handle);
    EXPECT_EQ(standInDeliverMessages(), 0u);
    EXPECT_EQ(standInPendingMessages(), 0u);
}

// An event notification queued with fewer bytes than its record, or all of them: the routine
// gets a message of exactly that size, even none, and reads what it holds.
struct ShortMessageCase {
    const char* name;
    uint32_t size;
    Received seen;
    const char* traced;  // the dispatch's kind and size
};

void PrintTo(const ShortMessageCase& message, std::ostream* out) {
    *out << message.name;
}

class ShortMessageTest : public SimConnectStandInTest,
                         public ::testing::WithParamInterface<ShortMessageCase> {};

TEST_P(ShortMessageTest, AQueuedMessageArrivesWithExactlyItsSize) {
    const ShortMessageCase& c = GetParam();
    listening();
    std::size_t from = host.trace().calls("dispatch").size();
    // The header says 24 bytes in every case, while only c.size bytes are queued. So the size that
    // the routine sees has to come from the queue and not from the message itself.
    SIMCONNECT_RECV_EVENT event{{24, 1, simconnect::kRecvIdEvent}, 3, 6, 8192};
    standInQueueMessage(&event, c.size);
    EXPECT_EQ(standInDeliverMessages(), 1u);
    EXPECT_THAT(received(), ElementsAre(c.seen));
    std::vector<TraceEntry> dispatched = host.trace().calls("dispatch");
    ASSERT_EQ(dispatched.size(), from + 1);
    ASSERT_GE(dispatched.back().args.size(), 3u);
    EXPECT_EQ(dispatched.back().args[1] + ", " + dispatched.back().args[2], c.traced);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ShortMessageTest,
    ::testing::Values(
        ShortMessageCase{
            "Whole", 24, {24, simconnect::kRecvIdEvent, 3, 6, 8192, 1}, "event, 24 bytes"},
        ShortMessageCase{
            "DataMissing", 20, {20, simconnect::kRecvIdEvent, 0, 0, 0}, "event, 20 bytes"},
        ShortMessageCase{
            "HeaderOnly", 12, {12, simconnect::kRecvIdEvent, 0, 0, 0}, "event, 12 bytes"},
        ShortMessageCase{"PartOfItsKind", 9, {9, 0, 0, 0, 0}, "event, 9 bytes"},
        ShortMessageCase{"NoByteOfItsKind", 8, {8, 0, 0, 0, 0}, "no kind, 8 bytes"},
        ShortMessageCase{"NoBytes", 0, {0, 0, 0, 0, 0}, "no kind, 0 bytes"}),
    [](const ::testing::TestParamInfo<ShortMessageCase>& message) { return message.param.name; });

// One event, three arrangements of one client's groups: where it stops and what reaches the
// simulator.
struct ChainCase {
    const char* name;
    bool prioritySet;
    // Smaller numbers are higher priorities: 1 stands above 10000000.
    uint32_t priority;
    bool maskable;
    bool notified;
    int32_t elevator;  // after the stick moved to 5000
};

void PrintTo(const ChainCase& arrangement, std::ostream* out) {
    *out << arrangement.name;
}

class EventChainTest : public SimConnectStandInTest,
                       public ::testing::WithParamInterface<ChainCase> {};

TEST_P(EventChainTest, TheStickMovesTheElevatorUnlessAMaskableGroupStopsIt) {
    const ChainCase& c = GetParam();
    simconnect::Handle handle = listening();
    SimConnect_MapClientEventToSimEvent(handle, 10, "AXIS_ELEVATOR_SET");
    SimConnect_AddClientEventToNotificationGroup(handle, 0, 10, c.maskable ? 1 : 0);
    if (c.prioritySet) {
        SimConnect_SetNotificationGroupPriority(handle, 0, c.priority);
    }
    standInRaiseSimEvent("AXIS_ELEVATOR_SET", 5000);
    standInDeliverMessages();
    if (c.notified) {
        EXPECT_THAT(received(), ElementsAre(eventMessage(0, 10, 5000)));
    } else {
        EXPECT_THAT(received(), IsEmpty());
    }
    EXPECT_EQ(control("elevator"), c.elevator);
}

INSTANTIATE_TEST_SUITE_P(
    Arrangements, EventChainTest,
    ::testing::Values(ChainCase{"NoPriorityYet", false, 0, true, false, 5000},
                      ChainCase{"HighestMaskable", true, 10000000, true, true, 0},
                      ChainCase{"NotMaskable", true, 10000000, false, true, 5000},
                      ChainCase{"AboveTheMaskableRange", true, 1, true, true, 5000},
                      // Priorities are compared as numbers: 0, above the highest the
                      // platform names, still hears the event, and masks nothing.
                      ChainCase{"PriorityZero", true, 0, true, true, 5000}),
    [](const ::testing::TestParamInfo<ChainCase>& arrangement) { return arrangement.param.name; });

TEST_F(SimConnectStandInTest, TheChainVisitsGroupsFromTheHighestPriorityDown) {
    simconnect::Handle first = listening();
    simconnect::Handle second = listening();
    // The second client has the smaller number, 15000000, so it is visited first although it
    // connected later. Neither group masks, so 77 reaches both of them and then the simulator.
    intercept(first, 3, 20000000, false);
    intercept(second, 5, 15000000, false);
    standInRaiseSimEvent("AXIS_ELEVATOR_SET", 77);
    std::vector<TraceEntry> raised = host.trace().calls("simulator_event");
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].note,
              "to connection 2 group 5 as client event 10; to connection 1 group 3 as client "
              "event 10; reaches the simulator: elevator 77");
    standInDeliverMessages();
    EXPECT_THAT(received(), ElementsAre(eventMessage(5, 10, 77), eventMessage(3, 10, 77)));
}

// Where two groups share a priority, the stand-in visits them in the order their clients
// connected (the simulator's own order among equals is not one the module may rely on).
TEST_F(SimConnectStandInTest, GroupsOfOnePriorityAreVisitedInTheOrderTheirClientsConnected) {
    simconnect::Handle first = listening();
    simconnect::Handle second = listening();
    simconnect::Handle third = listening();
    intercept(first, 1, 15000000, false);
    intercept(second, 2, 15000000, false);
    intercept(third, 3, 15000000, false);
    standInRaiseSimEvent("AXIS_ELEVATOR_SET", 5);
    standInDeliverMessages();
    EXPECT_THAT(received(), ElementsAre(eventMessage(1, 10, 5), eventMessage(2, 10, 5),
                                        eventMessage(3, 10, 5)));
}

// A client answering every event with one its own group takes back: a loop without end, which
// one message loop ends after 100,000 deliveries, leaving the next for the next loop.
void QN_STDCALL answerEveryEvent(SIMCONNECT_RECV* /*message*/, uint32_t /*size*/, void* context) {
    SimConnect_TransmitClientEvent(static_cast<simconnect::Handle>(context), 0, 10, 1,
                                   simconnect::kGroupPriorityHighest,
                                   simconnect::kEventFlagGroupIdIsPriority);
}

TEST_F(SimConnectStandInTest, OneMessageLoopEndsAClientAnsweringItselfAfter100000Deliveries) {
    host.trace().keepEntries(false);
    simconnect::Handle handle = listening();
    intercept(handle, 0, simconnect::kGroupPriorityHighestMaskable, true);
    SimConnect_CallDispatch(handle, answerEveryEvent, handle);
    standInRaiseSimEvent("AXIS_ELEVATOR_SET", 1);
    EXPECT_EQ(standInDeliverMessages(), 100000u);
    EXPECT_EQ(standInPendingMessages(), 1u);
}

TEST_F(SimConnectStandInTest, ATransmissionEntersTheChainAtThePriorityItNames) {
    simconnect::Handle handle = listening();
    // A transmission starts at the priority that its sender names and only goes down from there.
    // The standard priority lies below this group, which lets a client intercept the stick and
    // send its own value on without hearing it again.
    intercept(handle, 0, simconnect::kGroupPriorityHighestMaskable, true);
    // Below the intercepting group: straight to the simulator, and not back to the client.
    SimConnect_TransmitClientEvent(handle, 0, 10, 1234, simconnect::kGroupPriorityStandard,
                                   simconnect::kEventFlagGroupIdIsPriority);
    standInDeliverMessages();
    EXPECT_THAT(received(), IsEmpty());
    EXPECT_EQ(control("elevator"), 1234);
    // Above it: the group takes it and masks it.
    SimConnect_TransmitClientEvent(handle, 0, 10, 99, simconnect::kGroupPriorityHighest,
                                   simconnect::kEventFlagGroupIdIsPriority);
    standInDeliverMessages();
    EXPECT_THAT(received(), ElementsAre(eventMessage(0, 10, 99)));
    // The masked 99 is reported to the group but not applied, so the elevator keeps the 1234 of
    // the first transmission.
    EXPECT_EQ(control("elevator"), 1234);
}

TEST_F(SimConnectStandInTest, ATransmissionFromOneOfItsOwnGroupsEntersTheChainBelowThatGroup) {
    constexpr auto kInvalidArgument = static_cast<simconnect::Result>(0x80070057u);
    simconnect::Handle upper = listening();
    simconnect::Handle lower = listening();
    simconnect::Handle next = listening();
    intercept(upper, 2, 15000000, false);
    intercept(lower, 4, 20000000, false);
    intercept(next, 5, 15000001, false);
    // From group 2: the groups below it (a larger number, the very next one too) see the event,
    // group 2 itself doesn't.
    EXPECT_EQ(SimConnect_TransmitClientEvent(upper, 0, 10, 321, 2, 0), simconnect::kOk);
    standInDeliverMessages();
    EXPECT_THAT(received(), ElementsAre(eventMessage(5, 10, 321), eventMessage(4, 10, 321)));
    EXPECT_EQ(control("elevator"), 321);
    // A group with no priority given, and a group the client never made, have nowhere to send
    // from: refused, and nothing moves.
    SimConnect_MapClientEventToSimEvent(upper, 20, "ELEV_TRIM_DN");
    SimConnect_AddClientEventToNotificationGroup(upper, 6, 20, 0);
    EXPECT_EQ(SimConnect_TransmitClientEvent(upper, 0, 10, 555, 6, 0), kInvalidArgument);
    EXPECT_EQ(SimConnect_TransmitClientEvent(upper, 0, 10, 555, 9, 0), kInvalidArgument);
    standInDeliverMessages();
    EXPECT_THAT(received(), ElementsAre(eventMessage(5, 10, 321), eventMessage(4, 10, 321)));
    EXPECT_EQ(control("elevator"), 321);
}

TEST_F(SimConnectStandInTest, TheSimulatorsOwnTrimMovesByStepsAndBySettingWithinItsTravel) {
    standInRaiseSimEvent("ELEV_TRIM_DN", 0);
    standInRaiseSimEvent("ELEV_TRIM_DN", 0);
    standInRaiseSimEvent("ELEV_TRIM_UP", 0);
    // One step is 164 and down is positive: 164 + 164 - 164 = 164.
    EXPECT_EQ(control("elevator trim"), 164);
    standInRaiseSimEvent("AILERON_TRIM_LEFT", 0);
    EXPECT_EQ(control("aileron trim"), -164);
    standInRaiseSimEvent("AXIS_ELEV_TRIM_SET", static_cast<uint32_t>(-8192));
    EXPECT_EQ(control("elevator trim"), -8192);
    // 20000 lies beyond the travel and is held at 16383.
    standInRaiseSimEvent("AXIS_ELEV_TRIM_SET", 20000);
    EXPECT_EQ(control("elevator trim"), 16383);
    int32_t value = 0;
    EXPECT_FALSE(standInControl("rudder", &value));
}

TEST_F(SimConnectStandInTest, AnInputGroupThatIsOnTurnsAButtonIntoItsClientEvents) {
    simconnect::Handle handle = listening();
    SimConnect_MapClientEventToSimEvent(handle, 12, "");
    SimConnect_AddClientEventToNotificationGroup(handle, 1, 12, 0);
    SimConnect_SetNotificationGroupPriority(handle, 1, simconnect::kGroupPriorityHighest);
    // One button gives the same client event twice, told apart by the data: 1 when pressed, 2 when
    // let go. Input group 0 is numbered apart from notification group 1.
    SimConnect_MapInputEventToClientEvent(handle, 0, "joystick:1:button:12", 12, 1, 12, 2, 0);
    standInSetButton("joystick:1:button:12", true);
    EXPECT_EQ(standInPendingMessages(), 0u) << "the group is not on yet";
    SimConnect_SetInputGroupState(handle, 0, simconnect::kStateOn);
    // The button's name matches in any letter case. It was already set down while the group was
    // off, yet this press still counts.
    standInSetButton("Joystick:1:Button:12", true);
    standInSetButton("joystick:1:button:12", false);
    standInSetButton("joystick:0:button:12", true);
    standInDeliverMessages();
    EXPECT_THAT(received(), ElementsAre(eventMessage(1, 12, 1), eventMessage(1, 12, 2)));
}

// One client's input groups are tried from the smallest priority number up, whatever their own
// numbers: a maskable mapping in the group of priority 1 keeps the button from the group of
// priority 2.
TEST_F(SimConnectStandInTest, AClientsInputGroupsAreTriedFromTheSmallestPriorityNumberUp) {
    simconnect::Handle handle = listening();
    for (uint32_t clientEvent : {12u, 13u}) {
        SimConnect_MapClientEventToSimEvent(handle, clientEvent, "");
        SimConnect_AddClientEventToNotificationGroup(handle, 1, clientEvent, 0);
    }
    SimConnect_SetNotificationGroupPriority(handle, 1, simconnect::kGroupPriorityHighest);
    SimConnect_MapInputEventToClientEvent(handle, 0, "joystick:0:button:3", 12, 1,
                                          simconnect::kUnused, 0, 0);
    SimConnect_MapInputEventToClientEvent(handle, 5, "joystick:0:button:3", 13, 1,
                                          simconnect::kUnused, 0, 1);
    SimConnect_SetInputGroupPriority(handle, 0, 2);
    SimConnect_SetInputGroupPriority(handle, 5, 1);
    SimConnect_SetInputGroupState(handle, 0, simconnect::kStateOn);
    SimConnect_SetInputGroupState(handle, 5, simconnect::kStateOn);
    standInSetButton("joystick:0:button:3", true);
    standInDeliverMessages();
    EXPECT_THAT(received(), ElementsAre(eventMessage(1, 13, 1)));
}

// A button whose client event stands for a simulator event raises that event, with the button's
// value, down the whole chain: every group that intercepts it, from the highest (a priority of 0
// included), hears it first.
TEST_F(SimConnectStandInTest, AButtonMappedToASimulatorEventRaisesItDownTheWholeChain) {
    simconnect::Handle handle = listening();
    intercept(handle, 4, simconnect::kGroupPriorityHighest, false);
    simconnect::Handle other = listening();
    intercept(other, 6, 0, false);
    SimConnect_MapInputEventToClientEvent(handle, 0, "joystick:0:button:2", 10, 777, 10, 0, 0);
    SimConnect_SetInputGroupState(handle, 0, simconnect::kStateOn);
    standInSetButton("joystick:0:button:2", true);
    standInDeliverMessages();
    EXPECT_THAT(received(), ElementsAre(eventMessage(6, 10, 777), eventMessage(4, 10, 777)));
    EXPECT_EQ(control("elevator"), 777);
}

TEST_F(SimConnectStandInTest, AButtonWithoutAnUpEventSaysNothingWhenLetGo) {
    simconnect::Handle handle = listening();
    SimConnect_MapClientEventToSimEvent(handle, 12, "");
    SimConnect_AddClientEventToNotificationGroup(handle, 1, 12, 0);
    SimConnect_SetNotificationGroupPriority(handle, 1, 1);
    // With kUnused as the up event the release sends nothing, so only the press arrives, with its
    // data 7.
    SimConnect_MapInputEventToClientEvent(handle, 0, "joystick:0:button:0", 12, 7,
                                          simconnect::kUnused, 0, 0);
    SimConnect_SetInputGroupState(handle, 0, simconnect::kStateOn);
    standInSetButton("joystick:0:button:0", true);
    standInSetButton("joystick:0:button:0", false);
    standInDeliverMessages();
    EXPECT_THAT(received(), ElementsAre(eventMessage(1, 12, 7)));
}

}  // namespace
