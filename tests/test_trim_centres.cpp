// The pre-update's bus test with the module's code linked in: while the main bus reads exactly
// 0 volts, every pre-update clears the force trim's two centres and nothing else.
#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cockpit_sync_fixture.h"
#include "controls/connection.h"
#include "controls/connection_state.h"

namespace {

using ::testing::ElementsAre;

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
