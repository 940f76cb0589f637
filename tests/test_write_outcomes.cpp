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

#include "file_bytes.h"
#include "save_call_interposer.h"
#include "state_format/file_replace.h"
#include "state_format/record_file.h"
#include "working_folder.h"
#include "write_outcome_cases.h"
#include "writer_wait.h"

namespace fs = std::filesystem;

namespace {

// The names of the lock file spelled out below follow from this one (a `~` in front, the last
// character turned into `~`), so they change together.
const char kStateFile[] = "Vornal/TK247/TK-247 Calls.qnst";

// The replace says it replaced exactly when the file holds the new bytes, whichever call fails.
TEST(ReplaceSystemCallTest, ClaimsSuccessExactlyWhenTheNewBytesAreThere) {
    WorkingFolder workingFolder{"replace-calls"};
    const std::vector<char> old = pattern(0x10);
    const std::vector<char> replacement = pattern(0x40);
    writeAll(kStateFile, old);
    // This first run, with nothing made to fail, only lists the calls; the loop below then fails
    // them one at a time.
    interposer.recording = true;
    ASSERT_TRUE(
        replaceFileContents(kStateFile, replacement.data(), replacement.size(), kWriterWait));
    interposer.recording = false;
    // A copy, because each round of the loop puts a fresh interposer in place and its list goes
    // with the old one.
    const std::vector<std::string> undisturbed = interposer.calls;
    const std::size_t calls = undisturbed.size();
    // Without this an empty list would let the loop run zero times and the test pass.
    ASSERT_GT(calls, 5u);

    // Calls count from 1, as failAt does, where 0 means that none fails: n = 1 is undisturbed[0].
    for (std::size_t n = 1; n <= calls; ++n) {
        const std::string& failedCall = undisturbed[n - 1];
        SCOPED_TRACE("call " + std::to_string(n) + ", " + failedCall + ", fails");
        // An earlier round may have left the new bytes here, and then a failed replace couldn't be
        // told from a successful one.
        writeAll(kStateFile, old);
        interposer = Interposer{};
        interposer.failAt = n;
        interposer.recording = true;
        bool replaced =
            replaceFileContents(kStateFile, replacement.data(), replacement.size(), kWriterWait);
        interposer.recording = false;
        // Whole contents are compared, so a cut or mixed file fails whichever answer the replace
        // gave.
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

// Each row writes twice from the same starting folder: once to list the calls, then again with the
// row's chosen call failing or the file swapped at it.
TEST(ReplaceSystemCallTest, WhatEachFailureLeavesIsSaid) {
    WorkingFolder workingFolder{"replace-outcomes"};
    const std::vector<char> old = pattern(0x10);
    const std::vector<char> replacement = pattern(0x40);
    // -1 while no reader is open; both lambdas below set it, so it outlives them.
    int fifoReader = -1;
    for (std::size_t row = 0; row < kOutcomeCaseCount; ++row) {
        const OutcomeCase& c = kOutcomeCases[row];
        SCOPED_TRACE(c.name);
        const bool anotherGroup = c.before == Before::FileOfAnotherGroup;
        if (anotherGroup && geteuid() != 0) {
            // Only root can give the file a group that is not the writer's.
            continue;
        }
        // Both runs of a row start from here, and the folder must come out the same each time, or
        // a call's position in the first run would mean another call in the second.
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
                    // O_NONBLOCK lets this open return though nobody writes yet.
                    fifoReader = ::open(kStateFile, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                }
                return;
            }
            const StartFolder start = folderOf(c.before);
            interposer.refuseCreation = start.closed;
            // A negative length stands for no file at all; 0 makes an empty one.
            if (start.length < 0) {
                return;
            }
            std::vector<char> bytes = old;
            // Cuts the old bytes or pads them with 'x' to the row's length.
            bytes.resize(static_cast<std::size_t>(start.length), 'x');
            if (start.lockFile) {
                writeAll("Vornal/TK247/~TK-247 Calls.qn~", {});
            }
            writeAll(kStateFile, bytes);
            if (anotherGroup) {
                // An owner of -1 leaves the owner as it is, so only the group changes.
                ASSERT_EQ(chown(kStateFile, static_cast<uid_t>(-1), 1234), 0);
            }
        };
        prepare();
        // The same limit as in the second run, since it can alter how many calls are made.
        interposer.writeLimit = c.writeLimit;
        interposer.recording = true;
        writeFileContents(kStateFile, replacement.data(), replacement.size(), kWriterWait);
        interposer.recording = false;
        // Taken before prepare() resets the interposer.
        std::vector<std::string> calls = interposer.calls;
        prepare();
        // A FIFO is not read: that would wait for a writer.
        const bool fifo = c.before == Before::Fifo || c.before == Before::FifoSomebodyReads;
        const std::vector<char> before =
            fifo || !fs::exists(kStateFile) ? std::vector<char>{} : readAll(kStateFile);
        if (c.call != nullptr) {
            int seen = 0;
            // Finds the row's call by name and occurrence: for the second "open" in open, write,
            // open, seen reaches 2 at n = 2 and failAt becomes 3, which also ends the loop.
            for (std::size_t n = 0; n < calls.size() && interposer.failAt == 0; ++n) {
                if (calls[n] == c.call && ++seen == c.occurrence) {
                    interposer.failAt = n + 1;
                }
            }
            ASSERT_NE(interposer.failAt, 0u) << "no such call";
        }
        interposer.writeLimit = c.writeLimit;
        interposer.error = c.error;
        // Here the position found marks where the file gives way to a FIFO, and the call itself
        // isn't made to fail.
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
        // Reset before the checks, so that their own file calls run undisturbed.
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
        // A file that was touched but not fully written has no bytes to hold it to; where a FIFO
        // may now stand, reading would wait.
        if (outcome.written) {
            EXPECT_EQ(readAll(kStateFile), replacement);
        } else if (!outcome.touched && !c.swapForFifo && !fifo) {
            EXPECT_EQ(readAll(kStateFile), before);
        }
        // Only a lock file this writer didn't open stays beside the file.
        std::size_t names = (e.existed ? 1u : 0u) + (folderOf(c.before).lockFile ? 1u : 0u);
        // With the file and a lock file left there the count is 2, so a forgotten temporary file
        // would make it 3.
        EXPECT_EQ(namesIn("Vornal/TK247").size(), names);
    }
}

}  // namespace
