/*
 * Records which simulator variables a scenario set, and on which lines, then compares them with
 * the module's reads to word a note for each one left unread. `set` gathers the settings as lines
 * are played; `unreadNotes` goes through them afterwards and leaves the second half of each note
 * to `whatWasRead`. Names and units are compared without regard to case throughout, but are shown
 * as the scenario first wrote them.
 */
#include "tools/stf-sim/simvar_notes.h"

#include <algorithm>

#include "host/text_case.h"
#include "tools/common/nearest_word.h"

namespace {

using Read = SimulatorVariables::Read;

// The simulator matches names without regard to case: variables are kept in capitals, units in
// small letters.
bool sameVariable(const std::string& a, const std::string& b) {
    return upperCase(a) == upperCase(b);
}

bool sameUnits(const std::string& a, const std::string& b) {
    return lowerCase(a) == lowerCase(b);
}

// As a scenario's `simvar` line writes it.
std::string variableText(const std::string& name, const std::string& units, int32_t index) {
    // Empty units, or units with a space such as `feet per minute`, need quotes to stay one word
    // when the line is read back.
    bool quoteUnits = units.empty() || units.find(' ') != std::string::npos;
    return "\"" + name + "\" " + (quoteUnits ? "\"" + units + "\"" : units) + " " +
           std::to_string(index);
}

std::string linesText(const std::vector<int>& lines) {
    std::vector<std::string> numbers;
    numbers.reserve(lines.size());
    for (int line : lines) {
        numbers.push_back(std::to_string(line));
    }
    return (lines.size() == 1 ? "line " : "lines ") + listed(numbers);
}

}  // namespace

void SimVarLines::set(int line, const std::string& name, const std::string& units, int32_t index) {
    for (Setting& setting : settings_) {
        if (sameVariable(setting.name, name) && sameUnits(setting.units, units) &&
            setting.index == index) {
            setting.lines.push_back(line);
            return;
        }
    }
    settings_.push_back({{line}, name, units, index});
}

std::vector<std::string> SimVarLines::unreadNotes(const SimulatorVariables::ModuleUse& use) const {
    // The distinct names in the order of their first read, so that each is offered once as a
    // candidate for the nearest name.
    std::vector<std::string> namesRead;
    for (const Read& read : use.reads) {
        if (std::find(namesRead.begin(), namesRead.end(), read.name) == namesRead.end()) {
            namesRead.push_back(read.name);
        }
    }
    std::vector<std::string> notes;
    for (const Setting& setting : settings_) {
        // One single read must match in all three parts; the right name in one read and the right
        // units in another do not count.
        bool read = std::any_of(use.reads.begin(), use.reads.end(), [&setting](const Read& r) {
            return sameVariable(r.name, setting.name) && sameUnits(r.units, setting.units) &&
                   r.index == setting.index;
        });
        if (!read) {
            notes.push_back(linesText(setting.lines) + ": simvar " +
                            variableText(setting.name, setting.units, setting.index) +
                            " was never read by the module in this run; " +
                            whatWasRead(setting, use, namesRead));
        }
    }
    return notes;
}

std::string SimVarLines::whatWasRead(const Setting& setting,
                                     const SimulatorVariables::ModuleUse& use,
                                     const std::vector<std::string>& namesRead) {
    auto sameName = [&setting](const std::string& name) {
        return sameVariable(name, setting.name);
    };
    bool nameRead = std::any_of(namesRead.begin(), namesRead.end(), sameName);
    // Looked-up names matter only when no read used the name; a read in other units or at another
    // index is the more useful thing to report.
    if (!nameRead && std::any_of(use.namesLookedUp.begin(), use.namesLookedUp.end(), sameName)) {
        return "it looked the name up but did not read it";
    }
    // This must come before the search below, which needs at least one read to find and
    // dereference.
    if (namesRead.empty()) {
        return "it read no simulator variable at all";
    }
    // The search below compares names exactly, so the setting's name is put in capitals, as the
    // reads hold theirs: `Plane Altitude` becomes `PLANE ALTITUDE`.
    std::string name =
        nameRead ? upperCase(setting.name) : closestWord(upperCase(setting.name), namesRead);
    // Its first read: the module reads each variable in one unit and at one index.
    auto nearest = std::find_if(use.reads.begin(), use.reads.end(),
                                [&name](const Read& read) { return read.name == name; });
    return "the nearest it read is " + variableText(nearest->name, nearest->units, nearest->index);
}
