// Whole-file reads and writes of small records, with the system's own file functions. Paths are
// this machine's own.
#pragma once

#include <cstddef>

enum class FileRead {
    Done,     // the file was read, to its end or to the size asked for
    Absent,   // there is no file at the path
    Refused,  // something is there that can't be opened for reading, or that is no regular
              // file (a folder, a FIFO, a device), which is refused at once, unread
    Failed,   // the file opened, but reading it failed part way
};

// Reads at most `size` bytes from the start of the file into `bytes`; `count` tells how many
// there were, once the file opened (Done or Failed). A writer at work on the file never refuses
// the read, which finds the old record or the new one, whole; on Windows an open that another
// program refuses is tried again for a few milliseconds before it counts as Refused.
FileRead readFileStart(const char* path, void* bytes, std::size_t size, std::size_t& count);

#if defined(_WIN32)
// The same from a file already open for reading (its HANDLE), which is closed afterwards; Done or
// Failed.
FileRead readOpenFileStart(void* handle, void* bytes, std::size_t size, std::size_t& count);
#endif
