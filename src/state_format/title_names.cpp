#include "state_format/title_names.h"

#include <cstddef>
#include <cstring>

namespace {

const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
const char* const kPorts[] = {"COM", "LPT"};

// Every byte Windows forbids in a name, looked up at once: the control characters and
// < > : " / \ | ? *.
struct ByteSet {
    bool holds[256];
};

constexpr ByteSet forbiddenBytes() {
    ByteSet set{};
    for (int c = 0; c < 32; ++c) {
        set.holds[c] = true;
    }
    for (char c : "<>:\"/\\|?*") {
        set.holds[static_cast<unsigned char>(c)] = true;
    }
    return set;
}

constexpr ByteSet kForbiddenInAName = forbiddenBytes();

bool forbiddenInAName(char c) {
    return kForbiddenInAName.holds[static_cast<unsigned char>(c)];
}

// Windows compares device names as ASCII, in either case.
char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool sameLetters(const char* name, std::size_t length, const char* device) {
    if (length != std::strlen(device)) {
        return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
        if (upper(name[i]) != device[i]) {
            return false;
        }
    }
    return true;
}

// Windows numbers its ports from 1: COM0 and LPT0 are ordinary files. Windows-1252's superscripts
// one, two and three count as digits of a port's number.
bool portDigit(char c) {
    return (c >= '1' && c <= '9') || c == '\xB9' || c == '\xB2' || c == '\xB3';
}

// The length of the device name that the title starts with, or 0 when it names none.
std::size_t deviceNameLength(const char* title) {
    std::size_t length = std::strcspn(title, ".");
    while (length > 0 && title[length - 1] == ' ') {
        --length;
    }
    for (const char* device : kDevices) {
        if (sameLetters(title, length, device)) {
            return length;
        }
    }
    for (const char* port : kPorts) {
        if (length == 4 && sameLetters(title, 3, port) && portDigit(title[3])) {
            return length;
        }
    }
    return 0;
}

}  // namespace

bool titleNamesAFile(const char* title) {
    return titleRule(title).refusal == TitleRefusal::None;
}

TitleRule titleRule(const char* title) {
    for (const char* c = title; *c != '\0'; ++c) {
        if (forbiddenInAName(*c)) {
            return {TitleRefusal::ForbiddenCharacter, static_cast<std::size_t>(c - title)};
        }
    }
    std::size_t device = deviceNameLength(title);
    return device > 0 ? TitleRule{TitleRefusal::DeviceName, device}
                      : TitleRule{TitleRefusal::None, 0};
}

bool nameIsADevice(const char* name) {
    return deviceNameLength(name) > 0;
}
