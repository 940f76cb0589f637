// The whole module as the soak expects it to answer: its SimConnect connection (open or refused,
// configured once its open message is handled, the trim-release binding read then), the
// messages waiting for the simulator's message loop, the gauge objects, and under them the
// control law and the state files. The soak tells it each thing the simulator does, in the order
// the simulator does it.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "cockpit_model.h"
#include "control_law_model.h"

namespace soak {

// The settings file's two keys as written, or no file at all.
struct Settings {
    bool present = false;
    std::string device;
    std::string button;
};

class FlightModel {
  public:
    ControlLawModel law;
    CockpitModel cockpit;

    // The world.
    double busVolts = 28.0;            // ELECTRICAL MAIN BUS VOLTAGE
    bool busVoltageUnwritten = false;  // the calculator code leaves its output as it was
    bool refuseOpens = false;
    Settings settings;

    void load();
    void unload();
    void reinitialise();
    bool loaded() const { return loaded_; }
    bool connectionOpen() const { return connectionOpen_; }
    // The input definition the module bound, once configured.
    const std::string& binding() const { return binding_; }
    bool configured() const { return configured_; }

    // The simulator raises an event a client may intercept (its client event ID if this module
    // mapped it: 4 to 8, 10, 11).
    void simulatorEvent(uint32_t clientEvent, uint32_t data);
    void button(const std::string& definition, bool down);
    void simulationStart();
    // A message handed to every open connection: an event with any ID, or one of a kind the
    // module ignores.
    void rawEvent(uint32_t clientEvent, uint32_t data);
    void rawIgnored();
    // The message loop: every waiting message reaches the module.
    void deliver(Transmissions& sent);

    void connect(int gauge);
    void disconnect(int gauge);
    bool connected(int gauge) const { return gaugeConnected_[gauge]; }
    void service(int gauge, int32_t service);
    void key(uint32_t event);

  private:
    struct Message {
        bool open;  // the connection's open message; otherwise an event
        uint32_t clientEvent;
        uint32_t data;
    };

    void handle(const Message& message, Transmissions& sent);
    void configure();
    bool powered() const { return !busVoltageUnwritten && busVolts != 0.0; }

    bool loaded_ = false;
    bool connectionOpen_ = false;
    bool configured_ = false;
    std::string binding_;
    std::deque<Message> waiting_;
    bool gaugeConnected_[2] = {false, false};
};

}  // namespace soak
