// The one log routine and the one fatal stop.
#pragma once
#include <cstdint>
#include <cstdio>

// Writes one line (at most 1023 characters) to standard error and the log file.
// The caller decides whether the level is wanted; during run-ahead only level 0 is written.
void log_msg(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Opens (truncating) the log file; on failure the log goes to standard error only.
void log_open(const char* path);
void log_close();

// Logs the entry into a recompiled routine (when the filter lets it through).
void trace_call(uint32_t pc);
// Name of the game routine whose start is the greatest not above pc, or "?".
const char* routine_name_at(uint32_t pc);

// Logs, dumps registers, stack and RAM, shows a message box unless headless, exits with 1.
[[noreturn]] void fatal_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Test seam: when set, fatal_error formats the message and calls this instead of
// reporting and exiting; the hook must not return (it throws).
extern void (*fatal_hook)(const char* message);
