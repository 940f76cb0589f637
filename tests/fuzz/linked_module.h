// The module's own code linked into a fuzz target, driven through its exported face (`Linkage`,
// the gauge table, the gauge callback) by the stand-in panel system and SimConnect. Each
// LinkedModule is one module lifetime: its module-wide records start as a fresh load of the
// library leaves them, and when it ends the simulator closes the panel (every gauge
// disconnected, then deinit if init ran), so an input leaves nothing for the next one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/element_chain.h"
#include "host/panel_host.h"
#include "platform/gauge_records.h"

// One instance of gauge STF on a panel, as the panel system keeps it: its own copy of the
// module's gauge header and its own element records.
class LinkedGauge {
  public:
    LinkedGauge(const GaugeHeader& moduleHeader, std::optional<std::string> parameters);
    LinkedGauge(const LinkedGauge&) = delete;
    LinkedGauge& operator=(const LinkedGauge&) = delete;

    GaugeHeader& header() { return header_; }
    bool connected() const { return header_.userData != nullptr; }

    // A chain of elements, one per image word (the word at byte offset 80); none: no elements.
    void setElements(const std::vector<uint32_t>& imageWords);

    // A gauge service through the header's callback, as the panel system sends it.
    void service(int32_t number);

  private:
    GaugeHeader header_;
    std::optional<std::string> parameters_;
    StaticImageElement pattern_{};
    ElementChain elements_;
};

class LinkedModule {
  public:
    LinkedModule();
    ~LinkedModule();
    LinkedModule(const LinkedModule&) = delete;
    LinkedModule& operator=(const LinkedModule&) = delete;

    PanelHost& host() { return host_; }

    // The module's init and deinit, through `Linkage`; the simulator calls each once in turn.
    void init();
    void deinit();
    bool initialised() const { return initialised_; }

    // A new gauge instance of STF; it lives as long as the module.
    LinkedGauge& addGauge(std::optional<std::string> parameters);
    std::size_t gaugeCount() const { return gauges_.size(); }
    LinkedGauge& gauge(std::size_t i) { return *gauges_.at(i); }

  private:
    PanelHost host_;
    bool initialised_ = false;
    std::vector<std::unique_ptr<LinkedGauge>> gauges_;
};
