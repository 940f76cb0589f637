// An installed simulator's folder as Windows sees it: names matched without regard to case, on
// either build, and paths shown below the folder with backslashes, as the add-on's user knows them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// A listing is cut here, so that a folder of any size costs a bounded time.
constexpr std::size_t kMostListedEntries = 100000;

// A name as Windows compares names: ASCII letters without case.
std::string foldedName(const std::string& utf8);

// The name of the path's last part, in UTF-8 on both builds.
std::string nameOf(const std::filesystem::path& path);

// The entries of `folder`, sorted by their folded names; `problem` says why there are none or why
// the listing is cut, and is empty otherwise. Each folder is listed once in a run, at its first
// lookup: the check changes nothing.
const std::vector<std::filesystem::path>& listFolder(const std::filesystem::path& folder,
                                                     std::string& problem);

// The entry of `folder` that Windows takes for `name`: the one of exactly that name when there
// are several (as a Linux folder can hold), else the first whose name differs only in case.
std::optional<std::filesystem::path> findEntry(const std::filesystem::path& folder,
                                               const std::string& name);

// The entry of `folder` whose name is nearest to `name` by the tools' nearest word (both folded),
// for a message about a missing one; empty when none is near.
std::string nearestEntryName(const std::filesystem::path& folder, const std::string& name);

// What a listed entry is; `missing` is for an entry that a lookup didn't find.
enum class EntryKind { missing, file, folder, other };
EntryKind kindOf(const std::filesystem::path& listed);
std::string kindInWords(EntryKind kind);  // "a folder", "no regular file", ...

// At most `most` bytes from the start of the file; nothing when it can't be read, with the reason.
std::optional<std::string> readFileStart(const std::filesystem::path& path, std::size_t most,
                                         std::string& problem);

// `path` below `root`, its parts joined by backslashes.
std::string shownPath(const std::filesystem::path& root, const std::filesystem::path& path);

// The files of the folded names in `names` at most `depth` folders below `folder` (not through
// links to folders), with at most `most` entries looked at.
std::vector<std::filesystem::path> filesNamed(const std::filesystem::path& folder,
                                              const std::vector<std::string>& names, int depth,
                                              std::size_t& most);
