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
    GetPrivateProfileStringA(kSection, "device", kMissing, binding.device, sizeof binding.device,
                             kSettingsFile);
    GetPrivateProfileStringA(kSection, "button", kMissing, binding.button, sizeof binding.button,
                             kSettingsFile);
    // The reader always terminates, but a buffer it left alone must not run on.
    binding.device[sizeof binding.device - 1] = '\0';
    binding.button[sizeof binding.button - 1] = '\0';
    return binding;
}

void trimReleaseDefinition(const TrimReleaseBinding& binding,
                           char (&definition)[kTrimReleaseDefinitionSize]) {
    std::size_t length = 0;
    definition[0] = '\0';
    append(definition, length, "joystick:");
    append(definition, length, binding.device);
    append(definition, length, ":button:");
    append(definition, length, binding.button);
}
