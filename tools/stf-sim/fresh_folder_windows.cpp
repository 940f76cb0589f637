#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/stf-sim/exit_codes.h"
#include "tools/stf-sim/fresh_folder.h"
#include "tools/stf-sim/play.h"

namespace fs = std::filesystem;

namespace {

// The run in a fresh folder is a second stf-sim process, told its folder by this variable. This
// one only waits and removes the folder, so that neither a console Ctrl-C nor the host's fatal
// stop inside the run can leave the folder behind.
const char kRunFolderVariable[] = "QN_STF_SIM_RUN_FOLDER";
constexpr int kInterrupted = 130;  // as a shell reports SIGINT

std::atomic<HANDLE> theRun{nullptr};
std::atomic<bool> interrupted{false};

// In the run: ends it at once. The default would exit the process from this thread while the
// main thread is still inside the module and the trace, running destructors under its feet.
BOOL WINAPI endTheRun(DWORD /*event*/) {
    TerminateProcess(GetCurrentProcess(), kInterrupted);
    return TRUE;
}

// In the waiting process: ends the run, whether or not the event reached it too, and stays to
// remove the folder. On a closing console Windows ends this process when the handler returns,
// so it gives the main thread that time.
BOOL WINAPI outlastTheRun(DWORD event) {
    interrupted = true;
    if (HANDLE run = theRun.load()) {
        TerminateProcess(run, kInterrupted);
    }
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
        Sleep(3000);
    }
    return TRUE;
}

}  // namespace

int playInFreshFolder(const Options& options, const std::vector<ScenarioLine>& lines) {
    if (const char* folder = std::getenv(kRunFolderVariable)) {
        SetConsoleCtrlHandler(endTheRun, TRUE);
        return playIn(folder, options, lines);
    }
    fs::path folder = freshFolder();
    if (folder.empty()) {
        std::fprintf(stderr, "stf-sim: can't make a temporary folder\n");
        return kWrong;
    }
    SetEnvironmentVariableA(kRunFolderVariable, folder.string().c_str());
    SetConsoleCtrlHandler(outlastTheRun, TRUE);
    std::fflush(stdout);
    std::string commandLine = GetCommandLineA();
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::fprintf(stderr, "stf-sim: can't start the run (error %lu)\n", GetLastError());
        removeFolder(folder);
        return kWrong;
    }
    CloseHandle(process.hThread);
    theRun = process.hProcess;
    if (interrupted) {
        TerminateProcess(process.hProcess, kInterrupted);
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = kWrong;
    GetExitCodeProcess(process.hProcess, &code);
    removeFolder(folder);
    return interrupted ? kInterrupted : static_cast<int>(code);
}
