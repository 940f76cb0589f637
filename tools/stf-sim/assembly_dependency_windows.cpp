/*
 * Finds which side-by-side assembly a module file's manifest names, and has Windows build the
 * activation context that manifest asks for. manifestDependency fetches the manifest resource and
 * searches it as plain text, without an XML parser. activationContext leaves the reading to
 * Windows, so neither function needs the other to run first.
 */
#include "tools/stf-sim/assembly_dependency_windows.h"

namespace {

// A quoted attribute's value in the manifest's text, from `from` on.
std::string attribute(const std::string& xml, std::size_t from, const std::string& name) {
    std::size_t at = xml.find(" " + name + "=\"", from);
    if (at == std::string::npos) {
        return {};
    }
    // Steps over the blank, the name, the `=` and the opening quote: 7 characters for `name`.
    at += name.size() + 3;
    return xml.substr(at, xml.find('"', at) - at);
}

std::string manifestText(const std::string& path, int resource) {
    // Mapped as data only: no DllMain runs and no imports are resolved, so a module whose
    // SimConnect is missing can still be read.
    HMODULE image = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (image == nullptr) {
        return {};
    }
    std::string xml;
    if (HRSRC found = FindResourceA(image, MAKEINTRESOURCEA(resource), MAKEINTRESOURCEA(24))) {
        if (HGLOBAL loaded = LoadResource(image, found)) {
            xml.assign(static_cast<const char*>(LockResource(loaded)),
                       SizeofResource(image, found));
        }
    }
    FreeLibrary(image);
    return xml;
}

}  // namespace

std::optional<AssemblyDependency> manifestDependency(const std::string& path, int resource) {
    std::string xml = manifestText(path, resource);
    std::size_t dependency = xml.find("<dependentAssembly");
    if (dependency == std::string::npos) {
        return std::nullopt;
    }
    // The search starts at the dependency, since the manifest may give the file's own identity,
    // with the same attribute names, before it.
    return AssemblyDependency{attribute(xml, dependency, "name"),
                              attribute(xml, dependency, "version"),
                              attribute(xml, dependency, "processorArchitecture")};
}

HANDLE activationContext(const std::string& path, int resource) {
    std::string folder = path.substr(0, path.find_last_of("\\/") + 1);
    ACTCTXA context{};
    context.cbSize = sizeof context;
    context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID | ACTCTX_FLAG_ASSEMBLY_DIRECTORY_VALID;
    context.lpSource = path.c_str();
    context.lpResourceName = MAKEINTRESOURCEA(resource);
    context.lpAssemblyDirectory = folder.c_str();
    return CreateActCtxA(&context);
}
