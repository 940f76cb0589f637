/*
 * Builds the table of force trim cases that the check program runs. Small helpers make a start or
 * end state or a single step, so an entry reads as a state, a list of inputs with the events they
 * must send, and the state left behind. Steps within a case build on each other, because the state
 * that one leaves is the input of the next. The table is handed out by const reference, so a
 * caller that wants to alter an expectation has to work on a copy.
 */
#include "tests/controls/trim_cases.h"

namespace {

constexpr TrimAxis P = TrimAxis::Pitch;
constexpr TrimAxis R = TrimAxis::Roll;
// 2147483648 does not fit in a 32-bit int, so the lowest value is reached by a subtraction that
// stays in range throughout.
constexpr int32_t kLowest = -2147483647 - 1;
// Scaled by the room of 1.5 above a centre of -0.5 this passes the int32_t range, so the scaled
// stick stops at 2147483647 and the output is trunc(2147483647 - 8191.5) = 2147475455.
constexpr int32_t kHighest = 2147483647;

// trimStep is not among the arguments. It keeps the value TrimState gives it in start and end
// states alike, so a case also expects that no step changes it.
TrimState state(double pitchCentre, double rollCentre, int32_t pitchOutput, int32_t rollOutput,
                bool released, int32_t pitchStick, int32_t rollStick) {
    TrimState s;
    s.pitchCentre = pitchCentre;
    s.rollCentre = rollCentre;
    s.pitchOutput = pitchOutput;
    s.rollOutput = rollOutput;
    s.trimReleased = released;
    s.pitchStick = pitchStick;
    s.rollStick = rollStick;
    return s;
}

// Outputs and sticks start at 0 although the centres do not, so the first input has to compute its
// output from the centre.
TrimState centres(double pitchCentre, double rollCentre) {
    return state(pitchCentre, rollCentre, 0, 0, false, 0, 0);
}

// The voltage holds for the later steps until another bus step replaces it. The step itself must
// send nothing.
Step bus(double volts) {
    return {StepKind::Bus, P, 0, 0, volts, false, 1, {}};
}

// Carries the powered voltage along with the unwritten flag, so the unpowered behaviour these
// cases expect can't come from a reading of 0 volts.
Step busUnwritten() {
    return {StepKind::Bus, P, 0, 0, kPoweredVolts, true, 1, {}};
}

// An empty list is an expectation too: the stick moved, but nothing may be sent.
Step stick(TrimAxis axis, int32_t value, std::vector<Sent> sends) {
    return {StepKind::Stick, axis, 0, value, 0.0, false, 1, std::move(sends)};
}

// For a direction of +1 or -1 the cases give a value of 0. For direction 0 the value is the
// position the centre is taken from, so with power on 8192 gives 8192 / 16383. When repeated, each
// run must send as many events as listed, but only the last run's values are compared.
Step trim(TrimAxis axis, int32_t direction, int32_t value, std::vector<Sent> sends,
          int repeat = 1) {
    return {StepKind::Trim, axis, direction, value, 0.0, false, repeat, std::move(sends)};
}

// A press that takes effect sends both axes, pitch before roll, even if only one has moved.
Step press(std::vector<Sent> sends) {
    return {StepKind::Release, P, 0, 1, 0.0, false, 1, std::move(sends)};
}

// No event is expected from letting go itself; the next stick input is what sends again.
Step letGo() {
    return {StepKind::Release, P, 0, 0, 0.0, false, 1, {}};
}

// 5000 / 16383.0, -300 / 16383.0, 4000 / 16383.0, and the outputs that trim steps leave: 4095,
// 163, 4123
constexpr double kCentre5000 = 0.3051944088384301;
constexpr double kCentreMinus300 = -0.018311664530305805;
constexpr double kCentre4000 = 0.24415552707074406;
// A centre of 0.25 gives 0.25 x 16383 = 4095.75, cut to 4095. A press makes the new centre from
// that whole number, so it ends slightly below 0.25.
constexpr double kCentre4095 = 0.24995422083867425;
// One step up from 0 puts the centre at 0.01 and the output at trunc(163.83) = 163. The press that
// follows replaces 0.01 by 163 / 16383.
constexpr double kCentre163 = 0.00994933772813282;
// With the stick at 4000 and the centre at 0.01 the output is trunc(163.83 + trunc(0.99 x 4000)) =
// trunc(163.83 + 3960) = 4123.
constexpr double kCentre4123 = 0.25166330952816945;

// With the bus unpowered (`off`), trim inputs send but move nothing and the button does nothing;
// powered again, a press works, and unpowered once more, letting go leaves the release set.
TrimCase unpowered(const char* name, Step off) {
    // The start has a pitch output of 5000 that does not match its centre of 0.25. Each unpowered
    // trim input sends 4095, even the one asking for 8192, while the centre stays put. The powered
    // press then takes 4095, not 5000, as the pitch centre, and roll takes its stored output of
    // -300.
    return {name,
            state(0.25, 0.0, 5000, -300, false, 0, 0),
            {off, trim(P, +1, 0, {{10, 4095}}), trim(P, -1, 0, {{10, 4095}}),
             trim(P, 0, 8192, {{10, 4095}}), press({}), bus(kPoweredVolts),
             press({{10, 4095}, {11, -300}}), off, letGo(), press({})},
            state(kCentre4095, kCentreMinus300, 4095, -300, true, 0, 0)};
}

}  // namespace

// To work out an expected output, scale the stick by the room on its side of the centre, cut to a
// whole number, add centre x 16383 and cut again. Centre 0.5 with stick 1001: trunc(500.5) = 500,
// and 8191.5 + 500 is sent as 8691. Stick -16383 has a room of 1.5 there: -24574 + 8191.5 is sent
// as -16382.
const std::vector<TrimCase>& trimCases() {
    // The first step of the first case must send something, because the check program's
    // --wrong-expectation changes that step's first expected value.
    static const std::vector<TrimCase> cases = {
        {"zero centres pass the stick through",
         TrimState{},
         {stick(P, 12345, {{10, 12345}}), stick(R, -16383, {{11, -16383}})},
         state(0.0, 0.0, 12345, -16383, false, 12345, -16383)},
        {"centre 0.5",
         centres(0.5, 0.5),
         {stick(P, 16383, {{10, 16382}}), stick(P, -16383, {{10, -16382}}),
          stick(P, 1001, {{10, 8691}}), stick(R, 0, {{11, 8191}})},
         state(0.5, 0.5, 8691, 8191, false, 1001, 0)},
        // k = (1 - 0.5) x 1 = 0.5, trunc 0, output trunc(8191.5 + 0); scaled by the room below
        // the centre it would be trunc(8191.5 + trunc(1.5)) = 8192.
        {"a stick of 1 above a centre of 0.5 scales by the room above it",
         centres(0.5, 0.0),
         {stick(P, 1, {{10, 8191}})},
         state(0.5, 0.0, 8191, 0, false, 1, 0)},
        {"centre -0.5",
         centres(-0.5, -0.5),
         {stick(P, -16383, {{10, -16382}}), stick(R, 16383, {{11, 16382}})},
         state(-0.5, -0.5, -16382, 16382, false, -16383, 16383)},
        {"100 steps up end just above 1.0 and stay",
         TrimState{},
         {trim(P, +1, 0, {{10, 16383}}, 100), trim(P, +1, 0, {{10, 16383}}, 3)},
         state(1.0000000000000007, 0.0, 16383, 0, false, 0, 0)},
        {"steps down have no stop",
         TrimState{},
         {trim(R, -1, 0, {{11, -24574}}, 150)},
         state(0.0, -1.500000000000001, 0, -24574, false, 0, 0)},
        {"direction 0 sets the centre from the value",
         TrimState{},
         {trim(P, 0, 8192, {{10, 8192}}), trim(R, 0, 16383, {{11, 16383}})},
         state(0.5000305194408838, 1.0, 8192, 16383, false, 0, 0)},
        {"a centre of exactly 1.0 takes no step up",
         TrimState{},
         {trim(P, 0, 16383, {{10, 16383}}), trim(P, +1, 0, {{10, 16383}})},
         state(1.0, 0.0, 16383, 0, false, 0, 0)},
        {"direction 0 takes values outside the range as they are",
         TrimState{},
         {trim(P, 0, 40000, {{10, 40000}}), trim(R, 0, kLowest, {{11, kLowest}})},
         state(2.4415552707074406, -131080.00048831105, 40000, kLowest, false, 0, 0)},
        {"a stick far beyond the range saturates instead of wrapping",
         centres(-0.5, 0.0),
         {stick(P, kHighest, {{10, 2147475455}})},
         state(-0.5, 0.0, 2147475455, 0, false, kHighest, 0)},
        {"a stick far beyond the range with a centre far below",
         TrimState{},
         {trim(R, 0, -2000000000, {{11, -2000000000}}), stick(R, kLowest, {{11, 147483647}})},
         state(0.0, -122077.76353537203, 0, 147483647, false, 0, kLowest)},
        unpowered("bus at exactly 0.0", bus(0.0)),
        unpowered("bus at -0.0", bus(-0.0)),
        unpowered("bus voltage left unwritten", busUnwritten()),
        {"a negative bus voltage is powered",
         TrimState{},
         {bus(-12.0), trim(P, +1, 0, {{10, 163}}), press({{10, 163}, {11, 0}})},
         state(kCentre163, 0.0, 163, 0, true, 0, 0)},
        {"a press makes the outputs the centres; a roll at neutral resumes both",
         TrimState{},
         {stick(P, 5000, {{10, 5000}}), stick(R, -300, {{11, -300}}),
          press({{10, 5000}, {11, -300}}), stick(P, 0, {}), stick(R, 0, {{11, -300}}),
          stick(P, 0, {{10, 5000}})},
         state(kCentre5000, kCentreMinus300, 5000, -300, false, 0, 0)},
        {"a press before any axis event; while released an output of 4000 is held",
         TrimState{},
         {press({{10, 0}, {11, 0}}), stick(P, 4000, {}), trim(P, +1, 0, {{10, 4123}}),
          stick(P, 999, {}), stick(P, 500, {{10, 658}})},
         state(0.01, 0.0, 658, 0, false, 500, 0)},
        {"an output held while released is kept, and a second press takes its centre from it",
         TrimState{},
         {press({{10, 0}, {11, 0}}), stick(P, 4000, {}), stick(R, 0, {{11, 0}}),
          press({{10, 4000}, {11, 0}})},
         state(kCentre4000, 0.0, 4000, 0, true, 4000, 0)},
        {"only an output below 1000 either way resumes",
         TrimState{},
         {press({{10, 0}, {11, 0}}), stick(P, 1000, {}), stick(R, -1000, {}),
          stick(R, -999, {{11, -999}}), stick(P, 1000, {{10, 1000}})},
         state(0.0, 0.0, 1000, -999, false, 1000, -999)},
        {"letting go of the button resumes sending",
         TrimState{},
         {press({{10, 0}, {11, 0}}), stick(P, 5000, {}), letGo(), stick(P, 5000, {{10, 5000}})},
         state(0.0, 0.0, 5000, 0, false, 5000, 0)},
        {"a trim step with the stick held off-centre",
         TrimState{},
         {stick(P, 8000, {{10, 8000}}), trim(P, +1, 0, {{10, 8083}}), trim(P, -1, 0, {{10, 8000}}),
          stick(R, -8000, {{11, -8000}}), trim(R, -1, 0, {{11, -8083}})},
         state(0.0, -0.01, 8000, -8083, false, 8000, -8000)},
        {"a trim step after a press with the stick held",
         TrimState{},
         {stick(P, 8000, {{10, 8000}}), press({{10, 8000}, {11, 0}}),
          trim(P, +1, 0, {{10, 12176}})},
         state(0.49831105414148813, 0.0, 12176, 0, true, 8000, 0)},
        {"a press after a trim step keeps the control where the step put it",
         TrimState{},
         {stick(P, 4000, {{10, 4000}}), trim(P, +1, 0, {{10, 4123}}), press({{10, 4123}, {11, 0}})},
         state(kCentre4123, 0.0, 4123, 0, true, 4000, 0)},
    };
    return cases;
}
