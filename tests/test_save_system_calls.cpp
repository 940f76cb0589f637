// Every system call of a save, made to fail in turn. The test binary is linked with the file
// functions wrapped (`-Wl,--wrap=NAME`): while a save runs, each call is recorded by name, and
// the Nth one can be made to fail with EIO. After any single failure the old state file is intact
// byte for byte or holds the new record whole, as the table says, and no temporary file is left.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "cockpit/cockpit_variables.h"
#include "cockpit/file_replace.h"
#include "cockpit/record_file.h"
#include "cockpit/state_file.h"
#include "file_bytes.h"
#include "host/panel_host.h"
#include "module/exported_records.h"
#include "save_call_interposer.h"
#include "working_folder.h"

namespace fs = std::filesystem;

namespace {

const char kStateFile[] = "Vornal/TK247/TK-247 Calls.qnst";
const char kLeftover[] = "Vornal/TK247/~TK-247 Calls.qn0";

enum class Outcome {
    Kept,      // the file is as it was, and nothing else changed
    Written,   // the file holds the new record
    NewStart,  // the file begins with the new record and goes on with the old file's tail
};

// What is in the folder before the save.
enum class Start {
    NoFile,
    File,
    FileAndLeftover,            // a killed save's temporary file in the first slot
    FileWithBitsTheUmaskTakes,  // mode 0666, which a new file under the umask 022 does not get
    FileInClosedFolder,         // the folder takes no new file
    LongerFileInClosedFolder,   // and the file is longer than a record
};

struct Call {
    const char* name;
    Outcome whenItFails;
    bool leftoverStays;  // only with a leftover: it is still there after the save
};

struct SaveCase {
    const char* name;
    Start start;
    std::vector<Call> calls;  // every call of the save, in order, when nothing fails
};

constexpr Outcome K = Outcome::Kept;
constexpr Outcome W = Outcome::Written;
constexpr Outcome N = Outcome::NewStart;

// The save's own calls: reading the old record (and what the write needs to know of the file:
// that it is one, its owner and bits), then the replace, which locks its new temporary file and
// sees that the file still has its name. A temporary file that can't be created, held or given
// the file's bits, or that can't replace it, leaves the file to be written in place; a write or a
// flush that fails leaves it as it was.
const SaveCase kSaveCases[] = {
    {"over_a_file",
     Start::File,
     {{"open", K, false},
      {"fstat", K, false},
      {"read", K, false},
      {"close", W, false},
      {"open", W, false},
      {"flock", W, false},
      {"fstat", W, false},
      {"pwrite", K, false},
      {"fsync", K, false},
      {"rename", W, false},
      {"close", W, false}}},
    // A fresh record: nothing to read, no owner or bits to keep, nothing to write in place.
    {"no_file_yet",
     Start::NoFile,
     {{"open", K, false},
      {"open", K, false},
      {"flock", K, false},
      {"fstat", K, false},
      {"pwrite", K, false},
      {"fsync", K, false},
      {"rename", K, false},
      {"close", W, false}}},
    // The first slot holds a leftover: removed, and the slot taken. Whatever keeps the leftover
    // from going sends the save to the next slot.
    {"over_a_leftover",
     Start::FileAndLeftover,
     {{"open", K, true},
      {"fstat", K, true},
      {"read", K, true},
      {"close", W, false},
      {"open", W, true},
      {"open", W, true},
      {"flock", W, true},
      {"lstat", W, true},
      {"fstat", W, true},
      {"unlink", W, true},
      {"close", W, false},
      {"open", W, false},
      {"flock", W, false},
      {"fstat", W, false},
      {"pwrite", K, false},
      {"fsync", K, false},
      {"rename", W, false},
      {"close", W, false}}},
    // Bits that the new file did not get from its creation are given to it.
    {"bits_to_keep",
     Start::FileWithBitsTheUmaskTakes,
     {{"open", K, false},
      {"fstat", K, false},
      {"read", K, false},
      {"close", W, false},
      {"open", W, false},
      {"flock", W, false},
      {"fstat", W, false},
      {"fchmod", W, false},
      {"pwrite", K, false},
      {"fsync", K, false},
      {"rename", W, false},
      {"close", W, false}}},
    // No temporary file: the file is written in place. A flush that fails leaves the new record
    // there, but the save does not claim it.
    {"in_place",
     Start::FileInClosedFolder,
     {{"open", K, false},
      {"fstat", K, false},
      {"read", K, false},
      {"close", W, false},
      {"open", W, false},
      {"open", K, false},
      {"fstat", K, false},
      {"pwrite", K, false},
      {"fsync", W, false},
      {"close", W, false}}},
    {"in_place_over_a_longer_file",
     Start::LongerFileInClosedFolder,
     {{"open", K, false},
      {"fstat", K, false},
      {"read", K, false},
      {"close", W, false},
      {"open", W, false},
      {"open", K, false},
      {"fstat", K, false},
      {"pwrite", K, false},
      {"ftruncate", N, false},
      {"fsync", W, false},
      {"close", W, false}}},
};

void PrintTo(const SaveCase& saveCase, std::ostream* out) {
    *out << saveCase.name;
}

// Open descriptors of this process: a save leaves none behind, however it ends.
std::size_t openDescriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) {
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
        fs::remove_all("Vornal/TK247");
        fs::create_directories("Vornal/TK247");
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
        if (start == Start::FileWithBitsTheUmaskTakes) {
            fs::permissions(kStateFile, fs::perms(0666));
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

class SaveSystemCallTest : public SaveCallsTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveSystemCallTest, EveryCallOfASaveFailingInTurn) {
    const SaveCase& c = GetParam();
    std::vector<std::string> names;
    for (const Call& call : c.calls) {
        names.emplace_back(call.name);
    }
    prepare(c.start);
    ASSERT_EQ(save(0), names) << "the calls of a save that nothing disturbs";
    const std::vector<char> written = readAll(kStateFile);
    ASSERT_EQ(written.size(), 80u);

    const fs::perms bits = fs::status(kStateFile).permissions();
    std::vector<char> newStart = written;
    newStart.insert(newStart.end(), tail.begin(), tail.end());

    for (std::size_t n = 1; n <= c.calls.size(); ++n) {
        const Call& call = c.calls[n - 1];
        SCOPED_TRACE("call " + std::to_string(n) + ", " + call.name + ", fails");
        const std::vector<char> before = prepare(c.start);
        std::size_t descriptors = openDescriptors();
        save(n);
        EXPECT_EQ(openDescriptors(), descriptors);
        std::vector<std::string> expected;
        if (call.whenItFails != Outcome::Kept || c.start != Start::NoFile) {
            expected.emplace_back("TK-247 Calls.qnst");
        }
        if (call.leftoverStays) {
            expected.emplace_back("~TK-247 Calls.qn0");
        }
        EXPECT_EQ(namesIn("Vornal/TK247"), expected);
        if (call.whenItFails == Outcome::Written) {
            EXPECT_EQ(readAll(kStateFile), written);
            EXPECT_EQ(fs::status(kStateFile).permissions(), bits);
        } else if (call.whenItFails == Outcome::NewStart) {
            EXPECT_EQ(readAll(kStateFile), newStart);
        } else if (c.start != Start::NoFile) {
            EXPECT_EQ(readAll(kStateFile), before);
        }
        if (call.leftoverStays) {
            EXPECT_EQ(readAll(kLeftover), pattern(0x70, 40));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Saves, SaveSystemCallTest, ::testing::ValuesIn(kSaveCases),
                         [](const ::testing::TestParamInfo<SaveCase>& saveCase) {
                             return std::string(saveCase.param.name);
                         });

// A lock or a write that a signal interrupts is made again, and the save goes through.
TEST_F(SaveCallsTest, InterruptedCallsAreMadeAgain) {
    const std::vector<char> written = savedRecord();
    for (const char* name : {"flock", "pwrite"}) {
        SCOPED_TRACE(name);
        std::size_t at = firstCall(name);
        ASSERT_GT(at, 0u);
        prepare(Start::File);
        std::vector<std::string> calls = save(at, EINTR);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), name), 2);
        EXPECT_EQ(readAll(kStateFile), written);
        EXPECT_EQ(namesIn("Vornal/TK247"), std::vector<std::string>{"TK-247 Calls.qnst"});
    }
}

// A write that takes nothing is no progress, whatever an earlier call left in errno: the save stops
// rather than spin, and nothing is written. Writes that take a byte at a time still write the
// whole record.
TEST_F(SaveCallsTest, WritesThatTakeLessThanAsked) {
    const std::vector<char> written = savedRecord();
    std::size_t at = firstCall("pwrite");
    prepare(Start::File);
    interposer.writesNothing = true;
    save(at, EINTR);
    EXPECT_EQ(readAll(kStateFile), old);
    EXPECT_EQ(namesIn("Vornal/TK247"), std::vector<std::string>{"TK-247 Calls.qnst"});

    for (std::size_t limit : {1u, 50u}) {
        SCOPED_TRACE("writes of at most " + std::to_string(limit));
        prepare(Start::File);
        interposer.writeLimit = limit;
        std::vector<std::string> calls = save(0);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "pwrite"), (80 + limit - 1) / limit);
        EXPECT_EQ(readAll(kStateFile), written);
        EXPECT_EQ(namesIn("Vornal/TK247"), std::vector<std::string>{"TK-247 Calls.qnst"});
    }
}

// Reads that give less than asked are taken up again until the record is whole or the file ends,
// never past the record's bytes; what the count says is what was read, whatever it held before.
// So for the restore's read and for the save's.
TEST_F(SaveCallsTest, ReadsThatGiveLessThanAsked) {
    using Reader = std::function<FileRead(void*, std::size_t, std::size_t&)>;
    FileRewrite rewrite{};
    const std::pair<const char*, Reader> readers[] = {
        {"readFileStart",
         [](void* bytes, std::size_t size, std::size_t& count) {
             return readFileStart(kStateFile, bytes, size, count);
         }},
        {"beginRewrite",
         [&rewrite](void* bytes, std::size_t size, std::size_t& count) {
             return beginRewrite(kStateFile, bytes, size, count, rewrite);
         }},
    };
    for (const auto& [name, read] : readers) {
        SCOPED_TRACE(name);
        writeAll(kStateFile, pattern(0x20, 100));
        for (std::size_t limit : {1u, 7u, 50u}) {
            SCOPED_TRACE("reads of at most " + std::to_string(limit));
            std::vector<char> guarded(120, '\x5a');
            std::size_t count = 999;
            interposer.readLimit = limit;
            interposer.recording = true;
            FileRead result = read(guarded.data() + 20, 80, count);
            interposer.recording = false;
            EXPECT_EQ(result, FileRead::Done);
            EXPECT_EQ(count, 80u);
            std::vector<char> expected(120, '\x5a');
            std::vector<char> record = pattern(0x20, 80);
            std::copy(record.begin(), record.end(), expected.begin() + 20);
            EXPECT_EQ(guarded, expected);
        }
        writeAll(kStateFile, pattern(0x20, 30));
        std::vector<char> record(80, 0);
        std::size_t count = 999;
        interposer.readLimit = 7;
        interposer.recording = true;
        EXPECT_EQ(read(record.data(), record.size(), count), FileRead::Done);
        interposer.recording = false;
        EXPECT_EQ(count, 30u);
    }
}

// Another writer's sweep takes this writer's new temporary file for a leftover in the moment
// before its lock, and a third writer creates the slot anew and holds it. This writer must not
// write into or rename the third writer's file: it moves on to the next slot.
TEST_F(SaveCallsTest, AWriterWhoseNewFileIsTakenAwayMovesOnAndCrossesNothing) {
    const std::vector<char> written = savedRecord();
    std::size_t at = firstCall("flock");
    prepare(Start::File);
    int otherWriter = -1;
    interposer.actAt = at;
    interposer.action = [&otherWriter] {
        ::unlink(kLeftover);
        otherWriter = ::open(kLeftover, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        ::flock(otherWriter, LOCK_EX);
        std::vector<char> bytes = pattern(0x60, 80);
        EXPECT_EQ(::write(otherWriter, bytes.data(), bytes.size()), 80);
    };
    std::size_t descriptors = openDescriptors();
    save(0);
    ASSERT_GE(otherWriter, 0);
    EXPECT_EQ(openDescriptors(), descriptors + 1) << "the other writer's and no more";
    EXPECT_EQ(readAll(kStateFile), written);
    EXPECT_EQ(readAll(kLeftover), pattern(0x60, 80));
    EXPECT_EQ(namesIn("Vornal/TK247"),
              (std::vector<std::string>{"TK-247 Calls.qnst", "~TK-247 Calls.qn0"}));
    ::close(otherWriter);
}

// Run with its standard input closed, the process gets descriptor 0 from its first open: it is a
// descriptor like any other, in the replace and in place. What an earlier call left in errno
// says nothing about an open that succeeded.
TEST_F(SaveCallsTest, WithTheStandardInputClosed) {
    const std::vector<char> written = savedRecord();
    for (Start start : {Start::FileAndLeftover, Start::FileInClosedFolder}) {
        prepare(start);
        int standardInput = ::dup(0);
        ASSERT_GE(standardInput, 0);
        ::close(0);
        std::size_t descriptors = openDescriptors();
        errno = ELOOP;
        save(0);
        EXPECT_EQ(openDescriptors(), descriptors);
        ::dup2(standardInput, 0);
        ::close(standardInput);
        EXPECT_EQ(readAll(kStateFile), written);
        EXPECT_EQ(namesIn("Vornal/TK247"), std::vector<std::string>{"TK-247 Calls.qnst"});
    }
}

// The replace says it replaced exactly when the file holds the new bytes, whichever call fails.
TEST(ReplaceSystemCallTest, ClaimsSuccessExactlyWhenTheNewBytesAreThere) {
    WorkingFolder workingFolder{"replace-calls"};
    const std::vector<char> old = pattern(0x10);
    const std::vector<char> replacement = pattern(0x40);
    writeAll(kStateFile, old);
    interposer.recording = true;
    ASSERT_TRUE(replaceFileContents(kStateFile, replacement.data(), replacement.size()));
    interposer.recording = false;
    const std::size_t calls = interposer.calls.size();
    ASSERT_GT(calls, 5u);

    for (std::size_t n = 1; n <= calls; ++n) {
        SCOPED_TRACE("call " + std::to_string(n) + " fails");
        writeAll(kStateFile, old);
        interposer = Interposer{};
        interposer.failAt = n;
        interposer.recording = true;
        bool replaced = replaceFileContents(kStateFile, replacement.data(), replacement.size());
        interposer.recording = false;
        EXPECT_EQ(readAll(kStateFile), replaced ? replacement : old);
        EXPECT_EQ(namesIn("Vornal/TK247"), std::vector<std::string>{"TK-247 Calls.qnst"});
    }
    interposer = Interposer{};
}

// What a writer is told of each failure, as qnst tells it on: whether the file holds the new
// bytes, whether they went in place and may be there in part, which step failed and why, and
// what kept the replace from being made.
enum class Before {
    File,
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
     1,
     Before::File,
     false,
     {false, false, false, WriteStep::Open, EIO, kNone, 0, true}},
    {"the file can't be looked at",
     "fstat",
     0,
     1,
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
     2,
     Before::File,
     false,
     {true, true, false, kNone, 0, WriteStep::Create, EIO, true}},
    {"the temporary file can't be locked",
     "flock",
     0,
     1,
     Before::File,
     false,
     {true, true, false, kNone, 0, WriteStep::Hold, EIO, true}},
    {"the temporary file can't be looked at",
     "fstat",
     0,
     2,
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
     3,
     Before::ClosedFolder,
     false,
     {false, true, false, WriteStep::Open, EIO, WriteStep::Create, EACCES, true}},
    {"in place, the file can't be looked at",
     "fstat",
     0,
     2,
     Before::ClosedFolder,
     false,
     {false, true, false, WriteStep::Open, EIO, WriteStep::Create, EACCES, true}},
    {"in place, a FIFO has come to the path",
     "open",
     0,
     3,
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
        auto prepare = [&c, &old, &fifoReader] {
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
            interposer.refuseCreation = c.before != Before::File;
            if (c.before == Before::NoFileInClosedFolder) {
                return;
            }
            std::vector<char> bytes = old;
            if (c.before == Before::LongerInClosedFolder) {
                bytes.resize(100, 'x');
            }
            writeAll(kStateFile, bytes);
        };
        prepare();
        interposer.writeLimit = c.writeLimit;
        interposer.recording = true;
        writeFileContents(kStateFile, replacement.data(), replacement.size());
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
            writeFileContents(kStateFile, replacement.data(), replacement.size());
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
