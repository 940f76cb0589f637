// The POSIX side of the one-step replace: the writer's hold on its temporary file is a lock.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cockpit/file_replace.h"

namespace {

constexpr unsigned kCreateAttempts = 8;

enum class Existing { None, Writable, Refused };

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
        if (!nextTemporaryPath(target, temporary)) {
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

}  // namespace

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
