// The two ways each machine's side of the rewrite writes a file, which `completeRewrite` chooses
// between (state_format/file_replace.cpp).
#pragma once

#include <cstddef>

#include "state_format/file_rewrite.h"

// Writes the bytes to a temporary file of this writer's own that then replaces the file; on
// failure says which step failed and why, and this writer's temporary file is gone.
bool replaceInOneStep(const FileRewrite& rewrite, const void* bytes, std::size_t size,
                      WriteOutcome& outcome);

// The plain write the replace stands in for, without its truncation: over the file's start, cut
// to the bytes, flushed to disk. Says which step failed and why, and whether it touched the file.
bool writeInPlace(const FileRewrite& rewrite, const void* bytes, std::size_t size,
                  WriteOutcome& outcome);
