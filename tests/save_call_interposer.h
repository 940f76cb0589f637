// The interposer that `save_system_call_tests` is linked with: the file functions a save calls
// are wrapped (`-Wl,--wrap=NAME`), so that while a test has it recording, each call is recorded by
// name, and the Nth one can be made to fail, or an action can run just before it.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

struct Interposer {
    bool recording = false;
    std::size_t failAt = 0;      // 1-based; 0: nothing fails
    int error = EIO;             // what the failing call sets
    bool writesNothing = false;  // the failing write returns 0 instead of -1
    std::size_t actAt = 0;       // 1-based: `action` runs just before this call
    std::function<void()> action;
    bool refuseCreation = false;  // every open that would create a file is refused (EACCES),
                                  // as a folder that takes no new file refuses it
    std::size_t writeLimit = 0;   // the most a write takes at once; 0: all
    std::size_t readLimit = 0;    // the most a read gives at once; 0: all
    std::vector<std::string> calls;
};

// Off unless a test arms it.
extern Interposer interposer;
