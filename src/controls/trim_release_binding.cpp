#include "controls/trim_release_binding.h"

#include "platform/profile_file.h"

namespace {

void append(char (&definition)[kTrimReleaseDefinitionSize], std::size_t& length, const char* text) {
    for (; *text != '\0' && length + 1 < kTrimReleaseDefinitionSize; ++text) {
        definition[length++] = *text;
    }
    definition[length] = '\0';
}

}  // namespace

TrimReleaseBinding readTrimReleaseBinding() {
    TrimReleaseBinding binding{};
    // The reader cuts a value to the buffer and always terminates it.
    GetPrivateProfileStringA(kSettingsSection, kDeviceKey, kMissingSetting, binding.device,
                             sizeof binding.device, kSettingsFile);
    GetPrivateProfileStringA(kSettingsSection, kButtonKey, kMissingSetting, binding.button,
                             sizeof binding.button, kSettingsFile);
    return binding;
}

void trimReleaseDefinition(const TrimReleaseBinding& binding,
                           char (&definition)[kTrimReleaseDefinitionSize]) {
    std::size_t length = 0;
    append(definition, length, "joystick:");
    append(definition, length, binding.device);
    append(definition, length, ":button:");
    append(definition, length, binding.button);
}
