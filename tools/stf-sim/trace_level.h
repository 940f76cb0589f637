// How much of a run stf-sim prints: every call the module made (the default), only the steps and
// their verdicts, or only the expectations that failed and the summary.
#pragma once

#include <optional>
#include <string>

enum class TraceLevel { Calls, Steps, Verdicts };

// The level as the command line names it.
inline const char* traceLevelName(TraceLevel level) {
    switch (level) {
        case TraceLevel::Steps:
            return "steps";
        case TraceLevel::Verdicts:
            return "verdicts";
        case TraceLevel::Calls:
            break;
    }
    return "calls";
}

inline std::optional<TraceLevel> traceLevelNamed(const std::string& name) {
    for (TraceLevel level : {TraceLevel::Calls, TraceLevel::Steps, TraceLevel::Verdicts}) {
        if (name == traceLevelName(level)) {
            return level;
        }
    }
    return std::nullopt;
}
