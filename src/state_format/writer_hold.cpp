// The writers' turn, the same on every machine: the lock file first, the file itself where there
// is no lock file to be had (state_format/writer_hold.h).
#include "state_format/writer_hold.h"

#include "state_format/temporary_names.h"
#include "state_format/writer_lock.h"

WriterHold::~WriterHold() {
    endTurn(*this);
}

Turn takeTurn(const char* target, unsigned waitMilliseconds, WriterHold& hold) {
    endTurn(hold);
    Locking locking = Locking::NoFile;
    if (lockPath(target, hold.lock)) {
        locking = lockAt(hold.lock, true, waitMilliseconds, hold);
    }
    // Only where there is no lock file to be had is the file itself the one locked: every writer
    // that can't make one locks it, and a writer that found locks refused on the lock file finds
    // them refused there too.
    if (locking == Locking::NoFile) {
        locking = lockAt(target, false, waitMilliseconds, hold);
    }
    switch (locking) {
        case Locking::Taken:
            return Turn::Taken;
        case Locking::Busy:
            return Turn::Busy;
        case Locking::NoFile:
        case Locking::NoLocks:
            break;
    }
    return Turn::NoLock;
}
