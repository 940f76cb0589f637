// The simulator's side of a gauge module's life: load the file, find `ImportTable` and
// `Linkage`, hand over the panel service table, call init and deinit, run gauge instances.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/dynamic_library.h"
#include "host/element_chain.h"
#include "host/panel_host.h"
#include "platform/gauge_records.h"

class LoadedModule;

// One instance of a gauge on a panel: its own copy of the module's gauge header, so that its
// user-data word and parameter string are its own. It belongs to the loaded module whose header
// it copies, and it is connected at most once at a time, as on a panel: a gauge that goes away
// while connected is disconnected first.
class GaugeInstance {
  public:
    // `moduleHeader` is a gauge header of a loaded module (from `LoadedModule::gauge`).
    GaugeInstance(const GaugeHeader& moduleHeader, std::optional<std::string> parameters);
    GaugeInstance(const GaugeInstance&) = delete;
    GaugeInstance& operator=(const GaugeInstance&) = delete;
    ~GaugeInstance();

    GaugeHeader& header() { return header_; }
    bool isConnected() const { return connected_; }

    // The instance's element records, as the panel system keeps them: copies of the module's
    // first element, whose image data the panel system fills. An instance starts with one,
    // its image loaded (a non-zero word at byte offset 80). This gives it a chain instead, one
    // element per word at offset 80, each the only successor of the one before; the last has
    // no successor list. No words: a header without elements.
    void setElements(const std::vector<uint32_t>& imageWords);
    std::size_t elementCount() const { return elements_.elements.size(); }
    ElementHeader* element(std::size_t i) { return &elements_.elements.at(i).header; }

    // The word the panel system leaves at offset 80 once it has loaded an element's image.
    static constexpr uint32_t kLoadedImageWord = 1;

    // Gauge service 14; false, and nothing sent, when the gauge is connected already.
    bool connect();
    // Gauge service 15, connected or not.
    void disconnect();
    // Any gauge service; connect and disconnect as above. False when refused.
    bool service(int32_t service, uintptr_t extra = 0);

    void query() { live().query(); }
    void install(uint32_t value) { live().install(value); }
    void initialize() { live().initialize(); }
    void update() { live().update(); }
    void generate(uint32_t value) { live().generate(value); }
    void draw() { live().draw(); }
    void kill() { live().kill(); }

  private:
    friend class LoadedModule;
    // The header, whose routines are the module's: ends the run once the module is unloaded.
    GaugeHeader& live();
    void send(int32_t service, uintptr_t extra);

    GaugeHeader header_;
    std::optional<std::string> parameters_;
    StaticImageElement moduleElement_{};  // the module's first element record, as a pattern
    ElementChain elements_;
    LoadedModule* module_;  // null once the module is unloaded
    bool connected_ = false;
};

class LoadedModule {
  public:
    // Null and a message in `error` when the file can't be loaded or lacks an exported record.
    static std::unique_ptr<LoadedModule> load(const std::string& path, PanelHost& host,
                                              std::string& error);
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;
    // Unloads the module if that has not been done.
    ~LoadedModule();

    void init();
    void deinit();
    // What the simulator does when the panel closes: every connected gauge is disconnected,
    // then the module's deinit runs (if init ran), then the library is closed. Its gauge
    // instances take no services afterwards.
    void unload();
    bool isLoaded() const { return library_.isOpen(); }

    ImportTableRecord& importTable() { return *importTable_; }
    const LinkageRecord& linkage() const { return *linkage_; }
    void* libraryHandle() const { return library_.handle(); }

    // The module's own header of the named gauge, or null.
    const GaugeHeader* gauge(const std::string& name) const;

  private:
    friend class GaugeInstance;
    LoadedModule() = default;
    bool offers(const GaugeHeader* header) const;

    DynamicLibrary library_;
    ImportTableRecord* importTable_ = nullptr;
    LinkageRecord* linkage_ = nullptr;
    bool initialized_ = false;
    std::vector<GaugeInstance*> instances_;  // in the order they were made
};
