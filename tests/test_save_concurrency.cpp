// Two writers in one state folder at the same time: the module saving its aircraft's file over
// and over while a qnst child process rewrites another aircraft's file. Neither file may ever take
// a byte of the other's record.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "module_fixture.h"
#include "state_format/file_replace.h"
#include "state_format/writer_hold.h"
#include "working_folder.h"
#include "writer_wait.h"

namespace fs = std::filesystem;

namespace {

constexpr int kQnstSets = 150;
constexpr int kWriters = 3;
constexpr int kWritesEach = 1500;

std::vector<unsigned char> readAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), {});
}

std::vector<unsigned char> pattern(unsigned char first) {
    std::vector<unsigned char> bytes(80);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<unsigned char>(first + i);
    }
    return bytes;
}

void writeAll(const fs::path& path, const std::vector<unsigned char>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// Runs `qnst set FILE cap10=N` for N = 1..kQnstSets, one process after the other, and exits with
// the number of runs that failed. Only async-signal-safe calls: it runs in a forked child.
[[noreturn]] void rewriteInALoop(const char* file) {
    int failures = 0;
    for (int n = 1; n <= kQnstSets; ++n) {
        char assignment[32];
        std::snprintf(assignment, sizeof assignment, "cap10=%d", n);
        char* argv[] = {const_cast<char*>(QN_QNST_PATH), const_cast<char*>("set"),
                        const_cast<char*>(file), assignment, nullptr};
        pid_t pid = 0;
        int status = 0;
        if (posix_spawn(&pid, QN_QNST_PATH, nullptr, nullptr, argv, environ) != 0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            ++failures;
        }
    }
    _exit(failures > 100 ? 100 : failures);
}

class SaveConcurrencyTest : public ModuleTest {
  protected:
    void connectMine() {
        host.setTitle("TK-247 Mine");
        host.setSimVar("DECISION HEIGHT", "feet", 0, 200.0);
        GaugeInstance& gauge = newGauge();
        gauge.service(gauge_service::kConnect);
        // The restore set the altimeter from the file; the pilot sets it again.
        host.setSimVar("KOHLSMAN SETTING MB", "millibars", 0, 1013.25);
        gauge.service(gauge_service::kPreUpdate);
    }

    // What the module's save makes of `before`: it renews the decision height and the altimeter
    // setting, and writes the sunshade and the save marker back as the restore loaded them.
    static std::vector<unsigned char> savedOver(std::vector<unsigned char> before) {
        const double renewed[] = {200.0, 1013.25};
        std::memcpy(before.data() + 32, renewed, sizeof renewed);
        return before;
    }

    const fs::path mine = "Vornal/TK247/TK-247 Mine.qnst";
    WorkingFolder workingFolder{"save-concurrency"};
};

TEST_F(SaveConcurrencyTest, TheModuleAndQnstSavingTwoFilesOfOneFolderKeepToTheirOwnRecords) {
    const fs::path other = "Vornal/TK247/Other.qnst";
    const std::vector<unsigned char> mineBefore = pattern(0x10);
    const std::vector<unsigned char> otherBefore = pattern(0x90);
    writeAll(mine, mineBefore);
    writeAll(other, otherBefore);

    connectMine();

    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        rewriteInALoop(other.c_str());
    }
    int saves = 0;
    int status = 0;
    pid_t waited = 0;
    while ((waited = waitpid(child, &status, WNOHANG)) == 0) {
        host.raiseKeyEvent(65575, 0);
        ++saves;
    }
    ASSERT_EQ(waited, child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "qnst set runs that failed";
    EXPECT_GT(saves, 10) << "the two writers hardly overlapped";

    EXPECT_EQ(readAll(mine), savedOver(mineBefore));

    std::vector<unsigned char> otherExpected = otherBefore;
    otherExpected[4] = kQnstSets;
    otherExpected[5] = 0;
    EXPECT_EQ(readAll(other), otherExpected);

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator("Vornal/TK247")) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Other.qnst", "TK-247 Mine.qnst"}));
}

// Writers of one state file at once: three processes replacing it again and again, qnst setting
// a field of it run after run, and the module saving it. They take turns, and each clears the
// slots in its own turn; none may lose a write for it, and nothing but the state file may be left.
TEST_F(SaveConcurrencyTest, WritersOfOneFileLoseNoWrite) {
    writeAll(mine, pattern(0x10));
    connectMine();
    std::vector<pid_t> writers;
    for (int w = 0; w < kWriters; ++w) {
        pid_t writer = fork();
        ASSERT_NE(writer, -1);
        if (writer == 0) {
            const std::vector<unsigned char> bytes = pattern(static_cast<unsigned char>(0x20 + w));
            int lost = 0;
            for (int n = 0; n < kWritesEach; ++n) {
                lost +=
                    writeFileContents(mine.c_str(), bytes.data(), bytes.size(), kWriterWait).written
                        ? 0
                        : 1;
            }
            _exit(lost > 100 ? 100 : lost);
        }
        writers.push_back(writer);
    }
    pid_t qnst = fork();
    ASSERT_NE(qnst, -1);
    if (qnst == 0) {
        rewriteInALoop(mine.c_str());
    }
    int saves = 0;
    int status = 0;
    while (waitpid(qnst, &status, WNOHANG) == 0) {
        host.raiseKeyEvent(65575, 0);
        ++saves;
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "qnst set runs that failed";
    for (pid_t writer : writers) {
        ASSERT_EQ(waitpid(writer, &status, 0), writer);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "writes that one writer lost";
    }
    EXPECT_GT(saves, 10) << "the module's saves hardly overlapped the other writers";
    EXPECT_EQ(readAll(mine).size(), 80u);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator("Vornal/TK247")) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"TK-247 Mine.qnst"});
}

// Another writer's turn at the state file (its lock file locked, as qnst at work holds it, with
// its temporary file in the first slot) keeps the module's save out: the save gives up after its
// bounded wait, without a word, and leaves the file, the other's temporary file and its lock file
// as they are. Once the turn has ended, the next save goes through and clears the slot.
TEST_F(SaveConcurrencyTest, AnotherWritersTurnKeepsTheSaveOut) {
    const fs::path temporary = "Vornal/TK247/~TK-247 Mine.qn0";
    const fs::path lockFile = "Vornal/TK247/~TK-247 Mine.qn~";
    writeAll(mine, pattern(0x10));
    writeAll(temporary, pattern(0x90));
    connectMine();

    int fd = open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(fd, 0);
    struct flock byte {};
    byte.l_type = F_WRLCK;
    byte.l_whence = SEEK_SET;
    byte.l_start = kTurnByte;
    byte.l_len = 1;
    ASSERT_EQ(fcntl(fd, F_OFD_SETLK, &byte), 0);
    // The save holds the simulator's thread for its bounded wait and no longer. Run aside, so
    // that a save that would wait on gets the turn after a while and the test ends.
    std::atomic<bool> saved{false};
    auto started = std::chrono::steady_clock::now();
    std::thread saver([this, &saved] {
        host.raiseKeyEvent(65575, 0);
        saved = true;
    });
    while (!saved && std::chrono::steady_clock::now() - started < std::chrono::seconds(2)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    bool gaveUpInTime = saved;
    auto waited = std::chrono::steady_clock::now() - started;
    if (!gaveUpInTime) {
        close(fd);
        saver.join();
        FAIL() << "the save held the simulator's thread past 2 s";
    }
    saver.join();
    EXPECT_GE(waited, std::chrono::milliseconds(25)) << "it did not wait for the turn";
    EXPECT_EQ(readAll(temporary), pattern(0x90));
    EXPECT_EQ(readAll(mine), pattern(0x10));
    EXPECT_TRUE(fs::exists(lockFile));

    close(fd);
    host.raiseKeyEvent(65575, 0);
    EXPECT_EQ(readAll(mine), savedOver(pattern(0x10)));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator("Vornal/TK247")) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"TK-247 Mine.qnst"});
}

}  // namespace
