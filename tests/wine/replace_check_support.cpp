/*
 * Sets up a small folder, runs the file writer on the state file in it and judges what is left.
 * `replace` performs one write and keeps how it went, its outcome and a handle test in file-level
 * variables; `check` then weighs these, the folder's names and the file's bytes against what was
 * expected, so it must follow the `replace` it is about. `fresh` has to come before the first file
 * is written, as it also creates the folder. All paths are relative to the current directory.
 * Failures from `check` and `expectThat` add up in one counter, which `finish` turns into the exit
 * code.
 */
#include "replace_check_support.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "../writer_wait.h"
#include "state_format/temporary_names.h"

namespace {

// How the last replace() wrote the file, what its writer was told, and whether it left a handle
// open in this process.
const char* lastHow = nullptr;
WriteOutcome lastOutcome{};
bool lastLeftAHandle = false;

// The handle a new object would get. Handles come from the lowest free entry of the process's
// table (Wine counts none in GetProcessHandleCount), so a handle left open moves it.
HANDLE nextFreeHandle() {
    HANDLE probe = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    CloseHandle(probe);
    return probe;
}

const char* stepName(WriteStep step) {
    const char* const names[] = {"None",  "Path",      "Open",  "NotAFile",  "Create",
                                 "Busy",  "SlotsBusy", "Hold",  "KeepOwner", "KeepBits",
                                 "Write", "Truncate",  "Flush", "Replace"};
    // The names are looked up by the step's number, so their order must match the enum's; this
    // catches a step added before `Replace` without a name.
    static_assert(
        sizeof names / sizeof names[0] == static_cast<std::size_t>(WriteStep::Replace) + 1,
        "a name for every step");
    return names[static_cast<int>(step)];
}

}  // namespace

int failures = 0;
bool wrongExpectation = false;

std::vector<char> pattern(char first, std::size_t size) {
    std::vector<char> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        // The old record runs from 0x10 and the new one from 0x40, so at each index their bytes
        // differ by 0x30 and a mix of the two equals neither.
        bytes[i] = static_cast<char>(first + static_cast<char>(i));
    }
    return bytes;
}

const std::vector<char> kOld = pattern(0x10);
const std::vector<char> kNew = pattern(0x40);

// A file that can't be opened gives no bytes, just as an empty one does; `check` relies on this
// where no file is expected.
std::vector<char> readAll(const std::string& path) {
    std::vector<char> bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return bytes;
    }
    char buffer[256];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + count);
    }
    std::fclose(file);
    return bytes;
}

void writeAll(const std::string& path, const std::vector<char>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

std::vector<std::string> folderNames() {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA("replace-check\\*", &found);
    if (search == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        if (std::strcmp(found.cFileName, ".") != 0 && std::strcmp(found.cFileName, "..") != 0) {
            names.emplace_back(found.cFileName);
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

std::string slotPath(unsigned slot) {
    char path[kPathCapacity];
    // An empty string means that no path could be made for the slot.
    return temporaryPath(kTarget, slot, path) ? std::string(path) : std::string();
}

HANDLE holdTheTurn() {
    char lock[kPathCapacity];
    lockPath(kTarget, lock);
    // Sharing everything, deletion included, leaves other writers able to open the lock file, so
    // what holds them off is the byte lock below.
    HANDLE file = CreateFileA(lock, GENERIC_READ | GENERIC_WRITE | DELETE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(kTurnByte);
    LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at);
    return file;
}

void fresh() {
    for (const std::string& name : folderNames()) {
        std::string path = std::string(kFolder) + "\\" + name;
        // `DeleteFileA` refuses a read-only file, so the attribute is cleared first.
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
    }
    CreateDirectoryA(kFolder, nullptr);
}

int finish(const char* work) {
    // Emptied first, because `RemoveDirectoryA` takes only an empty folder; the step up to the
    // parent is needed because a process's current directory can't be removed.
    fresh();
    RemoveDirectoryA(kFolder);
    SetCurrentDirectoryA("..");
    RemoveDirectoryA(work);
    std::printf("%d failed\n", failures);
    return failures == 0 ? 0 : 1;
}

// A replace refused at Create with error 13, then a clean write in place over an existing file,
// reads "Create 13, then None 0, there".
std::string told(const WriteOutcome& outcome) {
    return std::string(stepName(outcome.replaceStep)) + " " + std::to_string(outcome.replaceError) +
           ", then " + stepName(outcome.step) + " " + std::to_string(outcome.error) +
           (outcome.touched ? ", touched" : "") + (outcome.existed ? ", there" : "");
}

void expectThat(const char* name, bool held, const std::string& found) {
    if (held) {
        std::printf("ok      %s\n", name);
    } else {
        ++failures;
        std::printf("FAILED  %s: %s\n", name, found.c_str());
    }
}

void check(const char* name, bool replaced, const Expected& expected) {
    std::vector<std::string> names = folderNames();
    std::vector<char> now = readAll(kTarget);
    // With `wrongExpectation` set, the case named "plain" has its expectation turned round: an
    // expected true becomes false, so a replace that works is counted as a failure.
    bool wantReplaced = expected.replaced != (wrongExpectation && std::strcmp(name, "plain") == 0);
    std::string problem;
    if (replaced != wantReplaced) {
        problem += replaced ? " claimed a replace;" : " claimed no replace;";
    }
    if (expected.how != nullptr &&
        (lastHow == nullptr || std::strcmp(lastHow, expected.how) != 0)) {
        problem += std::string(" written ") + (lastHow != nullptr ? lastHow : "not at all") +
                   ", not " + expected.how + ";";
    }
    if (expected.said != nullptr && told(lastOutcome) != expected.said) {
        problem += " told " + told(lastOutcome) + ", not " + expected.said + ";";
    }
    if (lastLeftAHandle) {
        problem += " a handle left open;";
    }
    // No bytes at all also pass when no replace is wanted, which covers a case that starts without
    // a file.
    if (now != (wantReplaced ? kNew : kOld) && !(now.empty() && !wantReplaced)) {
        problem += " the file holds other bytes;";
    }
    std::vector<std::string> sortedNames = names;
    std::vector<std::string> sortedExpected = expected.names;
    std::sort(sortedNames.begin(), sortedNames.end());
    std::sort(sortedExpected.begin(), sortedExpected.end());
    if (sortedNames != sortedExpected) {
        problem += " the folder holds";
        for (const std::string& n : names) {
            problem += " \"" + n + "\"";
        }
        problem += ";";
    }
    if (problem.empty()) {
        std::printf("ok      %s\n", name);
    } else {
        ++failures;
        std::printf("FAILED  %s:%s\n", name, problem.c_str());
    }
}

bool replace(const char* path) {
    HANDLE before = nextFreeHandle();
    WriteOutcome outcome = writeFileContents(path, kNew.data(), kNew.size(), kWriterWait);
    // If the write left a handle open in the entry the first probe used, the second probe lands
    // elsewhere and the values differ.
    lastLeftAHandle = nextFreeHandle() != before;
    lastHow = !outcome.written ? nullptr : outcome.inPlace ? "in place" : "in one step";
    lastOutcome = outcome;
    return outcome.written;
}
