// Other programs at the state file while the check replaces it, each run as a thread of the
// check: readers, and another writer.
#pragma once

#include <windows.h>

extern volatile LONG readerStops;  // set to stop the threads that run until it is
extern volatile LONG otherWriterLost;

// Reads the state file over and over, as `qnst show` run in a loop does.
DWORD WINAPI readOverAndOver(void* unused);

// Replaces the state file over and over, counting in otherWriterLost the replaces it lost.
DWORD WINAPI replaceOverAndOver(void* unused);

// Readers that let go of the file a moment later.
enum class Reader {
    SharesWriting,    // lets go 1 ms after the writer's temporary file is whole
    SharesNoWriting,  // lets go 1 ms after the save starts
    Narrows,          // shares writing, then no writing once the temporary file is whole, and
                      // lets go 1 ms after the writer gives up the replace
};

// Saves, each beside such a reader, until five wrote the file in one step (or in place), or
// `kMostTries` saves did not: how many saves that took.
constexpr int kMostTries = 21;
int triesForFive(Reader reader, bool inOneStep);

// Replaces the file `count` times, alternating two records, while `other` runs beside; returns
// how many replaces failed, and counts those that went in place. The file ends with the last
// record written.
int replacesLostBeside(LPTHREAD_START_ROUTINE other, int count, int& inPlace);
