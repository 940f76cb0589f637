// Where the sanitizers own the allocator, or the module carries a C++ runtime of its own (the
// Windows build), the soak does not count allocations; LeakSanitizer and the process's own
// memory figures watch instead.
#include "soak_memory.h"

namespace soak {

int64_t liveAllocations() {
    return -1;
}

int64_t liveModuleAllocations() {
    return -1;
}

uint64_t moduleAllocationsMade() {
    return 0;
}

bool noteModuleCode(const std::string& /*path*/) {
    return false;
}

}  // namespace soak
