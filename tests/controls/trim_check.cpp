// Runs the force trim's case table against the module's own code with the stand-in simulator and
// its SimConnect, and prints one line per case. Built natively and for Windows, where it runs
// under Wine, so both builds of the module's code show the same lines.
//
//   trim_check [--x87 BITS] [--wrong-expectation]
//
// --x87 sets the x87 precision before any case runs, as a graphics runtime on the simulator's
// thread would; --wrong-expectation makes one expected value wrong, so the check must fail.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "controls/connection.h"
#include "controls/force_trim.h"
#include "host/panel_host.h"
#include "host/simconnect/stand_in_observer.h"
#include "host/x87_precision.h"
#include "module/exported_records.h"
#include "platform/simconnect.h"
#include "tests/controls/trim_cases.h"

namespace {

const char kBusVoltage[] = "ELECTRICAL MAIN BUS VOLTAGE";
const char kTransmit[] = "SimConnect_TransmitClientEvent";

// Gives the 16 hex digits of a double's representation, highest first, so 0.5 reads
// 3fe0000000000000. Comparing this text tells 0.0 from -0.0 and shows a difference in the last
// bit, which a rounded decimal print could hide.
std::string bitsOf(double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    char text[17];
    // The lowest four bits are taken first, so the text is filled from its end.
    for (int i = 15; i >= 0; --i) {
        text[i] = "0123456789abcdef"[bits & 0xF];
        bits >>= 4;
    }
    text[16] = '\0';
    return text;
}

std::string sentText(const Sent& sent) {
    return std::to_string(sent.clientEvent) + ":" + std::to_string(sent.value);
}

// A case has passed when failures is empty. Checks add to the list and carry on, so one run can
// report several mismatches.
struct CaseRun {
    std::vector<std::string> failures;
    std::string sent;  // what was sent, step by step
    TrimState state;   // as the law left it
    void fail(const std::string& what) { failures.push_back(what); }
};

// One transmission's arguments and result, exactly as SimConnect received them.
void checkTransmission(CaseRun& run, const std::string& where, const TraceEntry& entry,
                       const std::string& handle, const Sent& expected) {
    // The trace holds arguments as decimal text, and the event's value travels as an unsigned
    // 32-bit number. An expected -300 is therefore compared as 4294966996.
    std::vector<std::string> want = {handle,
                                     "0",
                                     std::to_string(expected.clientEvent),
                                     std::to_string(static_cast<uint32_t>(expected.value)),
                                     "1900000000",
                                     "16"};
    if (entry.args != want || entry.result != "0") {
        std::string got;
        for (const std::string& arg : entry.args) {
            got += (got.empty() ? "" : ", ") + arg;
        }
        run.fail(where + ": sent (" + got + ") -> " + entry.result + ", expected " +
                 sentText(expected));
    }
}

// Turns a traced transmission back into event and signed value, undoing the unsigned form:
// 4294966996 becomes -300. An entry without six arguments gives event 0, which matches neither
// axis.
Sent asSent(const TraceEntry& entry) {
    if (entry.args.size() != 6) {
        return {0, 0};
    }
    // strtoul is needed for the value, since strtol with a 32-bit long would stop at 2147483647
    // and lose the negative values.
    return {static_cast<uint32_t>(std::strtoul(entry.args[2].c_str(), nullptr, 10)),
            static_cast<int32_t>(std::strtoul(entry.args[3].c_str(), nullptr, 10))};
}

void runStep(PanelHost& host, TrimState& state, const Step& step) {
    switch (step.kind) {
        case StepKind::Bus:
            // Both settings are written on each bus step, so a later step with a plain voltage
            // also clears the unwritten flag that an earlier one set.
            host.setSimVar(kBusVoltage, "volts", 0, step.volts);
            host.setBusVoltageUnwritten(step.unwritten);
            break;
        case StepKind::Stick:
            applyStickInput(state, step.axis, step.value);
            break;
        case StepKind::Trim:
            adjustTrim(state, step.axis, step.direction, step.value);
            break;
        case StepKind::Release:
            setTrimRelease(state, step.value != 0);
            break;
    }
}

// The centres and trimStep must match bit for bit, with no tolerance, so a change in the order or
// precision of the arithmetic shows up here.
void compareState(CaseRun& run, const TrimState& got, const TrimState& want) {
    struct Centre {
        const char* name;
        double got;
        double want;
    } centres[] = {{"pitchCentre", got.pitchCentre, want.pitchCentre},
                   {"rollCentre", got.rollCentre, want.rollCentre},
                   {"trimStep", got.trimStep, want.trimStep}};
    for (const Centre& c : centres) {
        if (bitsOf(c.got) != bitsOf(c.want)) {
            run.fail(std::string(c.name) + " " + bitsOf(c.got) + ", expected " + bitsOf(c.want));
        }
    }
    // int64_t holds the int32_t fields and the bool alike, so one loop can compare and print them.
    struct Whole {
        const char* name;
        int64_t got;
        int64_t want;
    } wholes[] = {{"pitchOutput", got.pitchOutput, want.pitchOutput},
                  {"rollOutput", got.rollOutput, want.rollOutput},
                  {"trimReleased", got.trimReleased, want.trimReleased},
                  {"pitchStick", got.pitchStick, want.pitchStick},
                  {"rollStick", got.rollStick, want.rollStick}};
    for (const Whole& w : wholes) {
        if (w.got != w.want) {
            run.fail(std::string(w.name) + " " + std::to_string(w.got) + ", expected " +
                     std::to_string(w.want));
        }
    }
}

// The simulator's controls stand where the last transmission of each axis put them.
void compareControls(CaseRun& run, const std::vector<TraceEntry>& sent) {
    // These pairs must agree with the event mappings that runCase makes.
    const struct {
        uint32_t clientEvent;
        const char* simEvent;
    } axes[] = {{10, "AXIS_ELEVATOR_SET"}, {11, "AXIS_AILERONS_SET"}};
    for (const auto& axis : axes) {
        bool any = false;
        int32_t last = 0;
        // Later entries overwrite earlier ones, which leaves the value of the axis's last
        // transmission.
        for (const TraceEntry& entry : sent) {
            Sent s = asSent(entry);
            if (s.clientEvent == axis.clientEvent) {
                any = true;
                last = s.value;
            }
        }
        int32_t position = 0;
        bool moved = standInSimEventValue(axis.simEvent, &position);
        // If nothing was sent for the axis, the control must not have moved and position must
        // still be 0. A transmission of 0 differs from that: the control then counts as moved.
        if (moved != any || position != last) {
            run.fail(std::string(axis.simEvent) + " at " +
                     (moved ? std::to_string(position) : "rest") + ", expected " +
                     (any ? std::to_string(last) : "rest"));
        }
    }
}

// Runs one case on a host of its own. The module's code finds the simulator through the globals
// ImportTable and connectionHandle, so both are set up before the first step and cleared at the
// end.
CaseRun runCase(const TrimCase& c) {
    CaseRun run;
    PanelHost host;
    ImportTable.serviceTable = host.serviceTable();
    // Set before the steps because the table assumes a powered bus at the start of every case.
    host.setSimVar(kBusVoltage, "volts", 0, kPoweredVolts);
    SimConnect_Open(&connectionHandle, "QN_247_STF", nullptr, 0, nullptr, 0);
    SimConnect_MapClientEventToSimEvent(connectionHandle, 10, "AXIS_ELEVATOR_SET");
    SimConnect_MapClientEventToSimEvent(connectionHandle, 11, "AXIS_AILERONS_SET");
    // The handle's text is taken from a traced call, so it has the same form as in the
    // transmissions checked later. If no such call was traced, "?" stands in and the comparisons
    // fail.
    std::vector<TraceEntry> maps = host.trace().calls("SimConnect_MapClientEventToSimEvent");
    std::string handle = maps.empty() || maps[0].args.empty() ? "?" : maps[0].args[0];

    TrimState state = c.start;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const Step& step = c.steps[i];
        std::string where = "step " + std::to_string(i + 1);
        std::vector<TraceEntry> sent;
        for (int n = 0; n < step.repeat; ++n) {
            // Marks the end of the trace before the step, so that only calls made by this run are
            // collected.
            std::size_t from = host.trace().size();
            runStep(host, state, step);
            sent = host.trace().calls(kTransmit, from);
            // The count is checked on each run, while values are compared after the loop for the
            // last run only. A wrong count ends the repeats, so a step of 100 runs reports it
            // once.
            if (sent.size() != step.sends.size()) {
                run.fail(where + " (run " + std::to_string(n + 1) +
                         "): " + std::to_string(sent.size()) + " sent, expected " +
                         std::to_string(step.sends.size()));
                break;
            }
        }
        // The text shows the repeat count followed by the last run's events, such as " x100
        // 10:16383".
        if (step.repeat > 1) {
            run.sent += " x" + std::to_string(step.repeat);
        }
        for (const TraceEntry& entry : sent) {
            run.sent += " " + sentText(asSent(entry));
        }
        // Stops at the shorter list, as a difference in length has already been reported.
        for (std::size_t k = 0; k < sent.size() && k < step.sends.size(); ++k) {
            checkTransmission(run, where, sent[k], handle, step.sends[k]);
        }
    }
    run.state = state;
    compareState(run, state, c.end);
    // Takes the transmissions of the whole case, since a control may have been last moved many
    // steps ago.
    compareControls(run, host.trace().calls(kTransmit));

    SimConnect_Close(connectionHandle);
    connectionHandle = nullptr;
    // The host is destroyed on return, so the global must not keep pointing at its table.
    ImportTable.serviceTable = nullptr;
    run.sent = run.sent.empty() ? " nothing" : run.sent;
    return run;
}

// Centres are printed as bits, so the lines of two builds match only if their results are
// identical.
std::string stateText(const TrimState& s) {
    return "pitch " + bitsOf(s.pitchCentre) + " " + std::to_string(s.pitchOutput) + " " +
           std::to_string(s.pitchStick) + ", roll " + bitsOf(s.rollCentre) + " " +
           std::to_string(s.rollOutput) + " " + std::to_string(s.rollStick) + ", released " +
           std::to_string(s.trimReleased ? 1 : 0);
}

// Exit code 2 means that no case ran, as opposed to 1 for failed cases.
int usage() {
    std::fprintf(stderr, "usage: trim_check [--x87 24|53|64] [--wrong-expectation]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int x87Bits = 0;
    bool wrongExpectation = false;
    for (int i = 1; i < argc; ++i) {
        // A trailing --x87 without a number fails this test and ends in the usage message.
        if (std::strcmp(argv[i], "--x87") == 0 && i + 1 < argc) {
            x87Bits = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--wrong-expectation") == 0) {
            wrongExpectation = true;
        } else {
            return usage();
        }
    }
    // A copy, because the shared table is const and the expectation below may be changed.
    std::vector<TrimCase> cases = trimCases();
    if (wrongExpectation) {
        // The first case expects 12345 from its first step; with 12346 the run has to report a
        // failure and return 1.
        cases[0].steps[0].sends[0].value += 1;
    }
    if (x87Bits != 0) {
        // Done before the first case so that all of them run at the requested precision. If it
        // can't be set, the program stops instead of reporting results for another one.
        if (!setX87Precision(x87Bits)) {
            std::fprintf(stderr, "trim_check: can't set the x87 precision to %d bits here\n",
                         x87Bits);
            return 2;
        }
        std::printf("x87 precision: %d bits\n", x87Bits);
    }
    int failed = 0;
    for (const TrimCase& c : cases) {
        CaseRun run = runCase(c);
        std::printf("%s: sent%s; %s; %s\n", c.name, run.sent.c_str(), stateText(run.state).c_str(),
                    run.failures.empty() ? "ok" : "FAILED");
        for (const std::string& failure : run.failures) {
            std::printf("    %s\n", failure.c_str());
        }
        failed += run.failures.empty() ? 0 : 1;
    }
    std::printf("%d of %u cases failed\n", failed, static_cast<unsigned>(cases.size()));
    std::fflush(stdout);
    return failed == 0 ? 0 : 1;
}
