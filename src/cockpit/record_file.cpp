#include "cockpit/record_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// Every writer's temporary file is its own: `~NAME.PID.N.tmp` beside the file NAME, created
// exclusively, so that no two writers (the module, qnst, two saves of two aircraft) ever write
// into one temporary file and rename each other's bytes over their files. A writer holds its
// temporary file while it has any use for it: on Linux with a lock, on Windows with an open handle
// that doesn't share deletion. Before a save, the writer removes the temporary files of the same
// file that nobody holds, which a killed save leaves behind: so they neither block a later save
// nor pile up. A writer whose temporary file is swept away in the moment before it takes hold
// of it (Linux), or after it lets go of it to rename it (Windows), finds the name gone and fails
// without writing; since nobody else ever creates its name, it never renames bytes not its own.

namespace {

constexpr std::size_t kPathCapacity = 4096;  // bytes, the terminating zero included
constexpr unsigned kCreateAttempts = 8;

unsigned temporaryCounter = 0;

bool isSeparator(char c) {
#if defined(_WIN32)
    return c == '\\' || c == '/' || c == ':';
#else
    return c == '/';
#endif
}

// The length of the path's folder part, its last separator included.
std::size_t folderLength(const char* path) {
    std::size_t length = 0;
    for (std::size_t i = 0; path[i] != '\0'; ++i) {
        if (isSeparator(path[i])) {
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

// True for exactly the names `~BASE.PID.N.tmp`: the two numbers keep the temporary files of
// `A` apart from those of `A.1`, whose names have one more dot.
bool isTemporaryOf(const char* entry, const char* base) {
    std::size_t baseLength = std::strlen(base);
    if (entry[0] != '~' || !sameName(entry + 1, base, baseLength) || entry[1 + baseLength] != '.') {
        return false;
    }
    const char* rest = skipDigits(entry + 2 + baseLength);
    if (rest == nullptr || *rest != '.') {
        return false;
    }
    rest = skipDigits(rest + 1);
    return rest != nullptr && sameName(rest, ".tmp", sizeof ".tmp");
}

unsigned long processId() {
#if defined(_WIN32)
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(getpid());
#endif
}

bool temporaryPath(const char* target, unsigned counter, char (&out)[kPathCapacity]) {
    std::size_t folder = folderLength(target);
    int length = std::snprintf(out, sizeof out, "%.*s~%s.%lu.%u.tmp", static_cast<int>(folder),
                               target, target + folder, processId(), counter);
    return length > 0 && static_cast<std::size_t>(length) < sizeof out;
}

// `folder` + `name`, the folder as folderLength measured it.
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

enum class Existing { None, Writable, Refused };

#if defined(_WIN32)

bool resolveLinks(const char* path, char (&resolved)[kPathCapacity]) {
    return copyPath(path, resolved);
}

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
        if (!temporaryPath(target, temporaryCounter++, temporary)) {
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

#else

// Follows symbolic links at the path's end, as opening the path would: a relative link is taken
// from the folder the link lies in. A dangling link gives the path of the file it would create.
bool resolveLinks(const char* path, char (&resolved)[kPathCapacity]) {
    if (!copyPath(path, resolved)) {
        return false;
    }
    for (int hop = 0; hop < 40; ++hop) {
        char link[kPathCapacity];
        ssize_t length = readlink(resolved, link, sizeof link);
        if (length < 0) {
            // Not a link (or nothing there): this is the path a plain open would reach.
            return true;
        }
        if (static_cast<std::size_t>(length) >= sizeof link) {
            return false;
        }
        link[length] = '\0';
        char next[kPathCapacity];
        std::size_t folder = link[0] == '/' ? 0 : folderLength(resolved);
        if (!pathInFolder(resolved, folder, link, next)) {
            return false;
        }
        std::memcpy(resolved, next, sizeof resolved);
    }
    return false;
}

// Opened for writing without truncating, as a plain write would open it: a read-only file or a
// folder refuses. Anything but a regular file is no record to replace.
Existing probeForWriting(const char* path, struct stat& status) {
    int fd = open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? Existing::None : Existing::Refused;
    }
    bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    close(fd);
    return regular ? Existing::Writable : Existing::Refused;
}

bool namesFile(const char* path, int fd) {
    struct stat named {};
    struct stat held {};
    return lstat(path, &named) == 0 && fstat(fd, &held) == 0 && named.st_dev == held.st_dev &&
           named.st_ino == held.st_ino;
}

void sweepLeftovers(const char* target) {
    std::size_t folder = folderLength(target);
    char folderPath[kPathCapacity];
    if (!pathInFolder(target, folder, folder == 0 ? "." : "", folderPath)) {
        return;
    }
    DIR* listing = opendir(folderPath);
    if (listing == nullptr) {
        return;
    }
    while (const dirent* entry = readdir(listing)) {
        char candidate[kPathCapacity];
        if (!isTemporaryOf(entry->d_name, target + folder) ||
            !pathInFolder(target, folder, entry->d_name, candidate)) {
            continue;
        }
        int fd = open(candidate, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        // The lock is the writer's hold; the name must still be this file's when it goes.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && namesFile(candidate, fd)) {
            unlink(candidate);
        }
        close(fd);
    }
    closedir(listing);
}

int createTemporary(const char* target, char (&temporary)[kPathCapacity]) {
    for (unsigned attempt = 0; attempt < kCreateAttempts; ++attempt) {
        if (!temporaryPath(target, temporaryCounter++, temporary)) {
            return -1;
        }
        int fd = open(temporary, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// A plain write keeps the file's owner and permission bits. Only root may give a file away: for
// anyone else the file becomes the writer's, with the old bits all the same.
bool takeOwnerAndMode(int fd, const struct stat& old) {
    if (fchown(fd, old.st_uid, old.st_gid) != 0) {
        // Not allowed: the bits below are what can be kept.
    }
    return fchmod(fd, old.st_mode & 07777) == 0;
}

bool writeAll(int fd, const void* bytes, std::size_t size) {
    const char* next = static_cast<const char*>(bytes);
    while (size > 0) {
        ssize_t written = write(fd, next, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        next += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool replaceResolved(const char* target, const void* bytes, std::size_t size) {
    struct stat old {};
    Existing existing = probeForWriting(target, old);
    if (existing == Existing::Refused) {
        return false;
    }
    sweepLeftovers(target);
    char temporary[kPathCapacity];
    int fd = createTemporary(target, temporary);
    if (fd < 0) {
        return false;
    }
    // Held from here to the rename. A sweep may have removed the name just before the lock:
    // then it is no longer this writer's to write, rename or remove.
    if (flock(fd, LOCK_EX) != 0 || !namesFile(temporary, fd)) {
        close(fd);
        return false;
    }
    // Written data must reach the disk before the temporary file replaces the old one, or a
    // crash of the machine could leave an empty file behind the old name.
    bool replaced = (existing == Existing::None || takeOwnerAndMode(fd, old)) &&
                    writeAll(fd, bytes, size) && fsync(fd) == 0 &&
                    std::rename(temporary, target) == 0;
    if (!replaced) {
        unlink(temporary);
    }
    close(fd);
    return replaced;
}

#endif

}  // namespace

FileRead readFileStart(const char* path, void* bytes, std::size_t size, std::size_t& count) {
    count = 0;
    errno = 0;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return errno == ENOENT || errno == ENOTDIR ? FileRead::Absent : FileRead::Refused;
    }
    count = std::fread(bytes, 1, size, file);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return failed ? FileRead::Failed : FileRead::Done;
}

bool replaceFileContents(const char* path, const void* bytes, std::size_t size) {
    char target[kPathCapacity];
    return resolveLinks(path, target) && replaceResolved(target, bytes, size);
}
