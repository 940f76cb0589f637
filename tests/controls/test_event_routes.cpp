// The routing of each client event by its ID to the force trim's law or the cockpit, with the bus
// each input reads: what the law must take from the event, and the model (tests/model) says what
// that changes and sends.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/controls/connection_fixture.h"
#include "tests/controls/trim_record_state.h"
#include "trim_law_model.h"

namespace {

using ::testing::ElementsAreArray;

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

}  // namespace
