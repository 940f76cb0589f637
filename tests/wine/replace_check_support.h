// The replace check's world: its folder and state file, the records it writes, and how a case is
// checked and said.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "state_format/file_replace.h"

inline constexpr char kFolder[] = "replace-check";
inline constexpr char kTarget[] = "replace-check\\Case.qnst";
extern int failures;
extern bool wrongExpectation;

std::vector<char> pattern(char first, std::size_t size = 80);
extern const std::vector<char> kOld;
extern const std::vector<char> kNew;

std::vector<char> readAll(const std::string& path);
void writeAll(const std::string& path, const std::vector<char>& bytes);
std::vector<std::string> folderNames();
std::string slotPath(unsigned slot);

// Another writer's turn at the check's state file: its lock file opened and locked as a writer
// at work holds it. Over when the handle is closed.
HANDLE holdTheTurn();

// How long `work` took, in milliseconds.
template <typename Work>
double millisecondsOf(Work work) {
    LARGE_INTEGER frequency;
    LARGE_INTEGER start;
    LARGE_INTEGER end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    work();
    QueryPerformanceCounter(&end);
    return static_cast<double>(end.QuadPart - start.QuadPart) * 1000.0 /
           static_cast<double>(frequency.QuadPart);
}

// The folder empty again.
void fresh();

// The check's end: its folders removed (`work`, the folder of its own it runs in), the count of
// failed cases printed; the exit code.
int finish(const char* work);

struct Expected {
    bool replaced;
    std::vector<std::string> names;  // the folder afterwards, in the order Wine lists them
    const char* how = nullptr;       // "in one step" or "in place", when it matters
    const char* said = nullptr;      // what the writer was told, as `told` words it
};

// "REPLACE-STEP ERRNO, then STEP ERRNO", with "touched" when the file may hold part of the bytes
// and "there" when something was at the path.
std::string told(const WriteOutcome& outcome);

// A case of the replace: what it claimed, what the folder and the file hold, how the file was
// written, what the writer was told and whether it left a handle open, against what was expected.
// One line, ok or FAILED.
void check(const char* name, bool replaced, const Expected& expected);

// A check of its own, beside the replace's.
void expectThat(const char* name, bool held, const std::string& found);

// Writes the new record to `path`, noting how and what it was told for `check`.
bool replace(const char* path = kTarget);
