// The settings file's reader on a table of profile files: the same cases, with the same results,
// against the native stand-in and against kernel32's own under Wine. Each case writes its file
// into the working folder's state folder and reads it by a relative path with backslashes, as the
// module does. Prints one line a case; exits 1 when any case differs from its expectation. A case
// needing what a Windows program can't make (a FIFO, a device) reads a path that check_profiles.sh
// made. Where it could make no device of its own, QN_NO_OWN_DEVICE says why, and the device's case
// is skipped.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "host/quoted_text.h"
#include "platform/profile_file.h"

namespace {

using namespace std::string_literals;

// In the order a row reads, padding or not.
struct ProfileCase {  // NOLINT(clang-analyzer-optin.performance.Padding)
    const char* name;
    std::optional<std::string> content;  // nothing: no file
    const char* section;
    const char* key;
    const char* defaultValue;
    uint32_t size;
    const char* expected;
    // A path the runner made beforehand, in place of the case's own file.
    const char* madeBeforehand = nullptr;
    bool noBuffer = false;  // a null buffer, of `size`
};

// A settings file of exactly `size` bytes, its device's value the last byte: the reader must read
// past its first chunk to the end.
std::string longFile(std::size_t size) {
    std::string head = "[Controls]\r\n;";
    std::string tail = "\r\ndevice=5";
    return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

// ASCII text as UTF-16 with its byte-order mark.
std::string utf16(const std::string& ascii, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : ascii) {
        bytes += bigEndian ? "\0"s + c : c + "\0"s;
    }
    return bytes;
}

const ProfileCase kCases[] = {
    {"no file", std::nullopt, "Controls", "device", "0", 4, "0"},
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
    {"a long default is cut too", std::nullopt, "Controls", "button", "98765", 4, "987"},
    {"a quoted value loses its quotes", "[Controls]\r\nbutton=\"4\"\r\n", "Controls", "button", "0",
     4, "4"},
    {"the default loses only its trailing blanks", std::nullopt, "Controls", "button", " 5 ", 4,
     " 5"},
    {"the first of two keys", "[Controls]\r\nbutton=1\r\nbutton=2\r\n", "Controls", "button", "0",
     4, "1"},
    {"a UTF-8 byte-order mark", "\xEF\xBB\xBF[Controls]\r\ndevice=5\r\n", "Controls", "device", "0",
     4, "5"},
    {"UTF-16 with its byte-order mark", utf16("[Controls]\r\ndevice=5\r\n", false), "Controls",
     "device", "0", 4, "5"},
    {"UTF-16 big-endian, its mark first", utf16("[Controls]\r\ndevice=5\r\n", true), "Controls",
     "device", "0", 4, "5"},
    {"UTF-8 past the code page", "\xEF\xBB\xBF[Controls]\r\ndevice=\xC4\x80\xE4\xB8\xAD\xC3(\r\n",
     "Controls", "device", "0", 4, "A??"},
    {"past the basic plane, two units each",
     "\xEF\xBB\xBF[Controls]\r\ndevice=\xF0\x90\x80\x80"
     "\xF4\x8F\xBF\xBF\r\n",
     "Controls", "device", "0", 8, "????"},
    {"forms Unicode forbids are no characters",
     "\xEF\xBB\xBF[Controls]\r\ndevice=\xF0\x8F\xBF\xBF"
     "\xF4\x90\x80\x80\r\n",
     "Controls", "device", "0", 8, "??????"},
    {"a character cut by the end takes the rest", "\xEF\xBB\xBF[Controls]\r\ndevice=5\xE1\x41",
     "Controls", "device", "0", 8, "5?"},
    {"carriage returns alone", "[Controls]\rbutton=6\rdevice=5\r", "Controls", "device", "0", 4,
     "5"},
    {"a NUL ends a value",
     "[Controls]\r\ndevice=5\0"
     "7\r\n"s,
     "Controls", "device", "0", 4, "5"},
    {"a NUL ends a key's name", "[Controls]\r\ndevice\0x=5\r\n"s, "Controls", "device", "0", 4,
     "5"},
    {"form feeds, vertical tabs, 0x1A are blanks",
     "[\fControls\v]\r\n\vdevice\f=\x1A"
     "5\f\r\n",
     "Controls", "device", "0", 4, "5"},
    {"a no-break space is no blank",
     "[Controls]\r\ndevice=\xA0"
     "5\r\n",
     "Controls", "device", "0", 4,
     "\xA0"
     "5"},
    {"the section ends at the last ]", "[Controls]]\r\ndevice=5\r\n", "Controls", "device", "0", 4,
     "0"},
    {"a ] inside the section's name", "[Con]trols]\r\ndevice=5\r\n", "Con]trols", "device", "0", 4,
     "5"},
    {"a [ without ] heads no section", "[Controls]\r\n[Other\r\ndevice=5\r\n", "Controls", "device",
     "0", 4, "5"},
    {"only the first section of a name", "[Controls]\r\nbutton=1\r\n[Controls]\r\ndevice=5\r\n",
     "Controls", "device", "0", 4, "0"},
    {"a key without = hides a later one", "[Controls]\r\ndevice\r\ndevice=5\r\n", "Controls",
     "device", "0", 4, "0"},
    {"keys before any section", "device=5\r\n[Controls]\r\ndevice=6\r\n", "", "device", "0", 4,
     "5"},
    {"the names asked for are trimmed", "[Controls]\r\ndevice=5\r\n", " Controls\t", "device ", "0",
     4, "5"},
    {"inner quotes are kept", "[Controls]\r\ndevice=\"1\"2\"\r\n", "Controls", "device", "0", 8,
     "1\"2"},
    {"single quotes go too", "[Controls]\r\ndevice='5'\r\n", "Controls", "device", "0", 4, "5"},
    {"two quotes alone are an empty value", "[Controls]\r\ndevice=\"\"\r\n", "Controls", "device",
     "0", 4, ""},
    {"the code page's bytes past 7F kept", "[Controls]\r\ndevice=\x80\x8A\x9F\xA0\xFF\r\n",
     "Controls", "device", "0", 8, "\x80\x8A\x9F\xA0\xFF"},
    {"unmatched quotes stay", "[Controls]\r\ndevice=\"5'\r\n", "Controls", "device", "0", 4,
     "\"5'"},
    {"quoted, room for its text alone", "[Controls]\r\nbutton=\"123\"\r\n", "Controls", "button",
     "0", 4, "12"},
    {"a quoted default loses its quotes", std::nullopt, "Controls", "device", "\"7\"", 4, "7"},
    {"a default of spaces keeps one", std::nullopt, "Controls", "device", "   ", 4, " "},
    {"a folder at the path is no file", std::nullopt, "Controls", "device", "0", 4, "0", "folder"},
    {"a FIFO at the path is no file, at once", std::nullopt, "Controls", "device", "0", 4, "0",
     "fifo"},
    {"a device at the path is no file, at once", std::nullopt, "Controls", "device", "0", 4, "0",
     "device"},
    {"case at the ends of the alphabet", "[zA]\r\nAz=5\r\n", "Za", "aZ", "0", 4, "5"},
    {"a file read to its last byte", longFile(4097), "Controls", "device", "0", 4, "5"},
    {"a zero-byte buffer is left alone", "[Controls]\r\ndevice=5\r\n", "Controls", "device", "0", 0,
     ""},
    {"no buffer", "[Controls]\r\ndevice=5\r\n", "Controls", "device", "0", 4, "", nullptr, true},
};

}  // namespace

int main() {
    std::filesystem::create_directories("Vornal/TK247");
    int failures = 0;
    int skipped = 0;
    int number = 0;
    for (const ProfileCase& profile : kCases) {
        std::string file = "case" + std::to_string(++number) + ".ini";
        file = profile.madeBeforehand != nullptr ? profile.madeBeforehand : file;
        const char* noDevice = std::getenv("QN_NO_OWN_DEVICE");
        if (file == "device" && noDevice != nullptr) {
            std::printf("%-42s SKIPPED: %s\n", profile.name, noDevice);
            ++skipped;
            continue;
        }
        if (profile.content) {
            std::ofstream("Vornal/TK247/" + file, std::ios::binary) << *profile.content;
        }
        char returned[16];
        std::memset(returned, 'x', sizeof returned);
        std::string path = "Vornal\\TK247\\" + file;
        uint32_t count = GetPrivateProfileStringA(
            profile.section, profile.key, profile.defaultValue,
            profile.noBuffer ? nullptr : returned, profile.size, path.c_str());
        // Nothing written but `size` bytes: without room for the zero, not even that.
        bool written =
            std::strcmp(returned, profile.expected) == 0 && returned[profile.size] == 'x';
        bool untouched = returned[0] == 'x';
        bool held = count == std::strlen(profile.expected) &&
                    (profile.size == 0 || profile.noBuffer ? untouched : written);
        returned[sizeof returned - 1] = '\0';
        failures += held ? 0 : 1;
        std::printf("%-42s %-8s returned %u  %s\n", profile.name, quoted(returned).c_str(), count,
                    held ? "ok" : ("FAILED, expected " + quoted(profile.expected)).c_str());
    }
    std::printf("%d of %zu cases failed", failures, sizeof kCases / sizeof kCases[0]);
    if (skipped > 0) {
        std::printf(", %d skipped", skipped);
    }
    std::printf("\n");
    return failures == 0 ? 0 : 1;
}
