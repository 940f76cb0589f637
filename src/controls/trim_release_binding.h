// The trim-release button, as the settings file names it: a joystick device and a button on it.
#pragma once

#include <cstddef>

// Each value is text, never parsed, and keeps at most its first three characters.
struct TrimReleaseBinding {
    char device[4];
    char button[4];
};

// Longest definition: "joystick:" + 3 + ":button:" + 3 characters, and the terminating zero.
constexpr std::size_t kTrimReleaseDefinitionSize = 24;

// Reads "device" and "button" from the settings file; "0" for each that is missing.
TrimReleaseBinding readTrimReleaseBinding();

// The input definition the button is mapped by: "joystick:DEVICE:button:BUTTON".
void trimReleaseDefinition(const TrimReleaseBinding& binding,
                           char (&definition)[kTrimReleaseDefinitionSize]);
