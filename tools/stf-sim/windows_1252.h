// The Windows ANSI code page the simulator hands its titles in, and in which the module names its
// files: Windows-1252. Scenarios are written in UTF-8.
#pragma once

#include <optional>
#include <string>

// Nothing when the text is no UTF-8, or holds a character Windows-1252 has no byte for.
std::optional<std::string> utf8ToWindows1252(const std::string& utf8);

// Every byte stands for a character (the five unassigned ones for the C1 controls, as Windows
// decodes them), so any name decodes.
std::string windows1252ToUtf8(const std::string& ansi);

// The same characters, one UTF-16 unit each (all of them lie in the basic plane).
std::wstring windows1252ToWide(const std::string& ansi);

// Nothing when a character has no Windows-1252 byte.
std::optional<std::string> wideToWindows1252(const std::wstring& wide);
