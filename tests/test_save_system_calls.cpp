// Every system call of a save, made to fail in turn. The test binary is linked with the file
// functions wrapped (`-Wl,--wrap=NAME`): while a save runs, each call is recorded by name, and
// the Nth one can be made to fail with EIO. After any single failure the old state file is intact
// byte for byte or holds the new record whole, as the table says, and no temporary file is left.
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "save_calls_fixture.h"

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
}  // namespace
