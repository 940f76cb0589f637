// What an out-of-process client pays for each event it hands on: one round trip of a one-byte
// message over a pipe between two processes, the fastest per trip of `runs` runs, in ns.
#pragma once

double pipeRoundTrip(int runs);
