#include "tools/stf-sim/scenario_runner.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

#include "tools/stf-sim/scenario_files.h"
#include "tools/stf-sim/scenario_paths.h"
#include "tools/stf-sim/step_files.h"
#include "tools/stf-sim/usage_words.h"
#include "tools/stf-sim/windows_1252.h"

namespace fs = std::filesystem;

namespace {

// The line as written, without its indentation.
std::string stepText(const ScenarioLine& line) {
    return line.text.substr(line.text.find_first_not_of(" \t"));
}

// How many times the step repeats itself: `service GAUGE SERVICE TIMES` is the one that does.
std::optional<int64_t> repeatCount(const ScenarioLine& line) {
    if (line.words[0] != "service" || line.words.size() != 4) {
        return std::nullopt;
    }
    return parseInteger(line.words[3]);
}

}  // namespace

bool readScenario(const std::string& path, std::vector<ScenarioLine>& lines, std::string& error) {
    std::error_code failed;
    if (fs::is_directory(path, failed)) {
        error = "can't read " + path + ": it is a folder";
        return false;
    }
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        int why = errno;
        error = "can't read " + path + ": " +
                (why == ENOENT   ? std::string("no such file")
                 : why == EACCES ? std::string("permission denied")
                                 : std::string(std::strerror(why)));
        return false;
    }
    std::string content;
    char chunk[4096];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        content.append(chunk, got);
    }
    bool readFailed = std::ferror(file) != 0;
    std::fclose(file);
    if (readFailed) {
        error = "can't read " + path;
        return false;
    }
    if (content.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        error =
            path + ":1: the scenario starts with a byte-order mark; save it as UTF-8 without one";
        return false;
    }
    std::size_t begin = 0;
    for (int number = 1; begin < content.size(); ++number) {
        std::size_t end = std::min(content.find('\n', begin), content.size());
        std::string text = content.substr(begin, end - begin);
        begin = end + 1;
        ScenarioLine line{path, number, text, {}, {}};
        std::string problem;
        if (!splitWords(text, line.words, line.quoted, problem)) {
            error = path;
            error += ":" + std::to_string(number) + ": " + problem;
            return false;
        }
        if (!line.words.empty()) {
            lines.push_back(std::move(line));
        }
    }
    return true;
}

const ScenarioRunner::Command ScenarioRunner::kCommands[] = {
    {"title", &ScenarioRunner::doTitle, false},
    {"simvar", &ScenarioRunner::doSimVar, false},
    {"lvar", &ScenarioRunner::doLvar, false},
    {"x87-precision", &ScenarioRunner::doX87Precision, false},
    {"file", &ScenarioRunner::doFile, false},
    {"folder", &ScenarioRunner::doFolder, false},
    {"load", &ScenarioRunner::doLoad, true},
    {"unload", &ScenarioRunner::doUnload, true},
    {"gauge", &ScenarioRunner::doGauge, false},
    {"elements", &ScenarioRunner::doElements, false},
    {"connect", &ScenarioRunner::doConnect, true},
    {"disconnect", &ScenarioRunner::doDisconnect, true},
    {"service", &ScenarioRunner::doService, true},
    {"element", &ScenarioRunner::doElement, true},
    {"key", &ScenarioRunner::doKey, true},
    {"joystick", &ScenarioRunner::doJoystick, true},
    {"trim", &ScenarioRunner::doTrim, true},
    {"button", &ScenarioRunner::doButton, true},
    {"sim-start", &ScenarioRunner::doSimStart, true},
    {"simconnect", &ScenarioRunner::doSimConnect, false},
    {"message", &ScenarioRunner::doMessage, true},
    {"messages", &ScenarioRunner::doMessages, true},
    {"expect", &ScenarioRunner::doExpect, false},
};

ScenarioRunner::ScenarioRunner(std::string modulePath, std::ostream& out, std::ostream& errors,
                               TraceLevel level)
    : modulePath_(std::move(modulePath)), out_(out), errors_(errors), level_(level) {
    // Each call is printed as the module makes it and then dropped, so a run of any length
    // takes the same memory; only the counts of the current step are kept.
    host_.trace().keepEntries(false);
    host_.trace().setSink([this](const TraceEntry& entry) {
        if (level_ == TraceLevel::Calls) {
            out_ << "    " << formatTraceEntry(entry) << "\n";
        }
        if (stepCalls_.size() < kStepCallsKept) {
            stepCalls_.push_back(formatTraceEntry({entry.service, entry.args, entry.result, {}}));
        }
        stepNotes_.follow(entry);
        if (watcher_ != nullptr) {
            watcher_->call(entry);
        }
    });
}

// A run that stopped at an error leaves the module loaded. Its gauges and then the module go
// first, in the order their members would go, but while the rest of the runner lives: the trace's
// sink notes the calls of that unload in the step's calls.
ScenarioRunner::~ScenarioRunner() {
    gauges_.clear();
    module_.reset();
}

bool ScenarioRunner::run(const std::vector<ScenarioLine>& lines) {
    return check(lines) && runChecked(lines);
}

bool ScenarioRunner::runChecked(const std::vector<ScenarioLine>& lines) {
    for (const ScenarioLine& line : lines) {
        const Command* command = findCommand(kCommands, line.words[0]);
        if (!command->isAction) {
            if (!(this->*command->handler)(line)) {
                return false;
            }
            if (watcher_ != nullptr) {
                watcher_->lineDone(line, host_);
            }
            continue;
        }
        printStep(line);
        host_.trace().resetCounts();
        stepCalls_.clear();
        // The trace's file lines are all the looks are for.
        bool showFiles = level_ != TraceLevel::Verdicts;
        WorkingFiles filesBefore = showFiles ? lookAtStepFiles(host_.title()) : WorkingFiles{};
        bool carriedOut = (this->*command->handler)(line);
        if (carriedOut) {
            deliverMessages();
        }
        if (showFiles) {
            printFileChanges(filesBefore, lookAtStepFiles(host_.title(), &filesBefore));
        }
        if (!carriedOut) {
            return false;
        }
        printStepNotes(&line);
        if (watcher_ != nullptr) {
            watcher_->lineDone(line, host_);
        }
    }
    if (module_) {
        if (level_ != TraceLevel::Verdicts) {
            out_ << "> (end of scenario: the simulator unloads the module)\n";
        }
        unloadModule();
        printStepNotes(nullptr);
    }
    printRunNotes();
    return true;
}

bool ScenarioRunner::check(const std::vector<ScenarioLine>& lines) {
    checking_ = true;
    bool allRight = true;
    for (const ScenarioLine& line : lines) {
        const Command* command = findCommand(kCommands, line.words[0]);
        if (command == nullptr) {
            allRight = error(line, "unknown command '" + line.words[0] + "'");
            break;
        }
        if (!(this->*command->handler)(line)) {
            allRight = false;
            break;
        }
    }
    checking_ = false;
    checkLoaded_ = false;
    checkGauges_.clear();
    return allRight;
}

// Below the calls, a step repeated N times is one line with its count, as it reads in the
// scenario; at the calls each repetition's calls follow it, as they always have.
void ScenarioRunner::printStep(const ScenarioLine& line) {
    if (level_ == TraceLevel::Verdicts) {
        return;
    }
    out_ << "> " << stepText(line);
    std::optional<int64_t> times = repeatCount(line);
    if (level_ == TraceLevel::Steps && times && *times > 1) {
        out_ << "  (" << *times << " times)";
    }
    out_ << "\n";
}

// A note belongs to its step: after its calls and files, before the verdicts on it. The verdicts
// level shows no steps, so there a note names its line, as a failed verdict does.
void ScenarioRunner::printStepNotes(const ScenarioLine* line) {
    for (const std::string& note : stepNotes_.take()) {
        if (level_ != TraceLevel::Verdicts) {
            out_ << "    note: " << note << "\n";
        } else if (line != nullptr) {
            out_ << "  note: line " << line->number << ": " << note << "\n";
        } else {
            out_ << "  note: at the end of the scenario: " << note << "\n";
        }
    }
}

// Notes that only the run's end can give, each naming the lines it is about.
void ScenarioRunner::printRunNotes() {
    for (const std::string& note : simVarLines_.unreadNotes(host_.simVarUse())) {
        out_ << "note: " << note << "\n";
    }
}

// What the step did to the module's files, which no panel service shows. Names are shown in
// UTF-8, decoded from the module's Windows-1252, so both builds print the same line.
void ScenarioRunner::printFileChanges(const WorkingFiles& before, const WorkingFiles& after) {
    for (const auto& [name, bytes] : after) {
        auto old = before.find(name);
        std::string shown = windows1252ToUtf8(name);
        if (old == before.end()) {
            out_ << "    file \"" << shown << "\" created, " << bytes.size() << " bytes\n";
        } else if (old->second != bytes) {
            out_ << "    file \"" << shown << "\" rewritten, " << bytes.size() << " bytes\n";
        }
    }
    for (const auto& entry : before) {
        if (after.count(entry.first) == 0) {
            out_ << "    file \"" << windows1252ToUtf8(entry.first) << "\" removed\n";
        }
    }
}

bool ScenarioRunner::error(const ScenarioLine& line, const std::string& message) {
    out_.flush();
    // A bare usage is what a line of the wrong length gets: say which word is missing or extra.
    std::string problem = wordCountProblem(line.words, message);
    errors_ << "stf-sim: " << line.file << ":" << line.number << ": "
            << (problem.empty() ? message : problem + "; " + message) << std::endl;
    return false;
}

bool ScenarioRunner::path(const ScenarioLine& line, std::size_t word, std::string& moduleName,
                          bool orWorkingFolder) {
    std::string problem;
    if (!scenarioPath(line.words[word], orWorkingFolder ? PathUse::EntryOrFolder : PathUse::Entry,
                      moduleName, problem)) {
        return error(line, problem);
    }
    return true;
}

void ScenarioRunner::verdict(const ScenarioLine& line, bool held, const std::string& detail) {
    ++expectations_;
    if (held) {
        if (level_ != TraceLevel::Verdicts) {
            out_ << "  ok      " << stepText(line) << "\n";
        }
    } else {
        ++failures_;
        out_ << "  FAILED  " << stepText(line) << "  (line " << line.number << ": " << detail
             << ")\n";
    }
}

bool ScenarioRunner::requireModule(const ScenarioLine& line) {
    bool loaded = checking_ ? checkLoaded_ : module_ != nullptr;
    return loaded ? true : error(line, "the module is not loaded");
}

GaugeInstance* ScenarioRunner::gaugeNamed(const ScenarioLine& line, std::size_t word) {
    if (line.words.size() <= word) {
        error(line, "which gauge?");
        return nullptr;
    }
    auto found = gauges_.find(line.words[word]);
    if (found == gauges_.end()) {
        error(line, "no gauge named '" + line.words[word] + "'");
        return nullptr;
    }
    return found->second.get();
}

bool ScenarioRunner::knowsGauge(const ScenarioLine& line, std::size_t word) {
    if (line.words.size() <= word) {
        return error(line, "which gauge?");
    }
    if (checkGauges_.count(line.words[word]) == 0) {
        return error(line, "no gauge named '" + line.words[word] + "'");
    }
    return true;
}
