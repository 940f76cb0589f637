#include "tools/stf-sim/scenario_runner.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "cockpit/state_record.h"
#include "tools/common/state_fields.h"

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

std::optional<uint32_t> parseWord32(const std::string& word) {
    std::optional<int64_t> value = parseInteger(word);
    if (!value || *value < INT32_MIN || *value > UINT32_MAX) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(*value);
}

bool sameNumber(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

std::optional<std::vector<uint8_t>> readFileBytes(const std::string& path) {
    std::ifstream file(localPath(path), std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

bool writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    fs::path local(localPath(path));
    std::error_code ignored;
    if (local.has_parent_path()) {
        fs::create_directories(local.parent_path(), ignored);
    }
    std::ofstream file(local, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file.flush());
}

// Every file under the working folder, by its path as the module writes it, with its bytes.
WorkingFiles workingFiles() {
    WorkingFiles files;
    std::error_code failed;
    for (fs::recursive_directory_iterator it(".", failed), end; !failed && it != end;
         it.increment(failed)) {
        if (it->is_regular_file(failed)) {
            std::string name = it->path().lexically_relative(".").generic_string();
            std::replace(name.begin(), name.end(), '/', '\\');
            std::optional<std::vector<uint8_t>> bytes = readFileBytes(it->path().string());
            files[name] = bytes.value_or(std::vector<uint8_t>{});
        }
    }
    return files;
}

std::string keyList(const std::vector<SentKeyEvent>& events, std::size_t from) {
    std::string text;
    for (std::size_t i = from; i < events.size(); ++i) {
        text += (text.empty() ? "" : " ") + std::to_string(events[i].event) + "=" +
                std::to_string(events[i].value);
    }
    return text.empty() ? "none" : text;
}

}  // namespace

std::string localPath(const std::string& scenarioPath) {
#if defined(_WIN32)
    return scenarioPath;
#else
    std::string path = scenarioPath;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
#endif
}

bool readScenario(const std::string& path, std::vector<ScenarioLine>& lines, std::string& error) {
    std::ifstream file(path);
    if (!file) {
        error = "can't read " + path;
        return false;
    }
    std::string text;
    for (int number = 1; std::getline(file, text); ++number) {
        ScenarioLine line{number, text, {}, {}};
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
    {"file", &ScenarioRunner::doFile, false},
    {"folder", &ScenarioRunner::doFolder, false},
    {"load", &ScenarioRunner::doLoad, true},
    {"unload", &ScenarioRunner::doUnload, true},
    {"gauge", &ScenarioRunner::doGauge, false},
    {"connect", &ScenarioRunner::doConnect, true},
    {"disconnect", &ScenarioRunner::doDisconnect, true},
    {"service", &ScenarioRunner::doService, true},
    {"element", &ScenarioRunner::doElement, true},
    {"key", &ScenarioRunner::doKey, true},
    {"expect", &ScenarioRunner::doExpect, false},
};

ScenarioRunner::ScenarioRunner(std::string modulePath, std::ostream& out)
    : modulePath_(std::move(modulePath)), out_(out) {}

ScenarioRunner::~ScenarioRunner() = default;

bool ScenarioRunner::run(const std::vector<ScenarioLine>& lines) {
    for (const ScenarioLine& line : lines) {
        const Command* command =
            std::find_if(std::begin(kCommands), std::end(kCommands),
                         [&](const Command& c) { return line.words[0] == c.name; });
        if (command == std::end(kCommands)) {
            return error(line, "unknown command '" + line.words[0] + "'");
        }
        if (!command->isAction) {
            if (!(this->*command->handler)(line)) {
                return false;
            }
            continue;
        }
        out_ << "> " << line.text.substr(line.text.find_first_not_of(" \t")) << "\n";
        actionTraceBegin_ = host_.trace().size();
        WorkingFiles filesBefore = workingFiles();
        bool carriedOut = (this->*command->handler)(line);
        actionTraceEnd_ = host_.trace().size();
        const std::vector<TraceEntry>& entries = host_.trace().entries();
        for (std::size_t i = actionTraceBegin_; i < actionTraceEnd_; ++i) {
            out_ << "    " << formatTraceEntry(entries[i]) << "\n";
        }
        printFileChanges(filesBefore, workingFiles());
        if (!carriedOut) {
            return false;
        }
    }
    if (module_) {
        out_ << "> (end of scenario: the simulator unloads the module)\n";
        std::size_t begin = host_.trace().size();
        unloadModule();
        const std::vector<TraceEntry>& entries = host_.trace().entries();
        for (std::size_t i = begin; i < entries.size(); ++i) {
            out_ << "    " << formatTraceEntry(entries[i]) << "\n";
        }
    }
    return true;
}

// What the step did to the module's files, which no panel service shows.
void ScenarioRunner::printFileChanges(const WorkingFiles& before, const WorkingFiles& after) {
    for (const auto& [name, bytes] : after) {
        auto old = before.find(name);
        if (old == before.end()) {
            out_ << "    file \"" << name << "\" created, " << bytes.size() << " bytes\n";
        } else if (old->second != bytes) {
            out_ << "    file \"" << name << "\" rewritten, " << bytes.size() << " bytes\n";
        }
    }
    for (const auto& entry : before) {
        if (after.count(entry.first) == 0) {
            out_ << "    file \"" << entry.first << "\" removed\n";
        }
    }
}

bool ScenarioRunner::error(const ScenarioLine& line, const std::string& message) {
    out_ << "line " << line.number << ": " << message << "\n    " << line.text << "\n";
    return false;
}

void ScenarioRunner::verdict(const ScenarioLine& line, bool held, const std::string& detail) {
    ++expectations_;
    std::string text = line.text.substr(line.text.find_first_not_of(" \t"));
    if (held) {
        out_ << "  ok      " << text << "\n";
    } else {
        ++failures_;
        out_ << "  FAILED  " << text << "  (line " << line.number << ": " << detail << ")\n";
    }
}

bool ScenarioRunner::requireModule(const ScenarioLine& line) {
    return module_ ? true : error(line, "the module is not loaded");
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

bool ScenarioRunner::doTitle(const ScenarioLine& line) {
    if (line.words.size() != 2) {
        return error(line, "usage: title \"TEXT\" | title none");
    }
    if (line.words[1] == "none" && !line.quoted[1]) {
        host_.setTitle(std::nullopt);
    } else {
        host_.setTitle(line.words[1]);
    }
    return true;
}

bool ScenarioRunner::doSimVar(const ScenarioLine& line) {
    std::optional<int64_t> index =
        line.words.size() == 5 ? parseInteger(line.words[3]) : std::nullopt;
    std::optional<double> value =
        line.words.size() == 5 ? parseNumber(line.words[4]) : std::nullopt;
    if (!index || !value) {
        return error(line, "usage: simvar \"NAME\" UNITS INDEX VALUE");
    }
    host_.setSimVar(line.words[1], line.words[2], static_cast<int32_t>(*index), *value);
    return true;
}

bool ScenarioRunner::doLvar(const ScenarioLine& line) {
    std::optional<double> value =
        line.words.size() == 3 ? parseNumber(line.words[2]) : std::nullopt;
    if (!value) {
        return error(line, "usage: lvar NAME VALUE");
    }
    host_.setNamedValue(line.words[1], *value);
    return true;
}

bool ScenarioRunner::doFile(const ScenarioLine& line) {
    const char* kFileUsage =
        "usage: file PATH hex BYTES... | text \"TEXT\" | state FIELD=VALUE... | absent";
    if (line.words.size() < 3) {
        return error(line, kFileUsage);
    }
    const std::string& path = line.words[1];
    const std::string& how = line.words[2];
    if (how == "absent" && line.words.size() == 3) {
        std::error_code ignored;
        fs::remove_all(localPath(path), ignored);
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
    return writeFileBytes(path, bytes) ? true : error(line, "can't write " + path);
}

bool ScenarioRunner::doFolder(const ScenarioLine& line) {
    if (line.words.size() != 2) {
        return error(line, "usage: folder PATH");
    }
    std::error_code failed;
    fs::create_directories(localPath(line.words[1]), failed);
    return failed ? error(line, "can't create " + line.words[1]) : true;
}

bool ScenarioRunner::doLoad(const ScenarioLine& line) {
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
    if (!requireModule(line)) {
        return false;
    }
    unloadModule();
    return true;
}

void ScenarioRunner::unloadModule() {
    module_->deinit();
    gauges_.clear();
    module_.reset();
}

bool ScenarioRunner::doGauge(const ScenarioLine& line) {
    if (line.words.size() < 2 || line.words.size() > 3) {
        return error(line, "usage: gauge NAME [\"PARAMETER\"]");
    }
    if (!requireModule(line)) {
        return false;
    }
    const GaugeHeader* stf = module_->gauge("STF");
    if (stf == nullptr) {
        return error(line, "the module offers no gauge STF");
    }
    std::optional<std::string> parameter;
    if (line.words.size() == 3) {
        parameter = line.words[2];
    }
    gauges_[line.words[1]] = std::make_unique<GaugeInstance>(*stf, parameter);
    return true;
}

bool ScenarioRunner::doConnect(const ScenarioLine& line) {
    GaugeInstance* gauge = gaugeNamed(line, 1);
    if (gauge != nullptr) {
        gauge->service(gauge_service::kConnect);
    }
    return gauge != nullptr;
}

bool ScenarioRunner::doDisconnect(const ScenarioLine& line) {
    GaugeInstance* gauge = gaugeNamed(line, 1);
    if (gauge != nullptr) {
        gauge->service(gauge_service::kDisconnect);
    }
    return gauge != nullptr;
}

bool ScenarioRunner::doService(const ScenarioLine& line) {
    GaugeInstance* gauge = gaugeNamed(line, 1);
    if (gauge == nullptr) {
        return false;
    }
    std::optional<int32_t> service =
        line.words.size() >= 3 ? serviceNumber(line.words[2]) : std::nullopt;
    std::optional<int64_t> times = line.words.size() == 4 ? parseInteger(line.words[3]) : 1;
    if (!service || !times || *times < 1 || line.words.size() > 4) {
        return error(line,
                     "usage: service GAUGE post-install|pre-initialize|pre-update|NUMBER [TIMES]");
    }
    for (int64_t i = 0; i < *times; ++i) {
        gauge->service(*service);
    }
    return true;
}

bool ScenarioRunner::doElement(const ScenarioLine& line) {
    GaugeInstance* gauge = gaugeNamed(line, 1);
    if (gauge == nullptr) {
        return false;
    }
    const std::string step = line.words.size() >= 3 ? line.words[2] : "";
    bool withValue = step == "install" || step == "generate";
    std::optional<uint32_t> parsed =
        line.words.size() == 4 ? parseWord32(line.words[3]) : std::nullopt;
    if (line.words.size() != (withValue ? 4u : 3u) || (withValue && !parsed)) {
        return error(
            line,
            "usage: element GAUGE query|install VALUE|initialize|update|generate VALUE|draw|kill");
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
    } else if (step == "kill") {
        gauge->kill();
    } else {
        return error(line, "no element step '" + step + "'");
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
    host_.raiseKeyEvent(*event, *value);
    return true;
}

bool ScenarioRunner::doExpect(const ScenarioLine& line) {
    const std::string what = line.words.size() >= 2 ? line.words[1] : "";
    if (what == "keys") {
        return expectKeys(line);
    }
    if (what == "lvar") {
        return expectLvar(line);
    }
    if (what == "file") {
        return expectFile(line);
    }
    if (what == "calls") {
        return expectCalls(line);
    }
    if (what == "gauge") {
        return expectGauge(line);
    }
    if (what == "state") {
        return expectState(line);
    }
    if (what == "folder") {
        return expectFolder(line);
    }
    return error(line, "usage: expect keys|lvar|file|state|folder|calls|gauge ...");
}

// The key events the module sent since the last `expect keys`, exactly and in order.
bool ScenarioRunner::expectKeys(const ScenarioLine& line) {
    std::string wanted;
    for (std::size_t i = 2; i < line.words.size(); ++i) {
        std::size_t equals = line.words[i].find('=');
        std::optional<uint32_t> event = parseWord32(line.words[i].substr(0, equals));
        std::optional<uint32_t> value = equals == std::string::npos
                                            ? std::nullopt
                                            : parseWord32(line.words[i].substr(equals + 1));
        bool none = line.words[i] == "none" && line.words.size() == 3;
        if (!none && (!event || !value)) {
            return error(line, "usage: expect keys none | expect keys EVENT=VALUE...");
        }
        if (!none) {
            wanted +=
                (wanted.empty() ? "" : " ") + std::to_string(*event) + "=" + std::to_string(*value);
        }
    }
    if (line.words.size() < 3) {
        return error(line, "usage: expect keys none | expect keys EVENT=VALUE...");
    }
    wanted = wanted.empty() ? "none" : wanted;
    std::string sent = keyList(host_.sentKeyEvents(), keysChecked_);
    keysChecked_ = host_.sentKeyEvents().size();
    verdict(line, sent == wanted, "sent: " + sent);
    return true;
}

bool ScenarioRunner::expectLvar(const ScenarioLine& line) {
    if (line.words.size() != 4) {
        return error(line, "usage: expect lvar NAME VALUE|absent");
    }
    std::optional<double> actual = host_.namedValue(line.words[2]);
    std::string actualText = actual ? formatNumber(*actual) : "absent";
    if (line.words[3] == "absent") {
        verdict(line, !actual, "it is " + actualText);
        return true;
    }
    std::optional<double> wanted = parseNumber(line.words[3]);
    if (!wanted) {
        return error(line, "usage: expect lvar NAME VALUE|absent");
    }
    verdict(line, actual && sameNumber(*actual, *wanted), "it is " + actualText);
    return true;
}

bool ScenarioRunner::expectFile(const ScenarioLine& line) {
    const char* usage =
        "usage: expect file PATH absent | size N | hex BYTES... | bytes OFFSET BYTES...";
    if (line.words.size() < 4) {
        return error(line, usage);
    }
    std::optional<std::vector<uint8_t>> content = readFileBytes(line.words[2]);
    const std::string& how = line.words[3];
    std::string actual = content ? std::to_string(content->size()) + " bytes" : "absent";
    if (how == "absent" && line.words.size() == 4) {
        std::error_code ignored;
        verdict(line, !fs::exists(localPath(line.words[2]), ignored), "it is there, " + actual);
        return true;
    }
    if (how == "size" && line.words.size() == 5) {
        std::optional<int64_t> size = parseInteger(line.words[4]);
        if (!size) {
            return error(line, usage);
        }
        verdict(line, content && static_cast<int64_t>(content->size()) == *size, "it is " + actual);
        return true;
    }
    std::optional<int64_t> offset;
    if (how == "hex") {
        offset = 0;
    }
    std::size_t firstByte = 4;
    if (how == "bytes" && line.words.size() >= 5) {
        offset = parseInteger(line.words[4]);
        firstByte = 5;
    }
    std::optional<std::vector<uint8_t>> wanted = parseHexBytes(line.words, firstByte);
    if (!offset || *offset < 0 || !wanted) {
        return error(line, usage);
    }
    if (!content) {
        verdict(line, false, "the file is absent");
        return true;
    }
    auto begin = static_cast<std::size_t>(*offset);
    std::size_t end = std::min(content->size(), begin + wanted->size());
    std::vector<uint8_t> found;
    if (begin < content->size()) {
        found.assign(content->begin() + static_cast<std::ptrdiff_t>(begin),
                     content->begin() + static_cast<std::ptrdiff_t>(end));
    }
    bool held = found == *wanted && (how != "hex" || content->size() == wanted->size());
    verdict(line, held, actual + ", " + (how == "hex" ? "holding " : "there: ") + hexText(found));
    return true;
}

// How often the last action asked for a service (`any`: for anything at all).
bool ScenarioRunner::expectCalls(const ScenarioLine& line) {
    std::optional<int64_t> count =
        line.words.size() == 4 ? parseInteger(line.words[3]) : std::nullopt;
    if (!count) {
        return error(line, "usage: expect calls SERVICE|any COUNT");
    }
    const std::vector<TraceEntry>& entries = host_.trace().entries();
    int64_t seen = 0;
    for (std::size_t i = actionTraceBegin_; i < actionTraceEnd_; ++i) {
        seen += line.words[2] == "any" || entries[i].service == line.words[2] ? 1 : 0;
    }
    verdict(line, seen == *count, std::to_string(seen) + " calls");
    return true;
}

bool ScenarioRunner::expectGauge(const ScenarioLine& line) {
    GaugeInstance* gauge = gaugeNamed(line, 2);
    if (gauge == nullptr) {
        return false;
    }
    const std::string state = line.words.size() == 4 ? line.words[3] : "";
    if (state != "object" && state != "empty") {
        return error(line, "usage: expect gauge NAME object|empty");
    }
    bool hasObject = gauge->header().userData != nullptr;
    verdict(line, hasObject == (state == "object"),
            hasObject ? "its user-data word holds an object" : "its user-data word is 0");
    return true;
}

// A state file of exactly 80 bytes whose named fields hold these values.
bool ScenarioRunner::expectState(const ScenarioLine& line) {
    if (line.words.size() < 4) {
        return error(line, "usage: expect state PATH FIELD=VALUE...");
    }
    std::optional<std::vector<uint8_t>> content = readFileBytes(line.words[2]);
    std::vector<uint8_t> wanted(kStateRecordSize);
    if (content && content->size() == kStateRecordSize) {
        wanted = *content;
    }
    std::string problem;
    if (!applyStateAssignments(wanted.data(), line.words.data() + 4, line.words.size() - 4,
                               problem)) {
        return error(line, problem);
    }
    if (!content || content->size() != kStateRecordSize) {
        verdict(line, false,
                content ? "it holds " + std::to_string(content->size()) + " bytes" : "no file");
        return true;
    }
    std::string differences;
    for (std::size_t i = 0; i < kStateFieldCount; ++i) {
        const StateField& field = kStateFields[i];
        if (std::memcmp(content->data() + field.offset, wanted.data() + field.offset,
                        field.width) != 0) {
            differences += std::string(differences.empty() ? "" : ", ") + field.name + " is " +
                           stateFieldText(content->data(), field);
        }
    }
    verdict(line, differences.empty(), differences);
    return true;
}

// How many entries a folder holds: no stray file beside the ones the scenario expects.
bool ScenarioRunner::expectFolder(const ScenarioLine& line) {
    std::optional<int64_t> count = line.words.size() == 5 && line.words[3] == "holds"
                                       ? parseInteger(line.words[4])
                                       : std::nullopt;
    if (!count) {
        return error(line, "usage: expect folder PATH holds N");
    }
    std::error_code failed;
    std::vector<std::string> names;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(localPath(line.words[2]), failed)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    std::string listing;
    for (const std::string& name : names) {
        listing += (listing.empty() ? "" : ", ") + quoted(name);
    }
    verdict(line, !failed && static_cast<int64_t>(names.size()) == *count,
            failed ? "no such folder" : "it holds " + (listing.empty() ? "nothing" : listing));
    return true;
}
