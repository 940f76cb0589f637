// The one-step replace on the things a path can meet on Linux: links, paths at the length limit,
// a FIFO, permission bits and owners, and every temporary slot held by other writers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "state_format/file_replace.h"
#include "state_format/record_file.h"
#include "state_format/temporary_names.h"
#include "working_folder.h"
#include "writer_wait.h"

namespace fs = std::filesystem;

namespace {

bool replace(const std::string& path, const std::vector<char>& bytes) {
    return replaceFileContents(path.c_str(), bytes.data(), bytes.size(), kWriterWait);
}

class FileReplaceTest : public ::testing::Test {
  protected:
    WorkingFolder workingFolder{"file-replace"};
    const std::vector<char> old = pattern(0x10);
    const std::vector<char> renewed = pattern(0x40);
};

// A chain of links is followed as opening the path follows it, up to the 40 links Linux follows;
// each link's text is shorter than the one before, so none may carry the rest of a longer one.
TEST_F(FileReplaceTest, LinksAreFollowedAsFarAsOpeningFollowsThem) {
    for (int links : {1, 2, 40, 41}) {
        SCOPED_TRACE(std::to_string(links) + " links");
        fs::remove_all("chain");
        fs::create_directory("chain");
        writeAll("chain/f", old);
        std::string target = "f";
        for (int i = 1; i <= links; ++i) {
            std::string name = "link" + std::string(static_cast<std::size_t>(i), '-');
            fs::create_symlink(target, "chain/" + name);
            target = name;
        }
        std::string path = "chain/" + target;
        bool opens = std::ifstream(path).is_open();
        EXPECT_EQ(opens, links <= 40);
        WriteOutcome outcome =
            writeFileContents(path.c_str(), renewed.data(), renewed.size(), kWriterWait);
        EXPECT_EQ(outcome.written, opens);
        EXPECT_EQ(outcome.step, opens ? WriteStep::None : WriteStep::Path);
        // Told as opening it would tell it.
        EXPECT_EQ(outcome.error, opens ? 0 : ELOOP);
        EXPECT_EQ(readAll("chain/f"), opens ? renewed : old);
        EXPECT_TRUE(fs::is_symlink(path));
        EXPECT_EQ(namesIn("chain").size(), static_cast<std::size_t>(links) + 1);
    }
}

TEST_F(FileReplaceTest, AnAbsoluteLinkIsFollowedFromTheRoot) {
    writeAll("real.qnst", old);
    fs::create_symlink(fs::absolute("real.qnst"), "Vornal/TK247/linked.qnst");
    EXPECT_TRUE(replace("Vornal/TK247/linked.qnst", renewed));
    EXPECT_EQ(readAll("real.qnst"), renewed);
    EXPECT_TRUE(fs::is_symlink("Vornal/TK247/linked.qnst"));
    EXPECT_EQ(namesIn("Vornal/TK247"), std::vector<std::string>{"linked.qnst"});
}

// A path as long as Linux takes (4095 bytes) is replaced; one byte more is refused, as opening it
// is. A link whose text would make the path too long is refused too. Nothing else appears.
TEST_F(FileReplaceTest, PathsAtTheLengthLimit) {
    std::string folder;
    for (int i = 0; i < 20; ++i) {
        folder += std::string(200, static_cast<char>('a' + i)) + "/";
    }
    fs::create_directories(folder);
    std::string longest = folder + std::string(4095 - folder.size(), 'f');
    ASSERT_EQ(longest.size(), 4095u);
    writeAll(longest, old);
    EXPECT_TRUE(replace(longest, renewed));
    EXPECT_EQ(readAll(longest), renewed);
    EXPECT_EQ(namesIn(folder).size(), 1u);

    for (const std::string& path : {longest + "g", std::string(5000, 'x')}) {
        WriteOutcome outcome =
            writeFileContents(path.c_str(), renewed.data(), renewed.size(), kWriterWait);
        EXPECT_FALSE(outcome.written);
        EXPECT_EQ(outcome.step, WriteStep::Path);
        EXPECT_EQ(outcome.error, ENAMETOOLONG);
    }

    fs::create_symlink(std::string(4090, 'l'), "Vornal/TK247/far.qnst");
    WriteOutcome outcome =
        writeFileContents("Vornal/TK247/far.qnst", renewed.data(), renewed.size(), kWriterWait);
    EXPECT_FALSE(outcome.written);
    EXPECT_EQ(outcome.step, WriteStep::Path);
    EXPECT_EQ(namesIn("."), (std::vector<std::string>{"Vornal", std::string(200, 'a')}));
    EXPECT_EQ(namesIn("Vornal/TK247"), std::vector<std::string>{"far.qnst"});
}

// A link is resolved as text: when the link's folder and its text together pass the path limit,
// the save is refused (although the kernel, walking the link piece by piece, could open it), and
// the link is left a link.
TEST_F(FileReplaceTest, ALinkThatResolvesPastThePathLimitIsRefused) {
    writeAll("real.qnst", old);
    std::string folder;
    for (int i = 0; i < 14; ++i) {
        folder += std::string(200, static_cast<char>('a' + i)) + "/";
    }
    fs::create_directories(folder);
    std::string up;
    for (int i = 0; i < 14; ++i) {
        up += "../";
    }
    std::string text;
    for (int i = 0; i < 650; ++i) {
        text += "./";
    }
    text += up + "real.qnst";
    std::string link = folder + "link.qnst";
    fs::create_symlink(text, link);
    ASSERT_GE(folder.size() + text.size(), kPathCapacity);
    ASSERT_TRUE(std::ifstream(link).is_open());
    WriteOutcome outcome =
        writeFileContents(link.c_str(), renewed.data(), renewed.size(), kWriterWait);
    EXPECT_FALSE(outcome.written);
    EXPECT_EQ(outcome.step, WriteStep::Path);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readAll("real.qnst"), old);
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"link.qnst"});
}

// A FIFO that someone reads from opens for writing like a file, but it is no record to replace.
TEST_F(FileReplaceTest, AFifoIsLeftAsItIs) {
    ASSERT_EQ(mkfifo("Vornal/TK247/pipe.qnst", 0666), 0);
    int reader = open("Vornal/TK247/pipe.qnst", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    EXPECT_FALSE(replace("Vornal/TK247/pipe.qnst", renewed));
    close(reader);
    EXPECT_TRUE(fs::is_fifo("Vornal/TK247/pipe.qnst"));
    EXPECT_EQ(namesIn("Vornal/TK247"), std::vector<std::string>{"pipe.qnst"});
}

// A new file gets the bits a plain create gives it (0666 less the umask); a replaced one keeps
// its own.
TEST_F(FileReplaceTest, PermissionBits) {
    const struct {
        mode_t umask;
        bool exists;
        fs::perms existing;
        fs::perms expected;
    } cases[] = {
        {022, false, fs::perms::none, fs::perms(0644)},
        {077, false, fs::perms::none, fs::perms(0600)},
        {0, false, fs::perms::none, fs::perms(0666)},
        {022, true, fs::perms(0640), fs::perms(0640)},
        {077, true, fs::perms(0666), fs::perms(0666)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.umask) + (c.exists ? " over a file" : " new"));
        fs::remove("Vornal/TK247/bits.qnst");
        if (c.exists) {
            writeAll("Vornal/TK247/bits.qnst", old);
            fs::permissions("Vornal/TK247/bits.qnst", c.existing);
        }
        mode_t previous = umask(c.umask);
        EXPECT_TRUE(replace("Vornal/TK247/bits.qnst", renewed));
        umask(previous);
        EXPECT_EQ(fs::status("Vornal/TK247/bits.qnst").permissions(), c.expected);
        EXPECT_EQ(readAll("Vornal/TK247/bits.qnst"), renewed);
    }
}

// Root's save of someone else's file leaves it theirs, with all its bits, as a plain write would:
// a change of owner clears the set-user and set-group bits, which come back; a folder whose group
// new files take (set-group) doesn't give the file its group.
TEST_F(FileReplaceTest, RootKeepsTheFilesOwner) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can give a file away";
    }
    const struct {
        const char* name;
        uid_t owner;
        gid_t group;
        mode_t mode;
        bool groupFolder;
    } cases[] = {
        {"someone else's", 65534, 65534, 0644, false},
        {"someone else's, set-user and set-group", 65534, 65534, 06755, false},
        {"someone else's, of root's own group", 65534, 0, 0644, false},
        {"root's, of someone else's group", 0, 65534, 0644, false},
        {"root's, in a folder whose group new files take", 0, 0, 0644, true},
        // The new file has the folder's group already: only its owner is given.
        {"someone else's, of the group the folder gives new files", 65534, 65534, 0644, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all("Vornal/TK247");
        fs::create_directories("Vornal/TK247");
        if (c.groupFolder) {
            ASSERT_EQ(chown("Vornal/TK247", 0, 65534), 0);
            ASSERT_EQ(chmod("Vornal/TK247", 02755), 0);
        }
        writeAll("Vornal/TK247/owned.qnst", old);
        ASSERT_EQ(chown("Vornal/TK247/owned.qnst", c.owner, c.group), 0);
        ASSERT_EQ(chmod("Vornal/TK247/owned.qnst", c.mode), 0);
        EXPECT_TRUE(replace("Vornal/TK247/owned.qnst", renewed));
        EXPECT_EQ(readAll("Vornal/TK247/owned.qnst"), renewed);
        struct stat status {};
        ASSERT_EQ(stat("Vornal/TK247/owned.qnst", &status), 0);
        EXPECT_EQ(status.st_uid, c.owner);
        EXPECT_EQ(status.st_gid, c.group);
        EXPECT_EQ(status.st_mode & 07777, c.mode);
    }
}

// Within a turn every slot's file that is no longer than a record is a killed save's leftover:
// all of them go, whichever slots they were left in, and the file is replaced in one step.
TEST_F(FileReplaceTest, LeftoversInEverySlotAreCleared) {
    const std::string target = "Vornal/TK247/Left.qnst";
    writeAll(target, old);
    for (unsigned slot = 0; slot < kTemporarySlots; ++slot) {
        char temporary[kPathCapacity];
        ASSERT_TRUE(temporaryPath(target.c_str(), slot, temporary));
        writeAll(temporary, pattern(static_cast<char>(slot), slot % 2 == 0 ? 0 : 80));
    }
    WriteOutcome outcome =
        writeFileContents(target.c_str(), renewed.data(), renewed.size(), kWriterWait);
    EXPECT_TRUE(outcome.written);
    EXPECT_FALSE(outcome.inPlace);
    EXPECT_EQ(readAll(target), renewed);
    EXPECT_EQ(namesIn("Vornal/TK247"), std::vector<std::string>{"Left.qnst"});
}

// With every slot taken by a file that is no leftover (longer than a record: no writer's), the
// replace can't be made: the file is written in place, and those files are left as they are.
TEST_F(FileReplaceTest, EverySlotTakenByAFileThatIsNoLeftover) {
    const std::string target = "Vornal/TK247/Busy.qnst";
    writeAll(target, old);
    for (unsigned slot = 0; slot < kTemporarySlots; ++slot) {
        char temporary[kPathCapacity];
        ASSERT_TRUE(temporaryPath(target.c_str(), slot, temporary));
        writeAll(temporary, pattern(static_cast<char>(slot), 81));
    }
    struct stat before {};
    ASSERT_EQ(stat(target.c_str(), &before), 0);
    WriteOutcome outcome =
        writeFileContents(target.c_str(), renewed.data(), renewed.size(), kWriterWait);
    EXPECT_TRUE(outcome.written);
    EXPECT_TRUE(outcome.inPlace);
    EXPECT_EQ(outcome.replaceStep, WriteStep::SlotsBusy);
    EXPECT_EQ(outcome.replaceError, 0);
    struct stat after {};
    ASSERT_EQ(stat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(readAll(target), renewed);
    EXPECT_EQ(namesIn("Vornal/TK247").size(), kTemporarySlots + 1);
    for (unsigned slot = 0; slot < kTemporarySlots; ++slot) {
        char temporary[kPathCapacity];
        ASSERT_TRUE(temporaryPath(target.c_str(), slot, temporary));
        EXPECT_EQ(readAll(temporary), pattern(static_cast<char>(slot), 81)) << temporary;
    }

    // One slot free again: the save takes it.
    char last[kPathCapacity];
    ASSERT_TRUE(temporaryPath(target.c_str(), kTemporarySlots - 1, last));
    fs::remove(last);
    outcome = writeFileContents(target.c_str(), old.data(), old.size(), kWriterWait);
    EXPECT_TRUE(outcome.written);
    EXPECT_FALSE(outcome.inPlace);
    EXPECT_EQ(readAll(target), old);
    EXPECT_EQ(namesIn("Vornal/TK247").size(), kTemporarySlots);
}

}  // namespace
