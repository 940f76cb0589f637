// The stand-in simulator with the module loaded through its exported face, as the simulator
// loads it: the panel host, the module file, two instances of gauge STF, and the simulator's
// side of SimConnect. Every call the module makes passes the host's trace, which the world
// hashes into one digest (the same flight must give the same digest on every build) and from
// which it takes each transmission for the soak's model to check.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "control_law_model.h"
#include "host/module_loader.h"
#include "host/panel_host.h"

namespace soak {

// FNV-1a, 64 bits: the same words give the same digest on every build.
class Digest {
  public:
    void add(const void* bytes, std::size_t size);
    void add(const std::string& text) { add(text.data(), text.size() + 1); }
    uint64_t value() const { return value_; }

  private:
    uint64_t value_ = 0xCBF29CE484222325ull;
};

constexpr int kGauges = 2;

class SoakWorld {
  public:
    explicit SoakWorld(std::string modulePath);
    ~SoakWorld();
    SoakWorld(const SoakWorld&) = delete;
    SoakWorld& operator=(const SoakWorld&) = delete;

    PanelHost& host() { return host_; }
    // Every call the module makes is also written to this file, one line each (null: none).
    void writeTraceTo(std::FILE* file) { traceFile_ = file; }
    Digest& digest() { return digest_; }

    // The module file loaded, its init called, a fresh instance of each gauge made.
    bool load(std::string& error);
    // What the simulator does when the panel closes: gauges disconnected, deinit, unload.
    void unload();
    // Deinit, then init, without unloading: new connection and trim records, the module-wide
    // cockpit words kept.
    void reinitialise();
    bool loaded() const { return module_ != nullptr; }
    // Loads since the start; a precision to put back after each (the Windows build's runtime
    // may reset it when the module's copy starts).
    uint64_t x87Resets() const { return x87Resets_; }
    // The precision in force now: 24, 53 or 64; 0 where the build has no x87 unit to use.
    static int x87PrecisionNow();
    void keepX87Precision(int bits) { x87Bits_ = bits; }

    GaugeInstance* gauge(int index) { return gauges_[index].get(); }

    // The transmissions the module made since the last take, and whether each was made as the
    // force trim must make it (user's aircraft, priority 1900000000, flag 16, result 0).
    const Transmissions& sent() const { return sent_; }
    bool sentOtherwise() const { return sentOtherwise_; }
    std::string lastOtherwise() const { return otherwise_; }
    void clearSent();

  private:
    void observe(const TraceEntry& entry);
    void applyX87Precision();

    PanelHost host_;
    std::string modulePath_;
    std::unique_ptr<LoadedModule> module_;
    std::unique_ptr<GaugeInstance> gauges_[kGauges];
    Digest digest_;
    Transmissions sent_;
    bool sentOtherwise_ = false;
    std::string otherwise_;
    std::FILE* traceFile_ = nullptr;
    int x87Bits_ = 0;
    uint64_t x87Resets_ = 0;
};

}  // namespace soak
