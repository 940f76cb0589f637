// The scenario's cockpit family: gauge instances, their services and element routines, and the
// simulator's key events.
#include <algorithm>
#include <iterator>
#include <optional>

#include "tools/stf-sim/scenario_runner.h"
#include "tools/stf-sim/windows_1252.h"

namespace {

// Pairs a word a scenario line may use with the service number that reaches
// GaugeInstance::service().
struct NamedService {
    const char* name;
    int32_t number;
};

// Connect and disconnect are listed too, so `service G connect` takes the same numeric route as
// the other services and doesn't go through doConnect.
constexpr NamedService kServices[] = {
    {"post-install", gauge_service::kPostInstall},
    {"pre-initialize", gauge_service::kPreInitialize},
    {"pre-update", gauge_service::kPreUpdate},
    {"connect", gauge_service::kConnect},
    {"disconnect", gauge_service::kDisconnect},
};

// Looks the word up by name first and only then reads it as a number, so a scenario can also ask
// for a service that has no name here. A number outside the int32_t range, such as 2147483648,
// gives nullopt instead of being narrowed to a different service.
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

}  // namespace

// Handles both passes over a scenario. While checking_ is set, the line is only validated and the
// name noted; in the run, an instance is built from the module's STF gauge and kept under that
// name for the other gauge commands.
bool ScenarioRunner::doGauge(const ScenarioLine& line) {
    if (line.words.size() < 2 || line.words.size() > 3) {
        return error(line, "usage: gauge NAME [\"PARAMETER\"]");
    }
    // Stays empty when the line names no parameter, which keeps `gauge G` distinct from `gauge G
    // ""`, where the optional holds an empty string.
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
    // The check pass creates no instance, so it records the name in checkGauges_ rather than in
    // gauges_.
    if (checking_) {
        checkGauges_.insert(line.words[1]);
        return true;
    }
    const GaugeHeader* stf = module_->gauge("STF");
    if (stf == nullptr) {
        return error(line, "the module offers no gauge STF");
    }
    // Using a name a second time replaces the instance stored under it, so later lines with that
    // name reach the new gauge.
    gauges_[line.words[1]] = std::make_unique<GaugeInstance>(*stf, parameter);
    return true;
}

// The gauge's element records: a chain, one element per image word (the word at byte offset 80),
// or none at all. The module reads them when it connects and on post-install.
bool ScenarioRunner::doElements(const ScenarioLine& line) {
    const std::string usage = "usage: elements GAUGE WORD... | elements GAUGE none";
    if (line.words.size() < 3) {
        return error(line, usage);
    }
    std::vector<uint32_t> words;
    // Only an unquoted `none` standing alone means no elements. Quoted, or followed by more words,
    // it goes through the loop and is read as an image word like the rest.
    bool none = line.words[2] == "none" && !line.quoted[2] && line.words.size() == 3;
    for (std::size_t i = 2; i < line.words.size() && !none; ++i) {
        std::string problem;
        std::optional<uint32_t> word = parseWord32(line.words[i], problem);
        if (!word) {
            return error(line, problem.append(" (nor none); ").append(usage));
        }
        words.push_back(*word);
    }
    // The words were parsed above, so a malformed one is reported in the check pass, before
    // anything has run.
    if (checking_) {
        return knowsGauge(line, 1);
    }
    GaugeInstance* gauge = gaugeNamed(line, 1);
    if (gauge == nullptr) {
        return false;
    }
    // Elements set after connecting would come too late for the module's read at connect, so the
    // line is refused instead of being quietly without effect there.
    if (gauge->isConnected()) {
        return error(line, "gauge " + line.words[1] + " is connected; its elements are set before");
    }
    gauge->setElements(words);
    return true;
}

// The number of words is tested in the check pass only; the run relies on that. connect() returns
// false for a gauge that is already connected, and that becomes an error of the line.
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

// Goes through the general service() call with kDisconnect and ignores its result, so the line
// succeeds for any gauge that gaugeNamed finds.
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
    const std::string usage =
        "usage: service GAUGE post-install|pre-initialize|pre-update|NUMBER [TIMES]";
    if (line.words.size() < 3 || line.words.size() > 4) {
        return error(line, usage);
    }
    std::optional<int32_t> service = serviceNumber(line.words[2]);
    if (!service) {
        return error(line, "'" + line.words[2] +
                               "' is no service: post-install, pre-initialize, pre-update, "
                               "connect, disconnect or a number; " +
                               usage);
    }
    // Without TIMES the count is 1, which passes the test below. The error text can therefore use
    // words[3]: it is reached only when a fourth word was there and was refused.
    std::optional<int64_t> times = line.words.size() == 4 ? parseInteger(line.words[3]) : 1;
    if (!times || *times < 1) {
        return error(line, "'" + line.words[3] +
                               "' is no number of times (a whole number from 1); " + usage);
    }
    if (checking_) {
        return knowsGauge(line, 1);
    }
    GaugeInstance* gauge = gaugeNamed(line, 1);
    if (gauge == nullptr) {
        return false;
    }
    // The first false from service() ends the line with an error. Rounds already done stay in
    // effect; with TIMES 3 and a refusal in round two, round three isn't tried.
    for (int64_t i = 0; i < *times; ++i) {
        if (!gauge->service(*service)) {
            return error(line, "gauge " + line.words[1] + " is connected already");
        }
    }
    // Noted once after all rounds, not once per round, with the parameters the gauge's header
    // holds by then.
    if (*service == gauge_service::kPostInstall) {
        stepNotes_.postInstall(line.words[1], gauge->header().parameters);
    }
    return true;
}

// Runs one of the gauge's element routines. Step name, word count and value are all verified
// before checking_ is looked at, so the branches at the end can rely on them.
bool ScenarioRunner::doElement(const ScenarioLine& line) {
    static const char* const kSteps[] = {"query",    "install", "initialize", "update",
                                         "generate", "draw",    "kill"};
    const std::string usage =
        "usage: element GAUGE query|install VALUE|initialize|update|generate VALUE|draw|kill";
    // A line too short to name a step leaves this empty; the word count test below then answers
    // with the usage, not with a complaint about an unknown step.
    const std::string step = line.words.size() >= 3 ? line.words[2] : "";
    bool known = std::find(std::begin(kSteps), std::end(kSteps), step) != std::end(kSteps);
    if (line.words.size() >= 3 && !known) {
        return error(line, "'" + step +
                               "' is no element step: query, install, initialize, update, "
                               "generate, draw or kill; " +
                               usage);
    }
    // Only install and generate take a value, so they need four words and the other steps exactly
    // three: `element G draw 1` is refused.
    bool withValue = step == "install" || step == "generate";
    if (line.words.size() != (withValue ? 4u : 3u)) {
        return error(line, usage);
    }
    std::string problem;
    // Steps without a value get a present 0, so the one test on parsed below fails only for a
    // value that was written and couldn't be read.
    std::optional<uint32_t> parsed =
        withValue ? parseWord32(line.words[3], problem) : std::optional<uint32_t>{0};
    if (!parsed) {
        return error(line, problem + "; " + usage);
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
        // Only kill is left here, because step was matched against kSteps above. A step added to
        // that list needs its own branch, or it would end up in kill.
        gauge->kill();
    }
    return true;
}

bool ScenarioRunner::doKey(const ScenarioLine& line) {
    const std::string usage = "usage: key EVENT [VALUE]";
    if (line.words.size() < 2 || line.words.size() > 3) {
        return error(line, usage);
    }
    std::string problem;
    std::optional<uint32_t> event = parseWord32(line.words[1], problem);
    // If the event couldn't be read, the value isn't parsed, so problem still describes the event.
    // An omitted VALUE is sent as 0.
    std::optional<uint32_t> value =
        event && line.words.size() == 3 ? parseWord32(line.words[2], problem) : 0u;
    if (!event || !value) {
        return error(line, problem + "; " + usage);
    }
    if (!checking_) {
        host_.raiseKeyEvent(*event, *value);
    }
    return true;
}
