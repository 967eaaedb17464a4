#include "host/system_signals.h"

#include <csignal>
#include <initializer_list>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

namespace {

// What came, as an index into names (0: nothing); written by the handler alone.
volatile std::sig_atomic_t request;

#ifdef _WIN32

const char* const names[] = {nullptr, "Ctrl-C", "Ctrl-Break", "console close", "log-off", "shut-down"};

BOOL WINAPI on_console_event(DWORD type) {
    std::sig_atomic_t which = 0;
    switch (type) {
    case CTRL_C_EVENT: which = 1; break;
    case CTRL_BREAK_EVENT: which = 2; break;
    case CTRL_CLOSE_EVENT: which = 3; break;
    case CTRL_LOGOFF_EVENT: which = 4; break;
    case CTRL_SHUTDOWN_EVENT: which = 5; break;
    default: return FALSE;
    }
    // The system's own handler ends the process at once.
    if (request) return FALSE;
    request = which;
    // After these the system ends the process as soon as the handler returns: wait here
    // for the run to end at its next input poll (the exit ends this thread too).
    if (which >= 3) Sleep(INFINITE);
    return TRUE;
}

#else

const char* const names[] = {nullptr, "SIGINT", "SIGTERM", "SIGHUP"};

// SIGPIPE ignored by this program alone, not by whoever started it: the programs it
// starts get it back as it was.
bool pipe_signal_ours;

void on_signal(int sig) {
    if (request) {
        // The second one: what the system would have done with the first.
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    request = sig == SIGINT ? 1 : sig == SIGTERM ? 2 : 3;
}

#endif

}  // namespace

void watch_system_close_requests() {
#ifdef _WIN32
    SetConsoleCtrlHandler(on_console_event, TRUE);
#else
    struct sigaction sa = {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        // Ignored from the start (nohup's SIGHUP, a background job's SIGINT): the one who
        // started the run asked for that, so it stays ignored.
        struct sigaction was;
        if (sigaction(sig, nullptr, &was) == 0 && was.sa_handler == SIG_IGN) continue;
        sigaction(sig, &sa, nullptr);
    }
    // Output into a pipe whose reader has gone (`| head`, a `| tee` ended by the same
    // Ctrl-C) fails its writes instead of ending the run; the log file keeps every line.
    struct sigaction ignore = {}, was;
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    if (sigaction(SIGPIPE, &ignore, &was) == 0 && was.sa_handler != SIG_IGN) pipe_signal_ours = true;
#endif
}

const char* system_close_request() { return names[request]; }

#ifndef _WIN32
int spawn_program(pid_t* pid, const char* file, const posix_spawn_file_actions_t* actions, char* const argv[]) {
    posix_spawnattr_t attr;
    if (int rc = posix_spawnattr_init(&attr)) return rc;
    sigset_t defaults;
    sigemptyset(&defaults);
    if (pipe_signal_ours) sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    int rc = posix_spawnp(pid, file, actions, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    return rc;
}
#endif
