/*
 * Turns the trace of the module's calls into notes on things it silently did not do: a state file
 * not used, a trim input ignored, a gauge parameter that selects nothing. `follow` takes the trace
 * entries in order and remembers just enough from one to judge the next, since what a call meant
 * often shows only in the call after it. `take` ends a step: it settles whatever is still waiting
 * for a next entry, then hands the notes over and empties the list. The event mappings outlast a
 * step and are dropped by `moduleLoaded`.
 */
#include "tools/stf-sim/step_notes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "host/quoted_text.h"
#include "host/text_case.h"
#include "registry/avionics_keywords.h"
#include "tools/common/nearest_word.h"
#include "tools/stf-sim/scenario_text.h"
#include "tools/stf-sim/state_file_reasons.h"
#include "tools/stf-sim/trim_release_notes.h"
#include "tools/stf-sim/windows_1252.h"

using namespace std::string_view_literals;

namespace {

// A step that makes more notes than this, different ones, shows these and counts the rest.
constexpr std::size_t kNotesKept = 64;

const char kTitleCode[] = "(A:TITLE, String)";
const char kMainBusVariable[] = "ELECTRICAL MAIN BUS VOLTAGE";

const std::string& argument(const TraceEntry& entry, std::size_t i) {
    // Static, because a reference to it is returned; an argument the entry lacks thus reads as
    // empty text.
    static const std::string kNone;
    return i < entry.args.size() ? entry.args[i] : kNone;
}

// A text argument as the module passed it: the trace's quotes and escapes taken away.
std::string unquoted(const std::string& text) {
    // The bounds skip the quotes at both ends. For `"a\x41b"` the `\x41` becomes the one character
    // `A`, giving `aAb`; after another backslash the next character is taken as it stands, so `\"`
    // gives a quote.
    std::string plain;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        if (text[i] != '\\') {
            plain += text[i];
        } else if (text[i + 1] == 'x' && i + 3 < text.size()) {
            plain += static_cast<char>(std::strtol(text.substr(i + 2, 2).c_str(), nullptr, 16));
            i += 3;
        } else {
            plain += text[++i];
        }
    }
    return plain;
}

// The number after a label: "event 4" gives "4".
std::string labelled(const std::string& argument, const char* label) {
    // Text that does not start with the label gives an empty string.
    std::size_t length = std::strlen(label);
    return argument.compare(0, length, label) == 0 ? argument.substr(length) : std::string();
}

// An event's data as the module reads it, a signed 32-bit value.
std::string signedData(const std::string& data) {
    // The trace may show the word unsigned: 4294967291 is given as -5. Text that is no 32-bit word
    // is passed through unchanged.
    std::optional<uint32_t> word = parseWord32(data);
    return word ? std::to_string(static_cast<int32_t>(*word)) : data;
}

bool unpoweredBusRead(const TraceEntry& entry) {
    if (entry.service != "execute_calculator_code"sv ||
        argument(entry, 0).find(kMainBusVariable) == std::string::npos) {
        return false;
    }
    // A result that is no number is not taken for 0 V, so it makes no note.
    std::optional<double> volts = parseNumber(entry.result);
    return volts && *volts == 0.0;
}

}  // namespace

// Client event numbers and the button's mapping belong to one load of the module; kept over, they
// would give the next load's events the wrong names.
void StepNotes::moduleLoaded() {
    variablesLookedUp_ = false;
    simEvents_.clear();
    releasePressed_.clear();
    releaseLetGo_.clear();
}

void StepNotes::follow(const TraceEntry& entry) {
    // The entry right after a title read decides what the read was for. This is settled before the
    // entry itself is looked at, since that entry may be another title read that sets the flag
    // again.
    if (titleJustRead_) {
        titleJustRead_ = false;
        // A restore sets the cockpit variables straight after reading the title; a save reads one
        // at most.
        stateFileUsed(entry.service == "set_named_variable_value"sv);
    }
    // Also settled first: if this entry is a new dispatch, the earlier input is closed before
    // `eventDispatched` overwrites `awaiting_`.
    if (awaiting_ != Awaiting::Nothing) {
        forceTrimCall(entry);
    }
    const std::string& service = entry.service;
    static const std::string kQuotedTitleCode = quoted(kTitleCode);
    if (service == "execute_calculator_code"sv && argument(entry, 0) == kQuotedTitleCode) {
        titleJustRead_ = true;
    } else if (service == "check_named_variable"sv) {
        variablesLookedUp_ = true;
    } else if (service == "SimConnect_MapClientEventToSimEvent"sv) {
        simEvents_[argument(entry, 1)] = unquoted(argument(entry, 2));
    } else if (service == "SimConnect_MapInputEventToClientEvent"sv) {
        definition_ = unquoted(argument(entry, 2));
        // Client event and data joined as `9 1`, the form `eventDispatched` builds from an
        // arriving event, so that plain string comparison recognises the press and the release.
        releasePressed_ = argument(entry, 3) + " " + argument(entry, 4);
        releaseLetGo_ = argument(entry, 5) + " " + argument(entry, 6);
    } else if (service == "dispatch"sv) {
        eventDispatched(entry);
    }
}

// Only the force trim's inputs read the bus as soon as their event arrives: the trim-release
// button by the client event its input is mapped to, every other one a trim.
void StepNotes::eventDispatched(const TraceEntry& entry) {
    if (argument(entry, 1) != "event") {
        return;
    }
    std::string event = labelled(argument(entry, 4), "event ");
    std::string data = labelled(argument(entry, 5), "data ");
    std::string input = event + " " + data;
    // While no button is mapped both strings are empty and can't match, because `input` holds at
    // least the space between its parts.
    if (input == releasePressed_) {
        awaiting_ = Awaiting::PressBusRead;
    } else if (input == releaseLetGo_) {
        awaiting_ = Awaiting::ReleaseBusRead;
    } else {
        awaiting_ = Awaiting::TrimBusRead;
        std::string simEvent = simEventOf(event);
        // A set carries its value; a step's data means nothing.
        bool isSet = simEvent.size() > 4 && simEvent.compare(simEvent.size() - 4, 4, "_SET") == 0;
        // With data 4294967291, an event whose name ends in `_SET` is noted with ` -5` after it;
        // any other is noted by name alone.
        trimInput_ = simEvent + (isSet ? " " + signedData(data) : "");
    }
}

// Judges the one entry that follows a force trim event, or that follows a trim's 0 V bus read. A
// trim takes two steps: the bus read moves it on to `TrimSent`, and the next entry shows whether
// the module sent an event all the same. A button press or release is noted at the bus read
// itself.
void StepNotes::forceTrimCall(const TraceEntry& entry) {
    const std::string unpowered = "the main bus reads 0 V: ";
    Awaiting awaited = awaiting_;
    // Cleared before any return, so an entry that is no 0 V bus read ends the wait without a note.
    awaiting_ = Awaiting::Nothing;
    if (awaited == Awaiting::TrimSent) {
        std::string note = unpowered + trimInput_ + " moved no trim centre";
        if (entry.service == "SimConnect_TransmitClientEvent"sv) {
            note += "; the module still sent " + simEventOf(argument(entry, 2)) + " " +
                    signedData(argument(entry, 3));
        }
        add(note);
        return;
    }
    if (!unpoweredBusRead(entry)) {
        return;
    }
    if (awaited == Awaiting::TrimBusRead) {
        awaiting_ = Awaiting::TrimSent;
    } else if (awaited == Awaiting::PressBusRead) {
        add(unpowered +
            "the module ignored the trim-release button's press; the trim centres stay where "
            "they were");
    } else {
        add(unpowered +
            "the module ignored the trim-release button's release; the trim release stays as it "
            "was");
    }
}

std::string StepNotes::simEventOf(const std::string& clientEvent) const {
    // An event with no mapping, or one mapped to an empty name, is shown by its number, as `client
    // event 7`.
    auto mapped = simEvents_.find(clientEvent);
    return mapped != simEvents_.end() && !mapped->second.empty() ? mapped->second
                                                                 : "client event " + clientEvent;
}

// The module's save first needs the cockpit variables looked up; then both need a title that
// names a file and a folder for it.
void StepNotes::stateFileUsed(bool restore) {
    // The missing lookup is checked for a save alone and comes before the title and folder, which
    // `whyNoStateFile` judges as they stand at this moment.
    std::string reason =
        !restore && !variablesLookedUp_
            ? "the module has looked up no cockpit variables: no gauge has connected since it "
              "was loaded"
            : whyNoStateFile(host_.title());
    if (reason.empty()) {
        return;
    }
    add((restore ? "the restore read no state file and applied its defaults: "
                 : "the save wrote no state file: ") +
        reason);
}

void StepNotes::postInstall(const std::string& gauge, const char* parameter) {
    // No parameter, or an empty one, asks for no option.
    if (parameter == nullptr || *parameter == '\0') {
        return;
    }
    std::vector<std::string> keywords;
    for (const AvionicsOption& option : kAvionicsOptions) {
        if (std::strcmp(parameter, option.keyword) == 0) {
            return;
        }
        keywords.emplace_back(option.keyword);
    }
    // Put in small letters first, so that a parameter wrong only in its case comes out nearest to
    // the keyword it meant.
    std::string nearest = closestWord(lowerCase(parameter), keywords);
    add("gauge " + gauge + "'s parameter \"" + windows1252ToUtf8(parameter) +
        "\" selects no avionics option (the module compares it exactly, case and all); the "
        "nearest option is \"" +
        nearest + "\"");
}

std::vector<std::string> StepNotes::take() {
    // The step ended right after the 0 V read, so nothing was sent; an empty entry gives the note
    // without its second half.
    if (awaiting_ == Awaiting::TrimSent) {
        forceTrimCall({});
    }
    // A wait for a bus read that did not come is dropped here, so the next step's first call is
    // not mistaken for it.
    awaiting_ = Awaiting::Nothing;
    // No variable was set after the title read, so it counts as a save.
    if (titleJustRead_) {
        titleJustRead_ = false;
        stateFileUsed(false);
    }
    if (definition_) {
        for (std::string& note : trimReleaseNotes(*definition_)) {
            add(std::move(note));
        }
        // Cleared so that a definition is examined once, in the step that mapped it.
        definition_.reset();
    }
    if (notesDropped_ > 0) {
        // Pushed directly, past the limit in `add`: 70 different notes come out as 64 and then `6
        // more notes like these`.
        notes_.push_back(std::to_string(notesDropped_) + " more notes like these");
        notesDropped_ = 0;
    }
    std::vector<std::string> taken;
    taken.swap(notes_);
    return taken;
}

void StepNotes::add(std::string note) {
    // Tested before the limit, so repeating a note already kept does not add to the dropped count.
    if (std::find(notes_.begin(), notes_.end(), note) != notes_.end()) {
        return;
    }
    if (notes_.size() >= kNotesKept) {
        ++notesDropped_;
        return;
    }
    notes_.push_back(std::move(note));
}
