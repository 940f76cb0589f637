// Reading a scenario: lines of words, double-quoted words keeping their spaces, `#` comments.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ScenarioLine {
    std::string file;  // the scenario's path, for messages
    int number;
    std::string text;
    std::vector<std::string> words;
    std::vector<bool> quoted;  // per word: written in double quotes
};

// False and a message in `error` for an unterminated quote.
bool splitWords(const std::string& line, std::vector<std::string>& words, std::vector<bool>& quoted,
                std::string& error);

// A text file's words with their escapes read: \n, \r, \t, \\ and \" (the quote already taken
// by splitWords); nothing and a message for any other backslash.
std::optional<std::string> decodeTextEscapes(const std::string& word, std::string& error);

// A decimal number (or nan, inf); hex is refused, so that no number reads as other than it looks.
std::optional<double> parseNumber(const std::string& word);
// The same, saying in `error` what is wrong with the word when it is none.
std::optional<double> parseNumber(const std::string& word, std::string& error);

// A decimal integer: `016` is sixteen.
std::optional<int64_t> parseInteger(const std::string& word);

// Digits with a sign at most: a decimal integer, however long.
bool isDecimalWord(const std::string& word);

// A signed 32-bit number; nothing and a message naming the word and what is wrong with it.
std::optional<int32_t> parseInt32(const std::string& word, std::string& error);

// A 32-bit word, written signed or unsigned (-1 is 0xFFFFFFFF).
std::optional<uint32_t> parseWord32(const std::string& word);
// The same, saying in `error` what is wrong with the word when it is none.
std::optional<uint32_t> parseWord32(const std::string& word, std::string& error);

// Hex bytes of two digits each, `01 a0 ff`, with `00*80` repeating a byte 80 times (the count
// is decimal).
std::optional<std::vector<uint8_t>> parseHexBytes(const std::vector<std::string>& words,
                                                  std::size_t first);

std::string hexText(const std::vector<uint8_t>& bytes);
