/*
 * Turns the numbered fltsim sections of an aircraft.cfg into variants that carry findings about
 * their title and their panel. readAircraftFile takes the sections in file order; for a variant it
 * runs lookAtTitle, which leads on to the state file, then lookAtPanel, which leads on to the
 * gauge lines, and both append to the same findings. Panel files read on the way are kept in a map
 * that the variants of that aircraft.cfg share. The marks are settled last, because their weight
 * depends on what the panel turned out to hold.
 */
#include "tools/stf-sim/install_variants.h"

#include <cstdio>
#include <map>
#include <optional>

#include "state_format/state_path.h"
#include "state_format/title_names.h"
#include "tools/stf-sim/install_tree.h"
#include "tools/stf-sim/windows_1252.h"

namespace fs = std::filesystem;

namespace {

// Far more than an aircraft has; a file of more is cut there, so that it costs a bounded time.
constexpr std::size_t kMostVariants = 1000;

// The panel.cfg files of one aircraft.cfg, each read once however many variants share it.
struct PanelFile {
    // Empty when the file couldn't be read, with the reason in `problem`.
    std::optional<CfgFile> text;
    std::string problem;
    // Filled at the first use by lookAtPanel, then copied into later variants that share the file.
    std::optional<Variant> lines;  // what its gauge lines make of a variant
};
using PanelFiles = std::map<fs::path, PanelFile>;

// The reference stays good while further panels are added, since a std::map doesn't move its
// elements. A failed read is remembered like a good one, so it isn't tried again.
PanelFile& panelFile(PanelFiles& panels, const fs::path& path) {
    auto known = panels.find(path);
    if (known != panels.end()) {
        return known->second;
    }
    PanelFile& file = panels[path];
    file.text = readCfgFile(path, file.problem);
    return file;
}

const char kNoStateFile[] =
    "the module names no state file for it, so this variant's cockpit is neither restored nor "
    "saved";

// Expects the section name already folded. "fltsim.0" and "fltsim.12" pass; "fltsim." fails for
// want of a digit and "fltsim.1a" for its letter.
bool isVariantSection(const std::string& folded) {
    const std::string prefix = "fltsim.";
    return folded.size() > prefix.size() && folded.compare(0, prefix.size(), prefix) == 0 &&
           folded.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
}

std::string characterInWords(char c) {
    // A char may be signed: without the cast a byte such as 0xE9 would be negative, pass the test
    // below 32 and be shown as a control character.
    auto byte = static_cast<unsigned char>(c);
    if (byte < 32) {
        char code[8];
        std::snprintf(code, sizeof code, "0x%02X", byte);
        return std::string("the control character ") + code;
    }
    return std::string("'") + c + "'";
}

// Why the title, in the simulator's bytes, gives no state file.
std::string whyNoStateFile(const std::string& title, const std::string& shown) {
    // Called once stateFilePath has turned the title down, so when the rule names neither a
    // character nor a device, the length is the reason given.
    TitleRule rule = titleRule(title.c_str());
    switch (rule.refusal) {
        case TitleRefusal::ForbiddenCharacter:
            // `extent` is an index from zero here, so the message adds one: index 1 is told as
            // character 2.
            return "the title holds " + characterInWords(title[rule.extent]) + " (character " +
                   std::to_string(rule.extent + 1) + "), which Windows forbids in a file name";
        case TitleRefusal::DeviceName:
            return "Windows takes \"" + shown +
                   "\" for one of its devices (as CON, AUX, NUL or COM1), whatever follows its "
                   "first dot";
        case TitleRefusal::None:
            break;
    }
    return "the title is " + std::to_string(title.size()) +
           " characters long; a state file's path holds titles of at most " +
           std::to_string(kLongestStateTitle);
}

void lookAtStateFile(const fs::path& root, const std::string& fileName, Variant& variant) {
    // The title comes in Windows-1252 bytes, while the folder lookup and the messages work in
    // UTF-8, so it is converted before either.
    std::string name = windows1252ToUtf8(fileName + kStateFileExtension);
    // Shown by the folder's own names where it is there.
    std::string shown = windows1252ToUtf8(kStateFileFolder) + name;
    // Stays empty when a folder on the way or the file itself is absent; these cases are all told
    // as a file yet to be made, not as a problem.
    std::optional<fs::path> file;
    if (std::optional<fs::path> vornal = findEntry(root, "Vornal")) {
        if (std::optional<fs::path> folder = findEntry(*vornal, "TK247")) {
            shown = shownPath(root, *folder) + "\\" + name;
            file = findEntry(*folder, name);
        }
    }
    EntryKind kind = file ? kindOf(*file) : EntryKind::missing;
    if (kind == EntryKind::missing) {
        addInfo(variant.findings,
                "state file: " + shown + " (not there yet: the module's first save makes it)");
        return;
    }
    std::error_code failed;
    if (kind == EntryKind::file) {
        addInfo(variant.findings, "state file: " + shownPath(root, *file) + " (there, " +
                                      std::to_string(fs::file_size(*file, failed)) + " bytes)");
        return;
    }
    addProblem(variant.findings, "state file: " + shownPath(root, *file) + " is " +
                                     kindInWords(kind) +
                                     ": the module can neither restore from it nor save to it");
}

void lookAtTitle(const fs::path& root, const CfgSection& section, Variant& variant) {
    const CfgKey* title = firstKey(section, "title");
    if (title == nullptr) {
        addProblem(variant.findings, std::string("no title=: ") + kNoStateFile);
        return;
    }
    addInfo(variant.findings, "title: " + title->value.shown);
    // The state file's name is built from the Windows-1252 bytes, so without them there is nothing
    // further to look up.
    if (!title->value.ansi) {
        addProblem(variant.findings,
                   "no state file: the title holds a character that Windows-1252, the code page "
                   "the simulator hands titles over in, has no byte for (or broken UTF-8): " +
                       std::string(kNoStateFile));
        return;
    }
    const std::string& bytes = *title->value.ansi;
    // An empty title is warned about but not turned away here: it goes on to the path check below
    // like any other.
    if (bytes.empty()) {
        addWarning(variant.findings,
                   "the title is empty: its state file is Vornal\\TK247\\.qnst, "
                   "shared with every other variant without a title");
    }
    if (!stateFilePath(bytes.c_str()).valid) {
        addProblem(variant.findings, "no state file: " + whyNoStateFile(bytes, title->value.shown) +
                                         "; " + kNoStateFile);
        return;
    }
    lookAtStateFile(root, bytes, variant);
}

// The variant's panel.cfg, read; nothing, with a problem on the variant, when it has none.
void lookAtPanel(const fs::path& root, const fs::path& aircraftFolder, const CfgSection& section,
                 Variant& variant, PanelFiles& panels, Findings& unread) {
    const CfgKey* panel = firstKey(section, "panel");
    // panel=2d asks for the folder "panel.2d"; a missing or empty panel= asks for plain "panel".
    std::string name = panel != nullptr && !panel->value.shown.empty()
                           ? "panel." + panel->value.shown
                           : std::string("panel");
    std::string asked = panel != nullptr ? "panel=" + panel->value.shown : "no panel=";
    std::optional<fs::path> folder = findEntry(aircraftFolder, name);
    // A regular file of that name counts as no folder. Returning here leaves panelFound false, so
    // readAircraftFile keeps this variant's problems as problems.
    if (!folder || kindOf(*folder) != EntryKind::folder) {
        std::string nearest = nearestEntryName(aircraftFolder, name);
        addProblem(variant.findings, asked + ", but there is no folder " + name +
                                         " beside aircraft.cfg" +
                                         (nearest.empty() ? "" : " (there is " + nearest + ")") +
                                         ": this variant has no panel and loads no gauge");
        return;
    }
    std::optional<fs::path> cfg = findEntry(*folder, "panel.cfg");
    if (!cfg) {
        addProblem(variant.findings, asked + ", but " + shownPath(aircraftFolder, *folder) +
                                         " holds no panel.cfg: this variant loads no gauge");
        return;
    }
    // The key is the path found on disk, not the name as written, so panel=VC and panel=vc share
    // one entry when there is one such folder.
    PanelFile& file = panelFile(panels, *cfg);
    std::string shown = shownPath(aircraftFolder, *cfg);
    if (!file.text) {
        addProblem(variant.findings, shown + " " + file.problem);
        // The failure is told twice: on the variant with the path below the aircraft's folder, and
        // in `unread` with the path below the root.
        addWarning(unread, shownPath(root, *cfg) + " " + file.problem);
        return;
    }
    variant.panelFound = true;
    // The gauge lines are looked at once for a file, into a Variant that serves as a store.
    // `shown` can go into its findings because it is relative to the aircraft's folder and so the
    // same for the variants that share the file.
    if (!file.lines) {
        file.lines.emplace();
        findGaugeLines(*file.text, shown, *file.lines);
    }
    // Appended, not assigned: the title's findings are already there.
    variant.findings.insert(variant.findings.end(), file.lines->findings.begin(),
                            file.lines->findings.end());
    variant.gaugeLines = file.lines->gaugeLines;
    variant.nearMiss = file.lines->nearMiss;
    // The gauge count set above is that of this file alone, even when an alias points to another
    // panel.
    if (const CfgSection* fltsim = firstSection(*file.text, "fltsim")) {
        if (const CfgKey* alias = firstKey(*fltsim, "alias")) {
            addWarning(variant.findings,
                       shown + " takes its panel from alias=" + alias->value.shown +
                           ", which this check doesn't follow: look at that panel.cfg's lines");
        }
    }
    if (variant.gaugeLines == 0 && !variant.nearMiss) {
        addWarning(variant.findings, shown +
                                         " names no QN_247_STF!STF gauge: this variant flies "
                                         "without the module (no state file, no force trim)");
    }
}

}  // namespace

// When the aircraft.cfg can't be read, the result still carries its path but no variants.
AircraftFile readAircraftFile(const fs::path& root, const fs::path& cfgPath, Findings& unread) {
    AircraftFile aircraft;
    aircraft.path = shownPath(root, cfgPath);
    std::string problem;
    std::optional<CfgFile> file = readCfgFile(cfgPath, problem);
    if (!file) {
        addWarning(unread, aircraft.path + " " + problem);
        return aircraft;
    }
    PanelFiles panels;
    for (const CfgSection& section : file->sections) {
        if (!isVariantSection(section.folded)) {
            continue;
        }
        // Tested before a variant is added, so exactly 1000 give no warning and the 1001st
        // matching section does. Sections of other names don't count.
        if (aircraft.variants.size() == kMostVariants) {
            addWarning(unread, aircraft.path + " holds more than " + std::to_string(kMostVariants) +
                                   " [fltsim.N] sections; only the first were looked at");
            break;
        }
        Variant variant;
        variant.section = section.shown;
        lookAtTitle(root, section, variant);
        lookAtPanel(root, cfgPath.parent_path(), section, variant, panels, unread);
        // A variant whose panel has no line for the module doesn't meet it: what its title
        // would do to a state file stops no gauge from working.
        if (variant.panelFound && variant.gaugeLines == 0 && !variant.nearMiss) {
            // Must follow both looks, since it needs the panel's result and covers the title's
            // findings too. It changes this variant's copies; the findings kept with the panel
            // file stay as they were for the next variant.
            for (Finding& finding : variant.findings) {
                finding.mark = finding.mark == Mark::problem ? Mark::warning : finding.mark;
            }
        }
        aircraft.variants.push_back(variant);
    }
    return aircraft;
}
