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
#include <sys/wait.h>
#include <unistd.h>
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

#if !defined(_WIN32)
// One byte there and back between this process and a child that echoes it.
double pipeRoundTrip() {
    int there[2];
    int back[2];
    if (pipe(there) != 0 || pipe(back) != 0) {
        return -1;
    }
    pid_t child = fork();
    if (child == 0) {
        // Its own copy of the parent's ends would keep its read from ever seeing the end.
        close(there[1]);
        close(back[0]);
        char byte = 0;
        while (read(there[0], &byte, 1) == 1 && write(back[1], &byte, 1) == 1) {
        }
        _exit(0);
    }
    constexpr int kTrips = 2000;
    double best = 1e300;
    for (int run = 0; run < kRuns; ++run) {
        Clock::time_point start = Clock::now();
        for (int i = 0; i < kTrips; ++i) {
            char byte = 'x';
            if (write(there[1], &byte, 1) != 1 || read(back[0], &byte, 1) != 1) {
                return -1;
            }
        }
        double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        best = std::min(best, ns / kTrips);
    }
    close(there[1]);
    waitpid(child, nullptr, 0);
    return best;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s MODULE\n", argv[0]);
        return 2;
    }
    BenchWorld world;
    if (!startInBenchFolder(world, argv[1])) {
        return 1;
    }
    for (const BenchPath& path : benchPaths()) {
        if (timedUnderWine(path)) {
            double module = fastestPerEvent(world, path, false);
            double floor = fastestPerEvent(world, path, true);
            std::printf("%s|%.1f|%.1f\n", path.name, module, floor);
        }
    }
#if !defined(_WIN32)
    std::printf("round trip|%.1f\n", pipeRoundTrip());
#endif
    world.stop();
    return 0;
}
