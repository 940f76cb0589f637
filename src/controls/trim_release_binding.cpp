#include "controls/trim_release_binding.h"

#include "platform/profile_file.h"

namespace {

// Relative to the simulator's working directory, like every file of the module, and the same for
// every aircraft.
const char kSettingsFile[] = "Vornal\\TK247\\Controls.ini";
const char kSection[] = "Controls";
const char kMissing[] = "0";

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
    GetPrivateProfileStringA(kSection, "device", kMissing, binding.device, sizeof binding.device,
                             kSettingsFile);
    GetPrivateProfileStringA(kSection, "button", kMissing, binding.button, sizeof binding.button,
                             kSettingsFile);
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
