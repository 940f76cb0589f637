// ASCII case for the stand-in simulator's names, which it matches without regard to case as the
// simulator does (simulator variables, units, input definitions, profile sections and keys).
// Inline, because the stand-in libraries share no code library with the host.
#pragma once

#include <algorithm>
#include <cctype>
#include <string>

inline std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

inline std::string upperCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}
