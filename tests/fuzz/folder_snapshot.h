// What a folder tree holds, entry by entry, so that a fuzz target can tell exactly what a step
// created, changed or removed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct EntryLook {
    enum Kind { File, Folder, Link, Other } kind;
    std::vector<uint8_t> bytes;  // a file's bytes; a link's target as text
    bool operator==(const EntryLook& other) const {
        return kind == other.kind && bytes == other.bytes;
    }
    bool operator!=(const EntryLook& other) const { return !(*this == other); }
};

// Every entry under `root` (links not followed), by its path relative to `root`.
using FolderSnapshot = std::map<std::string, EntryLook>;

FolderSnapshot snapshotOf(const std::filesystem::path& root);

// The differences, one line each, for a failed check's message ("" when there are none).
std::string differences(const FolderSnapshot& before, const FolderSnapshot& after);

std::vector<uint8_t> fileBytes(const std::filesystem::path& path);
void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
