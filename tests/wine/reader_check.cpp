// Readers of a state file while a save is at work on it, under the Windows build: one thread saves
// the file over and over through the module's rewrite, alternating two records, while the main
// thread reads it with the restore's own read. No read may be refused or find no file, and each
// must give exactly one of the two records, whole.
//
//   reader_check [READS]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../writer_wait.h"
#include "own_folder.h"
#include "state_format/file_replace.h"
#include "state_format/record_file.h"

namespace {

// A folder of this run's own (see main), and the state file in it.
char folder[64];
char target[80];

char recordA[80];
char recordB[80];
volatile LONG stop = 0;
volatile LONG saves = 0;

DWORD WINAPI saveOverAndOver(void* /*unused*/) {
    for (LONG n = 0; InterlockedCompareExchange(&stop, 0, 0) == 0; ++n) {
        const char* record = n % 2 == 0 ? recordA : recordB;
        if (writeFileContents(target, record, sizeof recordA, kWriterWait).written) {
            InterlockedIncrement(&saves);
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    long reads = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 30000;
    for (int i = 0; i < 80; ++i) {
        recordA[i] = static_cast<char>(0x10 + i);
        recordB[i] = static_cast<char>(0x40 + i);
    }
    if (!makeFolderOfItsOwn("reader-check", folder)) {
        return 1;
    }
    std::snprintf(target, sizeof target, "%s\\Case.qnst", folder);
    writeFileContents(target, recordA, sizeof recordA, kWriterWait);
    HANDLE saver = CreateThread(nullptr, 0, saveOverAndOver, nullptr, 0, nullptr);
    long refused = 0;
    long absent = 0;
    long failed = 0;
    long otherSize = 0;
    long crossed = 0;
    for (long i = 0; i < reads; ++i) {
        char bytes[81];
        std::size_t count = 0;
        switch (readFileStart(target, bytes, sizeof bytes, count)) {
            case FileRead::Done:
                if (count != 80) {
                    ++otherSize;
                } else if (std::memcmp(bytes, recordA, 80) != 0 &&
                           std::memcmp(bytes, recordB, 80) != 0) {
                    ++crossed;
                }
                break;
            case FileRead::Absent:
                ++absent;
                break;
            case FileRead::Refused:
                ++refused;
                break;
            case FileRead::Failed:
                ++failed;
                break;
        }
    }
    InterlockedExchange(&stop, 1);
    WaitForSingleObject(saver, INFINITE);
    CloseHandle(saver);
    DeleteFileA(target);
    RemoveDirectoryA(folder);
    std::printf(
        "%ld reads beside %ld saves: %ld refused, %ld found no file, %ld failed part way, "
        "%ld of other than 80 bytes, %ld crossed\n",
        reads, saves, refused, absent, failed, otherSize, crossed);
    bool held = refused + absent + failed + otherSize + crossed == 0 && saves > 0;
    std::printf("%s\n", held ? "held" : "FAILED");
    return held ? 0 : 1;
}
