// The names of writers' own temporary files: `~NAME.PID.N.tmp` beside the file NAME.
#pragma once

#include <cstddef>

constexpr std::size_t kPathCapacity = 4096;  // bytes, the terminating zero included

// The length of the path's folder part, its last separator included.
std::size_t folderLength(const char* path);

bool copyPath(const char* path, char (&out)[kPathCapacity]);

// `folder` + `name`, the folder as folderLength measured it.
bool pathInFolder(const char* folder, std::size_t length, const char* name,
                  char (&out)[kPathCapacity]);

// This process's next temporary name for `target`.
bool nextTemporaryPath(const char* target, char (&out)[kPathCapacity]);

// True for exactly the names `~BASE.PID.N.tmp`: the two numbers keep the temporary files of
// `A` apart from those of `A.1`, whose names have one more dot.
bool isTemporaryOf(const char* entry, const char* base);
