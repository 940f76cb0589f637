#include "save_calls_cases.h"

#include <initializer_list>

#include "state_format/temporary_names.h"

namespace {

constexpr Outcome K = Outcome::Kept;
constexpr Outcome W = Outcome::Written;
constexpr Outcome N = Outcome::NewStart;

std::vector<Call> joined(std::initializer_list<std::vector<Call>> parts) {
    std::vector<Call> all;
    for (const std::vector<Call>& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// The turn taken on the file at `name`: opened (the lock file made where there is none), its byte
// locked, and seen to be the file still at its name and a disk file. A file that can't be looked
// at is opened and locked anew; one that can't be locked, because the locks themselves fail, leaves
// the writer without a turn, and so without a sweep of the slots. A lock file that can't be opened,
// or that is no disk file, sends the writer to lock the state file itself; one that is no disk
// file is no writer's to remove, and stays.
std::vector<Call> turnOn(const std::string& name, const std::string& access,
                         const std::string& disposition, unsigned staysWithoutTurn) {
    bool lockFile = name == "~Case.qn~";
    return {{"CreateFileA " + name + " " + access + " share RWD " + disposition + " reparse", W},
            {"LockFileEx " + name + " exclusive,now 0x7fffffff+1", W, staysWithoutTurn},
            {"GetFileInformationByHandle " + name, W},
            {"CreateFileA " + name + " ATTRIBUTES share RWD OPEN_EXISTING reparse", W},
            {"GetFileInformationByHandle " + name, W},
            {"CloseHandle " + name, W},
            {"GetFileType " + name, W, lockFile ? kLockFile : kNothing}};
}

std::vector<Call> turnOnTheLockFile(unsigned staysWithoutTurn = kNothing) {
    return turnOn("~Case.qn~", "RW+DELETE", "OPEN_ALWAYS", staysWithoutTurn);
}

// A folder that takes no new file refuses the lock file: the state file itself is locked.
std::vector<Call> turnOnTheFileItself() {
    return joined({{{"CreateFileA ~Case.qn~ RW+DELETE share RWD OPEN_ALWAYS reparse", W},
                    {"GetFileAttributesA ~Case.qn~", W}},
                   turnOn("Case.qnst", "RW", "OPEN_EXISTING", kNothing)});
}

// The old record read. A file that can't be opened, is no disk file or can't be read is refused,
// before the sweep; a length that can't be told counts as none.
std::vector<Call> readTheRecord(unsigned staysWhenRefused = kNothing) {
    return {{"GetFileAttributesA Case.qnst", W},
            {"CreateFileA Case.qnst RW share RWD OPEN_EXISTING", K, staysWhenRefused},
            {"GetFileType Case.qnst", K, staysWhenRefused},
            {"GetFileSizeEx Case.qnst", W},
            {"ReadFile Case.qnst 80", K, staysWhenRefused},
            {"CloseHandle Case.qnst", W}};
}

std::string slotName(unsigned slot) {
    const char* characters = "0123456789abcdefghijklmnopqrstuvwxyz";
    return std::string("~Case.qn") + characters[slot];
}

// The turn's sweep of the slots from `first` on, each looked at by its name, and after them of the
// spent lock file's name; a look that fails leaves that name as it is.
std::vector<Call> sweep(unsigned first = 0) {
    std::vector<Call> looks;
    for (unsigned slot = first; slot < kTemporarySlots; ++slot) {
        looks.push_back({"GetFileAttributesExA " + slotName(slot), W});
    }
    looks.push_back({"GetFileAttributesExA ~Case.qn!", W});
    return looks;
}

// The temporary file made in the first slot, written, flushed to disk, closed, and renamed over the
// file, the rename itself written through. A temporary file that can't be made or can't replace
// the file leaves an existing one to be written in place; a write or a flush that fails (not for a
// full disk) leaves it as it was. Either way the temporary file goes.
std::vector<Call> replace(Outcome inPlace) {
    return {{"CreateFileA ~Case.qn0 W share RWD CREATE_NEW", inPlace},
            {"WriteFile ~Case.qn0 80", K},
            {"FlushFileBuffers ~Case.qn0", K},
            {"CloseHandle ~Case.qn0", W},
            {"MoveFileExA ~Case.qn0 Case.qnst REPLACE_EXISTING|WRITE_THROUGH", inPlace}};
}

// The turn's end: the lock file renamed to the spent lock file's name while it is held, which
// takes its name at once, then let go, then removed. A rename that fails removes the lock file
// instead, which Windows does once it is let go.
const std::vector<Call> kTurnEnds = {{"MoveFileExA ~Case.qn~ ~Case.qn! REPLACE_EXISTING", W},
                                     {"CloseHandle ~Case.qn~", W},
                                     {"DeleteFileA ~Case.qn!", W, kSpentLock}};

// In place: the file opened as it is, the bytes over its start, what lies past them cut off, all
// flushed. Once the first byte is there the file holds the new record's start.
std::vector<Call> writeInPlace(bool longer) {
    std::vector<Call> calls = {{"CreateFileA Case.qnst W share RWD OPEN_EXISTING", K},
                               {"WriteFile Case.qnst 80", K},
                               {"GetFileSizeEx Case.qnst", longer ? N : W}};
    if (longer) {
        calls.push_back({"SetEndOfFile Case.qnst", N});
    }
    calls.push_back({"FlushFileBuffers Case.qnst", W});
    calls.push_back({"CloseHandle Case.qnst", W});
    return calls;
}

// The folder refuses the temporary file where nothing is at its name: that is its refusal, the
// same in every slot, not a slot taken. A look at the name that fails counts the slot as taken,
// and the next one is tried.
const std::vector<Call> kRefusedSlot = {{"CreateFileA ~Case.qn0 W share RWD CREATE_NEW", W},
                                        {"GetFileAttributesA ~Case.qn0", W}};

}  // namespace

std::vector<SaveCase> saveCases() {
    return {
        {"over a file", Start::File,
         joined({turnOnTheLockFile(), readTheRecord(), sweep(), replace(W), kTurnEnds}),
         "None 0, then None 0, there"},
        // A fresh record: nothing to read, nothing to write in place.
        {"no file yet", Start::NoFile,
         joined({turnOnTheLockFile(),
                 {{"GetFileAttributesA Case.qnst", W},
                  {"CreateFileA Case.qnst RW share RWD OPEN_EXISTING", K}},
                 sweep(),
                 replace(K),
                 kTurnEnds}),
         "None 0, then None 0"},
        // The sweep removes the leftover; whatever keeps it from going (no turn, no sweep, a look
        // or a removal that fails) sends the save to the next slot.
        {"over a leftover", Start::FileAndLeftover,
         joined({turnOnTheLockFile(kLeftover),
                 readTheRecord(kLeftover),
                 {{"GetFileAttributesExA ~Case.qn0", W, kLeftover},
                  {"DeleteFileA ~Case.qn0", W, kLeftover}},
                 sweep(1),
                 replace(W),
                 kTurnEnds}),
         "None 0, then None 0, there"},
        {"in a folder that takes no new file", Start::ClosedFolder,
         joined({turnOnTheFileItself(),
                 readTheRecord(),
                 sweep(),
                 kRefusedSlot,
                 writeInPlace(false),
                 {{"CloseHandle Case.qnst", W}}}),
         "Create 13, then None 0, there"},
        {"over a longer file in a folder that takes no new file", Start::LongerFileInClosedFolder,
         joined({turnOnTheFileItself(),
                 readTheRecord(),
                 sweep(),
                 kRefusedSlot,
                 writeInPlace(true),
                 {{"CloseHandle Case.qnst", W}}}),
         "Create 13, then None 0, there"},
    };
}

// A full disk is a refusal of the replace, whichever call finds it out: a file of a record's length
// takes the record in place, with nothing more asked of the disk; a shorter one stays whole. A disk
// in trouble otherwise keeps the file whole.
const DiskCase kDiskCases[] = {
    {"no room for the temporary file's bytes", 80, "WriteFile ~Case.qn0", 1, ERROR_DISK_FULL, true,
     "Write 28, then None 0, there"},
    {"no room for its flush", 80, "FlushFileBuffers ~Case.qn0", 1, ERROR_DISK_FULL, true,
     "Flush 28, then None 0, there"},
    {"no room for the temporary file", 80, "CreateFileA ~Case.qn0", 1, ERROR_DISK_FULL, true,
     "Create 28, then None 0, there"},
    {"no room for the new name", 80, "MoveFileExA ~Case.qn0", 1, ERROR_DISK_FULL, true,
     "Replace 28, then None 0, there"},
    {"the handle's disk full at the write", 80, "WriteFile ~Case.qn0", 1, ERROR_HANDLE_DISK_FULL,
     true, "Write 28, then None 0, there"},
    {"the quota full at the flush", 80, "FlushFileBuffers ~Case.qn0", 1, 1295, true,
     "Flush 28, then None 0, there"},
    {"a shorter file, no room for the bytes", 40, "WriteFile ~Case.qn0", 1, ERROR_DISK_FULL, false,
     "None 0, then Write 28, there"},
    {"a shorter file, no room for the flush", 40, "FlushFileBuffers ~Case.qn0", 1, ERROR_DISK_FULL,
     false, "None 0, then Flush 28, there"},
    {"a shorter file, no room for the temporary file", 40, "CreateFileA ~Case.qn0", 1,
     ERROR_DISK_FULL, false, "None 0, then Create 28, there"},
    {"a shorter file, no room for the new name", 40, "MoveFileExA ~Case.qn0", 1, ERROR_DISK_FULL,
     false, "None 0, then Replace 28, there"},
    {"the device fails the temporary file's write", 80, "WriteFile ~Case.qn0", 1, ERROR_IO_DEVICE,
     false, "None 0, then Write 5, there"},
    {"the device fails its flush", 80, "FlushFileBuffers ~Case.qn0", 1, ERROR_IO_DEVICE, false,
     "None 0, then Flush 5, there"},
    {"a CRC error at the write", 80, "WriteFile ~Case.qn0", 1, ERROR_CRC, false,
     "None 0, then Write 5, there"},
};

const std::size_t kDiskCaseCount = sizeof kDiskCases / sizeof kDiskCases[0];
