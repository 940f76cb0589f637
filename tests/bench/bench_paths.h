// The measured paths, each with the module's event and its floor's, and what must run between
// two events without being measured (the pre-updates that carry the periodic check, a gauge
// disconnected before it connects again).
#pragma once

#include <string>
#include <vector>

#include "bench_world.h"

struct BenchPath {
    const char* name;
    int events;                              // how many are measured
    bool byMessage;                          // reaches the module through its dispatch routine
    void (*prepare)(BenchWorld&);            // once, before the module's run and the floor's
    void (*before)(BenchWorld&, int event);  // before each event, not measured
    void (*module)(BenchWorld&, int event);
    void (*floor)(BenchWorld&, int event);
};

const std::vector<BenchPath>& benchPaths();
// The paths that run on both builds (the ones timed under Wine).
bool timedUnderWine(const BenchPath& path);

// A fresh working folder for the module's files, made the current one.
bool enterBenchFolder(std::string& error);
// The world started in a fresh working folder; false, with the reason on stderr, when it can't be.
bool startInBenchFolder(BenchWorld& world, const char* modulePath);
// The same for a bench program whose one argument is the module; false, with its usage on stderr,
// for any other command line.
bool startFromCommandLine(BenchWorld& world, int argc, char** argv);
