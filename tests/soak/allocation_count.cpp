// Every allocation of the process passes here, the module's included: it is loaded into this
// program, shares its C library and C++ runtime, and binds to the allocation functions this
// program exports. What is counted is how many blocks are live, all of them and those that the
// module's own code asked for (its caller's address lies in the module's code), so the soak can
// tell what the module holds from what the host and the soak hold: once the module is unloaded
// it must hold nothing.
#include <link.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "soak_memory.h"

// glibc's own allocator under its own names, which the counting functions hand on to.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* pointer, size_t size);
extern "C" void* __libc_memalign(size_t alignment, size_t size);
extern "C" void __libc_free(void* pointer);
// NOLINTEND(bugprone-reserved-identifier)

namespace {

int64_t live = 0;
uint64_t moduleMade = 0;
uintptr_t moduleCodeStart = 0;
uintptr_t moduleCodeEnd = 0;

// The module's live blocks: few (its connection and trim records, a gauge object or two, an
// element list), so a plain list that needs no allocation of its own.
constexpr std::size_t kMostModuleBlocks = 4096;
void* moduleBlocks[kMostModuleBlocks];
std::size_t moduleBlockCount = 0;
bool moduleBlocksOverflowed = false;

bool fromModule(const void* caller) {
    auto address = reinterpret_cast<uintptr_t>(caller);
    return address >= moduleCodeStart && address < moduleCodeEnd;
}

void made(void* block, const void* caller) {
    if (block == nullptr) {
        return;
    }
    ++live;
    if (!fromModule(caller)) {
        return;
    }
    ++moduleMade;
    if (moduleBlockCount == kMostModuleBlocks) {
        moduleBlocksOverflowed = true;
        return;
    }
    moduleBlocks[moduleBlockCount++] = block;
}

void gone(void* block) {
    if (block == nullptr) {
        return;
    }
    --live;
    for (std::size_t i = 0; i < moduleBlockCount; ++i) {
        if (moduleBlocks[i] == block) {
            moduleBlocks[i] = moduleBlocks[--moduleBlockCount];
            return;
        }
    }
}

void* newBlock(std::size_t size, const void* caller) {
    void* block = __libc_malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    made(block, caller);
    return block;
}

struct Search {
    const char* path;
    uintptr_t start;
    uintptr_t end;
};

int findModule(dl_phdr_info* info, std::size_t /*size*/, void* data) {
    auto* search = static_cast<Search*>(data);
    if (info->dlpi_name == nullptr || std::strcmp(info->dlpi_name, search->path) != 0) {
        return 0;
    }
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X) != 0) {
            search->start = info->dlpi_addr + segment.p_vaddr;
            search->end = search->start + segment.p_memsz;
        }
    }
    return 1;
}

}  // namespace

namespace soak {

int64_t liveAllocations() {
    return live;
}

int64_t liveModuleAllocations() {
    return moduleBlocksOverflowed ? static_cast<int64_t>(kMostModuleBlocks)
                                  : static_cast<int64_t>(moduleBlockCount);
}

uint64_t moduleAllocationsMade() {
    return moduleMade;
}

bool noteModuleCode(const std::string& path) {
    Search search{path.c_str(), 0, 0};
    dl_iterate_phdr(findModule, &search);
    moduleCodeStart = search.start;
    moduleCodeEnd = search.end;
    return search.end > search.start;
}

}  // namespace soak

extern "C" {

void* malloc(size_t size) {
    void* block = __libc_malloc(size);
    made(block, __builtin_return_address(0));
    return block;
}

void* calloc(size_t count, size_t size) {
    void* block = __libc_calloc(count, size);
    made(block, __builtin_return_address(0));
    return block;
}

void* realloc(void* pointer, size_t size) {
    void* block = __libc_realloc(pointer, size);
    if (block != nullptr || size == 0) {
        gone(pointer);
        made(block, __builtin_return_address(0));
    }
    return block;
}

void free(void* pointer) {
    gone(pointer);
    __libc_free(pointer);
}

void* memalign(size_t alignment, size_t size) {
    void* block = __libc_memalign(alignment, size);
    made(block, __builtin_return_address(0));
    return block;
}

void* aligned_alloc(size_t alignment, size_t size) {
    void* block = __libc_memalign(alignment, size);
    made(block, __builtin_return_address(0));
    return block;
}

int posix_memalign(void** out, size_t alignment, size_t size) {
    *out = __libc_memalign(alignment, size);
    made(*out, __builtin_return_address(0));
    return *out == nullptr ? ENOMEM : 0;
}
}

void* operator new(std::size_t size) {
    return newBlock(size, __builtin_return_address(0));
}
void* operator new[](std::size_t size) {
    return newBlock(size, __builtin_return_address(0));
}
void* operator new(std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
    void* block = __libc_malloc(size == 0 ? 1 : size);
    made(block, __builtin_return_address(0));
    return block;
}
void* operator new[](std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
    void* block = __libc_malloc(size == 0 ? 1 : size);
    made(block, __builtin_return_address(0));
    return block;
}
void operator delete(void* block) noexcept {
    free(block);
}
void operator delete[](void* block) noexcept {
    free(block);
}
void operator delete(void* block, std::size_t /*size*/) noexcept {
    free(block);
}
void operator delete[](void* block, std::size_t /*size*/) noexcept {
    free(block);
}
void operator delete(void* block, const std::nothrow_t& /*tag*/) noexcept {
    free(block);
}
void operator delete[](void* block, const std::nothrow_t& /*tag*/) noexcept {
    free(block);
}
