// The Linux side of the writers' turn: open-file-description locks, which belong to the open file
// and not to the process, so that two writers in one process (two saves of a simulator, a test)
// keep each other out as two processes do, and which conflict with the POSIX locks Wine keeps for
// Windows programs.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "state_format/writer_hold.h"
#include "state_format/writer_lock.h"

namespace {

// Nothing at the name may block the opener (a FIFO) or become its terminal, and a link there is
// no lock file of ours.
constexpr int kOpenedWithCare = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// How long a writer sleeps between tries: short, as a turn lasts about as long as one flush.
constexpr long kPauseNanoseconds = 200000;

long long nowNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Whether there is still time to try again: the wait runs from the first refusal.
bool timeToTryAgain(long long& deadline, unsigned waitMilliseconds) {
    long long now = nowNanoseconds();
    if (deadline == 0) {
        deadline = now + static_cast<long long>(waitMilliseconds) * 1000000LL;
    }
    if (now >= deadline) {
        return false;
    }
    timespec pause{0, kPauseNanoseconds};
    nanosleep(&pause, nullptr);
    return true;
}

enum class Lock { Held, Busy, Unsupported };

Lock lockTurnByte(int fd) {
    struct flock byte {};
    byte.l_type = F_WRLCK;
    byte.l_whence = SEEK_SET;
    byte.l_start = kTurnByte;
    byte.l_len = 1;
    while (fcntl(fd, F_OFD_SETLK, &byte) != 0) {
        if (errno == EAGAIN || errno == EACCES) {
            return Lock::Busy;
        }
        if (errno != EINTR) {
            return Lock::Unsupported;
        }
    }
    return Lock::Held;
}

// Whether the locked file is still the one at `path`: the writer before may have removed it (or,
// on Windows, renamed it away) at the end of its turn, and another made a new one.
bool stillThere(int fd, const char* path, struct stat& held) {
    if (fstat(fd, &held) != 0) {
        return false;
    }
    struct stat named {};
    return lstat(path, &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

// Whether it opened: a file missing and one refused alike leave the turn to the file itself.
bool openToLock(const char* path, bool isLockFile, int& fd) {
    fd = isLockFile ? open(path, O_RDWR | O_CREAT | kOpenedWithCare, 0666)
                    : open(path, O_RDWR | kOpenedWithCare);
    return fd >= 0;
}

}  // namespace

// Locks the file at `path` (the lock file, or the file itself), waiting while another writer
// holds it, until it is locked and still the file at that name.
Locking lockAt(const char* path, bool isLockFile, unsigned waitMilliseconds, WriterHold& hold) {
    long long deadline = 0;
    for (;;) {
        int fd = -1;
        if (!openToLock(path, isLockFile, fd)) {
            return Locking::NoFile;
        }
        struct stat held {};
        Lock lock = lockTurnByte(fd);
        if (lock == Lock::Held && stillThere(fd, path, held)) {
            if (!S_ISREG(held.st_mode)) {
                close(fd);
                return Locking::NoFile;
            }
            hold.handle = fd;
            // Only an empty lock file is one that a writer made; anything else stays.
            hold.removeOnRelease = isLockFile && held.st_size == 0;
            return Locking::Taken;
        }
        if (lock == Lock::Unsupported) {
            // Where no writer can lock it, nobody holds it: an empty lock file, as this writer
            // may have made it, is not left behind.
            if (isLockFile && fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_size == 0) {
                unlink(path);
            }
            close(fd);
            return Locking::NoLocks;
        }
        close(fd);
        // Another writer's turn, or one that ended as this writer locked: the file at the name
        // may be another one now.
        if (!timeToTryAgain(deadline, waitMilliseconds)) {
            return Locking::Busy;
        }
    }
}

void endTurn(WriterHold& hold) {
    if (hold.handle < 0) {
        return;
    }
    int fd = static_cast<int>(hold.handle);
    // Removed while it is still held: no other writer can hold it and find it gone meanwhile.
    if (hold.removeOnRelease) {
        unlink(hold.lock);
    }
    close(fd);
    hold.handle = -1;
    hold.removeOnRelease = false;
}
