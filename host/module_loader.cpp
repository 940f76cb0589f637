/*
 * Runs a module from load() through init(), its gauge instances and unload(). A static list of
 * loaded modules lets a GaugeInstance find its owner by header address, and the owner keeps plain
 * pointers back to its instances. Each side tells the other when it goes: a dying instance leaves
 * the module's list, and unload() nulls the module pointer in its instances. After that, live()
 * ends the run rather than let a call enter the closed library.
 */
#include "host/module_loader.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// The modules loaded now, so that a gauge instance finds the module whose header it copies.
std::vector<LoadedModule*>& loadedModules() {
    static std::vector<LoadedModule*> modules;
    return modules;
}

// An absent item changes nothing, which a module that failed to load relies on: unload() calls
// this though it was never listed.
template <typename T>
void forget(std::vector<T*>& list, T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

GaugeInstance::GaugeInstance(const GaugeHeader& moduleHeader, std::optional<std::string> parameters)
    : header_(moduleHeader), parameters_(std::move(parameters)), module_(nullptr) {
    for (LoadedModule* loaded : loadedModules()) {
        if (loaded->offers(&moduleHeader)) {
            module_ = loaded;
        }
    }
    if (module_ == nullptr) {
        hostFatal("a gauge instance of a header that no loaded module offers");
    }
    module_->instances_.push_back(this);
    header_.userData = nullptr;
    // The text belongs to parameters_, so it lives as long as the instance.
    header_.parameters = parameters_ ? parameters_->c_str() : nullptr;
    // The header points at the word elements_.first, not at an element, so laying a new chain
    // needs no change here.
    header_.elementList = &elements_.first;
    const ElementHeader* moduleFirst = firstElementOf(moduleHeader);
    if (moduleFirst != nullptr) {
        moduleElement_ = *reinterpret_cast<const StaticImageElement*>(moduleFirst);
        setElements({kLoadedImageWord});
    }
}

void GaugeInstance::setElements(const std::vector<uint32_t>& imageWords) {
    layElements(elements_, header_, moduleElement_, imageWords);
}

GaugeInstance::~GaugeInstance() {
    // After unload() there is no module to disconnect from and no list to leave.
    if (module_ == nullptr) {
        return;
    }
    if (connected_) {
        disconnect();
    }
    forget(module_->instances_, this);
}

bool GaugeInstance::connect() {
    if (connected_) {
        return false;
    }
    send(gauge_service::kConnect, 0);
    // Set once the callback has returned, so during the connect service the gauge still counts as
    // unconnected.
    connected_ = true;
    return true;
}

void GaugeInstance::disconnect() {
    send(gauge_service::kDisconnect, 0);
    connected_ = false;
}

bool GaugeInstance::service(int32_t service, uintptr_t extra) {
    if (service == gauge_service::kConnect) {
        return connect();
    }
    if (service == gauge_service::kDisconnect) {
        disconnect();
        return true;
    }
    send(service, extra);
    return true;
}

GaugeHeader& GaugeInstance::live() {
    if (module_ == nullptr) {
        hostFatal("a gauge of a module that is unloaded was asked to run");
    }
    return header_;
}

void GaugeInstance::send(int32_t service, uintptr_t extra) {
    live().callback(&header_, service, extra);
}

std::unique_ptr<LoadedModule> LoadedModule::load(const std::string& path, PanelHost& host,
                                                 std::string& error) {
    std::unique_ptr<LoadedModule> module(new LoadedModule);
    module->library_ = DynamicLibrary::open(path, error);
    if (!module->library_.isOpen()) {
        return nullptr;
    }
    module->importTable_ = static_cast<ImportTableRecord*>(module->library_.symbol("ImportTable"));
    module->linkage_ = static_cast<LinkageRecord*>(module->library_.symbol("Linkage"));
    // Returning from here destroys `module`, whose unload() closes the library again; deinit is
    // skipped because init never ran.
    if (module->importTable_ == nullptr || module->linkage_ == nullptr) {
        error =
            path + " exports no " + (module->importTable_ == nullptr ? "ImportTable" : "Linkage");
        return nullptr;
    }
    // The table has to be in place before init() or a gauge routine asks for a service. It is the
    // host's own storage, so the host must outlive the module's use of it.
    module->importTable_->serviceTable = host.serviceTable();
    for (const GaugeHeader* const* entry = module->linkage_->gaugeTable; *entry != nullptr;
         ++entry) {
        const GaugeHeader& header = **entry;
        if (header.gaugeName != nullptr && firstElementOf(header) != nullptr) {
            host.labelAddress(firstElementOf(header),
                              std::string(header.gaugeName) + ".element[0]");
        }
    }
    loadedModules().push_back(module.get());
    return module;
}

LoadedModule::~LoadedModule() {
    unload();
}

void LoadedModule::init() {
    linkage_->init();
    initialized_ = true;
}

void LoadedModule::deinit() {
    linkage_->deinit();
    initialized_ = false;
}

void LoadedModule::unload() {
    if (!library_.isOpen()) {
        return;
    }
    // A copy: a gauge's disconnect must not change the list being walked.
    std::vector<GaugeInstance*> instances = instances_;
    // Gauges go first: send() needs module_ still set, and the module's callbacks should run
    // before its deinit.
    for (GaugeInstance* instance : instances) {
        if (instance->connected_) {
            instance->disconnect();
        }
    }
    if (linkage_ != nullptr && initialized_) {
        deinit();
    }
    for (GaugeInstance* instance : instances_) {
        instance->module_ = nullptr;
        instance->connected_ = false;
    }
    instances_.clear();
    forget(loadedModules(), this);
    // These records live inside the library, so the pointers are dropped before it closes; gauge()
    // then answers null and offers() false.
    importTable_ = nullptr;
    linkage_ = nullptr;
    library_.close();
}

const GaugeHeader* LoadedModule::gauge(const std::string& name) const {
    if (linkage_ == nullptr) {
        return nullptr;
    }
    for (const GaugeHeader* const* entry = linkage_->gaugeTable; *entry != nullptr; ++entry) {
        if ((*entry)->gaugeName != nullptr && name == (*entry)->gaugeName) {
            return *entry;
        }
    }
    return nullptr;
}

bool LoadedModule::offers(const GaugeHeader* header) const {
    if (linkage_ == nullptr) {
        return false;
    }
    for (const GaugeHeader* const* entry = linkage_->gaugeTable; *entry != nullptr; ++entry) {
        // Compared by address, so an instance's own copy of a header is not accepted.
        if (*entry == header) {
            return true;
        }
    }
    return false;
}
