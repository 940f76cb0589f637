/*
 * Cuts a scenario line into words, with a parallel list saying which were quoted, and turns single
 * words into numbers, bytes or unescaped text. The integer readers build on one another:
 * parseInteger does the reading, the 32-bit ones narrow its result, and isDecimalWord tells a word
 * that is no number from one that is too large. A failure comes back as false or an empty
 * optional, with a message where the caller hands in a string for one.
 */
#include "tools/stf-sim/scenario_text.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>

bool splitWords(const std::string& line, std::vector<std::string>& words, std::vector<bool>& quoted,
                std::string& error) {
    // Both lists are emptied together and grow together, so an index means the same word in each.
    // After a failure they hold the words before the unclosed quote.
    words.clear();
    quoted.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            // A quote opens a word only where a word can begin: `ab"cd"` stays one unquoted word,
            // quotes included, while `"ab"cd` gives a quoted ab and then cd.
            std::string word;
            ++i;
            while (i < line.size() && line[i] != '"') {
                // Only \" is an escape: backslashes are path separators here. A doubled one is
                // kept as two, for a text's own escapes, so that "C:\\" ends at its quote.
                if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '\\') {
                    // Adds the first backslash of the pair; the shared line below adds the second.
                    // Taking both in one turn keeps the second from escaping a quote that follows.
                    word += line[i++];
                } else if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '"') {
                    // Steps over the backslash, so the line below adds the quote as text and the
                    // loop never sees it as the closing one.
                    ++i;
                }
                word += line[i++];
            }
            if (i == line.size()) {
                error = "a quoted word has no closing quote";
                return false;
            }
            ++i;
            // Pushed even when empty, so `""` counts as a word.
            words.push_back(word);
            quoted.push_back(true);
        } else {
            std::size_t end = line.find_first_of(" \t\r#", i);
            end = end == std::string::npos ? line.size() : end;
            words.push_back(line.substr(i, end - i));
            quoted.push_back(false);
            // Leaves i on the delimiter, not past it, so a `#` right after a word still starts a
            // comment: `a#b` gives only a.
            i = end;
        }
    }
    return true;
}

namespace {

// strtod and strtoll skip leading blanks, and strtod reads hex.
bool looksNumeric(const std::string& word) {
    // An empty word has to be refused here: strtod and strtoll would stop at its terminator, and
    // the callers' end check would pass it as 0.
    return !word.empty() && std::isspace(static_cast<unsigned char>(word[0])) == 0 &&
           word.find_first_of("xX") == std::string::npos;
}

bool isHexDigit(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

std::optional<double> parseNumber(const std::string& word) {
    if (!looksNumeric(word)) {
        return std::nullopt;
    }
    char* end = nullptr;
    double value = std::strtod(word.c_str(), &end);
    // Anything left over refuses the whole word, so `12ft` isn't read as 12.
    if (*end != '\0') {
        return std::nullopt;
    }
    return value;
}

std::optional<double> parseNumber(const std::string& word, std::string& error) {
    std::optional<double> value = parseNumber(word);
    if (!value) {
        error = "'" + word + "' is no decimal number (nor nan or inf)";
    }
    return value;
}

std::optional<int64_t> parseInteger(const std::string& word) {
    if (!looksNumeric(word)) {
        return std::nullopt;
    }
    char* end = nullptr;
    // strtoll reports an overflow through errno and leaves it alone on success, so an older ERANGE
    // would refuse a good word if it weren't cleared.
    errno = 0;
    long long value = std::strtoll(word.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE) {
        return std::nullopt;
    }
    return static_cast<int64_t>(value);
}

bool isDecimalWord(const std::string& word) {
    return looksNumeric(word) && word.find_first_not_of("+-0123456789") == std::string::npos &&
           word.find_first_of("0123456789") != std::string::npos;
}

std::optional<int32_t> parseInt32(const std::string& word, std::string& error) {
    std::optional<int64_t> value = parseInteger(word);
    // parseInteger gives nothing both for a word that is no integer and for one past 64 bits.
    // `12a` is refused here; twenty nines go on to the range message below.
    if (!value && !isDecimalWord(word)) {
        error = "'" + word + "' is no decimal number";
        return std::nullopt;
    }
    if (!value || *value < INT32_MIN || *value > INT32_MAX) {
        error = "'" + word + "' is outside 32 bits (-2147483648 to 2147483647)";
        return std::nullopt;
    }
    return static_cast<int32_t>(*value);
}

std::optional<uint32_t> parseWord32(const std::string& word) {
    std::optional<int64_t> value = parseInteger(word);
    if (!value || *value < INT32_MIN || *value > UINT32_MAX) {
        return std::nullopt;
    }
    // The conversion wraps modulo 2^32, so -1 and 4294967295 give the same word.
    return static_cast<uint32_t>(*value);
}

std::optional<uint32_t> parseWord32(const std::string& word, std::string& error) {
    std::optional<uint32_t> value = parseWord32(word);
    if (!value) {
        error = isDecimalWord(word)
                    ? "'" + word + "' is outside 32 bits (-2147483648 to 4294967295)"
                    : "'" + word + "' is no decimal number";
    }
    return value;
}

std::optional<std::vector<uint8_t>> parseHexBytes(const std::vector<std::string>& words,
                                                  std::size_t first) {
    std::vector<uint8_t> bytes;
    for (std::size_t w = first; w < words.size(); ++w) {
        // A quoted word can hold several items, so each word is split again at blanks: `"01 a0"`
        // gives the same two bytes as `01 a0`.
        std::istringstream items(words[w]);
        std::string item;
        while (items >> item) {
            std::size_t star = item.find('*');
            std::string byteText = item.substr(0, star);
            int64_t count = 1;
            if (star != std::string::npos) {
                std::optional<int64_t> repeat = parseInteger(item.substr(star + 1));
                // The limit of 1048576 copies is per item. A count of 0 is accepted and adds no
                // bytes.
                if (!repeat || *repeat < 0 || *repeat > 1 << 20) {
                    return std::nullopt;
                }
                count = *repeat;
            }
            // Checked before strtoul, which would read `+1` or `1g` as 1 without complaint.
            if (byteText.size() != 2 || !isHexDigit(byteText[0]) || !isHexDigit(byteText[1])) {
                return std::nullopt;
            }
            unsigned long value = std::strtoul(byteText.c_str(), nullptr, 16);
            bytes.insert(bytes.end(), static_cast<std::size_t>(count), static_cast<uint8_t>(value));
        }
    }
    return bytes;
}

std::string hexText(const std::vector<uint8_t>& bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, "%02x", bytes[i]);
        if (i > 0) {
            text += ' ';
        }
        text += byte;
    }
    return text;
}

std::optional<std::string> decodeTextEscapes(const std::string& word, std::string& error) {
    std::string text;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (word[i] != '\\') {
            text += word[i];
            continue;
        }
        if (i + 1 == word.size()) {
            error = "the text ends in a lone '\\'; a backslash is written \\\\";
            return std::nullopt;
        }
        char escaped = word[i + 1];
        switch (escaped) {
            case 'n':
                text += '\n';
                break;
            case 'r':
                text += '\r';
                break;
            case 't':
                text += '\t';
                break;
            case '\\':
            case '"':
                text += escaped;
                break;
            default:
                error = "'\\" + std::string(1, escaped) +
                        "' is no escape in a text: \\n \\r \\t \\\\ \\\" are";
                return std::nullopt;
        }
        // Steps over the escaped character, and the loop's own step over the backslash. Two
        // backslashes and an n therefore give one backslash and the letter n, not a line break.
        ++i;
    }
    return text;
}
