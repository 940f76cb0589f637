// The edges of a save's system calls: calls a signal interrupts, writes and reads that take or give
// less than asked, another writer's sweep taking the new temporary file before its lock, and a
// process whose standard input is closed. Linked, as the call table is, with the file functions
// wrapped.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "cockpit/file_replace.h"
#include "cockpit/record_file.h"
#include "save_calls_fixture.h"

namespace {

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

}  // namespace
