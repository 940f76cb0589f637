// The tests' model of the force trim's law against numbers worked out by hand from the law's
// rules: the values that no trim step enters, so that they hold whatever the module's step is.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>

#include "trim_law_model.h"

namespace trimmodel {

void PrintTo(const Transmission& t, std::ostream* out) {
    *out << t.clientEvent << ":" << t.value;
}

}  // namespace trimmodel

namespace {

using trimmodel::kPitch;
using trimmodel::kRoll;
using trimmodel::Transmission;
using trimmodel::Transmissions;

struct Combination {
    double centre;
    int32_t stick;
    int32_t sent;
};

TEST(TrimLawModelTest, CombinesTheStickWithTheCentreAsWorkedByHand) {
    const Combination cases[] = {
        {0.0, 12345, 12345},
        {0.0, -16383, -16383},
        {0.5, 16383, 16382},  // k = 8191.5 -> trunc(8191.5 + 8191)
        {0.5, -16383, -16382},
        {0.5, 1001, 8691},
        {0.5, 0, 8191},  // a neutral stick sends the centre
        {0.5, 1, 8191},  // k = 0.5 truncates to 0: the room above, not below (8192)
        {-0.5, 16383, 16382},
        {1.0, 0, 16383},
        {-0.5, 2147483647, 2147475455},  // beyond the range: saturates, no wrap
        {-2000000000 / 16383.0, -2147483647 - 1, 147483647},
    };
    for (const Combination& c : cases) {
        EXPECT_EQ(trimmodel::combinedOutput(c.centre, c.stick), c.sent)
            << "centre " << c.centre << ", stick " << c.stick;
    }
}

TEST(TrimLawModelTest, APressMakesTheOutputsTheCentresAndSendsThemBack) {
    trimmodel::TrimLawModel model(trimmodel::trim().pitchOutput(5000).rollOutput(-300));
    Transmissions sent;
    model.release(true, true, sent);
    model.stick(kPitch, -800, sent);  // 5000 + trunc(-800 x (1 + 5000 / 16383)) = 5000 - 1044: held
    EXPECT_EQ(sent, (Transmissions{{10, 5000}, {11, -300}}));
    EXPECT_EQ(model.record().output[kPitch], 3956) << "kept while held";
}

TEST(TrimLawModelTest, AReleaseHoldsTheSticksUntilEitherAxisComesWithin999OfNeutral) {
    trimmodel::TrimLawModel model;
    Transmissions sent;
    model.release(true, true, sent);
    sent.clear();
    model.stick(kPitch, 1000, sent);
    model.stick(kRoll, -1000, sent);
    model.stick(kRoll, -999, sent);  // resumes both
    model.stick(kPitch, 1000, sent);
    EXPECT_EQ(sent, (Transmissions{{11, -999}, {10, 1000}}));
}

TEST(TrimLawModelTest, WithoutPowerTrimInputsSendButMoveNothingAndTheButtonDoesNothing) {
    trimmodel::TrimLawModel model(trimmodel::trim().pitchCentre(0.25).pitchOutput(5000));
    Transmissions sent;
    model.step(kPitch, +1, false, sent);
    model.set(kPitch, 8192, false, sent);
    model.release(true, false, sent);
    EXPECT_EQ(sent, (Transmissions{{10, 4095}, {10, 4095}}));
    EXPECT_FALSE(model.record().released);
    model.busWithoutPower();
    EXPECT_EQ(model.record().centre[kPitch], 0.0);
    EXPECT_EQ(model.record().output[kPitch], 4095) << "only the centres";
}

TEST(TrimLawModelTest, StepsUpStopAtFullDeflectionAndStepsDownDoNot) {
    trimmodel::TrimLawModel model;
    Transmissions sent;
    int steps = static_cast<int>(std::lround(2.0 / trimmodel::kStep));
    for (int i = 0; i < steps; ++i) {
        model.step(kPitch, +1, true, sent);
        model.step(kRoll, -1, true, sent);
    }
    EXPECT_GE(model.record().centre[kPitch], 1.0);
    EXPECT_LT(model.record().centre[kPitch], 1.0 + trimmodel::kStep);
    EXPECT_LT(model.record().centre[kRoll], -1.9);
    EXPECT_EQ(sent.back(),
              (Transmission{11, trimmodel::combinedOutput(model.record().centre[kRoll], 0)}));
}

}  // namespace
