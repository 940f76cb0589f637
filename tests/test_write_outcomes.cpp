// What a writer is told of each failure of a rewrite, and that the replace claims success
// exactly when the file holds the new bytes. Linked, as the save's call tests are, with the file
// functions wrapped (`-Wl,--wrap=NAME`), so that any one call can be made to fail in turn.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "cockpit/file_replace.h"
#include "cockpit/record_file.h"
#include "file_bytes.h"
#include "save_call_interposer.h"
#include "working_folder.h"
#include "writer_wait.h"

namespace fs = std::filesystem;

namespace {

const char kStateFile[] = "Vornal/TK247/TK-247 Calls.qnst";

// The replace says it replaced exactly when the file holds the new bytes, whichever call fails.
TEST(ReplaceSystemCallTest, ClaimsSuccessExactlyWhenTheNewBytesAreThere) {
    WorkingFolder workingFolder{"replace-calls"};
    const std::vector<char> old = pattern(0x10);
    const std::vector<char> replacement = pattern(0x40);
    writeAll(kStateFile, old);
    interposer.recording = true;
    ASSERT_TRUE(
        replaceFileContents(kStateFile, replacement.data(), replacement.size(), kWriterWait));
    interposer.recording = false;
    const std::vector<std::string> undisturbed = interposer.calls;
    const std::size_t calls = undisturbed.size();
    ASSERT_GT(calls, 5u);

    for (std::size_t n = 1; n <= calls; ++n) {
        const std::string& failedCall = undisturbed[n - 1];
        SCOPED_TRACE("call " + std::to_string(n) + ", " + failedCall + ", fails");
        writeAll(kStateFile, old);
        interposer = Interposer{};
        interposer.failAt = n;
        interposer.recording = true;
        bool replaced =
            replaceFileContents(kStateFile, replacement.data(), replacement.size(), kWriterWait);
        interposer.recording = false;
        EXPECT_EQ(readAll(kStateFile), replaced ? replacement : old);
        // Only the lock file's own removal, the one unlink of an undisturbed replace, leaves it.
        std::vector<std::string> names{"TK-247 Calls.qnst"};
        if (failedCall == "unlink") {
            names.emplace_back("~TK-247 Calls.qn~");
        }
        EXPECT_EQ(namesIn("Vornal/TK247"), names);
    }
    interposer = Interposer{};
}

// What a writer is told of each failure, as qnst tells it on: whether the file holds the new
// bytes, whether they went in place and may be there in part, which step failed and why, and
// what kept the replace from being made.
enum class Before {
    File,
    FileOfAnotherGroup,  // a group no new file of the test's gets (root only)
    ClosedFolder,
    LongerInClosedFolder,
    Fifo,
    FifoSomebodyReads,
    NoFileInClosedFolder,
};

struct OutcomeCase {
    const char* name;
    const char* call;  // the call that fails (nullptr: none), with EIO
    std::size_t writeLimit;
    int occurrence;  // which of the calls of that name, from 1
    Before before;
    bool swapForFifo;  // the file becomes a FIFO with a reader just before the call
    WriteOutcome expected;
};

constexpr WriteStep kNone = WriteStep::None;
const OutcomeCase kOutcomeCases[] = {
    {"no file, and a folder that takes none",
     nullptr,
     0,
     0,
     Before::NoFileInClosedFolder,
     false,
     {false, false, false, WriteStep::Create, EACCES, kNone, 0, false}},
    {"replaced",
     nullptr,
     0,
     0,
     Before::File,
     false,
     {true, false, false, kNone, 0, kNone, 0, true}},
    {"the file can't be opened",
     "open",
     0,
     2,
     Before::File,
     false,
     {false, false, false, WriteStep::Open, EIO, kNone, 0, true}},
    {"the file can't be looked at",
     "fstat",
     0,
     2,
     Before::File,
     false,
     {false, false, false, WriteStep::Open, EIO, kNone, 0, true}},
    {"a FIFO",
     nullptr,
     0,
     0,
     Before::Fifo,
     false,
     {false, false, false, WriteStep::NotAFile, 0, kNone, 0, true}},
    {"no temporary file can be made",
     "open",
     0,
     3,
     Before::File,
     false,
     {true, true, false, kNone, 0, WriteStep::Create, EIO, true}},
    {"no lock file can be made: the file itself is locked",
     "open",
     0,
     1,
     Before::File,
     false,
     {true, false, false, kNone, 0, kNone, 0, true}},
    {"the file system keeps no locks: no turn, and the write goes on",
     "fcntl",
     0,
     1,
     Before::File,
     false,
     {true, false, false, kNone, 0, kNone, 0, true}},
    {"the temporary file can't be looked at",
     "fstat",
     0,
     3,
     Before::File,
     false,
     {true, true, false, kNone, 0, WriteStep::Hold, EIO, true}},
    {"writing the temporary file fails",
     "pwrite",
     0,
     1,
     Before::File,
     false,
     {false, false, false, WriteStep::Write, EIO, kNone, 0, true}},
    {"flushing the temporary file fails",
     "fsync",
     0,
     1,
     Before::File,
     false,
     {false, false, false, WriteStep::Flush, EIO, kNone, 0, true}},
    {"the temporary file can't replace the file",
     "rename",
     0,
     1,
     Before::File,
     false,
     {true, true, false, kNone, 0, WriteStep::Replace, EIO, true}},
    {"the temporary file can't be given the file's group",
     "fchown",
     0,
     1,
     Before::FileOfAnotherGroup,
     false,
     {true, true, false, kNone, 0, WriteStep::KeepOwner, EIO, true}},
    {"the temporary file can't be given the file's bits",
     "fchmod",
     0,
     1,
     Before::FileOfAnotherGroup,
     false,
     {true, true, false, kNone, 0, WriteStep::KeepBits, EIO, true}},
    {"in place",
     nullptr,
     0,
     0,
     Before::ClosedFolder,
     false,
     {true, true, false, kNone, 0, WriteStep::Create, EACCES, true}},
    {"in place, the file can't be opened",
     "open",
     0,
     5,
     Before::ClosedFolder,
     false,
     {false, true, false, WriteStep::Open, EIO, WriteStep::Create, EACCES, true}},
    {"in place, the file can't be looked at",
     "fstat",
     0,
     3,
     Before::ClosedFolder,
     false,
     {false, true, false, WriteStep::Open, EIO, WriteStep::Create, EACCES, true}},
    {"in place, a FIFO has come to the path",
     "open",
     0,
     5,
     Before::ClosedFolder,
     true,
     {false, true, false, WriteStep::NotAFile, 0, WriteStep::Create, EACCES, true}},
    {"in place, the write fails at once",
     "pwrite",
     0,
     1,
     Before::ClosedFolder,
     false,
     {false, true, false, WriteStep::Write, EIO, WriteStep::Create, EACCES, true}},
    {"in place, the write is cut short",
     "pwrite",
     40,
     2,
     Before::ClosedFolder,
     false,
     {false, true, true, WriteStep::Write, EIO, WriteStep::Create, EACCES, true}},
    {"a FIFO somebody reads",
     nullptr,
     0,
     0,
     Before::FifoSomebodyReads,
     false,
     {false, false, false, WriteStep::NotAFile, 0, kNone, 0, true}},
    {"in place, the write stops after its first byte",
     "pwrite",
     1,
     2,
     Before::ClosedFolder,
     false,
     {false, true, true, WriteStep::Write, EIO, WriteStep::Create, EACCES, true}},
    {"in place, cutting a longer file fails",
     "ftruncate",
     0,
     1,
     Before::LongerInClosedFolder,
     false,
     {false, true, true, WriteStep::Truncate, EIO, WriteStep::Create, EACCES, true}},
    {"in place, the flush fails",
     "fsync",
     0,
     1,
     Before::ClosedFolder,
     false,
     {false, true, true, WriteStep::Flush, EIO, WriteStep::Create, EACCES, true}},
};

TEST(ReplaceSystemCallTest, WhatEachFailureLeavesIsSaid) {
    WorkingFolder workingFolder{"replace-outcomes"};
    const std::vector<char> old = pattern(0x10);
    const std::vector<char> replacement = pattern(0x40);
    int fifoReader = -1;
    for (const OutcomeCase& c : kOutcomeCases) {
        SCOPED_TRACE(c.name);
        const bool anotherGroup = c.before == Before::FileOfAnotherGroup;
        if (anotherGroup && geteuid() != 0) {
            // Only root can give the file a group that is not the writer's.
            continue;
        }
        auto prepare = [&c, &old, &fifoReader, anotherGroup] {
            fs::remove_all("Vornal/TK247");
            fs::create_directories("Vornal/TK247");
            interposer = Interposer{};
            if (fifoReader >= 0) {
                ::close(fifoReader);
                fifoReader = -1;
            }
            if (c.before == Before::Fifo || c.before == Before::FifoSomebodyReads) {
                ASSERT_EQ(mkfifo(kStateFile, 0666), 0);
                if (c.before == Before::FifoSomebodyReads) {
                    fifoReader = ::open(kStateFile, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                }
                return;
            }
            interposer.refuseCreation = c.before != Before::File && !anotherGroup;
            if (c.before == Before::NoFileInClosedFolder) {
                return;
            }
            std::vector<char> bytes = old;
            if (c.before == Before::LongerInClosedFolder) {
                bytes.resize(100, 'x');
            }
            writeAll(kStateFile, bytes);
            if (anotherGroup) {
                ASSERT_EQ(chown(kStateFile, static_cast<uid_t>(-1), 1234), 0);
            }
        };
        prepare();
        interposer.writeLimit = c.writeLimit;
        interposer.recording = true;
        writeFileContents(kStateFile, replacement.data(), replacement.size(), kWriterWait);
        interposer.recording = false;
        std::vector<std::string> calls = interposer.calls;
        prepare();
        // A FIFO is not read: that would wait for a writer.
        const bool fifo = c.before == Before::Fifo || c.before == Before::FifoSomebodyReads;
        const std::vector<char> before =
            fifo || !fs::exists(kStateFile) ? std::vector<char>{} : readAll(kStateFile);
        if (c.call != nullptr) {
            int seen = 0;
            for (std::size_t n = 0; n < calls.size() && interposer.failAt == 0; ++n) {
                if (calls[n] == c.call && ++seen == c.occurrence) {
                    interposer.failAt = n + 1;
                }
            }
            ASSERT_NE(interposer.failAt, 0u) << "no such call";
        }
        interposer.writeLimit = c.writeLimit;
        if (c.swapForFifo) {
            interposer.actAt = interposer.failAt;
            interposer.failAt = 0;
            interposer.action = [&fifoReader] {
                ::unlink(kStateFile);
                ASSERT_EQ(::mkfifo(kStateFile, 0666), 0);
                fifoReader = ::open(kStateFile, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            };
        }
        interposer.recording = true;
        WriteOutcome outcome =
            writeFileContents(kStateFile, replacement.data(), replacement.size(), kWriterWait);
        interposer = Interposer{};
        if (fifoReader >= 0) {
            ::close(fifoReader);
            fifoReader = -1;
        }
        const WriteOutcome& e = c.expected;
        EXPECT_EQ(outcome.written, e.written);
        EXPECT_EQ(outcome.inPlace, e.inPlace);
        EXPECT_EQ(outcome.touched, e.touched);
        EXPECT_EQ(outcome.step, e.step);
        EXPECT_EQ(outcome.error, e.error);
        EXPECT_EQ(outcome.replaceStep, e.replaceStep);
        EXPECT_EQ(outcome.replaceError, e.replaceError);
        EXPECT_EQ(outcome.existed, e.existed);
        if (outcome.written) {
            EXPECT_EQ(readAll(kStateFile), replacement);
        } else if (!outcome.touched && !c.swapForFifo && !fifo) {
            EXPECT_EQ(readAll(kStateFile), before);
        }
        EXPECT_EQ(namesIn("Vornal/TK247").size(), e.existed ? 1u : 0u);
    }
}

}  // namespace
