/*
 * Takes the module through load, init, deinit and unload in the panel host and listens to the
 * host's trace. Each entry it hears goes into the digest and, if one is set, the trace file;
 * transmissions are also kept until clearSent. Unloading twice, or with nothing loaded, does
 * nothing.
 */
#include "soak_world.h"

#include <cstdlib>
#include <utility>

#include "host/x87_precision.h"
#include "soak_memory.h"

#if defined(_WIN32) && defined(__i386__)
#include <float.h>
#endif

namespace soak {

namespace {

const char* const kGaugeParameters[kGauges] = {"gtn765", nullptr};

std::optional<std::string> parametersOf(int index) {
    if (kGaugeParameters[index] == nullptr) {
        return std::nullopt;
    }
    return std::string(kGaugeParameters[index]);
}

}  // namespace

int SoakWorld::x87PrecisionNow() {
#if defined(_WIN32) && defined(__i386__)
    // A mask of 0 changes no bits, so this only reads the control word.
    switch (_controlfp(0, 0) & _MCW_PC) {
        case _PC_24:
            return 24;
        case _PC_53:
            return 53;
        default:
            return 64;
    }
#else
    return 0;
#endif
}

void Digest::add(const void* bytes, std::size_t size) {
    const auto* b = static_cast<const uint8_t*>(bytes);
    for (std::size_t i = 0; i < size; ++i) {
        value_ = (value_ ^ b[i]) * 0x100000001B3ull;
    }
}

SoakWorld::SoakWorld(std::string modulePath) : modulePath_(std::move(modulePath)) {
    host_.trace().keepEntries(false);
    host_.trace().setSink([this](const TraceEntry& entry) { observe(entry); });
}

SoakWorld::~SoakWorld() {
    // Unloading first lets the module's last calls still reach the digest. The sink must then go,
    // because host_ is destroyed after the members that observe writes to.
    unload();
    host_.trace().setSink(nullptr);
}

void SoakWorld::observe(const TraceEntry& entry) {
    // Each text is hashed with its closing null, so "ab" then "c" differs from "a" then "bc".
    digest_.add(entry.service);
    for (const std::string& arg : entry.args) {
        digest_.add(arg);
    }
    digest_.add(entry.result);
    digest_.add(entry.note);
    if (traceFile_ != nullptr) {
        std::fprintf(traceFile_, "%s\n", formatTraceEntry(entry).c_str());
    }
    if (entry.service != "SimConnect_TransmitClientEvent") {
        return;
    }
    bool asTheTrimSends = entry.args.size() == 6 && entry.args[1] == "0" &&
                          entry.args[4] == "1900000000" && entry.args[5] == "16" &&
                          entry.result == "0";
    if (!asTheTrimSends) {
        sentOtherwise_ = true;
        otherwise_ = formatTraceEntry(entry);
    }
    uint32_t clientEvent = 0;
    uint32_t data = 0;
    // A transmission with fewer arguments is still recorded, as event 0 with data 0. Data is
    // printed unsigned: "4294967295" becomes -1 in the record.
    if (entry.args.size() >= 4) {
        clientEvent = static_cast<uint32_t>(std::strtoul(entry.args[2].c_str(), nullptr, 10));
        data = static_cast<uint32_t>(std::strtoul(entry.args[3].c_str(), nullptr, 10));
    }
    sent_.push_back({clientEvent, static_cast<int32_t>(data)});
}

void SoakWorld::clearSent() {
    sent_.clear();
    sentOtherwise_ = false;
}

void SoakWorld::applyX87Precision() {
    if (x87Bits_ == 0) {
        return;
    }
    // A precision of 0 means there is no x87 unit to compare, so it doesn't count as a reset.
    if (x87PrecisionNow() != 0 && x87PrecisionNow() != x87Bits_) {
        ++x87Resets_;
    }
    setX87Precision(x87Bits_);
}

bool SoakWorld::load(std::string& error) {
    module_ = LoadedModule::load(modulePath_, host_, error);
    if (!module_) {
        return false;
    }
    // Both steps come before init, so that its allocations can be told apart and it already runs
    // at the kept precision.
    noteModuleCode(modulePath_);
    applyX87Precision();
    module_->init();
    const GaugeHeader* stf = module_->gauge("STF");
    if (stf == nullptr) {
        error = modulePath_ + " offers no gauge STF";
        module_.reset();
        return false;
    }
    for (int i = 0; i < kGauges; ++i) {
        gauges_[i] = std::make_unique<GaugeInstance>(*stf, parametersOf(i));
    }
    return true;
}

void SoakWorld::unload() {
    if (!module_) {
        return;
    }
    module_->unload();
    for (std::unique_ptr<GaugeInstance>& gauge : gauges_) {
        gauge.reset();
    }
    module_.reset();
}

void SoakWorld::reinitialise() {
    if (!module_) {
        return;
    }
    module_->deinit();
    module_->init();
}

}  // namespace soak
