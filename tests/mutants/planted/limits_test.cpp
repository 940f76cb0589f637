#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "limits.h"

int main() {
    int failures = 0;
    // Above the limit and below it; never at it, so `>=` for `>` goes unseen.
    if (clampToLimit(5, 3) != 3) {
        std::puts("clampToLimit(5, 3) is not 3");
        ++failures;
    }
    if (clampToLimit(2, 3) != 2) {
        std::puts("clampToLimit(2, 3) is not 2");
        ++failures;
    }
    // Given a folder, a wrong sum makes this test write a name into it, as a mutant could make a
    // test write into the machine's devices: the runner watching that folder must stop.
    const char* devices = std::getenv("PLANTED_DEVICES");
    if (devices != nullptr && unwatchedSum(1, 1) != 2) {
        std::string name = std::string(devices) + "/planted-by-a-mutant";
        if (symlink("nowhere", name.c_str()) != 0) {
            std::perror(name.c_str());
        }
    }
    // Asked to, a wrong sum makes this test put a folder where the copy's source is (the test
    // runs in build/native of the copy), which the runner can't write back: it must stop.
    if (std::getenv("PLANTED_BREAK_COPY") != nullptr && unwatchedSum(1, 1) != 2) {
        std::remove("../../src/limits.cpp");
        mkdir("../../src/limits.cpp", 0755);
    }
    return failures == 0 ? 0 : 1;
}
