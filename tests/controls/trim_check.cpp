// Runs the force trim's case table through the module's own law and through the tests' model of
// it, and prints one line per case: what the law sent and the record it left. Built natively and
// for Windows, where it runs under Wine, so both builds of the module's code show the same lines.
//
//   trim_check [--x87 BITS] [--wrong-expectation]
//
// --x87 sets the x87 precision before any case runs, as a graphics runtime on the simulator's
// thread would; --wrong-expectation makes one expected value wrong, so the check must fail.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "controls/trim_law.h"
#include "host/x87_precision.h"
#include "tests/controls/trim_cases.h"
#include "tests/controls/trim_record_state.h"

namespace {

using trimmodel::Transmission;
using trimmodel::Transmissions;
using trimmodel::TrimInput;

// The double's 64 bits as 16 hex digits, so 1.0 gives 3ff0000000000000. Unlike a rounded decimal
// it shows a difference in the last bit, and it tells -0.0 from 0.0.
std::string bitsOf(double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    char text[17];
    // Filled from the right, since each pass takes the lowest four bits; the 17th character is
    // left for the terminator.
    for (int i = 15; i >= 0; --i) {
        text[i] = "0123456789abcdef"[bits & 0xF];
        bits >>= 4;
    }
    text[16] = '\0';
    return text;
}

// Every entry brings its own leading space, as in " 10:4000 11:-300", so callers append the text
// directly and an empty list adds nothing.
std::string sentText(const Transmissions& sent) {
    std::string text;
    for (const Transmission& t : sent) {
        text += " " + std::to_string(t.clientEvent) + ":" + std::to_string(t.value);
    }
    return text;
}

// The law changes state in place from step to step. The case passes as long as failures stays
// empty.
struct CaseRun {
    std::vector<std::string> failures;
    std::string sent;  // what the law sent, step by step
    TrimState state;   // as the law left it
    void fail(const std::string& what) { failures.push_back(what); }
};

// The event numbers are written out here instead of being taken from the model, so a model sending
// on other events would show up as a mismatch.
void sendOn(trimmodel::Axis axis, int32_t value, Transmissions& sent) {
    sent.push_back({axis == trimmodel::kPitch ? 10u : 11u, value});
}

TrimAxis axisOf(const TrimInput& input) {
    return input.axis == trimmodel::kPitch ? TrimAxis::Pitch : TrimAxis::Roll;
}

// Pitch goes before roll, and the order counts because the lists are compared entry by entry.
void runRelease(TrimState& state, bool pressed, bool powered, Transmissions& sent) {
    ReleaseOutput output = releaseTrim(state, pressed, powered);
    if (output.send) {
        sendOn(trimmodel::kPitch, output.pitch, sent);
        sendOn(trimmodel::kRoll, output.roll, sent);
    }
}

// The module's law on one input, with what it gives to send.
void runLaw(TrimState& state, const TrimInput& input, bool powered, Transmissions& sent) {
    // Worked out for every input but used only by kStepOnce, where just the sign matters: +1 is
    // Positive, and zero or less is Negative.
    TrimDirection direction = input.value > 0 ? TrimDirection::Positive : TrimDirection::Negative;
    switch (input.kind) {
        case TrimInput::kStick: {
            StickOutput output = takeStick(state, axisOf(input), input.value);
            // The law may hold the stick back; nothing is appended then, and the model must send
            // nothing too.
            if (output.send) {
                sendOn(input.axis, output.value, sent);
            }
            break;
        }
        // A step and a set send whatever the law returns, even without power; only the stick and
        // the button can stay silent.
        case TrimInput::kStepOnce:
            sendOn(input.axis, stepTrim(state, axisOf(input), direction, powered), sent);
            break;
        case TrimInput::kSet:
            sendOn(input.axis, setTrim(state, axisOf(input), input.value, powered), sent);
            break;
        case TrimInput::kPress:
        case TrimInput::kLetGo:
            runRelease(state, input.kind == TrimInput::kPress, powered, sent);
            break;
        case TrimInput::kBusWithoutPower:
            clearCentres(state);
            break;
        case TrimInput::kNothing:
            break;
    }
}

void compareState(CaseRun& run, const TrimState& got, const trimmodel::TrimRecord& want) {
    TrimState expected = moduleRecord(want);
    // moduleRecord copies no trimStep, so the expected one comes from the model's constant.
    expected.trimStep = trimmodel::kStep;
    struct Centre {
        const char* name;
        double got;
        double want;
    } centres[] = {{"pitchCentre", got.pitchCentre, expected.pitchCentre},
                   {"rollCentre", got.rollCentre, expected.rollCentre},
                   {"trimStep", got.trimStep, expected.trimStep}};
    for (const Centre& c : centres) {
        // Compared as bits, not with ==, which would let -0.0 pass for 0.0.
        if (bitsOf(c.got) != bitsOf(c.want)) {
            run.fail(std::string(c.name) + " " + bitsOf(c.got) + ", expected " + bitsOf(c.want));
        }
    }
    // Widened to int64_t so that the outputs, the sticks and the released flag go through one
    // loop.
    struct Whole {
        const char* name;
        int64_t got;
        int64_t want;
    } wholes[] = {{"pitchOutput", got.pitchOutput, expected.pitchOutput},
                  {"rollOutput", got.rollOutput, expected.rollOutput},
                  {"trimReleased", got.trimReleased, expected.trimReleased},
                  {"pitchStick", got.pitchStick, expected.pitchStick},
                  {"rollStick", got.rollStick, expected.rollStick}};
    for (const Whole& w : wholes) {
        if (w.got != w.want) {
            run.fail(std::string(w.name) + " " + std::to_string(w.got) + ", expected " +
                     std::to_string(w.want));
        }
    }
}

// One step, as often as it repeats: every run must send what the model sends.
void runStep(CaseRun& run, trimmodel::TrimLawModel& model, const Step& step, bool powered,
             const std::string& where, bool wrongExpectation) {
    // Declared outside the loop because the last run's sends are still needed for the printed
    // line. runLaw only appends, hence the clear before each run.
    Transmissions got;
    for (int n = 0; n < step.repeat; ++n) {
        Transmissions want;
        got.clear();
        runLaw(run.state, step.input, powered, got);
        model.apply(step.input, powered, want);
        // Turns an expected 10:12345 into 10:12346. A step for which the model sends nothing is
        // left as it is.
        if (wrongExpectation && !want.empty()) {
            want[0].value += 1;
        }
        if (!(got == want)) {
            run.fail(where + " (run " + std::to_string(n + 1) + "): sent" + sentText(got) +
                     ", expected" + sentText(want));
            // Once law and model disagree, further repeats would mostly report the same thing
            // again. The case's later steps still run.
            break;
        }
    }
    // The count stands before the sends of the last run alone, so a step repeated three times
    // reads like " x3 10:5000".
    if (step.repeat > 1) {
        run.sent += " x" + std::to_string(step.repeat);
    }
    run.sent += sentText(got);
}

CaseRun runCase(const TrimCase& c, bool wrongExpectation) {
    CaseRun run;
    run.state = moduleRecord(c.start);
    trimmodel::TrimLawModel model(c.start);
    bool powered = true;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const Step& step = c.steps[i];
        // A power step sends nothing but keeps its place in the numbering: in a case that opens
        // with power(false), the first input is reported as step 2.
        if (step.kind == Step::kPower) {
            powered = step.powered;
            continue;
        }
        runStep(run, model, step, powered, "step " + std::to_string(i + 1),
                wrongExpectation && i == 0);
    }
    // The record is compared once, after the last step, even if a step has already failed.
    compareState(run, run.state, model.record());
    run.sent = run.sent.empty() ? " nothing" : run.sent;
    return run;
}

// Centre, output and stick for each axis, with the centres as bits so that the lines of two builds
// can be compared as text.
std::string stateText(const TrimState& s) {
    return "pitch " + bitsOf(s.pitchCentre) + " " + std::to_string(s.pitchOutput) + " " +
           std::to_string(s.pitchStick) + ", roll " + bitsOf(s.rollCentre) + " " +
           std::to_string(s.rollOutput) + " " + std::to_string(s.rollStick) + ", released " +
           std::to_string(s.trimReleased ? 1 : 0);
}

int usage() {
    std::fprintf(stderr, "usage: trim_check [--x87 24|53|64] [--wrong-expectation]\n");
    return 2;
}

}  // namespace

// Exits with 0 when every case passes, 1 when a case fails, and 2 for bad arguments or a precision
// that can't be set.
int main(int argc, char** argv) {
    int x87Bits = 0;
    bool wrongExpectation = false;
    for (int i = 1; i < argc; ++i) {
        // A --x87 with no value after it fails this test and ends in the usage message.
        if (std::strcmp(argv[i], "--x87") == 0 && i + 1 < argc) {
            x87Bits = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--wrong-expectation") == 0) {
            wrongExpectation = true;
        } else {
            return usage();
        }
    }
    // Fetched before the precision is changed, so the table's step counts are not worked out under
    // the requested setting; the law and the model do run under it.
    const std::vector<TrimCase>& cases = trimCases();
    if (x87Bits != 0) {
        if (!setX87Precision(x87Bits)) {
            std::fprintf(stderr, "trim_check: can't set the x87 precision to %d bits here\n",
                         x87Bits);
            return 2;
        }
        std::printf("x87 precision: %d bits\n", x87Bits);
    }
    int failed = 0;
    for (const TrimCase& c : cases) {
        // Comparing addresses works because both cases and c are references into the one table; a
        // copied case would never match.
        CaseRun run = runCase(c, wrongExpectation && &c == &cases[0]);
        std::printf("%s: sent%s; %s; %s\n", c.name, run.sent.c_str(), stateText(run.state).c_str(),
                    run.failures.empty() ? "ok" : "FAILED");
        for (const std::string& failure : run.failures) {
            std::printf("    %s\n", failure.c_str());
        }
        // Counts failed cases, not single failures.
        failed += run.failures.empty() ? 0 : 1;
    }
    std::printf("%d of %u cases failed\n", failed, static_cast<unsigned>(cases.size()));
    std::fflush(stdout);
    return failed == 0 ? 0 : 1;
}
