#include "replace_check_others.h"

#include <string>

#include "../writer_wait.h"
#include "replace_check_support.h"
#include "state_format/file_replace.h"
#include "state_format/record_file.h"

// Another program reading the state file over and over, as `qnst show` run in a loop does: each
// time it holds the file open for a moment, through the restore's own read, which shares
// everything with the writer.
volatile LONG readerStops = 0;
DWORD WINAPI readOverAndOver(void* /*unused*/) {
    while (InterlockedCompareExchange(&readerStops, 0, 0) == 0) {
        char record[80];
        std::size_t count = 0;
        readFileStart(kTarget, record, sizeof record, count);
    }
    return 0;
}

namespace {

// A reader holding the file that lets go of it a moment later: a moment after the writer has
// written its temporary file (while the writer tries again to replace the file), or a moment
// after it starts (while the writer tries again to open the file). One that narrows stops sharing
// writing once the temporary file is whole, and lets go a moment after the writer has given up
// the replace (its temporary file gone), while the writer tries again to open the file for the
// write in place. The save starts once the reader's thread runs, so that a thread slow to start
// never makes the reader late.
struct LetGo {
    HANDLE reader;
    bool onceWritten;
    bool narrows;
    HANDLE running;
};

bool within(const LARGE_INTEGER& start, const LARGE_INTEGER& frequency, long microseconds) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return (now.QuadPart - start.QuadPart) * 1000000 < microseconds * frequency.QuadPart;
}

bool whole(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    return GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) != 0 &&
           data.nFileSizeLow == 80;
}

DWORD WINAPI letGoAMomentLater(void* argument) {
    LetGo& letGo = *static_cast<LetGo*>(argument);
    const std::string temporary = slotPath(0);
    LARGE_INTEGER frequency;
    LARGE_INTEGER start;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    SetEvent(letGo.running);
    while (letGo.onceWritten && !whole(temporary) && within(start, frequency, 5000000)) {
    }
    if (letGo.narrows) {
        HANDLE narrower = CreateFileA(kTarget, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        CloseHandle(letGo.reader);
        letGo.reader = narrower;
        while (GetFileAttributesA(temporary.c_str()) != INVALID_FILE_ATTRIBUTES &&
               within(start, frequency, 5000000)) {
        }
    }
    QueryPerformanceCounter(&start);
    while (within(start, frequency, 1000)) {
    }
    CloseHandle(letGo.reader);
    return 0;
}

}  // namespace

int triesForFive(Reader reader, bool inOneStep) {
    int written = 0;
    int time = 0;
    while (written < 5 && time < kMostTries) {
        ++time;
        fresh();
        writeAll(kTarget, kOld);
        DWORD share = reader == Reader::SharesNoWriting ? FILE_SHARE_READ
                                                        : FILE_SHARE_READ | FILE_SHARE_WRITE;
        LetGo letGo{CreateFileA(kTarget, GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr),
                    reader != Reader::SharesNoWriting, reader == Reader::Narrows,
                    CreateEventA(nullptr, TRUE, FALSE, nullptr)};
        HANDLE lettingGo = CreateThread(nullptr, 0, letGoAMomentLater, &letGo, 0, nullptr);
        WaitForSingleObject(letGo.running, INFINITE);
        WriteOutcome outcome = writeFileContents(kTarget, kNew.data(), kNew.size(), kWriterWait);
        WaitForSingleObject(lettingGo, INFINITE);
        CloseHandle(lettingGo);
        CloseHandle(letGo.running);
        written += outcome.written && outcome.inPlace != inOneStep && readAll(kTarget) == kNew;
    }
    return written < 5 ? kMostTries + 1 : time;
}

// Another writer replacing the same file over and over, counting the replaces it lost.
volatile LONG otherWriterLost = 0;
DWORD WINAPI replaceOverAndOver(void* /*unused*/) {
    while (InterlockedCompareExchange(&readerStops, 0, 0) == 0) {
        if (!replaceFileContents(kTarget, kOld.data(), kOld.size(), kWriterWait)) {
            InterlockedIncrement(&otherWriterLost);
        }
    }
    return 0;
}

int replacesLostBeside(LPTHREAD_START_ROUTINE other, int count, int& inPlace) {
    readerStops = 0;
    HANDLE thread = CreateThread(nullptr, 0, other, nullptr, 0, nullptr);
    int lost = 0;
    inPlace = 0;
    for (int i = 0; i < count; ++i) {
        const std::vector<char>& bytes = i % 2 == 0 ? kOld : kNew;
        WriteOutcome outcome = writeFileContents(kTarget, bytes.data(), bytes.size(), kWriterWait);
        lost += outcome.written ? 0 : 1;
        inPlace += outcome.written && outcome.inPlace ? 1 : 0;
    }
    InterlockedExchange(&readerStops, 1);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return lost;
}
