// The scenario's controls family: the simulator's side of the SimConnect connection (the stick,
// the trim switches, joystick buttons, the simulation's start, the message loop, raw messages)
// and the expectation on where the controls end up.
#include <cstring>
#include <iterator>

#include "host/simconnect/stand_in_observer.h"
#include "platform/simconnect.h"
#include "tools/stf-sim/scenario_runner.h"

namespace {

struct NamedControl {
    const char* word;     // as a scenario writes it
    const char* control;  // as the stand-in names it
};

// The words double as the labels in the verdict of expectControls, so changing one changes both
// what a scenario may write and what a failure prints.
constexpr NamedControl kControls[] = {
    {"elevator", "elevator"},
    {"ailerons", "ailerons"},
    {"elevator-trim", "elevator trim"},
    {"aileron-trim", "aileron trim"},
};

// Matches the whole word exactly and returns a pointer into kControls, which stays valid for the
// program's lifetime; nullptr means no such control.
const NamedControl* controlNamed(const std::string& word) {
    for (const NamedControl& control : kControls) {
        if (word == control.word) {
            return &control;
        }
    }
    return nullptr;
}

// A button's value as a definition: only decimal numbers, so that the line reads as it looks.
bool isButtonNumber(const std::string& word) {
    // Both ends are included: 0 and 999 pass, while -1, 1000 and anything parseInteger can't read
    // are refused.
    std::optional<int64_t> number = parseInteger(word);
    return number && *number >= 0 && *number <= 999;
}

}  // namespace

// The stick: the simulator raises its axis event with the position.
bool ScenarioRunner::doJoystick(const ScenarioLine& line) {
    const std::string usage = "usage: joystick elevator|ailerons VALUE";
    if (line.words.size() != 3) {
        return error(line, usage);
    }
    const std::string& axis = line.words[1];
    if (axis != "elevator" && axis != "ailerons") {
        return error(line,
                     "'" + axis + "' is no axis of the stick: elevator or ailerons; " + usage);
    }
    std::string problem;
    // Parsed as signed, since an axis position may lie on either side of 0.
    std::optional<int32_t> value = parseInt32(line.words[2], problem);
    if (!value) {
        return error(line, problem + "; " + usage);
    }
    if (!checking_) {
        // The event data is an unsigned word, so a negative position travels as its two's
        // complement: -1 is raised as 4294967295, and converting it back to int32_t gives -1
        // again.
        standInRaiseSimEvent(axis == "elevator" ? "AXIS_ELEVATOR_SET" : "AXIS_AILERONS_SET",
                             static_cast<uint32_t>(*value));
    }
    return true;
}

// A trim input: a switch pressed once, or the elevator trim axis set to a value.
bool ScenarioRunner::doTrim(const ScenarioLine& line) {
    const std::string usage = "usage: trim elevator up|down|VALUE | trim aileron left|right";
    if (line.words.size() != 3) {
        return error(line, usage);
    }
    const std::string& axis = line.words[1];
    const std::string& how = line.words[2];
    // Each branch below either sets simEvent or returns with an error, so it isn't null when the
    // event is raised.
    const char* simEvent = nullptr;
    uint32_t data = 0;
    // The switch words are tested before the general elevator branch. Turned round, `up` and
    // `down` would be parsed as axis values and refused.
    if (axis == "elevator" && how == "up") {
        simEvent = "ELEV_TRIM_UP";
    } else if (axis == "elevator" && how == "down") {
        simEvent = "ELEV_TRIM_DN";
    } else if (axis == "aileron" && how == "left") {
        simEvent = "AILERON_TRIM_LEFT";
    } else if (axis == "aileron" && how == "right") {
        simEvent = "AILERON_TRIM_RIGHT";
    } else if (axis == "elevator") {
        // Any other word after elevator counts as an axis value, so `trim elevator left` gets the
        // number parser's message, not one about directions.
        std::string problem;
        std::optional<uint32_t> value = parseWord32(how, problem);
        if (!value) {
            return error(line, problem + "; " + usage);
        }
        simEvent = "AXIS_ELEV_TRIM_SET";
        // Only the axis event carries data; the four switch events go out with 0.
        data = *value;
    } else if (axis == "aileron") {
        // Ailerons have no axis form here, so a number is refused like any other word that isn't
        // left or right.
        return error(line, "'" + how + "' is neither left nor right; " + usage);
    } else {
        return error(line, "'" + axis + "' is no trim: elevator or aileron; " + usage);
    }
    if (!checking_) {
        standInRaiseSimEvent(simEvent, data);
    }
    return true;
}

// A joystick button goes down or up: the input "joystick:DEVICE:button:BUTTON".
bool ScenarioRunner::doButton(const ScenarioLine& line) {
    const std::string usage = "usage: button DEVICE BUTTON down|up";
    if (line.words.size() != 4) {
        return error(line, usage);
    }
    // Labels for the error text, shifted by one against the line: words[1] is the device and
    // words[2] the button, hence numbers[i - 1].
    const char* const numbers[] = {"device", "button"};
    for (std::size_t i = 1; i <= 2; ++i) {
        if (!isButtonNumber(line.words[i])) {
            return error(line, "'" + line.words[i] + "' is no " + numbers[i - 1] +
                                   " number (0 to 999); " + usage);
        }
    }
    if (line.words[3] != "down" && line.words[3] != "up") {
        return error(line, "'" + line.words[3] + "' is neither down nor up; " + usage);
    }
    if (!checking_) {
        // Both words passed isButtonNumber, so the optionals can be dereferenced. The definition
        // is built from the parsed numbers: `button 0 3 down` sets "joystick:0:button:3" to
        // pressed.
        std::string definition = "joystick:" + std::to_string(*parseInteger(line.words[1])) +
                                 ":button:" + std::to_string(*parseInteger(line.words[2]));
        standInSetButton(definition.c_str(), line.words[3] == "down");
    }
    return true;
}

// Takes no arguments. The check pass accepts the line without raising the event, so nothing in the
// module reacts before the run.
bool ScenarioRunner::doSimStart(const ScenarioLine& line) {
    if (line.words.size() != 1) {
        return error(line, "usage: sim-start");
    }
    if (!checking_) {
        standInRaiseSystemEvent("SimStart");
    }
    return true;
}

// Whether the simulator accepts the connections asked for from now on.
bool ScenarioRunner::doSimConnect(const ScenarioLine& line) {
    const std::string usage = "usage: simconnect open fails|succeeds";
    if (line.words.size() != 3 || line.words[1] != "open") {
        return error(line, usage);
    }
    if (line.words[2] != "fails" && line.words[2] != "succeeds") {
        return error(line, "'" + line.words[2] + "' is neither fails nor succeeds; " + usage);
    }
    if (!checking_) {
        // The argument says whether to refuse, so `fails` passes true and `succeeds` passes false,
        // which lifts an earlier refusal.
        standInRefuseOpens(line.words[2] == "fails");
    }
    return true;
}

// A message as the connection would deliver it, of a kind and length the scenario chooses:
// `message open|exception`, `message event EVENT DATA [GROUP]`, each with `size N` to cut it
// short (or make it longer, zero-filled). dwSize always names the whole record.
bool ScenarioRunner::doMessage(const ScenarioLine& line) {
    const std::string usage =
        "usage: message open|exception [size N] | message event EVENT DATA [GROUP] [size N]";
    // A copy without the command word, so words[0] is the message's kind and the size suffix can
    // be cut off without touching the line.
    std::vector<std::string> words(line.words.begin() + 1, line.words.end());
    std::optional<int64_t> size;
    // The suffix is taken off before the kind is examined, so it doesn't count as an event
    // argument: `message event 5 1 size 8` leaves event, 5 and 1, with size 8. `message size 8`
    // leaves nothing and ends in the usage error.
    if (words.size() >= 2 && words[words.size() - 2] == "size") {
        size = parseInteger(words.back());
        if (!size || *size < 0 || *size > 4096) {
            return error(
                line, "'" + words.back() + "' is no size of a message (0 to 4096 bytes); " + usage);
        }
        words.resize(words.size() - 2);
    }
    // Holds the complete record first; the chosen size is applied only at the end, so both kinds
    // of record are built without regard to it.
    std::vector<uint8_t> bytes;
    if (words.size() == 1 && (words[0] == "open" || words[0] == "exception")) {
        SIMCONNECT_RECV header{
            sizeof header, 1,
            words[0] == "open" ? simconnect::kRecvIdOpen : simconnect::kRecvIdException};
        bytes.resize(sizeof header);
        std::memcpy(bytes.data(), &header, sizeof header);
    } else if ((words.size() == 3 || words.size() == 4) && words[0] == "event") {
        std::string problem;
        std::optional<uint32_t> event = parseWord32(words[1], problem);
        // Each step parses only if the one before succeeded. A failure therefore carries through
        // to group, the single test below catches all three, and problem keeps the message about
        // the first bad word.
        std::optional<uint32_t> data = event ? parseWord32(words[2], problem) : std::nullopt;
        // An omitted GROUP becomes kUnused, which is a present value and so doesn't count as a
        // parsing failure.
        std::optional<uint32_t> group = !data               ? std::nullopt
                                        : words.size() == 4 ? parseWord32(words[3], problem)
                                                            : simconnect::kUnused;
        if (!group) {
            return error(line, problem + "; " + usage);
        }
        // Value-initialised, so members not assigned below are zero before the struct is copied
        // out byte by byte.
        SIMCONNECT_RECV_EVENT message{};
        message.header = {sizeof message, 1, simconnect::kRecvIdEvent};
        message.uGroupID = *group;
        message.uEventID = *event;
        message.dwData = *data;
        bytes.resize(sizeof message);
        std::memcpy(bytes.data(), &message, sizeof message);
    } else if (!words.empty() && words[0] != "open" && words[0] != "exception" &&
               words[0] != "event") {
        // Reached only for a first word that is no known kind. A known kind with the wrong number
        // of words, or no words at all, falls to the plain usage error.
        return error(
            line, "'" + words[0] + "' is no kind of message: open, exception or event; " + usage);
    } else {
        return error(line, usage);
    }
    if (checking_) {
        // The line is well formed at this point; what remains to be checked is that the scenario
        // has a module to receive the message.
        return requireModule(line);
    }
    // Shrinking drops the tail and growing appends zero bytes, while the header was written before
    // and keeps its dwSize. With size 0 a message of length 0 is queued.
    bytes.resize(size ? static_cast<std::size_t>(*size) : bytes.size());
    standInQueueMessage(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return true;
}

// `messages hold`: from now on messages wait; `messages deliver`: they go out now, and after
// every later step again.
bool ScenarioRunner::doMessages(const ScenarioLine& line) {
    const std::string usage = "usage: messages hold|deliver";
    if (line.words.size() != 2) {
        return error(line, usage);
    }
    if (line.words[1] != "hold" && line.words[1] != "deliver") {
        return error(line, "'" + line.words[1] + "' is neither hold nor deliver; " + usage);
    }
    if (!checking_) {
        // Only the flag changes here; the messages themselves go out through deliverMessages,
        // which reads it.
        messagesHeld_ = line.words[1] == "hold";
    }
    return true;
}

void ScenarioRunner::deliverMessages() {
    if (!messagesHeld_) {
        standInDeliverMessages();
    }
}

// Where the simulator's controls stand now, in axis units.
bool ScenarioRunner::expectControls(const ScenarioLine& line) {
    const std::string usage =
        "usage: expect controls elevator=V ailerons=V elevator-trim=V aileron-trim=V (any of "
        "them)";
    if (line.words.size() < 3) {
        return error(line, usage);
    }
    // Both texts are built from the same controls in the same order and number format, so
    // comparing them compares the values. With `elevator=100 ailerons=0` and the elevator at 90,
    // they are "elevator=100 ailerons=0" and "elevator=90 ailerons=0", and the verdict shows both.
    std::string wanted;
    std::string actual;
    for (std::size_t i = 2; i < line.words.size(); ++i) {
        std::size_t equals = line.words[i].find('=');
        const NamedControl* control =
            equals == std::string::npos ? nullptr : controlNamed(line.words[i].substr(0, equals));
        if (control == nullptr) {
            // Without an equals sign, substr(0, npos) yields the whole word, so the message quotes
            // what was written either way.
            return error(line, "'" + line.words[i].substr(0, equals) +
                                   "' is no control: elevator, ailerons, elevator-trim or "
                                   "aileron-trim, each with =V; " +
                                   usage);
        }
        std::string problem;
        std::optional<int32_t> value = parseInt32(line.words[i].substr(equals + 1), problem);
        if (!value) {
            return error(line, problem.append("; ").append(usage));
        }
        // Skips only the reading of the control, so the check pass still validates the remaining
        // words.
        if (checking_) {
            continue;
        }
        int32_t position = 0;
        standInControl(control->control, &position);
        wanted += (wanted.empty() ? "" : " ") + (control->word + ("=" + std::to_string(*value)));
        actual += (actual.empty() ? "" : " ") + (control->word + ("=" + std::to_string(position)));
    }
    if (!checking_) {
        // A mismatch is reported through verdict, and the handler still returns true: the line
        // itself was understood and carried out.
        verdict(line, wanted == actual, "expected " + wanted + "; they are " + actual);
    }
    return true;
}
