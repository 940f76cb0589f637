// Where the state file of an aircraft title lies: `Vornal\TK247\` + title + `.qnst`, relative to
// the simulator's working directory, in a buffer of Windows' classic path length.
#pragma once

#include <cstddef>

constexpr unsigned kStatePathCapacity = 260;  // bytes, the terminating zero included

// The folder and the extension around the title.
constexpr char kStateFileFolder[] = "Vornal\\TK247\\";
constexpr char kStateFileExtension[] = ".qnst";

// The longest title whose path fits the buffer with its terminating zero.
constexpr std::size_t kLongestStateTitle =
    kStatePathCapacity - (sizeof kStateFileFolder - 1) - sizeof kStateFileExtension;

struct StatePath {
    bool valid;  // false: no title, a title too long, or one that names no file on Windows
    char text[kStatePathCapacity];
};

// `Vornal\TK247\` + title + `.qnst`.
StatePath stateFilePath(const char* title);
