// The force trim's law as the tests expect it, written apart from the module from the law's rules
// alone (docs/force-trim.md), and shared by every test that needs to know what the module must
// send: the case table of tests/controls, the connection's routing table, the soak and the fuzz
// target. Only the step is the module's own (controls/trim_law.h), so that the one line that sets
// it re-derives every expectation taken from here; every other number is the model's.
//
// A centre is a fraction of full deflection; outputs are axis units (16383 at full deflection).
// The stick is scaled by the room the centre leaves on its side, k = (1 - c) s for s > 0 and
// (1 + c) s otherwise, and the output is trunc(c * 16383 + trunc(k)). A trim step moves a centre
// by the step (up only while below 1.0, down without a stop), the trim axis sets it to value /
// 16383; either way, powered or not, the axis is sent once, at the law's value for the new centre
// and the stick's last position, and that value becomes the axis's output. The release button,
// pressed while powered, takes both outputs as the new centres and sends them back; while a
// release holds, stick outputs are kept but not sent until one comes within 999 of neutral. No
// power on the main bus at a pre-update sets both centres to 0. Where a value leaves the 32-bit
// range it is the nearest bound.
#pragma once

#include <cstdint>
#include <vector>

namespace trimmodel {

enum Axis { kPitch = 0, kRoll = 1 };

// The module's trim step.
extern const double kStep;

// One value the module must transmit: its client event (10 pitch, "AXIS_ELEVATOR_SET"; 11 roll,
// "AXIS_AILERONS_SET") and the axis value.
struct Transmission {
    uint32_t clientEvent;
    int32_t value;
    bool operator==(const Transmission& other) const {
        return clientEvent == other.clientEvent && value == other.value;
    }
};
using Transmissions = std::vector<Transmission>;

// A FLOAT64 converted to a signed 32-bit integer toward zero; beyond the range its nearest
// bound, NaN 0.
int32_t towardZero(double value);
// The combined axis value for a centre and a stick position.
int32_t combinedOutput(double centre, int32_t stick);
// What the bus voltage the calculator code gives means: only an exact zero, of either sign, is no
// power (and a reading left unwritten is 0.0).
bool busPowered(double volts);

// The force trim's record, as the model keeps it.
struct TrimRecord {
    double centre[2] = {0.0, 0.0};
    int32_t output[2] = {0, 0};
    int32_t stick[2] = {0, 0};  // the stick's last position, for a trim input's value
    bool released = false;
};

// A record by named fields: trim().pitchCentre(0.5).rollStick(163).
class TrimRecordBuilder {
  public:
    TrimRecordBuilder pitchCentre(double c) const { return with(&TrimRecord::centre, kPitch, c); }
    TrimRecordBuilder rollCentre(double c) const { return with(&TrimRecord::centre, kRoll, c); }
    TrimRecordBuilder pitchOutput(int32_t v) const { return with(&TrimRecord::output, kPitch, v); }
    TrimRecordBuilder rollOutput(int32_t v) const { return with(&TrimRecord::output, kRoll, v); }
    TrimRecordBuilder pitchStick(int32_t v) const { return with(&TrimRecord::stick, kPitch, v); }
    TrimRecordBuilder rollStick(int32_t v) const { return with(&TrimRecord::stick, kRoll, v); }
    TrimRecordBuilder released() const {
        TrimRecordBuilder b = *this;
        b.record_.released = true;
        return b;
    }
    operator TrimRecord() const { return record_; }  // NOLINT: a builder stands for its record

  private:
    template <typename T>
    TrimRecordBuilder with(T (TrimRecord::*field)[2], Axis axis, T value) const {
        TrimRecordBuilder b = *this;
        (b.record_.*field)[axis] = value;
        return b;
    }
    TrimRecord record_;
};
inline TrimRecordBuilder trim() {
    return {};
}

// One input of the law, for the tables that name their inputs.
struct TrimInput {
    enum Kind { kNothing, kStick, kStepOnce, kSet, kPress, kLetGo, kBusWithoutPower };
    Kind kind = kNothing;
    Axis axis = kPitch;
    int32_t value = 0;  // the stick's or the set's axis value; a step's direction, +1 or -1
};
inline TrimInput stickInput(Axis axis, int32_t value) {
    return {TrimInput::kStick, axis, value};
}
inline TrimInput stepInput(Axis axis, int32_t direction) {
    return {TrimInput::kStepOnce, axis, direction};
}
inline TrimInput setInput(Axis axis, int32_t value) {
    return {TrimInput::kSet, axis, value};
}
inline TrimInput pressInput() {
    return {TrimInput::kPress, kPitch, 0};
}
inline TrimInput letGoInput() {
    return {TrimInput::kLetGo, kPitch, 0};
}
inline TrimInput busWithoutPowerInput() {
    return {TrimInput::kBusWithoutPower, kPitch, 0};
}

class TrimLawModel {
  public:
    TrimLawModel() = default;
    explicit TrimLawModel(const TrimRecord& start) : record_(start) {}

    // AXIS_ELEVATOR_SET / AXIS_AILERONS_SET.
    void stick(Axis axis, int32_t value, Transmissions& sent);
    // A trim step, direction +1 (ELEV_TRIM_DN, AILERON_TRIM_RIGHT) or -1. `powered`: the bus
    // voltage the calculator code gave is not exactly 0.0.
    void step(Axis axis, int32_t direction, bool powered, Transmissions& sent);
    // AXIS_ELEV_TRIM_SET.
    void set(Axis axis, int32_t value, bool powered, Transmissions& sent);
    // The trim-release button down (true) or up (false).
    void release(bool pressed, bool powered, Transmissions& sent);
    // The pre-update found the main bus at exactly 0.0 volts.
    void busWithoutPower();
    void apply(const TrimInput& input, bool powered, Transmissions& sent);

    const TrimRecord& record() const { return record_; }

  private:
    void trimmed(Axis axis, Transmissions& sent);

    TrimRecord record_;
};

}  // namespace trimmodel
