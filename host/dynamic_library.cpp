/*
 * Owns one loaded library per object, on Windows or POSIX. open() fills the handle or an error
 * text, symbol() needs an open handle, and a move empties its source so that a single object
 * closes the library.
 */
#include "host/dynamic_library.h"

#include <utility>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

DynamicLibrary DynamicLibrary::open(const std::string& path, std::string& error) {
    DynamicLibrary library;
#if defined(_WIN32)
    library.handle_ = reinterpret_cast<void*>(LoadLibraryA(path.c_str()));
    if (library.handle_ == nullptr) {
        error =
            "LoadLibrary failed for " + path + " (error " + std::to_string(GetLastError()) + ")";
    }
#else
    // RTLD_NOW makes unresolved functions fail here instead of at their first call; RTLD_LOCAL
    // keeps the module's symbols from resolving references in libraries loaded later.
    library.handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library.handle_ == nullptr) {
        const char* reason = dlerror();
        error = reason != nullptr ? reason : "dlopen failed for " + path;
    }
#endif
    return library;
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    // Without this test, self-assignment would close the handle it means to keep.
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

DynamicLibrary::~DynamicLibrary() {
    close();
}

void* DynamicLibrary::symbol(const char* name) const {
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
#else
    return dlsym(handle_, name);
#endif
}

void DynamicLibrary::close() {
    if (handle_ == nullptr) {
        return;
    }
#if defined(_WIN32)
    FreeLibrary(static_cast<HMODULE>(handle_));
#else
    dlclose(handle_);
#endif
    // A null handle makes a second close() do nothing; pointers from symbol() must not be used
    // from here on.
    handle_ = nullptr;
}
