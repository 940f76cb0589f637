#include "cockpit/record_file.h"

#include <fcntl.h>

#include <cerrno>

#include "cockpit/file_replace.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// The file functions themselves, without a buffered stream: a record is read in one call, and
// nothing is allocated for it.
#if defined(_WIN32)
constexpr int kReadingFlags = _O_RDONLY | _O_BINARY;
#else
constexpr int kReadingFlags = O_RDONLY | O_NOCTTY | O_CLOEXEC;
#endif

}  // namespace

FileRead readFileStart(const char* path, void* bytes, std::size_t size, std::size_t& count) {
    int fd = open(path, kReadingFlags);
    if (fd < 0) {
        return errno == ENOENT || errno == ENOTDIR ? FileRead::Absent : FileRead::Refused;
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
