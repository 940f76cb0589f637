// The simulator's configuration files (aircraft.cfg, panel.cfg) as their authors write them:
// Windows-1252, or UTF-8 after a byte-order mark; CR LF, LF or CR line ends; `[section]` heads
// and `key=value` lines, names in any case, blanks around the `=`; `;` and `//` comments on lines
// of their own and after a value; a value in double quotes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// A file is read whole up to this size; a bigger one is refused, as is one holding a NUL.
constexpr std::size_t kMostCfgBytes = std::size_t{4} * 1024 * 1024;

// A value as the file holds it, without the blanks around it, its comment or its quotes.
struct CfgValue {
    std::string shown;                // UTF-8, for the terminal
    std::optional<std::string> ansi;  // the Windows-1252 bytes; nothing when some character has
                                      // none (or the UTF-8 is broken)
    std::string raw;                  // the file's bytes, which shape a gauge line's fields
};

struct CfgKey {
    std::string folded;  // the key's name, ASCII letters in lower case
    CfgValue value;
    std::string line;  // the whole line, trimmed, in UTF-8
};

struct CfgSection {
    std::string shown;   // the name between the brackets
    std::string folded;  // the same, ASCII letters in lower case
    std::vector<CfgKey> keys;
};

struct CfgFile {
    bool utf8 = false;
    std::vector<CfgSection> sections;  // lines before the first head make a section named ""
};

// The file read and taken apart; nothing when it can't be, with the reason in `problem`.
std::optional<CfgFile> readCfgFile(const std::filesystem::path& path, std::string& problem);

// The first key of that folded name in the section, or null.
const CfgKey* firstKey(const CfgSection& section, const std::string& folded);

// The first section of that folded name, or null.
const CfgSection* firstSection(const CfgFile& file, const std::string& folded);

// Bytes of a file of this kind as a value: shown, and as the simulator hands them over.
CfgValue cfgValue(const std::string& raw, bool utf8);
