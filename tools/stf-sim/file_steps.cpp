/*
 * Parses a scenario's `file` line into a FileStep that says what belongs at the path. The path is
 * checked first, then the third word picks the form: absent, hex, text or state. A line that fits
 * no form falls through to the usage message at the end. On false the step may be partly filled.
 */
#include "tools/stf-sim/file_steps.h"

#include <cstring>
#include <optional>

#include "state_format/state_record.h"
#include "tools/common/state_fields.h"
#include "tools/stf-sim/scenario_paths.h"

bool readFileStep(const ScenarioLine& line, FileStep& step, std::string& problem) {
    const char* kFileUsage =
        "usage: file PATH hex BYTES... | text \"TEXT\" | state FIELD=VALUE... | absent";
    // Words 0 to 2 are `file`, the path and the form, and are indexed below without another test.
    if (line.words.size() < 3) {
        problem = kFileUsage;
        return false;
    }
    if (!scenarioPath(line.words[1], PathUse::Entry, step.name, problem)) {
        return false;
    }
    const std::string& how = line.words[2];
    // `absent` with a word after it, as in `file a.sav absent now`, has 4 words and so ends at the
    // usage message.
    step.absent = how == "absent" && line.words.size() == 3;
    step.bytes.clear();
    if (step.absent) {
        return true;
    }
    if (how == "hex") {
        std::optional<std::vector<uint8_t>> parsed = parseHexBytes(line.words, 3);
        if (!parsed) {
            problem = "bytes are written as hex pairs, with XX*N for N copies";
            return false;
        }
        step.bytes = *parsed;
        return true;
    }
    if (how == "text" && line.words.size() == 4) {
        std::optional<std::string> text = decodeTextEscapes(line.words[3], problem);
        if (!text) {
            return false;
        }
        step.bytes.assign(text->begin(), text->end());
        return true;
    }
    if (how == "state") {
        // A fresh record, as a first save would write it, with the fields named here.
        StateRecord record = freshStateRecord(0);
        step.bytes.resize(sizeof record);
        std::memcpy(step.bytes.data(), &record, sizeof record);
        // A scenario may give the module the NaN or infinity a damaged file would hold.
        return applyStateAssignments(step.bytes.data(), line.words.data() + 3,
                                     line.words.size() - 3, problem, true);
    }
    problem = kFileUsage;
    return false;
}
