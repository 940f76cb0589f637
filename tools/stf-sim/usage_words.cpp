/*
 * Checks a line's word count against its usage text. Each form is reduced to a least and a most
 * count, and these are merged into one range over all forms. The command itself counts as a word:
 * "key EVENT [VALUE]" allows 2 to 3.
 */
#include "tools/stf-sim/usage_words.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <sstream>

namespace {

constexpr std::size_t kUnbounded = std::numeric_limits<std::size_t>::max();

struct WordCounts {
    std::size_t least = 0;
    std::size_t most = 0;
};

// The counts of one form; false if it doesn't start with the command's own word.
bool countsOf(const std::string& form, const std::string& command, WordCounts& counts) {
    std::istringstream tokens(form);
    std::string token;
    bool first = true;
    bool optional = false;
    while (tokens >> token) {
        if (first && token != command) {
            return false;
        }
        first = false;
        if (token.front() == '[') {
            optional = true;
        }
        if (token.size() > 3 && token.compare(token.size() - 3, 3, "...") == 0) {
            // Once unbounded, the count must not be incremented below, or it would wrap to 0.
            counts.most = kUnbounded;
        }
        if (!optional) {
            ++counts.least;
        }
        if (counts.most != kUnbounded) {
            ++counts.most;
        }
        if (token.back() == ']') {
            optional = false;
        }
    }
    // A form without any words can't be judged either.
    return !first;
}

}  // namespace

std::string wordCountProblem(const std::vector<std::string>& words, const std::string& usage) {
    const std::string prefix = "usage: ";
    if (words.empty() || usage.compare(0, prefix.size(), prefix) != 0) {
        return "";
    }
    // Starting values that the first form replaces, whatever its counts.
    WordCounts all{kUnbounded, 0};
    std::string rest = usage.substr(prefix.size());
    const std::string between = " | ";
    for (std::size_t start = 0;;) {
        std::size_t end = rest.find(between, start);
        WordCounts form;
        // One form that can't be read makes the whole usage undecidable, so no problem is
        // reported.
        if (!countsOf(rest.substr(start, end - start), words[0], form)) {
            return "";
        }
        all.least = std::min(all.least, form.least);
        all.most = std::max(all.most, form.most);
        if (end == std::string::npos) {
            break;
        }
        start = end + between.size();
    }
    if (words.size() < all.least) {
        std::size_t missing = all.least - words.size();
        return (missing == 1 ? std::string("a word is missing")
                             : std::to_string(missing) + " words are missing") +
               " after '" + words.back() + "'";
    }
    if (words.size() > all.most) {
        // Indexes start at 0, so with a most of 3 the first extra word is words[3].
        return "'" + words[all.most] + "' is one word too many" +
               (words.size() - all.most > 1 ? std::string(", and so is every word after it") : "");
    }
    return "";
}
