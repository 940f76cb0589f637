// The Windows side of the rewrite.
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "state_format/file_replace.h"
#include "state_format/file_replace_steps.h"

namespace {

// How long an open or a replace that another program refuses for a moment is tried again: readers
// of a record file hold it for a moment, and a save must leave the simulator's frame its time.
constexpr LONGLONG kRetryMicroseconds = 2000;

// A writer's own handles on the file share everything: it never keeps another writer out.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// ERROR_DISK_QUOTA_EXCEEDED, which the cross-compiler's headers lack: a user's quota on the disk
// is full.
constexpr DWORD kDiskQuotaExceeded = 1295;

// The C library's reason for a system error, as the POSIX side reports it.
int reasonOf(DWORD error) {
    switch (error) {
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return EACCES;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return ENOENT;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
        case kDiskQuotaExceeded:
            return ENOSPC;
        default:
            return EIO;
    }
}

// Nothing is written: the turn, if it was taken, ends.
FileRead refuse(FileRewrite& rewrite, WriteStep step, int error) {
    endTurn(rewrite.turn);
    rewrite.refusal = step;
    rewrite.refusalError = error;
    return FileRead::Refused;
}

bool fail(WriteOutcome& outcome, WriteStep step) {
    outcome.step = step;
    outcome.error = reasonOf(GetLastError());
    return false;
}

// Within the writer's turn a file in a temporary slot that is no longer than a record is a
// killed save's leftover. Anything else there (a longer file, a folder, a link) is no writer's,
// and stays; the slot is then taken. A leftover that a reader has open without sharing its
// deletion stays too, until a later turn.
void removeLeftover(const char* temporary, std::size_t size) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExA(temporary, GetFileExInfoStandard, &data) != 0 &&
        (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
        data.nFileSizeHigh == 0 && data.nFileSizeLow <= size) {
        DeleteFileA(temporary);
    }
}

// A file being deleted still refuses to be looked at, as it refuses to be opened.
bool nothingAt(const char* path) {
    if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) {
        return false;
    }
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Created exclusively. Its handle shares everything and has no right to delete it, so that no
// reader (stf-sim looking at the folder, a viewer) opening the file once it has replaced the old
// one is refused for that right, and it is closed before the replace.
Creation createAndHold(const char* temporary, HANDLE& file, DWORD& error) {
    file = CreateFileA(temporary, GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        return Creation::Held;
    }
    // A file at the name, or one being deleted, takes the slot. Both a file being deleted and a
    // folder that refuses new files (read-only to this writer) refuse access: a name at which
    // nothing is found is the folder's refusal, which is the same in every slot.
    error = GetLastError();
    if (error == ERROR_ACCESS_DENIED) {
        return nothingAt(temporary) ? Creation::Failed : Creation::Taken;
    }
    return error == ERROR_FILE_EXISTS ? Creation::Taken : Creation::Failed;
}

// A file's write takes everything or fails.
bool writeAll(HANDLE file, const void* bytes, std::size_t size) {
    DWORD written{};
    return WriteFile(file, bytes, static_cast<DWORD>(size), &written, nullptr) != 0 &&
           written == size;
}

bool refusedWhileOpen(DWORD error) {
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
}

struct Deadline {
    LARGE_INTEGER frequency;
    LARGE_INTEGER start;
    bool started;
};

// Whether there is still time to try again what another program refused for a moment (a reader's
// handle, another writer's replace): the bound runs from the first refusal. Gives the processor
// to another thread before the next try.
bool timeToTryAgain(Deadline& deadline) {
    LARGE_INTEGER now;
    if (!deadline.started) {
        QueryPerformanceFrequency(&deadline.frequency);
        QueryPerformanceCounter(&deadline.start);
        deadline.started = true;
    }
    QueryPerformanceCounter(&now);
    if ((now.QuadPart - deadline.start.QuadPart) * 1000000 >
        kRetryMicroseconds * deadline.frequency.QuadPart) {
        return false;
    }
    SwitchToThread();
    return true;
}

// Replaces `target` with `temporary`. A reader holding the file open without sharing its deletion
// refuses that, for as long as it holds it, and so does another writer's replace at that moment.
bool moveOver(const char* temporary, const char* target) {
    Deadline deadline{};
    BOOL moved{};
    while ((moved = MoveFileExA(temporary, target,
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) == 0 &&
           refusedWhileOpen(GetLastError()) && timeToTryAgain(deadline)) {
    }
    return moved != 0;
}

// Opens the file as it is, sharing everything with whoever holds it, tried again for a moment
// while another program refuses it (a reader that shares no writing, another writer's replace).
HANDLE openTryingAgain(const char* path, DWORD access) {
    Deadline deadline{};
    HANDLE file = INVALID_HANDLE_VALUE;
    while ((file = CreateFileA(path, access, kShareAll, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr)) == INVALID_HANDLE_VALUE &&
           refusedWhileOpen(GetLastError()) && timeToTryAgain(deadline)) {
    }
    return file;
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
    HANDLE file = INVALID_HANDLE_VALUE;
    DWORD error = ERROR_SUCCESS;
    auto create = [&error](const char* path, HANDLE& handle) {
        return createAndHold(path, handle, error);
    };
    Creation creation = takeFirstFreeSlot(rewrite.target, temporary, file, create);
    if (creation != Creation::Held) {
        bool busy = creation == Creation::Taken;
        outcome.step = busy ? WriteStep::SlotsBusy : WriteStep::Create;
        outcome.error = busy ? 0 : reasonOf(error);
        return false;
    }
    // Written data must reach the disk before the temporary file replaces the old one, or a
    // crash of the machine could leave an empty file behind the old name. Within the turn no
    // other writer comes to the temporary file once its handle is closed.
    bool written = (writeAll(file, bytes, size) || fail(outcome, WriteStep::Write)) &&
                   (FlushFileBuffers(file) != 0 || fail(outcome, WriteStep::Flush));
    CloseHandle(file);
    bool replaced =
        written && (moveOver(temporary, rewrite.target) || fail(outcome, WriteStep::Replace));
    if (!replaced) {
        DeleteFileA(temporary);
    }
    return replaced;
}

// Cuts off what lies past the bytes just written, when there is anything. A file already as long
// as them is left alone: Wine sets an end of file that is not before the file's end by writing a
// zero byte just past it and cutting that off again, and a reader in that moment would find the
// record one byte too long.
bool cutAfter(HANDLE file, std::size_t size) {
    LARGE_INTEGER length{};
    if (GetFileSizeEx(file, &length) == 0) {
        return false;
    }
    return static_cast<ULONGLONG>(length.QuadPart) <= size || SetEndOfFile(file) != 0;
}

// The plain write the replace stands in for, without its truncation: the file is opened as it
// is, sharing everything with whoever holds it, the bytes go over its start, anything past them
// is cut off, and all is flushed to disk.
bool writeInPlace(const FileRewrite& rewrite, const void* bytes, std::size_t size,
                  WriteOutcome& outcome) {
    HANDLE file = openTryingAgain(rewrite.target, GENERIC_WRITE);
    if (file == INVALID_HANDLE_VALUE) {
        return fail(outcome, WriteStep::Open);
    }
    DWORD written{};
    bool wrote =
        WriteFile(file, bytes, static_cast<DWORD>(size), &written, nullptr) != 0 && written == size;
    bool done = (wrote || fail(outcome, WriteStep::Write)) &&
                (cutAfter(file, size) || fail(outcome, WriteStep::Truncate)) &&
                (FlushFileBuffers(file) != 0 || fail(outcome, WriteStep::Flush));
    // Nothing is touched until the first byte is written.
    outcome.touched = !done && written > 0;
    CloseHandle(file);
    return done;
}

// The replace here renames over what is at the path itself: no link is followed.
bool followLinksAtEnd(const char* path, char (&resolved)[kPathCapacity]) {
    return pathInFolder(path, std::strlen(path), "", resolved);
}

FileRead beginRewrite(const char* path, void* bytes, std::size_t size, std::size_t& count,
                      FileRewrite& rewrite, unsigned waitMilliseconds) {
    endTurn(rewrite.turn);
    rewrite.exists = false;
    rewrite.length = 0;
    count = 0;
    if (!pathInFolder(path, std::strlen(path), "", rewrite.target)) {
        return refuse(rewrite, WriteStep::Path, ENAMETOOLONG);
    }
    if (takeTurn(rewrite.target, waitMilliseconds, rewrite.turn) == Turn::Busy) {
        return refuse(rewrite, WriteStep::Busy, 0);
    }
    // A plain write can't open a read-only file. The mark is asked for itself: Wine, run by root,
    // maps a file without write permission to it but would still open the file for writing.
    DWORD attributes = GetFileAttributesA(rewrite.target);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return refuse(rewrite, WriteStep::Open, EACCES);
    }
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return refuse(rewrite, WriteStep::NotAFile, 0);
    }
    HANDLE file =
        openTryingAgain(rewrite.target, size > 0 ? GENERIC_READ | GENERIC_WRITE : GENERIC_WRITE);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            return FileRead::Absent;
        }
        return refuse(rewrite, WriteStep::Open, reasonOf(error));
    }
    // A device (a console, a printer port) opens like a file but is no record.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return refuse(rewrite, WriteStep::NotAFile, 0);
    }
    // A length that can't be told counts as none: a full disk then keeps the file whole.
    LARGE_INTEGER length{};
    rewrite.exists = true;
    rewrite.length =
        GetFileSizeEx(file, &length) != 0 ? static_cast<std::size_t>(length.QuadPart) : 0;
    return readOpenFileStart(file, bytes, size, count);
}
