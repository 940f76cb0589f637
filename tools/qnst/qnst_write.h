// How qnst writes a state file, and what it says of the write: with the module's own rewrite, in
// a turn among the file's writers (the simulator's module, another qnst), so that none of them
// loses the other's record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "state_format/file_replace.h"

// How long qnst waits for another writer's turn at the file: a person is waiting, not a
// simulator's frame.
constexpr unsigned kQnstWaitMilliseconds = 2000;

// The message for a write that another writer's turn kept out.
std::string busyText();

// Says what became of the file (on stderr): replaced in one step (nothing to say), written in
// place because the replace couldn't be made, or not written, and then whether it is as it was.
// True when the file holds the new bytes.
bool reportWrite(const std::string& path, const WriteOutcome& outcome);

// The rewrite's refusal to begin, said as a write that did not happen.
void reportRefusal(const std::string& path, const FileRewrite& rewrite);

// Writes these bytes as the whole file, in a turn of its own, and says what became of it.
bool writeRecord(const std::string& path, const std::vector<uint8_t>& bytes);
