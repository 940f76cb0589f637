// The instructions of each measured path under callgrind: collection is on only while one event
// runs, and each path's events are dumped apart, the module's and its floor's, so that a reader
// of the dumps can sum the self cost of one object over one path.
#include <valgrind/callgrind.h>

#include <cstdio>
#include <string>

#include "bench_paths.h"

namespace {

// One event measured: the collection is on around it alone.
template <typename Event>
void measured(Event&& event) {
    CALLGRIND_TOGGLE_COLLECT;
    event();
    CALLGRIND_TOGGLE_COLLECT;
}

}  // namespace

int main(int argc, char** argv) {
    BenchWorld world;
    if (!startFromCommandLine(world, argc, argv)) {
        return argc == 2 ? 1 : 2;
    }
    CALLGRIND_ZERO_STATS;
    for (const BenchPath& path : benchPaths()) {
        path.prepare(world);
        for (int i = 0; i < path.events; ++i) {
            path.before(world, i);
            measured([&] { path.module(world, i); });
        }
        // Named before the dump: the request reads the name while it runs.
        const std::string moduleDump = "module " + std::string(path.name);
        CALLGRIND_DUMP_STATS_AT(moduleDump.c_str());
        path.prepare(world);
        for (int i = 0; i < path.events; ++i) {
            path.before(world, i);
            measured([&] { path.floor(world, i); });
        }
        const std::string floorDump = "floor " + std::string(path.name);
        CALLGRIND_DUMP_STATS_AT(floorDump.c_str());
    }
    world.stop();
    return 0;
}
