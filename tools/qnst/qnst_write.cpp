/*
 * Turns the outcome of writing a state file into one message on stderr and a yes or no for the
 * caller. writeRecord does the write and passes its outcome to reportWrite; reportRefusal dresses
 * a rewrite that never began as such an outcome, so both share the same wording. The texts are
 * fragments that reportWrite joins into a sentence, so each has to read on from "can't write
 * FILE:" or from "as".
 */
#include "tools/qnst/qnst_write.h"

#include <cstdio>
#include <cstring>

namespace {

// An error of 0 means the system gave no reason, and the text stands alone.
std::string withReason(const std::string& text, int error) {
    return error != 0 ? text + " (" + std::strerror(error) + ")" : text;
}

// What a step of the write was, for a message that says which one failed.
std::string stepText(WriteStep step, int error) {
    std::string text;
    switch (step) {
        case WriteStep::None:
            // No step failed, so the text stays empty.
            break;
        case WriteStep::Path:
            text = "its path, its links followed, can't be named";
            break;
        case WriteStep::Open:
            text = "it can't be opened for writing";
            break;
        case WriteStep::NotAFile:
            text = "it is not a regular file";
            break;
        case WriteStep::Create:
            text = "its folder takes no new file";
            break;
        case WriteStep::Busy:
            text = busyText();
            break;
        case WriteStep::SlotsBusy:
            text = "every temporary file beside it is taken by a file that is no leftover";
            break;
        case WriteStep::Hold:
            text = "a temporary file beside it can't be looked at";
            break;
        case WriteStep::KeepOwner:
            text = "a temporary file beside it can't be given its owner and group";
            break;
        case WriteStep::KeepBits:
            text = "a temporary file beside it can't take its permission bits";
            break;
        case WriteStep::Write:
            text = "writing failed";
            break;
        case WriteStep::Truncate:
            text = "cutting it to 80 bytes failed";
            break;
        case WriteStep::Flush:
            text = "flushing it to the disk failed";
            break;
        case WriteStep::Replace:
            text = "its folder won't let it be replaced";
            break;
    }
    return withReason(text, error);
}

// What kept the replace from being made, where the file was then written in place: a write or a
// flush that failed was the temporary file's (a full disk).
std::string replaceText(WriteStep step, int error) {
    // Only these two steps need other words here: "writing failed" would seem to speak of the file
    // itself, which may since have been written well in place.
    if (step != WriteStep::Write && step != WriteStep::Flush) {
        return stepText(step, error);
    }
    std::string text = step == WriteStep::Write
                           ? "a temporary file beside it can't be written"
                           : "a temporary file beside it can't be flushed to the disk";
    return withReason(text, error);
}

}  // namespace

// Whole seconds, as the division drops the rest: a wait of 2500 ms would read as 2 s.
std::string busyText() {
    return "another writer (the simulator's module, or another qnst) was at work on it for all of "
           "the " +
           std::to_string(kQnstWaitMilliseconds / 1000) + " s qnst waits";
}

bool reportWrite(const std::string& path, const WriteOutcome& outcome) {
    // Built in every case, but printed only where the outcome says the file was written in place.
    std::string replace = replaceText(outcome.replaceStep, outcome.replaceError);
    if (outcome.written) {
        // Still a success: the new bytes are in the file, and the message only tells that they
        // didn't arrive in one step.
        if (outcome.inPlace) {
            std::fprintf(stderr, "qnst: %s written in place, not replaced in one step: %s\n",
                         path.c_str(), replace.c_str());
        }
        return true;
    }
    std::string why = stepText(outcome.step, outcome.error);
    // Both ways failed, so both reasons are given: the replace first, then the write in place.
    if (outcome.inPlace) {
        why =
            "it can't be replaced in one step, as " + replace + ", nor written in place, as " + why;
    }
    // The order of the tests matters. A touched file may be damaged, so that comes before anything
    // milder. Busy comes before the question of whether the file existed, so a wait that ran out
    // says only that nothing was written, not that the file is unchanged, as another writer was at
    // work on it.
    const char* now = outcome.touched                   ? "it may hold part of the new record"
                      : outcome.step == WriteStep::Busy ? "nothing was written"
                      : outcome.existed                 ? "it is unchanged"
                                                        : "no file was made";
    std::fprintf(stderr, "qnst: can't write %s: %s; %s\n", path.c_str(), why.c_str(), now);
    return false;
}

void reportRefusal(const std::string& path, const FileRewrite& rewrite) {
    WriteOutcome refused{};
    refused.step = rewrite.refusal;
    refused.error = rewrite.refusalError;
    // The refusal came on a file that was there, so the message mustn't end with "no file was
    // made".
    refused.existed = true;
    reportWrite(path, refused);
}

// Writes the whole of bytes as the file's contents, waiting its turn for at most
// kQnstWaitMilliseconds. On false the reason has already been printed, so the caller only picks
// its exit code.
bool writeRecord(const std::string& path, const std::vector<uint8_t>& bytes) {
    return reportWrite(
        path, writeFileContents(path.c_str(), bytes.data(), bytes.size(), kQnstWaitMilliseconds));
}
