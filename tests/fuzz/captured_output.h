// A command's standard output and error, caught at the file descriptors for the length of one
// call, as a shell would catch a program's. The sanitizers' reports keep going to the real
// standard error, so that a crash inside the call is still seen.
#pragma once

#include <functional>
#include <string>

struct Captured {
    int result;
    std::string out;
    std::string err;
};

Captured captureOutput(const std::function<int()>& call);
