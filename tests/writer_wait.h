// How long a test's writer waits for another writer's turn at a file, in milliseconds: long
// enough that a loaded machine never turns the wait into a refusal.
#pragma once

inline constexpr unsigned kWriterWait = 2000;
