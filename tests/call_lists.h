// Two lists of calls compared whole. gtest prints a long vector only up to its 32nd element, so a
// difference further on would show two lists that look the same: this names the first place
// where they firstDifference and the call each has there.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

inline ::testing::AssertionResult SameCalls(const char* expectedText, const char* actualText,
                                            const std::vector<std::string>& expected,
                                            const std::vector<std::string>& actual) {
    auto firstDifference =
        std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
    if (firstDifference.first == expected.end() && firstDifference.second == actual.end()) {
        return ::testing::AssertionSuccess();
    }
    auto at = static_cast<std::size_t>(firstDifference.first - expected.begin());
    auto callAt = [at](const std::vector<std::string>& calls) {
        return at < calls.size() ? calls[at] : std::string("no call: the list ends there");
    };
    return ::testing::AssertionFailure()
           << actualText << " (" << actual.size() << " calls) differs from " << expectedText << " ("
           << expected.size() << " calls) at call " << at + 1 << ":\n  expected "
           << callAt(expected) << "\n  found    " << callAt(actual);
}
