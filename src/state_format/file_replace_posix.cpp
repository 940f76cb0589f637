// The POSIX side of the rewrite.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "state_format/file_replace.h"
#include "state_format/file_replace_steps.h"

namespace {

// As many as Linux follows when it opens a path.
constexpr int kMaxLinksFollowed = 40;

// Nothing at the path may block the opener (a FIFO, a device) or become its terminal, and a link
// at its end is told apart rather than followed.
constexpr int kOpenedWithCare = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Follows the symbolic links at the path's end, as opening the path would, and as many of them: a
// relative link is taken from the folder the link lies in. A dangling link gives the path of the
// file it would create.
bool resolveLinks(char (&resolved)[kPathCapacity]) {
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

// Nothing is written: the turn, if it was taken, ends.
FileRead refuse(FileRewrite& rewrite, WriteStep step, int error) {
    endTurn(rewrite.turn);
    rewrite.refusal = step;
    rewrite.refusalError = error;
    return FileRead::Refused;
}

// Within the writer's turn a regular file in a temporary slot that is no longer than a record
// is a killed save's leftover. Anything else there (a longer file, a folder, a link) is no
// writer's, and stays; the slot is then taken.
void removeLeftover(const char* temporary, std::size_t size) {
    struct stat status {};
    if (lstat(temporary, &status) == 0 && S_ISREG(status.st_mode) &&
        static_cast<std::size_t>(status.st_size) <= size) {
        unlink(temporary);
    }
}

struct Attempt {
    struct stat held;  // the new temporary file, as it was created
    WriteStep step;    // why it could not be made
    int error;
};

// Creates the slot's file exclusively, with the bits it is to end with (less the umask).
Creation createAndHold(const char* temporary, mode_t mode, int& fd, Attempt& attempt) {
    fd = open(temporary, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode);
    if (fd < 0) {
        attempt.step = WriteStep::Create;
        attempt.error = errno;
        return errno == EEXIST ? Creation::Taken : Creation::Failed;
    }
    if (fstat(fd, &attempt.held) == 0) {
        return Creation::Held;
    }
    attempt.step = WriteStep::Hold;
    attempt.error = errno;
    // This writer's own, but not usable: it must not stay behind.
    unlink(temporary);
    close(fd);
    return Creation::Failed;
}

// A plain write keeps the file's owner, group and permission bits; a new file of a writer who
// owns the old one already has them unless the umask took some, or the writer's primary group is
// not the file's. Only root may give a file away, and a writer may give it only a group it is a
// member of: where the new file can't be given what the old one had, the replace would take the
// file from its owner (a member of its group who saves it shuts the owner out), so it is not made.
WriteStep keepOwnerAndBits(int fd, const FileRewrite& old, const struct stat& now) {
    bool ownerDiffers = now.st_uid != old.owner;
    bool groupDiffers = now.st_gid != old.group;
    if (ownerDiffers || groupDiffers) {
        // Only what differs is asked for: a writer may keep its own file whatever group it gives.
        uid_t owner = ownerDiffers ? static_cast<uid_t>(old.owner) : static_cast<uid_t>(-1);
        gid_t group = groupDiffers ? static_cast<gid_t>(old.group) : static_cast<gid_t>(-1);
        if (fchown(fd, owner, group) != 0) {
            return WriteStep::KeepOwner;
        }
        // A change of owner or group may clear the set-user and set-group bits: they are set
        // again below.
    } else if ((now.st_mode & 07777) == old.mode) {
        return WriteStep::None;
    }
    return fchmod(fd, old.mode) == 0 ? WriteStep::None : WriteStep::KeepBits;
}

// Writes the bytes at the file's start, all of them unless a write fails; returns how many went.
std::size_t writeAtStart(int fd, const void* bytes, std::size_t size) {
    const char* from = static_cast<const char*>(bytes);
    std::size_t written = 0;
    while (written < size) {
        ssize_t wrote = pwrite(fd, from + written, size - written, static_cast<off_t>(written));
        if (wrote > 0) {
            written += static_cast<std::size_t>(wrote);
        } else if (wrote == 0 || errno != EINTR) {
            break;
        }
    }
    return written;
}

// The temporary file's bytes written and flushed to disk, then renamed over the file; the step
// that failed, with errno saying why.
WriteStep writeFlushAndRename(int fd, const void* bytes, std::size_t size, const char* temporary,
                              const char* target) {
    if (writeAtStart(fd, bytes, size) != size) {
        return WriteStep::Write;
    }
    if (fsync(fd) != 0) {
        return WriteStep::Flush;
    }
    return std::rename(temporary, target) == 0 ? WriteStep::None : WriteStep::Replace;
}

}  // namespace

bool replaceInOneStep(const FileRewrite& rewrite, const void* bytes, std::size_t size,
                      WriteOutcome& outcome) {
    // Without a turn (a file system that keeps no locks) another writer may be at work in a
    // slot: nothing is removed then.
    if (rewrite.turn.handle >= 0) {
        clearLeftovers(rewrite.target, [size](const char* path) { removeLeftover(path, size); });
    }
    char temporary[kPathCapacity];
    int fd{};
    Attempt attempt{};
    mode_t mode = rewrite.exists ? static_cast<mode_t>(rewrite.mode) : 0666;
    auto create = [mode, &attempt](const char* path, int& handle) {
        return createAndHold(path, mode, handle, attempt);
    };
    Creation creation = takeFirstFreeSlot(rewrite.target, temporary, fd, create);
    if (creation != Creation::Held) {
        bool busy = creation == Creation::Taken;
        outcome.step = busy ? WriteStep::SlotsBusy : attempt.step;
        outcome.error = busy ? 0 : attempt.error;
        return false;
    }
    // Written data must reach the disk before the temporary file replaces the old one, or a
    // crash of the machine could leave an empty file behind the old name.
    WriteStep failed =
        rewrite.exists ? keepOwnerAndBits(fd, rewrite, attempt.held) : WriteStep::None;
    if (failed == WriteStep::None) {
        failed = writeFlushAndRename(fd, bytes, size, temporary, rewrite.target);
    }
    outcome.step = failed;
    outcome.error = failed == WriteStep::None ? 0 : errno;
    if (failed != WriteStep::None) {
        unlink(temporary);
    }
    close(fd);
    return failed == WriteStep::None;
}

// The plain write the replace stands in for, without its truncation: the file is opened as it
// is, the bytes go over its start, anything past them is cut off, and all is flushed to disk.
bool writeInPlace(const FileRewrite& rewrite, const void* bytes, std::size_t size,
                  WriteOutcome& outcome) {
    int fd = open(rewrite.target, O_WRONLY | kOpenedWithCare);
    if (fd < 0) {
        outcome.step = WriteStep::Open;
        outcome.error = errno;
        return false;
    }
    struct stat status {};
    std::size_t written = 0;
    WriteStep failed = WriteStep::None;
    if (fstat(fd, &status) != 0) {
        failed = WriteStep::Open;
    } else if (!S_ISREG(status.st_mode)) {
        // Something else has come to the path since it was read.
        failed = WriteStep::NotAFile;
        errno = 0;
    } else if ((written = writeAtStart(fd, bytes, size)) != size) {
        failed = WriteStep::Write;
    } else if (static_cast<std::size_t>(status.st_size) > size &&
               ftruncate(fd, static_cast<off_t>(size)) != 0) {
        failed = WriteStep::Truncate;
    } else if (fsync(fd) != 0) {
        failed = WriteStep::Flush;
    }
    outcome.step = failed;
    outcome.error = failed == WriteStep::None ? 0 : errno;
    // Nothing is touched until the first byte is written.
    outcome.touched = failed != WriteStep::None && written > 0;
    close(fd);
    return failed == WriteStep::None;
}

bool followLinksAtEnd(const char* path, char (&resolved)[kPathCapacity]) {
    return pathInFolder(path, std::strlen(path), "", resolved) && resolveLinks(resolved);
}

FileRead beginRewrite(const char* path, void* bytes, std::size_t size, std::size_t& count,
                      FileRewrite& rewrite, unsigned waitMilliseconds) {
    endTurn(rewrite.turn);
    rewrite.exists = false;
    rewrite.length = 0;
    count = 0;
    // A link: the file it names is the one rewritten, and the link stays. The turn is that
    // file's.
    if (!followLinksAtEnd(path, rewrite.target)) {
        return refuse(rewrite, WriteStep::Path,
                      std::strlen(path) < kPathCapacity ? ELOOP : ENAMETOOLONG);
    }
    if (takeTurn(rewrite.target, waitMilliseconds, rewrite.turn) == Turn::Busy) {
        return refuse(rewrite, WriteStep::Busy, 0);
    }
    int flags = (size > 0 ? O_RDWR : O_WRONLY) | kOpenedWithCare;
    int fd = open(rewrite.target, flags);
    if (fd < 0 && errno == ELOOP) {
        // A link has come to the path since it was followed.
        if (!resolveLinks(rewrite.target)) {
            return refuse(rewrite, WriteStep::Path, ELOOP);
        }
        fd = open(rewrite.target, flags);
    }
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return FileRead::Absent;
        }
        // A FIFO that nobody reads, or a device that isn't there.
        return errno == ENXIO ? refuse(rewrite, WriteStep::NotAFile, 0)
                              : refuse(rewrite, WriteStep::Open, errno);
    }
    struct stat status {};
    bool known = fstat(fd, &status) == 0;
    if (!known || !S_ISREG(status.st_mode)) {
        int error = known ? 0 : errno;
        close(fd);
        return refuse(rewrite, known ? WriteStep::NotAFile : WriteStep::Open, error);
    }
    rewrite.exists = true;
    rewrite.length = static_cast<std::size_t>(status.st_size);
    rewrite.owner = status.st_uid;
    rewrite.group = status.st_gid;
    rewrite.mode = status.st_mode & 07777;
    char* into = static_cast<char*>(bytes);
    ssize_t got{};
    // Until the size asked for or the file's end, whichever comes first.
    while (count < size && (got = read(fd, into + count, size - count)) > 0) {
        count += static_cast<std::size_t>(got);
    }
    close(fd);
    return got < 0 ? FileRead::Failed : FileRead::Done;
}
