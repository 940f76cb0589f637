// stf-sim: runs the gauge module through a scenario in the stand-in simulator and shows what it
// did.
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "tools/stf-sim/command_line.h"
#include "tools/stf-sim/exit_codes.h"
#include "tools/stf-sim/scenario_runner.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#endif

namespace fs = std::filesystem;

namespace {

fs::path freshFolder() {
    std::error_code failed;
    fs::path temporary = fs::temp_directory_path(failed);
    if (failed) {
        return {};
    }
    // Absolute, because the run changes into it and whoever removes it may not.
    temporary = fs::absolute(temporary, failed);
    std::random_device seed;
    for (int attempt = 0; attempt < 100 && !failed; ++attempt) {
        fs::path folder = temporary / ("stf-sim-" + std::to_string(seed()));
        if (fs::create_directory(folder, failed)) {
            return folder;
        }
    }
    return {};
}

// Plays the scenario with `folder` as the simulator's working directory; the exit code.
int playIn(const fs::path& folder, const Options& options, const std::vector<ScenarioLine>& lines) {
    std::error_code failed;
    fs::path previous = fs::current_path(failed);
    fs::current_path(folder, failed);
    if (failed) {
        std::fprintf(stderr, "stf-sim: can't work in %s: %s\n", folder.string().c_str(),
                     failed.message().c_str());
        return kWrong;
    }
    std::cout << "stf-sim: " << options.scenario << "\n  module " << options.modulePath
              << "\n  workdir " << folder.string() << "\n\n"
              << std::flush;  // where the files are, before a long run
    bool carriedOut = false;
    int expectations = 0;
    int failures = 0;
    {
        ScenarioRunner runner(options.modulePath, std::cout);
        carriedOut = runner.run(lines);
        expectations = runner.expectations();
        failures = runner.failures();
    }
    fs::current_path(previous, failed);
    std::cout << "\n"
              << expectations << " expectations: " << expectations - failures << " held, "
              << failures << " failed\n";
    if (!carriedOut) {
        std::cout.flush();
        std::cerr << "stf-sim: the scenario stopped at an error\n";
        return kWrong;
    }
    return options.check && failures > 0 ? kUnmet : kRan;
}

void removeFolder(const fs::path& folder) {
    std::error_code failed;
    fs::remove_all(folder, failed);
    if (failed) {
        std::fprintf(stderr, "stf-sim: can't remove %s: %s\n", folder.string().c_str(),
                     failed.message().c_str());
    }
}

#if defined(_WIN32)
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
#else
// The run in a fresh folder is a child process; this one waits, with the stopping signals
// blocked and taken in one place, so that whatever ends the run (its end, the host's fatal stop,
// a crash, a signal to either process) the folder is removed, and no signal handler has to do
// anything that isn't async-signal-safe.
const int kStoppingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void noteChild(int /*signal*/) {}

int playInFreshFolder(const Options& options, const std::vector<ScenarioLine>& lines) {
    sigset_t waited;
    sigemptyset(&waited);
    for (int stopping : kStoppingSignals) {
        // One that was ignored when stf-sim started (nohup, a background job) stays ignored.
        struct sigaction current {};
        if (sigaction(stopping, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
            sigaddset(&waited, stopping);
        }
    }
    sigaddset(&waited, SIGCHLD);
    // A handler, not the default, so that a blocked SIGCHLD stays pending until it is waited for.
    struct sigaction childAction {};
    childAction.sa_handler = noteChild;
    sigemptyset(&childAction.sa_mask);
    sigaction(SIGCHLD, &childAction, nullptr);
    sigset_t before;
    sigprocmask(SIG_BLOCK, &waited, &before);
    // Made only now, so that no signal can come between its making and the wait.
    fs::path folder = freshFolder();
    if (folder.empty()) {
        std::fprintf(stderr, "stf-sim: can't make a temporary folder\n");
        sigprocmask(SIG_SETMASK, &before, nullptr);
        return kWrong;
    }

    std::fflush(stdout);
    std::cout.flush();
    pid_t child = fork();
    if (child < 0) {
        std::fprintf(stderr, "stf-sim: can't start the run: %s\n", std::strerror(errno));
        removeFolder(folder);
        return kWrong;
    }
    if (child == 0) {
        std::signal(SIGCHLD, SIG_DFL);
        sigprocmask(SIG_SETMASK, &before, nullptr);
        int code = kWrong;
        try {
            code = playIn(folder, options, lines);
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "stf-sim: %s\n", failure.what());
        } catch (...) {
            std::fprintf(stderr, "stf-sim: an unknown failure\n");
        }
        std::cout.flush();
        std::fflush(nullptr);
        _exit(code);
    }

    int stoppedBy = 0;
    int status = 0;
    for (;;) {
        int waitedFor = sigwaitinfo(&waited, nullptr);
        if (waitedFor > 0 && waitedFor != SIGCHLD) {
            stoppedBy = waitedFor;
            kill(child, waitedFor);
        }
        pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child || (ended < 0 && errno == ECHILD)) {
            break;
        }
    }
    removeFolder(folder);
    std::fflush(nullptr);
    if (stoppedBy != 0) {
        // Ends as the signal would have ended it, so that a shell loop or make stops too.
        std::signal(stoppedBy, SIG_DFL);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, stoppedBy);
        sigprocmask(SIG_UNBLOCK, &only, nullptr);
        raise(stoppedBy);
        return 128 + stoppedBy;
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    // A closed pipe (stf-sim ... | head) is no crash worth a message.
    if (WIFSIGNALED(status) && WTERMSIG(status) != SIGPIPE) {
        int signal = WTERMSIG(status);
        std::fprintf(stderr, "stf-sim: the run died of signal %d (%s)\n", signal,
                     strsignal(signal));
        return 128 + signal;
    }
    if (WIFSIGNALED(status)) {
        return 128 + SIGPIPE;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : kWrong;
}

// The Windows build of stf-sim plays the scenario on the DLL under Wine; this process becomes it.
int runUnderWine(const Options& options) {
    std::vector<std::string> args = {QN_RUN_WINE, QN_WINDOWS_STF_SIM, "--module",
                                     fs::absolute(options.dllPath).string()};
    if (options.check) {
        args.push_back("--check");
    }
    if (!options.workdir.empty()) {
        args.insert(args.end(), {"--workdir", fs::absolute(options.workdir).string()});
    }
    args.push_back(fs::absolute(options.scenario).string());
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    std::fflush(stdout);
    execv(argv[0], argv.data());
    std::fprintf(stderr, "stf-sim: can't run %s: %s\n", argv[0], std::strerror(errno));
    return kWrong;
}
#endif

int run(int argc, char** argv) {
    Options options;
    if (std::optional<int> ended = readCommandLine(argc, argv, options)) {
        return *ended;
    }
#if !defined(_WIN32)
    if (!options.dllPath.empty()) {
        return runUnderWine(options);
    }
#endif
    std::vector<ScenarioLine> lines;
    std::string problem;
    if (!readScenario(options.scenario, lines, problem)) {
        std::fprintf(stderr, "stf-sim: %s\n", problem.c_str());
        return kWrong;
    }
    if (!options.workdir.empty()) {
        return playIn(options.workdir, options, lines);
    }
    return playInFreshFolder(options, lines);
}

}  // namespace

// Nothing that comes in may end the program with an abort: every exception is caught here.
int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "stf-sim: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "stf-sim: an unknown failure\n");
    }
    return kWrong;
}
