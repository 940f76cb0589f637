// The law's numbers that the docs and the law's own header state in worked examples, against the
// tests' model of the law with the module's step: a changed step names every number it makes
// wrong, and where it stands.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "trim_law_model.h"

namespace {

// The file's text with every run of white space one space, so that a sentence may wrap anywhere.
std::string flowed(const std::string& path) {
    // A file that can't be opened reads as empty text, so it shows up in stated as a missing
    // worked example and not as an error here.
    std::ifstream in(std::string(QN_SOURCE_DIR) + "/" + path);
    std::stringstream text;
    text << in.rdbuf();
    // A comment's lines read on as one text too, in C++ and in a scenario.
    std::string unwrapped = std::regex_replace(text.str(), std::regex("\n[ \t]*(//|#) ?"), " ");
    // Comes after the comment marks are gone, because finding them needs the line breaks that this
    // step removes.
    return std::regex_replace(unwrapped, std::regex("\\s+"), " ");
}

// The numbers of the one sentence `pattern` finds in `path`.
std::vector<std::string> stated(const std::string& path, const std::string& pattern) {
    std::string text = flowed(path);
    std::smatch found;
    if (!std::regex_search(text, found, std::regex(pattern))) {
        // A reworded sentence fails the test here and gives an empty list, so callers must check
        // the size before they index it.
        ADD_FAILURE() << path << " no longer holds the worked example /" << pattern << "/";
        return {};
    }
    // Group 0 is the whole match and is skipped, so n[0] is the pattern's first captured number.
    // The groups are copied to strings because they point into text, which ends with this call.
    return std::vector<std::string>(found.begin() + 1, found.end());
}

void expectNumber(const std::string& where, const std::string& number, double model,
                  const char* what) {
    // The tolerance covers floating-point noise only, so a page has to give the number in full:
    // for a step of 0.01, 163.83 passes and 163.8 fails.
    EXPECT_LT(std::fabs(std::stod(number) - model), 1e-9)
        << where << " states " << number << " for " << what
        << "; the model, with the module's step " << trimmodel::kStep << ", gives " << model;
}

const double kUnits = 16383.0;
// The centre after one step up from 0. Expected numbers are built from it, so they follow the
// model's step.
const double c = trimmodel::kStep;

// "centre C, stick 4000: trunc(U + trunc(R x 4000)) = trunc(U + K) = 4123".
void expectStick4000(const std::string& where, const std::vector<std::string>& n) {
    // At least six, not exactly six, because the law's header passes nine numbers whose first six
    // stand in this order. On a short list the assertion leaves only this helper, and the calling
    // test goes on.
    ASSERT_GE(n.size(), 6u) << where;
    expectNumber(where, n[0], c, "one trim step's centre");
    expectNumber(where, n[1], c * kUnits, "one step in axis units");
    expectNumber(where, n[2], 1.0 - c, "the room above one step");
    expectNumber(where, n[3], c * kUnits, "one step in axis units");
    // The scaled stick is truncated before the centre is added, and the sum is truncated again: at
    // a step of 0.01, 0.99 x 4000 = 3960, and 163.83 + 3960 = 4123.83 gives 4123.
    expectNumber(where, n[4], trimmodel::towardZero((1.0 - c) * 4000), "the scaled stick 4000");
    expectNumber(where, n[5], trimmodel::combinedOutput(c, 4000), "one step, stick 4000");
}

// The optional words and bold marks let differently worded sentences match; they capture nothing,
// so the six numbers keep their places.
const char kStick4000[] =
    "centre ([0-9.]+),? (?:and )?(?:the )?stick (?:at )?4000:? (?:then sends )?trunc\\(([0-9.]+) "
    "\\+ trunc\\(([0-9.]+) x 4000\\)\\) = trunc\\(([0-9.]+) \\+ ([0-9]+)\\) = \\**([0-9]+)";

TEST(TrimLawDocsTest, TheForceTrimPageWorksItsExamplesWithTheModulesStep) {
    const std::string page = "docs/force-trim.md";
    std::vector<std::string> n =
        stated(page, "moves its axis's centre by ([0-9.]+), that is ([0-9.]+) axis units");
    // A size test and not an assertion: stated has already reported a missing sentence, and the
    // examples below can still be checked.
    if (n.size() == 2) {
        expectNumber(page, n[0], c, "a trim step");
        expectNumber(page, n[1], c * kUnits, "a trim step in axis units");
    }
    expectStick4000(page, stated(page, kStick4000));
    n = stated(page, "would give ([0-9]+)\\)");
    if (n.size() == 1) {
        // What a single rounding to nearest would send, in contrast to the law's two truncations:
        // 4123.83 rounds to 4124, where the law sends 4123.
        expectNumber(page, n[0], std::round(c * kUnits + (1.0 - c) * 4000), "one rounding");
    }
    n = stated(page,
               "With c = ([0-9.]+) \\(one `ELEV_TRIM_DN`\\) a full stick of 16383 sends "
               "trunc\\(([0-9.]+) \\+ trunc\\(([0-9.]+) x 16383\\)\\) = trunc\\(([0-9.]+) \\+ "
               "([0-9]+)\\) = \\*\\*([0-9]+)\\*\\*, and -16383 sends trunc\\(([0-9.]+) \\+ "
               "trunc\\((-[0-9.]+)\\)\\) = trunc\\((-[0-9.]+)\\) = \\*\\*(-[0-9]+)\\*\\*");
    ASSERT_EQ(n.size(), 10u);
    expectNumber(page, n[0], c, "one trim step's centre");
    expectNumber(page, n[2], 1.0 - c, "the room above one step");
    expectNumber(page, n[4], trimmodel::towardZero((1.0 - c) * 16383), "the scaled full stick");
    expectNumber(page, n[5], trimmodel::combinedOutput(c, 16383), "one step, full stick");
    // The page gives this product before truncation, -16546.83 at a step of 0.01. The sum after it
    // uses the truncated value: 163.83 - 16546 = -16382.17, which is sent as -16382.
    expectNumber(page, n[7], (1.0 + c) * -16383, "the scaled full stick down");
    expectNumber(page, n[8], c * kUnits + trimmodel::towardZero((1.0 + c) * -16383), "the sum");
    expectNumber(page, n[9], trimmodel::combinedOutput(c, -16383), "one step, full stick down");
}

// The full stick's two ends after n steps of one way, worked by the model.
std::pair<int32_t, int32_t> endsAfter(int steps, int32_t direction) {
    trimmodel::TrimLawModel model;
    trimmodel::Transmissions sent;
    for (int i = 0; i < steps; ++i) {
        model.step(trimmodel::kPitch, direction, true, sent);
    }
    // Read from the stepped model and not worked out as steps x c, because truncation exposes the
    // smallest drift in the centre. At full stick down, a centre of exactly 1.0 gives 16383 -
    // 32766 = -16383, while one a hair above 1.0 gives -16382.
    double centre = model.record().centre[trimmodel::kPitch];
    return {trimmodel::combinedOutput(centre, 16383), trimmodel::combinedOutput(centre, -16383)};
}

TEST(TrimLawDocsTest, TheForceTrimPageCountsTheStepsThatMissFullDeflection) {
    const std::string page = "docs/force-trim.md";
    // The lazy gaps skip the page's words between figures. They can cross its line breaks only
    // because flowed has turned those into spaces, which a dot matches.
    std::vector<std::string> n = stated(
        page,
        "1 to ([0-9]+) steps either way send 16382 and -16382 at full stick; ([0-9]+) steps up .*? "
        "16383 and -16382; ([0-9]+) to 200 steps down .*? 16382 and -16383");
    ASSERT_EQ(n.size(), 3u);
    int lastShort = std::stoi(n[0]), fullUp = std::stoi(n[1]), firstFullDown = std::stoi(n[2]);
    // Each count of steps is either short at both ends or past the count the page names for its
    // way; the first count each way that the page gets wrong, if any, is named.
    bool upRight = true, downRight = true;
    for (int steps = 1; steps <= 200 && (upRight || downRight); ++steps) {
        std::pair<int32_t, int32_t> up = endsAfter(steps, +1), down = endsAfter(steps, -1);
        std::pair<int32_t, int32_t> shortBoth(16382, -16382);
        // A count between the two stated ranges takes the model's own answer, so the comparison
        // can't fail there; the range test in the condition below catches it instead.
        std::pair<int32_t, int32_t> saysUp = steps <= lastShort ? shortBoth
                                             : steps >= fullUp  ? std::make_pair(16383, -16382)
                                                                : up;
        std::pair<int32_t, int32_t> saysDown = steps <= lastShort ? shortBoth
                                               : steps >= firstFullDown
                                                   ? std::make_pair(16382, -16383)
                                                   : down;
        // The page must leave no count out: with 1 to 90 steps short and 95 up at full, 91 steps
        // fails although the page states nothing for it.
        if (upRight && (up != saysUp || (steps > lastShort && steps < fullUp))) {
            upRight = false;
            ADD_FAILURE() << page << " states 1 to " << lastShort << " steps short of 16383 and "
                          << fullUp << " steps up at it; after " << steps
                          << " steps up the model, with the module's step " << trimmodel::kStep
                          << ", sends " << up.first << " and " << up.second;
        }
        if (downRight && (down != saysDown || (steps > lastShort && steps < firstFullDown))) {
            downRight = false;
            ADD_FAILURE() << page << " states 1 to " << lastShort << " steps short of -16383 and "
                          << firstFullDown << " to 200 steps down at it; after " << steps
                          << " steps down the model, with the module's step " << trimmodel::kStep
                          << ", sends " << down.first << " and " << down.second;
        }
    }
}

TEST(TrimLawDocsTest, TheScenariosPageAndTheLawsHeaderWorkTheirExamplesWithTheModulesStep) {
    const std::string scenarios = "docs/scenarios.md";
    std::vector<std::string> n = stated(
        scenarios,
        "moves the pitch centre by ([0-9.]+) and the elevator to ([0-9]+) \\(trunc\\(([0-9.]+) "
        "x 16383 \\+ trunc\\(([0-9.]+) x 4000\\)\\) = trunc\\(([0-9.]+) \\+ ([0-9]+)\\) = "
        "([0-9]+)\\)");
    ASSERT_EQ(n.size(), 7u);
    expectNumber(scenarios, n[0], c, "one trim step's centre");
    expectNumber(scenarios, n[1], trimmodel::combinedOutput(c, 4000), "one step, stick 4000");
    expectNumber(scenarios, n[3], 1.0 - c, "the room above one step");
    expectNumber(scenarios, n[4], c * kUnits, "one step in axis units");
    expectNumber(scenarios, n[5], trimmodel::towardZero((1.0 - c) * 4000), "the scaled stick");
    expectNumber(scenarios, n[6], trimmodel::combinedOutput(c, 4000), "one step, stick 4000");

    const std::string header = "src/controls/trim_law.h";
    n = stated(header,
               "one step from 0 puts c at ([0-9.]+), and the stick at 4000 then sends "
               "trunc\\(([0-9.]+) \\+ trunc\\(([0-9.]+) x 4000\\)\\) = trunc\\(([0-9.]+) "
               "\\+ ([0-9]+)\\) = ([0-9]+); at 16383 it sends trunc\\(([0-9.]+) \\+ "
               "trunc\\(([0-9.]+)\\)\\) = ([0-9]+)");
    ASSERT_EQ(n.size(), 9u);
    expectStick4000(header, n);
    // Untruncated, as the header writes it inside trunc: at a step of 0.01, 0.99 x 16383 =
    // 16219.17, and its 16219 plus 163.83 makes 16382.83, sent as 16382.
    expectNumber(header, n[7], (1.0 - c) * 16383, "the scaled full stick");
    expectNumber(header, n[8], trimmodel::combinedOutput(c, 16383), "one step, full stick");
}

// The default scenario says in words why the elevator goes where its expectation puts it.
TEST(TrimLawDocsTest, TheDefaultScenarioExplainsItsTrimStepWithTheModulesStep) {
    const std::string scenario = "scenarios/default.stf";
    std::vector<std::string> n = stated(
        scenario,
        "A trim step nose down moves the pitch centre by ([0-9.]+)% \\(([0-9.]+) units\\) and "
        "scales the stick by the room left \\(([0-9.]+)\\): the elevator goes to ([0-9]+)\\.");
    ASSERT_EQ(n.size(), 4u);
    // The scenario gives the centre in per cent, so a step of 0.01 has to read as 1 here.
    expectNumber(scenario, n[0], c * 100.0, "one trim step in per cent");
    expectNumber(scenario, n[1], c * kUnits, "one step in axis units");
    expectNumber(scenario, n[2], 1.0 - c, "the room above one step");
    expectNumber(scenario, n[3], trimmodel::combinedOutput(c, 4000), "one step, stick 4000");
}

}  // namespace
