// The number of a process that has ended, for the temporary files of runs that are gone.
#pragma once
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bztest {

// Its number names no process until the system hands it out again.
inline pid_t ended_process() {
    pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

}  // namespace bztest
