#include "control_law_model.h"

#include <cmath>

namespace soak {

namespace {

const double kUnitsPerCentre = 16383.0;
const double kStep = 0.01;

bool closeToNeutral(int32_t output) {
    return std::abs(static_cast<int64_t>(output)) < 1000;
}

}  // namespace

int32_t towardZero(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= 2147483648.0) {
        return 2147483647;
    }
    if (value <= -2147483648.0) {
        return -2147483647 - 1;
    }
    return static_cast<int32_t>(std::trunc(value));
}

int32_t combinedOutput(double centre, int32_t stick) {
    double s = static_cast<double>(stick);
    // The room on the stick's own side of the centre; a stick at 0 counts as the negative side.
    double room = s > 0.0 ? 1.0 - centre : 1.0 + centre;
    double k = room * s;
    return towardZero(centre * kUnitsPerCentre + static_cast<double>(towardZero(k)));
}

void ControlLawModel::send(Axis axis, int32_t value, Transmissions& sent) {
    sent.push_back({axis == kPitch ? 10u : 11u, value});
}

void ControlLawModel::stick(Axis axis, int32_t value, Transmissions& sent) {
    lastStick_[axis] = value;
    output_[axis] = combinedOutput(centre_[axis], value);
    // Either axis coming back near neutral ends a release for both.
    if (released_ && closeToNeutral(output_[axis])) {
        released_ = false;
        ++paths_.endedNearNeutral;
    }
    if (!released_) {
        send(axis, output_[axis], sent);
    } else {
        ++paths_.heldBack;
    }
}

void ControlLawModel::trim(Axis axis, int direction, int32_t value, bool powered,
                           Transmissions& sent) {
    double& c = centre_[axis];
    paths_.unpoweredTrims += powered ? 0 : 1;
    if (powered) {
        if (direction == 0) {
            c = static_cast<double>(value) / kUnitsPerCentre;
        } else if (direction > 0) {
            if (c < 1.0) {
                c = c + kStep;
            }
        } else {
            c = c - kStep;
        }
    }
    // Always one value: where the centre, moved or not, and the stick's present position put
    // the control; a release in progress does not hold it back.
    output_[axis] = combinedOutput(c, lastStick_[axis]);
    send(axis, output_[axis], sent);
}

void ControlLawModel::release(bool pressed, bool powered, Transmissions& sent) {
    if (!powered) {
        return;
    }
    released_ = pressed;
    if (!pressed) {
        return;
    }
    ++paths_.presses;
    centre_[kPitch] = static_cast<double>(output_[kPitch]) / kUnitsPerCentre;
    centre_[kRoll] = static_cast<double>(output_[kRoll]) / kUnitsPerCentre;
    send(kPitch, towardZero(centre_[kPitch] * kUnitsPerCentre), sent);
    send(kRoll, towardZero(centre_[kRoll] * kUnitsPerCentre), sent);
}

}  // namespace soak
