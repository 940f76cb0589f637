// The force trim's control law as the soak expects it to behave, written from the law's rules
// alone: a trim centre per axis as a fraction of full deflection, the stick scaled into the room
// the centre leaves on its side, and the trim-release button that makes the present outputs the
// new centres. Worked numbers: centre 0.5, stick 16383 -> k = 8191.5 -> trunc(8191.5 + 8191) =
// 16382; centre 0.5, stick 0 -> 8191; a press with outputs 5000 and -300 sends 5000, then -300.
#pragma once

#include <cstdint>
#include <vector>

namespace soak {

enum Axis { kPitch = 0, kRoll = 1 };

// One value the module must transmit: its client event (10 pitch, 11 roll) and the axis value.
struct Transmission {
    uint32_t clientEvent;
    int32_t value;
    bool operator==(const Transmission& other) const {
        return clientEvent == other.clientEvent && value == other.value;
    }
};

using Transmissions = std::vector<Transmission>;

// A FLOAT64 converted to a signed 32-bit integer toward zero; beyond the range its nearest
// bound, NaN 0 (a centre set from an axis value far outside +-16383 takes the sum there).
int32_t towardZero(double value);

// The combined axis value for a centre and a stick position.
int32_t combinedOutput(double centre, int32_t stick);

class ControlLawModel {
  public:
    // A fresh record, as module init makes it.
    void reset() {
        Paths kept = paths_;
        *this = ControlLawModel{};
        paths_ = kept;
    }

    // AXIS_ELEVATOR_SET / AXIS_AILERONS_SET.
    void stick(Axis axis, int32_t value, Transmissions& sent);
    // A trim input: direction +1, -1, or 0 with an axis value. `powered`: the bus voltage the
    // calculator code gave is not exactly 0.0.
    void trim(Axis axis, int direction, int32_t value, bool powered, Transmissions& sent);
    // The trim-release button down (true) or up (false).
    void release(bool pressed, bool powered, Transmissions& sent);
    // The pre-update found the main bus at exactly 0.0 volts.
    void busDead() {
        paths_.busClears += centre_[kPitch] != 0.0 || centre_[kRoll] != 0.0 ? 1 : 0;
        centre_[kPitch] = centre_[kRoll] = 0.0;
    }

    double centre(Axis axis) const { return centre_[axis]; }
    bool released() const { return released_; }
    // How often the law's rarer paths ran: presses that took the centres, stick values held
    // back by a release, releases ended by an output near neutral, trim inputs while
    // unpowered, centres cleared while off neutral, outputs at the 32-bit bounds.
    struct Paths {
        uint64_t presses = 0, heldBack = 0, endedNearNeutral = 0, unpoweredTrims = 0, busClears = 0;
    };
    const Paths& paths() const { return paths_; }

  private:
    void send(Axis axis, int32_t value, Transmissions& sent);

    double centre_[2] = {0.0, 0.0};
    int32_t output_[2] = {0, 0};
    int32_t lastStick_[2] = {0, 0};  // the stick's present position, for a trim input's value
    bool released_ = false;
    Paths paths_;
};

}  // namespace soak
