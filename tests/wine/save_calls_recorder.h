// What the recorded kernel32 functions of save_calls.exe (save_calls_shim.h) do while a check has
// them recording: each call is noted, as one line with its significant arguments (a path by its
// last component, a handle by the last component of what it opened), the Nth can be made to fail,
// and an action can run just before the Nth.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

struct Recorder {
    bool recording = false;
    std::size_t failAt = 0;         // 1-based; 0: nothing fails
    DWORD error = ERROR_IO_DEVICE;  // what the failing call sets
    std::size_t alsoFailAt = 0;     // a second call to fail; 0: none
    DWORD alsoError = ERROR_IO_DEVICE;
    DWORD readLimit = 0;    // the most a read gives at once (after it is noted); 0: all
    std::string failEach;   // every call whose line begins so fails with alsoError too
    std::size_t actAt = 0;  // 1-based: `action` runs just before this call, unrecorded
    std::function<void()> action;
    // The folder takes no new file and changes no name, as one read-only to the writer: a
    // creation where nothing is, a rename and a removal fail with ERROR_ACCESS_DENIED. (Wine run
    // by root would let them through a folder's bits.)
    bool closedFolder = false;
    std::vector<std::string> calls;
};

// Off unless a check arms it.
extern Recorder recorder;

// Handles that the recorded CreateFileA opened and the recorded CloseHandle has not closed, by
// what they opened.
std::vector<std::string> handlesLeftOpen();
