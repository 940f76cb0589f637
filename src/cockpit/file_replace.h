// Replacing a file's bytes in one step, through a temporary file of the writer's own.
#pragma once

#include <cstddef>

#include "cockpit/temporary_names.h"

// Every writer's temporary file is its own: `~NAME.PID.N.tmp` beside the file NAME, created
// exclusively, so that no two writers (the module, qnst, two saves of two aircraft) ever write
// into one temporary file and rename each other's bytes over their files. A writer holds its
// temporary file while it has any use for it: on Linux with a lock, on Windows with an open handle
// that doesn't share deletion. Before a save, the writer removes the temporary files of the same
// file that nobody holds, which a killed save leaves behind: so they neither block a later save
// nor pile up. A writer whose temporary file is swept away in the moment before it takes hold
// of it (Linux), or after it lets go of it to rename it (Windows), finds the name gone and fails
// without writing; since nobody else ever creates its name, it never renames bytes not its own.

// The path that opening `path` would reach, symbolic links at its end followed (where the
// machine's links are followed by the file functions).
bool resolveLinks(const char* path, char (&resolved)[kPathCapacity]);

// Makes `target`, a path with no link at its end, hold exactly these bytes.
bool replaceResolved(const char* target, const void* bytes, std::size_t size);
