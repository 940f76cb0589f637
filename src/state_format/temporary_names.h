// The names of writers' temporary files. A file's temporary files lie beside it and are exactly
// as long as its own name, so that wherever the file itself can be named (a file system's limit
// on a name, Windows' limit on a path), so can they: `~`, the name without its last two
// characters, and one slot character of `0-9a-z`. For `Vornal/TK247/TK-247 Mine.qnst` they are
// `Vornal/TK247/~TK-247 Mine.qn0` to `~TK-247 Mine.qnz`. No state file (`TITLE.qnst`) ever has
// such a name. A name of one character has the two-character temporaries `~0` to `~z`.
//
// The file's writers take turns through its lock file, named by the same rule with `~` in the
// slot's place (`~TK-247 Mine.qn~`): as long as the file's name, and never one of its temporaries'.
// A lock file that a Windows writer has done with is renamed to `!` in that place first, so that
// its name is gone at once, before Windows removes it.
#pragma once

#include <cstddef>

constexpr std::size_t kPathCapacity = 4096;  // bytes, the terminating zero included

// How many temporary files one file can have at once: as many writers can save it side by side.
constexpr unsigned kTemporarySlots = 36;

// The length of the path's folder part, its last separator included.
std::size_t folderLength(const char* path);

// `folder` + `name`, the folder as folderLength measured it (or a whole path, with `name` "").
bool pathInFolder(const char* folder, std::size_t length, const char* name,
                  char (&out)[kPathCapacity]);

// The temporary file of `target` in `slot` (0 to kTemporarySlots - 1). False when there is none:
// a slot out of range, or one whose name would be `target`'s own (`~0` for the file `~0`).
bool temporaryPath(const char* target, unsigned slot, char (&out)[kPathCapacity]);

// The lock file of `target`. False when there is none: a path too long, or a name that would be
// `target`'s own (`~~` for the file `~~`).
bool lockPath(const char* target, char (&out)[kPathCapacity]);

// The name a lock file that its writer has done with is renamed to on Windows.
bool spentLockPath(const char* target, char (&out)[kPathCapacity]);
