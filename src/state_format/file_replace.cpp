#include "state_format/file_replace.h"

#include <cerrno>

#include "state_format/file_replace_steps.h"

namespace {

bool diskFull(int error) {
#if defined(EDQUOT)
    return error == ENOSPC || error == EDQUOT;
#else
    return error == ENOSPC;
#endif
}

// Whether the file is written in place once the replace has failed (state_format/file_replace.h).
bool inPlaceAfter(const WriteOutcome& failed, const FileRewrite& rewrite, std::size_t size) {
    if (!rewrite.exists) {
        return false;
    }
    if (diskFull(failed.error)) {
        return rewrite.length >= size;
    }
    return failed.step != WriteStep::Write && failed.step != WriteStep::Flush;
}

WriteOutcome rewriteWithinTurn(const FileRewrite& rewrite, const void* bytes, std::size_t size) {
    WriteOutcome outcome{};
    outcome.existed = rewrite.exists;
    outcome.written = replaceInOneStep(rewrite, bytes, size, outcome);
    if (outcome.written || !inPlaceAfter(outcome, rewrite, size)) {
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

bool replaceFileContents(const char* path, const void* bytes, std::size_t size,
                         unsigned waitMilliseconds) {
    return writeFileContents(path, bytes, size, waitMilliseconds).written;
}
