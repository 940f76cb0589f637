// The tests' record of the force trim (tests/model) as the module's TrimState and back: a case
// sets the module's record from the row's, and compares the module's with the model's.
#pragma once

#include "controls/trim_law.h"
#include "trim_law_model.h"

inline TrimState moduleRecord(const trimmodel::TrimRecord& r) {
    TrimState state;
    state.pitchCentre = r.centre[trimmodel::kPitch];
    state.rollCentre = r.centre[trimmodel::kRoll];
    state.pitchOutput = r.output[trimmodel::kPitch];
    state.rollOutput = r.output[trimmodel::kRoll];
    state.trimReleased = r.released;
    state.pitchStick = r.stick[trimmodel::kPitch];
    state.rollStick = r.stick[trimmodel::kRoll];
    return state;
}

inline trimmodel::TrimRecord modelRecord(const TrimState& state) {
    trimmodel::TrimRecord r;
    r.centre[trimmodel::kPitch] = state.pitchCentre;
    r.centre[trimmodel::kRoll] = state.rollCentre;
    r.output[trimmodel::kPitch] = state.pitchOutput;
    r.output[trimmodel::kRoll] = state.rollOutput;
    r.released = state.trimReleased;
    r.stick[trimmodel::kPitch] = state.pitchStick;
    r.stick[trimmodel::kRoll] = state.rollStick;
    return r;
}
