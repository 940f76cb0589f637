// Whole-file reads and writes of small records, with the C library's byte-mode file functions.
// Paths are this machine's own.
#pragma once

#include <cstddef>

// Reads at most `size` bytes from the start of the file into `bytes`; `count` tells how many
// there were. False when the file can't be opened for reading.
bool readFileStart(const char* path, void* bytes, std::size_t size, std::size_t& count);

// Makes the file hold exactly these bytes. They are written to a temporary file in the same
// folder, which then replaces the file in one step: on any failure the old file stays as it was
// and no temporary file is left behind.
bool replaceFileContents(const char* path, const void* bytes, std::size_t size);

// The name of the temporary file that replaceFileContents writes beside `path`; false when it
// doesn't fit into `temporary`.
bool temporaryPathBeside(const char* path, char* temporary, std::size_t capacity);
