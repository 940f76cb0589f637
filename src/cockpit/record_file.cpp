#include "cockpit/record_file.h"

#include <fcntl.h>

#include <cerrno>

#include "cockpit/file_replace.h"

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The file functions themselves, without a buffered stream: a record is read in one call, and
// nothing is allocated for it. An open for reading of a FIFO waits for a writer unless told not
// to; a regular file reads the same either way. On Windows no open waits (Wine, too, opens a Unix
// FIFO without waiting).
#if defined(_WIN32)
constexpr int kReadingFlags = _O_RDONLY | _O_BINARY;
#else
constexpr int kReadingFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
#endif

// Only a regular file holds a record. A FIFO's or a device's read would hold the simulator's
// thread until something came, or never end (/dev/zero); a folder holds no bytes. On Windows a
// regular file is a disk file, which under Wine neither a Unix FIFO nor a Unix device is.
bool isRegularFile(int fd) {
#if defined(_WIN32)
    return GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) == FILE_TYPE_DISK;
#else
    struct stat status {};
    return fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
#endif
}

}  // namespace

FileRead readFileStart(const char* path, void* bytes, std::size_t size, std::size_t& count) {
    int fd = open(path, kReadingFlags);
    if (fd < 0) {
        return errno == ENOENT || errno == ENOTDIR ? FileRead::Absent : FileRead::Refused;
    }
    if (!isRegularFile(fd)) {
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

bool replaceFileContents(const char* path, const void* bytes, std::size_t size) {
    return writeFileContents(path, bytes, size).written;
}
