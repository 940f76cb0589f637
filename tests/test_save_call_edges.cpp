// The edges of a save's system calls: calls a signal interrupts, writes and reads that take or give
// less than asked, another writer's turn at the file, a lock file that its writer removes as this
// one locks it, and a process whose standard input is closed. Linked, as the call table is, with
// the file functions wrapped.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "save_calls_fixture.h"
#include "state_format/file_replace.h"
#include "state_format/record_file.h"
#include "writer_wait.h"

namespace {

// A lock or a write that a signal interrupts is made again, and the save goes through.
TEST_F(SaveCallsTest, InterruptedCallsAreMadeAgain) {
    const std::vector<char> written = savedRecord();
    for (const char* name : {"fcntl", "pwrite"}) {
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
             return beginRewrite(kStateFile, bytes, size, count, rewrite, kWriterWait);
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

// Another writer's turn: the test holds the lock file locked, as a writer at work holds it, with
// its temporary file in the first slot. The save waits its bound, then gives up: the file, the
// other's temporary file and its lock file are left as they are. Once the turn is over, the next
// save goes through and clears the slot.
TEST_F(SaveCallsTest, AnotherWritersTurnKeepsTheSaveOut) {
    const std::vector<char> written = savedRecord();
    prepare(Start::File);
    int otherWriter = holdTheTurn();
    writeAll(kLeftover, pattern(0x60, 40));
    std::vector<std::string> calls = save(0);
    EXPECT_GT(std::count(calls.begin(), calls.end(), "fcntl"), 1) << "it did not wait";
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "read"), 0) << "it read the file";
    EXPECT_EQ(readAll(kStateFile), old);
    EXPECT_EQ(readAll(kLeftover), pattern(0x60, 40));
    EXPECT_EQ(
        namesIn("Vornal/TK247"),
        (std::vector<std::string>{"TK-247 Calls.qnst", "~TK-247 Calls.qn0", "~TK-247 Calls.qn~"}));
    ::close(otherWriter);
    save(0);
    EXPECT_EQ(readAll(kStateFile), written);
    EXPECT_EQ(namesIn("Vornal/TK247"), std::vector<std::string>{"TK-247 Calls.qnst"});
}

// The writer before this one removes its lock file at the end of its turn just as this one locks
// it, and a third writer makes a new one and takes the turn there. This writer holds a lock on a
// file that no longer has the name: it must not take that for its turn, but wait for the third
// writer's, and give up when that lasts past its bound.
TEST_F(SaveCallsTest, ALockOnARemovedLockFileIsNoTurn) {
    const std::vector<char> written = savedRecord();
    std::size_t at = firstCall("fcntl");
    ASSERT_GT(at, 0u);
    prepare(Start::File);
    int thirdWriter = -1;
    interposer.actAt = at;
    interposer.action = [&thirdWriter] {
        ::unlink(kLockFile);
        thirdWriter = holdTheTurn();
    };
    save(0);
    ASSERT_GE(thirdWriter, 0);
    EXPECT_EQ(readAll(kStateFile), old);
    ::close(thirdWriter);
    // Once that turn has ended the writer takes its own: the removed lock file is let go of.
    interposer.actAt = 0;
    save(0);
    EXPECT_EQ(readAll(kStateFile), written);
    EXPECT_EQ(namesIn("Vornal/TK247"), std::vector<std::string>{"TK-247 Calls.qnst"});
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

// The state file's open, and that of the file the record goes into (the temporary file of the
// replace, or the state file itself in place), may each get descriptor 0 as well: standard input
// closed just before it, and errno left saying "too many links", as an earlier call may leave it.
TEST_F(SaveCallsTest, TheFilesOpenedMayGetDescriptorZero) {
    const std::vector<char> written = savedRecord();
    // Which open: the last before the first call of this name.
    for (const char* before : {"read", "pwrite"}) {
        for (Start start : {Start::FileAndLeftover, Start::FileInClosedFolder}) {
            SCOPED_TRACE(std::string("the open before the first ") + before +
                         (start == Start::FileAndLeftover ? ", replaced" : ", in place"));
            prepare(start);
            std::vector<std::string> calls = save(0);
            auto call = std::find(calls.begin(), calls.end(), before);
            auto open = std::find(std::make_reverse_iterator(call), calls.rend(), "open");
            ASSERT_NE(open, calls.rend());
            prepare(start);
            std::size_t descriptors = openDescriptors();
            int standardInput = ::dup(0);
            ASSERT_GE(standardInput, 0);
            interposer.actAt = static_cast<std::size_t>(calls.rend() - open);
            interposer.action = [] {
                ::close(0);
                errno = ELOOP;
            };
            save(0);
            interposer.actAt = 0;
            interposer.action = nullptr;
            EXPECT_EQ(::fcntl(0, F_GETFD), -1) << "descriptor 0 is left open";
            ::dup2(standardInput, 0);
            ::close(standardInput);
            EXPECT_EQ(openDescriptors(), descriptors);
            EXPECT_EQ(readAll(kStateFile), written);
            EXPECT_EQ(namesIn("Vornal/TK247"), std::vector<std::string>{"TK-247 Calls.qnst"});
        }
    }
}

}  // namespace

namespace {

// Something other than a regular file at the lock file's name (here a FIFO, the test's own) is no
// lock file: it is let go of and left as it is, and the writer locks the state file itself.
TEST_F(SaveCallsTest, ALockFileThatIsNoFileIsLetGoOf) {
    const std::vector<char> written = savedRecord();
    prepare(Start::File);
    ASSERT_EQ(::mkfifo(kLockFile, 0600), 0);
    std::size_t descriptors = openDescriptors();
    save(0);
    EXPECT_EQ(openDescriptors(), descriptors);
    EXPECT_EQ(readAll(kStateFile), written);
    EXPECT_EQ(namesIn("Vornal/TK247"),
              (std::vector<std::string>{"TK-247 Calls.qnst", "~TK-247 Calls.qn~"}));
    ::unlink(kLockFile);
}

}  // namespace

namespace {

// The lock file is made for every writer of the folder to open (less the umask), as a state file
// is: a writer that can't open it would lock another file, and not see this one's turn.
TEST_F(SaveCallsTest, TheLockFileIsMadeForEveryWriter) {
    savedRecord();
    std::size_t at = firstCall("pwrite");
    ASSERT_GT(at, 0u);
    prepare(Start::File);
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode_t mode = 0;
    interposer.actAt = at;
    interposer.action = [&mode] {
        struct stat status {};
        if (::lstat(kLockFile, &status) == 0) {
            mode = status.st_mode & 07777;
        }
    };
    save(0);
    EXPECT_EQ(mode, 0666 & ~mask);
}

}  // namespace

namespace {

// A link that comes to the state file's path after its links were followed and before it is
// opened (the open, which follows none, refuses it): the path is followed again, and the file the
// link names is the one written; the link stays.
TEST_F(SaveCallsTest, ALinkThatComesJustBeforeTheOpenIsFollowed) {
    const std::vector<char> written = savedRecord();
    prepare(Start::File);
    std::vector<std::string> calls = save(0);
    std::size_t at = 0;
    for (std::size_t n = 0, opens = 0; n < calls.size() && at == 0; ++n) {
        if (calls[n] == "open" && ++opens == 2) {
            at = n + 1;
        }
    }
    ASSERT_GT(at, 0u);
    prepare(Start::File);
    interposer.actAt = at;
    interposer.action = [] {
        ::rename(kStateFile, "Vornal/TK247/real.qnst");
        ::symlink("real.qnst", kStateFile);
    };
    save(0);
    EXPECT_EQ(readAll("Vornal/TK247/real.qnst"), written);
    struct stat status {};
    EXPECT_EQ(::lstat(kStateFile, &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
}

}  // namespace
