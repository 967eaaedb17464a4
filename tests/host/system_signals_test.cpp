// The system's requests to end the program become close requests; a second one while the
// first waits ends the program at once, as the system would have. Started programs get
// the signals as the program was started with them.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "host/system_signals.h"

namespace {

TEST(SystemSignals, TheFirstRequestWaitsForThePollTheSecondEndsAtOnce) {
    struct row { int sig; const char* name; };
    const row rows[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};
    for (const row& r : rows) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            watch_system_close_requests();
            if (system_close_request()) _exit(2);
            std::raise(r.sig);
            const char* got = system_close_request();
            if (!got || std::strcmp(got, r.name) != 0) _exit(3);
            std::raise(SIGINT);
            _exit(4);  // still running after the second
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT)
            << r.name << ": " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
}

// The program ignores SIGPIPE for its own writes only: a program it starts gets SIGPIPE as
// this one was started with it (the shell below reports how it ends when it sends itself one).
TEST(SystemSignals, StartedProgramsGetSigpipeAsTheProgramWasStartedWithIt) {
    for (bool ignored_at_start : {false, true}) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(SIGPIPE, ignored_at_start ? SIG_IGN : SIG_DFL);  // ctest starts its tests ignoring it
            watch_system_close_requests();
            const char* argv[] = {"sh", "-c", "kill -PIPE $$; exit 3", nullptr};
            pid_t sh = 0;
            if (spawn_program(&sh, "sh", nullptr, const_cast<char* const*>(argv)) != 0) _exit(1);
            int status = 0;
            if (waitpid(sh, &status, 0) != sh) _exit(1);
            _exit(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE ? 2 : WIFEXITED(status) ? WEXITSTATUS(status) : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // 2: ended by the SIGPIPE; 3: it went on past it.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == (ignored_at_start ? 3 : 2))
            << "ignored at the start: " << ignored_at_start << ", status " << status;
    }
}

}  // namespace
