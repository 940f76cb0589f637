// Each machine's side of the writers' turn (writer_hold_posix.cpp, writer_hold_windows.cpp): the
// locking of one file, which the turn (writer_hold.cpp) tries on the lock file and then, where
// there is none to be had, on the file itself.
#pragma once

struct WriterHold;

// What came of locking one file.
enum class Locking {
    Taken,
    Busy,
    NoFile,   // it can't be opened (or made) for locking, or it is no regular file
    NoLocks,  // the file system keeps no locks
};

// Locks the file at `path` (the lock file, or the file itself), waiting while another writer
// holds it, until it is locked and still the file at that name.
Locking lockAt(const char* path, bool isLockFile, unsigned waitMilliseconds, WriterHold& hold);
