// The scenario's expectations: what the module sent, what the cockpit and the files hold. A
// failure shows what the line was read as beside what was found, so that a line misread can't
// look the same as what it was compared with.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "state_format/state_record.h"
#include "tools/common/state_fields.h"
#include "tools/stf-sim/scenario_files.h"
#include "tools/stf-sim/scenario_runner.h"
#include "tools/stf-sim/windows_1252.h"

namespace {

// Exact equality without tolerance, except that NaN matches NaN, which == alone would deny. That
// lets a scenario expect `nan`.
bool sameNumber(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Writes the log in the form expectKeys builds from its line, such as "5=1 6=0", or "none" for an
// empty log. The two texts are compared as strings, so a change of format here must be made there
// too.
std::string keyList(const KeyEventLog& log) {
    std::string text;
    for (const SentKeyEvent& sent : log.events) {
        text += (text.empty() ? "" : " ") + std::to_string(sent.event) + "=" +
                std::to_string(sent.value);
    }
    // Events counted but not kept add words that an expected list can't contain, so an incomplete
    // log fails the comparison even if the kept part agrees.
    if (log.notKept > 0) {
        text += " and " + std::to_string(log.notKept) + " more";
    }
    return text.empty() ? "none" : text;
}

// What stands at the path; for a file, all of its bytes.
std::string found(const PathLook& look) {
    // Only a regular file has bytes worth showing; for anything else the kind itself is the
    // finding.
    if (look.kind != PathLook::File) {
        return kindText(look.kind);
    }
    return "it holds " + std::to_string(look.bytes.size()) + " bytes" +
           (look.bytes.empty() ? "" : ": " + hexText(look.bytes));
}

// Phrases the expected bytes with count and hex, as found() does for the actual ones, so the two
// can be read side by side. An empty list gives "0 bytes" without a dangling colon.
std::string bytesText(const std::vector<uint8_t>& bytes) {
    return std::to_string(bytes.size()) + " bytes" + (bytes.empty() ? "" : ": " + hexText(bytes));
}

}  // namespace

// The dispatch table of doExpect. A handler can be reached by `expect` only through an entry here,
// and the names also make up the usage text in this order.
const ScenarioRunner::Command ScenarioRunner::kExpectations[] = {
    {"keys", &ScenarioRunner::expectKeys, false},
    {"lvar", &ScenarioRunner::expectLvar, false},
    {"simvar", &ScenarioRunner::expectSimVar, false},
    {"file", &ScenarioRunner::expectFile, false},
    {"state", &ScenarioRunner::expectState, false},
    {"folder", &ScenarioRunner::expectFolder, false},
    {"calls", &ScenarioRunner::expectCalls, false},
    {"gauge", &ScenarioRunner::expectGauge, false},
    {"controls", &ScenarioRunner::expectControls, false},
    {"call", &ScenarioRunner::expectCall, false},
    {"sequence", &ScenarioRunner::expectSequence, false},
};

bool ScenarioRunner::doExpect(const ScenarioLine& line) {
    // A bare `expect` looks up an empty name, which no entry has, and so gets the list of
    // expectations.
    const std::string what = line.words.size() >= 2 ? line.words[1] : "";
    const Command* expectation = findCommand(kExpectations, what);
    if (expectation == nullptr) {
        std::string names;
        for (const Command& known : kExpectations) {
            names += (names.empty() ? "" : "|") + std::string(known.name);
        }
        return error(line, "usage: expect " + names + " ...");
    }
    // The handler's result is passed on as it is. The handlers below return false for a line they
    // can't carry out, but true after a verdict, whichever way it went.
    return (this->*expectation->handler)(line);
}

// The key events the module sent since the last `expect keys`, exactly and in order.
bool ScenarioRunner::expectKeys(const ScenarioLine& line) {
    const char* usage = "usage: expect keys none | expect keys EVENT=VALUE...";
    if (line.words.size() < 3) {
        return error(line, usage);
    }
    std::string wanted;
    // Counts only when it stands alone. In `expect keys none 5=1` the loop meets `none` and
    // refuses it for lacking an equals sign.
    bool none = line.words[2] == "none" && line.words.size() == 3;
    for (std::size_t i = 2; i < line.words.size() && !none; ++i) {
        std::size_t equals = line.words[i].find('=');
        if (equals == std::string::npos) {
            return error(line, "'" + line.words[i] + "' is no EVENT=VALUE; " + usage);
        }
        std::string problem;
        // The word is split at its first equals sign; anything after it, including a further one,
        // goes to the value's parser.
        std::optional<uint32_t> event = parseWord32(line.words[i].substr(0, equals), problem);
        std::optional<uint32_t> value =
            event ? parseWord32(line.words[i].substr(equals + 1), problem) : std::nullopt;
        if (!event || !value) {
            return error(line, problem + "; " + usage);
        }
        // Rewritten in decimal from the parsed numbers, so the comparison depends on the values
        // and not on how the line spelled them.
        wanted +=
            (wanted.empty() ? "" : " ") + std::to_string(*event) + "=" + std::to_string(*value);
    }
    // Leaves before the log is taken, so the check pass doesn't use up any events.
    if (checking_) {
        return true;
    }
    // Gives an empty expectation the same word keyList uses for an empty log.
    wanted = wanted.empty() ? "none" : wanted;
    std::string sent = keyList(host_.takeKeyEventLog());
    verdict(line, sent == wanted, "expected " + wanted + "; sent " + sent);
    return true;
}

bool ScenarioRunner::expectLvar(const ScenarioLine& line) {
    const char* usage = "usage: expect lvar NAME VALUE|absent";
    if (line.words.size() != 4) {
        return error(line, usage);
    }
    bool absent = line.words[3] == "absent";
    std::optional<double> wanted = parseNumber(line.words[3]);
    // `absent` is accepted although it is no number; past this test, wanted holds a value whenever
    // absent is false, so dereferencing it below is valid.
    if (!absent && !wanted) {
        return error(line, "'" + line.words[3] +
                               "' is no decimal number (nor nan, inf or absent); " + usage);
    }
    if (checking_) {
        return true;
    }
    std::optional<double> actual = host_.namedValue(line.words[2]);
    std::string wantedText = absent ? "absent" : formatNumber(*wanted);
    std::string detail =
        "expected " + wantedText + "; it is " + (actual ? formatNumber(*actual) : "absent");
    // A variable that exists with value 0 isn't absent, and one that doesn't exist fails against
    // any number, 0 included.
    verdict(line, absent ? !actual : actual && sameNumber(*actual, *wanted), detail);
    return true;
}

// A simulator variable as the simulator holds it now: set by the scenario, or moved by the key
// events the module sent. One never set reads 0, as the module would read it.
bool ScenarioRunner::expectSimVar(const ScenarioLine& line) {
    const std::string usage = "usage: expect simvar \"NAME\" UNITS INDEX VALUE";
    if (line.words.size() != 6) {
        return error(line, usage);
    }
    int32_t index = 0;
    double wanted = 0.0;
    // Reads the index and the value from the line, starting at word 4, into the two variables
    // above; if that fails, the line ends here.
    if (!simVarIndexAndValue(line, 4, usage, index, wanted)) {
        return false;
    }
    if (checking_) {
        return true;
    }
    double actual = host_.simVar(line.words[2], line.words[3], index);
    verdict(line, sameNumber(actual, wanted),
            "expected " + formatNumber(wanted) + "; it is " + formatNumber(actual));
    return true;
}

// Works in three stages: the form of the expectation is read into number and wanted, malformed
// lines are refused from the most specific message to the general usage, and only then is the path
// looked at and judged.
bool ScenarioRunner::expectFile(const ScenarioLine& line) {
    const std::string usage =
        "usage: expect file PATH absent | size N | hex BYTES... | bytes OFFSET BYTES...";
    if (line.words.size() < 4) {
        return error(line, usage);
    }
    std::string name;
    if (!path(line, 2, name)) {
        return false;
    }
    const std::string& how = line.words[3];
    std::optional<int64_t> number;  // the size, or the offset of the bytes
    // Also serves as the mark of a recognised form: it stays empty if no branch below fits the
    // line.
    std::optional<std::vector<uint8_t>> wanted;
    if (how == "absent" && line.words.size() == 4) {
        // There are no bytes to expect here; the empty list only marks the form as valid, as it
        // does for size.
        wanted.emplace();
    } else if (how == "size" && line.words.size() == 5) {
        number = parseInteger(line.words[4]);
        wanted.emplace();
    } else if (how == "hex") {
        wanted = parseHexBytes(line.words, 4);
    } else if (how == "bytes" && line.words.size() >= 6) {
        number = parseInteger(line.words[4]);
        wanted = parseHexBytes(line.words, 5);
    }
    bool numbered = how == "size" || how == "bytes";
    // Tested ahead of the general check so that a bad number is quoted by name. The length
    // condition ensures that words[4] exists.
    if (numbered && line.words.size() >= 5 && (!number || *number < 0)) {
        return error(line, "'" + line.words[4] + "' is no " + (how == "size" ? "size" : "offset") +
                               " (a whole number from 0); " + usage);
    }
    if ((how == "hex" || how == "bytes") && !wanted &&
        line.words.size() > (how == "hex" ? 4u : 5u)) {
        return error(line, "bytes are written as hex pairs, with XX*N for N copies; " + usage);
    }
    // Catches what the messages above didn't: an unknown form, a wrong number of words, or `bytes`
    // with nothing to compare.
    if (!wanted || (numbered && (!number || *number < 0)) || (how == "bytes" && wanted->empty())) {
        return error(line, usage);
    }
    if (checking_) {
        return true;
    }
    PathLook look = lookAt(name);
    // An absent path or a folder has no file contents, so without this condition `size 0` could be
    // met by something that isn't a file.
    bool isFile = look.kind == PathLook::File;
    if (how == "absent") {
        verdict(line, look.kind == PathLook::Absent, "expected nothing there; " + found(look));
    } else if (how == "size") {
        verdict(line, isFile && static_cast<int64_t>(look.bytes.size()) == *number,
                "expected " + std::to_string(*number) + " bytes; " + found(look));
    } else if (how == "hex") {
        verdict(line, isFile && look.bytes == *wanted,
                "expected " + bytesText(*wanted) + "; " + found(look));
    } else {
        auto offset = static_cast<std::size_t>(*number);
        // The offset is tested before the subtraction, which is unsigned and would wrap. For 80
        // bytes and offset 90 the first test fails; for offset 78 and four wanted bytes, 80 - 78 =
        // 2 is too few, so std::equal doesn't read past the end.
        bool held = isFile && offset <= look.bytes.size() &&
                    look.bytes.size() - offset >= wanted->size() &&
                    std::equal(wanted->begin(), wanted->end(),
                               look.bytes.begin() + static_cast<std::ptrdiff_t>(offset));
        verdict(
            line, held,
            "expected at " + std::to_string(offset) + ": " + hexText(*wanted) + "; " + found(look));
    }
    return true;
}

bool ScenarioRunner::expectGauge(const ScenarioLine& line) {
    const std::string usage = "usage: expect gauge NAME object|empty";
    if (line.words.size() != 4) {
        return error(line, usage);
    }
    const std::string& state = line.words[3];
    if (state != "object" && state != "empty") {
        return error(line, "'" + state + "' is neither object nor empty; " + usage);
    }
    if (checking_) {
        return knowsGauge(line, 2);
    }
    GaugeInstance* gauge = gaugeNamed(line, 2);
    if (gauge == nullptr) {
        return false;
    }
    // The gauge counts as holding an object as soon as the user-data pointer in its header isn't
    // null; what it points to isn't examined.
    bool hasObject = gauge->header().userData != nullptr;
    verdict(line, hasObject == (state == "object"),
            std::string("expected ") + (state == "object" ? "an object" : "0") + "; " +
                (hasObject ? "its user-data word holds an object" : "its user-data word is 0"));
    return true;
}

// A state file of exactly 80 bytes whose named fields hold these values.
bool ScenarioRunner::expectState(const ScenarioLine& line) {
    if (line.words.size() < 4) {
        return error(line, "usage: expect state PATH FIELD=VALUE...");
    }
    std::string name;
    if (!path(line, 2, name)) {
        return false;
    }
    // Points into the line's own words, past `expect state PATH`. The length test above guarantees
    // at least one assignment.
    const std::string* assignments = line.words.data() + 3;
    std::size_t count = line.words.size() - 3;
    // A scratch record at first: applying the assignments to it validates names and values in the
    // check pass, before any file exists.
    std::vector<uint8_t> wanted(kStateRecordSize);
    std::string problem;
    if (!applyStateAssignments(wanted.data(), assignments, count, problem, true)) {
        return error(line, problem);
    }
    if (checking_) {
        return true;
    }
    PathLook look = lookAt(name);
    // The size must match before the fields are touched, since both the assignments and the
    // comparison below address offsets within a full record.
    if (look.kind != PathLook::File || look.bytes.size() != kStateRecordSize) {
        verdict(
            line, false,
            "expected a file of " + std::to_string(kStateRecordSize) + " bytes; " + found(look));
        return true;
    }
    // The named fields set over the file's own bytes: every other field compares equal.
    wanted = look.bytes;
    applyStateAssignments(wanted.data(), assignments, count, problem, true);
    std::string differences;
    // Going through all fields, not just the named ones, is enough because the unnamed ones are
    // copies of the file's bytes. The comparison is bytewise, so two encodings that print alike
    // still count as different.
    for (std::size_t i = 0; i < kStateFieldCount; ++i) {
        const StateField& field = kStateFields[i];
        if (std::memcmp(look.bytes.data() + field.offset, wanted.data() + field.offset,
                        field.width) != 0) {
            differences += std::string(differences.empty() ? "" : ", ") + field.name +
                           " expected " + stateFieldText(wanted.data(), field) + ", is " +
                           stateFieldText(look.bytes.data(), field);
        }
    }
    // Passes when no field differed. Otherwise the detail lists every differing field with both
    // values, followed by the whole file.
    verdict(line, differences.empty(), differences + "; " + found(look));
    return true;
}

// How many entries a folder holds: no stray file beside the ones the scenario expects.
bool ScenarioRunner::expectFolder(const ScenarioLine& line) {
    const std::string usage = "usage: expect folder PATH holds N";
    if (line.words.size() != 5 || line.words[3] != "holds") {
        return error(line, usage);
    }
    std::optional<int64_t> count = parseInteger(line.words[4]);
    if (!count || *count < 0) {
        return error(line, "'" + line.words[4] + "' is no count (a whole number from 0); " + usage);
    }
    std::string name;
    if (!path(line, 2, name, true)) {
        return false;
    }
    if (checking_) {
        return true;
    }
    // Empty when no folder could be listed, which is different from a folder with an empty list of
    // names.
    std::optional<std::vector<std::string>> names = folderNames(name);
    std::string listing;
    for (const std::string& entry : names.value_or(std::vector<std::string>{})) {
        // Entry names are converted to UTF-8 for the report; the verdict itself rests on the
        // number of names alone.
        listing += (listing.empty() ? "" : ", ") + ("\"" + windows1252ToUtf8(entry) + "\"");
    }
    std::string actual = !names ? "there is no folder there, " + kindText(lookAt(name).kind)
                                : "it holds " + (listing.empty() ? "nothing" : listing);
    // A missing folder fails even for `holds 0`, because names must be present before its size is
    // compared.
    verdict(line, names && static_cast<int64_t>(names->size()) == *count,
            "expected " + std::to_string(*count) + " entries; " + actual);
    return true;
}
