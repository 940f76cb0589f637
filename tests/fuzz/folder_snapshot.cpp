/*
 * Turns a folder tree into a map from relative path to kind and bytes, and compares two such maps
 * name by name. snapshotOf reads regular files through fileBytes, where a file that can't be
 * opened gives no bytes; a listing or a write that fails ends the run through FUZZ_CHECK.
 */
#include "folder_snapshot.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "fuzz_check.h"

namespace fs = std::filesystem;

std::vector<uint8_t> fileBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // The stream buffers what it is given, so a full disk may show only at the flush; a file that
    // never opened fails here too.
    FUZZ_CHECK(file.flush(), "can't write " + path.string());
}

FolderSnapshot snapshotOf(const fs::path& root) {
    FolderSnapshot snapshot;
    std::error_code failed;
    // The error_code forms don't throw: a failure ends the loop, and the check after it tells that
    // from a finished walk.
    for (fs::recursive_directory_iterator it(root, failed), end; !failed && it != end;
         it.increment(failed)) {
        std::string name = it->path().lexically_relative(root).string();
        fs::file_status status = it->symlink_status();
        // A FIFO stays Other and is never opened, since reading one with no writer would block.
        EntryLook look{EntryLook::Other, {}};
        if (fs::is_symlink(status)) {
            std::string target = fs::read_symlink(it->path()).string();
            look = {EntryLook::Link, std::vector<uint8_t>(target.begin(), target.end())};
        } else if (fs::is_directory(status)) {
            look = {EntryLook::Folder, {}};
        } else if (fs::is_regular_file(status)) {
            look = {EntryLook::File, fileBytes(it->path())};
        }
        snapshot[name] = look;
    }
    FUZZ_CHECK(!failed, "can't list " + root.string() + ": " + failed.message());
    return snapshot;
}

std::string differences(const FolderSnapshot& before, const FolderSnapshot& after) {
    std::string text;
    for (const auto& [name, look] : after) {
        auto old = before.find(name);
        if (old == before.end()) {
            text += "  created: " + name + " (" + std::to_string(look.bytes.size()) + " bytes)\n";
        } else if (old->second != look) {
            text += "  changed: " + name + " (" + std::to_string(look.bytes.size()) + " bytes)\n";
        }
    }
    // The first pass can't see names that are gone from `after`, so removals need this second one.
    for (const auto& entry : before) {
        if (after.count(entry.first) == 0) {
            text += "  removed: " + entry.first + "\n";
        }
    }
    return text;
}
