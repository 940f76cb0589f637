/*
 * Tells in words whether a module can be loaded, going from cheap checks to a real load. The
 * path's attributes and the file's PE header come first, so that a folder or a file of another
 * kind gets a plain reason; then the module is loaded and freed at once, or the error code is put
 * into words.
 */
#include <windows.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "tools/stf-sim/module_check.h"

namespace {

// The file's PE header names a 32-bit x86 DLL.
bool isWindowsDll32(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::string head(4096, '\0');
    file.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(file.gcount()));
    // The header offset takes the four bytes from 0x3c, so 0x40 bytes must be there; this also
    // keeps head.size() - 24 below from wrapping.
    if (head.size() < 0x40 || head.compare(0, 2, "MZ") != 0) {
        return false;
    }
    uint32_t pe = 0;
    head.copy(reinterpret_cast<char*>(&pe), sizeof pe, 0x3c);
    // The last field read ends 24 bytes after the signature's start (22 + 2), so with a full head
    // of 4096 bytes the offset may be at most 4072.
    if (pe > head.size() - 24 || head.compare(pe, 4, std::string("PE\0\0", 4)) != 0) {
        return false;
    }
    uint16_t machine = 0;
    uint16_t characteristics = 0;
    head.copy(reinterpret_cast<char*>(&machine), sizeof machine, pe + 4);
    head.copy(reinterpret_cast<char*>(&characteristics), sizeof characteristics, pe + 22);
    return machine == IMAGE_FILE_MACHINE_I386 && (characteristics & IMAGE_FILE_DLL) != 0;
}

}  // namespace

std::string whyModuleWontLoad(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return "no such file";
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return "it is a folder, not a module";
    }
    if (!isWindowsDll32(path)) {
        return "not a 32-bit Windows DLL";
    }
    // No message box for a missing dependency: the reason is told here.
    UINT errorMode = SetErrorMode(SEM_FAILCRITICALERRORS);
    HMODULE module = LoadLibraryA(path.c_str());
    // Taken before any other Windows call, which could overwrite the error code.
    DWORD why = GetLastError();
    SetErrorMode(errorMode);
    if (module != nullptr) {
        FreeLibrary(module);
        return {};
    }
    // A SimConnect assembly it names but can't have is told before, when stf-sim binds the
    // stand-in through the module's own manifest (stand_in_binding_windows.cpp).
    if (why == ERROR_MOD_NOT_FOUND) {
        return "a DLL it imports is nowhere to be found";
    }
    if (why == ERROR_PROC_NOT_FOUND) {
        return "a DLL it imports lacks a function it needs";
    }
    if (why == ERROR_DLL_INIT_FAILED) {
        return "its initialisation failed";
    }
    char text[512] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, why, 0,
                   text, sizeof text, nullptr);
    std::string words = text;
    // Cuts the line end and full stop off the system's text. When nothing else is in it, npos + 1
    // is 0 and the whole string goes, which leads to the general wording below.
    words.erase(words.find_last_not_of("\r\n .") + 1);
    return words.empty() ? "Windows refused to load it" : words;
}
