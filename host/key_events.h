// Key events both ways: the ones the module sends, which the simulator's systems answer and the
// host logs, and the ones the simulator raises, which every handler the module registered sees.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/address_labels.h"
#include "host/simulator_variables.h"
#include "host/trace.h"
#include "platform/panel_service_layout.h"

struct SentKeyEvent {
    uint32_t event;
    uint32_t value;
};

// The key events the module sent since the log was last taken: the first `kKept` of them in
// order, and how many more were sent after those, so that a long run's log stays small.
struct KeyEventLog {
    static constexpr std::size_t kKept = 4096;
    std::vector<SentKeyEvent> events;
    uint64_t notKept = 0;
};

class KeyEvents {
  public:
    KeyEvents(Trace& trace, AddressLabels& labels, SimulatorVariables& systems)
        : trace_(trace), labels_(labels), systems_(systems) {}

    // The simulator raises a key event: every registered handler sees it.
    void raise(uint32_t event, uint32_t value);
    std::size_t handlerCount() const { return handlers_.size(); }
    const KeyEventLog& log() const { return log_; }
    // The log so far; a new, empty one starts.
    KeyEventLog takeLog();

    // The services, traced.
    int32_t trigger(uint32_t event, uint32_t value);
    void registerHandler(panel::KeyEventHandler handler, void* userData);
    void unregisterHandler(panel::KeyEventHandler handler, void* userData);

  private:
    struct Handler {
        panel::KeyEventHandler handler;
        void* userData;
    };

    void traceHandler(const char* service, panel::KeyEventHandler handler, const void* userData);

    Trace& trace_;
    AddressLabels& labels_;
    SimulatorVariables& systems_;
    std::vector<Handler> handlers_;
    KeyEventLog log_;
    int handlersSeen_ = 0;
};
