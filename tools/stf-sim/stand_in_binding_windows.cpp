// Which SimConnect.dll a module binds is decided by its manifest's activation context, before
// any DLL already loaded under that name is looked at, and an installed (WinSxS) assembly is
// taken before a private one beside the module. So the stand-in is loaded with the module's own
// context active, as the loader will load it for the module, and it is the stand-in only if it
// has the stand-in's face; loading it by its path beforehand would not stop the module binding an
// installed SimConnect of the same version.
#include <windows.h>

#include "host/stand_in_face.h"
#include "tools/stf-sim/assembly_dependency_windows.h"
#include "tools/stf-sim/stand_in_binding.h"

namespace {

// The manifest whose activation context decides, and the file that carries it.
struct Binding {
    std::string file;
    int resource = kDllManifest;
    AssemblyDependency assembly;
};

std::string ownPath() {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, sizeof path);
    return path;
}

std::string folderOf(const std::string& path) {
    return path.substr(0, path.find_last_of("\\/") + 1);
}

std::string nameOf(const std::string& path) {
    return path.substr(folderOf(path).size());
}

std::string loadedPath(HMODULE library) {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(library, path, sizeof path);
    return path;
}

std::string errorText(DWORD error) {
    char text[512] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                   text, sizeof text, nullptr);
    std::string words = text;
    words.erase(words.find_last_not_of("\r\n .") + 1);
    return words.empty() ? "error " + std::to_string(error) : words;
}

// The module's own manifest, which the loader applies to its imports; where there is none (no
// module file yet, or one that names no assembly), stf-sim's copy of it.
Binding bindingFor(const std::string& modulePath) {
    if (std::optional<AssemblyDependency> assembly = manifestDependency(modulePath, kDllManifest)) {
        return {modulePath, kDllManifest, *assembly};
    }
    std::string own = ownPath();
    return {own, kOwnManifest,
            manifestDependency(own, kOwnManifest).value_or(AssemblyDependency{})};
}

std::string assemblyWords(const AssemblyDependency& assembly) {
    return "the side-by-side assembly " + assembly.name + " " + assembly.version + " (" +
           assembly.architecture + ")";
}

// The assembly is nowhere, or what it gives can't be loaded (`reason` says why).
StandInProblem missing(const Binding& binding, const std::string& reason) {
    return {
        "no SimConnect to play the module on: " + assemblyWords(binding.assembly) + " " + reason,
        "keep stf-sim.exe in the release folder, beside the Microsoft.FlightSimulator.SimConnect "
        "folder that holds its stand-in SimConnect, and run it from there"};
}

std::string nowhere(const Binding& binding) {
    char windows[MAX_PATH] = "";
    GetWindowsDirectoryA(windows, sizeof windows);
    return std::string("is neither installed (looked for in ") + windows + "\\winsxs) nor beside " +
           nameOf(binding.file) + " (looked for in " + folderOf(binding.file) +
           binding.assembly.name + "\\)";
}

StandInProblem foreign(const Binding& binding, const std::string& path, const std::string& lacks) {
    return {
        assemblyWords(binding.assembly) + " binds " + path +
            ", which is not stf-sim's stand-in SimConnect (it has no " + lacks +
            "): an installed SimConnect of that version, such as the simulator's own, is "
            "bound before the one in the release folder, by the module as well",
        "run stf-sim.exe where no SimConnect " + binding.assembly.version +
            " is installed: under Wine in a prefix of its own (WINEPREFIX=$(mktemp -d) "
            "wine stf-sim.exe ...), on Windows on a machine without the simulator's SimConnect"};
}

}  // namespace

std::optional<StandInProblem> bindStandInSimConnect(const std::string& modulePath) {
    Binding binding = bindingFor(modulePath);
    HANDLE context = activationContext(binding.file, binding.resource);
    if (context == INVALID_HANDLE_VALUE) {
        DWORD why = GetLastError();
        return missing(binding, why == ERROR_SXS_CANT_GEN_ACTCTX
                                    ? nowhere(binding)
                                    : "can't be bound (" + errorText(why) + ")");
    }
    ULONG_PTR cookie = 0;
    ActivateActCtx(context, &cookie);
    // No message box for a library that won't load: the reason is told here.
    UINT errorMode = SetErrorMode(SEM_FAILCRITICALERRORS);
    HMODULE library = LoadLibraryA("SimConnect.dll");
    DWORD why = GetLastError();
    SetErrorMode(errorMode);
    DeactivateActCtx(0, cookie);
    ReleaseActCtx(context);
    if (library == nullptr) {
        return missing(binding,
                       "gives a SimConnect.dll that can't be loaded (" + errorText(why) + ")");
    }
    std::string lacks = bindStandInFace(library);
    if (!lacks.empty()) {
        std::string path = loadedPath(library);
        FreeLibrary(library);
        return foreign(binding, path, lacks);
    }
    return std::nullopt;
}
