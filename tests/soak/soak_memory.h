// What the soak's process holds, sampled between events: resident memory now and at its peak,
// open descriptors (handles on Windows), and, where the soak counts them, the allocations made
// through operator new that are not yet given back (the module's own included natively, where
// it shares the program's C++ runtime).
#pragma once

#include <cstdint>
#include <string>

namespace soak {

struct MemorySample {
    uint64_t residentKb = 0;
    uint64_t peakResidentKb = 0;
    uint64_t privateKb = 0;  // committed memory of the process's own (Windows; 0 elsewhere)
    uint64_t handles = 0;
    int64_t liveAllocations = -1;        // -1: not counted in this build
    int64_t liveModuleAllocations = -1;  // of those, the module's own
};

MemorySample sampleMemory();

// Live allocations through operator new, all and the module's own; -1 where they are not
// counted. And how many the module has made since the start.
int64_t liveAllocations();
int64_t liveModuleAllocations();
uint64_t moduleAllocationsMade();
// After each load: where the module's code lies now, so its allocations can be told apart.
// False where allocations are not counted.
bool noteModuleCode(const std::string& path);

}  // namespace soak
