#include "cockpit/record_file.h"

#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

const char kTemporaryName[] = "~qnst-save.tmp";

bool isSeparator(char c) {
#if defined(_WIN32)
    return c == '\\' || c == '/' || c == ':';
#else
    return c == '/';
#endif
}

// Written data must reach the disk before the temporary file replaces the old one, or a crash
// of the machine could leave an empty file behind the new name.
bool flushToDisk(std::FILE* file) {
    if (std::fflush(file) != 0) {
        return false;
    }
#if defined(_WIN32)
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0;
#endif
}

bool replaceWith(const char* temporary, const char* path) {
#if defined(_WIN32)
    return MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    return std::rename(temporary, path) == 0;
#endif
}

}  // namespace

bool readFileStart(const char* path, void* bytes, std::size_t size, std::size_t& count) {
    count = 0;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return false;
    }
    count = std::fread(bytes, 1, size, file);
    std::fclose(file);
    return true;
}

bool temporaryPathBeside(const char* path, char* temporary, std::size_t capacity) {
    std::size_t folderLength = 0;
    for (std::size_t i = 0; path[i] != '\0'; ++i) {
        if (isSeparator(path[i])) {
            folderLength = i + 1;
        }
    }
    if (folderLength + sizeof kTemporaryName > capacity) {
        return false;
    }
    std::memcpy(temporary, path, folderLength);
    std::memcpy(temporary + folderLength, kTemporaryName, sizeof kTemporaryName);
    return true;
}

bool replaceFileContents(const char* path, const void* bytes, std::size_t size) {
    char temporary[300];
    if (!temporaryPathBeside(path, temporary, sizeof temporary)) {
        return false;
    }
    std::FILE* file = std::fopen(temporary, "wb");
    if (file == nullptr) {
        return false;
    }
    bool written = std::fwrite(bytes, 1, size, file) == size && flushToDisk(file);
    bool closed = std::fclose(file) == 0;
    if (written && closed && replaceWith(temporary, path)) {
        return true;
    }
    std::remove(temporary);
    return false;
}
