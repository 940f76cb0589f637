#include "tools/stf-sim/scenario_text.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>

bool splitWords(const std::string& line, std::vector<std::string>& words, std::vector<bool>& quoted,
                std::string& error) {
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
            std::string word;
            ++i;
            while (i < line.size() && line[i] != '"') {
                // Only \" is an escape: backslashes are path separators here.
                if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '"') {
                    ++i;
                }
                word += line[i++];
            }
            if (i == line.size()) {
                error = "a quoted word has no closing quote";
                return false;
            }
            ++i;
            words.push_back(word);
            quoted.push_back(true);
        } else {
            std::size_t end = line.find_first_of(" \t\r#", i);
            end = end == std::string::npos ? line.size() : end;
            words.push_back(line.substr(i, end - i));
            quoted.push_back(false);
            i = end;
        }
    }
    return true;
}

std::optional<double> parseNumber(const std::string& word) {
    if (word.empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    double value = std::strtod(word.c_str(), &end);
    if (*end != '\0') {
        return std::nullopt;
    }
    return value;
}

std::optional<int64_t> parseInteger(const std::string& word) {
    if (word.empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    errno = 0;
    long long value = std::strtoll(word.c_str(), &end, 0);
    if (*end != '\0' || errno == ERANGE) {
        return std::nullopt;
    }
    return static_cast<int64_t>(value);
}

std::optional<uint32_t> parseWord32(const std::string& word) {
    std::optional<int64_t> value = parseInteger(word);
    if (!value || *value < INT32_MIN || *value > UINT32_MAX) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(*value);
}

std::optional<std::vector<uint8_t>> parseHexBytes(const std::vector<std::string>& words,
                                                  std::size_t first) {
    std::vector<uint8_t> bytes;
    for (std::size_t w = first; w < words.size(); ++w) {
        std::istringstream items(words[w]);
        std::string item;
        while (items >> item) {
            std::size_t star = item.find('*');
            std::string byteText = item.substr(0, star);
            int64_t count = 1;
            if (star != std::string::npos) {
                std::optional<int64_t> repeat = parseInteger(item.substr(star + 1));
                if (!repeat || *repeat < 0 || *repeat > 1 << 20) {
                    return std::nullopt;
                }
                count = *repeat;
            }
            char* end = nullptr;
            unsigned long value = std::strtoul(byteText.c_str(), &end, 16);
            if (byteText.empty() || byteText.size() > 2 || *end != '\0') {
                return std::nullopt;
            }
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
