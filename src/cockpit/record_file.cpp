#include "cockpit/record_file.h"

#include <cerrno>
#include <cstdio>

#include "cockpit/file_replace.h"

FileRead readFileStart(const char* path, void* bytes, std::size_t size, std::size_t& count) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return errno == ENOENT || errno == ENOTDIR ? FileRead::Absent : FileRead::Refused;
    }
    count = std::fread(bytes, 1, size, file);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return failed ? FileRead::Failed : FileRead::Done;
}

bool replaceFileContents(const char* path, const void* bytes, std::size_t size) {
    char target[kPathCapacity];
    return resolveLinks(path, target) && replaceResolved(target, bytes, size);
}
