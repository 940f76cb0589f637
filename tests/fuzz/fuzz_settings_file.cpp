// libFuzzer target: any bytes as the settings file, read through the module's own trim-release
// binding (src/controls/trim_release_binding.*) and through the stand-in profile reader it calls.
// Nothing may crash or touch memory it doesn't own, and:
//   - the binding's device and button hold at most 3 characters each, and its input definition is
//     exactly "joystick:" + device + ":button:" + button, never longer than its 23 characters;
//   - every reading returns the length of what it wrote, stays inside its buffer (size - 1
//     characters and the zero, nothing past them), and with a smaller buffer returns the start of
//     what a larger one returns; the same reading twice returns the same.
// The file lies where the module reads it, "Vornal\TK247\Controls.ini" under the working folder,
// which is a scratch folder of its own only while an input runs: libFuzzer's own paths stay
// relative to where it was started.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <system_error>

#include "controls/trim_release_binding.h"
#include "platform/profile_file.h"

namespace {

int startFolder = -1;
int scratchFolder = -1;
std::string scratchPath;

[[noreturn]] void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "fuzz_settings_file: %s: %s\n", what, detail.c_str());
    std::abort();
}

void removeScratch() {
    std::error_code ignored;
    std::filesystem::remove_all(scratchPath, ignored);
}

// The settings file holding exactly these bytes.
void writeSettings(const uint8_t* data, std::size_t size) {
    int file = open("Vornal/TK247/Controls.ini", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0) {
        fail("can't write the settings file", std::strerror(errno));
    }
    for (std::size_t written = 0; written < size;) {
        ssize_t n = write(file, data + written, size - written);
        if (n <= 0) {
            fail("can't write the settings file", std::strerror(errno));
        }
        written += static_cast<std::size_t>(n);
    }
    close(file);
}

struct Reading {
    const char* section;
    const char* key;
    const char* defaultValue;
};

// Beyond the module's own two readings (checked through the binding): names that need trimming,
// another case, no name at all, a bracket inside; a quoted default and one of blanks.
constexpr Reading kReadings[] = {
    {"Controls", "device", "0"},
    {" controls\t", "BUTTON", "'9'"},
    {"", "device", "  "},
    {"Con]trols", "device", ""},
};
constexpr uint32_t kSizes[] = {1, 3, 4, 64};
constexpr unsigned char kUntouched = 0xA5;

// One reading into a buffer of exactly `size` bytes, so that AddressSanitizer sees any byte
// written past it; the bytes after the zero must be left as they were.
std::string read(const Reading& reading, uint32_t size) {
    auto* buffer = new char[size];
    std::memset(buffer, kUntouched, size);
    uint32_t count = GetPrivateProfileStringA(reading.section, reading.key, reading.defaultValue,
                                              buffer, size, "Vornal\\TK247\\Controls.ini");
    if (count >= size || buffer[count] != '\0' || std::strlen(buffer) != count) {
        fail("a reading's count is not what it wrote", std::string(reading.key));
    }
    for (uint32_t i = count + 1; i < size; ++i) {
        if (static_cast<unsigned char>(buffer[i]) != kUntouched) {
            fail("a reading wrote past its zero", std::string(reading.key));
        }
    }
    std::string text(buffer, count);
    delete[] buffer;
    return text;
}

void checkReadings() {
    for (const Reading& reading : kReadings) {
        std::string largest = read(reading, kSizes[std::size(kSizes) - 1]);
        for (uint32_t size : kSizes) {
            std::string text = read(reading, size);
            if (largest.compare(0, text.size(), text) != 0) {
                fail("a smaller buffer read something else", text.append(" / ").append(largest));
            }
        }
        if (read(reading, kSizes[std::size(kSizes) - 1]) != largest) {
            fail("the same reading twice differed", largest);
        }
    }
}

void checkBinding() {
    TrimReleaseBinding binding = readTrimReleaseBinding();
    if (std::memchr(binding.device, '\0', sizeof binding.device) == nullptr ||
        std::memchr(binding.button, '\0', sizeof binding.button) == nullptr) {
        fail("the binding's device or button is not terminated in its 4 bytes", "");
    }
    char definition[kTrimReleaseDefinitionSize];
    std::memset(definition, kUntouched, sizeof definition);
    trimReleaseDefinition(binding, definition);
    std::string expected = std::string("joystick:") + binding.device + ":button:" + binding.button;
    if (std::memchr(definition, '\0', sizeof definition) == nullptr) {
        fail("the input definition is not terminated in its 24 bytes", "");
    }
    if (std::strlen(definition) > 23 || definition != expected) {
        fail("the input definition is not joystick:DEVICE:button:BUTTON of at most 23",
             std::string(definition) + " / " + expected);
    }
    if (expected.size() > 23) {
        fail("device or button longer than 3 characters", expected);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    std::string pattern = std::filesystem::temp_directory_path() / "fuzz_settings_file.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        fail("can't make a scratch folder", std::strerror(errno));
    }
    scratchPath = pattern;
    std::filesystem::create_directories(scratchPath + "/Vornal/TK247");
    startFolder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    scratchFolder = open(scratchPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (startFolder < 0 || scratchFolder < 0) {
        fail("can't open the working folders", std::strerror(errno));
    }
    std::atexit(removeScratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (fchdir(scratchFolder) != 0) {
        fail("can't enter the scratch folder", std::strerror(errno));
    }
    writeSettings(data, size);
    checkBinding();
    checkReadings();
    if (fchdir(startFolder) != 0) {
        fail("can't return to the starting folder", std::strerror(errno));
    }
    return 0;
}
