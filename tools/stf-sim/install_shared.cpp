// What every variant shares: the module file in Gauges\ and the state folder Vornal\TK247\ (which
// the module never makes), with copies of the module or of Controls.ini in places where nothing
// looks for them.
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "controls/trim_release_binding.h"
#include "tools/stf-sim/install_check.h"
#include "tools/stf-sim/install_tree.h"

namespace fs = std::filesystem;

namespace {

const char kModuleShown[] = "Gauges\\QN_247_STF.dll";
constexpr std::size_t kPeHeaderBytes = 4096;

// Goes from the highest byte down: 4C 01 gives 0x01, then 0x014C. The cast keeps bytes from 0x80
// up from being sign-extended. The caller must make sure that at + width lies within bytes, and
// that width is 4 at most.
uint32_t littleEndian(const std::string& bytes, std::size_t at, std::size_t width) {
    uint32_t value = 0;
    for (std::size_t i = width; i > 0; --i) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + i - 1]);
    }
    return value;
}

// What the file is, as far as its headers tell; empty for a 32-bit Windows program or DLL.
std::string whyNoModule(const fs::path& file) {
    std::string problem;
    std::optional<std::string> bytes = readFileStart(file, kPeHeaderBytes, problem);
    if (!bytes) {
        return problem;
    }
    // The offset of the PE header fills bytes 60 to 63, so a shorter file has none to read; the
    // size check also keeps the subtraction below from wrapping.
    if (bytes->size() < 64 || bytes->compare(0, 2, "MZ") != 0) {
        return "is no Windows DLL";
    }
    uint32_t header = littleEndian(*bytes, 60, 4);
    // The 6 bytes are the 4 of the signature and the 2 of the machine type read next: with 4096
    // bytes read, the header can start at 4090 at the latest. The signature is given its length
    // because it ends in two zero bytes.
    if (header > bytes->size() - 6 || bytes->compare(header, 4, std::string("PE\0\0", 4)) != 0) {
        return "is no Windows DLL";
    }
    if (littleEndian(*bytes, header + 4, 2) != 0x14C) {
        return "is no 32-bit Windows DLL, which the module is: another file under its name";
    }
    return {};
}

// Stops at the first thing wrong. Each failure goes into report.shared as a problem, which keeps
// every variant that loads the gauge from counting as working.
void lookAtModule(const fs::path& root, InstallReport& report) {
    std::optional<fs::path> gauges = findEntry(root, "Gauges");
    std::optional<fs::path> file =
        gauges ? findEntry(*gauges, "QN_247_STF.dll") : std::optional<fs::path>();
    EntryKind kind = file ? kindOf(*file) : EntryKind::missing;
    if (kind == EntryKind::missing) {
        addProblem(report.shared, std::string("no ") + kModuleShown +
                                      ": the simulator finds no module for QN_247_STF!STF, so "
                                      "no variant loads it");
        return;
    }
    // Only a regular file has its headers read; opening a FIFO could wait for a writer.
    std::string why = kind == EntryKind::file ? whyNoModule(*file) : "is " + kindInWords(kind);
    if (!why.empty()) {
        addProblem(report.shared, "module: " + shownPath(root, *file) + " " + why +
                                      ": no variant loads the module");
        return;
    }
    addInfo(report.shared, "module: " + shownPath(root, *file) + ", a 32-bit Windows DLL");
}

// The folder of the state files, or nothing when it's missing.
std::optional<fs::path> lookAtStateFolder(const fs::path& root, InstallReport& report) {
    std::optional<fs::path> vornal = findEntry(root, "Vornal");
    std::optional<fs::path> folder = vornal ? findEntry(*vornal, "TK247") : std::nullopt;
    if (folder && kindOf(*folder) == EntryKind::folder) {
        addInfo(report.shared, "folder: " + shownPath(root, *folder) + "\\");
        return folder;
    }
    // At most one hint is given: first something named TK247 in Vornal that is no folder, then a
    // similar name there, then a TK247 directly in the simulator's folder.
    std::string hint;
    std::string nearest = vornal ? nearestEntryName(*vornal, "TK247") : std::string();
    if (folder) {
        hint = " (" + shownPath(root, *folder) + " is " + kindInWords(kindOf(*folder)) + ")";
    } else if (!nearest.empty()) {
        hint = " (there is " + shownPath(root, *vornal / fs::u8path(nearest)) + ")";
    } else if (std::optional<fs::path> alone = findEntry(root, "TK247")) {
        hint = " (there is " + shownPath(root, *alone) + ", which belongs in Vornal\\)";
    }
    addProblem(report.shared, "no folder Vornal\\TK247\\" + hint +
                                  ": the module doesn't make it, so no state file is ever saved");
    return std::nullopt;
}

// Copies of the module or of Controls.ini where the add-on's user may have put them and nothing
// reads them: the simulator's folder, the Vornal\ tree, Gauges\ and the add-on's aircraft.
void lookForStrays(const fs::path& root, const std::vector<fs::path>& aircraftFolders,
                   InstallReport& report) {
    // The number is how many levels of subfolders to enter. The root gets 0, so only the files
    // directly in it are looked at and the rest of the simulator's tree isn't walked.
    std::vector<std::pair<fs::path, int>> places = {{root, 0}};
    for (const char* name : {"Vornal", "Gauges"}) {
        if (std::optional<fs::path> folder = findEntry(root, name)) {
            places.emplace_back(*folder, 3);
        }
    }
    for (const fs::path& folder : aircraftFolders) {
        places.emplace_back(folder, 2);
    }
    std::set<std::string> seen;
    // One allowance for all the places together: filesNamed lowers it with each entry it looks at,
    // and once it is used up the later places yield nothing.
    std::size_t most = kMostListedEntries;
    for (const auto& [folder, depth] : places) {
        for (const fs::path& file :
             filesNamed(folder, {"controls.ini", "qn_247_stf.dll"}, depth, most)) {
            std::string shown = shownPath(root, file);
            bool settings = foldedName(nameOf(file)) == "controls.ini";
            // A file in its right place is no stray, however its case is written:
            // GAUGES\QN_247_STF.DLL folds to the same text as kModuleShown. seen drops a file
            // reached through two places.
            if (foldedName(shown) == foldedName(settings ? kSettingsFile : kModuleShown) ||
                !seen.insert(shown).second) {
                continue;
            }
            bool atTop = file.parent_path() == root;
            addWarning(report.shared,
                       shown + (atTop ? ", in the simulator's folder itself," : "") +
                           " is in the wrong place: " +
                           (settings ? std::string("the module reads only ") + kSettingsFile
                                     : std::string("the simulator loads the module from ") +
                                           kModuleShown));
        }
    }
}

}  // namespace

// The state folder must be looked up before checkSettingsFile, which searches it for Controls.ini.
// Findings are appended, so the order of the calls is also that of the report's lines; a missing
// module doesn't stop the later checks.
void checkSharedFiles(const fs::path& root, const std::vector<fs::path>& aircraftFolders,
                      InstallReport& report) {
    lookAtModule(root, report);
    std::optional<fs::path> folder = lookAtStateFolder(root, report);
    checkSettingsFile(root, folder, report);
    lookForStrays(root, aircraftFolders, report);
}
