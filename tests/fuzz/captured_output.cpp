#include "captured_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz_check.h"

// Present in the sanitizers' runtime, under its name there; absent from a build without them.
extern "C" void __sanitizer_set_report_fd(void* fd)  // NOLINT(bugprone-reserved-identifier)
    __attribute__((weak));

namespace {

// A new, empty file in the temporary directory, open; its name in `path`.
int freshFile(const char* stem, std::vector<char>& path) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
    path.assign(pattern.begin(), pattern.end());
    path.push_back('\0');
    return mkstemp(path.data());
}

std::string readAndRemove(const char* path) {
    std::ifstream file(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    unlink(path);
    return text;
}

// The real standard error, for the sanitizers' reports, set once.
void keepReportsOnRealStandardError() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    if (__sanitizer_set_report_fd != nullptr) {
        int real = dup(2);
        FUZZ_CHECK(real >= 0, "can't keep standard error");
        // The runtime takes the descriptor in a pointer's place.
        __sanitizer_set_report_fd(reinterpret_cast<void*>(  // NOLINT(performance-no-int-to-ptr)
            static_cast<intptr_t>(real)));
    }
}

}  // namespace

Captured captureOutput(const std::function<int()>& call) {
    keepReportsOnRealStandardError();
    std::vector<char> outPath;
    std::vector<char> errPath;
    int outFile = freshFile("qn-fuzz-out", outPath);
    int errFile = freshFile("qn-fuzz-err", errPath);
    FUZZ_CHECK(outFile >= 0 && errFile >= 0, "can't make the output files");
    std::fflush(nullptr);
    int savedOut = dup(1);
    int savedErr = dup(2);
    dup2(outFile, 1);
    dup2(errFile, 2);
    int result = call();
    std::fflush(nullptr);
    dup2(savedOut, 1);
    dup2(savedErr, 2);
    close(savedOut);
    close(savedErr);
    close(outFile);
    close(errFile);
    return {result, readAndRemove(outPath.data()), readAndRemove(errPath.data())};
}
