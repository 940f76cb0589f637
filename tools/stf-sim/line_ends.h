// The line ends stf-sim writes: LF alone on both builds wherever the output is kept (a file, a
// pipe), so that the traces of the two builds compare line for line.
#pragma once

// Switches stdout and stderr to LF line ends where they go to a file or a pipe; Windows' C
// runtime would write CR LF there. A console keeps its own. Nothing to do natively.
void writeLfLineEnds();
