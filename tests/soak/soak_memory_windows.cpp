/*
 * Fills one sample from two queries about the current process, one for memory, whose bytes become
 * KB, and one for handles; a query that fails leaves its fields at 0.
 */
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include "soak_memory.h"

namespace soak {

MemorySample sampleMemory() {
    MemorySample sample;
    PROCESS_MEMORY_COUNTERS_EX counters{};
    // The larger EX structure goes in through a pointer to the base type, so its size must be
    // stated.
    counters.cb = sizeof counters;
    if (GetProcessMemoryInfo(GetCurrentProcess(),
                             reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                             sizeof counters)) {
        sample.residentKb = counters.WorkingSetSize / 1024;
        sample.peakResidentKb = counters.PeakWorkingSetSize / 1024;
        sample.privateKb = counters.PagefileUsage / 1024;  // the commit charge, as PrivateUsage
    }
    DWORD handles = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &handles)) {
        sample.handles = handles;
    }
    sample.liveAllocations = liveAllocations();
    sample.liveModuleAllocations = liveModuleAllocations();
    return sample;
}

}  // namespace soak
