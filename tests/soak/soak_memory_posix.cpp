/*
 * Fills one sample from Linux's /proc: lines of the status file give the memory figures, and a
 * listing of the process's descriptor folder gives the handles. A figure whose file or folder
 * can't be opened is 0, and privateKb keeps its default.
 */
#include <dirent.h>

#include <cstdio>
#include <cstring>

#include "soak_memory.h"

namespace soak {

namespace {

// A "Name:   1234 kB" line of /proc/self/status.
uint64_t statusKb(const char* name) {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) {
        return 0;
    }
    char line[256];
    uint64_t kb = 0;
    std::size_t length = std::strlen(name);
    while (std::fgets(line, sizeof line, status) != nullptr) {
        // The colon must follow at once, so a longer name with the same beginning doesn't match.
        // For "VmRSS" the length is 5, and the number is read from index 6 on.
        if (std::strncmp(line, name, length) == 0 && line[length] == ':') {
            unsigned long long value = 0;
            if (std::sscanf(line + length + 1, "%llu", &value) == 1) {
                kb = value;
            }
            break;
        }
    }
    std::fclose(status);
    return kb;
}

uint64_t openDescriptors() {
    DIR* fds = opendir("/proc/self/fd");
    if (fds == nullptr) {
        return 0;
    }
    uint64_t count = 0;
    while (dirent* entry = readdir(fds)) {
        if (entry->d_name[0] != '.') {
            ++count;
        }
    }
    closedir(fds);
    return count - 1;  // the listing's own
}

}  // namespace

MemorySample sampleMemory() {
    MemorySample sample;
    sample.residentKb = statusKb("VmRSS");
    sample.peakResidentKb = statusKb("VmHWM");
    sample.handles = openDescriptors();
    sample.liveAllocations = liveAllocations();
    sample.liveModuleAllocations = liveModuleAllocations();
    return sample;
}

}  // namespace soak
