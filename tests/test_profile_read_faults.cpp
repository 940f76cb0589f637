// The stand-in's settings-file reader when the file's read fails part way: what it read before is
// no file's text, so the default is answered, as for a file that can't be read at all. Linked with
// the file functions wrapped (save_call_interposer.h), which make the read fail.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "platform/profile_file.h"
#include "save_call_interposer.h"
#include "working_folder.h"

namespace {

TEST(ProfileReadFaultsTest, AReadThatFailsPartWayAnswersTheDefault) {
    WorkingFolder folder("qn-profile-faults");
    // The first read gives the whole line of the key; the next one fails.
    const std::string line = "[Trim]\r\nbutton=joystick:0:button:3\r\n";
    std::ofstream("settings.ini", std::ios::binary) << line << std::string(200, ';') << "\r\n";
    const struct {
        const char* name;
        std::size_t failAt;  // the recorded call that fails
        const char* answer;
    } cases[] = {
        {"nothing fails", 0, "joystick:0:button:3"},
        {"the open fails", 1, "none"},
        {"the first read fails", 3, "none"},
        {"the second read fails", 4, "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char value[64] = {};
        interposer = Interposer{};
        interposer.readLimit = line.size();
        interposer.failAt = c.failAt;
        interposer.recording = true;
        GetPrivateProfileStringA("Trim", "button", "none", value, sizeof value, "settings.ini");
        interposer.recording = false;
        EXPECT_STREQ(value, c.answer);
        if (c.failAt == 0) {
            // The calls the cases count on: the open, the look at what it opened, then the reads.
            ASSERT_GE(interposer.calls.size(), 4u);
            EXPECT_EQ(interposer.calls[0], "open");
            EXPECT_EQ(interposer.calls[1], "fstat");
            EXPECT_EQ(interposer.calls[2], "read");
            EXPECT_EQ(interposer.calls[3], "read");
        }
    }
    interposer = Interposer{};
}

}  // namespace
