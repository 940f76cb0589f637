// An axis event sets its control where it says; an elevator trim axis event is clamped to the
// trim's travel (±16383). A trim switch event moves the trim by one step of 164, about 1% of its
// travel, and stops at the end of it: from 16300, one ELEV_TRIM_DN leaves the elevator trim at
// 16383. Every other event is only taken, for the host to read back.
#include "host/simconnect/simulator_controls.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "host/simconnect/stand_in_observer.h"

using namespace stand_in;

namespace {

constexpr int32_t kFullDeflection = 16383;
// One press of a trim switch moves the simulator's own trim by about 1% of its travel.
constexpr int32_t kTrimStep = 164;

struct Controls {
    int32_t elevator = 0;
    int32_t ailerons = 0;
    int32_t elevatorTrim = 0;
    int32_t aileronTrim = 0;
};

struct Simulator {
    Controls controls;
    std::map<std::string, int32_t> simEventValues;
};

// Clamped to the control's travel.
int32_t travel(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, -kFullDeflection, kFullDeflection));
}

}  // namespace

namespace QN_STAND_IN_INTERNAL stand_in {

std::string simulatorActs(const std::string& simEvent, uint32_t data) {
    Controls& controls = instance<Simulator>().controls;
    auto value = static_cast<int32_t>(data);
    instance<Simulator>().simEventValues[simEvent] = value;
    int32_t* control = nullptr;
    const char* name = nullptr;
    if (simEvent == "AXIS_ELEVATOR_SET") {
        controls.elevator = value;
        control = &controls.elevator;
        name = "elevator";
    } else if (simEvent == "AXIS_AILERONS_SET") {
        controls.ailerons = value;
        control = &controls.ailerons;
        name = "ailerons";
    } else if (simEvent == "AXIS_ELEV_TRIM_SET") {
        controls.elevatorTrim = travel(value);
        control = &controls.elevatorTrim;
        name = "elevator trim";
    } else if (simEvent == "ELEV_TRIM_DN" || simEvent == "ELEV_TRIM_UP") {
        int32_t step = simEvent == "ELEV_TRIM_DN" ? kTrimStep : -kTrimStep;
        controls.elevatorTrim = travel(int64_t{controls.elevatorTrim} + step);
        control = &controls.elevatorTrim;
        name = "elevator trim";
    } else if (simEvent == "AILERON_TRIM_RIGHT" || simEvent == "AILERON_TRIM_LEFT") {
        int32_t step = simEvent == "AILERON_TRIM_RIGHT" ? kTrimStep : -kTrimStep;
        controls.aileronTrim = travel(int64_t{controls.aileronTrim} + step);
        control = &controls.aileronTrim;
        name = "aileron trim";
    } else {
        return "the simulator takes " + simEvent + " " + std::to_string(value);
    }
    return std::string("reaches the simulator: ") + name + " " + std::to_string(*control);
}

void forgetSimulatorControls() {
    instance<Simulator>() = Simulator{};
}

}  // namespace stand_in

extern "C" {

bool standInControl(const char* control, int32_t* value) {
    const Controls& controls = instance<Simulator>().controls;
    const std::string name = control == nullptr ? "" : control;
    const std::tuple<const char*, int32_t> known[] = {
        {"elevator", controls.elevator},
        {"ailerons", controls.ailerons},
        {"elevator trim", controls.elevatorTrim},
        {"aileron trim", controls.aileronTrim},
    };
    for (const auto& [knownName, position] : known) {
        if (name == knownName) {
            *value = position;
            return true;
        }
    }
    return false;
}

bool standInSimEventValue(const char* simEventName, int32_t* value) {
    const std::map<std::string, int32_t>& values = instance<Simulator>().simEventValues;
    auto found = values.find(simEventName == nullptr ? "" : simEventName);
    if (found == values.end()) {
        return false;
    }
    *value = found->second;
    return true;
}
}
