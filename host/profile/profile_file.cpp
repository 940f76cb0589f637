// The stand-in for Windows' profile-file reader, for the native module. A profile file is read
// whole on every call, as lines: `[section]` heads a section, `key=value` gives a key its value,
// and `;` starts a comment line. Names are compared without regard to ASCII case; blanks (spaces,
// tabs, a carriage return) around names and values don't count, and a value written in one pair
// of double quotes loses them, as Windows reads it. The first matching section and, in it, the
// first matching key win. Paths may use backslashes, as the module writes them.
#include "platform/profile_file.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "host/text_case.h"

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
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

bool sameName(const std::string& a, const char* b) {
    return lowerCase(a) == lowerCase(b);
}

std::string unquoted(const std::string& value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

std::string localPath(const char* fileName) {
    std::string path = fileName;
    for (char& c : path) {
        c = c == '\\' ? '/' : c;
    }
    return path;
}

// The key's value, or false when the file, the section or the key isn't there.
bool findValue(const char* fileName, const char* section, const char* key, std::string& value) {
    std::FILE* file = std::fopen(localPath(fileName).c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    bool inSection = false;
    bool found = false;
    std::string line;
    for (int c = std::fgetc(file);; c = std::fgetc(file)) {
        if (c != EOF && c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        std::string text = trimmed(line);
        line.clear();
        if (!text.empty() && text[0] == '[') {
            std::size_t close = text.find(']');
            inSection =
                close != std::string::npos && sameName(trimmed(text.substr(1, close - 1)), section);
        } else if (inSection && !text.empty() && text[0] != ';') {
            std::size_t equals = text.find('=');
            if (equals != std::string::npos && sameName(trimmed(text.substr(0, equals)), key)) {
                value = unquoted(trimmed(text.substr(equals + 1)));
                found = true;
                break;
            }
        }
        if (c == EOF) {
            break;
        }
    }
    std::fclose(file);
    return found;
}

}  // namespace

extern "C" uint32_t QN_STDCALL GetPrivateProfileStringA(const char* section, const char* key,
                                                        const char* defaultValue, char* returned,
                                                        uint32_t size, const char* fileName) {
    if (returned == nullptr || size == 0) {
        return 0;
    }
    std::string value;
    bool found = section != nullptr && key != nullptr && fileName != nullptr &&
                 findValue(fileName, section, key, value);
    if (!found) {
        // Windows drops the default's trailing spaces, and only those.
        value = defaultValue == nullptr ? "" : defaultValue;
        value.erase(value.find_last_not_of(' ') + 1);
    }
    std::size_t copied = value.size() < size ? value.size() : size - 1;
    std::memcpy(returned, value.data(), copied);
    returned[copied] = '\0';
    return static_cast<uint32_t>(copied);
}
