// What each measured path asks of the host and of the system, per event: panel services,
// transmissions, allocations made while the module's own code runs. Around every measured event
// it writes a marker that no file descriptor takes, so that a system-call tracer can tell the
// event's own system calls from the rest of the run. With --check it holds the hot paths to
// their counts and fails on any other.
#include <dlfcn.h>
#include <malloc.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bench_paths.h"
#include "platform/simconnect.h"

// glibc's own allocator under its own names, which the counting allocator below hands on to.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* pointer, size_t size);
extern "C" void* __libc_memalign(size_t alignment, size_t size);
// NOLINTEND(bugprone-reserved-identifier)

namespace {

// Set while the module's own code runs: from its entry to its next call into the host.
bool inModule = false;
// Whether the host was called from the module: so it goes back to the module, or to the program.
bool calledFromModule = false;
uint64_t allocations = 0;
uint64_t hostCalls = 0;
uint64_t transmissions = 0;

void countAllocation() {
    if (inModule) {
        ++allocations;
    }
}

void enterHost() {
    calledFromModule = inModule;
    if (inModule) {
        ++hostCalls;
    }
    inModule = false;
}

void leaveHost() {
    inModule = calledFromModule;
}

simconnect::DispatchProc moduleDispatch = nullptr;

void QN_STDCALL countedDispatch(SIMCONNECT_RECV* message, uint32_t size, void* context) {
    inModule = true;
    moduleDispatch(message, size, context);
    inModule = false;
}

template <typename Fn>
Fn next(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

void marker(const char* edge, const char* name) {
    std::string text = std::string("qn-bench") + edge + " " + name;
    // A descriptor no file has: the call fails at once and stands out in a trace.
    syscall(SYS_write, -1, text.data(), text.size());
}

struct Counts {
    uint64_t hostCalls, transmissions, allocations;
};

bool holds(const char* path, const char* what, uint64_t found, uint64_t expected) {
    if (found == expected) {
        return true;
    }
    std::printf("FAILED %s: %s %llu, expected %llu\n", path, what,
                static_cast<unsigned long long>(found), static_cast<unsigned long long>(expected));
    return false;
}

// The hot paths' counts over every measured event; the other paths are only reported.
bool check(const BenchPath& path, const Counts& c) {
    const std::string name = path.name;
    bool ok = true;
    uint64_t n = static_cast<uint64_t>(path.events);
    if (name == "stick event") {
        ok &= holds(path.name, "panel calls", c.hostCalls, 0);
        ok &= holds(path.name, "transmissions", c.transmissions, n);
    } else if (name == "trim step") {
        ok &= holds(path.name, "panel calls", c.hostCalls, n);
        ok &= holds(path.name, "transmissions", c.transmissions, n);
    } else if (name == "pre-update") {
        ok &= holds(path.name, "panel calls", c.hostCalls, 3 * n);
        ok &= holds(path.name, "transmissions", c.transmissions, 0);
    } else if (name == "pre-update, periodic check") {
        ok &= holds(path.name, "panel calls", c.hostCalls, 11 * n);
    } else if (name == "key event (not 65575)") {
        ok &= holds(path.name, "panel calls", c.hostCalls, 0);
        ok &= holds(path.name, "transmissions", c.transmissions, 0);
    } else {
        return true;
    }
    return holds(path.name, "allocations", c.allocations, 0) && ok;
}

}  // namespace

extern "C" {

void* malloc(size_t size) {
    countAllocation();
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
    countAllocation();
    return __libc_calloc(count, size);
}

void* realloc(void* pointer, size_t size) {
    countAllocation();
    return __libc_realloc(pointer, size);
}

void* memalign(size_t alignment, size_t size) {
    countAllocation();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
    countAllocation();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size) {
    countAllocation();
    *out = __libc_memalign(alignment, size);
    return *out == nullptr ? ENOMEM : 0;
}

// The module's calls into the stand-in SimConnect bind to these first, the program's own.
simconnect::Result SimConnect_CallDispatch(simconnect::Handle handle,
                                           simconnect::DispatchProc routine, void* context) {
    using Fn = simconnect::Result (*)(simconnect::Handle, simconnect::DispatchProc, void*);
    bool module = inModule && moduleDispatch == nullptr;
    inModule = false;
    if (module) {
        moduleDispatch = routine;
        routine = countedDispatch;
    }
    simconnect::Result result = next<Fn>("SimConnect_CallDispatch")(handle, routine, context);
    if (module) {
        leaveHost();
    }
    return result;
}

simconnect::Result SimConnect_TransmitClientEvent(simconnect::Handle handle, uint32_t objectId,
                                                  uint32_t clientEvent, uint32_t data,
                                                  uint32_t group, uint32_t flags) {
    using Fn = simconnect::Result (*)(simconnect::Handle, uint32_t, uint32_t, uint32_t, uint32_t,
                                      uint32_t);
    bool module = inModule;
    if (module) {
        ++transmissions;
    }
    inModule = false;
    simconnect::Result result = next<Fn>("SimConnect_TransmitClientEvent")(
        handle, objectId, clientEvent, data, group, flags);
    if (module) {
        leaveHost();
    }
    return result;
}
}

int main(int argc, char** argv) {
    bool checking = argc == 3 && std::strcmp(argv[2], "--check") == 0;
    if (argc != 2 && !checking) {
        std::fprintf(stderr, "usage: %s MODULE [--check]\n", argv[0]);
        return 2;
    }
    hostCallHooks.enter = enterHost;
    hostCallHooks.leave = leaveHost;
    BenchWorld world;
    // Init and the gauge's connect are module code too: the dispatch registration is seen there.
    inModule = true;
    bool started = startInBenchFolder(world, argv[1]);
    inModule = false;
    if (!started) {
        return 1;
    }
    bool ok = true;
    for (const BenchPath& path : benchPaths()) {
        path.prepare(world);
        Counts counts{};
        for (int i = 0; i < path.events; ++i) {
            path.before(world, i);
            allocations = hostCalls = transmissions = 0;
            marker("<", path.name);
            inModule = !path.byMessage;
            path.module(world, i);
            inModule = false;
            marker(">", path.name);
            counts.hostCalls += hostCalls;
            counts.transmissions += transmissions;
            counts.allocations += allocations;
        }
        std::printf("%s|%d|%llu|%llu|%llu\n", path.name, path.events,
                    static_cast<unsigned long long>(counts.hostCalls),
                    static_cast<unsigned long long>(counts.transmissions),
                    static_cast<unsigned long long>(counts.allocations));
        if (checking) {
            ok &= check(path, counts);
        }
    }
    world.stop();
    return ok ? 0 : 1;
}
