// Writing a small file's bytes anew: in one step, through a temporary file of the writer's own
// that then replaces the file, or, where the file's folder won't let that be done, in place.
#pragma once

#include <cstddef>

#include "cockpit/record_file.h"
#include "cockpit/temporary_names.h"

// A writer takes the first of the file's temporary slots that it can create exclusively, so that
// no two writers (the module, qnst, two saves of two aircraft) ever write into one temporary file
// and rename each other's bytes over their files. It holds its temporary file until the file has
// replaced the old one: on Linux with a lock, on Windows with an open handle that no other writer
// can match. A slot taken by a file that nobody holds, no longer than a record, is what a killed
// save left behind: the writer that comes to it removes it and takes the slot, so such files
// neither block a later save nor pile up, and a save looks at no other file of the folder. On
// Linux a writer whose new temporary file is taken for a leftover in the moment before its lock
// finds it without a name and moves on to the next slot, never writing or renaming a file not its
// own.
//
// When the replace can't be made (the folder takes no new file, or won't let the old one be
// replaced: a sticky folder and someone else's file, a reader on Windows that keeps holding it,
// every slot busy), a file that a plain write could open is written in place instead, flushed to
// disk. That gives up what the replace guarantees: a kill or a crash in the middle can leave a
// torn record, a reader can see one half-written, and a save written into a file that another
// writer replaces in that moment is lost to that writer's.

// The step of a write that failed, or that kept the one-step replace from being made.
enum class WriteStep : unsigned char {
    None,
    Path,       // the path (its links followed) is longer than a path can be
    Open,       // the file can't be opened (for writing, or for reading its old bytes)
    NotAFile,   // something other than a regular file is at the path
    Create,     // the folder refuses a temporary file
    SlotsBusy,  // every temporary slot is held by a writer at work
    Hold,       // the temporary file can't be locked or looked at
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

// What a read for a rewrite found out about the file, for the write that follows it.
struct FileRewrite {
    char target[kPathCapacity];   // the file itself: the path with the links at its end followed
    bool exists;                  // a regular file was there, and it opened for writing
    unsigned owner, group, mode;  // its owner, group and permission bits (Linux)
    WriteStep refusal;            // when the read was refused: why
    int refusalError;
};

// Opens the file for reading and writing, as a read-modify-write needs it, and reads at most
// `size` bytes from its start into `bytes` (with `size` 0 it is only opened for writing). Absent
// when nothing is there; Refused when something is there that a plain write could not open, or
// that can't be read, or that is no regular file. No file is held open afterwards.
FileRead beginRewrite(const char* path, void* bytes, std::size_t size, std::size_t& count,
                      FileRewrite& rewrite);

// Makes the file that `beginRewrite` found hold exactly these bytes: replaced in one step, or,
// when that can't be made and the file existed, written in place. On any failure of the replace
// this writer's temporary file is gone.
WriteOutcome completeRewrite(const FileRewrite& rewrite, const void* bytes, std::size_t size);

// The path that opening `path` reaches, the symbolic links at its end followed as Linux follows
// them (a relative link taken from the folder it lies in), which is the file a rewrite writes. On
// Windows the path itself. False for a path too long, or a chain longer than Linux follows.
bool followLinksAtEnd(const char* path, char (&resolved)[kPathCapacity]);

// Both at once, for a writer that has read the file in its own way (or does not need to).
inline WriteOutcome writeFileContents(const char* path, const void* bytes, std::size_t size) {
    FileRewrite rewrite;
    std::size_t count{};
    if (beginRewrite(path, nullptr, 0, count, rewrite) != FileRead::Refused) {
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
    Failed,  // the folder refuses new files, or the new file can't be held
};

// The first slot this writer can take: `createAndHold(path, handle)` tries a slot,
// `removeLeftover(path)` clears one that a killed save left, which is then tried once more.
template <typename Handle, typename CreateAndHold, typename RemoveLeftover>
Creation takeFirstFreeSlot(const char* target, char (&temporary)[kPathCapacity], Handle& handle,
                           CreateAndHold createAndHold, RemoveLeftover removeLeftover) {
    for (unsigned slot = 0; slot < kTemporarySlots; ++slot) {
        if (!temporaryPath(target, slot, temporary)) {
            continue;
        }
        Creation creation = createAndHold(temporary, handle);
        if (creation == Creation::Taken && removeLeftover(temporary)) {
            creation = createAndHold(temporary, handle);
        }
        if (creation != Creation::Taken) {
            return creation;
        }
    }
    return Creation::Taken;
}
