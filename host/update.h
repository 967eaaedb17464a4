// The start-up update check against the project's release service.
#pragma once
#include <cstddef>
#include <string>

// The program's settings store (config.ini) as the update check reads and writes it:
// "check" and "skip", and "skip" under "[update]" when a version is skipped.
struct update_config {
    const char* (*get)(const char* key);
    void (*set)(const char* section, const char* key, const char* value);
};

// Asks for the latest release and offers it when it is newer and not skipped.
// 1 when the updater was started (the program should end now), else 0.
int check_for_update(const char* exe_dir, const update_config& config);

// The first quoted text after the first "name" member of a JSON text (no escapes, no
// nesting), cut to size - 1 characters: 0, or -1 with the output unchanged.
int json_get_string(const char* text, const char* name, char* output, size_t size);
// Whether a release tag (one leading 'v' or 'V' ignored) is newer than version, by up
// to three dot-separated numbers.
bool release_is_newer(const char* tag, const char* version);
// A value in double quotes for a Windows command line: inner quotes and the backslashes
// before them or at the end are escaped, so the value stays one argument.
std::string quote_command_line_value(const char* value);
