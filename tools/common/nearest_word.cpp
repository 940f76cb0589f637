/*
 * Counts the typing edits between two words and uses that count to choose a known word for an
 * error message. Both searches measure each candidate with editDistance: nearestWord answers only
 * when a candidate is near enough to be a slip, closestWord whenever there is a candidate.
 * unknownOptionMessage builds on nearestWord and falls back to listing the options.
 */
#include "tools/common/nearest_word.h"

#include <algorithm>
#include <cstring>

namespace {

// Optimal string alignment: Levenshtein's edits and a swap of two neighbours, each costing one.
std::size_t editDistance(const std::string& a, const std::string& b) {
    // d[i][j] is the cost of turning the first i letters of a into the first j of b, so the answer
    // ends up in the last cell.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) {
        d[i][0] = i;
    }
    for (std::size_t j = 0; j <= b.size(); ++j) {
        d[0][j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            // The last two letters match crosswise: "ste" to "set" costs 1 by this step, where two
            // changes would cost 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

}  // namespace

std::string nearestWord(const std::string& word, const std::vector<std::string>& known) {
    std::string nearest;
    std::size_t best = 3;  // more than two edits make a different word, not a typing mistake
    for (const std::string& candidate : known) {
        std::size_t distance = editDistance(word, candidate);
        // A short word is within two edits of almost anything.
        if (distance < best && distance < candidate.size() / 3 + 1) {
            // The limit grows with the candidate: 1 edit at 3 to 5 letters (3 / 3 + 1 = 2,
            // exclusive), 2 from 6 letters on. A tie keeps the earlier candidate.
            best = distance;
            nearest = candidate;
        }
    }
    return nearest;
}

std::string closestWord(const std::string& word, const std::vector<std::string>& known) {
    // Null means no candidate yet, so the first is taken however far away it is.
    const std::string* closest = nullptr;
    std::size_t best = 0;
    for (const std::string& candidate : known) {
        std::size_t distance = editDistance(word, candidate);
        if (closest == nullptr || distance < best) {
            best = distance;
            closest = &candidate;
        }
    }
    return closest == nullptr ? std::string() : *closest;
}

std::string listed(const std::vector<std::string>& words) {
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == words.size() ? " and " : ", ") + words[i];
    }
    return text;
}

std::string unknownOptionMessage(int argc, char** argv, const std::vector<std::string>& known) {
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        if (word == "--") {
            break;
        }
        if (word.size() < 2 || word[0] != '-') {
            continue;
        }
        // An option with a value attached is looked up by its name alone: --json=1 as --json.
        std::string name = word.substr(0, word.find('='));
        if (std::find(known.begin(), known.end(), name) != known.end()) {
            continue;
        }
        std::string message = "unknown option '" + name + "'; ";
        std::string nearest = nearestWord(name, known);
        if (!nearest.empty()) {
            message += "did you mean " + nearest + "?";
        } else {
            message += "the options are " + listed(known);
        }
        return message;
    }
    return {};
}
