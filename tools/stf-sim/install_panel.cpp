// A panel.cfg's gauge lines for the module: `gaugeNN=QN_247_STF!STF,x,y,w,h,PARAMETER` in a
// [WindowNN] or [VCockpitNN] section. The parameter is everything after the fifth comma, as the
// line writes it (its comment and the blanks at the line's end aside), which the module compares
// whole and exactly with its avionics keywords.
#include <string>
#include <vector>

#include "registry/avionics_keywords.h"
#include "tools/common/nearest_word.h"
#include "tools/stf-sim/install_tree.h"
#include "tools/stf-sim/install_variants.h"

namespace {

const char kModule[] = "qn_247_stf";
const char kGauge[] = "stf";
constexpr int kFieldsBeforeParameter = 5;
// A panel has a line or two for the module; one of thousands shows the first few.
constexpr int kMostShownLines = 10;

// "gauge12", "window00", "vcockpit1": the prefix and at least one digit.
bool isNumbered(const std::string& folded, const std::string& prefix) {
    return folded.size() > prefix.size() && folded.compare(0, prefix.size(), prefix) == 0 &&
           folded.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
}

std::string trimmed(const std::string& text) {
    std::size_t begin = text.find_first_not_of(" \t");
    std::size_t end = text.find_last_not_of(" \t");
    return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

std::vector<std::string> keywords() {
    std::vector<std::string> words;
    for (const AvionicsOption& option : kAvionicsOptions) {
        words.emplace_back(option.keyword);
    }
    return words;
}

std::string whatItSets(const AvionicsOption& option) {
    std::vector<std::string> variables;
    for (CockpitVariable variable : option.sets) {
        variables.emplace_back(std::string("L:") + rowOf(variable).name);
    }
    return listed(variables);
}

// The option the line's parameter selects, or why it selects none.
void lookAtParameter(const std::string& value, bool utf8, Findings& findings) {
    std::size_t at = std::string::npos;  // the last comma found
    for (int field = 0; field < kFieldsBeforeParameter; ++field) {
        at = value.find(',', at == std::string::npos ? 0 : at + 1);
        if (at == std::string::npos) {
            break;
        }
    }
    if (at == std::string::npos || at + 1 == value.size()) {
        addInfo(findings,
                "option: none (nothing after the line's 5th comma): the module sets no "
                "avionics option");
        return;
    }
    CfgValue parameter = cfgValue(value.substr(at + 1), utf8);
    const AvionicsOption* option =
        parameter.ansi ? avionicsOptionNamed(parameter.ansi->c_str()) : nullptr;
    if (option != nullptr) {
        addInfo(findings, std::string("option: ") + option->keyword + ", which sets " +
                              whatItSets(*option) + " to 1");
        return;
    }
    std::string nearest = nearestWord(parameter.shown, keywords());
    if (nearest.empty()) {
        nearest = nearestWord(foldedName(parameter.shown), keywords());
    }
    addWarning(findings, "option: none: the parameter \"" + parameter.shown +
                             "\" is no option's keyword, which the module compares whole and "
                             "exactly, capitals included; " +
                             (nearest.empty() ? "the options are " + listed(keywords())
                                              : "the nearest option is " + nearest) +
                             ". The variant works with no avionics option set");
}

enum class LineKind { other, loads, nearMiss };

// What a gauge line's value does for the module; `why` says it for a near miss.
LineKind lineKind(const std::string& value, bool loadsGauges, bool utf8, std::string& why) {
    std::string name = trimmed(value.substr(0, value.find(',')));
    std::size_t bang = name.find('!');
    std::string module = name.substr(0, bang);
    std::string gauge = bang == std::string::npos ? "" : name.substr(bang + 1);
    if (foldedName(module) != kModule) {
        if (nearestWord(foldedName(module), {kModule}).empty()) {
            return LineKind::other;
        }
        why = "names the module \"" + cfgValue(module, utf8).shown +
              "\"; did you mean QN_247_STF, the add-on's module? This line loads none of it";
        return LineKind::nearMiss;
    }
    if (!loadsGauges) {
        why =
            "in a section where the simulator loads no gauge (only [WindowNN] and [VCockpitNN] "
            "load them)";
        return LineKind::nearMiss;
    }
    if (foldedName(gauge) != kGauge) {
        why =
            "QN_247_STF has no gauge \"" + cfgValue(gauge, utf8).shown + "\"; its one gauge is STF";
        return LineKind::nearMiss;
    }
    return LineKind::loads;
}

}  // namespace

void findGaugeLines(const CfgFile& panel, const std::string& panelPath, Variant& variant) {
    std::vector<std::string> nearMisses;
    int nearMissCount = 0;
    for (const CfgSection& section : panel.sections) {
        bool loadsGauges =
            isNumbered(section.folded, "window") || isNumbered(section.folded, "vcockpit");
        for (const CfgKey& key : section.keys) {
            std::string why;
            LineKind kind = isNumbered(key.folded, "gauge")
                                ? lineKind(key.value.raw, loadsGauges, panel.utf8, why)
                                : LineKind::other;
            bool shown = kind == LineKind::loads      ? ++variant.gaugeLines <= kMostShownLines
                         : kind == LineKind::nearMiss ? ++nearMissCount <= kMostShownLines
                                                      : false;
            if (!shown) {
                continue;
            }
            std::string line = "gauge: " + panelPath + " [" + section.shown + "] " + key.line;
            if (kind == LineKind::loads) {
                addInfo(variant.findings, line);
                lookAtParameter(key.value.raw, panel.utf8, variant.findings);
            } else {
                line += ": " + why;
                nearMisses.push_back(line);
            }
        }
    }
    if (variant.gaugeLines > kMostShownLines) {
        addInfo(variant.findings, "gauge: " + std::to_string(variant.gaugeLines - kMostShownLines) +
                                      " more lines load it, not shown");
    }
    // A line that loads nothing is a problem when no other line loads the gauge.
    variant.nearMiss = nearMissCount > 0;
    Mark mark = variant.gaugeLines > 0 ? Mark::warning : Mark::problem;
    for (const std::string& text : nearMisses) {
        variant.findings.push_back({mark, text});
    }
    if (nearMissCount > kMostShownLines) {
        variant.findings.push_back(
            {mark, "gauge: " + std::to_string(nearMissCount - kMostShownLines) +
                       " more lines meant for it load nothing, not shown"});
    }
}
