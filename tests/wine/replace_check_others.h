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

// Seven saves, each beside a reader sharing `share` that lets go a moment later (once the
// writer has written its temporary file, or else once the save starts): how many replaced the
// file in one step.
int inOneStepOfSeven(DWORD share, bool onceWritten);

// Replaces the file `count` times, alternating two records, while `other` runs beside; returns
// how many replaces failed, and counts those that went in place. The file ends with the last
// record written.
int replacesLostBeside(LPTHREAD_START_ROUTINE other, int count, int& inPlace);
