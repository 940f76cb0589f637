// The settings file's reader on a table of profile files: the same cases, with the same results,
// against the native stand-in and against kernel32's own under Wine. Each case writes its file
// into the working folder's state folder and reads it by a relative path with backslashes, as the
// module does. Prints one line a case; exits 1 when any case differs from its expectation.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/quoted_text.h"
#include "platform/profile_file.h"

namespace {

struct ProfileCase {
    const char* name;
    const char* content;  // null: no file
    const char* section;
    const char* key;
    const char* defaultValue;
    uint32_t size;
    const char* expected;
};

const ProfileCase kCases[] = {
    {"no file", nullptr, "Controls", "device", "0", 4, "0"},
    {"device and button", "[Controls]\r\ndevice=1\r\nbutton=12\r\n", "Controls", "button", "0", 4,
     "12"},
    {"four characters keep three", "[Controls]\r\nbutton=1234\r\n", "Controls", "button", "0", 4,
     "123"},
    {"odd spacing and case", "  [CONTROLS]  \r\n\t DeViCe   =   2  \r\n", "Controls", "device", "0",
     4, "2"},
    {"missing key", "[Controls]\r\ndevice=1\r\n", "Controls", "button", "0", 4, "0"},
    {"missing section", "[Other]\r\nbutton=5\r\n", "Controls", "button", "0", 4, "0"},
    {"the first matching section", "[Controls]\r\nbutton=6\r\n[Other]\r\nbutton=7\r\n", "Controls",
     "button", "0", 4, "6"},
    {"comment lines", "[Controls]\r\n;button=9\r\nbutton=3\r\n", "Controls", "button", "0", 4, "3"},
    {"an empty value is a value", "[Controls]\r\nbutton=\r\n", "Controls", "button", "0", 4, ""},
    {"line feeds alone", "[Controls]\nbutton=8\n", "Controls", "button", "0", 4, "8"},
    {"no line end at the end", "[Controls]\r\nbutton=11", "Controls", "button", "0", 4, "11"},
    {"a one-byte buffer", "[Controls]\r\nbutton=12\r\n", "Controls", "button", "0", 1, ""},
    {"a long default is cut too", nullptr, "Controls", "button", "98765", 4, "987"},
    {"a quoted value loses its quotes", "[Controls]\r\nbutton=\"4\"\r\n", "Controls", "button", "0",
     4, "4"},
    {"the default loses only its trailing blanks", nullptr, "Controls", "button", " 5 ", 4, " 5"},
    {"the first of two keys", "[Controls]\r\nbutton=1\r\nbutton=2\r\n", "Controls", "button", "0",
     4, "1"},
};

}  // namespace

int main() {
    std::filesystem::create_directories("Vornal/TK247");
    int failures = 0;
    int number = 0;
    for (const ProfileCase& profile : kCases) {
        std::string file = "case" + std::to_string(++number) + ".ini";
        if (profile.content != nullptr) {
            std::ofstream("Vornal/TK247/" + file, std::ios::binary) << profile.content;
        }
        char returned[16];
        std::memset(returned, 'x', sizeof returned);
        std::string path = "Vornal\\TK247\\" + file;
        uint32_t count =
            GetPrivateProfileStringA(profile.section, profile.key, profile.defaultValue, returned,
                                     profile.size, path.c_str());
        bool held = std::strcmp(returned, profile.expected) == 0 &&
                    count == std::strlen(profile.expected) && returned[profile.size] == 'x';
        failures += held ? 0 : 1;
        std::printf("%-28s %-8s returned %u  %s\n", profile.name, quoted(returned).c_str(), count,
                    held ? "ok" : ("FAILED, expected " + quoted(profile.expected)).c_str());
    }
    std::printf("%d of %zu cases failed\n", failures, sizeof kCases / sizeof kCases[0]);
    return failures == 0 ? 0 : 1;
}
