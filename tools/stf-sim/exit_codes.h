// stf-sim's exit codes, as --help lists them; a run that crashed or was stopped by a signal ends
// with codes of its own beside these.
#pragma once

constexpr int kRan = 0;
constexpr int kUnmet = 1;
constexpr int kWrong = 2;
constexpr int kNoStandIn = 4;  // stf-sim.exe can't run on its stand-in SimConnect
// --check-install: a variant that loads the gauge can't work as installed, or none loads it.
constexpr int kInstallWontWork = 5;
