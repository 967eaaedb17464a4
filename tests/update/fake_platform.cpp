/*
 * Answers the update check's platform calls from one global struct. A call records its arguments
 * in a list there, returns a scripted value, or does both. A test sets the values first, runs the
 * check, then reads the lists, which keep growing until reset() puts the defaults back.
 */
#include "fake_platform.h"

#include <cstdlib>
#include <cstring>

namespace fake {
platform_t platform;
void reset() { platform = platform_t{}; }
}  // namespace fake

using fake::platform;

char* https_get(const char* host, const char* path) {
    platform.requests.push_back({host, path});
    if (!platform.answer) return nullptr;
    https_body body;
    https_body_append(&body, platform.answer->data(), platform.answer->size());
    return https_body_finish(&body);
}

update_choice platform_ask_yes_no_cancel(const char* text, const char* caption) {
    platform.boxes.push_back(std::string(caption) + "|" + text);
    return platform.button;
}

bool platform_file_exists(const char* path) { return platform.files.count(path) != 0; }

int platform_program_path(char* buffer, size_t size) {
    // The terminating zero needs a byte too, so a path of 10 characters fits only from size 11 on.
    if (platform.program_path.size() >= size) {
        buffer[0] = 0;
        return -1;
    }
    std::strcpy(buffer, platform.program_path.c_str());
    return 0;
}

unsigned long platform_process_id() { return platform.pid; }

int platform_start_powershell(const char* arguments, const char* folder) {
    platform.starts.push_back({arguments, folder});
    return platform.start_result;
}

int platform_open_url(const char* url) {
    platform.opened.push_back(url);
    return 0;
}
