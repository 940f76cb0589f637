// Every system call of a save, made to fail in turn. The test binary is linked with the file
// functions wrapped (`-Wl,--wrap=NAME`): while a save runs, each call is recorded by name, and
// the Nth one can be made to fail with EIO. After any single failure the old state file is intact
// byte for byte or holds the new record whole, as the table says, no temporary file is left, and
// the lock file goes unless its own removal is what failed.
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "save_calls_fixture.h"
#include "state_format/temporary_names.h"

namespace fs = std::filesystem;

namespace {

enum class Outcome {
    Kept,      // the file is as it was, and nothing else changed
    Written,   // the file holds the new record
    NewStart,  // the file begins with the new record and goes on with the old file's tail
};

struct Call {
    const char* name;
    Outcome whenItFails;
    bool leftoverStays = false;  // only with a leftover: it is still there after the save
    bool lockStays = false;      // the lock file is still there after the save
};

struct SaveCase {
    const char* name;
    Start start;
    std::vector<Call> calls;  // every call of the save, in order, when nothing fails
    const char* leftover = nullptr;
};

constexpr Outcome K = Outcome::Kept;
constexpr Outcome W = Outcome::Written;
constexpr Outcome N = Outcome::NewStart;
constexpr char kLockName[] = "~TK-247 Calls.qn~";

std::vector<Call> joined(std::initializer_list<std::vector<Call>> parts) {
    std::vector<Call> all;
    for (const std::vector<Call>& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// The turn's sweep of `count` temporary slots, each looked at by its name, and after them of the
// spent lock file's name; a look that fails leaves that name as it is.
std::vector<Call> sweep(unsigned count = kTemporarySlots) {
    std::vector<Call> looks(count, Call{"lstat", W});
    looks.push_back({"lstat", W});
    return looks;
}

// The turn taken on the lock file: the links at the path followed, the lock file opened or made,
// locked, and seen to be the file at its name. A lock file that can't be opened sends the writer to
// lock the file itself; one that can't be locked, to go on without a turn (and so without a sweep);
// one that can't be looked at is locked anew.
std::vector<Call> turnOnTheLockFile(bool leftoverStaysWithoutTurn = false) {
    return {{"readlink", W},
            {"open", W},
            {"fcntl", W, leftoverStaysWithoutTurn},
            {"fstat", W},
            {"lstat", W}};
}

// The turn's end: the lock file removed while held, then let go.
const std::vector<Call> kTurnEnds = {{"unlink", W, false, true}, {"close", W}};

// The old record read (and what the write needs to know of the file: that it is one, its owner
// and bits).
std::vector<Call> readTheRecord(bool leftoverStays = false) {
    return {{"open", K, leftoverStays},
            {"fstat", K, leftoverStays},
            {"read", K, leftoverStays},
            {"close", W}};
}

// The new temporary file made, written, flushed and renamed over the file.
const std::vector<Call> kReplace = {{"open", W},  {"fstat", W},  {"pwrite", K},
                                    {"fsync", K}, {"rename", W}, {"close", W}};

// A temporary file that can't be created or given the file's bits, or that can't replace the
// file, leaves the file to be written in place; a write or a flush that fails leaves it as it
// was. With a leftover in the first slot the sweep removes it; whatever keeps it from going sends
// the save to the next slot. In a folder that takes no new file there is no lock file: the file
// itself is locked, and the turn ends without a removal.
const SaveCase kSaveCases[] = {
    {"over_a_file", Start::File,
     joined({turnOnTheLockFile(), readTheRecord(), sweep(), kReplace, kTurnEnds})},
    // A fresh record: nothing to read, no owner or bits to keep, nothing to write in place.
    {"no_file_yet", Start::NoFile,
     joined({turnOnTheLockFile(),
             {{"open", K}},
             sweep(),
             {{"open", K}, {"fstat", K}, {"pwrite", K}, {"fsync", K}, {"rename", K}, {"close", W}},
             kTurnEnds})},
    {"over_a_leftover", Start::FileAndLeftover,
     joined({turnOnTheLockFile(true),
             readTheRecord(true),
             {{"lstat", W, true}, {"unlink", W, true}},
             sweep(kTemporarySlots - 1),
             kReplace,
             kTurnEnds}),
     kLeftover},
    // A leftover in a slot no save reaches goes all the same.
    {"over_a_far_leftover", Start::FileAndFarLeftover,
     joined({turnOnTheLockFile(true),
             readTheRecord(true),
             std::vector<Call>(kTemporarySlots - 1, Call{"lstat", W}),
             {{"lstat", W, true}, {"unlink", W, true}, {"lstat", W}},
             kReplace,
             kTurnEnds}),
     kFarLeftover},
    // Bits that the new file did not get from its creation are given to it.
    {"bits_to_keep", Start::FileWithBitsTheUmaskTakes,
     joined({turnOnTheLockFile(),
             readTheRecord(),
             sweep(),
             {{"open", W},
              {"fstat", W},
              {"fchmod", W},
              {"pwrite", K},
              {"fsync", K},
              {"rename", W},
              {"close", W}},
             kTurnEnds})},
    // A group the new file did not get is given to it; where it can't be, the file is written
    // in place, keeping its group.
    {"group_to_keep", Start::FileOfAnotherGroup,
     joined({turnOnTheLockFile(),
             readTheRecord(),
             sweep(),
             {{"open", W},
              {"fstat", W},
              {"fchown", W},
              {"fchmod", W},
              {"pwrite", K},
              {"fsync", K},
              {"rename", W},
              {"close", W}},
             kTurnEnds})},
    // No temporary file: the file is written in place. A flush that fails leaves the new record
    // there, but the save does not claim it.
    {"in_place", Start::FileInClosedFolder,
     joined({{{"readlink", W}, {"open", W}},
             {{"open", W}, {"fcntl", W}, {"fstat", W}, {"lstat", W}},
             readTheRecord(),
             sweep(),
             {{"open", W}, {"open", K}, {"fstat", K}, {"pwrite", K}, {"fsync", W}, {"close", W}},
             {{"close", W}}})},
    {"in_place_over_a_longer_file", Start::LongerFileInClosedFolder,
     joined({{{"readlink", W}, {"open", W}},
             {{"open", W}, {"fcntl", W}, {"fstat", W}, {"lstat", W}},
             readTheRecord(),
             sweep(),
             {{"open", W},
              {"open", K},
              {"fstat", K},
              {"pwrite", K},
              {"ftruncate", N},
              {"fsync", W},
              {"close", W}},
             {{"close", W}}})},
};

gid_t groupOf(const char* path) {
    struct stat status {};
    EXPECT_EQ(stat(path, &status), 0);
    return status.st_gid;
}

void PrintTo(const SaveCase& saveCase, std::ostream* out) {
    *out << saveCase.name;
}

class SaveSystemCallTest : public SaveCallsTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveSystemCallTest, EveryCallOfASaveFailingInTurn) {
    const SaveCase& c = GetParam();
    if (c.start == Start::FileOfAnotherGroup && geteuid() != 0) {
        GTEST_SKIP() << "only root can give a file a group it is not a member of";
    }
    std::vector<std::string> names;
    for (const Call& call : c.calls) {
        names.emplace_back(call.name);
    }
    prepare(c.start);
    ASSERT_EQ(save(0), names) << "the calls of a save that nothing disturbs";
    const std::vector<char> written = readAll(kStateFile);
    ASSERT_EQ(written.size(), 80u);
    ASSERT_EQ(namesIn("Vornal/TK247"), std::vector<std::string>{"TK-247 Calls.qnst"});

    const fs::perms bits = fs::status(kStateFile).permissions();
    const gid_t group = groupOf(kStateFile);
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
            expected.emplace_back(fs::path(c.leftover).filename().string());
        }
        if (call.lockStays) {
            expected.emplace_back(kLockName);
        }
        EXPECT_EQ(namesIn("Vornal/TK247"), expected);
        if (call.whenItFails == Outcome::Written) {
            EXPECT_EQ(readAll(kStateFile), written);
            EXPECT_EQ(fs::status(kStateFile).permissions(), bits);
            EXPECT_EQ(groupOf(kStateFile), group);
        } else if (call.whenItFails == Outcome::NewStart) {
            EXPECT_EQ(readAll(kStateFile), newStart);
        } else if (c.start != Start::NoFile) {
            EXPECT_EQ(readAll(kStateFile), before);
        }
        if (call.leftoverStays) {
            EXPECT_EQ(readAll(c.leftover), pattern(0x70, 40));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Saves, SaveSystemCallTest, ::testing::ValuesIn(kSaveCases),
                         [](const ::testing::TestParamInfo<SaveCase>& saveCase) {
                             return std::string(saveCase.param.name);
                         });
}  // namespace
