// qnst: shows, creates and edits the module's per-aircraft state files (.qnst).
#pragma once

// The whole command, from its command line to its exit code. Nothing that comes in may end the
// program with an abort: every exception is caught here.
int runQnst(int argc, char** argv);
