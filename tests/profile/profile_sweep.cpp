// Many generated profile files read by the settings file's reader, so that the native stand-in
// and kernel32's own under Wine can be compared file by file. The same seed makes the same files
// on every machine; one build writes them, both read them in the same folder.
//   profile_sweep write SEED COUNT   writes Vornal/TK247/sweepN.ini, N from 0
//   profile_sweep read COUNT         prints one line a file: what each of a few readings returned
//   profile_sweep write-units        writes every UTF-16 unit as a value (see writeUnitFiles)
//   profile_sweep read-units         prints one line a unit: what its reading returned
//   profile_sweep write-utf8 SEED    writes UTF-8 of every shape as values (see writeUtf8Files)
//   profile_sweep read-utf8          prints one line a value: what its reading returned
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/quoted_text.h"
#include "platform/profile_file.h"
#include "tests/profile/profile_sweep.h"

namespace {

// A file is written as characters first; a character above 0x10FFFF stands for the raw byte
// (c & 0xFF), which lets a UTF-8 file hold bytes that are no UTF-8.
using Characters = std::u32string;
constexpr char32_t kRawByte = 0x110000;

// Characters that readers tell apart: blanks of every kind, quotes, brackets, the ends of lines,
// NUL, the DOS end-of-file mark, and letters outside ASCII (a few with no byte in Windows-1252).
const char32_t kSpecial[] = {
    ' ',    '\t',   '\v',   '\f',   0x1A,   0xA0,    0x85,   0x00,   '"',    '\'',   '[',    ']',
    '=',    ';',    '#',    '\r',   '\n',   0xE9,    0xC9,   0x20AC, 0x0160, 0x0161, 0x0100, 0x0130,
    0x4E2D, 0xFEFF, 0xFFFD, 0x2003, 0x3000, 0x1F600, 0xD800, 0x80,   0x9D,   0xFF,   0x178,  0x212A,
};
const char32_t kBlanks[] = {' ', '\t', '\v', '\f', 0x1A, 0xA0, 0x3000, 0x00};

// The names a reading asks for come up most often.
const char* const kSectionNames[] = {
    "Controls", "Controls",   "Controls",  "Controls",  "controls",  "CONTROLS", "Other",
    "",         " Controls ", "Con]trols", "Controls]", "Con trols", "Contr",    "Controlsx",
};
const char* const kKeyNames[] = {
    "device",  "device",  "device", "button",  "button",  "button",  "DEVICE", "Button",
    ";device", "dev ice", "",       "#button", "[device", "devicex", "evice",
};
const char* const kLineEnds[] = {"\r\n", "\n", "\r", "\n\r", "\r\r\n", "\r\n\r\n"};

void append(Characters& text, const char* ascii) {
    for (; *ascii != '\0'; ++ascii) {
        text += static_cast<unsigned char>(*ascii);
    }
}

void blanks(Random& random, Characters& text) {
    for (uint32_t n = random.chance(75) ? 0 : 1 + random.below(2); n > 0; --n) {
        text += random.pick(kBlanks);
    }
}

// How often a file's names and values hold awkward characters: each file picks a level.
uint32_t noise = 0;

// Now and then a character of the awkward kind inside a name or value.
void sprinkle(Random& random, Characters& text) {
    const uint32_t special[] = {8, 25, 50};
    const uint32_t raw[] = {3, 10, 20};
    if (random.chance(special[noise])) {
        text += random.pick(kSpecial);
    }
    if (random.chance(raw[noise])) {
        text += static_cast<char32_t>(kRawByte + random.below(256));
    }
}

void value(Random& random, Characters& text) {
    Characters inner;
    for (uint32_t n = random.below(7); n > 0; --n) {
        inner += static_cast<char32_t>(U'0' + random.below(10));
        sprinkle(random, inner);
    }
    uint32_t quoting = random.below(10);
    const char32_t quotes[] = {'"', '\''};
    char32_t open = quotes[random.below(2)];
    char32_t close = random.chance(80) ? open : quotes[random.below(2)];
    if (quoting == 0) {
        text += open + inner + close;
    } else if (quoting == 1) {
        text += open + inner;
    } else if (quoting == 2) {
        text += inner + close;
    } else {
        text += inner;
    }
}

void line(Random& random, Characters& text) {
    blanks(random, text);
    uint32_t kind = random.below(100);
    if (kind < 15) {
        text += '[';
        blanks(random, text);
        append(text, random.pick(kSectionNames));
        sprinkle(random, text);
        blanks(random, text);
        const char* const closings[] = {"]", "]", "]", "", "]]", "] x", "]x]", "] ;"};
        append(text, random.pick(closings));
    } else if (kind < 85) {
        append(text, random.pick(kKeyNames));
        sprinkle(random, text);
        blanks(random, text);
        const char* const equals[] = {"=", "=", "=", "=", "=", "", "==", "=\""};
        append(text, random.pick(equals));
        blanks(random, text);
        value(random, text);
    } else if (kind < 92) {
        append(text, ";");
        value(random, text);
    } else {
        for (uint32_t n = random.below(6); n > 0; --n) {
            text += random.chance(50) ? random.pick(kSpecial)
                                      : static_cast<char32_t>(U'a' + random.below(26));
        }
    }
    blanks(random, text);
}

enum class Encoding { Ansi, Utf8, Utf16Le, Utf16Be };

// A raw byte in a UTF-16 file stands for a whole unit: a file of an odd length reads a byte past
// its end on Windows, which no stand-in can match.
std::string encoded(const Characters& text, Encoding encoding) {
    std::string out;
    bool big = encoding == Encoding::Utf16Be;
    if (encoding == Encoding::Utf8) {
        out = "\xEF\xBB\xBF";
    } else if (encoding != Encoding::Ansi) {
        appendUnit(out, 0xFEFF, big);
    }
    for (char32_t c : text) {
        bool raw = c >= kRawByte;
        uint32_t code = raw ? c - kRawByte : static_cast<uint32_t>(c);
        if (encoding == Encoding::Ansi) {
            // Characters past the code page's bytes stand for some byte above 0x7F.
            out += static_cast<char>(code < 0x100 ? code : 0x80 | (code & 0x7F));
        } else if (encoding == Encoding::Utf8) {
            if (raw) {
                out += static_cast<char>(code);
            } else {
                appendUtf8(out, c);
            }
        } else if (code >= 0x10000) {
            appendUnit(out, 0xD800 | ((code - 0x10000) >> 10), big);
            appendUnit(out, 0xDC00 | ((code - 0x10000) & 0x3FF), big);
        } else {
            appendUnit(out, code, big);
        }
    }
    return out;
}

// Bytes that mean something to a reader, in any order.
std::string shuffledBytes(Random& random) {
    const char pool[] =
        "[]=;\"' \t\r\n\v\f\x1A\xA0\xFF\xFE\xEF\xBB\xBF\xC3\x80"
        "ControlsdevicebuttonDB0123";
    std::string bytes;
    for (uint32_t n = random.below(48); n > 0; --n) {
        bytes += pool[random.below(sizeof pool)];  // the pool's closing NUL too
    }
    return bytes;
}

std::string generatedFile(Random& random) {
    noise = random.below(3);
    if (random.chance(5)) {
        return shuffledBytes(random);
    }
    uint32_t kind = random.below(100);
    Encoding encoding = kind < 65   ? Encoding::Ansi
                        : kind < 80 ? Encoding::Utf8
                        : kind < 93 ? Encoding::Utf16Le
                                    : Encoding::Utf16Be;
    Characters text;
    if (random.chance(60)) {
        blanks(random, text);
        append(text, "[Controls]");
        append(text, random.pick(kLineEnds));
    }
    for (uint32_t lines = random.below(9); lines > 0; --lines) {
        line(random, text);
        append(text, random.pick(kLineEnds));
    }
    if (random.chance(30)) {
        line(random, text);  // no line end at the end
    }
    return encoded(text, encoding);
}

struct Reading {
    const char* section;
    const char* key;
    const char* defaultValue;
    uint32_t size;
};

// The module's own two readings first, then the same with more room, with names that need
// trimming and with defaults that are quoted or all blank.
const Reading kReadings[] = {
    {"Controls", "device", "0", 4},
    {"Controls", "button", "0", 4},
    {"Controls", "device", "0", 16},
    {" controls\t", "BUTTON ", "'9'", 16},
    {"", "device", "  ", 8},
    {"Other", "button", "\"x\" ", 3},
    {"Controls]", "device", "", 16},
    {"Con trols", "evice", "0", 2},
    {"Controls", "button", "0", 1},
    {"CONTROLS", "Device", "", 5},
    {"Controls", "device", "\"\"", 32},
};

std::string fileName(int number) {
    return "sweep" + std::to_string(number) + ".ini";
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "write" && argc == 4) {
        Random random{std::stoull(argv[2])};
        std::filesystem::create_directories("Vornal/TK247");
        for (int number = 0; number < std::stoi(argv[3]); ++number) {
            std::ofstream("Vornal/TK247/" + fileName(number), std::ios::binary)
                << generatedFile(random);
        }
        return 0;
    }
    if (mode == "read" && argc == 3) {
        for (int number = 0; number < std::stoi(argv[2]); ++number) {
            std::string path = "Vornal\\TK247\\" + fileName(number);
            std::string line = std::to_string(number);
            for (const Reading& reading : kReadings) {
                char returned[32];
                uint32_t count =
                    GetPrivateProfileStringA(reading.section, reading.key, reading.defaultValue,
                                             returned, reading.size, path.c_str());
                bool terminated = count < reading.size && returned[count] == '\0';
                line += " " + (terminated ? quoted(std::string(returned, count)) : "unterminated") +
                        ":" + std::to_string(count);
            }
            std::printf("%s\n", line.c_str());
        }
        return 0;
    }
    if (mode == "write-utf8" && argc == 3) {
        writeUtf8Files(std::stoull(argv[2]));
        return 0;
    }
    if (mode == "read-utf8" && argc == 2) {
        readUtf8Files();
        return 0;
    }
    if (mode == "write-units" && argc == 2) {
        writeUnitFiles();
        return 0;
    }
    if (mode == "read-units" && argc == 2) {
        readUnitFiles();
        return 0;
    }
    std::fprintf(stderr,
                 "usage: profile_sweep write SEED COUNT | read COUNT | write-units | read-units | "
                 "write-utf8 SEED | read-utf8\n");
    return 2;
}
