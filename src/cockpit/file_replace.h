// Replacing a file's bytes in one step, through a temporary file of the writer's own.
#pragma once

#include <cstddef>

#include "cockpit/temporary_names.h"

// A writer takes the first of the file's temporary slots that it can create exclusively, so that
// no two writers (the module, qnst, two saves of two aircraft) ever write into one temporary file
// and rename each other's bytes over their files. It holds its temporary file until the file has
// replaced the old one: on Linux with a lock, on Windows with an open handle that no other writer
// can match. A slot taken by a file that nobody holds, no longer than a record, is what a killed
// save left behind: the writer that comes to it removes it and takes the slot, so such files
// neither block a later save nor pile up, and a save looks at no other file of the folder. On
// Linux a writer whose new temporary file is taken for a leftover in the moment before its lock
// finds the name no longer its own and moves on to the next slot, never writing or renaming a
// file not its own.

enum class Creation {
    Held,    // created exclusively, and this writer holds it
    Taken,   // something else is at the slot's name
    Failed,  // the folder refuses new files
};

// The first slot this writer can take: `createAndHold(path, handle)` tries a slot,
// `removeLeftover(path)` clears one that a killed save left, which is then tried once more.
template <typename Handle, typename CreateAndHold, typename RemoveLeftover>
bool takeFirstFreeSlot(const char* target, char (&temporary)[kPathCapacity], Handle& handle,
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
            return creation == Creation::Held;
        }
    }
    return false;
}

// The path that opening `path` would reach, symbolic links at its end followed (where the
// machine's links are followed by the file functions).
bool resolveLinks(const char* path, char (&resolved)[kPathCapacity]);

// Makes `target`, a path with no link at its end, hold exactly these bytes.
bool replaceResolved(const char* target, const void* bytes, std::size_t size);
