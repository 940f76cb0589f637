// Writing a small file's bytes anew: in one step, through a temporary file of the writer's own
// that then replaces the file, or, where the file's folder won't let that be done, in place.
#pragma once

#include <cstddef>

#include "state_format/file_rewrite.h"
#include "state_format/record_file.h"
#include "state_format/temporary_names.h"
#include "state_format/writer_hold.h"

// A writer's read of the file, its merge and its write are one turn (state_format/writer_hold.h):
// no other writer of the file (the module, qnst, a second simulator, natively or under Wine) is at
// work until the turn ends. Within its turn a writer is the only one at work on the file, so every
// file in one of its temporary slots that is no longer than a record is what a killed save left
// behind: each turn first clears every slot by its name, without listing the folder, and then
// takes the first free one, so such files neither block a later save nor pile up, wherever a
// killed save left them. A temporary file needs no hold of its own: no other writer comes to it
// while the turn lasts.
//
// When the replace can't be made (the folder takes no new file, or won't let the old one be
// replaced: a sticky folder and someone else's file, a reader on Windows that keeps holding it
// without sharing its deletion, every slot taken by a file that is no leftover, a file whose owner
// and group this writer can't give its temporary file), a file that a plain write could open is
// written in place instead, flushed to disk. A disk that is full, whichever of the replace's calls
// finds it out (no inode for the temporary file, no block for its bytes, no room for a name in the
// folder), is one such refusal: the file is written in place when its own bytes can take the
// record, so that the write needs nothing more from the disk; a shorter file stays whole. Any other
// failure of a write or a flush says the disk itself is in trouble, and the old file is better kept
// whole than written over. The write in place gives up what the replace guarantees: a kill or a
// crash in the middle can leave a torn record, and a reader can see one half-written.

// Takes the writer's turn at the file, waiting up to `waitMilliseconds` for another writer's to
// end, then opens the file for reading and writing, as a read-modify-write needs it, and reads at
// most `size` bytes from its start into `bytes` (with `size` 0 it is only opened for writing).
// Absent when nothing is there; Refused, with no turn held, when another writer kept its turn
// (Busy), or something is there that a plain write could not open, or that can't be read, or that
// is no regular file. No file but the lock file is held open afterwards; the turn lasts until
// `completeRewrite`, `endRewrite` or the end of `rewrite`.
FileRead beginRewrite(const char* path, void* bytes, std::size_t size, std::size_t& count,
                      FileRewrite& rewrite, unsigned waitMilliseconds);

// Makes the file that `beginRewrite` found hold exactly these bytes: replaced in one step, or,
// when that can't be made and the file existed, written in place. On any failure of the replace
// this writer's temporary file is gone. The turn ends.
WriteOutcome completeRewrite(FileRewrite& rewrite, const void* bytes, std::size_t size);

// The turn ends with nothing written.
inline void endRewrite(FileRewrite& rewrite) {
    endTurn(rewrite.turn);
}

// The path that opening `path` reaches, the symbolic links at its end followed as Linux follows
// them (a relative link taken from the folder it lies in), which is the file a rewrite writes. On
// Windows the path itself. False for a path too long, or a chain longer than Linux follows.
bool followLinksAtEnd(const char* path, char (&resolved)[kPathCapacity]);

// Both at once, for a writer that has read the file in its own way (or does not need to).
inline WriteOutcome writeFileContents(const char* path, const void* bytes, std::size_t size,
                                      unsigned waitMilliseconds) {
    FileRewrite rewrite;
    std::size_t count{};
    if (beginRewrite(path, nullptr, 0, count, rewrite, waitMilliseconds) != FileRead::Refused) {
        return completeRewrite(rewrite, bytes, size);
    }
    WriteOutcome refused{};
    refused.step = rewrite.refusal;
    refused.error = rewrite.refusalError;
    refused.existed = true;
    return refused;
}

enum class Creation {
    Held,    // created exclusively, and this writer holds it
    Taken,   // something else is at the slot's name (or, for a search, at every slot's)
    Failed,  // the folder refuses new files, or the new file can't be looked at
};

// Clears every temporary slot of `target` of what a killed save left there: `removeLeftover(path)`
// looks at one slot's name and removes a leftover it finds. Within the writer's turn.
template <typename RemoveLeftover>
void clearLeftovers(const char* target, RemoveLeftover removeLeftover) {
    char name[kPathCapacity];
    for (unsigned slot = 0; slot < kTemporarySlots; ++slot) {
        if (temporaryPath(target, slot, name)) {
            removeLeftover(name);
        }
    }
    // A spent lock file that a killed Windows writer left.
    if (spentLockPath(target, name)) {
        removeLeftover(name);
    }
}

// The first slot this writer can take: `createAndHold(path, handle)` tries a slot.
template <typename Handle, typename CreateAndHold>
Creation takeFirstFreeSlot(const char* target, char (&temporary)[kPathCapacity], Handle& handle,
                           CreateAndHold createAndHold) {
    for (unsigned slot = 0; slot < kTemporarySlots; ++slot) {
        if (!temporaryPath(target, slot, temporary)) {
            continue;
        }
        Creation creation = createAndHold(temporary, handle);
        if (creation != Creation::Taken) {
            return creation;
        }
    }
    return Creation::Taken;
}

// Makes the file hold exactly these bytes, as a create-or-truncate write would, but in one step:
// they are written to a temporary file of this writer's own beside the file, which then replaces
// it. A symbolic link is followed: the file it names is replaced, the link stays. The replaced
// file keeps its permission bits. An existing file that a plain write could not open for writing
// (read-only, a folder) is left as it is and the call fails. Where the folder won't let the file
// be replaced, an existing file is written in place (what that gives up is told above). On any
// failure of the replace this writer's temporary file is gone. Another writer's turn at the file
// (state_format/writer_hold.h) is waited for up to `waitMilliseconds`, after which nothing is
// written.
bool replaceFileContents(const char* path, const void* bytes, std::size_t size,
                         unsigned waitMilliseconds);
