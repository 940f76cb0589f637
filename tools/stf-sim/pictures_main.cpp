// stf-pictures: draws the pictures of what the module does, as SVG, from runs of the module file
// in stf-sim's stand-in simulator.
#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <random>
#include <string>

#include "tools/common/line_ends.h"
#include "tools/stf-sim/exit_codes.h"
#include "tools/stf-sim/module_file.h"
#include "tools/stf-sim/pictures.h"

namespace fs = std::filesystem;

namespace {

// The whole file or nothing: written beside its place under a name of its own, so that two runs
// at once don't write into one file, then moved there.
bool writeWhole(const std::string& path, const std::string& text, std::string& problem) {
    // The partial file stands in the target's own folder, so the rename below stays within one
    // file system and puts the finished text in place in one step.
    std::string partial = path + "." + std::to_string(std::random_device()()) + ".partial";
    // Cleared first, so that the message below can't report an error left over from an earlier
    // call.
    errno = 0;
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    if (file == nullptr) {
        problem = "can't write " + path + ": " + std::strerror(errno);
        return false;
    }
    // A short count means that part of the text never reached the stream. With an empty text both
    // sides are 0, which counts as written.
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Buffered bytes may only reach the disk at the close, so a full disk can show up here first.
    // fclose stands before the && so that the file is closed after a short write too.
    written = std::fclose(file) == 0 && written;
    std::error_code failed;
    if (written) {
        fs::rename(partial, path, failed);
    }
    // failed holds an error only when the rename was tried and refused; after a failed write it is
    // empty, and the message names just the path.
    if (!written || failed) {
        problem = "can't write " + path + (failed ? ": " + failed.message() : std::string());
        // The removal writes its own result into failed, so the message has to be built before
        // this line.
        fs::remove(partial, failed);
        return false;
    }
    return true;
}

int run(int argc, char** argv) {
    writeLfLineEnds();
    CLI::App app{
        "stf-pictures: draws, as SVG, what the TK-247 gauge module does, from runs of the module "
        "in stf-sim's stand-in simulator",
        "stf-pictures"};
    app.allow_windows_style_options(false);
    app.set_version_flag("--version", std::string("stf-pictures ") + QN_VERSION);
    // Exactly one subcommand is required, so the three can share the variables scenario and out
    // without one overwriting another's value.
    app.require_subcommand(1);
    std::string modulePath;
    app.add_option(
        "--module", modulePath,
        std::string("the module to load (default: ") + kModuleFile + " beside stf-pictures)");
    std::string scenario;
    std::string out;
    CLI::App* transfer = app.add_subcommand(
        "transfer", "the force trim's output against the stick for centres -0.5, 0 and +0.5");
    transfer->add_option("OUT", out, "the SVG file to write")->required();
    CLI::App* release =
        app.add_subcommand("release", "a trim release, step by step, as the scenario plays it");
    CLI::App* systems = app.add_subcommand(
        "systems", "cockpit switches, simulator systems and key events, step by step");
    for (CLI::App* command : {release, systems}) {
        command->add_option("SCENARIO", scenario, "the scenario file (*.stf)")->required();
        command->add_option("OUT", out, "the SVG file to write")->required();
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // CLI11 reports --help and --version as a ParseError with exit code 0; app.exit prints
        // their text. Real usage errors go on to the message below and end in kWrong.
        if (error.get_exit_code() == 0) {
            return app.exit(error);
        }
        std::fprintf(stderr, "stf-pictures: %s\nstf-pictures --help shows the usage\n",
                     error.what());
        return kWrong;
    }
    modulePath = modulePathToLoad(modulePath, argv[0]);
    std::string svg;
    std::string problem;
    bool drawn = false;
    if (transfer->parsed()) {
        drawn = drawTransferPicture(modulePath, svg, problem);
    } else {
        // The run changes its working folder; the scenario is named as the user named it.
        std::string path = fs::absolute(scenario).string();
        drawn = release->parsed() ? drawReleasePicture(modulePath, path, svg, problem)
                                  : drawSystemsPicture(modulePath, path, svg, problem);
    }
    // The file is written only after a drawing succeeded, so a failed run leaves a picture already
    // standing at OUT as it was. Both steps put their reason into problem.
    if (!drawn || !writeWhole(fs::absolute(out).string(), svg, problem)) {
        std::fprintf(stderr, "stf-pictures: %s\nstf-pictures: no picture was written\n",
                     problem.c_str());
        return kWrong;
    }
    return kRan;
}

}  // namespace

// Last stop for exceptions, such as those fs::absolute throws: each becomes one line on stderr and
// the exit code kWrong, so none leaves main.
int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "stf-pictures: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "stf-pictures: an unknown failure\n");
    }
    return kWrong;
}
