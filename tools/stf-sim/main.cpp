// stf-sim: runs the gauge module through a scenario in the stand-in simulator and shows what it
// did; or checks an installed simulator's folder for the module.
#include <cstdio>
#include <exception>
#include <optional>

#include "tools/common/line_ends.h"
#include "tools/stf-sim/command_line.h"
#include "tools/stf-sim/exit_codes.h"
#include "tools/stf-sim/install_check.h"
#include "tools/stf-sim/play.h"

namespace {

int run(int argc, char** argv) {
    writeLfLineEnds();
    Options options;
    if (std::optional<int> ended = readCommandLine(argc, argv, options)) {
        return *ended;
    }
    if (!options.installFolder.empty()) {
        return checkInstall(options.installFolder);
    }
    return play(options);
}

}  // namespace

// Nothing that comes in may end the program with an abort: every exception is caught here.
int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "stf-sim: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "stf-sim: an unknown failure\n");
    }
    return kWrong;
}
