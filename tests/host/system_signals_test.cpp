// The system's requests to end the program become close requests; a second one while the
// first waits ends the program at once, as the system would have.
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

}  // namespace
