#include "host/profile/profile_text.h"

#include <cstdint>

namespace {

// Bytes 0x80-0x9F; every other byte is the character of the same number.
constexpr char16_t kHighBytes[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr char16_t kReplacement = 0xFFFD;

char16_t fromByte(unsigned char byte) {
    return byte >= 0x80 && byte <= 0x9F ? kHighBytes[byte - 0x80] : char16_t{byte};
}

void appendCodePoint(std::u16string& text, uint32_t code) {
    if (code >= 0x10000) {
        code -= 0x10000;
        text += static_cast<char16_t>(0xD800 | (code >> 10));
        text += static_cast<char16_t>(0xDC00 | (code & 0x3FF));
    } else {
        text += static_cast<char16_t>(code);
    }
}

// Windows' reading of UTF-8. A lead byte C2-DF takes one more byte, E0-EF two, F0-F4 three; any
// other byte above 7F stands alone for U+FFFD. A byte that is no continuation (80-BF) ends the
// sequence before it. A second byte that is a continuation but makes an overlong form, a
// surrogate or a code point past U+10FFFF (after E0, ED, F0 or F4) is taken into the U+FFFD.
// For example E0 9F 41 reads as U+FFFD A; E1 41 42 as U+FFFD A B; F0 9F 98 at the end, and E1 41
// at the end, as one U+FFFD.
std::u16string fromUtf8(const std::string& bytes, std::size_t at) {
    std::u16string text;
    const std::size_t end = bytes.size();
    while (at < end) {
        auto lead = static_cast<unsigned char>(bytes[at]);
        std::size_t following = lead >= 0xC2 && lead <= 0xDF   ? 1
                                : lead >= 0xE0 && lead <= 0xEF ? 2
                                : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                               : 0;
        if (lead < 0x80) {
            text += lead;
            ++at;
            continue;
        }
        if (following == 0) {
            text += kReplacement;
            ++at;
            continue;
        }
        if (end - at - 1 < following) {
            text += kReplacement;
            break;
        }
        // The second byte's allowed range, narrower after the four leads that could start a
        // form Unicode forbids.
        unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
        unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
        uint32_t code = lead & (following == 1 ? 0x1F : following == 2 ? 0x0F : 0x07);
        std::size_t next = at + 1;
        bool whole = true;
        for (std::size_t n = 0; n < following; ++n, ++next) {
            auto byte = static_cast<unsigned char>(bytes[next]);
            if (byte < 0x80 || byte > 0xBF) {
                whole = false;
                break;
            }
            if (n == 0 && (byte < low || byte > high)) {
                whole = false;
                ++next;
                break;
            }
            code = (code << 6) | (byte & 0x3F);
        }
        if (whole) {
            appendCodePoint(text, code);
        } else {
            text += kReplacement;
        }
        at = next;
    }
    return text;
}

std::u16string fromUtf16(const std::string& bytes, bool bigEndian) {
    std::u16string text;
    for (std::size_t at = 2; at < bytes.size(); at += 2) {
        auto first = static_cast<unsigned char>(bytes[at]);
        auto second = at + 1 < bytes.size() ? static_cast<unsigned char>(bytes[at + 1]) : 0;
        text += static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    }
    return text;
}

}  // namespace

namespace QN_PROFILE_INTERNAL profile_stand_in {

std::u16string profileText(const std::string& bytes) {
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        return fromUtf8(bytes, 3);
    }
    if (bytes.compare(0, 2, "\xFF\xFE") == 0) {
        return fromUtf16(bytes, false);
    }
    if (bytes.compare(0, 2, "\xFE\xFF") == 0) {
        return fromUtf16(bytes, true);
    }
    return fromWindows1252(bytes);
}

std::u16string fromWindows1252(const std::string& ansi) {
    std::u16string text;
    for (char byte : ansi) {
        text += fromByte(static_cast<unsigned char>(byte));
    }
    return text;
}

std::string toWindows1252(const std::u16string& units) {
    std::string bytes;
    for (char16_t unit : units) {
        if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) {
            bytes += static_cast<char>(unit);
            continue;
        }
        char byte = '\0';
        for (unsigned i = 0; i < 32 && byte == '\0'; ++i) {
            byte = kHighBytes[i] == unit ? static_cast<char>(0x80 + i) : '\0';
        }
        byte = byte == '\0' ? bestFitByte(unit) : byte;
        bytes += byte == '\0' ? '?' : byte;
    }
    return bytes;
}

}  // namespace profile_stand_in
