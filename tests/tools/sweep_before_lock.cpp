// Preloaded into a writer (LD_PRELOAD): its first blocking exclusive flock removes the locked
// file's name just before the lock is taken, as another writer's sweep does when it takes a new
// temporary file for a killed save's leftover in the moment between its creation and its lock.
// Between real writers the race is rare; here it comes on every run.
#include <dlfcn.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>

extern "C" int flock(int fd, int operation) {
    using Flock = int (*)(int, int);
    static bool swept = false;
    auto real = reinterpret_cast<Flock>(dlsym(RTLD_NEXT, "flock"));
    if (!swept && operation == LOCK_EX) {
        swept = true;
        char link[64];
        char path[4096];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        ssize_t length = readlink(link, path, sizeof path - 1);
        if (length > 0) {
            path[length] = '\0';
            if (unlink(path) == 0) {
                std::fprintf(stderr, "swept before the lock: %s\n", path);
            }
        }
    }
    return real(fd, operation);
}
