#include "tools/stf-sim/scenario_runner.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "cockpit/state_record.h"
#include "host/x87_precision.h"
#include "tools/common/state_fields.h"
#include "tools/stf-sim/scenario_files.h"
#include "tools/stf-sim/scenario_paths.h"
#include "tools/stf-sim/windows_1252.h"

namespace fs = std::filesystem;

namespace {

struct NamedService {
    const char* name;
    int32_t number;
};

constexpr NamedService kServices[] = {
    {"post-install", gauge_service::kPostInstall},
    {"pre-initialize", gauge_service::kPreInitialize},
    {"pre-update", gauge_service::kPreUpdate},
    {"connect", gauge_service::kConnect},
    {"disconnect", gauge_service::kDisconnect},
};

std::optional<int32_t> serviceNumber(const std::string& word) {
    for (const NamedService& service : kServices) {
        if (word == service.name) {
            return service.number;
        }
    }
    std::optional<int64_t> number = parseInteger(word);
    if (number && *number >= INT32_MIN && *number <= INT32_MAX) {
        return static_cast<int32_t>(*number);
    }
    return std::nullopt;
}

// The line as written, without its indentation.
std::string stepText(const ScenarioLine& line) {
    return line.text.substr(line.text.find_first_not_of(" \t"));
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

ScenarioRunner::ScenarioRunner(std::string modulePath, std::ostream& out, std::ostream& errors)
    : modulePath_(std::move(modulePath)), out_(out), errors_(errors) {
    // Each call is printed as the module makes it and then dropped, so a run of any length
    // takes the same memory; only the counts of the current step are kept.
    host_.trace().keepEntries(false);
    host_.trace().setSink([this](const TraceEntry& entry) {
        out_ << "    " << formatTraceEntry(entry) << "\n";
        if (stepCalls_.size() < kStepCallsKept) {
            stepCalls_.push_back(formatTraceEntry({entry.service, entry.args, entry.result, {}}));
        }
    });
}

ScenarioRunner::~ScenarioRunner() = default;

bool ScenarioRunner::run(const std::vector<ScenarioLine>& lines) {
    if (!checkLines(lines)) {
        return false;
    }
    for (const ScenarioLine& line : lines) {
        const Command* command = findCommand(kCommands, line.words[0]);
        if (!command->isAction) {
            if (!(this->*command->handler)(line)) {
                return false;
            }
            continue;
        }
        out_ << "> " << stepText(line) << "\n";
        host_.trace().resetCounts();
        stepCalls_.clear();
        WorkingFiles filesBefore = workingFiles();
        bool carriedOut = (this->*command->handler)(line);
        if (carriedOut) {
            deliverMessages();
        }
        printFileChanges(filesBefore, workingFiles());
        if (!carriedOut) {
            return false;
        }
    }
    if (module_) {
        out_ << "> (end of scenario: the simulator unloads the module)\n";
        unloadModule();
    }
    return true;
}

// Every line's command, words, numbers, paths and names, and which gauges exist when, so that a
// scenario wrong anywhere stops before its first step.
bool ScenarioRunner::checkLines(const std::vector<ScenarioLine>& lines) {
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
    errors_ << "stf-sim: " << line.file << ":" << line.number << ": " << message << std::endl;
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
        out_ << "  ok      " << stepText(line) << "\n";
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
    if (!checking_) {
        host_.setTitle(none ? std::nullopt : title);
    }
    return true;
}

bool ScenarioRunner::doSimVar(const ScenarioLine& line) {
    std::optional<int64_t> index =
        line.words.size() == 5 ? parseInteger(line.words[3]) : std::nullopt;
    std::optional<double> value =
        line.words.size() == 5 ? parseNumber(line.words[4]) : std::nullopt;
    if (!index || *index < INT32_MIN || *index > INT32_MAX || !value) {
        return error(line, "usage: simvar \"NAME\" UNITS INDEX VALUE");
    }
    if (!checking_) {
        host_.setSimVar(line.words[1], line.words[2], static_cast<int32_t>(*index), *value);
    }
    return true;
}

bool ScenarioRunner::doLvar(const ScenarioLine& line) {
    std::optional<double> value =
        line.words.size() == 3 ? parseNumber(line.words[2]) : std::nullopt;
    if (!value) {
        return error(line, "usage: lvar NAME VALUE");
    }
    if (!checking_) {
        host_.setNamedValue(line.words[1], *value);
    }
    return true;
}

bool ScenarioRunner::doX87Precision(const ScenarioLine& line) {
    std::optional<int64_t> bits =
        line.words.size() == 2 ? parseInteger(line.words[1]) : std::nullopt;
    if (!bits || (*bits != 24 && *bits != 53 && *bits != 64)) {
        return error(line, "usage: x87-precision 24|53|64");
    }
    if (!checking_ && !setX87Precision(static_cast<int>(*bits))) {
        return error(line, "this machine's threads have no x87 precision to set");
    }
    return true;
}

bool ScenarioRunner::doFile(const ScenarioLine& line) {
    const char* kFileUsage =
        "usage: file PATH hex BYTES... | text \"TEXT\" | state FIELD=VALUE... | absent";
    if (line.words.size() < 3) {
        return error(line, kFileUsage);
    }
    std::string name;
    if (!path(line, 1, name)) {
        return false;
    }
    const std::string& how = line.words[2];
    if (how == "absent" && line.words.size() == 3) {
        if (!checking_ && !removeEntry(name)) {
            return error(line, "can't remove " + line.words[1]);
        }
        return true;
    }
    std::vector<uint8_t> bytes;
    if (how == "hex") {
        std::optional<std::vector<uint8_t>> parsed = parseHexBytes(line.words, 3);
        if (!parsed) {
            return error(line, "bytes are written as hex pairs, with XX*N for N copies");
        }
        bytes = *parsed;
    } else if (how == "text" && line.words.size() == 4) {
        bytes.assign(line.words[3].begin(), line.words[3].end());
    } else if (how == "state") {
        // A fresh record, as a first save would write it, with the fields named here.
        StateRecord record = freshStateRecord(0);
        bytes.resize(sizeof record);
        std::memcpy(bytes.data(), &record, sizeof record);
        std::string problem;
        if (!applyStateAssignments(bytes.data(), line.words.data() + 3, line.words.size() - 3,
                                   problem)) {
            return error(line, problem);
        }
    } else {
        return error(line, kFileUsage);
    }
    if (checking_) {
        return true;
    }
    return writeFileBytes(name, bytes) ? true : error(line, "can't write " + line.words[1]);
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

bool ScenarioRunner::doLoad(const ScenarioLine& line) {
    if (line.words.size() != 1) {
        return error(line, "usage: load");
    }
    if (checking_) {
        bool wasLoaded = checkLoaded_;
        checkLoaded_ = true;
        return wasLoaded ? error(line, "the module is loaded already") : true;
    }
    if (module_) {
        return error(line, "the module is loaded already");
    }
    std::string problem;
    module_ = LoadedModule::load(modulePath_, host_, problem);
    if (!module_) {
        return error(line, problem);
    }
    module_->init();
    return true;
}

bool ScenarioRunner::doUnload(const ScenarioLine& line) {
    if (line.words.size() != 1) {
        return error(line, "usage: unload");
    }
    if (!requireModule(line)) {
        return false;
    }
    if (checking_) {
        checkLoaded_ = false;
        checkGauges_.clear();
        return true;
    }
    unloadModule();
    return true;
}

void ScenarioRunner::unloadModule() {
    module_->unload();
    gauges_.clear();
    module_.reset();
}

bool ScenarioRunner::doGauge(const ScenarioLine& line) {
    if (line.words.size() < 2 || line.words.size() > 3) {
        return error(line, "usage: gauge NAME [\"PARAMETER\"]");
    }
    std::optional<std::string> parameter;
    if (line.words.size() == 3) {
        // Parameter strings come from the panel's configuration, in the ANSI code page.
        parameter = utf8ToWindows1252(line.words[2]);
        if (!parameter) {
            return error(
                line, "the parameter holds a character Windows-1252 can't hold (or is no UTF-8)");
        }
    }
    if (!requireModule(line)) {
        return false;
    }
    if (checking_) {
        checkGauges_.insert(line.words[1]);
        return true;
    }
    const GaugeHeader* stf = module_->gauge("STF");
    if (stf == nullptr) {
        return error(line, "the module offers no gauge STF");
    }
    gauges_[line.words[1]] = std::make_unique<GaugeInstance>(*stf, parameter);
    return true;
}

// The gauge's element records: a chain, one element per image word (the word at byte offset 80),
// or none at all. The module reads them when it connects and on post-install.
bool ScenarioRunner::doElements(const ScenarioLine& line) {
    const char* usage = "usage: elements GAUGE WORD... | elements GAUGE none";
    if (line.words.size() < 3) {
        return error(line, usage);
    }
    std::vector<uint32_t> words;
    bool none = line.words[2] == "none" && !line.quoted[2] && line.words.size() == 3;
    for (std::size_t i = 2; i < line.words.size() && !none; ++i) {
        std::optional<uint32_t> word = parseWord32(line.words[i]);
        if (!word) {
            return error(line, usage);
        }
        words.push_back(*word);
    }
    if (checking_) {
        return knowsGauge(line, 1);
    }
    GaugeInstance* gauge = gaugeNamed(line, 1);
    if (gauge == nullptr) {
        return false;
    }
    if (gauge->isConnected()) {
        return error(line, "gauge " + line.words[1] + " is connected; its elements are set before");
    }
    gauge->setElements(words);
    return true;
}

bool ScenarioRunner::doConnect(const ScenarioLine& line) {
    if (checking_) {
        return line.words.size() <= 2 ? knowsGauge(line, 1) : error(line, "usage: connect GAUGE");
    }
    GaugeInstance* gauge = gaugeNamed(line, 1);
    if (gauge != nullptr && !gauge->connect()) {
        return error(line, "gauge " + line.words[1] + " is connected already");
    }
    return gauge != nullptr;
}

bool ScenarioRunner::doDisconnect(const ScenarioLine& line) {
    if (checking_) {
        return line.words.size() <= 2 ? knowsGauge(line, 1)
                                      : error(line, "usage: disconnect GAUGE");
    }
    GaugeInstance* gauge = gaugeNamed(line, 1);
    if (gauge != nullptr) {
        gauge->service(gauge_service::kDisconnect);
    }
    return gauge != nullptr;
}

bool ScenarioRunner::doService(const ScenarioLine& line) {
    std::optional<int32_t> service =
        line.words.size() >= 3 ? serviceNumber(line.words[2]) : std::nullopt;
    std::optional<int64_t> times = line.words.size() == 4 ? parseInteger(line.words[3]) : 1;
    if (!service || !times || *times < 1 || line.words.size() > 4) {
        return error(line,
                     "usage: service GAUGE post-install|pre-initialize|pre-update|NUMBER [TIMES]");
    }
    if (checking_) {
        return knowsGauge(line, 1);
    }
    GaugeInstance* gauge = gaugeNamed(line, 1);
    if (gauge == nullptr) {
        return false;
    }
    for (int64_t i = 0; i < *times; ++i) {
        if (!gauge->service(*service)) {
            return error(line, "gauge " + line.words[1] + " is connected already");
        }
    }
    return true;
}

bool ScenarioRunner::doElement(const ScenarioLine& line) {
    static const char* const kSteps[] = {"query",    "install", "initialize", "update",
                                         "generate", "draw",    "kill"};
    const std::string step = line.words.size() >= 3 ? line.words[2] : "";
    bool known = std::find(std::begin(kSteps), std::end(kSteps), step) != std::end(kSteps);
    bool withValue = step == "install" || step == "generate";
    std::optional<uint32_t> parsed =
        line.words.size() == 4 ? parseWord32(line.words[3]) : std::nullopt;
    if (!known || line.words.size() != (withValue ? 4u : 3u) || (withValue && !parsed)) {
        return error(
            line,
            "usage: element GAUGE query|install VALUE|initialize|update|generate VALUE|draw|kill");
    }
    if (checking_) {
        return knowsGauge(line, 1);
    }
    GaugeInstance* gauge = gaugeNamed(line, 1);
    if (gauge == nullptr) {
        return false;
    }
    uint32_t value = parsed.value_or(0);
    if (step == "query") {
        gauge->query();
    } else if (step == "install") {
        gauge->install(value);
    } else if (step == "initialize") {
        gauge->initialize();
    } else if (step == "update") {
        gauge->update();
    } else if (step == "generate") {
        gauge->generate(value);
    } else if (step == "draw") {
        gauge->draw();
    } else {
        gauge->kill();
    }
    return true;
}

bool ScenarioRunner::doKey(const ScenarioLine& line) {
    std::optional<uint32_t> event =
        line.words.size() >= 2 ? parseWord32(line.words[1]) : std::nullopt;
    std::optional<uint32_t> value = line.words.size() == 3 ? parseWord32(line.words[2]) : 0u;
    if (!event || !value || line.words.size() > 3) {
        return error(line, "usage: key EVENT [VALUE]");
    }
    if (!checking_) {
        host_.raiseKeyEvent(*event, *value);
    }
    return true;
}
