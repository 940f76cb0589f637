/*
 * Stands between the code under test and kernel32: a recorded function describes its call as a
 * line of text and passes it on to the real function, unless failsNow or the closed folder makes
 * it fail. failsNow keeps the log, whose length numbers the calls, and runs the check's action.
 * The map of open handles, filled by recordedCreateFileA and emptied by recordedCloseHandle, gives
 * calls on a handle a file name to show. The macro has to be defined before save_calls_shim.h is
 * included, or the calls to the real functions here would be renamed into calls to the recorded
 * ones.
 */
#define QN_SAVE_CALLS_RECORDER
#include "save_calls_recorder.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "save_calls_shim.h"

Recorder recorder;

namespace {

// What each open handle opened.
std::map<HANDLE, std::string> opened;

// Gives what follows the last backslash, slash or colon: "C:\a\b.txt" gives "b.txt", and a path
// that ends in a separator gives an empty string.
std::string lastComponent(const char* path) {
    const char* name = path;
    for (const char* c = path; *c != '\0'; ++c) {
        if (*c == '\\' || *c == '/' || *c == ':') {
            name = c + 1;
        }
    }
    return name;
}

// Looks up with find, not [], since [] would add an entry for an unknown handle and
// handlesLeftOpen would then report it.
std::string nameOf(HANDLE handle) {
    auto found = opened.find(handle);
    return found == opened.end() ? std::string("?") : found->second;
}

// Reading, writing and deletion together give "RW+DELETE"; bits not tested here leave no trace,
// and "-" stands for none of the four.
std::string accessOf(DWORD access) {
    std::string words;
    words += (access & GENERIC_READ) != 0 ? "R" : "";
    words += (access & GENERIC_WRITE) != 0 ? "W" : "";
    words += (access & DELETE) != 0 ? "+DELETE" : "";
    words += (access & FILE_READ_ATTRIBUTES) != 0 ? "ATTRIBUTES" : "";
    return words.empty() ? "-" : words;
}

std::string shareOf(DWORD share) {
    std::string letters;
    letters += (share & FILE_SHARE_READ) != 0 ? "R" : "";
    letters += (share & FILE_SHARE_WRITE) != 0 ? "W" : "";
    letters += (share & FILE_SHARE_DELETE) != 0 ? "D" : "";
    return letters.empty() ? "-" : letters;
}

const char* dispositionOf(DWORD disposition) {
    switch (disposition) {
        case CREATE_NEW:
            return "CREATE_NEW";
        case CREATE_ALWAYS:
            return "CREATE_ALWAYS";
        case OPEN_EXISTING:
            return "OPEN_EXISTING";
        case OPEN_ALWAYS:
            return "OPEN_ALWAYS";
        case TRUNCATE_EXISTING:
            return "TRUNCATE_EXISTING";
        default:
            return "?";
    }
}

// Flags other than the two named are lumped together as OTHER, so an unexpected one still shows in
// the line.
std::string moveFlagsOf(DWORD flags) {
    std::string words;
    auto add = [&words](const char* word) {
        words += (words.empty() ? "" : "|") + std::string(word);
    };
    if ((flags & MOVEFILE_REPLACE_EXISTING) != 0) {
        add("REPLACE_EXISTING");
    }
    if ((flags & MOVEFILE_WRITE_THROUGH) != 0) {
        add("WRITE_THROUGH");
    }
    if ((flags & ~(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) != 0) {
        add("OTHER");
    }
    return words.empty() ? "0" : words;
}

// Notes the call; true when it is the one to fail, with the failure's reason set.
bool failsNow(const std::string& line) {
    // Calls made while not recording are not counted, so they don't shift the numbers that failAt
    // and actAt refer to.
    if (!recorder.recording) {
        return false;
    }
    // Noted before the comparisons, so the log's size is this call's own number, from 1, and a
    // call made to fail is in the log too.
    recorder.calls.push_back(line);
    // Recording is off during the action, so recorded calls it makes are neither counted nor
    // failed. The action may set actAt to a later number to run again, and the failure checks
    // below see whatever it changed.
    if (recorder.calls.size() == recorder.actAt && recorder.action) {
        recorder.recording = false;
        recorder.action();
        recorder.recording = true;
    }
    // Tested before failAt, so alsoError wins if both name the same call. rfind at position 0 is a
    // prefix test; an empty prefix would match every line, hence the check for empty.
    if (recorder.calls.size() == recorder.alsoFailAt ||
        (!recorder.failEach.empty() && line.rfind(recorder.failEach, 0) == 0)) {
        SetLastError(recorder.alsoError);
        return true;
    }
    if (recorder.calls.size() != recorder.failAt) {
        return false;
    }
    SetLastError(recorder.error);
    return true;
}

// Any other failure, such as access denied, counts as something being there. The look goes to the
// real function, so it isn't logged.
bool nothingAt(const char* path) {
    return GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES &&
           (GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND);
}

// The closed folder's refusal of a change of its names.
bool refusedByTheFolder() {
    if (!recorder.recording || !recorder.closedFolder) {
        return false;
    }
    SetLastError(ERROR_ACCESS_DENIED);
    return true;
}

}  // namespace

// Listed in the order of the handle values, not of opening. Resetting the recorder doesn't clear
// the map, so a handle left open by one check still shows in the next.
std::vector<std::string> handlesLeftOpen() {
    std::vector<std::string> names;
    for (const auto& entry : opened) {
        names.push_back(entry.second);
    }
    return names;
}

HANDLE recordedCreateFileA(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                           DWORD disposition, DWORD flags, HANDLE pattern) {
    std::string name = lastComponent(path);
    std::string line = "CreateFileA " + name + " " + accessOf(access) + " share " + shareOf(share) +
                       " " + dispositionOf(disposition) +
                       ((flags & FILE_FLAG_OPEN_REPARSE_POINT) != 0 ? " reparse" : "");
    if (failsNow(line)) {
        return INVALID_HANDLE_VALUE;
    }
    bool creates =
        disposition == CREATE_NEW || disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
    // refusedByTheFolder comes last because nothingAt changes the last error, and the caller must
    // find ERROR_ACCESS_DENIED.
    if (creates && nothingAt(path) && refusedByTheFolder()) {
        return INVALID_HANDLE_VALUE;
    }
    HANDLE file = CreateFileA(path, access, share, security, disposition, flags, pattern);
    if (file != INVALID_HANDLE_VALUE) {
        // Kept even while not recording, so a handle opened earlier has its name once recording
        // starts.
        opened[file] = name;
    }
    return file;
}

BOOL recordedWriteFile(HANDLE file, LPCVOID bytes, DWORD size, LPDWORD written, LPOVERLAPPED at) {
    if (failsNow("WriteFile " + nameOf(file) + " " + std::to_string(size))) {
        *written = 0;
        return FALSE;
    }
    return WriteFile(file, bytes, size, written, at);
}

BOOL recordedReadFile(HANDLE file, LPVOID bytes, DWORD size, LPDWORD got, LPOVERLAPPED at) {
    if (failsNow("ReadFile " + nameOf(file) + " " + std::to_string(size))) {
        *got = 0;
        return FALSE;
    }
    // Cut only after the line was noted, so the log shows the size asked for: with a limit of 7, a
    // request for 80 is logged as 80 and reads at most 7.
    if (recorder.recording && recorder.readLimit > 0 && size > recorder.readLimit) {
        size = recorder.readLimit;
    }
    return ReadFile(file, bytes, size, got, at);
}

BOOL recordedFlushFileBuffers(HANDLE file) {
    return failsNow("FlushFileBuffers " + nameOf(file)) ? FALSE : FlushFileBuffers(file);
}

// A close that fails has still let go of the handle: nothing the module does after it depends on
// the handle's staying open.
BOOL recordedCloseHandle(HANDLE handle) {
    bool fails = failsNow("CloseHandle " + nameOf(handle));
    // Saved because the real close below may overwrite the error that failsNow set.
    DWORD error = GetLastError();
    opened.erase(handle);
    BOOL closed = CloseHandle(handle);
    SetLastError(error);
    return fails ? FALSE : closed;
}

BOOL recordedMoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) {
    // failsNow runs first, so a rename the closed folder refuses is still logged and counted.
    if (failsNow("MoveFileExA " + lastComponent(from) + " " + lastComponent(to) + " " +
                 moveFlagsOf(flags)) ||
        refusedByTheFolder()) {
        return FALSE;
    }
    return MoveFileExA(from, to, flags);
}

BOOL recordedDeleteFileA(LPCSTR path) {
    if (failsNow("DeleteFileA " + lastComponent(path)) || refusedByTheFolder()) {
        return FALSE;
    }
    return DeleteFileA(path);
}

DWORD recordedGetFileAttributesA(LPCSTR path) {
    return failsNow("GetFileAttributesA " + lastComponent(path)) ? INVALID_FILE_ATTRIBUTES
                                                                 : GetFileAttributesA(path);
}

BOOL recordedGetFileAttributesExA(LPCSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID data) {
    return failsNow("GetFileAttributesExA " + lastComponent(path))
               ? FALSE
               : GetFileAttributesExA(path, level, data);
}

DWORD recordedGetFileType(HANDLE file) {
    // FILE_TYPE_UNKNOWN is also how the real function reports failure, with the reason in the last
    // error.
    return failsNow("GetFileType " + nameOf(file)) ? FILE_TYPE_UNKNOWN : GetFileType(file);
}

BOOL recordedGetFileSizeEx(HANDLE file, PLARGE_INTEGER size) {
    return failsNow("GetFileSizeEx " + nameOf(file)) ? FALSE : GetFileSizeEx(file, size);
}

// When made to fail, the real function isn't called, so the file keeps its length.
BOOL recordedSetEndOfFile(HANDLE file) {
    return failsNow("SetEndOfFile " + nameOf(file)) ? FALSE : SetEndOfFile(file);
}

BOOL recordedLockFileEx(HANDLE file, DWORD flags, DWORD reserved, DWORD low, DWORD high,
                        LPOVERLAPPED at) {
    // An exclusive lock of 1 byte at offset 16 that doesn't wait reads "exclusive,now 0x10+1".
    // Only the low halves of offset and length are shown, and `at` is read even when not
    // recording, so it can't be null.
    char range[64];
    std::snprintf(range, sizeof range, "%s%s 0x%lx+%lu",
                  (flags & LOCKFILE_EXCLUSIVE_LOCK) != 0 ? "exclusive" : "shared",
                  (flags & LOCKFILE_FAIL_IMMEDIATELY) != 0 ? ",now" : "", at->Offset, low);
    if (failsNow("LockFileEx " + nameOf(file) + " " + range)) {
        return FALSE;
    }
    return LockFileEx(file, flags, reserved, low, high, at);
}

BOOL recordedGetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information) {
    return failsNow("GetFileInformationByHandle " + nameOf(file))
               ? FALSE
               : GetFileInformationByHandle(file, information);
}
