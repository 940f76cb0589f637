// The scenario's expectations: what the module sent, what the cockpit and the files hold.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "cockpit/state_record.h"
#include "tools/common/state_fields.h"
#include "tools/stf-sim/scenario_files.h"
#include "tools/stf-sim/scenario_runner.h"

namespace fs = std::filesystem;

namespace {

bool sameNumber(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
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

const ScenarioRunner::Command ScenarioRunner::kExpectations[] = {
    {"keys", &ScenarioRunner::expectKeys, false},
    {"lvar", &ScenarioRunner::expectLvar, false},
    {"file", &ScenarioRunner::expectFile, false},
    {"state", &ScenarioRunner::expectState, false},
    {"folder", &ScenarioRunner::expectFolder, false},
    {"calls", &ScenarioRunner::expectCalls, false},
    {"gauge", &ScenarioRunner::expectGauge, false},
};

bool ScenarioRunner::doExpect(const ScenarioLine& line) {
    const std::string what = line.words.size() >= 2 ? line.words[1] : "";
    const Command* expectation = findCommand(kExpectations, what);
    if (expectation == nullptr) {
        std::string names;
        for (const Command& known : kExpectations) {
            names += (names.empty() ? "" : "|") + std::string(known.name);
        }
        return error(line, "usage: expect " + names + " ...");
    }
    return (this->*expectation->handler)(line);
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
