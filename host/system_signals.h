// The system's requests to end the program: Ctrl-C, SIGTERM and SIGHUP (on Windows the
// console's Ctrl-C and Ctrl-Break, its close, log-off and shut-down events) are close
// requests, which the next input poll ends as Esc does, so the run finishes its files.
#pragma once

// Installs the handlers. A second request while the first one waits ends the program at
// once, as the system would have.
void watch_system_close_requests();
// The name of the request that came ("SIGTERM", "Ctrl-C", ...), or null while none came.
const char* system_close_request();
