#include "trim_law_model.h"

#include <cmath>

#include "controls/trim_law.h"

namespace trimmodel {

// The one number taken from the module: the rest of the law is stated here.
const double kStep = ::kTrimStep;

namespace {

const double kUnitsPerCentre = 16383.0;

bool closeToNeutral(int32_t output) {
    return std::abs(static_cast<int64_t>(output)) < 1000;
}

void send(Axis axis, int32_t value, Transmissions& sent) {
    sent.push_back({axis == kPitch ? 10u : 11u, value});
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
    return towardZero(centre * kUnitsPerCentre + static_cast<double>(towardZero(room * s)));
}

bool busPowered(double volts) {
    return volts != 0.0;
}

void TrimLawModel::stick(Axis axis, int32_t value, Transmissions& sent) {
    record_.stick[axis] = value;
    record_.output[axis] = combinedOutput(record_.centre[axis], value);
    // Either axis coming back near neutral ends a release for both.
    if (record_.released && closeToNeutral(record_.output[axis])) {
        record_.released = false;
    }
    if (!record_.released) {
        send(axis, record_.output[axis], sent);
    }
}

void TrimLawModel::step(Axis axis, int32_t direction, bool powered, Transmissions& sent) {
    double& c = record_.centre[axis];
    if (powered && direction > 0 && c < 1.0) {
        c = c + kStep;
    } else if (powered && direction < 0) {
        c = c - kStep;
    }
    trimmed(axis, sent);
}

void TrimLawModel::set(Axis axis, int32_t value, bool powered, Transmissions& sent) {
    if (powered) {
        record_.centre[axis] = static_cast<double>(value) / kUnitsPerCentre;
    }
    trimmed(axis, sent);
}

// Always one value: where the centre, moved or not, and the stick's present position put the
// control; a release in progress does not hold it back.
void TrimLawModel::trimmed(Axis axis, Transmissions& sent) {
    record_.output[axis] = combinedOutput(record_.centre[axis], record_.stick[axis]);
    send(axis, record_.output[axis], sent);
}

void TrimLawModel::release(bool pressed, bool powered, Transmissions& sent) {
    if (!powered) {
        return;
    }
    record_.released = pressed;
    if (!pressed) {
        return;
    }
    for (Axis axis : {kPitch, kRoll}) {
        record_.centre[axis] = static_cast<double>(record_.output[axis]) / kUnitsPerCentre;
    }
    for (Axis axis : {kPitch, kRoll}) {
        send(axis, towardZero(record_.centre[axis] * kUnitsPerCentre), sent);
    }
}

void TrimLawModel::busWithoutPower() {
    record_.centre[kPitch] = 0.0;
    record_.centre[kRoll] = 0.0;
}

void TrimLawModel::apply(const TrimInput& input, bool powered, Transmissions& sent) {
    switch (input.kind) {
        case TrimInput::kStick:
            stick(input.axis, input.value, sent);
            break;
        case TrimInput::kStepOnce:
            step(input.axis, input.value, powered, sent);
            break;
        case TrimInput::kSet:
            set(input.axis, input.value, powered, sent);
            break;
        case TrimInput::kPress:
        case TrimInput::kLetGo:
            release(input.kind == TrimInput::kPress, powered, sent);
            break;
        case TrimInput::kBusWithoutPower:
            busWithoutPower();
            break;
        case TrimInput::kNothing:
            break;
    }
}

}  // namespace trimmodel
