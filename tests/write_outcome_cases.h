// What a writer is told of each failure of a rewrite, case by case: the table that
// `ReplaceSystemCallTest.WhatEachFailureLeavesIsSaid` runs.
#pragma once

#include <cerrno>
#include <cstddef>

#include "state_format/file_replace.h"

// What a writer is told of each failure, as qnst tells it on: whether the file holds the new
// bytes, whether they went in place and may be there in part, which step failed and why, and
// what kept the replace from being made.
enum class Before {
    File,
    ShorterFile,         // shorter than the record
    FileOfAnotherGroup,  // a group no new file of the test's gets (root only)
    ClosedFolder,
    LongerInClosedFolder,
    ShorterInClosedFolder,
    EmptyInClosedFolder,  // the state file itself is locked, and it is empty then
    EmptyBesideALock,     // an empty state file, and a lock file there that the writer can't open
    Fifo,
    FifoSomebodyReads,
    NoFileInClosedFolder,
};

// What a start other than a FIFO puts in the folder.
struct StartFolder {
    bool closed;    // the folder takes no new file
    int length;     // of the state file, the record's pattern cut or padded; -1: no file
    bool lockFile;  // an empty lock file is there, which the writer can't open
};
StartFolder folderOf(Before before);

struct OutcomeCase {
    const char* name;
    const char* call;  // the call that fails (nullptr: none), with `error`
    std::size_t writeLimit;
    int occurrence;  // which of the calls of that name, from 1
    Before before;
    bool swapForFifo;  // the file becomes a FIFO with a reader just before the call
    WriteOutcome expected;
    int error = EIO;
};

extern const OutcomeCase kOutcomeCases[];
extern const std::size_t kOutcomeCaseCount;
