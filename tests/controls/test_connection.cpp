// The connection's records across module lifetimes, and the force trim's reading of the bus,
// with the module's code linked in.
#include <gtest/gtest.h>

#include <vector>

#include "controls/connection_state.h"
#include "controls/force_trim.h"
#include "host/panel_host.h"
#include "module/exported_records.h"
#include "module/gauge_entry.h"

namespace {

// TearDown only clears the service table, so a test here that calls moduleInit must call
// moduleDeinit itself before it ends.
class ConnectionTest : public ::testing::Test {
  protected:
    void SetUp() override { ImportTable.serviceTable = host.serviceTable(); }
    void TearDown() override { ImportTable.serviceTable = nullptr; }
    PanelHost host;
};

TEST_F(ConnectionTest, EachModuleLifetimeHasAFreshTrimStateAndNoneOutsideIt) {
    EXPECT_EQ(connectionState, nullptr);
    // Two passes are needed: the first leaves altered values behind, and only the second can show
    // that moduleInit starts again from the defaults.
    for (int lifetime = 1; lifetime <= 2; ++lifetime) {
        SCOPED_TRACE("lifetime " + std::to_string(lifetime));
        moduleInit();
        ASSERT_NE(connectionState, nullptr);
        // The reference is taken anew in each pass and must not be used after moduleDeinit, which
        // leaves connectionState null.
        TrimState& trim = connectionState->trimState;
        EXPECT_EQ(trim.pitchCentre, 0.0);
        EXPECT_EQ(trim.rollCentre, 0.0);
        EXPECT_EQ(trim.trimStep, kTrimStep);
        EXPECT_EQ(trim.pitchOutput, 0);
        EXPECT_EQ(trim.rollOutput, 0);
        EXPECT_FALSE(trim.trimReleased);
        EXPECT_EQ(trim.pitchStick, 0);
        EXPECT_EQ(trim.rollStick, 0);
        // What this lifetime leaves behind must not reach the next; its step too.
        trim = TrimState{0.5, -0.25, kTrimStep * 2, 7, -7, true, 9, -9};
        EXPECT_NE(connectionHandle, nullptr);
        moduleDeinit();
        EXPECT_EQ(connectionState, nullptr);
        EXPECT_EQ(connectionHandle, nullptr);
    }
}

TEST_F(ConnectionTest, TheBusIsReadAsOneNumberWithTheOtherOutputsNull) {
    host.setSimVar("ELECTRICAL MAIN BUS VOLTAGE", "volts", 0, 27.5);
    EXPECT_EQ(readBusVoltage(), 27.5);
    // From here the reading must be 0.0 and not the 27.5 read before, so no earlier voltage may be
    // carried over.
    host.setBusVoltageUnwritten(true);
    EXPECT_EQ(readBusVoltage(), 0.0);
    std::vector<TraceEntry> calls = host.trace().calls("execute_calculator_code");
    // An assertion that stops the test, because both elements are indexed below.
    ASSERT_EQ(calls.size(), 2u);
    // The quotation marks are part of the traced argument. Only the float output is given; the two
    // nulls are the integer and string outputs.
    const std::vector<std::string> args = {"\"(A:ELECTRICAL MAIN BUS VOLTAGE, Volts)\"", "float",
                                           "null", "null"};
    EXPECT_EQ(calls[0].args, args);
    EXPECT_EQ(calls[1].args, args);
}

}  // namespace
