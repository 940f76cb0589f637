// The simulator's side of a gauge module's life: load the file, find `ImportTable` and
// `Linkage`, hand over the panel service table, call init and deinit, run gauge instances.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/dynamic_library.h"
#include "host/panel_host.h"
#include "platform/gauge_records.h"

// One instance of a gauge on a panel: its own copy of the module's gauge header, so that its
// user-data word and parameter string are its own.
class GaugeInstance {
  public:
    GaugeInstance(const GaugeHeader& moduleHeader, std::optional<std::string> parameters);
    GaugeInstance(const GaugeInstance&) = delete;
    GaugeInstance& operator=(const GaugeInstance&) = delete;

    GaugeHeader& header() { return header_; }
    void service(int32_t service, uintptr_t extra = 0);
    void query() { header_.query(); }
    void install(uint32_t value) { header_.install(value); }
    void initialize() { header_.initialize(); }
    void update() { header_.update(); }
    void generate(uint32_t value) { header_.generate(value); }
    void draw() { header_.draw(); }
    void kill() { header_.kill(); }

  private:
    GaugeHeader header_;
    std::optional<std::string> parameters_;
};

class LoadedModule {
  public:
    // Null and a message in `error` when the file can't be loaded or lacks an exported record.
    static std::unique_ptr<LoadedModule> load(const std::string& path, PanelHost& host,
                                              std::string& error);

    void init() { linkage_->init(); }
    void deinit() { linkage_->deinit(); }
    ImportTableRecord& importTable() { return *importTable_; }
    const LinkageRecord& linkage() const { return *linkage_; }
    void* libraryHandle() const { return library_.handle(); }

    // The module's own header of the named gauge, or null.
    const GaugeHeader* gauge(const std::string& name) const;

  private:
    LoadedModule() = default;

    DynamicLibrary library_;
    ImportTableRecord* importTable_ = nullptr;
    LinkageRecord* linkage_ = nullptr;
};
