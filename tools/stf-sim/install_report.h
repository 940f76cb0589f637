// What stf-sim --check-install found in a simulator's folder, and how it is told: per aircraft
// variant, then what every variant shares, then the verdict that makes the exit code.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// A problem keeps a variant from working; a warning is worth knowing but changes no verdict.
enum class Mark { info, warning, problem };

struct Finding {
    Mark mark;
    std::string text;
};

using Findings = std::vector<Finding>;

inline void addInfo(Findings& findings, const std::string& text) {
    findings.push_back({Mark::info, text});
}
inline void addWarning(Findings& findings, const std::string& text) {
    findings.push_back({Mark::warning, text});
}
inline void addProblem(Findings& findings, const std::string& text) {
    findings.push_back({Mark::problem, text});
}

struct Variant {
    std::string section;  // "fltsim.0", as the file writes it
    Findings findings;
    int gaugeLines = 0;       // panel lines that load the gauge STF of QN_247_STF
    bool nearMiss = false;    // a panel line meant for it that loads nothing of it
    bool panelFound = false;  // its panel.cfg was there and read
};

struct AircraftFile {
    std::string path;  // below the simulator's folder
    std::vector<Variant> variants;
    // A variant of it names the module, or nearly: all of its variants are the add-on's.
    bool ofTheAddOn() const;
};

struct InstallReport {
    std::string folder;  // as the command line gave it
    std::vector<AircraftFile> aircraft;
    Findings unread;          // what couldn't be read, wherever it lies
    Findings shared;          // the module, the state folder, Controls.ini
    std::string trimRelease;  // the input definition the module binds; empty when unknown
};

// Prints the report; the exit code: 0 when every variant naming the gauge can work, 5 otherwise.
int printInstallReport(const InstallReport& report, std::ostream& out);
