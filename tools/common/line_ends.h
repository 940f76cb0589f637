// The line ends the tools write: LF alone on both builds wherever the output is kept (a file, a
// pipe), so that what the two builds print compares line for line.
#pragma once

// Switches stdout and stderr to LF line ends where they go to a file or a pipe; Windows' C
// runtime would write CR LF there. A console keeps its own. Nothing to do natively.
void writeLfLineEnds();
