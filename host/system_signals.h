// The system's requests to end the program: Ctrl-C, SIGTERM and SIGHUP (on Windows the
// console's Ctrl-C and Ctrl-Break, its close, log-off and shut-down events) are close
// requests, which the next input poll ends as Esc does, so the run finishes its files.
// A signal ignored when the program starts stays ignored; SIGPIPE is ignored, so that
// output into a pipe whose reader has gone fails instead of ending the run.
#pragma once

#ifndef _WIN32
#include <spawn.h>
#include <sys/types.h>
#endif

// Installs the handlers. A second request while the first one waits ends the program at
// once, as the system would have.
void watch_system_close_requests();
// The name of the request that came ("SIGTERM", "Ctrl-C", ...), or null while none came.
const char* system_close_request();

#ifndef _WIN32
// posix_spawnp, searching PATH, with the signal dispositions the program was started with:
// what only this program ignores (SIGPIPE) is not handed on. 0 or an error number.
int spawn_program(pid_t* pid, const char* file, const posix_spawn_file_actions_t* actions, char* const argv[]);
#endif
