// The stick event's own cost in time: the module's dispatch routine called directly with an
// AXIS_ELEVATOR_SET message, and its transmission answered by a function that only counts it, so
// that neither the stand-in's queue nor its handling of the transmission is timed; beside it the
// floor, transmitting to the same function; and in the same run one pipe round trip between two
// processes, what an out-of-process client pays for each event. Prints `name|module ns|floor ns`
// and `round trip|ns`.
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "bench_paths.h"
#include "bench_pipe.h"
#include "platform/simconnect.h"

namespace {

constexpr int kRuns = 9;
constexpr int kEvents = 100000;
constexpr uint32_t kElevatorAxisEvent = 10;

using Clock = std::chrono::steady_clock;

simconnect::DispatchProc moduleDispatch = nullptr;
bool countOnly = false;
uint64_t transmissions = 0;

int32_t FLOOR_STDCALL countTransmission(void* /*handle*/, uint32_t /*object*/,
                                        uint32_t /*clientEvent*/, uint32_t /*data*/,
                                        uint32_t /*group*/, uint32_t /*flags*/) {
    ++transmissions;
    return 0;
}

int32_t stickValue(int event) {
    return (event * 7919) % 32767 - 16383;
}

template <typename Event>
double fastestPerEvent(Event&& event) {
    double best = 1e300;
    for (int run = 0; run < kRuns; ++run) {
        Clock::time_point start = Clock::now();
        for (int i = 0; i < kEvents; ++i) {
            event(i);
        }
        double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        best = std::min(best, ns / kEvents);
    }
    return best;
}

template <typename Fn>
Fn next(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

// The module's calls into the stand-in SimConnect bind to these first, the program's own.
simconnect::Result SimConnect_CallDispatch(simconnect::Handle handle,
                                           simconnect::DispatchProc routine, void* context) {
    using Fn = simconnect::Result (*)(simconnect::Handle, simconnect::DispatchProc, void*);
    // The first to register is the module, at its init; the floor's own connection comes later.
    if (moduleDispatch == nullptr) {
        moduleDispatch = routine;
    }
    return next<Fn>("SimConnect_CallDispatch")(handle, routine, context);
}

simconnect::Result SimConnect_TransmitClientEvent(simconnect::Handle handle, uint32_t objectId,
                                                  uint32_t clientEvent, uint32_t data,
                                                  uint32_t group, uint32_t flags) {
    if (countOnly) {
        return countTransmission(handle, objectId, clientEvent, data, group, flags);
    }
    using Fn = simconnect::Result (*)(simconnect::Handle, uint32_t, uint32_t, uint32_t, uint32_t,
                                      uint32_t);
    return next<Fn>("SimConnect_TransmitClientEvent")(handle, objectId, clientEvent, data, group,
                                                      flags);
}
}

int main(int argc, char** argv) {
    BenchWorld world;
    if (!startFromCommandLine(world, argc, argv)) {
        return argc == 2 ? 1 : 2;
    }
    if (moduleDispatch == nullptr) {
        std::fprintf(stderr, "the module registered no dispatch routine\n");
        return 1;
    }
    countOnly = true;
    world.floor().transmit = countTransmission;
    SIMCONNECT_RECV_EVENT message{
        {sizeof message, 1, simconnect::kRecvIdEvent}, 0, kElevatorAxisEvent, 0};
    double module = fastestPerEvent([&](int i) {
        message.dwData = static_cast<uint32_t>(stickValue(i));
        moduleDispatch(&message.header, sizeof message, nullptr);
    });
    uint64_t moduleSent = transmissions;
    transmissions = 0;
    double floor = fastestPerEvent([&](int i) { world.floorStick(stickValue(i)); });
    countOnly = false;
    if (moduleSent != transmissions) {
        std::fprintf(stderr, "the module sent %llu values, the floor %llu\n",
                     static_cast<unsigned long long>(moduleSent),
                     static_cast<unsigned long long>(transmissions));
        return 1;
    }
    std::printf("stick event, its own code|%.2f|%.2f\n", module, floor);
    std::printf("round trip|%.1f\n", pipeRoundTrip(kRuns));
    world.stop();
    return 0;
}
