/*
 * Passes each input on to the shared law model and counts the rarer paths by comparing state
 * around the call, without altering what the law sends.
 */
#include "control_law_model.h"

namespace soak {

void ControlLawModel::stick(Axis axis, int32_t value, Transmissions& sent) {
    // Read before the law runs, because the stick value itself may end the release.
    bool wasReleased = released();
    std::size_t before = sent.size();
    law_.stick(axis, value, sent);
    paths_.endedNearNeutral += wasReleased && !released() ? 1 : 0;
    paths_.heldBack += sent.size() == before ? 1 : 0;
}

void ControlLawModel::step(Axis axis, int32_t direction, bool powered, Transmissions& sent) {
    paths_.unpoweredTrims += powered ? 0 : 1;
    law_.step(axis, direction, powered, sent);
}

void ControlLawModel::set(Axis axis, int32_t value, bool powered, Transmissions& sent) {
    paths_.unpoweredTrims += powered ? 0 : 1;
    law_.set(axis, value, powered, sent);
}

void ControlLawModel::release(bool pressed, bool powered, Transmissions& sent) {
    paths_.presses += powered && pressed ? 1 : 0;
    law_.release(pressed, powered, sent);
}

void ControlLawModel::busDead() {
    // Counted before the law is told, while the centres still hold their old values.
    paths_.busClears += centre(kPitch) != 0.0 || centre(kRoll) != 0.0 ? 1 : 0;
    law_.busWithoutPower();
}

}  // namespace soak
