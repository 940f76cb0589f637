// Calling convention and primitive widths of the simulator's panel ABI.
#pragma once

#include <cstdint>

// Every routine the simulator calls in the module, and every panel service the module calls in
// the simulator, uses the x86 stdcall convention. Native test builds have no such thing.
#if defined(_WIN32)
#define QN_STDCALL __stdcall
#else
#define QN_STDCALL
#endif

// The two exported records must be visible under their plain names; on Windows the module's
// .def file does that, elsewhere symbol visibility does.
#if defined(_WIN32)
#define QN_EXPORTED
#else
#define QN_EXPORTED __attribute__((visibility("default")))
#endif
