// The scenario's world family: what the simulator holds before and between the module's calls
// (the title, simulator and named variables, the x87 precision, files and folders).
#include "host/x87_precision.h"
#include "tools/stf-sim/file_steps.h"
#include "tools/stf-sim/scenario_files.h"
#include "tools/stf-sim/scenario_runner.h"
#include "tools/stf-sim/windows_1252.h"

// A bare `none` takes the title away, while `"none"` in quotes sets a title of those four letters;
// the `quoted` flag is what tells the two apart.
bool ScenarioRunner::doTitle(const ScenarioLine& line) {
    if (line.words.size() != 2) {
        return error(line, "usage: title \"TEXT\" | title none");
    }
    bool none = line.words[1] == "none" && !line.quoted[1];
    // The simulator hands titles over in the ANSI code page.
    std::optional<std::string> title = utf8ToWindows1252(line.words[1]);
    if (!none && !title) {
        return error(line, "the title holds a character Windows-1252 can't hold (or is no UTF-8)");
    }
    // In the checking pass a line goes through the same tests and messages, but the host is left
    // as it was. The other steps here keep the same rule, so a mistake in a late line can be told
    // before an earlier one takes effect.
    if (!checking_) {
        host_.setTitle(none ? std::nullopt : title);
    }
    return true;
}

// The five words are the command itself, then name, units, index and value, so the index stands at
// word 3 and the value at word 4.
bool ScenarioRunner::doSimVar(const ScenarioLine& line) {
    const std::string usage = "usage: simvar \"NAME\" UNITS INDEX VALUE";
    if (line.words.size() != 5) {
        return error(line, usage);
    }
    int32_t index = 0;
    double value = 0.0;
    if (!simVarIndexAndValue(line, 3, usage, index, value)) {
        return false;
    }
    if (!checking_) {
        host_.setSimVar(line.words[1], line.words[2], index, value);
        // The line number is kept with the name, units and index so that a note can later point
        // back to this line if the variable goes unread. The value plays no part in that match.
        simVarLines_.set(line.number, line.words[1], line.words[2], index);
    }
    return true;
}

// Reads the index from word `at` and the value from the word after it, so the caller must have
// checked the word count first. `index` and `value` are written only when both words parse; on
// failure the error is already reported and the caller just returns false.
bool ScenarioRunner::simVarIndexAndValue(const ScenarioLine& line, std::size_t at,
                                         const std::string& usage, int32_t& index, double& value) {
    std::string problem;
    std::optional<int32_t> parsedIndex = parseInt32(line.words[at], problem);
    // The value is tried only after a good index, so `problem` holds the message for the first bad
    // word, and the one test below covers both.
    std::optional<double> parsedValue =
        parsedIndex ? parseNumber(line.words[at + 1], problem) : std::nullopt;
    if (!parsedValue) {
        return error(line, problem + "; " + usage);
    }
    index = *parsedIndex;
    value = *parsedValue;
    return true;
}

bool ScenarioRunner::doLvar(const ScenarioLine& line) {
    const std::string usage = "usage: lvar NAME VALUE";
    if (line.words.size() != 3) {
        return error(line, usage);
    }
    std::string problem;
    std::optional<double> value = parseNumber(line.words[2], problem);
    if (!value) {
        return error(line, problem + "; " + usage);
    }
    if (!checking_) {
        host_.setNamedValue(line.words[1], *value);
    }
    return true;
}

bool ScenarioRunner::doX87Precision(const ScenarioLine& line) {
    const std::string usage = "usage: x87-precision 24|53|64";
    if (line.words.size() != 2) {
        return error(line, usage);
    }
    std::optional<int64_t> bits = parseInteger(line.words[1]);
    if (!bits || (*bits != 24 && *bits != 53 && *bits != 64)) {
        return error(line,
                     "'" + line.words[1] + "' is no x87 precision: 24, 53 or 64 bits; " + usage);
    }
    // The order matters: the checking pass stops at `checking_` and leaves the thread's precision
    // alone, so a machine that has none to set fails in the run, not in the check.
    if (!checking_ && !setX87Precision(static_cast<int>(*bits))) {
        return error(line, "this machine's threads have no x87 precision to set");
    }
    return true;
}

bool ScenarioRunner::doFile(const ScenarioLine& line) {
    FileStep step;
    std::string problem;
    if (!readFileStep(line, step, problem)) {
        return error(line, problem);
    }
    if (checking_) {
        return true;
    }
    // The step acts on `step.name`, while the messages show the word as the scenario wrote it.
    if (step.absent) {
        return removeEntry(step.name) ? true : error(line, "can't remove " + line.words[1]);
    }
    return writeFileBytes(step.name, step.bytes) ? true
                                                 : error(line, "can't write " + line.words[1]);
}

bool ScenarioRunner::doFolder(const ScenarioLine& line) {
    if (line.words.size() != 2) {
        return error(line, "usage: folder PATH");
    }
    std::string name;
    if (!path(line, 1, name)) {
        return false;
    }
    if (checking_) {
        return true;
    }
    return createFolder(name) ? true : error(line, "can't create " + line.words[1]);
}
