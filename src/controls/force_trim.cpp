/*
 * Turns trim inputs into axis output: each reads the bus afresh, runs the law on the caller's trim
 * state and transmits the result. Step and set inputs transmit every time, a release only when the
 * law asks for it.
 */
#include "controls/force_trim.h"

#include "panel/panel_services.h"

namespace {

// The bus reads exactly zero only when nothing feeds it, and -0.0 is zero too.
bool busPowered() {
    return readBusVoltage() != 0.0;
}

}  // namespace

template <TrimAxis axis, TrimDirection direction>
void trimStepInput(TrimState& state) {
    transmitAxisOutput(axis, stepTrim(state, axis, direction, busPowered()));
}

// The template's body is visible only in this file, so each combination the dispatch routine calls
// must be instantiated here, or linking fails.
template void trimStepInput<TrimAxis::Pitch, TrimDirection::Positive>(TrimState& state);
template void trimStepInput<TrimAxis::Pitch, TrimDirection::Negative>(TrimState& state);
template void trimStepInput<TrimAxis::Roll, TrimDirection::Positive>(TrimState& state);
template void trimStepInput<TrimAxis::Roll, TrimDirection::Negative>(TrimState& state);

void trimSetInput(TrimState& state, TrimAxis axis, int32_t value) {
    transmitAxisOutput(axis, setTrim(state, axis, value, busPowered()));
}

void trimReleaseInput(TrimState& state, bool pressed) {
    ReleaseOutput output = releaseTrim(state, pressed, busPowered());
    // Both axes go out, pitch first, or neither does.
    if (output.send) {
        transmitAxisOutput(TrimAxis::Pitch, output.pitch);
        transmitAxisOutput(TrimAxis::Roll, output.roll);
    }
}

double readBusVoltage() {
    // Stays 0.0, unpowered, if the panel system writes nothing.
    double volts = 0.0;
    execute_calculator_code("(A:ELECTRICAL MAIN BUS VOLTAGE, Volts)", &volts, nullptr, nullptr);
    return volts;
}
