// Times of the stick event, the trim step and the ordinary pre-update beside their floors, in
// the same run and with the same host calls, on either build (natively, and the real DLL under
// Wine, where instructions can't be counted); natively also one round trip of a one-byte
// message over a pipe between two processes. Each time is the fastest of several runs, per
// event, in nanoseconds. Prints `name|module ns|floor ns` lines and `round trip|ns`.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "bench_paths.h"

#if !defined(_WIN32)
#include "bench_pipe.h"
#endif

namespace {

constexpr int kRuns = 9;
constexpr int kChunks = 100;

using Clock = std::chrono::steady_clock;

// Events come in chunks of ones that need nothing between them: a trim run from a low centre,
// the 69 ordinary pre-updates between two periodic checks.
int chunkSize(const BenchPath& path) {
    return std::string(path.name) == "pre-update" ? 69 : 200;
}

void startChunk(BenchWorld& world, const BenchPath& path) {
    path.prepare(world);
    if (std::string(path.name) == "pre-update") {
        while (!world.nextPreUpdateChecks()) {
            world.preUpdate();
        }
        world.preUpdate();
    }
}

double fastestPerEvent(BenchWorld& world, const BenchPath& path, bool floor) {
    double best = 1e300;
    int size = chunkSize(path);
    for (int run = 0; run < kRuns; ++run) {
        Clock::duration total{};
        for (int chunk = 0; chunk < kChunks; ++chunk) {
            startChunk(world, path);
            Clock::time_point start = Clock::now();
            for (int i = 0; i < size; ++i) {
                (floor ? path.floor : path.module)(world, i);
            }
            total += Clock::now() - start;
        }
        double ns = std::chrono::duration<double, std::nano>(total).count();
        best = std::min(best, ns / (size * kChunks));
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    BenchWorld world;
    if (!startFromCommandLine(world, argc, argv)) {
        return argc == 2 ? 1 : 2;
    }
    for (const BenchPath& path : benchPaths()) {
        if (timedUnderWine(path)) {
            double module = fastestPerEvent(world, path, false);
            double floor = fastestPerEvent(world, path, true);
            std::printf("%s|%.1f|%.1f\n", path.name, module, floor);
        }
    }
#if !defined(_WIN32)
    std::printf("round trip|%.1f\n", pipeRoundTrip(kRuns));
#endif
    world.stop();
    return 0;
}
