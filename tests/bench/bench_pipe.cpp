#include "bench_pipe.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace {
using Clock = std::chrono::steady_clock;
}  // namespace

// One byte there and back between this process and a child that echoes it.
double pipeRoundTrip(int runs) {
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
    for (int run = 0; run < runs; ++run) {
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
