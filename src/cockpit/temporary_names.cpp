/*
 * Builds the names of temporary files beside a target and recognises them again. nextTemporaryPath
 * splits the target with folderLength and adds the process id and a running count; isTemporaryOf
 * parses that same pattern, so the two must change together. Functions that fill `out` return
 * false when the text and its terminating zero don't fit.
 */
#include "cockpit/temporary_names.h"

#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

unsigned temporaryCounter = 0;

bool isSeparator(char c) {
#if defined(_WIN32)
    return c == '\\' || c == '/' || c == ':';
#else
    return c == '/';
#endif
}

bool sameName(const char* a, const char* b, std::size_t length) {
#if defined(_WIN32)
    return _strnicmp(a, b, length) == 0;
#else
    return std::strncmp(a, b, length) == 0;
#endif
}

const char* skipDigits(const char* text) {
    const char* start = text;
    while (*text >= '0' && *text <= '9') {
        ++text;
    }
    return text == start ? nullptr : text;
}

unsigned long processId() {
#if defined(_WIN32)
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(getpid());
#endif
}

}  // namespace

std::size_t folderLength(const char* path) {
    std::size_t length = 0;
    for (std::size_t i = 0; path[i] != '\0'; ++i) {
        if (isSeparator(path[i])) {
            // The last separator wins: `/a/b.txt` gives 3, a bare `b.txt` gives 0.
            length = i + 1;
        }
    }
    return length;
}

bool copyPath(const char* path, char (&out)[kPathCapacity]) {
    std::size_t length = std::strlen(path);
    if (length >= sizeof out) {
        return false;
    }
    std::memcpy(out, path, length + 1);
    return true;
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

bool nextTemporaryPath(const char* target, char (&out)[kPathCapacity]) {
    std::size_t folder = folderLength(target);
    // For `/d/A`, process 7 and count 0 this gives `/d/~A.7.0.tmp`. The count moves on even when
    // the name doesn't fit.
    int length = std::snprintf(out, sizeof out, "%.*s~%s.%lu.%u.tmp", static_cast<int>(folder),
                               target, target + folder, processId(), temporaryCounter++);
    return length > 0 && static_cast<std::size_t>(length) < sizeof out;
}

bool isTemporaryOf(const char* entry, const char* base) {
    std::size_t baseLength = std::strlen(base);
    // The base must match first: that proves the entry long enough to read the character after it.
    if (entry[0] != '~' || !sameName(entry + 1, base, baseLength) || entry[1 + baseLength] != '.') {
        return false;
    }
    const char* rest = skipDigits(entry + 2 + baseLength);
    if (rest == nullptr || *rest != '.') {
        return false;
    }
    rest = skipDigits(rest + 1);
    // The size counts the terminating zero, so the name must end here: against base `A`,
    // `~A.1.7.0.tmp` leaves `.0.tmp` and is refused.
    return rest != nullptr && sameName(rest, ".tmp", sizeof ".tmp");
}
