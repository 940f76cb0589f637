#include "tools/stf-sim/user_entries.h"

#include <cstdint>
#include <filesystem>
#include <set>
#include <system_error>

#include "tools/stf-sim/file_steps.h"
#include "tools/stf-sim/scenario_files.h"

namespace fs = std::filesystem;

namespace {

const char kBefore[] = " that was in --workdir before the run";

std::string bytesText(std::uintmax_t count) {
    return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

// What the step would do to the file there; empty when it leaves its bytes as they are. A file of
// another size is told apart without reading it, however large it is.
std::string fileReplacement(const FileStep& step) {
    std::error_code failed;
    std::uintmax_t size = fs::file_size(localPath(step.name), failed);
    if (failed) {
        return std::string("would replace a file") + kBefore + ", whose size can't be read";
    }
    if (step.absent) {
        return std::string("would remove a file") + kBefore + " (" + bytesText(size) + ")";
    }
    if (size == step.bytes.size()) {
        PathLook look = lookAt(step.name);
        if (look.kind == PathLook::File && look.bytes == step.bytes) {
            return {};
        }
    }
    std::string differ = size == step.bytes.size()
                             ? "other than the ones this step writes"
                             : "not the " + std::to_string(step.bytes.size()) + " this step writes";
    return std::string("would replace a file") + kBefore + " (" + bytesText(size) + ", " + differ +
           ")";
}

// What the step would do to what stands at its path; empty when it changes nothing there.
std::string replacement(const FileStep& step) {
    std::error_code failed;
    fs::file_status status = fs::symlink_status(localPath(step.name), failed);
    if (status.type() == fs::file_type::not_found) {
        return {};
    }
    if (failed) {
        return std::string("would ") + (step.absent ? "remove" : "replace") + " what was in " +
               "--workdir before the run, which can't be looked at (" + failed.message() + ")";
    }
    switch (status.type()) {
        case fs::file_type::regular:
            return fileReplacement(step);
        case fs::file_type::directory:
            // No file is written over a folder: the step itself says so when it comes to it.
            return step.absent
                       ? std::string("would remove a folder") + kBefore + ", and everything in it"
                       : std::string();
        default:
            return std::string("would ") + (step.absent ? "remove" : "write into") +
                   " a link, FIFO or device" + kBefore;
    }
}

}  // namespace

std::vector<std::string> entriesTheRunWouldReplace(const std::vector<ScenarioLine>& lines) {
    std::vector<std::string> refusals;
    std::set<std::string> changedByTheRun;
    for (const ScenarioLine& line : lines) {
        FileStep step;
        std::string problem;
        if (line.words[0] != "file" || !readFileStep(line, step, problem) ||
            !changedByTheRun.insert(step.name).second) {
            continue;
        }
        std::string why = replacement(step);
        if (!why.empty()) {
            refusals.push_back(line.file + ":" + std::to_string(line.number) + ": file \"" +
                               line.words[1] + "\" " + why);
        }
    }
    return refusals;
}
