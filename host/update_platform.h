// The operating-system calls of the update check. Backends: libcurl and the POSIX
// process calls on this machine, WinHTTP and the shell on Windows, a scripted fake in tests.
#pragma once
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

// HTTPS GET of path on host (port 443), with the release service's Accept header and
// the peer verified. The answer's body (at most 4 MiB) as a NUL-terminated text that
// the caller releases with std::free, or null after a failure (logged) or a status
// other than 200. The whole request ends within HTTPS_DEADLINE_MS.
char* https_get(const char* host, const char* path);
// The same GET with what tests vary: the port, plain http when secure is false (a local
// server without a certificate) and the deadline of the whole request.
char* http_get(const char* host, unsigned port, const char* path, bool secure, unsigned deadline_ms);

// Resolving the host, connecting and sending may take 4 s each, and an answer may pause
// for 5 s. The whole request ends when all of them could have run out, so that an
// answer dripping in does not hold the start-up for longer than a silent one.
constexpr unsigned HTTPS_STEP_MS = 4000;
constexpr unsigned HTTPS_RECEIVE_MS = 5000;
constexpr unsigned HTTPS_DEADLINE_MS = 3 * HTTPS_STEP_MS + HTTPS_RECEIVE_MS;

// The end of a request, for backends whose timeouts are per step: the milliseconds left,
// rounded up (so never 0, which is "no timeout" to some, while any time is left), and 0
// once the deadline has passed.
struct https_deadline {
    std::chrono::steady_clock::time_point end;
};
https_deadline https_deadline_in(unsigned total_ms);
unsigned https_ms_left(const https_deadline& deadline);

enum update_choice { update_choice_yes, update_choice_no, update_choice_cancel };
// A modal question box with Yes, No and Cancel and no owner window. A box that cannot
// be shown answers Cancel (the question comes back at the next start).
update_choice platform_ask_yes_no_cancel(const char* text, const char* caption);

// Whether a file or folder exists at path.
bool platform_file_exists(const char* path);
// The full path of the running program; 0, or -1 with an empty text.
int platform_program_path(char* buffer, size_t size);
unsigned long platform_process_id();
// Starts PowerShell with a Windows command-line argument text in folder and does not
// wait for it: 0 when it started, -1 when it could not be started.
int platform_start_powershell(const char* arguments, const char* folder);
// Opens an https address in the desktop's browser: 0 when the opener started, else -1.
int platform_open_url(const char* url);

// The growing body of an answer, shared by the backends: 64 KiB at first, doubled up to
// the 4 MiB cap, always with room for the terminator.
constexpr size_t HTTPS_BODY_FIRST = 65536;
constexpr size_t HTTPS_BODY_CAP = 4u << 20;
struct https_body {
    char* data = nullptr;
    size_t size = 0;
    size_t capacity = 0;  // bytes of body room; the buffer holds one more
    bool failed = false;  // an allocation failed: everything is dropped
};
// Appends what fits under the cap; false once the cap is reached or memory ran out
// (reading should stop). What was kept stays in the body.
bool https_body_append(https_body* body, const void* bytes, size_t count);
// The terminated text (handed over to the caller), or null after a failed allocation.
char* https_body_finish(https_body* body);

// The text broken at blanks into lines of at most width characters (a longer word keeps
// a line of its own), for message boxes that break lines only where the text does.
std::string break_lines(const char* text, size_t width);

// Splits a Windows command-line argument text into arguments by the rules Windows uses
// (for backends that start programs with an argument vector).
std::vector<std::string> split_command_line(const char* text);
