/*
 * Converts between Windows-1252 and UTF-8 or wide strings, one character at a time. Code points
 * are the common middle: characterOf and byteOf map them to and from bytes, nextUtf8 and
 * appendUtf8 to and from UTF-8. Decoding bytes can't fail, whereas encoding gives up on the whole
 * text at the first character without a byte.
 */
#include "tools/stf-sim/windows_1252.h"

#include <cstdint>

namespace {

// Bytes 0x80-0x9F; every other byte is the character of the same number.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t characterOf(unsigned char byte) {
    return byte >= 0x80 && byte <= 0x9F ? kHighControls[byte - 0x80] : char32_t{byte};
}

// U+0080 to U+009F must go through the table: U+0081 is found there at its own number, but U+0080
// isn't, as byte 0x80 stands for U+20AC.
std::optional<char> byteOf(char32_t character) {
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) {
        return static_cast<char>(character);
    }
    for (unsigned i = 0; i < 32; ++i) {
        if (kHighControls[i] == character) {
            return static_cast<char>(0x80 + i);
        }
    }
    return std::nullopt;
}

// Three bytes are enough, since characterOf yields nothing above U+FFFF. U+20AC becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The next character of UTF-8 text, or nothing for a malformed sequence.
std::optional<char32_t> nextUtf8(const std::string& text, std::size_t& i) {
    auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80) {
        return lead;
    }
    // The number of continuation bytes. Leads above 0xF4 come out as 2 here, so the next check has
    // to turn them away by value.
    int more = lead >= 0xF0 && lead <= 0xF4 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : -1;
    if (more < 0 || lead > 0xF4) {
        return std::nullopt;
    }
    // Keeps the lead's payload bits: five, four or three of them for one, two or three more bytes.
    char32_t c = lead & (0x3F >> more);
    for (int k = 0; k < more; ++k) {
        if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            return std::nullopt;
        }
        c = (c << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    // The smallest character each length may carry, indexed by more. E0 80 80 decodes to 0, below
    // 0x800, and is refused as overlong, as are surrogates.
    constexpr char32_t kShortest[] = {0, 0x80, 0x800, 0x10000};
    if (c < kShortest[more] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return std::nullopt;
    }
    return c;
}

}  // namespace

std::optional<std::string> utf8ToWindows1252(const std::string& utf8) {
    std::string ansi;
    for (std::size_t i = 0; i < utf8.size();) {
        std::optional<char32_t> c = nextUtf8(utf8, i);
        std::optional<char> byte = c ? byteOf(*c) : std::nullopt;
        if (!byte) {
            return std::nullopt;
        }
        ansi += *byte;
    }
    return ansi;
}

std::string windows1252ToUtf8(const std::string& ansi) {
    std::string utf8;
    for (char byte : ansi) {
        // Without the cast, a signed char from 0x80 up would turn negative and miss the table.
        appendUtf8(utf8, characterOf(static_cast<unsigned char>(byte)));
    }
    return utf8;
}

std::wstring windows1252ToWide(const std::string& ansi) {
    std::wstring wide;
    for (char byte : ansi) {
        wide += static_cast<wchar_t>(characterOf(static_cast<unsigned char>(byte)));
    }
    return wide;
}

std::optional<std::string> wideToWindows1252(const std::wstring& wide) {
    std::string ansi;
    for (wchar_t unit : wide) {
        // A surrogate unit matches no byte, so text beyond the basic plane gives nothing.
        std::optional<char> byte = byteOf(static_cast<char32_t>(unit));
        if (!byte) {
            return std::nullopt;
        }
        ansi += *byte;
    }
    return ansi;
}
