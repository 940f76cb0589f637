#include "host/module_loader.h"

#include <cstring>
#include <utility>

GaugeInstance::GaugeInstance(const GaugeHeader& moduleHeader, std::optional<std::string> parameters)
    : header_(moduleHeader), parameters_(std::move(parameters)) {
    header_.userData = nullptr;
    header_.parameters = parameters_ ? parameters_->c_str() : nullptr;
}

void GaugeInstance::service(int32_t service, uintptr_t extra) {
    header_.callback(&header_, service, extra);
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
    if (module->importTable_ == nullptr || module->linkage_ == nullptr) {
        error =
            path + " exports no " + (module->importTable_ == nullptr ? "ImportTable" : "Linkage");
        return nullptr;
    }
    module->importTable_->serviceTable = host.serviceTable();
    for (const GaugeHeader* const* entry = module->linkage_->gaugeTable; *entry != nullptr;
         ++entry) {
        const GaugeHeader& header = **entry;
        if (header.gaugeName != nullptr && header.elementList != nullptr) {
            host.labelAddress(*header.elementList, std::string(header.gaugeName) + ".element[0]");
        }
    }
    return module;
}

const GaugeHeader* LoadedModule::gauge(const std::string& name) const {
    for (const GaugeHeader* const* entry = linkage_->gaugeTable; *entry != nullptr; ++entry) {
        if ((*entry)->gaugeName != nullptr && name == (*entry)->gaugeName) {
            return *entry;
        }
    }
    return nullptr;
}
