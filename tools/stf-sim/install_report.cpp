/*
 * Turns the findings gathered in an InstallReport into the printed report and the exit code.
 * printInstallReport passes over aircraft that aren't the add-on's and hands each variant of the
 * rest to printVariant, which prints its findings and verdict and counts it in a Tally; the Result
 * lines and the exit code come from that Tally. The report must be complete before printing
 * starts, because problems in report.shared already weigh on the variants' verdicts, though their
 * text follows later.
 */
#include "tools/stf-sim/install_report.h"

#include <algorithm>
#include <set>

#include "tools/stf-sim/exit_codes.h"

namespace {

std::size_t countOf(const Findings& findings, Mark mark) {
    return static_cast<std::size_t>(
        std::count_if(findings.begin(), findings.end(),
                      [mark](const Finding& finding) { return finding.mark == mark; }));
}

std::string counted(std::size_t count, const std::string& one, const std::string& many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Skips a text this call has already printed; the set lasts for one list, so another variant with
// the same finding still shows it.
void printFindings(const Findings& findings, std::ostream& out) {
    std::set<std::string> printed;  // several variants can share one unreadable panel.cfg
    for (const Finding& finding : findings) {
        if (!printed.insert(finding.text).second) {
            continue;
        }
        const char* mark = finding.mark == Mark::problem   ? "PROBLEM: "
                           : finding.mark == Mark::warning ? "warning: "
                                                           : "";
        out << "  " << mark << finding.text << "\n";
    }
}

// A variant of the add-on counts in either loading or notLoading, and one that can't work counts
// in broken as well. With 3 loading, of which 2 work, and 1 that loads nothing because of a
// problem, broken is 2 and notLoadingBroken is 1.
struct Tally {
    std::size_t loading = 0;           // variants that load the gauge
    std::size_t working = 0;           // of them, those that can work
    std::size_t broken = 0;            // the add-on's variants that can't work
    std::size_t notLoading = 0;        // the add-on's variants that load nothing of it
    std::size_t notLoadingBroken = 0;  // of them, those with a problem
    std::size_t others = 0;            // variants of other aircraft
};

void printVariant(const AircraftFile& aircraft, const Variant& variant, const InstallReport& report,
                  Tally& tally, std::ostream& out) {
    out << aircraft.path << " [" << variant.section << "]\n";
    printFindings(variant.findings, out);
    std::size_t problems = countOf(variant.findings, Mark::problem);
    // What every variant shares counts only for one that loads the module.
    std::size_t shared = 0;
    if (variant.gaugeLines > 0) {
        out << "  trim release: "
            << (report.trimRelease.empty() ? "not known (Controls.ini not read)"
                                           : report.trimRelease)
            << "\n";
        ++tally.loading;
        shared = countOf(report.shared, Mark::problem);
    } else {
        ++tally.notLoading;
    }
    // A variant without problems of its own still fails when the module file is missing: problems
    // is 0, shared is 1, and the verdict blames the shared files. One that loads nothing has
    // shared at 0, so without a problem of its own it isn't counted as broken and leaves the
    // result alone.
    if (problems + shared == 0) {
        tally.working += variant.gaugeLines > 0 ? 1 : 0;
        std::size_t warnings = countOf(variant.findings, Mark::warning);
        out << (variant.gaugeLines > 0 ? "  => can work" : "  => loads no gauge of the module")
            << (warnings > 0 ? ", with " + counted(warnings, "warning", "warnings") + " above"
                             : std::string())
            << "\n";
    } else {
        ++tally.broken;
        tally.notLoadingBroken += variant.gaugeLines > 0 ? 0 : 1;
        out << "  => CAN'T WORK: "
            << (problems > 0 ? counted(problems, "problem", "problems") + " above" : "")
            << (problems > 0 && shared > 0 ? ", and " : "")
            << (shared > 0 ? counted(shared, "problem", "problems") + " of the shared files below"
                           : "")
            << "\n";
    }
    out << "\n";
}

}  // namespace

// One such variant is enough, so its siblings that load nothing are reported too. Near misses
// count so that a mistyped gauge line is shown instead of being tallied under other aircraft.
bool AircraftFile::ofTheAddOn() const {
    return std::any_of(variants.begin(), variants.end(), [](const Variant& variant) {
        return variant.gaugeLines > 0 || variant.nearMiss;
    });
}

int printInstallReport(const InstallReport& report, std::ostream& out) {
    out << "stf-sim --check-install: " << report.folder << "\n\n";
    Tally tally;
    for (const AircraftFile& aircraft : report.aircraft) {
        if (!aircraft.ofTheAddOn()) {
            tally.others += aircraft.variants.size();
            continue;
        }
        for (const Variant& variant : aircraft.variants) {
            printVariant(aircraft, variant, report, tally, out);
        }
    }
    out << "Shared by every variant:\n";
    printFindings(report.shared, out);
    if (!report.unread.empty()) {
        out << "\nNot read:\n";
        printFindings(report.unread, out);
    }
    out << "\n";
    // broken also holds variants that load nothing because of a problem: with 2 that load and work
    // and a third whose only gauge line is a near miss, broken is 1 and the result is CAN'T WORK,
    // although 2 can work.
    bool works = tally.loading > 0 && tally.broken == 0;
    if (tally.loading == 0) {
        out << "Result: CAN'T WORK: no variant loads the gauge QN_247_STF!STF, so the simulator "
               "never loads the module. The add-on's panel.cfg needs a line of panel_cfg_lines.txt "
               "(in "
               "the release package) in a [WindowNN] or [VCockpitNN] section\n";
    } else {
        out << "Result: " << (works ? "can work" : "CAN'T WORK") << ": "
            << counted(tally.loading, "variant loads", "variants load")
            << " the gauge QN_247_STF!STF; " << tally.working << " can work\n";
    }
    if (tally.notLoading > 0) {
        out << "  "
            << counted(tally.notLoading, "more variant of the add-on's aircraft.cfg files loads",
                       "more variants of the add-on's aircraft.cfg files load")
            << " no gauge of the module"
            << (tally.notLoadingBroken > 0
                    ? ", " + std::to_string(tally.notLoadingBroken) + " of them for a problem above"
                    : std::string())
            << "\n";
    }
    out << "  "
        << counted(tally.others, "variant of other aircraft doesn't",
                   "variants of other aircraft don't")
        << " name the module\n";
    return works ? kRan : kInstallWontWork;
}
