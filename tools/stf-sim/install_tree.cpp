/*
 * Finds entries in the simulator's folder whatever the case of their names, tells what they are,
 * reads the start of a file and writes paths for the report. findEntry, nearestEntryName and
 * filesNamed all work on listFolder's sorted listings rather than asking the file system for a
 * name. Those listings are kept until the program ends, so a folder that changes after its first
 * listing is still seen as it was.
 */
#include "tools/stf-sim/install_tree.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <system_error>

#include "tools/common/nearest_word.h"

namespace fs = std::filesystem;

// Folds ASCII capitals only. The bytes of other UTF-8 characters lie outside A to Z and stay as
// they are, so É and é remain different names.
std::string foldedName(const std::string& utf8) {
    std::string folded = utf8;
    for (char& c : folded) {
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return folded;
}

std::string nameOf(const fs::path& path) {
    return path.filename().u8string();
}

namespace {

// Both can be filled: a listing cut short by the limit or by an error keeps the entries it had. A
// folder that can't be opened gives none.
struct Listing {
    std::vector<fs::path> entries;
    std::string problem;
};

Listing listed(const fs::path& folder) {
    Listing listing;
    std::vector<fs::path>& entries = listing.entries;
    std::string& problem = listing.problem;
    std::error_code failed;
    fs::directory_iterator entry(folder, failed);
    for (; !failed && entry != fs::directory_iterator(); entry.increment(failed)) {
        // Tested before adding, so a folder with exactly kMostListedEntries entries is listed
        // whole and gives no problem; one more entry sets it.
        if (entries.size() == kMostListedEntries) {
            problem = "holds more than " + std::to_string(kMostListedEntries) +
                      " entries; only the first were looked at";
            break;
        }
        entries.push_back(entry->path());
    }
    if (failed) {
        problem = "can't be listed: " + failed.message();
    }
    // The file system promises no order. Sorting by folded name, then by exact name, makes
    // findEntry's choice repeatable: of GAUGES and gauges, GAUGES comes first.
    std::sort(entries.begin(), entries.end(), [](const fs::path& a, const fs::path& b) {
        std::string foldedA = foldedName(nameOf(a));
        std::string foldedB = foldedName(nameOf(b));
        return foldedA != foldedB ? foldedA < foldedB : nameOf(a) < nameOf(b);
    });
    return listing;
}

}  // namespace

// Every variant looks up its state file in one folder: each folder is listed once in a check.
const std::vector<fs::path>& listFolder(const fs::path& folder, std::string& problem) {
    // Callers keep references to the entries while more folders are added, as filesNamed does when
    // it recurses inside its loop. A std::map leaves its elements in place on insertion; a
    // container that moves them would break that loop.
    static std::map<fs::path, Listing> listings;
    auto known = listings.find(folder);
    if (known == listings.end()) {
        known = listings.emplace(folder, listed(folder)).first;
    }
    problem = known->second.problem;
    return known->second.entries;
}

// Looked up in the listing on both builds, so that a path is shown by the name the folder gives
// it, whatever case it was asked for in.
std::optional<fs::path> findEntry(const fs::path& folder, const std::string& name) {
    std::string problem;
    std::string wanted = foldedName(name);
    std::optional<fs::path> found;
    for (const fs::path& entry : listFolder(folder, problem)) {
        // An exact match wins even after a folded one was met. With GAUGES and gauges in the
        // folder, asking for gauges gives gauges, while asking for Gauges gives GAUGES, the first
        // in the listing.
        if (nameOf(entry) == name) {
            return entry;
        }
        if (!found && foldedName(nameOf(entry)) == wanted) {
            found = entry;
        }
    }
    return found;
}

std::string nearestEntryName(const fs::path& folder, const std::string& name) {
    std::string problem;
    const std::vector<fs::path>& entries = listFolder(folder, problem);
    std::vector<std::string> folded;
    folded.reserve(entries.size());
    for (const fs::path& entry : entries) {
        folded.push_back(foldedName(nameOf(entry)));
    }
    // Names are compared folded so that case doesn't count as a difference; the loop then goes
    // back by index to the spelling the folder has.
    std::string nearest = nearestWord(foldedName(name), folded);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!nearest.empty() && folded[i] == nearest) {
            return nameOf(entries[i]);
        }
    }
    return {};
}

EntryKind kindOf(const fs::path& listed) {
    std::error_code failed;
    // Follows links, so a link to a folder counts as a folder. Nothing here returns
    // EntryKind::missing: callers use that when findEntry found no entry to pass in.
    fs::file_status status = fs::status(listed, failed);
    switch (status.type()) {
        case fs::file_type::regular:
            return EntryKind::file;
        case fs::file_type::directory:
            return EntryKind::folder;
        default:
            // Listed, yet no file or folder: a FIFO, a device, a link that leads nowhere (which
            // Wine reports as not found).
            return EntryKind::other;
    }
}

std::string kindInWords(EntryKind kind) {
    switch (kind) {
        case EntryKind::missing:
            return "not there";
        case EntryKind::file:
            return "a file";
        case EntryKind::folder:
            return "a folder";
        case EntryKind::other:
            break;
    }
    return "neither a file nor a folder (a FIFO, a device or a broken link)";
}

std::optional<std::string> readFileStart(const fs::path& path, std::size_t most,
                                         std::string& problem) {
    // A failed open needn't set errno; without the reset, the message could give the reason of an
    // earlier failure.
    errno = 0;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        problem = std::string("can't be opened: ") +
                  (errno != 0 ? std::strerror(errno) : "the system gave no reason");
        return std::nullopt;
    }
    std::string bytes(most, '\0');
    file.read(&bytes[0], static_cast<std::streamsize>(most));
    // A file shorter than most sets the stream's fail and end bits, which is no error here; only
    // bad() is. The resize then cuts the buffer to what was read: 100 bytes for a 100-byte file,
    // and an empty string, not nullopt, for an empty one.
    if (file.bad()) {
        problem = "can't be read";
        return std::nullopt;
    }
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    return bytes;
}

std::string shownPath(const fs::path& root, const fs::path& path) {
    fs::path below = path.lexically_relative(root);
    std::string shown;
    // Root /sim and path /sim/Vornal/TK247 give Vornal\TK247, and the root itself gives an empty
    // text. A path that can't be expressed relative to the root is shown whole.
    for (const fs::path& part : below.empty() ? path : below) {
        if (part == ".") {
            continue;
        }
        shown += (shown.empty() ? "" : "\\") + part.u8string();
    }
    return shown;
}

// names must be in lower case, as they are compared with folded names. A depth of 0 looks at this
// folder alone. most is shared with the recursive calls and lowered for the caller too, so it
// limits the whole walk.
std::vector<fs::path> filesNamed(const fs::path& folder, const std::vector<std::string>& names,
                                 int depth, std::size_t& most) {
    std::vector<fs::path> found;
    std::string problem;
    for (const fs::path& entry : listFolder(folder, problem)) {
        if (most == 0) {
            break;
        }
        --most;
        std::error_code failed;
        // Doesn't follow links, so a link to a folder is never entered and can't lead the walk in
        // a circle; a link whose own name matches is still returned.
        fs::file_status status = fs::symlink_status(entry, failed);
        if (fs::is_directory(status)) {
            if (depth > 0) {
                std::vector<fs::path> below = filesNamed(entry, names, depth - 1, most);
                found.insert(found.end(), below.begin(), below.end());
            }
        } else if (std::find(names.begin(), names.end(), foldedName(nameOf(entry))) !=
                   names.end()) {
            found.push_back(entry);
        }
    }
    return found;
}
