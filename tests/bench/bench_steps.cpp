// The real DLL's instructions per stick event, counted by a debugger that single-steps each event
// (count_dll_steps.py): this program, on the Windows build, loads the module and the floors as
// the other bench programs do, says where the module's and the floor's images lie and where each
// event begins and ends, waits for the debugger, then runs the events, each between a call of
// benchEventBegins and one of benchEventEnds.
//   qn_bench_steps.exe MODULE    (prints `image NAME BASE SIZE`, `marks BEGIN END`, the events)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_paths.h"
// After the project's headers: it declares names (`byte`) that theirs would shadow.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

extern "C" {
// Where the debugger starts and stops counting: kept as real calls, one per event.
__attribute__((noinline)) void benchEventBegins() {
    asm volatile("");
}
__attribute__((noinline)) void benchEventEnds() {
    asm volatile("");
}
}

namespace {

// The extent of a loaded image, from its own headers.
bool printImage(const char* label, const char* name) {
    HMODULE module = GetModuleHandleA(name);
    if (module == nullptr) {
        std::fprintf(stderr, "%s is not loaded\n", name);
        return false;
    }
    const auto* base = reinterpret_cast<const unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    std::printf("image %s %#lx %#lx\n", label,
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(base)),
                static_cast<unsigned long>(nt->OptionalHeader.SizeOfImage));
    return true;
}

struct Event {
    const char* label;
    void (*run)(BenchWorld& world, int32_t value);
    int32_t value;
};

const Event kEvents[] = {
    {"module elevator", [](BenchWorld& w, int32_t v) { w.stick(v); }, 4000},
    {"module elevator", [](BenchWorld& w, int32_t v) { w.stick(v); }, -4000},
    {"module ailerons", [](BenchWorld& w, int32_t v) { w.stickAilerons(v); }, 4000},
    {"module ailerons", [](BenchWorld& w, int32_t v) { w.stickAilerons(v); }, -4000},
    {"floor elevator", [](BenchWorld& w, int32_t v) { w.floorStick(v); }, 4000},
    {"floor elevator", [](BenchWorld& w, int32_t v) { w.floorStick(v); }, -4000},
    {"floor ailerons", [](BenchWorld& w, int32_t v) { w.floorStickAilerons(v); }, 4000},
    {"floor ailerons", [](BenchWorld& w, int32_t v) { w.floorStickAilerons(v); }, -4000},
};

}  // namespace

int main(int argc, char** argv) {
    BenchWorld world;
    if (!startFromCommandLine(world, argc, argv)) {
        return argc == 2 ? 1 : 2;
    }
    if (!printImage("module", "QN_247_STF.dll") || !printImage("floor", "qn_bench_floor.dll")) {
        return 1;
    }
    std::printf("marks %#lx %#lx\n",
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&benchEventBegins)),
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&benchEventEnds)));
    for (const Event& event : kEvents) {
        std::printf("event %s %ld\n", event.label, static_cast<long>(event.value));
    }
    std::printf("ready\n");
    std::fflush(stdout);
    // The debugger has attached once a line comes.
    char line[16];
    if (std::fgets(line, sizeof line, stdin) == nullptr) {
        return 1;
    }
    for (const Event& event : kEvents) {
        benchEventBegins();
        event.run(world, event.value);
        benchEventEnds();
    }
    std::printf("done\n");
    world.stop();
    return 0;
}
