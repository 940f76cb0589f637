// The tables that save_calls.exe runs: the kernel32 calls of each kind of save, in order, with
// what the state file holds when each one fails; and what a full disk, or a failing disk, found at
// one call of the replace leaves and is said.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

// What is in the folder before the save.
enum class Start {
    File,                      // a state file of a record's length
    NoFile,                    // none yet
    FileAndLeftover,           // and a killed save's temporary file in the first slot
    ClosedFolder,              // a state file, in a folder that takes no new file
    LongerFileInClosedFolder,  // and the file is longer than a record
};

enum class Outcome {
    Kept,      // the file is as it was (or still not there)
    Written,   // the file holds the new record
    NewStart,  // the file begins with the new record and goes on with the old file's tail
};

// What is still beside the state file after a save whose one call failed.
enum Stays : unsigned {
    kNothing = 0,
    kLeftover = 1,   // the killed save's temporary file
    kLockFile = 2,   // `~Case.qn~`
    kSpentLock = 4,  // `~Case.qn!`
};

struct Call {
    std::string line;  // as the recorder notes it
    Outcome whenItFails;
    unsigned stays = kNothing;
};

struct SaveCase {
    const char* name;
    Start start;
    std::vector<Call> calls;  // every call of the save, in order, when nothing fails
    const char* told;         // what the undisturbed save is told, as `told` words it
};

std::vector<SaveCase> saveCases();

// A fault at one call of the replace, the `occurrence`th whose line begins with `call`, over a
// state file of `length` bytes.
struct DiskCase {
    const char* name;
    std::size_t length;
    const char* call;
    int occurrence;
    DWORD error;
    bool written;  // the file holds the new record (in place: `told` begins with the replace's
                   // step); otherwise it is kept whole
    const char* told;
};

extern const DiskCase kDiskCases[];
extern const std::size_t kDiskCaseCount;

// The restore's read against sharing refusals (save_calls_read.cpp).
void checkTheRestoresRead();
