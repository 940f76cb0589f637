// Preloaded into a writer (LD_PRELOAD): its first flush to disk, the one of its new temporary file
// in the middle of its save, waits until the file QN_STALL_DIR/go exists (at most 20 s), after
// making QN_STALL_DIR/stalled to say it is there. The writer is held inside its turn, its
// temporary file written, for as long as the calling script needs another writer to meet it.
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

extern "C" int fsync(int fd) {
    using Fsync = int (*)(int);
    static bool stalled = false;
    auto real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    const char* folder = std::getenv("QN_STALL_DIR");
    if (!stalled && folder != nullptr) {
        stalled = true;
        char path[4096];
        std::snprintf(path, sizeof path, "%s/stalled", folder);
        close(open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        std::snprintf(path, sizeof path, "%s/go", folder);
        timespec pause{0, 1000000};
        for (int waited = 0; waited < 20000 && access(path, F_OK) != 0; ++waited) {
            nanosleep(&pause, nullptr);
        }
    }
    return real(fd);
}
