#include "state_format/temporary_names.h"

#include <algorithm>
#include <cstring>

namespace {

// Lower case only, so that no two slots are one name where names are case-blind (Windows).
const char kSlotCharacters[] = "0123456789abcdefghijklmnopqrstuvwxyz";
static_assert(sizeof kSlotCharacters - 1 == kTemporarySlots, "one character a slot");

// What ends a folder in a path, told by comparing: the test runs once a character of every path.
bool isSeparator(char c) {
#if defined(_WIN32)
    return c == '\\' || c == '/' || c == ':';
#else
    return c == '/';
#endif
}

// Outside the slot characters, and allowed in a name on Windows.
constexpr char kLockCharacter = '~';
constexpr char kSpentLockCharacter = '!';

}  // namespace

std::size_t folderLength(const char* path) {
    std::size_t length = 0;
    for (std::size_t i = 0; path[i] != '\0'; ++i) {
        if (isSeparator(path[i])) {
            length = i + 1;
        }
    }
    return length;
}

bool pathInFolder(const char* folder, std::size_t length, const char* name,
                  char (&out)[kPathCapacity]) {
    std::size_t nameLength = std::strlen(name);
    if (length + nameLength >= sizeof out) {
        return false;
    }
    std::memcpy(out, folder, length);
    std::memcpy(out + length, name, nameLength + 1);
    return true;
}

namespace {

// `~`, the name without its last two characters, and `last`, beside `target`; false when that
// is too long a path or `target`'s own name.
bool nameBeside(const char* target, char last, char (&out)[kPathCapacity]) {
    std::size_t folder = folderLength(target);
    std::size_t nameLength = std::strlen(target + folder);
    std::size_t kept = nameLength - std::min<std::size_t>(nameLength, 2);
    // `~`, the kept characters, the last character and the terminating zero.
    if (folder + kept + 3 > sizeof out) {
        return false;
    }
    char* next = out;
    std::memcpy(next, target, folder);
    next += folder;
    *next++ = '~';
    std::memcpy(next, target + folder, kept);
    next += kept;
    *next++ = last;
    *next = '\0';
    return std::strcmp(out, target) != 0;
}

}  // namespace

bool temporaryPath(const char* target, unsigned slot, char (&out)[kPathCapacity]) {
    return slot < kTemporarySlots && nameBeside(target, kSlotCharacters[slot], out);
}

bool lockPath(const char* target, char (&out)[kPathCapacity]) {
    return nameBeside(target, kLockCharacter, out);
}

bool spentLockPath(const char* target, char (&out)[kPathCapacity]) {
    return nameBeside(target, kSpentLockCharacter, out);
}
