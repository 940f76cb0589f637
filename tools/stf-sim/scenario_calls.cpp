// The expectations on the calls a step made: how many of a kind, the one at a place, and a run
// of them one straight after another wherever it falls. A count can be taken from the module's
// table of cockpit variables, which stf-sim is built with, so that a scenario says "every
// variable" and holds when the table grows.
#include <algorithm>
#include <iterator>

#include "registry/cockpit_variable_table.h"
#include "tools/stf-sim/scenario_runner.h"

namespace {

// Every service the panel host and its SimConnect offer, by the name the trace gives it.
const char* const kServiceNames[] = {
    "element_list_query",
    "element_list_install",
    "element_list_initialize",
    "element_list_update",
    "element_list_generate",
    "element_list_plot",
    "element_list_kill",
    "trigger_key_event",
    "register_named_variable",
    "check_named_variable",
    "get_named_variable_value",
    "set_named_variable_value",
    "execute_calculator_code",
    "get_units_enum",
    "get_aircraft_var_enum",
    "aircraft_varget",
    "register_key_event_handler",
    "unregister_key_event_handler",
    "SimConnect_Open",
    "SimConnect_Close",
    "SimConnect_MapClientEventToSimEvent",
    "SimConnect_TransmitClientEvent",
    "SimConnect_CallDispatch",
    "SimConnect_SubscribeToSystemEvent",
    "SimConnect_AddClientEventToNotificationGroup",
    "SimConnect_SetNotificationGroupPriority",
    "SimConnect_MapInputEventToClientEvent",
    "SimConnect_SetInputGroupState",
    "SimConnect_SetInputGroupPriority",
    // What the simulator does on its side, traced in order with the calls.
    "dispatch",
    "simulator_event",
    "system_event",
    "simulator_button",
};

bool isServiceName(const std::string& name) {
    return std::find(std::begin(kServiceNames), std::end(kServiceNames), name) !=
           std::end(kServiceNames);
}

// The counts a scenario may name instead of a number.
struct TableCount {
    const char* word;
    std::size_t count;
};

constexpr TableCount kTableCounts[] = {
    {"variables", kRegisteredVariables},
    {"variables-looked-up", kLookedUpVariables},
    {"variables-restored", kRestoredVariables},
};

// A whole number from 0, or one of the table's counts.
std::optional<int64_t> callCount(const std::string& word) {
    for (const TableCount& named : kTableCounts) {
        if (word == named.word) {
            return static_cast<int64_t>(named.count);
        }
    }
    std::optional<int64_t> count = parseInteger(word);
    return count && *count >= 0 ? count : std::nullopt;
}

std::string tableCountWords() {
    std::string words;
    for (const TableCount& named : kTableCounts) {
        words += (words.empty() ? "" : ", ") + std::string(named.word);
    }
    return words;
}

}  // namespace

// How often the last action asked for a service (`any`: for anything at all).
bool ScenarioRunner::expectCalls(const ScenarioLine& line) {
    const std::string usage = "usage: expect calls SERVICE|any COUNT";
    if (line.words.size() != 4) {
        return error(line, usage);
    }
    std::optional<int64_t> count = callCount(line.words[3]);
    if (!count) {
        return error(line, "'" + line.words[3] +
                               "' is no count (a whole number from 0) nor a count of the module's "
                               "cockpit variables (" +
                               tableCountWords() + "); " + usage);
    }
    const std::string& service = line.words[2];
    if (service != "any" && !isServiceName(service)) {
        return error(line, "the panel host offers no service '" + service + "'");
    }
    if (checking_) {
        return true;
    }
    const Trace& trace = host_.trace();
    uint64_t known = 0;
    for (const char* name : kServiceNames) {
        known += trace.count(name);
    }
    if (known != trace.countAll()) {
        return error(line, "the host traced a service missing from stf-sim's list of its services");
    }
    auto seen = static_cast<int64_t>(service == "any" ? trace.countAll() : trace.count(service));
    verdict(line, seen == *count,
            "expected " + std::to_string(*count) + " calls; there were " + std::to_string(seen));
    return true;
}

// The previous step's Nth call (from 1), as the trace shows it without its note.
bool ScenarioRunner::expectCall(const ScenarioLine& line) {
    const std::string usage = "usage: expect call N \"CALL(ARGS) -> RESULT\" (N from 1 to " +
                              std::to_string(kStepCallsKept) + ")";
    if (line.words.size() != 4) {
        return error(line, usage);
    }
    std::optional<int64_t> position = parseInteger(line.words[2]);
    if (!position || *position < 1 || *position > static_cast<int64_t>(kStepCallsKept)) {
        return error(line, "'" + line.words[2] + "' is no call's place in the step (1 to " +
                               std::to_string(kStepCallsKept) + "); " + usage);
    }
    if (checking_) {
        return true;
    }
    auto index = static_cast<std::size_t>(*position - 1);
    const std::string& wanted = line.words[3];
    std::string found = index < stepCalls_.size()
                            ? stepCalls_[index]
                            : "the step made " + std::to_string(stepCalls_.size()) + " calls";
    verdict(line, found == wanted, "expected " + wanted + "; found " + found);
    return true;
}

// The previous step made these calls one straight after another, wherever among its calls.
bool ScenarioRunner::expectSequence(const ScenarioLine& line) {
    if (line.words.size() < 3) {
        return error(line, "usage: expect sequence CALL...");
    }
    if (checking_) {
        return true;
    }
    const std::vector<std::string> wanted(line.words.begin() + 2, line.words.end());
    // The first place that begins the longest run of the wanted calls.
    std::size_t bestAt = 0;
    std::size_t bestLength = 0;
    for (std::size_t at = 0; at < stepCalls_.size() && bestLength < wanted.size(); ++at) {
        std::size_t length = 0;
        while (length < wanted.size() && at + length < stepCalls_.size() &&
               stepCalls_[at + length] == wanted[length]) {
            ++length;
        }
        if (length > bestLength) {
            bestAt = at;
            bestLength = length;
        }
    }
    bool held = bestLength == wanted.size();
    verdict(line, held, held ? "" : sequenceMiss(wanted, bestAt, bestLength));
    return true;
}

// Where the longest run of the wanted calls the step made ends, and what came instead.
std::string ScenarioRunner::sequenceMiss(const std::vector<std::string>& wanted, std::size_t at,
                                         std::size_t length) const {
    uint64_t made = host_.trace().countAll();
    std::string among = made > stepCalls_.size()
                            ? " among the first " + std::to_string(stepCalls_.size()) + " of its " +
                                  std::to_string(made) + " calls"
                            : "";
    if (length == 0) {
        return "the step made no call " + wanted[0] + among;
    }
    const std::string& next = wanted[length];
    std::size_t after = at + length;  // the place of the call that should have been `next`
    std::string from = length == 1
                           ? "call " + std::to_string(at + 1) + " is its first"
                           : "calls " + std::to_string(at + 1) + " to " + std::to_string(after) +
                                 " are its first " + std::to_string(length);
    if (after < stepCalls_.size()) {
        return from + "; call " + std::to_string(after + 1) + " is " + stepCalls_[after] +
               ", not " + next;
    }
    return from + "; " +
           (among.empty() ? "the step made no call after it" : "none follows" + among) + ", not " +
           next;
}
