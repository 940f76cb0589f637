// How the writers of one file take turns: the module (natively, and the DLL under Wine), qnst and
// qnst.exe, a second simulator. A writer's read, merge and write of the file are one step with
// respect to every other writer of it.
//
// The turn is a lock on one byte of the file's lock file (state_format/temporary_names.h), opened
// or created beside the file: on Linux an open-file-description lock (F_OFD_SETLK), on Windows
// LockFileEx. Wine keeps a Windows program's LockFileEx as a POSIX lock on the Unix file, which a
// native open-file-description lock conflicts with, both ways, so a native writer and one under
// Wine see each other's turn (flock, which the two never see, is not used). A writer that has the
// lock checks that the locked file still has its name, and starts again if not: the writer before
// it may have removed it at the end of its turn, when another writer could already have made a new
// one. It removes the lock file while it still holds it, so that nothing stays behind the saves,
// and then lets go. A killed writer's lock goes with its process; its lock file stays until the
// next writer's turn removes it.
//
// Where no lock file can be had (a folder that takes no new file), the file itself is locked, on
// the same byte, which lies far past any record: Windows' locks keep other handles from the bytes
// they cover. Where the file system keeps no locks at all, the writer goes on without its turn.
#pragma once

#include <cstdint>

#include "state_format/temporary_names.h"

// The byte the writers lock, in the lock file or in the file itself.
constexpr std::int64_t kTurnByte = 0x7FFFFFFF;

struct WriterHold {
    WriterHold() = default;
    WriterHold(const WriterHold&) = delete;
    WriterHold& operator=(const WriterHold&) = delete;
    ~WriterHold();

    std::intptr_t handle =
        -1;  // the locked file's descriptor (Linux) or handle (Windows); -1: none
    bool removeOnRelease = false;   // the lock file, empty as the turn found it, goes at its end
    char lock[kPathCapacity] = {};  // the lock file's path
};

enum class Turn {
    Taken,   // this writer's turn: no other writer of the file is at work until it lets go
    Busy,    // another writer kept the turn for all of `waitMilliseconds`
    NoLock,  // neither a lock file nor the file itself can be locked here: no turn to take
};

// Waits up to `waitMilliseconds` for the turn of writing `target` (the path with its links
// followed). With NoLock the writer goes on without it, as every writer there does.
Turn takeTurn(const char* target, unsigned waitMilliseconds, WriterHold& hold);

// The turn ends: the lock file goes (when this turn may remove it), and the lock is let go.
void endTurn(WriterHold& hold);
