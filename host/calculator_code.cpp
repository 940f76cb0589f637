/*
 * Answers calculator code by comparing its text with two known strings, not by parsing
 * expressions. The title is answered from text held here, while the bus voltage is read through
 * the simulator variables under the name and units cut out of the code itself. Each answered call
 * adds one trace entry and returns 1, even when there is no title or the voltage is withheld. Any
 * other code, a null one included, ends the run.
 */
#include "host/calculator_code.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/host_fatal.h"

namespace {

const char kTitleCode[] = "(A:TITLE, String)";
const char kMainBusVoltageCode[] = "(A:ELECTRICAL MAIN BUS VOLTAGE, Volts)";

// The simulator variable and units that a code of the form "(A:NAME, UNITS)" reads.
struct CodeVariable {
    std::string name;
    std::string units;
};

// Works only for the exact shape "(A:NAME, UNITS)", as nothing is checked. For the bus voltage
// code the comma is at 30 of 38 characters, so the name is the 27 from 3 and the units the 5 from
// 32, "Volts".
CodeVariable variableOfCode(const char* code) {
    std::string text = code;
    std::size_t comma = text.find(", ");
    return {text.substr(3, comma - 3), text.substr(comma + 2, text.size() - comma - 3)};
}

}  // namespace

void CalculatorCode::endHandedOutString() {
    if (stringHandedOut_) {
        // Overwritten in place, so a pointer the module kept shows question marks instead of a
        // title that still looks right.
        std::fill(handedOutString_.begin(), handedOutString_.end(), '?');
        stringHandedOut_ = false;
    }
}

int32_t CalculatorCode::execute(const char* code, double* floatOut, int32_t* intOut,
                                const char** stringOut) {
    std::vector<std::string> args = {quotedOrNull(code), floatOut ? "float" : "null",
                                     intOut ? "int" : "null", stringOut ? "string" : "null"};
    if (code != nullptr && std::strcmp(code, kTitleCode) == 0) {
        // The title is text only: the panel system has no number to write for it.
        if (floatOut != nullptr || intOut != nullptr) {
            hostFatal("execute_calculator_code with code " + quotedOrNull(code) + " asked for " +
                      (floatOut != nullptr ? "a float" : "an integer") +
                      " result; the title is text only");
        }
        if (stringOut != nullptr) {
            if (title_) {
                // A copy, so that overwriting it later leaves the title itself intact.
                handedOutString_ = *title_;
                stringHandedOut_ = true;
                *stringOut = handedOutString_.c_str();
            } else {
                *stringOut = nullptr;
            }
        }
        trace_.add({"execute_calculator_code",
                    std::move(args),
                    title_ ? quoted(*title_) : "no title",
                    {}});
        return 1;
    }
    if (code != nullptr && std::strcmp(code, kMainBusVoltageCode) == 0) {
        // Read as the code names it, so that the read is the module's own.
        static const CodeVariable kMainBus = variableOfCode(kMainBusVoltageCode);
        double volts = variables_.readByCode(kMainBus.name, kMainBus.units, 0);
        // Checked after the read, which therefore happens either way; the caller's float keeps its
        // old value though the call returns 1.
        if (busVoltageUnwritten_) {
            trace_.add({"execute_calculator_code", std::move(args), "not written", {}});
            return 1;
        }
        if (floatOut != nullptr) {
            *floatOut = volts;
        }
        trace_.add({"execute_calculator_code", std::move(args), formatNumber(volts), {}});
        return 1;
    }
    hostFatal("execute_calculator_code with code " + quotedOrNull(code) +
              ", which this panel system does not evaluate");
}
