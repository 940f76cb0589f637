// stf-sim.exe binds its stand-in SimConnect once it has read its command line, not when Windows
// starts it: so --help and --version need no SimConnect, and a run without the stand-in, or with
// another SimConnect bound in its place, is told in words. Windows only: natively the stand-in
// is linked.
#pragma once

#include <optional>
#include <string>

struct StandInProblem {
    std::string cause;   // the SimConnect assembly, where it was looked for or what it bound
    std::string remedy;  // what to do
};

// Loads the SimConnect.dll that the module at `modulePath` will bind (through the module's own
// manifest; without a module file that carries one, through stf-sim's copy of that manifest,
// which looks beside stf-sim.exe) and takes the stand-in's face from it. Nothing when it is the
// stand-in, which then stays loaded, so that every later load of the module binds this same
// library; otherwise why it can't be used.
std::optional<StandInProblem> bindStandInSimConnect(const std::string& modulePath);
