#include "state_format/record_file.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {

#if defined(_WIN32)

// How long an open that another program's handle refuses is tried again: a writer never refuses
// a reader, but another program may hold the file without sharing it, or a replaced file may
// still be going.
constexpr LONGLONG kRetryMicroseconds = 5000;

// Opened sharing everything, so that no writer at work on the file (which holds its temporary
// file with the right to delete it, or renames it over the file) refuses it. A folder, which
// refuses it for good, is not tried again.
HANDLE openForReading(const char* path) {
    LARGE_INTEGER frequency;
    LARGE_INTEGER start;
    LARGE_INTEGER now;
    bool started = false;
    for (;;) {
        HANDLE file =
            CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD error = GetLastError();
        if (file != INVALID_HANDLE_VALUE ||
            (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED)) {
            return file;
        }
        DWORD attributes = GetFileAttributesA(path);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            SetLastError(error);
            return file;
        }
        QueryPerformanceCounter(&now);
        if (!started) {
            QueryPerformanceFrequency(&frequency);
            start = now;
            started = true;
        }
        if ((now.QuadPart - start.QuadPart) * 1000000 > kRetryMicroseconds * frequency.QuadPart) {
            SetLastError(error);
            return file;
        }
        SwitchToThread();
    }
}

#else

// An open for reading of a FIFO waits for a writer unless told not to; a regular file reads the
// same either way.
constexpr int kReadingFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

#endif

}  // namespace

// The file functions themselves, without a buffered stream: a record is read in one call, and
// nothing is allocated for it. Only a regular file holds a record: a FIFO's or a device's read
// would hold the simulator's thread until something came, or never end (/dev/zero); a folder
// holds no bytes. On Windows a regular file is a disk file, which under Wine neither a Unix FIFO
// nor a Unix device is (Wine opens a Unix FIFO without waiting).
#if defined(_WIN32)

FileRead readOpenFileStart(void* handle, void* bytes, std::size_t size, std::size_t& count) {
    HANDLE file = static_cast<HANDLE>(handle);
    char* into = static_cast<char*>(bytes);
    count = 0;
    bool failed = false;
    // Until the size asked for or the file's end, whichever comes first.
    while (count < size) {
        DWORD got{};
        if (ReadFile(file, into + count, static_cast<DWORD>(size - count), &got, nullptr) == 0) {
            failed = true;
            break;
        }
        if (got == 0) {
            break;
        }
        count += got;
    }
    CloseHandle(file);
    return failed ? FileRead::Failed : FileRead::Done;
}

FileRead readFileStart(const char* path, void* bytes, std::size_t size, std::size_t& count) {
    HANDLE file = openForReading(path);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FileRead::Absent
                                                                              : FileRead::Refused;
    }
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return FileRead::Refused;
    }
    return readOpenFileStart(file, bytes, size, count);
}

#else

FileRead readFileStart(const char* path, void* bytes, std::size_t size, std::size_t& count) {
    int fd = open(path, kReadingFlags);
    if (fd < 0) {
        return errno == ENOENT || errno == ENOTDIR ? FileRead::Absent : FileRead::Refused;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        return FileRead::Refused;
    }
    char* into = static_cast<char*>(bytes);
    count = 0;
    long got{};
    // Until the size asked for or the file's end, whichever comes first.
    while (count < size && (got = read(fd, into + count, size - count)) > 0) {
        count += static_cast<std::size_t>(got);
    }
    close(fd);
    return got < 0 ? FileRead::Failed : FileRead::Done;
}

#endif
