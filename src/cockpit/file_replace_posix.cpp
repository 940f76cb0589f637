// The POSIX side of the one-step replace: the writer's hold on its temporary file is a lock.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cockpit/file_replace.h"

namespace {

// As many as Linux follows when it opens a path.
constexpr int kMaxLinksFollowed = 40;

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

enum class Identity { Same, Other, Gone, Unknown };

// Whether `path` still names the open file `fd`.
Identity identityOf(const char* path, int fd, struct stat& held) {
    struct stat named {};
    if (lstat(path, &named) != 0) {
        return errno == ENOENT ? Identity::Gone : Identity::Unknown;
    }
    if (fstat(fd, &held) != 0) {
        return Identity::Unknown;
    }
    return named.st_dev == held.st_dev && named.st_ino == held.st_ino ? Identity::Same
                                                                      : Identity::Other;
}

bool lock(int fd, int how) {
    while (flock(fd, how) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

// A file at a temporary name that nobody holds and that is no longer than a record is a killed
// save's leftover. The lock is the holder's mark; the name must still be this file's when it goes.
bool removeLeftover(const char* temporary, std::size_t size) {
    int fd = open(temporary, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat held {};
    bool leftover = fd >= 0 && lock(fd, LOCK_EX | LOCK_NB) &&
                    identityOf(temporary, fd, held) == Identity::Same && S_ISREG(held.st_mode) &&
                    static_cast<std::size_t>(held.st_size) <= size;
    bool removed = leftover && unlink(temporary) == 0;
    if (fd >= 0) {
        close(fd);
    }
    return removed;
}

// Creates the slot's file exclusively and takes hold of it. Another writer's sweep may have taken
// the new file for a leftover in the moment before the lock: then the name is no longer this
// writer's, and it leaves it alone.
Creation createAndHold(const char* temporary, int& fd) {
    fd = open(temporary, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
        return errno == EEXIST ? Creation::Taken : Creation::Failed;
    }
    bool locked = lock(fd, LOCK_EX);
    struct stat held {};
    Identity identity = identityOf(temporary, fd, held);
    if (locked && identity == Identity::Same) {
        return Creation::Held;
    }
    if (identity == Identity::Same || identity == Identity::Unknown) {
        // Still (or most likely) this writer's own, but not usable: it must not stay behind.
        unlink(temporary);
    }
    close(fd);
    return locked && identity != Identity::Unknown ? Creation::Taken : Creation::Failed;
}

// A plain write keeps the file's owner and permission bits. Only root may give a file away: for
// anyone else the file becomes the writer's, with the old bits all the same.
bool takeOwnerAndMode(int fd, const struct stat& old) {
    [[maybe_unused]] int refusedUnlessRoot = fchown(fd, old.st_uid, old.st_gid);
    return fchmod(fd, old.st_mode & 07777) == 0;
}

bool writeAll(int fd, const void* bytes, std::size_t size) {
    const char* next = static_cast<const char*>(bytes);
    while (size > 0) {
        ssize_t written = write(fd, next, size);
        if (written > 0) {
            next += written;
            size -= static_cast<std::size_t>(written);
        } else if (written == 0 || errno != EINTR) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Follows symbolic links at the path's end, as opening the path would, and as many of them: a
// relative link is taken from the folder the link lies in. A dangling link gives the path of the
// file it would create.
bool resolveLinks(const char* path, char (&resolved)[kPathCapacity]) {
    if (!pathInFolder(path, std::strlen(path), "", resolved)) {
        return false;
    }
    for (int followed = 0;; ++followed) {
        char link[kPathCapacity];
        ssize_t length = readlink(resolved, link, sizeof link);
        if (length < 0) {
            // Not a link (or nothing there): this is the path a plain open would reach.
            return true;
        }
        // Link texts are shorter than a path's limit; a longer one can't be followed either.
        if (followed == kMaxLinksFollowed || static_cast<std::size_t>(length) >= sizeof link) {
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
}

bool replaceResolved(const char* target, const void* bytes, std::size_t size) {
    struct stat old {};
    Existing existing = probeForWriting(target, old);
    if (existing == Existing::Refused) {
        return false;
    }
    char temporary[kPathCapacity];
    int fd{};
    auto leftover = [size](const char* path) { return removeLeftover(path, size); };
    if (!takeFirstFreeSlot(target, temporary, fd, createAndHold, leftover)) {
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
