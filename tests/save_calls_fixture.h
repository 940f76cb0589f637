// The fixture of the save's system-call tests: a cockpit and a state folder in a working folder
// of its own, the save run with the interposer recording (and, when armed, failing or acting at a
// call), and what the folder held before it.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "host/panel_host.h"
#include "module/exported_records.h"
#include "registry/cockpit_variables.h"
#include "save_call_interposer.h"
#include "state_file/state_file.h"
#include "state_format/writer_hold.h"
#include "working_folder.h"

inline constexpr char kStateFile[] = "Vornal/TK247/TK-247 Calls.qnst";
inline constexpr char kLeftover[] = "Vornal/TK247/~TK-247 Calls.qn0";
inline constexpr char kFarLeftover[] = "Vornal/TK247/~TK-247 Calls.qnz";
inline constexpr char kLockFile[] = "Vornal/TK247/~TK-247 Calls.qn~";
// A group that no new file of the test's gets, for a state file that must keep it.
inline constexpr gid_t kAnotherGroup = 1234;

// What is in the folder before the save.
enum class Start {
    NoFile,
    File,
    FileAndLeftover,            // a killed save's temporary file in the first slot
    FileAndFarLeftover,         // and in the last slot, which no save ever needs to take
    FileWithBitsTheUmaskTakes,  // mode 0666, which a new file under the umask 022 does not get
    FileOfAnotherGroup,         // a group the writer's new file does not get (root only)
    FileInClosedFolder,         // the folder takes no new file
    LongerFileInClosedFolder,   // and the file is longer than a record
};

// Open descriptors of this process: a save leaves none behind, however it ends.
inline std::size_t openDescriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

class SaveCallsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ImportTable.serviceTable = host.serviceTable();
        registerCockpitVariables();
        resolveCockpitReferences();
        host.setSimVar("DECISION HEIGHT", "feet", 0, 200.0);
        refreshSystemSnapshot();
        previousUmask = umask(022);
    }

    void TearDown() override {
        umask(previousUmask);
        interposer = Interposer{};
        ImportTable.serviceTable = nullptr;
    }

    // Returns what the state file holds before the save.
    std::vector<char> prepare(Start start) {
        std::filesystem::remove_all("Vornal/TK247");
        std::filesystem::create_directories("Vornal/TK247");
        std::vector<char> before = old;
        if (start == Start::LongerFileInClosedFolder) {
            before.insert(before.end(), tail.begin(), tail.end());
        }
        if (start != Start::NoFile) {
            writeAll(kStateFile, before);
        }
        if (start == Start::FileAndLeftover) {
            writeAll(kLeftover, pattern(0x70, 40));
        }
        if (start == Start::FileAndFarLeftover) {
            writeAll(kFarLeftover, pattern(0x70, 40));
        }
        if (start == Start::FileWithBitsTheUmaskTakes) {
            std::filesystem::permissions(kStateFile, std::filesystem::perms(0666));
        }
        if (start == Start::FileOfAnotherGroup) {
            EXPECT_EQ(chown(kStateFile, static_cast<uid_t>(-1), kAnotherGroup), 0);
        }
        // Root's creations aren't stopped by the folder's bits: the interposer refuses them.
        interposer.refuseCreation =
            start == Start::FileInClosedFolder || start == Start::LongerFileInClosedFolder;
        return before;
    }

    std::vector<std::string> save(std::size_t failAt, int error = EIO) {
        interposer.calls.clear();
        interposer.failAt = failAt;
        interposer.error = error;
        interposer.recording = true;
        saveCockpitState("TK-247 Calls");
        interposer.recording = false;
        return interposer.calls;
    }

    // The record an undisturbed save writes over `old`.
    std::vector<char> savedRecord() {
        prepare(Start::File);
        save(0);
        return readAll(kStateFile);
    }

    // Another writer's turn at the state file, as a writer at work holds it: its lock file made and
    // its byte locked. Over when the descriptor is closed.
    static int holdTheTurn() {
        int fd = ::open(kLockFile, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        struct flock byte {};
        byte.l_type = F_WRLCK;
        byte.l_whence = SEEK_SET;
        byte.l_start = kTurnByte;
        byte.l_len = 1;
        EXPECT_EQ(::fcntl(fd, F_OFD_SETLK, &byte), 0);
        return fd;
    }

    // The position (1-based) of the first call of that name in an undisturbed save.
    std::size_t firstCall(const std::string& name) {
        prepare(Start::File);
        std::vector<std::string> calls = save(0);
        auto found = std::find(calls.begin(), calls.end(), name);
        return found == calls.end() ? 0 : static_cast<std::size_t>(found - calls.begin()) + 1;
    }

    WorkingFolder workingFolder{"save-calls"};
    PanelHost host;
    mode_t previousUmask{};
    std::vector<char> old = pattern(0x10);
    std::vector<char> tail = pattern(0x60, 20);
};
