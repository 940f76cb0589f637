/*
 * Builds the force trim's case table on the first call and hands out a reference to it. Small
 * helpers wrap each model input in a Step that runs once, and times() makes a copy that repeats. A
 * case's steps share one record and run in the order written, so an early press, trim or loss of
 * power shapes what each later step does. No expected values appear here: a row holds only a start
 * and its inputs.
 */
#include "tests/controls/trim_cases.h"

#include <cmath>

namespace {

using trimmodel::trim;
constexpr trimmodel::Axis P = trimmodel::kPitch;
constexpr trimmodel::Axis R = trimmodel::kRoll;
// Written as a subtraction because 2147483648 doesn't fit a 32-bit int, so its negation would not
// be an int constant.
constexpr int32_t kLowest = -2147483647 - 1;
constexpr int32_t kHighest = 2147483647;

// The true fills the powered field, which the runner reads only from kPower steps; an input takes
// its power from the last power step before it.
Step input(trimmodel::TrimInput in) {
    return {Step::kInput, in, true, 1};
}

Step stick(trimmodel::Axis axis, int32_t value) {
    return input(trimmodel::stickInput(axis, value));
}

Step step(trimmodel::Axis axis, int32_t direction) {
    return input(trimmodel::stepInput(axis, direction));
}

// The value goes in unscaled and unclamped, which lets the cases reach past 16383, to 40000 or
// kLowest.
Step setTo(trimmodel::Axis axis, int32_t value) {
    return input(trimmodel::setInput(axis, value));
}

Step press() {
    return input(trimmodel::pressInput());
}

Step letGo() {
    return input(trimmodel::letGoInput());
}

// An input in its own right that clears the centres, unlike power(false), which only changes the
// flag handed to the inputs after it.
Step busWithoutPower() {
    return input(trimmodel::busWithoutPowerInput());
}

// The empty input is never run. The flag holds until the next power step or the end of the case.
Step power(bool on) {
    return {Step::kPower, {}, on, 1};
}

// Enough steps to take a centre from 0 past full deflection, whatever the step: rounded, not
// truncated, so that an x87 quotient a hair below the whole number counts the same.
int stepsPastFull() {
    // A quotient of 99.9999999 rounds to 100 and gives 103, where a plain cast would give 102. The
    // count is printed in the case's line, so a difference here would make the builds' output
    // differ.
    return static_cast<int>(std::lround(1.0 / trimmodel::kStep)) + 3;
}

}  // namespace

const std::vector<TrimCase>& trimCases() {
    // Static, so the reference and the addresses of the cases stay valid for the whole run; the
    // check program finds the first case by its address.
    static const std::vector<TrimCase> cases = {
        {"zero centres pass the stick through", trim(), {stick(P, 12345), stick(R, -16383)}},
        {"centre 0.5",
         trim().pitchCentre(0.5).rollCentre(0.5),
         {stick(P, 16383), stick(P, -16383), stick(P, 1001), stick(R, 0)}},
        {"a stick of 1 above a centre of 0.5 scales by the room above it",
         trim().pitchCentre(0.5),
         {stick(P, 1)}},
        {"centre -0.5",
         trim().pitchCentre(-0.5).rollCentre(-0.5),
         {stick(P, -16383), stick(R, 16383)}},
        {"steps up end just above 1.0 and stay",
         trim(),
         {step(P, +1).times(stepsPastFull()), step(P, +1).times(3)}},
        {"steps down have no stop", trim(), {step(R, -1).times(stepsPastFull() * 3 / 2)}},
        {"the trim axis sets the centre from the value", trim(), {setTo(P, 8192), setTo(R, 16383)}},
        {"a centre of exactly 1.0 takes no step up", trim(), {setTo(P, 16383), step(P, +1)}},
        {"the trim axis takes values outside the range as they are",
         trim(),
         {setTo(P, 40000), setTo(R, kLowest)}},
        {"a stick far beyond the range saturates instead of wrapping",
         trim().pitchCentre(-0.5),
         {stick(P, kHighest)}},
        {"a stick far beyond the range with a centre far below",
         trim(),
         {setTo(R, -2000000000), stick(R, kLowest)}},
        // Trim inputs send but move nothing and the button does nothing; powered again, a press
        // works, and unpowered once more, letting go leaves the release set.
        {"without power",
         trim().pitchCentre(0.25).pitchOutput(5000).rollOutput(-300),
         {power(false), step(P, +1), step(P, -1), setTo(P, 8192), press(), power(true), press(),
          power(false), letGo(), press()}},
        {"a press makes the outputs the centres; a roll at neutral resumes both",
         trim(),
         {stick(P, 5000), stick(R, -300), press(), stick(P, 0), stick(R, 0), stick(P, 0)}},
        {"a press before any axis event; while released an output of 4000 is held",
         trim(),
         {press(), stick(P, 4000), step(P, +1), stick(P, 999), stick(P, 500)}},
        {"an output held while released is kept, and a second press takes its centre from it",
         trim(),
         {press(), stick(P, 4000), stick(R, 0), press()}},
        {"only an output below 1000 either way resumes",
         trim(),
         {press(), stick(P, 1000), stick(R, -1000), stick(R, -999), stick(P, 1000)}},
        {"letting go of the button resumes sending",
         trim(),
         {press(), stick(P, 5000), letGo(), stick(P, 5000)}},
        {"a trim step with the stick held off-centre",
         trim(),
         {stick(P, 8000), step(P, +1), step(P, -1), stick(R, -8000), step(R, -1)}},
        {"a trim step after a press with the stick held",
         trim(),
         {stick(P, 8000), press(), step(P, +1)}},
        {"a press after a trim step keeps the control where the step put it",
         trim(),
         {stick(P, 4000), step(P, +1), press()}},
        {"the bus without power clears both centres and nothing else",
         trim().pitchCentre(0.25).rollCentre(-0.5).pitchOutput(4000).released(),
         {busWithoutPower(), stick(R, 2000)}},
    };
    return cases;
}
