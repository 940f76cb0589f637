// The Windows build's one-step replace against what Windows puts in its way: other writers'
// temporary files held open, leftovers of killed saves, a state file held open by a reader, the
// read-only mark, a reader or another writer at the file over and over, a process without standard
// input, a path too long. One line per case.
//
//   replace_check [--wrong-expectation]
//
// --wrong-expectation makes one expected outcome wrong, so the check must fail.
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cockpit/file_replace.h"
#include "cockpit/record_file.h"
#include "cockpit/temporary_names.h"

namespace {

const char kFolder[] = "replace-check";
const char kTarget[] = "replace-check\\Case.qnst";

int failures = 0;
bool wrongExpectation = false;

std::vector<char> pattern(char first, std::size_t size = 80) {
    std::vector<char> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(first + static_cast<char>(i));
    }
    return bytes;
}

const std::vector<char> kOld = pattern(0x10);
const std::vector<char> kNew = pattern(0x40);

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
    return temporaryPath(kTarget, slot, path) ? std::string(path) : std::string();
}

// A writer at work: its temporary file created and held as the replace holds its own.
HANDLE holdAsWriter(const std::string& path) {
    return CreateFileA(path.c_str(), GENERIC_WRITE | DELETE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

void fresh() {
    for (const std::string& name : folderNames()) {
        std::string path = std::string(kFolder) + "\\" + name;
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
    }
    CreateDirectoryA(kFolder, nullptr);
}

struct Expected {
    bool replaced;
    std::vector<std::string> names;  // the folder afterwards, in the order Wine lists them
    const char* how = nullptr;       // "in one step" or "in place", when it matters
    const char* said = nullptr;      // what the writer was told, as `told` words it
};

// How the last replace() wrote the file, and what its writer was told.
const char* lastHow = nullptr;
WriteOutcome lastOutcome{};

const char* stepName(WriteStep step) {
    const char* const names[] = {"None", "Path",     "Open",  "NotAFile", "Create", "SlotsBusy",
                                 "Hold", "KeepBits", "Write", "Truncate", "Flush",  "Replace"};
    return names[static_cast<int>(step)];
}

// "REPLACE-STEP ERRNO, then STEP ERRNO", "touched" added when the file may hold part of the bytes.
std::string told(const WriteOutcome& outcome) {
    return std::string(stepName(outcome.replaceStep)) + " " + std::to_string(outcome.replaceError) +
           ", then " + stepName(outcome.step) + " " + std::to_string(outcome.error) +
           (outcome.touched ? ", touched" : "");
}

void check(const char* name, bool replaced, const Expected& expected) {
    std::vector<std::string> names = folderNames();
    std::vector<char> now = readAll(kTarget);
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

bool replace(const char* path = kTarget) {
    WriteOutcome outcome = writeFileContents(path, kNew.data(), kNew.size());
    lastHow = !outcome.written ? nullptr : outcome.inPlace ? "in place" : "in one step";
    lastOutcome = outcome;
    return outcome.written;
}

// Another program reading the state file over and over, as `qnst show` run in a loop does: each
// time it holds the file open for a moment, sharing reading and writing but not its deletion.
volatile LONG readerStops = 0;
DWORD WINAPI readOverAndOver(void* /*unused*/) {
    while (InterlockedCompareExchange(&readerStops, 0, 0) == 0) {
        HANDLE file = CreateFileA(kTarget, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            char record[80];
            DWORD got = 0;
            ReadFile(file, record, sizeof record, &got, nullptr);
            CloseHandle(file);
        }
    }
    return 0;
}

// A reader holding the file that lets go of it a moment after the writer has written its
// temporary file, while the writer tries again to replace the file with it.
DWORD WINAPI letGoOnceWritten(void* reader) {
    const std::string temporary = slotPath(0);
    LARGE_INTEGER frequency;
    LARGE_INTEGER start;
    LARGE_INTEGER now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    WIN32_FILE_ATTRIBUTE_DATA data;
    do {
        QueryPerformanceCounter(&now);
    } while ((GetFileAttributesExA(temporary.c_str(), GetFileExInfoStandard, &data) == 0 ||
              data.nFileSizeLow != 80) &&
             now.QuadPart - start.QuadPart < 5 * frequency.QuadPart);
    QueryPerformanceCounter(&start);
    do {
        QueryPerformanceCounter(&now);
    } while ((now.QuadPart - start.QuadPart) * 1000000 < 500 * frequency.QuadPart);
    CloseHandle(static_cast<HANDLE>(reader));
    return 0;
}

// Another writer replacing the same file over and over, counting the replaces it lost.
volatile LONG otherWriterLost = 0;
DWORD WINAPI replaceOverAndOver(void* /*unused*/) {
    while (InterlockedCompareExchange(&readerStops, 0, 0) == 0) {
        if (!replaceFileContents(kTarget, kOld.data(), kOld.size())) {
            InterlockedIncrement(&otherWriterLost);
        }
    }
    return 0;
}

// Replaces the file `count` times, alternating two records, while `other` runs beside; returns
// how many replaces failed, and counts those that went in place. The file ends with the last
// record written.
int replacesLostBeside(LPTHREAD_START_ROUTINE other, int count, int& inPlace) {
    readerStops = 0;
    HANDLE thread = CreateThread(nullptr, 0, other, nullptr, 0, nullptr);
    int lost = 0;
    inPlace = 0;
    for (int i = 0; i < count; ++i) {
        const std::vector<char>& bytes = i % 2 == 0 ? kOld : kNew;
        WriteOutcome outcome = writeFileContents(kTarget, bytes.data(), bytes.size());
        lost += outcome.written ? 0 : 1;
        inPlace += outcome.written && outcome.inPlace ? 1 : 0;
    }
    InterlockedExchange(&readerStops, 1);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return lost;
}

}  // namespace

int main(int argc, char** argv) {
    wrongExpectation = argc > 1 && std::strcmp(argv[1], "--wrong-expectation") == 0;
    // A folder of this run's own, so that runs side by side don't meet.
    char work[64];
    std::snprintf(work, sizeof work, "replace-check-%lu", GetCurrentProcessId());
    CreateDirectoryA(work, nullptr);
    SetCurrentDirectoryA(work);
    const std::string file = "Case.qnst";

    fresh();
    writeAll(kTarget, kOld);
    check("plain", replace(), {true, {file}, "in one step", "None 0, then None 0"});

    fresh();
    check("no file yet", replace(), {true, {file}});

    // A killed save's leftover in the first slot goes, and the slot is taken; a longer file in a
    // slot is no leftover and stays.
    fresh();
    writeAll(kTarget, kOld);
    writeAll(slotPath(0), pattern(0x70, 40));
    check("a leftover in the first slot", replace(), {true, {file}});
    fresh();
    writeAll(kTarget, kOld);
    writeAll(slotPath(0), pattern(0x70, 80));
    check("a whole record left in the first slot", replace(), {true, {file}});
    fresh();
    writeAll(kTarget, kOld);
    writeAll(slotPath(0), pattern(0x70, 81));
    check("more than a record in the first slot", replace(), {true, {file, "~Case.qn0"}});

    // A leftover that somebody has open is not removed from under them; one being deleted takes
    // its slot until it is gone.
    fresh();
    writeAll(kTarget, kOld);
    writeAll(slotPath(0), pattern(0x70, 40));
    HANDLE viewer = CreateFileA(slotPath(0).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    bool replacedBesideIt = replace();
    CloseHandle(viewer);
    check("a leftover somebody has open", replacedBesideIt, {true, {file, "~Case.qn0"}});
    fresh();
    writeAll(kTarget, kOld);
    writeAll(slotPath(0), pattern(0x70, 40));
    viewer = CreateFileA(slotPath(0).c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    DeleteFileA(slotPath(0).c_str());
    bool replaced = replace();
    CloseHandle(viewer);
    check("a slot whose file is being deleted", replaced, {true, {file}});

    // Every slot held by a writer at work: nowhere to write. One writer done: its slot is free.
    fresh();
    writeAll(kTarget, kOld);
    std::vector<HANDLE> writers;
    std::vector<std::string> all = {file};
    for (unsigned slot = 0; slot < kTemporarySlots; ++slot) {
        writers.push_back(holdAsWriter(slotPath(slot)));
        all.push_back(slotPath(slot).substr(sizeof kFolder));
    }
    check("every slot held by another writer", replace(),
          {true, all, "in place", "SlotsBusy 0, then None 0"});
    CloseHandle(writers.back());
    writers.pop_back();
    all.pop_back();
    check("every slot but the last held", replace(), {true, all, "in one step"});
    for (HANDLE writer : writers) {
        CloseHandle(writer);
    }

    // A reader holding the file open without sharing its deletion: it can't be replaced while
    // the reader holds it, so after a few tries it is written in place, as a plain write would
    // write it, and the writer's temporary file goes. A reader that shares no writing either
    // keeps it from being written at all.
    fresh();
    writeAll(kTarget, kOld);
    HANDLE reader = CreateFileA(kTarget, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    LARGE_INTEGER frequency;
    LARGE_INTEGER start;
    LARGE_INTEGER end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    bool replacedBesideReader = replace();
    QueryPerformanceCounter(&end);
    CloseHandle(reader);
    std::printf("        written in place after %.1f ms\n",
                static_cast<double>(end.QuadPart - start.QuadPart) * 1000.0 /
                    static_cast<double>(frequency.QuadPart));
    check("the file held open by a reader", replacedBesideReader,
          {true, {file}, "in place", "Replace 13, then None 0"});
    fresh();
    writeAll(kTarget, kOld);
    reader = CreateFileA(kTarget, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    bool replacedBesideJealousReader = replace();
    CloseHandle(reader);
    check("the file held open by a reader that shares no writing", replacedBesideJealousReader,
          {false, {file}, nullptr, "None 0, then Open 13"});

    // A reader that lets go within the moment the replace is tried again for: one step.
    fresh();
    writeAll(kTarget, kOld);
    reader = CreateFileA(kTarget, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE lettingGo = CreateThread(nullptr, 0, letGoOnceWritten, reader, 0, nullptr);
    bool replacedAfterReader = replace();
    WaitForSingleObject(lettingGo, INFINITE);
    CloseHandle(lettingGo);
    check("a reader that lets go of the file a moment later", replacedAfterReader,
          {true, {file}, "in one step", "None 0, then None 0"});

    // A folder that isn't there takes no file.
    fresh();
    check("no folder", replace("replace-check\\no-such-folder\\Case.qnst"),
          {false, {}, nullptr, "None 0, then Create 2"});

    // A reader opening the file again and again: every replace gets through.
    fresh();
    writeAll(kTarget, kOld);
    int inPlace = 0;
    int lost = replacesLostBeside(readOverAndOver, 1000, inPlace);
    std::printf("        %d of 1000 replaces lost beside a reader, %d written in place\n", lost,
                inPlace);
    check("a reader opening the file over and over", lost == 0, {true, {file}});

    // Two writers replacing the file at once: neither loses a replace.
    fresh();
    writeAll(kTarget, kOld);
    lost = replacesLostBeside(replaceOverAndOver, 1000, inPlace);
    std::printf(
        "        %d of 1000 replaces lost (%d written in place), and %ld of the other "
        "writer's, beside it\n",
        lost, inPlace, otherWriterLost);
    bool noneLost = lost == 0 && otherWriterLost == 0;
    writeAll(kTarget, kNew);
    check("two writers at once", noneLost, {true, {file}});

    fresh();
    writeAll(kTarget, kOld);
    SetFileAttributesA(kTarget, FILE_ATTRIBUTE_READONLY);
    check("the read-only mark", replace(), {false, {file}, nullptr, "None 0, then Open 13"});
    SetFileAttributesA(kTarget, FILE_ATTRIBUTE_NORMAL);

    fresh();
    writeAll(kTarget, kOld);
    std::string tooLong(5000, 'x');
    check("a path too long", replace(tooLong.c_str()), {false, {file}});

    // A program without standard input (the simulator has none) gets descriptor 0 from its first
    // open: it is a descriptor like any other.
    fresh();
    writeAll(kTarget, kOld);
    _close(0);
    check("no standard input", replace(), {true, {file}});

    fresh();
    RemoveDirectoryA(kFolder);
    SetCurrentDirectoryA("..");
    RemoveDirectoryA(work);
    std::printf("%d failed\n", failures);
    return failures == 0 ? 0 : 1;
}
