// The native stf-sim given a --dll: the scenario is played on that Windows DLL by the Windows
// build of stf-sim under Wine, with the same options, so that one command runs either build.
#pragma once

#include "tools/stf-sim/command_line.h"

// This process becomes the Windows stf-sim; the exit code only when it can't.
int runUnderWine(const Options& options);
