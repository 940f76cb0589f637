#include "tools/stf-sim/state_file_reasons.h"

#if defined(_WIN32)
#include <windows.h>
#endif

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "state_format/state_path.h"
#include "state_format/title_names.h"
#include "tools/stf-sim/scenario_files.h"
#include "tools/stf-sim/windows_1252.h"

namespace {

// The state files' folder without its separator at the end.
const std::string kStateFolder(kStateFileFolder, sizeof kStateFileFolder - 2);

// A character as a person reads it: itself, or, for a control character, its number.
std::string characterText(char c) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20) {
        char number[32];
        std::snprintf(number, sizeof number, "the control character 0x%02X", byte);
        return number;
    }
    return "'" + windows1252ToUtf8(std::string(1, c)) + "'";
}

std::string titleRefusal(const std::string& title) {
    std::string shown = "the title \"" + windows1252ToUtf8(title) + "\"";
    TitleRule rule = titleRule(title.c_str());
    switch (rule.refusal) {
        case TitleRefusal::ForbiddenCharacter:
            return shown + " holds " + characterText(title[rule.extent]) +
                   ", which Windows forbids in a name";
        case TitleRefusal::DeviceName:
            return shown + " starts with " + windows1252ToUtf8(title.substr(0, rule.extent)) +
                   ", a Windows device name, which Windows opens in place of a file";
        case TitleRefusal::None:
            break;
    }
    if (title.size() > kLongestStateTitle) {
        return "the title is " + std::to_string(title.size()) +
               " characters long; the module's path to its state file holds at most " +
               std::to_string(kLongestStateTitle);
    }
    return {};
}

// Wine names a Windows program's files on Linux in UTF-8, where a name holds at most 255 bytes; on
// Windows, and for the native module, whose names are the title's own bytes, the path's limit
// comes first.
constexpr std::size_t kLongestLinuxName = 255;

bool namesFilesForLinux() {
#if defined(_WIN32)
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

std::string linuxNameRefusal(const std::string& title) {
    std::size_t bytes = windows1252ToUtf8(title).size() + std::strlen(kStateFileExtension);
    if (bytes <= kLongestLinuxName || !namesFilesForLinux()) {
        return {};
    }
    return "the state file's name, in UTF-8 as Wine names files on Linux, is " +
           std::to_string(bytes) + " bytes long, and a Linux file name holds at most " +
           std::to_string(kLongestLinuxName) + " (Windows takes it)";
}

}  // namespace

std::string whyNoStateFile(const std::optional<std::string>& title) {
    if (!title) {
        return "the simulator reports no title";
    }
    std::string refusal = titleRefusal(*title);
    if (refusal.empty()) {
        refusal = linuxNameRefusal(*title);
    }
    if (!refusal.empty()) {
        return refusal;
    }
    std::error_code failed;
    if (!std::filesystem::is_directory(localPath(kStateFolder), failed)) {
        return std::string("the working folder holds no folder ") + kStateFolder;
    }
    return {};
}
