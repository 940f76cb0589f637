// The stand-in SimConnect's own rules: handles it never handed out are refused, a client event
// means the simulator event it was mapped to, and every call reaches the host's trace.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "host/panel_host.h"
#include "host/simconnect/stand_in_observer.h"
#include "platform/simconnect.h"

namespace {

using ::testing::ElementsAre;

constexpr simconnect::Result kFail = static_cast<simconnect::Result>(0x80004005u);

class SimConnectStandInTest : public ::testing::Test {
  protected:
    simconnect::Handle open() {
        simconnect::Handle handle = nullptr;
        EXPECT_EQ(SimConnect_Open(&handle, "QN_247_STF", nullptr, 0, nullptr, 0), simconnect::kOk);
        return handle;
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
    int32_t elevator = 0;
    ASSERT_TRUE(standInSimEventValue("AXIS_ELEVATOR_SET", &elevator));
    EXPECT_EQ(elevator, -300);
    int32_t ailerons = 0;
    EXPECT_FALSE(standInSimEventValue("AXIS_AILERONS_SET", &ailerons));

    std::vector<TraceEntry> sent = host.trace().calls("SimConnect_TransmitClientEvent");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_THAT(sent[0].args,
                ElementsAre("connection 1", "0", "10", "4294966996", "1900000000", "16"));
    EXPECT_EQ(sent[0].result, "0");
    EXPECT_EQ(sent[0].note, "AXIS_ELEVATOR_SET -300");
}

TEST_F(SimConnectStandInTest, AnUnmappedOrPrivateClientEventMovesNothing) {
    simconnect::Handle handle = open();
    SimConnect_MapClientEventToSimEvent(handle, 12, "");
    SimConnect_TransmitClientEvent(handle, 0, 12, 1, simconnect::kGroupPriorityStandard, 16);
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
    EXPECT_EQ(SimConnect_TransmitClientEvent(nullptr, 0, 10, 1, 0, 0), kFail);
    // Numbers are not reused: the next connection is a new one.
    EXPECT_EQ(open(), reinterpret_cast<simconnect::Handle>(2));
}

TEST_F(SimConnectStandInTest, ANewSimulatorStartsWithNoConnections) {
    simconnect::Handle handle = open();
    SimConnect_MapClientEventToSimEvent(handle, 10, "AXIS_ELEVATOR_SET");
    SimConnect_TransmitClientEvent(handle, 0, 10, 7, 0, 16);
    standInReset();
    int32_t value = 0;
    EXPECT_FALSE(standInSimEventValue("AXIS_ELEVATOR_SET", &value));
    EXPECT_EQ(SimConnect_TransmitClientEvent(handle, 0, 10, 7, 0, 16), kFail);
}

}  // namespace
