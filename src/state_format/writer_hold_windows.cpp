// The Windows side of the writers' turn: LockFileEx on the lock file's handle. Under Wine the lock
// is also a POSIX lock on the Unix file, which native writers see.
#include <windows.h>

#include <cstring>

#include "state_format/writer_hold.h"
#include "state_format/writer_lock.h"

namespace {

// Every writer's handle on the lock file shares everything: it never keeps another writer from
// opening it, or the writer whose turn it is from removing it.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

struct Deadline {
    LARGE_INTEGER frequency;
    LARGE_INTEGER end;
    bool started;
};

// Whether there is still time to try again: the wait runs from the first refusal. Gives the
// processor to another thread, or a millisecond once that has been done for a while.
bool timeToTryAgain(Deadline& deadline, unsigned waitMilliseconds, unsigned& tries) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    if (!deadline.started) {
        QueryPerformanceFrequency(&deadline.frequency);
        deadline.end.QuadPart =
            now.QuadPart + deadline.frequency.QuadPart * waitMilliseconds / 1000;
        deadline.started = true;
    }
    if (now.QuadPart >= deadline.end.QuadPart) {
        return false;
    }
    if (++tries < 50) {
        SwitchToThread();
    } else {
        Sleep(1);
    }
    return true;
}

enum class Lock { Held, Busy, Unsupported };

Lock lockTurnByte(HANDLE file) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(kTurnByte);
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(kTurnByte) >> 32);
    if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0) {
        return Lock::Held;
    }
    DWORD error = GetLastError();
    return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? Lock::Busy
                                                                      : Lock::Unsupported;
}

enum class Open { Opened, Missing, Refused, Pending };

// A lock file that the writer before has removed but still holds open refuses new opens until it
// is gone (Windows keeps its name until then): that is a turn still ending. A folder that takes
// no new file refuses the lock file's creation: there is no lock file to be had.
Open openToLock(const char* path, bool isLockFile, HANDLE& file) {
    // Locking takes a handle that may write; the lock file's may also remove it.
    DWORD access = GENERIC_READ | GENERIC_WRITE | (isLockFile ? DELETE : 0);
    file = CreateFileA(path, access, kShareAll, nullptr, isLockFile ? OPEN_ALWAYS : OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        return Open::Opened;
    }
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        return Open::Missing;
    }
    bool there = GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES ||
                 GetLastError() == ERROR_ACCESS_DENIED;
    return isLockFile && there && error == ERROR_ACCESS_DENIED ? Open::Pending : Open::Refused;
}

// Whether the locked file is still the one at `path`: the writer before may have removed it or
// renamed it away at the end of its turn, and another made a new one.
bool stillThere(const char* path, const BY_HANDLE_FILE_INFORMATION& held) {
    if (held.nNumberOfLinks == 0) {
        return false;
    }
    HANDLE named = CreateFileA(path, FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (named == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION there{};
    bool same = GetFileInformationByHandle(named, &there) != 0 &&
                there.dwVolumeSerialNumber == held.dwVolumeSerialNumber &&
                there.nFileIndexHigh == held.nFileIndexHigh &&
                there.nFileIndexLow == held.nFileIndexLow;
    CloseHandle(named);
    return same;
}

}  // namespace

// Locks the file at `path` (the lock file, or the file itself), waiting while another writer
// holds it, until it is locked and still has its name.
Locking lockAt(const char* path, bool isLockFile, unsigned waitMilliseconds, WriterHold& hold) {
    Deadline deadline{};
    unsigned tries = 0;
    for (;;) {
        HANDLE file = INVALID_HANDLE_VALUE;
        Open open = openToLock(path, isLockFile, file);
        if (open == Open::Missing || open == Open::Refused) {
            return Locking::NoFile;
        }
        Lock lock = open == Open::Opened ? lockTurnByte(file) : Lock::Busy;
        BY_HANDLE_FILE_INFORMATION held{};
        if (lock == Lock::Held && GetFileInformationByHandle(file, &held) != 0 &&
            stillThere(path, held)) {
            if ((held.dwFileAttributes &
                 (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
                GetFileType(file) != FILE_TYPE_DISK) {
                CloseHandle(file);
                return Locking::NoFile;
            }
            hold.handle = reinterpret_cast<std::intptr_t>(file);
            // Only an empty lock file is one that a writer made; anything else stays.
            hold.removeOnRelease = isLockFile && held.nFileSizeHigh == 0 && held.nFileSizeLow == 0;
            return Locking::Taken;
        }
        if (lock == Lock::Unsupported) {
            // Where no writer can lock it, nobody holds it: an empty lock file, as this writer
            // may have made it, is not left behind.
            if (isLockFile && GetFileInformationByHandle(file, &held) != 0 &&
                held.nFileSizeHigh == 0 && held.nFileSizeLow == 0) {
                DeleteFileA(path);
            }
            CloseHandle(file);
            return Locking::NoLocks;
        }
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
        }
        if (!timeToTryAgain(deadline, waitMilliseconds, tries)) {
            return Locking::Busy;
        }
    }
}

void endTurn(WriterHold& hold) {
    if (hold.handle < 0) {
        return;
    }
    HANDLE file = reinterpret_cast<HANDLE>(hold.handle);
    // Windows (and Wine) removes a file only once its last handle is closed, after the lock has
    // gone with it: in that moment a native writer could lock the file still at the name, and
    // another make a new one. So its name goes first, while it is held, by a rename to the spent
    // lock file's name, which no writer takes for a turn; the file is removed after.
    char spent[kPathCapacity];
    bool renamed = false;
    if (hold.removeOnRelease) {
        static_assert(sizeof spent == sizeof hold.lock,
                      "the spent name is the lock's, one letter changed");
        std::memcpy(spent, hold.lock, sizeof spent);
        spent[std::strlen(spent) - 1] = '!';
        renamed = MoveFileExA(hold.lock, spent, MOVEFILE_REPLACE_EXISTING) != 0;
        if (!renamed) {
            DeleteFileA(hold.lock);
        }
    }
    CloseHandle(file);
    if (renamed) {
        DeleteFileA(spent);
    }
    hold.handle = -1;
    hold.removeOnRelease = false;
}
