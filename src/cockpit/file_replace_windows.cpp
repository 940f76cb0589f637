// The Windows side of the one-step replace: the writer's hold on its temporary file is an open
// handle, kept until the file has replaced the old one.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "cockpit/file_replace.h"

namespace {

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

// A file at a temporary name that no handle holds and that is no longer than a record is a killed
// save's leftover. Opened with no sharing at all, which fails while anybody has it open, it goes
// when that handle closes: nobody can take hold of it in between.
bool removeLeftover(const char* temporary, std::size_t size) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    bool leftover =
        GetFileAttributesExA(temporary, GetFileExInfoStandard, &data) != 0 &&
        (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
        data.nFileSizeHigh == 0 && data.nFileSizeLow <= size;
    HANDLE file =
        leftover ? CreateFileA(temporary, DELETE, 0, nullptr, OPEN_EXISTING,
                               FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr)
                 : INVALID_HANDLE_VALUE;
    bool removed = file != INVALID_HANDLE_VALUE;
    if (removed) {
        CloseHandle(file);
    }
    return removed;
}

// Created exclusively and held open. The handle shares deletion so that the writer itself can
// rename the file while it holds it; other writers only ever remove a temporary file through a
// handle that shares nothing, which this one refuses.
Creation createAndHold(const char* temporary, HANDLE& file) {
    file = CreateFileA(temporary, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                       CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        return Creation::Held;
    }
    // A file at the name, or one being deleted (which refuses access), takes the slot. A folder
    // that refuses new files refuses them in every slot.
    DWORD error = GetLastError();
    return error == ERROR_FILE_EXISTS || error == ERROR_ACCESS_DENIED ? Creation::Taken
                                                                      : Creation::Failed;
}

// A file's write takes everything or fails.
bool writeAll(HANDLE file, const void* bytes, std::size_t size) {
    DWORD written{};
    return WriteFile(file, bytes, static_cast<DWORD>(size), &written, nullptr) != 0 &&
           written == size;
}

}  // namespace

bool resolveLinks(const char* path, char (&resolved)[kPathCapacity]) {
    return pathInFolder(path, std::strlen(path), "", resolved);
}

bool replaceResolved(const char* target, const void* bytes, std::size_t size) {
    if (probeForWriting(target) == Existing::Refused) {
        return false;
    }
    char temporary[kPathCapacity];
    HANDLE file = INVALID_HANDLE_VALUE;
    auto leftover = [size](const char* path) { return removeLeftover(path, size); };
    if (!takeFirstFreeSlot(target, temporary, file, createAndHold, leftover)) {
        return false;
    }
    // Written data must reach the disk before the temporary file replaces the old one, or a
    // crash of the machine could leave an empty file behind the old name.
    bool replaced =
        writeAll(file, bytes, size) && FlushFileBuffers(file) != 0 &&
        MoveFileExA(temporary, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!replaced) {
        // Still held, so still this writer's own: it goes when the handle closes.
        DeleteFileA(temporary);
    }
    CloseHandle(file);
    return replaced;
}
