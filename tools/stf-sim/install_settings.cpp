#include <cstdint>
#include <string>
#include <system_error>

#include "controls/trim_release_binding.h"
#include "tools/common/nearest_word.h"
#include "tools/stf-sim/install_cfg_text.h"
#include "tools/stf-sim/install_check.h"
#include "tools/stf-sim/install_tree.h"
#include "tools/stf-sim/windows_1252.h"

namespace fs = std::filesystem;

namespace {

// The reader reads the file whole; this check reads no file bigger than a settings file can be.
constexpr std::uintmax_t kMostSettingsBytes = std::uintmax_t{1024} * 1024;
// Room for a value whole, to tell what the module's 3 characters left out.
constexpr uint32_t kWholeValueSize = 1024;

// The module's reading of the settings file at `path`, relative to the simulator's folder, as the
// module's relative path is relative to the simulator's working directory; and the values whole.
bool readSettingsIn(const fs::path& root, const std::string& path, TrimReleaseBinding& binding,
                    std::string (&whole)[2]) {
    std::error_code failed;
    fs::path previous = fs::current_path(failed);
    fs::current_path(root, failed);
    if (failed) {
        return false;
    }
    binding = readTrimReleaseBindingFrom(path.c_str());
    char device[kWholeValueSize];
    char button[kWholeValueSize];
    readTrimReleaseValues(path.c_str(), device, button, kWholeValueSize);
    whole[0] = device;
    whole[1] = button;
    fs::current_path(previous, failed);
    return true;
}

void lookAtValue(const char* key, const std::string& whole, const std::string& kept,
                 Findings& findings) {
    std::string shown = windows1252ToUtf8(kept);
    if (whole != kept) {
        addWarning(findings, std::string(key) + " \"" + windows1252ToUtf8(whole) +
                                 "\" is longer than 3 characters: the module keeps \"" + shown +
                                 "\"");
    }
    if (kept.empty() || kept.find_first_not_of("0123456789") != std::string::npos) {
        addWarning(findings, std::string(key) + " \"" + shown +
                                 "\" is no number, so the trim-release input names no joystick "
                                 "button (in Controls.ini a ; after a value is no comment)");
    }
}

// A section or a key missing, in the file's own reading: a misspelt name is the usual cause.
void lookForKeys(const fs::path& file, Findings& findings) {
    std::string problem;
    std::optional<CfgFile> text = readCfgFile(file, problem);
    if (!text) {
        return;
    }
    const CfgSection* controls = firstSection(*text, "controls");
    std::vector<std::string> names;
    if (controls == nullptr) {
        for (const CfgSection& section : text->sections) {
            names.push_back(section.shown);
        }
        std::string nearest = nearestWord("Controls", names);
        addWarning(findings, "Controls.ini has no [Controls] section" +
                                 (nearest.empty() ? "" : " (it has [" + nearest + "])") +
                                 ", so the module reads device 0 and button 0");
        return;
    }
    for (const CfgKey& key : controls->keys) {
        names.push_back(key.folded);
    }
    for (const char* key : {"device", "button"}) {
        if (firstKey(*controls, key) != nullptr) {
            continue;
        }
        std::string nearest = nearestWord(key, names);
        std::string missing =
            std::string("[Controls] has no ") + key + "=, so the module reads " + key + " 0";
        if (nearest.empty()) {
            addInfo(findings, missing);
        } else {
            missing += " (it has " + nearest + "=)";
            addWarning(findings, missing);
        }
    }
}

}  // namespace

void checkSettingsFile(const fs::path& root, const std::optional<fs::path>& stateFolder,
                       InstallReport& report) {
    std::optional<fs::path> file =
        stateFolder ? findEntry(*stateFolder, "Controls.ini") : std::nullopt;
    EntryKind kind = file ? kindOf(*file) : EntryKind::missing;
    std::error_code failed;
    if (kind == EntryKind::file && fs::file_size(*file, failed) > kMostSettingsBytes) {
        addWarning(report.shared, "settings: " + shownPath(root, *file) +
                                      " is too big for this check to read; the module reads it "
                                      "whole");
        return;
    }
    if (kind == EntryKind::missing) {
        addInfo(report.shared, std::string("settings: no ") + kSettingsFile +
                                   ", which is fine: the module binds joystick 0's button 0");
    } else if (kind != EntryKind::file) {
        addWarning(report.shared, "settings: " + shownPath(root, *file) + " is " +
                                      kindInWords(kind) +
                                      ": the module reads it as missing, so joystick 0's button 0");
    }
    // Read by its path below the simulator's folder, with the module's reader of each build: the
    // file that Windows finds under any case of its name. The reader takes what is no file there
    // (a folder, a FIFO) for none, at once, as the module does.
    std::string path = file ? shownPath(root, *file) : kSettingsFile;
    std::string whole[2];
    TrimReleaseBinding binding{};
    if (!readSettingsIn(root, path, binding, whole)) {
        addWarning(report.shared, "settings: can't enter the simulator's folder to read " + path);
        return;
    }
    char definition[kTrimReleaseDefinitionSize];
    trimReleaseDefinition(binding, definition);
    report.trimRelease = definition;
    if (kind == EntryKind::file) {
        addInfo(report.shared, "settings: " + path + ": device \"" + windows1252ToUtf8(whole[0]) +
                                   "\", button \"" + windows1252ToUtf8(whole[1]) + "\"");
        lookAtValue("device", whole[0], binding.device, report.shared);
        lookAtValue("button", whole[1], binding.button, report.shared);
        lookForKeys(*file, report.shared);
    }
    addInfo(report.shared, "trim release: " + report.trimRelease);
}
