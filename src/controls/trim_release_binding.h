// The trim-release button, as the settings file names it: a joystick device and a button on it.
#pragma once

#include <cstddef>
#include <cstdint>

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

// The same, from the settings file at `settingsFile`: for a tool that checks an installed
// simulator's folder, reading it through the module's own reader.
TrimReleaseBinding readTrimReleaseBindingFrom(const char* settingsFile);

// The two values as the file holds them, each cut to `size` - 1 characters only, so that a tool
// can tell what the binding's cut left out; "0" for each that is missing.
void readTrimReleaseValues(const char* settingsFile, char* device, char* button, uint32_t size);

// The input definition the button is mapped by: "joystick:DEVICE:button:BUTTON".
void trimReleaseDefinition(const TrimReleaseBinding& binding,
                           char (&definition)[kTrimReleaseDefinitionSize]);
