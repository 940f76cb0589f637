// The restore's read (readFileStart) under the recorder: it opens the state file sharing reading,
// writing and its deletion, so that no writer at work on the file is refused, and it tries a
// sharing refusal again for a few milliseconds, after which the file counts as refused.
#include <windows.h>

#include <string>
#include <vector>

#include "replace_check_support.h"
#include "save_calls_recorder.h"
#include "state_format/record_file.h"

namespace {

const std::string kOpen = "CreateFileA Case.qnst R share RWD OPEN_EXISTING";
const std::vector<std::string> kReadCalls = {kOpen, "GetFileType Case.qnst",
                                             "ReadFile Case.qnst 80", "CloseHandle Case.qnst"};

// The state file opened by another program that shares nothing.
HANDLE holdUnshared() {
    return CreateFileA(kTarget, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

struct Read {
    FileRead read;
    std::vector<char> bytes;
    double milliseconds;
};

Read readRecorded() {
    Read done{};
    std::vector<char> record(80);
    std::size_t count = 999;  // what the read finds is its own to count
    recorder.calls.clear();
    recorder.recording = true;
    done.milliseconds = millisecondsOf(
        [&] { done.read = readFileStart(kTarget, record.data(), record.size(), count); });
    recorder.recording = false;
    done.bytes.assign(record.begin(), record.begin() + static_cast<long>(count));
    return done;
}

std::string said(const Read& done) {
    std::string text = "read " + std::to_string(static_cast<int>(done.read)) + ", " +
                       std::to_string(done.bytes.size()) + " bytes, " +
                       std::to_string(recorder.calls.size()) + " calls:";
    for (const std::string& line : recorder.calls) {
        text += " [" + line + "]";
    }
    return text;
}

}  // namespace

void checkTheRestoresRead() {
    fresh();
    recorder = Recorder{};
    writeAll(kTarget, kOld);
    Read done = readRecorded();
    expectThat("the restore's read: opened sharing reading, writing and deletion",
               done.read == FileRead::Done && done.bytes == kOld && recorder.calls == kReadCalls,
               said(done));

    // Refused once, by the recorder's fault or by a program that lets go before the next try: the
    // read tries again after a look at what is at the path, and gets the file.
    std::vector<std::string> again = {kOpen, "GetFileAttributesA Case.qnst"};
    again.insert(again.end(), kReadCalls.begin(), kReadCalls.end());
    // Both refusals a moment can bring: another program's sharing, and a file still being
    // replaced or removed (access denied).
    for (DWORD refusal : {ERROR_SHARING_VIOLATION, ERROR_ACCESS_DENIED}) {
        recorder = Recorder{};
        recorder.failAt = 1;
        recorder.error = refusal;
        done = readRecorded();
        expectThat(refusal == ERROR_SHARING_VIOLATION
                       ? "the restore's read, refused for its sharing at its first try"
                       : "the restore's read, denied access at its first try",
                   done.read == FileRead::Done && done.bytes == kOld && recorder.calls == again,
                   said(done));
    }
    // Reads that give less than asked: read on to the record's end, each into its place.
    recorder = Recorder{};
    recorder.readLimit = 7;
    done = readRecorded();
    bool inSevens = recorder.calls.size() > 2 && recorder.calls[2] == "ReadFile Case.qnst 80" &&
                    recorder.calls[3] == "ReadFile Case.qnst 73";
    expectThat("the restore's read, given at most 7 bytes a read",
               done.read == FileRead::Done && done.bytes == kOld && inSevens, said(done));
    // A file still being removed refuses to be looked at as well: that is no folder, and the read
    // tries again.
    recorder = Recorder{};
    recorder.failAt = 1;
    recorder.error = ERROR_ACCESS_DENIED;
    recorder.alsoFailAt = 2;
    recorder.alsoError = ERROR_ACCESS_DENIED;
    done = readRecorded();
    expectThat("the restore's read, denied access and its look denied too, at its first try",
               done.read == FileRead::Done && done.bytes == kOld && recorder.calls == again,
               said(done));
    // What is no disk file (a device, or under Wine a Unix FIFO or device) is refused, and let go.
    recorder = Recorder{};
    recorder.failAt = 2;
    done = readRecorded();
    expectThat("the restore's read of what is no disk file: refused, and let go",
               done.read == FileRead::Refused && handlesLeftOpen().empty(), said(done));
    // No file at all is no refusal: said at once, without a try again.
    DeleteFileA(kTarget);
    recorder = Recorder{};
    done = readRecorded();
    expectThat("the restore's read of no file: at once",
               done.read == FileRead::Absent && recorder.calls == std::vector<std::string>{kOpen},
               said(done).substr(0, 200));
    writeAll(kTarget, kOld);
    recorder = Recorder{};
    HANDLE holder = INVALID_HANDLE_VALUE;
    recorder.actAt = 1;
    recorder.action = [&holder] {
        if (holder == INVALID_HANDLE_VALUE) {
            holder = holdUnshared();
            recorder.actAt = 2;
        } else {
            CloseHandle(holder);
        }
    };
    done = readRecorded();
    expectThat("the restore's read, beside a program that holds the file for a moment",
               holder != INVALID_HANDLE_VALUE && done.read == FileRead::Done &&
                   done.bytes == kOld && recorder.calls == again && handlesLeftOpen().empty(),
               said(done));

    // Held all along, and every look at the path failing as if nothing were there: what is said
    // at the bound is still the open's refusal, not the looks' "no such file".
    recorder = Recorder{};
    recorder.failEach = "GetFileAttributesA";
    recorder.alsoError = ERROR_FILE_NOT_FOUND;
    holder = holdUnshared();
    done = readRecorded();
    CloseHandle(holder);
    expectThat("the restore's read, held all along while each look finds nothing: refused",
               done.read == FileRead::Refused && handlesLeftOpen().empty(),
               said(done).substr(0, 200));
    // A program that keeps holding it: tried again until the bound, 5 ms, then refused.
    recorder = Recorder{};
    holder = holdUnshared();
    done = readRecorded();
    CloseHandle(holder);
    // Each try a refused open and a look at what is at the path, which is no folder.
    bool triedAgain = recorder.calls.size() > 4 && recorder.calls.size() % 2 == 0;
    for (std::size_t n = 0; n < recorder.calls.size(); ++n) {
        triedAgain = triedAgain && recorder.calls[n] == (n % 2 == 0 ? again[0] : again[1]);
    }
    expectThat("the restore's read, beside a program that keeps holding the file",
               holder != INVALID_HANDLE_VALUE && done.read == FileRead::Refused && triedAgain &&
                   done.milliseconds >= 5.0 && done.milliseconds < 1000.0 &&
                   handlesLeftOpen().empty(),
               said(done).substr(0, 200) + " in " + std::to_string(done.milliseconds) + " ms");
}
