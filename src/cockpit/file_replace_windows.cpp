// The Windows side of the one-step replace: the writer's hold on its temporary file is an open
// handle that shares no deletion.
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>

#include "cockpit/file_replace.h"

namespace {

constexpr unsigned kCreateAttempts = 8;

enum class Existing { None, Writable, Refused };

// Opened for writing without truncating, as a plain write would open it: a read-only file or a
// folder refuses. The read-only mark is asked for as well: Wine, run by root, maps a file without
// write permission to it but would still open the file for writing.
Existing probeForWriting(const char* path) {
    DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return Existing::Refused;
    }
    int fd = _open(path, _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        return errno == ENOENT ? Existing::None : Existing::Refused;
    }
    _close(fd);
    return Existing::Writable;
}

void sweepLeftovers(const char* target) {
    std::size_t folder = folderLength(target);
    char pattern[kPathCapacity];
    int length = std::snprintf(pattern, sizeof pattern, "%.*s~%s.*.tmp", static_cast<int>(folder),
                               target, target + folder);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof pattern) {
        return;
    }
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        char candidate[kPathCapacity];
        // Deleting fails with a sharing violation while the file's writer still holds it.
        if (isTemporaryOf(found.cFileName, target + folder) &&
            pathInFolder(target, folder, found.cFileName, candidate)) {
            DeleteFileA(candidate);
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

int createTemporary(const char* target, char (&temporary)[kPathCapacity]) {
    for (unsigned attempt = 0; attempt < kCreateAttempts; ++attempt) {
        if (!nextTemporaryPath(target, temporary)) {
            return -1;
        }
        // Writes denied to others, deletion not shared: the handle is the writer's hold.
        int fd = _sopen(temporary, _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _SH_DENYWR,
                        _S_IREAD | _S_IWRITE);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

bool writeAll(int fd, const void* bytes, std::size_t size) {
    const char* next = static_cast<const char*>(bytes);
    while (size > 0) {
        int written = _write(fd, next, static_cast<unsigned>(size));
        if (written <= 0) {
            return false;
        }
        next += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool writeAndReplace(const char* temporary, int fd, const char* target, const void* bytes,
                     std::size_t size) {
    // Written data must reach the disk before the temporary file replaces the old one, or a
    // crash of the machine could leave an empty file behind the old name.
    bool written = writeAll(fd, bytes, size) && _commit(fd) == 0;
    // A file open in this process can't be renamed: the hold ends here.
    bool closed = _close(fd) == 0;
    if (written && closed &&
        MoveFileExA(temporary, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
        return true;
    }
    DeleteFileA(temporary);
    return false;
}

}  // namespace

bool resolveLinks(const char* path, char (&resolved)[kPathCapacity]) {
    return copyPath(path, resolved);
}

bool replaceResolved(const char* target, const void* bytes, std::size_t size) {
    if (probeForWriting(target) == Existing::Refused) {
        return false;
    }
    sweepLeftovers(target);
    char temporary[kPathCapacity];
    int fd = createTemporary(target, temporary);
    if (fd < 0) {
        return false;
    }
    return writeAndReplace(temporary, fd, target, bytes, size);
}
