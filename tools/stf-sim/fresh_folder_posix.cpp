#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>

#include "tools/stf-sim/exit_codes.h"
#include "tools/stf-sim/fresh_folder.h"
#include "tools/stf-sim/play.h"

namespace fs = std::filesystem;

namespace {

// The run in a fresh folder is a child process; this one waits, with the stopping signals
// blocked and taken in one place, so that whatever ends the run (its end, the host's fatal stop,
// a crash, a signal to either process) the folder is removed, and no signal handler has to do
// anything that isn't async-signal-safe.
const int kStoppingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void noteChild(int /*signal*/) {}

}  // namespace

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
