/*
 * Puts a layer between the save code and the C library's file functions. Each wrapper first asks
 * failsNow, which logs the call in the shared interposer and decides its fate, and then either
 * reports the failure or hands on to the real function. A made failure skips the real call, so the
 * file system stays as it was; close is the exception and still runs. Limits and refusals apply
 * only after the call has been logged, so they never hide it from the numbering.
 */
#include "save_call_interposer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>

Interposer interposer;

namespace {

// Records the call; true when it is the one to fail.
bool failsNow(const char* name) {
    // Calls outside a recording leave the numbering untouched, so a test's own file work doesn't
    // shift it.
    if (!interposer.recording) {
        return false;
    }
    // Logged before the comparisons below, so the list's size is this call's 1-based number: the
    // third call sees 3 and fails when failAt is 3. A failAt of 0 never matches.
    interposer.calls.emplace_back(name);
    if (interposer.calls.size() == interposer.actAt && interposer.action) {
        // Recording is off during the action, or file calls it makes would be logged and shift the
        // numbers of the save's later calls.
        interposer.recording = false;
        interposer.action();
        interposer.recording = true;
    }
    if (interposer.calls.size() != interposer.failAt) {
        return false;
    }
    // Set after the action has run, since the action may change errno itself.
    errno = interposer.error;
    return true;
}

}  // namespace

// The linker names the wrapped functions so.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" {
// Under --wrap=open, references to open go to __wrap_open, and __real_open reaches the library's
// function. C linkage keeps these names unmangled, so the linker can match them.
int __real_open(const char* path, int flags, ...);
int __real_close(int fd);
int __real_fstat(int fd, struct stat* status);
int __real_lstat(const char* path, struct stat* status);
int __real_flock(int fd, int operation);
int __real_fcntl(int fd, int command, ...);
int __real_fchown(int fd, uid_t owner, gid_t group);
int __real_fchmod(int fd, mode_t mode);
ssize_t __real_pwrite(int fd, const void* bytes, size_t size, off_t offset);
int __real_ftruncate(int fd, off_t length);
ssize_t __real_read(int fd, void* bytes, size_t size);
int __real_fsync(int fd);
int __real_rename(const char* from, const char* to);
int __real_unlink(const char* path);
ssize_t __real_readlink(const char* path, char* buffer, size_t size);

int __wrap_open(const char* path, int flags, ...) {
    // The mode is there only when the call creates the file.
    va_list args;
    va_start(args, flags);
    // clang's analyzer takes the list here for uninitialised, though va_start comes first.
    // NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized)
    mode_t mode = (flags & O_CREAT) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
    va_end(args);
    if (failsNow("open")) {
        return -1;
    }
    // The flag alone decides, whether or not the path already exists.
    if (interposer.recording && interposer.refuseCreation && (flags & O_CREAT) != 0) {
        errno = EACCES;
        return -1;
    }
    return __real_open(path, flags, mode);
}
int __wrap_close(int fd) {
    if (failsNow("close")) {
        __real_close(fd);  // a failed close still releases the descriptor
        return -1;
    }
    return __real_close(fd);
}
int __wrap_fstat(int fd, struct stat* status) {
    return failsNow("fstat") ? -1 : __real_fstat(fd, status);
}
int __wrap_lstat(const char* path, struct stat* status) {
    return failsNow("lstat") ? -1 : __real_lstat(path, status);
}
int __wrap_flock(int fd, int operation) {
    return failsNow("flock") ? -1 : __real_flock(fd, operation);
}
int __wrap_fcntl(int fd, int command, ...) {
    // The module passes a lock record; every argument fits the width of a pointer.
    va_list args;
    va_start(args, command);
    void* argument = va_arg(args, void*);
    va_end(args);
    return failsNow("fcntl") ? -1 : __real_fcntl(fd, command, argument);
}
int __wrap_fchown(int fd, uid_t owner, gid_t group) {
    return failsNow("fchown") ? -1 : __real_fchown(fd, owner, group);
}
int __wrap_fchmod(int fd, mode_t mode) {
    return failsNow("fchmod") ? -1 : __real_fchmod(fd, mode);
}
ssize_t __wrap_pwrite(int fd, const void* bytes, size_t size, off_t offset) {
    if (failsNow("pwrite")) {
        return interposer.writesNothing ? 0 : -1;
    }
    if (interposer.recording && interposer.writeLimit > 0) {
        // With a limit of 10, a request for 25 bytes writes at most 10; a caller that goes on for
        // the rest makes further calls, each with its own number.
        size = std::min(size, interposer.writeLimit);
    }
    return __real_pwrite(fd, bytes, size, offset);
}
int __wrap_ftruncate(int fd, off_t length) {
    return failsNow("ftruncate") ? -1 : __real_ftruncate(fd, length);
}
int __wrap_fsync(int fd) {
    return failsNow("fsync") ? -1 : __real_fsync(fd);
}
int __wrap_rename(const char* from, const char* to) {
    return failsNow("rename") ? -1 : __real_rename(from, to);
}
int __wrap_unlink(const char* path) {
    return failsNow("unlink") ? -1 : __real_unlink(path);
}
ssize_t __wrap_readlink(const char* path, char* buffer, size_t size) {
    return failsNow("readlink") ? -1 : __real_readlink(path, buffer, size);
}
ssize_t __wrap_read(int fd, void* bytes, size_t size) {
    if (failsNow("read")) {
        return -1;
    }
    if (interposer.recording && interposer.readLimit > 0) {
        // The limit is at least 1 here, so a nonempty request never shrinks to 0, whose result
        // would look like the end of the file.
        size = std::min(size, interposer.readLimit);
    }
    return __real_read(fd, bytes, size);
}
}
// NOLINTEND(bugprone-reserved-identifier)
