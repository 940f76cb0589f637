// The module loaded through its exported face into the stand-in simulator, as the simulator
// loads it, with one gauge connected and the connection configured; and each measured event,
// reaching the module through its real entry points: the message queue and the dispatch routine
// the module registered, the gauge callback, the key-event handler it registered. Beside it, the
// floors with the same host calls.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "floors.h"
#include "host/module_loader.h"
#include "host/panel_host.h"
#include "platform/panel_service_layout.h"

// Seen by a counting build: every panel service the module asks for passes through here.
struct HostCallHooks {
    void (*enter)() = nullptr;  // the module calls into the host
    void (*leave)() = nullptr;  // the host returns to the module
};
extern HostCallHooks hostCallHooks;

class BenchWorld {
  public:
    // False, with a message, when the module can't be loaded.
    bool start(const std::string& modulePath, std::string& error);
    void stop();

    // Client events as the simulator delivers them: AXIS_ELEVATOR_SET, AXIS_AILERONS_SET,
    // ELEV_TRIM_DN, ELEV_TRIM_UP, and the elevator trim axis set (which puts the centre where a
    // run of steps can start from).
    void stick(int32_t value) { deliverEvent(10, static_cast<uint32_t>(value)); }
    void stickAilerons(int32_t value) { deliverEvent(11, static_cast<uint32_t>(value)); }
    void trimDown() { deliverEvent(4, 0); }
    void trimUp() { deliverEvent(5, 0); }
    void trimSet(int32_t value) { deliverEvent(6, static_cast<uint32_t>(value)); }
    // A message of a kind the module ignores: the cost of the queue itself.
    void ignoredMessage() { deliverEvent(13, 0); }
    // Gauge services through the gauge callback.
    void preUpdate();
    // Whether the next pre-update runs the periodic check.
    bool nextPreUpdateChecks() const;
    void connectGauge();
    void disconnectGauge();
    // A key event, handed to the handler the module registered.
    void keyEvent(uint32_t event, uint32_t value = 0);

    FloorWorld& floor() { return floor_; }
    // The floor's events, reaching its dispatch routine, its gauge callback and its key-event
    // handler through pointers, as the simulator reaches the module's.
    void floorStick(int32_t value) { floorEvent(10, static_cast<uint32_t>(value)); }
    void floorStickAilerons(int32_t value) { floorEvent(11, static_cast<uint32_t>(value)); }
    void floorTrimDown() { floorEvent(4, 0); }
    void floorTrimUp() { floorEvent(5, 0); }
    void floorPreUpdate();
    void floorKey(uint32_t event);  // not on Windows, whose floors have no key-event handler
    PanelHost& host() { return host_; }
    static const char* statePath() { return "Vornal/TK247/Bench.qnst"; }

  private:
    void deliverEvent(uint32_t clientEvent, uint32_t data);
    void prepareFloor();
    void floorEvent(uint32_t clientEvent, uint32_t data);

    PanelHost host_;
    std::unique_ptr<LoadedModule> module_;
    std::unique_ptr<GaugeInstance> gauge_;
    std::array<panel::ServiceSlot, panel::kServiceTableSlots> table_{};
    FloorWorld floor_{};
    FloorGaugeHeader floorGauge_{};
    uint64_t preUpdates_ = 0;
};
