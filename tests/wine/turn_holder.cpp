// A Windows writer held inside its turn at a state file, through the module's own rewrite: it
// reads the file, puts a temporary file of its own in the first slot (as its write would), says
// so by making FOLDER\held, waits for FOLDER\go (at most 20 s), then sets the record's `pod`
// field to VALUE and completes the rewrite. Exit 0 when the file then holds its record.
//
//   turn_holder FILE FOLDER VALUE
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "state_format/file_replace.h"
#include "state_format/temporary_names.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: turn_holder FILE FOLDER VALUE\n");
        return 2;
    }
    const char* file = argv[1];
    const std::string folder = argv[2];
    char record[80] = {};
    std::size_t count = 0;
    FileRewrite rewrite;
    if (beginRewrite(file, record, sizeof record, count, rewrite, 2000) != FileRead::Done ||
        count != sizeof record) {
        std::printf("turn_holder: no turn, or no 80-byte file to read\n");
        return 1;
    }
    char temporary[kPathCapacity];
    temporaryPath(rewrite.target, 0, temporary);
    HANDLE own = CreateFileA(temporary, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD wrote = 0;
    WriteFile(own, record, 40, &wrote, nullptr);
    CloseHandle(own);
    CloseHandle(CreateFileA((folder + "\\held").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    for (int waited = 0; waited < 20000; ++waited) {
        if (GetFileAttributesA((folder + "\\go").c_str()) != INVALID_FILE_ATTRIBUTES) {
            break;
        }
        Sleep(1);
    }
    short value = static_cast<short>(std::atoi(argv[3]));
    record[76] = static_cast<char>(value & 0xff);
    record[77] = static_cast<char>((value >> 8) & 0xff);
    WriteOutcome outcome = completeRewrite(rewrite, record, sizeof record);
    std::printf("turn_holder: %s\n", outcome.written ? "written" : "not written");
    return outcome.written ? 0 : 1;
}
