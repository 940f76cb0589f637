/*
 * Turns two settings-file values into the text that names a joystick button. The readers fill a
 * fixed-size binding from the file. trimReleaseDefinition then joins its parts through append,
 * which carries the running length from piece to piece.
 */
#include "controls/trim_release_binding.h"

#include "platform/profile_file.h"

namespace {

void append(char (&definition)[kTrimReleaseDefinitionSize], std::size_t& length, const char* text) {
    // One place stays free for the terminator, so text that doesn't fit is cut; the next append
    // overwrites that terminator.
    for (; *text != '\0' && length + 1 < kTrimReleaseDefinitionSize; ++text) {
        definition[length++] = *text;
    }
    definition[length] = '\0';
}

}  // namespace

TrimReleaseBinding readTrimReleaseBinding() {
    return readTrimReleaseBindingFrom(kSettingsFile);
}

TrimReleaseBinding readTrimReleaseBindingFrom(const char* settingsFile) {
    TrimReleaseBinding binding{};
    static_assert(sizeof binding.device == sizeof binding.button, "one size for both values");
    // The four-byte fields set the cut: 1234 in the file becomes 123.
    readTrimReleaseValues(settingsFile, binding.device, binding.button, sizeof binding.device);
    return binding;
}

void readTrimReleaseValues(const char* settingsFile, char* device, char* button, uint32_t size) {
    // The reader cuts a value to the buffer and always terminates it.
    GetPrivateProfileStringA(kSettingsSection, kDeviceKey, kMissingSetting, device, size,
                             settingsFile);
    GetPrivateProfileStringA(kSettingsSection, kButtonKey, kMissingSetting, button, size,
                             settingsFile);
}

void trimReleaseDefinition(const TrimReleaseBinding& binding,
                           char (&definition)[kTrimReleaseDefinitionSize]) {
    // Device 0 and button 0 give joystick:0:button:0, 19 characters.
    std::size_t length = 0;
    append(definition, length, "joystick:");
    append(definition, length, binding.device);
    append(definition, length, ":button:");
    append(definition, length, binding.button);
}
