#include "cockpit/file_replace.h"

#include "cockpit/file_replace_steps.h"

namespace {

WriteOutcome rewriteWithinTurn(const FileRewrite& rewrite, const void* bytes, std::size_t size) {
    WriteOutcome outcome{};
    outcome.existed = rewrite.exists;
    outcome.written = replaceInOneStep(rewrite, bytes, size, outcome);
    // A write or a flush that fails says the disk is in trouble: the old file is better kept whole
    // than written over in place.
    if (outcome.written || !rewrite.exists || outcome.step == WriteStep::Write ||
        outcome.step == WriteStep::Flush) {
        return outcome;
    }
    outcome.replaceStep = outcome.step;
    outcome.replaceError = outcome.error;
    // From here on the step and its reason are the in-place write's own.
    outcome.step = WriteStep::None;
    outcome.error = 0;
    outcome.inPlace = true;
    outcome.written = writeInPlace(rewrite, bytes, size, outcome);
    return outcome;
}

}  // namespace

WriteOutcome completeRewrite(FileRewrite& rewrite, const void* bytes, std::size_t size) {
    WriteOutcome outcome = rewriteWithinTurn(rewrite, bytes, size);
    endTurn(rewrite.turn);
    return outcome;
}
