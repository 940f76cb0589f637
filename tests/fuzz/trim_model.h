// The force trim's control law as its description states it, written apart from the module so
// that a fuzz target can check every value the module transmits against it.
//
// A centre is a fraction of full deflection; outputs are axis units (16383 at full deflection).
// The stick is scaled by the room the centre leaves on its side, k = (1 - c) s for s > 0 and
// (1 + c) s otherwise, and the output is trunc(c * 16383 + trunc(k)). A trim step moves a centre
// by 0.01 (up only while below 1.0, down without a stop), the trim axis sets it to value / 16383;
// either way, powered or not, the axis is sent once, at the law's value for the new centre and
// the stick's last position, and that value becomes the axis's output. The release button,
// pressed while powered, takes both outputs as the new centres and sends them back; while a
// release holds, stick outputs are kept but not sent until one comes within 999 of neutral. No
// power on the main bus at a pre-update sets both centres to 0.
//
// Where a value leaves the 32-bit range the module's conversions give the nearest bound, and so
// does the model.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

struct Transmission {
    uint32_t clientEvent;  // 10 pitch ("AXIS_ELEVATOR_SET"), 11 roll ("AXIS_AILERONS_SET")
    int32_t value;
    bool operator==(const Transmission& other) const {
        return clientEvent == other.clientEvent && value == other.value;
    }
};

class TrimModel {
  public:
    enum Axis { Pitch = 0, Roll = 1 };

    // A trim step (+1 or -1) or the trim axis set (0, with its value).
    void trim(Axis axis, int direction, int32_t value, bool powered) {
        double& c = centre_[axis];
        if (powered) {
            if (direction == 0) {
                c = value / kUnits;
            } else if (direction > 0) {
                if (c < 1.0) {
                    c += kStep;
                }
            } else {
                c -= kStep;
            }
        }
        output_[axis] = law(c, stick_[axis]);
        send(axis, output_[axis]);
    }

    void stick(Axis axis, int32_t value) {
        stick_[axis] = value;
        output_[axis] = law(centre_[axis], value);
        if (released_ && output_[axis] > -1000 && output_[axis] < 1000) {
            released_ = false;
        }
        if (!released_) {
            send(axis, output_[axis]);
        }
    }

    void release(bool pressed, bool powered) {
        if (!powered) {
            return;
        }
        released_ = pressed;
        if (pressed) {
            centre_[Pitch] = output_[Pitch] / kUnits;
            centre_[Roll] = output_[Roll] / kUnits;
            send(Pitch, truncated(centre_[Pitch] * kUnits));
            send(Roll, truncated(centre_[Roll] * kUnits));
        }
    }

    void busWithoutPower() {
        centre_[Pitch] = 0.0;
        centre_[Roll] = 0.0;
    }

    // What was sent since the last call, in order.
    std::vector<Transmission> takeSent() {
        std::vector<Transmission> sent;
        sent.swap(sent_);
        return sent;
    }

    double centre(Axis axis) const { return centre_[axis]; }

  private:
    static constexpr double kUnits = 16383.0;
    static constexpr double kStep = 0.01;

    static int32_t truncated(double x) {
        if (std::isnan(x)) {
            return 0;
        }
        if (x >= 2147483648.0) {
            return INT32_MAX;
        }
        if (x <= -2147483648.0) {
            return INT32_MIN;
        }
        return static_cast<int32_t>(x);
    }

    static int32_t law(double c, int32_t s) {
        double k = s > 0 ? (1.0 - c) * s : (1.0 + c) * s;
        return truncated(c * kUnits + truncated(k));
    }

    void send(Axis axis, int32_t value) { sent_.push_back({axis == Pitch ? 10u : 11u, value}); }

    double centre_[2] = {0.0, 0.0};
    int32_t output_[2] = {0, 0};
    int32_t stick_[2] = {0, 0};
    bool released_ = false;
    std::vector<Transmission> sent_;
};
