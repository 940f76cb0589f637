// The names of a file's temporary files: as long as the file's own name, one per slot, never a
// state file's name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string>

#include "state_format/temporary_names.h"

namespace {

std::string temporaryOf(const std::string& target, unsigned slot) {
    char out[kPathCapacity];
    return temporaryPath(target.c_str(), slot, out) ? std::string(out) : std::string("(none)");
}

TEST(TemporaryNamesTest, WorkedExamples) {
    const struct {
        const char* target;
        unsigned slot;
        const char* temporary;
    } cases[] = {
        {"Vornal/TK247/TK-247 Mine.qnst", 0, "Vornal/TK247/~TK-247 Mine.qn0"},
        {"Vornal/TK247/TK-247 Mine.qnst", 9, "Vornal/TK247/~TK-247 Mine.qn9"},
        {"Vornal/TK247/TK-247 Mine.qnst", 10, "Vornal/TK247/~TK-247 Mine.qna"},
        {"Vornal/TK247/TK-247 Mine.qnst", 35, "Vornal/TK247/~TK-247 Mine.qnz"},
        {"Vornal/TK247/TK-247 Mine.qnst", 36, "(none)"},
        {"Vornal/TK247/.qnst", 1, "Vornal/TK247/~.qn1"},
        {"Mine.qnst", 2, "~Mine.qn2"},
        {"/Mine.qnst", 3, "/~Mine.qn3"},
        {"ab", 3, "~3"},
        // A name of one character can't have a shorter temporary name than two.
        {"a", 0, "~0"},
        // Never the file's own name.
        {"~0", 0, "(none)"},
        {"~0", 1, "~1"},
        {"d/~~5", 5, "(none)"},
        {"d/~~5", 6, "d/~~6"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(temporaryOf(c.target, c.slot), c.temporary) << c.target << " slot " << c.slot;
    }
}

// Wherever the file can be named, so can its temporary files; no two slots share a name, even
// where names are case-blind; no state file ever has a temporary file's name.
TEST(TemporaryNamesTest, AsLongAsTheFileAndOneNameASlot) {
    for (std::size_t length = 2; length <= 255; ++length) {
        std::string name =
            length >= 5 ? std::string(length - 5, 'T') + ".qnst" : std::string(length, 'x');
        std::string target = "Vornal/TK247/" + name;
        std::set<std::string> names;
        for (unsigned slot = 0; slot < kTemporarySlots; ++slot) {
            std::string temporary = temporaryOf(target, slot);
            ASSERT_EQ(temporary.size(), target.size()) << temporary;
            std::string folded = temporary;
            std::transform(folded.begin(), folded.end(), folded.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            EXPECT_TRUE(names.insert(folded).second) << temporary;
            EXPECT_NE(temporary.substr(temporary.size() - 5), ".qnst") << temporary;
        }
    }
}

std::string lockOf(const std::string& target) {
    char out[kPathCapacity];
    return lockPath(target.c_str(), out) ? std::string(out) : std::string("(none)");
}

// The lock file: the same rule with `~` in the slot's place, never the file's own name.
TEST(TemporaryNamesTest, TheLockFile) {
    const struct {
        const char* target;
        const char* lock;
    } cases[] = {
        {"Vornal/TK247/TK-247 Mine.qnst", "Vornal/TK247/~TK-247 Mine.qn~"},
        {"Mine.qnst", "~Mine.qn~"},
        {"a", "~~"},
        {"~~", "(none)"},
        {"d/~~5", "d/~~~"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lockOf(c.target), c.lock) << c.target;
    }
    // As long as the file's name, and none of its temporaries' names.
    for (std::size_t length = 2; length <= 255; ++length) {
        std::string target = "Vornal/TK247/" + std::string(length, 'T');
        std::string lock = lockOf(target);
        ASSERT_EQ(lock.size(), target.size());
        for (unsigned slot = 0; slot < kTemporarySlots; ++slot) {
            EXPECT_NE(lock, temporaryOf(target, slot));
        }
    }
}

TEST(TemporaryNamesTest, APathWithNoRoomLeftHasNone) {
    std::string target(kPathCapacity - 1, 'x');
    char out[kPathCapacity];
    EXPECT_TRUE(temporaryPath(target.c_str(), 0, out));
    EXPECT_EQ(std::strlen(out), target.size());
    std::string folderOnly = std::string(kPathCapacity - 2, 'x') + "/";
    EXPECT_FALSE(temporaryPath(folderOnly.c_str(), 0, out));
}

}  // namespace
