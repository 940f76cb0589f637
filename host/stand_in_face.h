// The stand-in SimConnect's face (simconnect/stand_in_observer.h) for a Windows program that loads
// the library itself, after its start, instead of importing it: stf-sim, which must start
// without any SimConnect, to say which one is missing or bound in the stand-in's place. Until
// bound, no function of the face may be called.
#pragma once

#include <string>

// Takes every function of the face from `library` (a loaded module's HMODULE). Empty when the
// library has them all; otherwise the name of the first it lacks, and nothing is bound. No other
// SimConnect has any of them, so a library that has them is the stand-in.
std::string bindStandInFace(void* library);
