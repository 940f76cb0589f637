// The trim-release button, as the settings file names it: a joystick device and a button on it.
#pragma once

#include <cstddef>

// Each value is text, never parsed, and keeps at most its first three characters.
struct TrimReleaseBinding {
    char device[4];
    char button[4];
};

// The settings file, relative to the simulator's working directory like every file of the module
// and the same for every aircraft; its section, its two keys, and what a missing value reads as.
constexpr char kSettingsFile[] = "Vornal\\TK247\\Controls.ini";
constexpr char kSettingsSection[] = "Controls";
constexpr char kDeviceKey[] = "device";
constexpr char kButtonKey[] = "button";
constexpr char kMissingSetting[] = "0";

// Longest definition: "joystick:" + 3 + ":button:" + 3 characters, and the terminating zero.
constexpr std::size_t kTrimReleaseDefinitionSize = 24;

// Reads "device" and "button" from the settings file; "0" for each that is missing.
TrimReleaseBinding readTrimReleaseBinding();

// The input definition the button is mapped by: "joystick:DEVICE:button:BUTTON".
void trimReleaseDefinition(const TrimReleaseBinding& binding,
                           char (&definition)[kTrimReleaseDefinitionSize]);
