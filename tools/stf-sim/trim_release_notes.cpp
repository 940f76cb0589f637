/*
 * Reads each trim-release setting twice with the same call, once into the module's buffer size and
 * once with ample room, and turns a difference or a non-numeric value into a note.
 */
#include "tools/stf-sim/trim_release_notes.h"

#include <algorithm>
#include <cctype>

#include "controls/trim_release_binding.h"
#include "platform/profile_file.h"
#include "tools/stf-sim/windows_1252.h"

namespace {

// Room for any value a person writes on one line.
constexpr uint32_t kWholeValue = 4096;

std::string setting(const char* key, uint32_t size) {
    std::string value(size, '\0');
    uint32_t length = GetPrivateProfileStringA(kSettingsSection, key, kMissingSetting, value.data(),
                                               size, kSettingsFile);
    // The call returns the count of characters copied without the closing null, so a value too
    // long for the buffer comes back as its first size - 1 characters.
    value.resize(length);
    return value;
}

bool isNumber(const std::string& text) {
    // An empty value or one with a sign fails; the cast keeps bytes above 127 from reaching
    // isdigit as negative numbers.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
}

std::string shown(const std::string& ansi) {
    return "\"" + windows1252ToUtf8(ansi) + "\"";
}

}  // namespace

std::vector<std::string> trimReleaseNotes(const std::string& definition) {
    std::vector<std::string> notes;
    // Each key with the buffer the module reads it into.
    const struct {
        const char* key;
        uint32_t kept;
    } kSettings[] = {{kDeviceKey, sizeof(TrimReleaseBinding::device)},
                     {kButtonKey, sizeof(TrimReleaseBinding::button)}};
    for (const auto& [key, kept] : kSettings) {
        std::string whole = setting(key, kWholeValue);
        std::string used = setting(key, kept);
        std::string problem;
        // With a four-byte buffer "12a4" reads as "12a": the cut is tested first, so it gets that
        // one note.
        if (used != whole) {
            problem = " is cut to " + shown(used);
        } else if (!isNumber(used)) {
            problem = " is no number";
        } else {
            continue;
        }
        notes.push_back(std::string("Controls.ini ") + key + " " + shown(whole) + problem +
                        "; the trim-release input is " + windows1252ToUtf8(definition));
    }
    return notes;
}
