// The records of a file's rewrite: what the read before it found out, and what its write made of
// the file. Below both the rewrite (state_format/file_replace.h) and each machine's two ways of
// writing (state_format/file_replace_steps.h), which share them.
#pragma once

#include <cstddef>

#include "state_format/temporary_names.h"
#include "state_format/writer_hold.h"

// The step of a write that failed, or that kept the one-step replace from being made.
enum class WriteStep : unsigned char {
    None,
    Path,       // the path (its links followed) is longer than a path can be
    Open,       // the file can't be opened (for writing, or for reading its old bytes)
    NotAFile,   // something other than a regular file is at the path
    Create,     // the folder refuses a temporary file
    Busy,       // another writer kept its turn at the file for all of the wait
    SlotsBusy,  // every temporary slot is taken by a file that is no leftover
    Hold,       // the temporary file can't be looked at
    KeepOwner,  // the temporary file can't be given the file's owner and group
    KeepBits,   // the temporary file can't be given the file's permission bits
    Write,      // writing the bytes failed
    Truncate,   // cutting a longer file to the bytes failed
    Flush,      // flushing them to disk failed
    Replace,    // the temporary file can't replace the file
};

struct WriteOutcome {
    bool written;           // the file holds exactly the new bytes
    bool inPlace;           // the file was written (or its write tried) in place
    bool touched;           // not written, but the file may hold part of the new bytes
    WriteStep step;         // what stopped the write (None when written)
    int error;              // the system's reason for it (errno), 0 when there is none
    WriteStep replaceStep;  // in place: what kept the replace from being made
    int replaceError;
    bool existed;  // something was at the path before (a regular file, or what was refused)
};

// What a read for a rewrite found out about the file, for the write that follows it, and the
// writer's turn, held from the read to the end of the write.
struct FileRewrite {
    char target[kPathCapacity];   // the file itself: the path with the links at its end followed
    bool exists;                  // a regular file was there, and it opened for writing
    std::size_t length;           // its length in bytes, as it was read
    unsigned owner, group, mode;  // its owner, group and permission bits (Linux)
    WriteStep refusal;            // when the read was refused: why
    int refusalError;
    WriterHold turn;
};
