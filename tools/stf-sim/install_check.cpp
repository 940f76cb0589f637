#include "tools/stf-sim/install_check.h"

#include <iostream>

#include "tools/stf-sim/exit_codes.h"
#include "tools/stf-sim/install_tree.h"
#include "tools/stf-sim/install_variants.h"

namespace fs = std::filesystem;

namespace {

// The folders below `folder`, each listed; what can't be listed goes to `unread`.
std::vector<fs::path> foldersIn(const fs::path& root, const fs::path& folder, Findings& unread) {
    std::string problem;
    std::vector<fs::path> folders;
    for (const fs::path& entry : listFolder(folder, problem)) {
        if (kindOf(entry) == EntryKind::folder) {
            folders.push_back(entry);
        }
    }
    if (!problem.empty()) {
        addWarning(unread, shownPath(root, folder) + " " + problem);
    }
    return folders;
}

// The aircraft folders: SimObjects\CATEGORY\NAME, and the older Aircraft\NAME and
// Rotorcraft\NAME, each folder name in any case.
std::vector<fs::path> aircraftFolders(const fs::path& root, Findings& unread) {
    std::vector<fs::path> aircraft;
    std::string problem;
    for (const fs::path& top : listFolder(root, problem)) {
        std::string name = foldedName(nameOf(top));
        if (kindOf(top) != EntryKind::folder) {
            continue;
        }
        if (name == "simobjects") {
            for (const fs::path& category : foldersIn(root, top, unread)) {
                std::vector<fs::path> below = foldersIn(root, category, unread);
                aircraft.insert(aircraft.end(), below.begin(), below.end());
            }
        } else if (name == "aircraft" || name == "rotorcraft") {
            std::vector<fs::path> below = foldersIn(root, top, unread);
            aircraft.insert(aircraft.end(), below.begin(), below.end());
        }
    }
    if (!problem.empty()) {
        addWarning(unread, "the simulator's folder " + problem);
    }
    return aircraft;
}

}  // namespace

int checkInstall(const std::string& folder) {
    InstallReport report;
    fs::path root(folder);
    report.folder = root.u8string();  // the command line's code page on Windows, shown in UTF-8
    std::vector<fs::path> addOnFolders;
    for (const fs::path& aircraft : aircraftFolders(root, report.unread)) {
        std::optional<fs::path> cfg = findEntry(aircraft, "aircraft.cfg");
        if (!cfg) {
            continue;  // a folder of something else, or of a vehicle with a sim.cfg
        }
        report.aircraft.push_back(readAircraftFile(root, *cfg, report.unread));
        if (report.aircraft.back().ofTheAddOn()) {
            addOnFolders.push_back(aircraft);
        }
    }
    checkSharedFiles(root, addOnFolders, report);
    int code = printInstallReport(report, std::cout);
    std::cout.flush();
    return code;
}
