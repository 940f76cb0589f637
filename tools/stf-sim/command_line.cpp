/*
 * Turns argv into Options, or into an exit code with the message already printed. readCommandLine
 * declares the options to CLI11, looks for misspelt ones, parses, and then makes the checks CLI11
 * isn't asked for, among them the folder checks in whyNotAFolder and the trace level's name. The
 * options are bound by reference, so parsing writes straight into the caller's Options. A
 * --check-install line leaves early, before the scenario, trace level and module path are looked
 * at.
 */
#include "tools/stf-sim/command_line.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "tools/common/nearest_word.h"
#include "tools/stf-sim/exit_codes.h"
#include "tools/stf-sim/module_file.h"

namespace fs = std::filesystem;

namespace {

// The footer of --help. Its numbers are typed by hand, so a change in exit_codes.h has to be made
// here too, in both branches where the text differs by platform.
const char kExitCodes[] =
    "Exit codes:\n"
    "  0  the scenario ran; every expectation held, or --check was not given\n"
    "     (--check-install: every variant that loads the gauge can work)\n"
    "  1  --check, and an expectation did not hold\n"
    "  2  the scenario is wrong or couldn't be carried out, or the command line is wrong\n"
    "     (an unknown option, no SCENARIO, a --workdir that is no folder, a SCENARIO whose name\n"
    "     Windows takes for a device), or the scenario would replace a file in --workdir\n"
    "     without --overwrite\n"
    "  3  the stand-in host stopped the run: the module broke a rule of the panel system\n"
#if defined(_WIN32)
    "  4  stf-sim.exe can't run on its stand-in SimConnect: the assembly is missing, or another\n"
    "     SimConnect of its version is installed and bound in its place\n"
#else
    "  4  (--dll) the Windows stf-sim can't run on its stand-in SimConnect\n"
#endif
    "  5  --check-install: a variant that loads the gauge can't work as installed, or no\n"
    "     variant loads it (a SIMFOLDER that is no folder is 2)\n"
#if defined(_WIN32)
    "  130  interrupted by Ctrl-C or Ctrl-Break; the temporary folder is removed\n"
    "  other  the run crashed: its Windows exception code\n";
#else
    "  128+N  the run died of signal N (the module crashed)\n"
    "Interrupted (SIGINT, SIGTERM, SIGHUP, SIGQUIT), stf-sim removes its temporary folder and\n"
    "ends by that signal.\n";
#endif

// Why the folder the user named can't be the working directory; empty when it can.
std::string whyNotAFolder(const std::string& folder) {
    // status may set the error code for a missing path too, so not_found is tested first to give
    // the plainer message. The error_code overload keeps a filesystem error from being thrown.
    std::error_code failed;
    fs::file_status status = fs::status(folder, failed);
    if (status.type() == fs::file_type::not_found) {
        return "no such folder (stf-sim doesn't create it)";
    }
    if (failed) {
        return failed.message();
    }
    if (!fs::is_directory(status)) {
        return "it is a file, not a folder";
    }
    return {};
}

// Nothing when the simulator's folder can be checked; else the exit code, the error printed.
std::optional<int> checkInstallFolder(const std::string& folder) {
    std::string problem = folder.empty() ? "is empty" : whyNotAFolder(folder);
    if (problem.empty()) {
        return std::nullopt;
    }
    std::fprintf(stderr, "stf-sim: --check-install %s: %s\nstf-sim --help shows the usage\n",
                 folder.c_str(), problem.c_str());
    return kWrong;
}

}  // namespace

// Use `options` only when nothing is returned: parsing fills it piece by piece, so an error can
// leave it half written. Apart from --check-install and the native --dll, a run that goes on has
// its module path resolved at the end.
std::optional<int> readCommandLine(int argc, char** argv, Options& options) {
    CLI::App app{
        "stf-sim: plays a scenario against the TK-247 gauge module in a stand-in "
        "simulator and prints every call the module made; or, with --check-install SIMFOLDER "
        "and nothing else, checks a simulator's folder as installed",
        "stf-sim"};
    // A path like /tmp/x is a file, never a Windows-style option, on either build.
    app.allow_windows_style_options(false);
    app.set_version_flag("--version", std::string("stf-sim ") + QN_VERSION);
    app.footer(kExitCodes);
    CLI::Option* check =
        app.add_flag("--check", options.check, "exit with 1 when an expectation does not hold");
    // Held as text and turned into a TraceLevel after parsing, so an unknown word gets the message
    // below; the default `calls` goes through the same lookup.
    std::string level = "calls";
    CLI::Option* trace =
        app.add_option(
               "--trace", level,
               "calls: each step, every call the module made and the verdicts (the default); "
               "steps: each step and its verdicts, a repeated step once with its count; "
               "verdicts: only the expectations that failed, and the summary")
            ->option_text("calls|steps|verdicts");
    CLI::Option* module = app.add_option(
        "--module", options.modulePath,
        std::string("the module to load (default: ") + kModuleFile + " beside stf-sim)");
    CLI::Option* dll =
        app.add_option("--dll", options.dllPath,
                       "play the scenario on that Windows DLL, with the Windows stf-sim under Wine")
            ->excludes(module);
    CLI::Option* workdir = app.add_option(
        "--workdir", options.workdir,
        "the simulator's working directory, an existing folder, kept afterwards "
        "(default: a fresh temporary folder, removed afterwards); a scenario that would replace "
        "or remove what was there before the run is refused, unless --overwrite");
    CLI::Option* overwrite =
        app.add_flag("--overwrite", options.overwrite,
                     "let the scenario's file steps replace or remove what they find in --workdir")
            ->needs(workdir);
    CLI::Option* scenario = app.add_option(
        "SCENARIO", options.scenario,
        "the scenario file (*.stf); a name that Windows takes for a device (aux.stf, "
        "con.txt, nul, com1.stf, ...) is refused, on either build");
    // excludes works in both directions in CLI11, so this one call refuses --check-install beside
    // the options named here, whichever comes first. An option added later has to join this list,
    // and the list of known names below, by hand.
    app.add_option("--check-install", options.installFolder,
                   "check an installed simulator's folder instead of playing a scenario: per "
                   "aircraft variant, its state file, the panel lines that load the gauge and "
                   "their option, the trim-release button; then the module file, Vornal\\TK247\\ "
                   "and its Controls.ini (docs/check-install.md)")
        ->option_text("SIMFOLDER")
        ->excludes(check, trace, module, dll, workdir, overwrite, scenario);
    // Named before CLI11 reads the line, which would take a mistyped option alone for a missing
    // SCENARIO.
    std::string unknown =
        unknownOptionMessage(argc, argv,
                             {"--help", "-h", "--version", "--check", "--trace", "--module",
                              "--dll", "--workdir", "--overwrite", "--check-install"});
    if (!unknown.empty()) {
        std::fprintf(stderr, "stf-sim: %s\nstf-sim --help shows the usage\n", unknown.c_str());
        return kWrong;
    }
    try {
        app.parse(argc, argv);
        // Has to come before the SCENARIO test, as --check-install runs without one. A usable
        // folder returns nothing, with installFolder set.
        if (app.count("--check-install") != 0) {
            return checkInstallFolder(options.installFolder);
        }
        // SCENARIO isn't marked required in CLI11, which would refuse --check-install alone.
        // Thrown by hand, the error ends in the catch below with CLI11's own.
        if (app.count("SCENARIO") == 0) {
            throw CLI::RequiredError("SCENARIO");
        }
        if (options.scenario.empty()) {
            throw CLI::ValidationError("SCENARIO", "is empty");
        }
        // Below, an empty workdir stands for no --workdir and skips the folder check, so an empty
        // argument has to be refused while count still tells the two apart.
        if (app.count("--workdir") != 0 && options.workdir.empty()) {
            throw CLI::ValidationError("--workdir", "is empty");
        }
        std::optional<TraceLevel> known = traceLevelNamed(level);
        if (!known) {
            throw CLI::ValidationError("--trace",
                                       "'" + level + "' is no level: calls, steps or verdicts");
        }
        options.trace = *known;
    } catch (const CLI::ParseError& error) {
        // CLI11 throws for --help and --version as well, with exit code 0. A real error has
        // another code of CLI11's own, which is replaced by kWrong (2) to keep to the codes in the
        // footer.
        if (error.get_exit_code() == 0) {
            return app.exit(error);  // --help or --version, on stdout
        }
        std::fprintf(stderr, "stf-sim: %s\nstf-sim --help shows the usage\n", error.what());
        return kWrong;
    }
    if (!options.workdir.empty()) {
        std::string problem = whyNotAFolder(options.workdir);
        if (!problem.empty()) {
            std::fprintf(stderr, "stf-sim: --workdir %s: %s\n", options.workdir.c_str(),
                         problem.c_str());
            return kWrong;
        }
    }
    if (!options.dllPath.empty()) {
#if defined(_WIN32)
        options.modulePath = options.dllPath;
#else
        return std::nullopt;
#endif
    }
    options.modulePath = modulePathToLoad(options.modulePath, argv[0]);
    return std::nullopt;
}
