// A save whose write fails part-way, by a real file-size limit of the process: the old state
// file must stay exactly as it was, with no temporary file left beside it.
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "module_fixture.h"
#include "working_folder.h"

namespace fs = std::filesystem;

namespace {

std::vector<char> readAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), {});
}

class SaveFaultTest : public ModuleTest {
  protected:
    WorkingFolder workingFolder{"save-fault"};
};

TEST_F(SaveFaultTest, AWriteCutShortLeavesTheOldFileAndNoTemporaryFile) {
    const fs::path stateFile = "Vornal/TK247/TK-247 Fault.qnst";
    std::vector<char> old(80);
    for (std::size_t i = 0; i < old.size(); ++i) {
        old[i] = static_cast<char>(0x10 + i);
    }
    std::ofstream(stateFile, std::ios::binary)
        .write(old.data(), static_cast<std::streamsize>(old.size()));

    host.setTitle("TK-247 Fault");
    host.setSimVar("DECISION HEIGHT", "feet", 0, 200.0);
    GaugeInstance& gauge = newGauge();
    gauge.service(gauge_service::kConnect);
    gauge.service(gauge_service::kPreUpdate);

    // Files of this process may grow to 40 bytes: the 80-byte write fails half-way.
    rlimit previousLimit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previousLimit), 0);
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = previousLimit;
    limit.rlim_cur = 40;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    host.raiseKeyEvent(65575, 0);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &previousLimit), 0);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(readAll(stateFile), old);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator("Vornal/TK247")) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"TK-247 Fault.qnst"});

    // Without the limit the same save goes through.
    host.raiseKeyEvent(65575, 0);
    std::vector<char> saved = readAll(stateFile);
    ASSERT_EQ(saved.size(), 80u);
    EXPECT_NE(saved, old);
    double decisionHeight = 0;
    std::memcpy(&decisionHeight, saved.data() + 32, sizeof decisionHeight);
    EXPECT_EQ(decisionHeight, 200.0);
}

}  // namespace
