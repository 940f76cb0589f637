// The Windows save's kernel32 calls, each made to fail in turn. The state file's code is compiled
// once more for this check with save_calls_shim.h forced in, so that its file functions go through
// the recorder (save_calls_recorder.h): while a save runs, each call is noted with its significant
// arguments, and the Nth can be made to fail or have an action run just before it.
//
// For each start of save_calls_cases.cpp the calls of an undisturbed save are exactly its table,
// and after any single one fails the state file is whole, old or new as the table says, no
// temporary file is left, no handle the save opened is still open, and the lock file and the spent
// lock file are gone unless the table says that call's failure leaves one. Then a full disk, and a
// disk in trouble, at the replace's calls; and the restore's read against a sharing refusal. One
// line per case, ok or FAILED.
//
//   save_calls [--wrong-expectation]
//
// --wrong-expectation makes one expected call wrong, so the check must fail.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../writer_wait.h"
#include "own_folder.h"
#include "replace_check_support.h"
#include "save_calls_cases.h"
#include "save_calls_recorder.h"
#include "state_format/file_replace.h"
#include "state_format/record_file.h"

namespace {

// Put in the folder before each save.
const std::vector<char> kLeftoverBytes = pattern(0x70, 40);
const std::vector<char> kTail = pattern(0x60, 20);

struct Save {
    FileRead read;
    WriteOutcome outcome;
};

// The folder as the start has it; returns what the state file holds then (nothing for none).
std::vector<char> prepare(Start start, std::size_t length = 80) {
    fresh();
    recorder = Recorder{};
    std::vector<char> before = kOld;
    before.resize(length);
    if (start == Start::LongerFileInClosedFolder) {
        before.insert(before.end(), kTail.begin(), kTail.end());
    }
    if (start != Start::NoFile) {
        writeAll(kTarget, before);
    }
    if (start == Start::FileAndLeftover) {
        writeAll(slotPath(0), kLeftoverBytes);
    }
    recorder.closedFolder =
        start == Start::ClosedFolder || start == Start::LongerFileInClosedFolder;
    return start == Start::NoFile ? std::vector<char>{} : before;
}

// The module's save: the old record read within the writer's turn, the new one written, the turn
// over, all recorded. A file that is there but can't be read is left as it is.
Save save(std::size_t failAt = 0, DWORD error = ERROR_IO_DEVICE) {
    recorder.calls.clear();
    recorder.failAt = failAt;
    recorder.error = error;
    recorder.recording = true;
    Save done{};
    {
        FileRewrite rewrite;
        std::vector<char> record(80);
        std::size_t count = 0;
        done.read =
            beginRewrite(kTarget, record.data(), record.size(), count, rewrite, kWriterWait);
        if (done.read == FileRead::Done || done.read == FileRead::Absent) {
            done.outcome = completeRewrite(rewrite, kNew.data(), kNew.size());
        }
    }
    recorder.recording = false;
    return done;
}

// The number, from 1, of the `occurrence`th call whose line begins with `beginning` in an
// undisturbed save over a file of `length` bytes; 0 when there is none.
std::size_t callNumber(const char* beginning, int occurrence = 1, std::size_t length = 80) {
    prepare(Start::File, length);
    save();
    int seen = 0;
    for (std::size_t n = 0; n < recorder.calls.size(); ++n) {
        if (recorder.calls[n].rfind(beginning, 0) == 0 && ++seen == occurrence) {
            return n + 1;
        }
    }
    return 0;
}

// At most four lines from `from` on, numbered as calls.
std::string linesFrom(const std::vector<std::string>& lines, std::size_t from) {
    std::string text;
    for (std::size_t n = from; n < lines.size() && n < from + 4; ++n) {
        text += "\n          " + std::to_string(n + 1) + " " + lines[n];
    }
    return text;
}

// Where the calls part from the table, and what follows there on either side.
std::string difference(const std::vector<std::string>& found,
                       const std::vector<std::string>& expected) {
    std::size_t n = 0;
    while (n < found.size() && n < expected.size() && found[n] == expected[n]) {
        ++n;
    }
    return "from call " + std::to_string(n + 1) + " made" + linesFrom(found, n) + "\n        not" +
           linesFrom(expected, n);
}

std::string sortedNames(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string& name : names) {
        text += " \"" + name + "\"";
    }
    return text.empty() ? " nothing" : text;
}

// What is wrong after a save whose one call failed: the folder, the file, the handles.
std::string whatIsWrong(const SaveCase& c, const Call& call, const std::vector<char>& before,
                        bool exact, const WriteOutcome& told) {
    std::vector<std::string> found = folderNames();
    auto there = [&found](const char* name) {
        return std::find(found.begin(), found.end(), name) != found.end();
    };
    bool leftoverThere = there("~Case.qn0");
    // Refused, the save tries again where another program may be the cause: whether a new file
    // was written and the leftover went depends on how far it got then.
    std::vector<std::string> names;
    if (c.start != Start::NoFile ||
        (exact ? call.whenItFails != Outcome::Kept : there("Case.qnst"))) {
        names.emplace_back("Case.qnst");
    }
    if (exact ? (call.stays & kLeftover) != 0 : leftoverThere) {
        names.emplace_back("~Case.qn0");
    }
    if ((call.stays & kLockFile) != 0) {
        names.emplace_back("~Case.qn~");
    }
    if ((call.stays & kSpentLock) != 0) {
        names.emplace_back("~Case.qn!");
    }
    std::string problem;
    if (sortedNames(found) != sortedNames(names)) {
        problem += " the folder holds" + sortedNames(found) + ";";
    }
    std::vector<char> now = readAll(kTarget);
    std::vector<char> newStart = kNew;
    newStart.insert(newStart.end(), kTail.begin(), kTail.end());
    bool kept = now == before;
    bool written = now == kNew;
    bool started = call.whenItFails == Outcome::NewStart && now == newStart;
    bool expected = call.whenItFails == Outcome::Kept      ? kept
                    : call.whenItFails == Outcome::Written ? written
                                                           : started;
    if (exact ? !expected : !(kept || written || started)) {
        problem += " the file holds " + std::to_string(now.size()) + " other bytes;";
    }
    // A save that says it wrote the record has written it, whole.
    if (told.written && !written) {
        problem += " told it was written, but the file holds other bytes;";
    }
    // One that failed says whether it touched the file: it did when the file holds other bytes.
    if (!told.written && told.touched == kept) {
        problem += told.touched ? " told the file was touched, but it is as it was;"
                                : " told the file was not touched, but it holds other bytes;";
    }
    if (leftoverThere && readAll(slotPath(0)) != kLeftoverBytes) {
        problem += " the leftover's slot holds other bytes;";
    }
    std::vector<std::string> open = handlesLeftOpen();
    if (!open.empty()) {
        problem += " handles left open:" + sortedNames(open) + ";";
    }
    return problem;
}

void checkCalls(const SaveCase& c, bool wrongCall) {
    std::vector<std::string> expected;
    for (const Call& call : c.calls) {
        expected.push_back(call.line);
    }
    if (wrongCall) {
        std::replace(expected.begin(), expected.end(),
                     std::string("MoveFileExA ~Case.qn0 Case.qnst REPLACE_EXISTING|WRITE_THROUGH"),
                     std::string("MoveFileExA ~Case.qn0 Case.qnst REPLACE_EXISTING"));
    }
    prepare(c.start);
    Save undisturbed = save();
    std::string name = std::string(c.name) + ": the calls of a save that nothing disturbs";
    expectThat(name.c_str(), recorder.calls == expected, difference(recorder.calls, expected));
    name = std::string(c.name) + ": what the save is told, the folder and the file";
    std::string problem = whatIsWrong(c, {"", Outcome::Written}, {}, true, undisturbed.outcome);
    // Written in place exactly when something kept the replace from being made.
    bool inPlace = std::strncmp(c.told, "None", 4) != 0;
    bool said = told(undisturbed.outcome) == c.told && undisturbed.outcome.written &&
                undisturbed.outcome.inPlace == inPlace;
    expectThat(name.c_str(), said && problem.empty(),
               "told " + told(undisturbed.outcome) + ";" + problem);

    // The table no longer numbers the calls.
    if (recorder.calls != expected) {
        return;
    }
    // Each call failing in turn: failing (a disk in trouble), as the table says; refused, which
    // some opens and renames try again, the file is still whole, one way or the other.
    for (bool refused : {false, true}) {
        int wrong = 0;
        for (std::size_t n = 1; n <= c.calls.size(); ++n) {
            const Call& call = c.calls[n - 1];
            std::vector<char> before = prepare(c.start);
            Save done = save(n, refused ? ERROR_ACCESS_DENIED : ERROR_IO_DEVICE);
            problem = whatIsWrong(c, call, before, !refused, done.outcome);
            if (!problem.empty()) {
                ++wrong;
                std::printf("        call %zu, %s, %s:%s\n", n, call.line.c_str(),
                            refused ? "refused" : "failing", problem.c_str());
            }
        }
        name = std::string(c.name) + ": each of its " + std::to_string(c.calls.size()) + " calls " +
               (refused ? "refused" : "failing") + " in turn";
        expectThat(name.c_str(), wrong == 0, std::to_string(wrong) + " of them leave the above");
    }
}

// A fault at one call of the replace, over a file of the case's length.
void checkDisk(const DiskCase& d) {
    std::size_t failAt = callNumber(d.call, d.occurrence, d.length);
    std::vector<char> before = prepare(Start::File, d.length);
    Save done = save(failAt, d.error);
    std::string problem;
    if (failAt == 0) {
        problem += " no such call;";
    }
    if (told(done.outcome) != d.told || done.outcome.written != d.written ||
        done.outcome.inPlace != d.written) {
        problem += " told " + told(done.outcome) + (done.outcome.written ? ", written" : "") +
                   (done.outcome.inPlace ? ", in place" : "") + ";";
    }
    if (readAll(kTarget) != (d.written ? kNew : before)) {
        problem += " the file holds other bytes;";
    }
    if (folderNames() != std::vector<std::string>{"Case.qnst"}) {
        problem += " the folder holds" + sortedNames(folderNames()) + ";";
    }
    if (!handlesLeftOpen().empty()) {
        problem += " handles left open:" + sortedNames(handlesLeftOpen()) + ";";
    }
    expectThat(d.name, problem.empty(), problem);
}

// A file being deleted refuses a new file at its name with "access denied", as a folder that
// takes no new file does: here a file comes to the first slot after the sweep, and the creation
// there is refused so. The slot is taken, and the next one replaces the file in one step.
void checkASlotBeingDeleted() {
    std::size_t creation = callNumber("CreateFileA ~Case.qn0");
    prepare(Start::File);
    const std::vector<char> beingDeleted = pattern(0x50, 81);
    recorder.actAt = creation;
    recorder.action = [&beingDeleted] { writeAll(slotPath(0), beingDeleted); };
    recorder.failAt = creation;
    Save done = save(creation, ERROR_ACCESS_DENIED);
    std::string problem = creation == 0 ? " no such call;" : "";
    if (told(done.outcome) != "None 0, then None 0, there" || !done.outcome.written) {
        problem += " told " + told(done.outcome) + ";";
    }
    if (readAll(kTarget) != kNew || readAll(slotPath(0)) != beingDeleted) {
        problem += " the file or the slot holds other bytes;";
    }
    expectThat("a slot whose file refuses access: the next slot", problem.empty(), problem);
}

// A file being deleted refuses to be looked at as well, with "access denied": the slot is taken,
// and the next one replaces the file in one step. A look that finds no folder at all is the
// folder's refusal, the same in every slot: the file is written in place.
void checkASlotThatCantBeLookedAt() {
    const struct {
        const char* name;
        DWORD lookError;
        const char* told;
        bool inPlace;
    } cases[] = {
        {"a slot being deleted, its look refused: the next slot", ERROR_ACCESS_DENIED,
         "None 0, then None 0, there", false},
        {"a slot whose folder the look doesn't find: in place", ERROR_PATH_NOT_FOUND,
         "Create 13, then None 0, there", true},
    };
    std::size_t creation = callNumber("CreateFileA ~Case.qn0");
    for (const auto& c : cases) {
        // The creation refused, and the look at the slot's name straight after it failing too.
        prepare(Start::File);
        recorder.alsoFailAt = creation + 1;
        recorder.alsoError = c.lookError;
        Save done = save(creation, ERROR_ACCESS_DENIED);
        std::string problem = creation == 0 ? " no such call;" : "";
        if (creation != 0 && recorder.calls.size() > creation &&
            recorder.calls[creation] != "GetFileAttributesA ~Case.qn0") {
            problem += " the call after the creation is " + recorder.calls[creation] + ";";
        }
        if (told(done.outcome) != c.told || !done.outcome.written ||
            done.outcome.inPlace != c.inPlace || readAll(kTarget) != kNew) {
            problem +=
                " told " + told(done.outcome) + (done.outcome.inPlace ? ", in place" : "") + ";";
        }
        if (folderNames() != std::vector<std::string>{"Case.qnst"}) {
            problem += " the folder holds" + sortedNames(folderNames()) + ";";
        }
        expectThat(c.name, problem.empty(), problem);
    }
}

// The writer before renames its lock file away as its turn ends (to the spent lock file's name),
// and may do so just after this writer locked it: this writer's look at the name then finds no
// file there, and it takes its turn on a lock file made anew, which its own turn's end removes
// with the spent one.
void checkALockFileRenamedAway() {
    std::size_t look = callNumber("CreateFileA ~Case.qn~ ATTRIBUTES");
    prepare(Start::File);
    recorder.actAt = look;
    recorder.action = [] {
        MoveFileExA("replace-check\\~Case.qn~", "replace-check\\~Case.qn!", 0);
    };
    Save done = save();
    std::size_t locks = std::count(recorder.calls.begin(), recorder.calls.end(),
                                   "CreateFileA ~Case.qn~ RW+DELETE share RWD OPEN_ALWAYS reparse");
    std::string problem = look == 0 ? " no such call;" : "";
    if (!done.outcome.written || readAll(kTarget) != kNew) {
        problem += " told " + told(done.outcome) + ";";
    }
    if (locks != 2) {
        problem += " the lock file opened " + std::to_string(locks) + " times;";
    }
    if (folderNames() != std::vector<std::string>{"Case.qnst"}) {
        problem += " the folder holds" + sortedNames(folderNames()) + ";";
    }
    expectThat("a lock file renamed away once locked: a new one", problem.empty(), problem);
}

// A lock file that the writer before has removed but still holds open refuses new opens with
// "access denied" until it is gone: that turn is still ending, and this writer waits for it and
// takes its turn on the lock file, not on the state file itself.
void checkALockFileBeingRemoved(bool lookDenied) {
    prepare(Start::File);
    writeAll("replace-check\\~Case.qn~", {});
    if (lookDenied) {
        // A file being removed may refuse to be looked at as well: it is still there.
        recorder.alsoFailAt = 2;
        recorder.alsoError = ERROR_ACCESS_DENIED;
    }
    Save done = save(1, ERROR_ACCESS_DENIED);
    const std::string lockFileOpen =
        "CreateFileA ~Case.qn~ RW+DELETE share RWD OPEN_ALWAYS reparse";
    std::size_t opens = std::count(recorder.calls.begin(), recorder.calls.end(), lockFileOpen);
    bool onTheFile = std::any_of(
        recorder.calls.begin(), recorder.calls.end(),
        [](const std::string& call) { return call.rfind("LockFileEx Case.qnst", 0) == 0; });
    std::string problem;
    if (!done.outcome.written || readAll(kTarget) != kNew) {
        problem += " told " + told(done.outcome) + ";";
    }
    if (opens != 2 || onTheFile) {
        problem += " the lock file opened " + std::to_string(opens) + " times" +
                   (onTheFile ? ", the state file locked" : "") + ";";
    }
    if (folderNames() != std::vector<std::string>{"Case.qnst"}) {
        problem += " the folder holds" + sortedNames(folderNames()) + ";";
    }
    expectThat(lookDenied ? "a lock file being removed, its look denied too: waited for"
                          : "a lock file being removed: waited for",
               problem.empty(), problem);
}

}  // namespace

int main(int argc, char** argv) {
    wrongExpectation = argc > 1 && std::strcmp(argv[1], "--wrong-expectation") == 0;
    char work[64];
    if (!makeFolderOfItsOwn("save-calls", work) || SetCurrentDirectoryA(work) == 0) {
        return 1;
    }
    bool first = true;
    for (const SaveCase& c : saveCases()) {
        checkCalls(c, wrongExpectation && first);
        first = false;
    }
    for (std::size_t row = 0; row < kDiskCaseCount; ++row) {
        checkDisk(kDiskCases[row]);
    }
    checkASlotBeingDeleted();
    checkASlotThatCantBeLookedAt();
    checkALockFileRenamedAway();
    checkALockFileBeingRemoved(false);
    checkALockFileBeingRemoved(true);
    checkTheRestoresRead();

    recorder = Recorder{};
    return finish(work);
}
