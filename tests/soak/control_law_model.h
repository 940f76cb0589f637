// The force trim's control law as the soak expects it to behave: the tests' one model of the law
// (tests/model/trim_law_model.h), with a count of how often the law's rarer paths ran, which the
// soak reports to show that its flight reached them.
#pragma once

#include <cstdint>

#include "trim_law_model.h"

namespace soak {

using trimmodel::Axis;
using trimmodel::kPitch;
using trimmodel::kRoll;
using trimmodel::towardZero;
using trimmodel::Transmission;
using trimmodel::Transmissions;

class ControlLawModel {
  public:
    // A fresh record, as module init makes it.
    void reset() { law_ = trimmodel::TrimLawModel{}; }

    // AXIS_ELEVATOR_SET / AXIS_AILERONS_SET.
    void stick(Axis axis, int32_t value, Transmissions& sent);
    // A trim step, direction +1 or -1. `powered`: the bus voltage the calculator code gave is not
    // exactly 0.0.
    void step(Axis axis, int32_t direction, bool powered, Transmissions& sent);
    // AXIS_ELEV_TRIM_SET.
    void set(Axis axis, int32_t value, bool powered, Transmissions& sent);
    // The trim-release button down (true) or up (false).
    void release(bool pressed, bool powered, Transmissions& sent);
    // The pre-update found the main bus at exactly 0.0 volts.
    void busDead();

    double centre(Axis axis) const { return law_.record().centre[axis]; }
    bool released() const { return law_.record().released; }
    // How often the law's rarer paths ran: presses that took the centres, stick values held
    // back by a release, releases ended by an output near neutral, trim inputs while
    // unpowered, centres cleared while off neutral.
    struct Paths {
        uint64_t presses = 0, heldBack = 0, endedNearNeutral = 0, unpoweredTrims = 0, busClears = 0;
    };
    const Paths& paths() const { return paths_; }

  private:
    trimmodel::TrimLawModel law_;
    Paths paths_;
};

}  // namespace soak
