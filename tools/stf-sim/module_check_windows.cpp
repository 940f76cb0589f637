/*
 * Checks the module in steps, from its path through its PE header to a real LoadLibraryA. Only
 * when that load fails is the module's manifest read, to name a side-by-side assembly that can't
 * be found; otherwise the load's error code is put into words.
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
    // The four bytes at 0x3c, which hold the PE header's offset, end at 0x40, so a shorter file
    // can't be read further. This also keeps the subtraction below from wrapping.
    if (head.size() < 0x40 || head.compare(0, 2, "MZ") != 0) {
        return false;
    }
    uint32_t pe = 0;
    head.copy(reinterpret_cast<char*>(&pe), sizeof pe, 0x3c);
    // The fields read here end 24 bytes after `pe`, so in a full 4096-byte head the offset may be
    // at most 4072. The signature is given its length because it contains zero bytes.
    if (pe > head.size() - 24 || head.compare(pe, 4, std::string("PE\0\0", 4)) != 0) {
        return false;
    }
    uint16_t machine = 0;
    uint16_t characteristics = 0;
    head.copy(reinterpret_cast<char*>(&machine), sizeof machine, pe + 4);
    head.copy(reinterpret_cast<char*>(&characteristics), sizeof characteristics, pe + 22);
    return machine == IMAGE_FILE_MACHINE_I386 && (characteristics & IMAGE_FILE_DLL) != 0;
}

// A quoted attribute's value in the manifest's text, from `from` on.
std::string attribute(const std::string& xml, std::size_t from, const std::string& name) {
    std::size_t at = xml.find(" " + name + "=\"", from);
    if (at == std::string::npos) {
        return {};
    }
    // Skips the space, the name, the equals sign and the opening quote: for "version" that is 7 +
    // 3 = 10 characters.
    at += name.size() + 3;
    return xml.substr(at, xml.find('"', at) - at);
}

// The side-by-side assembly the module's manifest (resource 24/2) depends on, when the
// activation context that manifest asks for can't be made; empty when it can, or there is none.
std::string missingAssembly(const std::string& path) {
    // Opened as data, the file's resources can be read without its imports being resolved, which
    // matters because the ordinary load has just failed.
    HMODULE image = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (image == nullptr) {
        return {};
    }
    std::string xml;
    if (HRSRC found = FindResourceA(image, MAKEINTRESOURCEA(2), MAKEINTRESOURCEA(24))) {
        if (HGLOBAL loaded = LoadResource(image, found)) {
            xml.assign(static_cast<const char*>(LockResource(loaded)),
                       SizeofResource(image, found));
        }
    }
    FreeLibrary(image);
    // The search for the attributes starts at this element, so that the module's own name and
    // version earlier in the manifest aren't taken for the dependency's.
    std::size_t dependency = xml.find("<dependentAssembly");
    if (dependency == std::string::npos) {
        return {};
    }
    ACTCTXA context{};
    context.cbSize = sizeof context;
    context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    context.lpSource = path.c_str();
    context.lpResourceName = MAKEINTRESOURCEA(2);
    // Windows resolves the manifest's dependencies while making the context, so success rules out
    // a missing assembly as the cause.
    HANDLE made = CreateActCtxA(&context);
    if (made != INVALID_HANDLE_VALUE) {
        ReleaseActCtx(made);
        return {};
    }
    return attribute(xml, dependency, "name") + " " + attribute(xml, dependency, "version");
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
    // Taken right after the load, before SetErrorMode or another call can overwrite it.
    DWORD why = GetLastError();
    SetErrorMode(errorMode);
    if (module != nullptr) {
        FreeLibrary(module);
        return {};
    }
    // Asked before the error codes are told apart, because the assembly's name and version say
    // more than they do.
    std::string assembly = missingAssembly(path);
    if (!assembly.empty()) {
        return "it needs the side-by-side assembly " + assembly +
               ", which is not installed (scripts/run-wine installs the stand-in SimConnect as "
               "Microsoft.FlightSimulator.SimConnect 10.0.61259.0)";
    }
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
    // System messages end in a full stop and a line break: "Access is denied." and its CR LF
    // become "Access is denied". If nothing is left, or no text was found, npos + 1 is 0 and the
    // whole string is erased.
    words.erase(words.find_last_not_of("\r\n .") + 1);
    return words.empty() ? "Windows refused to load it" : words;
}
