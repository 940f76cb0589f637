// The stand-in for Windows' profile-file reader, for the native module, reading files as Wine 8's
// kernel32 does (measured on generated files, which both read alike). The file is read whole on
// every call, as text (profile_text.h), in lines that a CR or an LF ends; a run of them ends one
// line. Blanks around a line, a name and a value don't count. A line starting with `[` and
// holding a `]` after it heads a section, named by what lies between the `[` and the last `]`:
// `[ Controls ]` is section "Controls", `[Con]trols]` section "Con]trols", `[Controls]]` section
// "Controls]". Any other line is a key: its name before the first `=`, its value after it, and a
// key without `=` has no value (a reading gets the default). So `;` starts no comment of its own:
// `;button=9` is merely a key of another name. Lines before the first head make a section with no
// name.
// Names are compared without regard to ASCII case (but É is not é), and a name or a value ends at
// its first NUL. Only the first section of the name is looked in, and in it the first key of the
// name: a key given again, or given in a second section of the same name, is not seen.
//
// A value, or the default, written between two of the same quotes (" or ') loses them, inner
// quotes kept: `"1"2"` reads as 1"2. It is cut to `size` - 1 units (a quoted one as `fitted`
// tells), then each unit becomes a Windows-1252 byte (the closest the code page has, or '?'). The
// default loses its trailing spaces, but never its first character: "  " reads as " ". Paths may
// use backslashes, as the module writes them; what is at the path but no regular file (a folder,
// a FIFO, a device) reads as no file, at once.
#include "platform/profile_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "host/profile/profile_text.h"

using namespace profile_stand_in;

namespace {

// Space, tab, vertical tab, form feed, the line ends and the DOS end-of-file mark 0x1A; no
// no-break or other Unicode space.
bool isBlank(char16_t c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n' || c == 0x1A;
}

bool isLineEnd(char16_t c) {
    return c == '\r' || c == '\n';
}

std::u16string_view trimmed(std::u16string_view text) {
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

std::u16string_view beforeNul(std::u16string_view text) {
    return text.substr(0, text.find(u'\0'));
}

char16_t asciiLower(char16_t c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char16_t>(c + ('a' - 'A')) : c;
}

// `stored` as the file has it, `wanted` as a reading asks for it, already trimmed.
bool sameName(std::u16string_view stored, std::u16string_view wanted) {
    std::u16string_view name = beforeNul(stored);
    if (name.size() != wanted.size()) {
        return false;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (asciiLower(name[i]) != asciiLower(wanted[i])) {
            return false;
        }
    }
    return true;
}

// The file's bytes, or nothing when there is no regular file to read. Opened without waiting, so
// that a FIFO or a device at the path is refused at once instead of blocking the simulator.
std::optional<std::string> fileBytes(const char* fileName) {
    std::string path = fileName;
    for (char& c : path) {
        c = c == '\\' ? '/' : c;
    }
    int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) {
        return std::nullopt;
    }
    struct stat status {};
    std::optional<std::string> bytes;
    if (fstat(file, &status) == 0 && S_ISREG(status.st_mode)) {
        bytes.emplace();
        bytes->reserve(static_cast<std::size_t>(status.st_size));
        char buffer[4096];
        ssize_t got = 0;
        while ((got = read(file, buffer, sizeof buffer)) > 0) {
            bytes->append(buffer, static_cast<std::size_t>(got));
        }
        if (got < 0) {
            bytes.reset();
        }
    }
    close(file);
    return bytes;
}

// The value of `key` in the first section named `section`; nothing when there is no such section,
// no such key in it, or the key has no `=`.
std::optional<std::u16string> findValue(std::u16string_view text, std::u16string_view section,
                                        std::u16string_view key) {
    bool inSection = section.empty();
    std::size_t next = 0;
    while (next < text.size()) {
        std::size_t begin = next;
        while (next < text.size() && !isLineEnd(text[next])) {
            ++next;
        }
        std::u16string_view line = trimmed(text.substr(begin, next - begin));
        while (next < text.size() && isLineEnd(text[next])) {
            ++next;
        }
        std::size_t close = line.rfind(u']');
        if (!line.empty() && line[0] == '[' && close != std::u16string_view::npos && close > 0) {
            if (inSection) {
                return std::nullopt;  // the first section of the name ended without the key
            }
            inSection = sameName(trimmed(line.substr(1, close - 1)), section);
            continue;
        }
        if (!inSection || line.empty()) {
            continue;
        }
        std::size_t equals = line.find(u'=');
        if (!sameName(trimmed(line.substr(0, equals)), key)) {
            continue;
        }
        if (equals == std::u16string_view::npos) {
            return std::nullopt;
        }
        return std::u16string(beforeNul(trimmed(line.substr(equals + 1))));
    }
    return std::nullopt;
}

// Windows keeps at least the first character of a default made of spaces.
std::u16string withoutTrailingSpaces(std::u16string text) {
    std::size_t kept = text.find_last_not_of(u' ');
    text.erase(kept == std::u16string::npos ? std::min<std::size_t>(text.size(), 1) : kept + 1);
    return text;
}

// What of a value fits `size` units with the zero. A quoted value is cut with its closing quote,
// and then the last unit kept is dropped, which is the quote only when all of it fitted: given
// room for exactly its inner text, one unit of that goes too. With size 4, "123" reads as 12,
// "12" as 12, "1234" as 123.
std::u16string fitted(const std::u16string& value, uint32_t size) {
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0]) {
        std::u16string inner = value.substr(1, size - 1);
        if (size >= value.size() - 1 && !inner.empty()) {
            inner.pop_back();
        }
        return inner;
    }
    return value.substr(0, size - 1);
}

}  // namespace

extern "C" uint32_t QN_STDCALL GetPrivateProfileStringA(const char* section, const char* key,
                                                        const char* defaultValue, char* returned,
                                                        uint32_t size, const char* fileName) {
    if (returned == nullptr || size == 0) {
        return 0;
    }
    std::optional<std::u16string> value;
    std::optional<std::string> bytes = section == nullptr || key == nullptr || fileName == nullptr
                                           ? std::nullopt
                                           : fileBytes(fileName);
    if (bytes) {
        std::u16string text = profileText(*bytes);
        bytes.reset();
        std::u16string sectionName = fromWindows1252(section);
        std::u16string keyName = fromWindows1252(key);
        value = findValue(text, trimmed(sectionName), trimmed(keyName));
    }
    if (!value) {
        value = withoutTrailingSpaces(fromWindows1252(defaultValue == nullptr ? "" : defaultValue));
    }
    std::string text = toWindows1252(fitted(*value, size));
    std::memcpy(returned, text.data(), text.size());
    returned[text.size()] = '\0';
    return static_cast<uint32_t>(text.size());
}
