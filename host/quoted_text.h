// Text as the trace shows it: in double quotes, with `"` and `\` escaped and every byte outside
// printable ASCII written as \xNN, so that a trace line is one line of plain ASCII whatever the
// module passed. Inline, because the stand-in SimConnect library writes its trace lines with it
// too and shares no code library with the host.
#pragma once

#include <cstdio>
#include <string>

inline std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte >= 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// A text argument that may be null, which the trace shows as null.
inline std::string quotedOrNull(const char* text) {
    return text == nullptr ? "null" : quoted(text);
}
