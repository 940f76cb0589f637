// Something at the state file's path that is no regular file, with the module's code linked in,
// in a fresh working folder. A FIFO that nobody writes would hold an open for reading until a
// writer came, one that a writer holds open would hold the read, and a device such as the zero
// device never ends: each is refused at once, as a folder and a socket are. The restore applies
// its defaults and the save leaves the thing as it is. Every one of them is the test's own: the
// device is a node it makes in its working folder, never one of the machine's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "host/panel_host.h"
#include "module/exported_records.h"
#include "registry/cockpit_variables.h"
#include "state_file/state_file.h"
#include "state_format/record_file.h"
#include "working_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr char kStatePath[] = "Vornal/TK247/TK-247 Test.qnst";
// The test's own character device, outside the state folder, for the link to point at.
constexpr char kOwnDevice[] = "zero-device";
constexpr char kLinkToOwnDevice[] = "../../zero-device";

enum class NotAFile { Fifo, FifoAWriterHolds, Folder, Socket, Device, LinkToADevice };

// A character device with the zero device's numbers (1, 5): a read of it never ends. Made by the
// test, in its own folder, so that a save that wrongly replaced it would replace the test's node.
bool makeDevice(const char* path) {
    return mknod(path, S_IFCHR | 0666, makedev(1, 5)) == 0;
}

// Makes it at `path`; the descriptor that holds it open (or -1) is the caller's to close, -2 when
// it could not be made.
int makeAt(const char* path, NotAFile kind) {
    switch (kind) {
        case NotAFile::Fifo:
            return mkfifo(path, 0666) == 0 ? -1 : -2;
        case NotAFile::FifoAWriterHolds:
            return mkfifo(path, 0666) == 0 ? open(path, O_RDWR | O_CLOEXEC) : -2;
        case NotAFile::Folder:
            return fs::create_directory(path) ? -1 : -2;
        case NotAFile::Socket: {
            int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
            return bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ? fd : -2;
        }
        case NotAFile::Device:
            return makeDevice(path) ? -1 : -2;
        case NotAFile::LinkToADevice:
            return makeDevice(kOwnDevice) && symlink(kLinkToOwnDevice, path) == 0 ? -1 : -2;
    }
    return -2;
}

// Why the test's own device can't be had here, or empty when it can: mknod is refused without
// the privilege for it, and a file system mounted without devices (nodev) won't open one.
std::string noOwnDevice() {
    const char probe[] = "device-probe";
    if (!makeDevice(probe)) {
        return std::string("mknod of a character device is refused here: ") + std::strerror(errno);
    }
    int fd = open(probe, O_RDONLY | O_CLOEXEC);
    int error = errno;
    unlink(probe);
    if (fd < 0) {
        return std::string("a device made here can't be opened (a nodev mount?): ") +
               std::strerror(error);
    }
    close(fd);
    return {};
}

class NotAFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ImportTable.serviceTable = host.serviceTable();
        registerCockpitVariables();
        resolveCockpitReferences();
        host.setTitle("TK-247 Test");
        // A read that waits is this test's failure, not a test that never ends.
        std::signal(SIGALRM, [](int) {
            const char message[] = "\nFAILED: the state file's read waited on what is no file\n";
            [[maybe_unused]] ssize_t written = write(2, message, sizeof message - 1);
            _exit(1);
        });
    }

    void TearDown() override {
        std::signal(SIGALRM, SIG_DFL);
        ImportTable.serviceTable = nullptr;
    }

    // The read, the restore and the save, over the thing at the state file's path: refused at
    // once, defaults restored, and the thing (and what a link at the path leads to) as it was.
    void expectRefusedAtOnce(const char* name, NotAFile kind) {
        SCOPED_TRACE(name);
        fs::remove_all(kStatePath);
        fs::remove(kOwnDevice);
        int holder = makeAt(kStatePath, kind);
        ASSERT_NE(holder, -2) << std::strerror(errno);
        fs::file_type before = fs::symlink_status(kStatePath).type();
        fs::file_type reached = fs::status(kStatePath).type();
        alarm(10);
        char bytes[80];
        std::size_t count = 0;
        EXPECT_EQ(readFileStart(kStatePath, bytes, sizeof bytes, count), FileRead::Refused);
        host.setNamedValue("cap10", 7.0);
        restoreCockpitState(readAircraftTitle(), true);
        EXPECT_EQ(host.namedValue("cap10"), 1.0);
        saveCockpitState(readAircraftTitle());
        alarm(0);
        EXPECT_EQ(fs::symlink_status(kStatePath).type(), before);
        EXPECT_EQ(fs::status(kStatePath).type(), reached);
        EXPECT_EQ(namesIn("Vornal/TK247"), std::vector<std::string>{"TK-247 Test.qnst"});
        if (holder >= 0) {
            close(holder);
        }
    }

    WorkingFolder workingFolder{"state-not-a-file-test"};
    PanelHost host;
};

TEST_F(NotAFileTest, FifosFoldersAndSocketsAreRefusedAtOnce) {
    expectRefusedAtOnce("a FIFO", NotAFile::Fifo);
    expectRefusedAtOnce("a FIFO a writer holds open", NotAFile::FifoAWriterHolds);
    expectRefusedAtOnce("a folder", NotAFile::Folder);
    expectRefusedAtOnce("a socket", NotAFile::Socket);
}

TEST_F(NotAFileTest, ADeviceAndALinkToOneAreRefusedAtOnce) {
    std::string why = noOwnDevice();
    if (!why.empty()) {
        GTEST_SKIP() << "SKIPPED: the test's own device: " << why;
    }
    expectRefusedAtOnce("a device", NotAFile::Device);
    expectRefusedAtOnce("a link to a device", NotAFile::LinkToADevice);
    EXPECT_EQ(fs::status(kOwnDevice).type(), fs::file_type::character);
}

}  // namespace
