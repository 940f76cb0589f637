/*
 * Reads a configuration file into sections and keys that can be looked up by folded name.
 * readCfgFile refuses what isn't a file, is too big or is no text, then cuts the bytes into lines,
 * and addLine puts a key under the section opened last. Cutting and trimming work on raw bytes;
 * cfgValue then makes the readable and Windows-1252 forms. Duplicates are kept in file order, so
 * firstKey and firstSection return the earliest.
 */
#include "tools/stf-sim/install_cfg_text.h"

#include <algorithm>

#include "tools/stf-sim/install_tree.h"
#include "tools/stf-sim/windows_1252.h"

namespace fs = std::filesystem;

namespace {

const char kUtf8Mark[] = "\xEF\xBB\xBF";

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string trimmed(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

bool isComment(const std::string& line) {
    return line[0] == ';' || line.compare(0, 2, "//") == 0;
}

// What follows the `=`: a quoted value loses its quotes and whatever follows them; any other
// loses a `;` or `//` comment after it.
std::string valueBytes(const std::string& afterEquals) {
    // `"a;b" ; note` gives a;b, while `12 // note` gives 12. A quote that is never closed counts
    // as an ordinary character, so a comment mark after it still cuts the value.
    std::string value = trimmed(afterEquals);
    if (!value.empty() && value[0] == '"') {
        std::size_t close = value.find('"', 1);
        if (close != std::string::npos) {
            return value.substr(1, close - 1);
        }
    }
    // npos is the largest size_t, so min picks the earlier mark, or npos, which keeps the whole
    // value.
    std::size_t comment = std::min(value.find(';'), value.find("//"));
    return trimmed(value.substr(0, comment));
}

// Why the bytes are no text this check reads; empty when they are.
std::string whyNoText(const std::string& bytes) {
    // Tested before the NUL search, because UTF-16 text usually holds NUL bytes and would get the
    // vaguer message.
    if (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0) {
        return "is UTF-16 text; this check reads Windows-1252 and UTF-8 files (save it as "
               "UTF-8 with a byte-order mark)";
    }
    if (bytes.find('\0') != std::string::npos) {
        return "holds NUL bytes: it is no text file";
    }
    return {};
}

void addLine(CfgFile& file, const std::string& bytes) {
    std::string line = trimmed(bytes);
    if (line.empty() || isComment(line)) {
        return;
    }
    // Text after the `]` is dropped. A head without a `]` is read on as a key line, so `[a=1`
    // makes a key named `[a`.
    if (line[0] == '[') {
        std::size_t close = line.find(']');
        if (close != std::string::npos) {
            std::string name = cfgValue(trimmed(line.substr(1, close - 1)), file.utf8).shown;
            file.sections.push_back({name, foldedName(name), {}});
            return;
        }
    }
    std::size_t equals = line.find('=');
    if (equals == std::string::npos) {
        return;  // no key: the simulator's readers pass over it too
    }
    CfgKey key;
    key.folded = foldedName(cfgValue(trimmed(line.substr(0, equals)), file.utf8).shown);
    key.value = cfgValue(valueBytes(line.substr(equals + 1)), file.utf8);
    key.line = cfgValue(line, file.utf8).shown;
    // back() needs the nameless section that readCfgFile adds before the first line.
    file.sections.back().keys.push_back(key);
}

}  // namespace

CfgValue cfgValue(const std::string& raw, bool utf8) {
    if (utf8) {
        return {raw, utf8ToWindows1252(raw), raw};
    }
    return {windows1252ToUtf8(raw), raw, raw};
}

std::optional<CfgFile> readCfgFile(const fs::path& path, std::string& problem) {
    EntryKind kind = kindOf(path);
    if (kind != EntryKind::file) {
        problem = kind == EntryKind::folder ? "is a folder, not a file"
                                            : "is " + kindInWords(kind) + ": not read";
        return std::nullopt;
    }
    // One byte more than the limit is asked for, so that a file of exactly 4194304 bytes passes
    // and a longer one shows as too big.
    std::optional<std::string> bytes = readFileStart(path, kMostCfgBytes + 1, problem);
    if (!bytes) {
        return std::nullopt;
    }
    if (bytes->size() > kMostCfgBytes) {
        problem = "is bigger than the " + std::to_string(kMostCfgBytes / 1024 / 1024) +
                  " MiB this check reads: it can't be a configuration file";
        return std::nullopt;
    }
    problem = whyNoText(*bytes);
    if (!problem.empty()) {
        return std::nullopt;
    }
    CfgFile file;
    std::size_t at = 0;
    if (bytes->compare(0, 3, kUtf8Mark) == 0) {
        file.utf8 = true;
        at = 3;
    }
    file.sections.push_back({"", "", {}});
    while (at < bytes->size()) {
        // CR and LF each end a line, so CR LF yields an extra empty one, which addLine drops.
        std::size_t end = bytes->find_first_of("\r\n", at);
        end = end == std::string::npos ? bytes->size() : end;
        addLine(file, bytes->substr(at, end - at));
        at = end + 1;
    }
    return file;
}

// The pointer leads into the section's own keys, so it lasts only while the section lives and its
// keys aren't changed.
const CfgKey* firstKey(const CfgSection& section, const std::string& folded) {
    for (const CfgKey& key : section.keys) {
        if (key.folded == folded) {
            return &key;
        }
    }
    return nullptr;
}

const CfgSection* firstSection(const CfgFile& file, const std::string& folded) {
    for (const CfgSection& section : file.sections) {
        if (section.folded == folded) {
            return &section;
        }
    }
    return nullptr;
}
