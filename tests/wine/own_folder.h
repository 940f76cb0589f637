// A folder of a check's own, made where none is, so that runs side by side never meet: runs of
// other checkouts, or in other Wine prefixes, share the folder in memory and may have the same
// process ID.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdio>

// Makes `prefix-PID-N` for the first N at which nothing is, and names it in `folder`; false, with
// a line saying why, when none can be made.
template <std::size_t Size>
bool makeFolderOfItsOwn(const char* prefix, char (&folder)[Size]) {
    for (unsigned attempt = 0; attempt < 1000; ++attempt) {
        std::snprintf(folder, Size, "%s-%lu-%u", prefix, GetCurrentProcessId(), attempt);
        if (CreateDirectoryA(folder, nullptr) != 0) {
            return true;
        }
    }
    std::printf("FAILED  no folder of its own for the check: error %lu\n", GetLastError());
    return false;
}
