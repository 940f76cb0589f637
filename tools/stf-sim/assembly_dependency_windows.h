// The side-by-side assembly a program file's manifest depends on, and the activation context that
// manifest asks for: how Windows decides which SimConnect.dll a module binds.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

// The manifests (resource type 24) a file can carry: 2 is the one the loader applies to a DLL's
// imports; 3 one the loader never applies, which stf-sim carries for itself.
constexpr int kDllManifest = 2;
constexpr int kOwnManifest = 3;

struct AssemblyDependency {
    std::string name;
    std::string version;
    std::string architecture;
};

// The first assembly the manifest resource `resource` of the file at `path` depends on; nothing
// when the file is no module, carries no such manifest or it names no assembly.
std::optional<AssemblyDependency> manifestDependency(const std::string& path, int resource);

// The activation context that manifest makes, private assemblies looked for in the file's own
// folder as the loader looks for them; INVALID_HANDLE_VALUE when it can't be made, with the
// reason in GetLastError (ERROR_SXS_CANT_GEN_ACTCTX: an assembly it names is nowhere).
HANDLE activationContext(const std::string& path, int resource);
