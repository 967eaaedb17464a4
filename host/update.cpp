/*
 * Asks the release service for the latest release and, when its tag is newer than this version and
 * not skipped, offers to install it. check_for_update drives this: it picks strings out of the
 * answer, checks them before use, then starts the updater script or opens the release page. The
 * quoting and splitting functions are a pair for command lines. The https_body functions gather a
 * reply piece by piece into one capped buffer, and the deadline functions share one time limit
 * among several waits.
 */
#include "host/update.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "host/update_platform.h"
#include "runtime/log.h"
#include "runtime/paths.h"
#include "runtime/version.h"

// The release service and the project's repository on it are build settings.
#ifndef BZ_UPDATE_API_HOST
#define BZ_UPDATE_API_HOST "api.github.com"
#endif
#ifndef BZ_UPDATE_REPO
#define BZ_UPDATE_REPO "brimblezorbo/brimblezorbo"
#endif
// Release pages live under this address; a page from the answer is opened only there.
#ifndef BZ_UPDATE_PAGE_PREFIX
#define BZ_UPDATE_PAGE_PREFIX "https://github.com/" BZ_UPDATE_REPO "/releases/"
#endif

namespace {
// The longest release page address that is opened.
constexpr size_t PAGE_MAX = 299;

// Tags go into config.ini, the log and the updater's arguments: printable ASCII only,
// so an answer cannot add lines or control characters anywhere.
bool tag_is_printable(const char* tag) {
    // Bytes above 0x7f fail whether char is signed (below 0x20) or not (above 0x7e). An empty tag
    // passes, so the caller tests for that.
    for (const char* p = tag; *p; p++)
        if (*p < 0x20 || *p > 0x7e) return false;
    return true;
}

// A release page of this project whose rest holds only plain URL characters, so the
// browser gets no other site, scheme or shell syntax, and no step up out of the project:
// no "..", and no dot, slash or backslash written as an escape, which a browser or the
// site may decode into one.
bool page_is_ours(const char* page) {
    size_t n = std::strlen(BZ_UPDATE_PAGE_PREFIX);
    if (std::strncmp(page, BZ_UPDATE_PAGE_PREFIX, n) != 0) return false;
    for (const char* p = page + n; *p; p++) {
        char c = *p;
        // Leaves out '?', '#', ':', '&', quotes and blanks among others. The loop ends before the
        // terminating zero, which strchr would otherwise find.
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  std::strchr("-._~/+%", c);
        if (!ok || (c == '.' && p[1] == '.')) return false;
        if (c == '%' && (!strncasecmp(p, "%2e", 3) || !strncasecmp(p, "%2f", 3) || !strncasecmp(p, "%5c", 3)))
            return false;
    }
    return true;
}

const char* const PREBUILT_TEXT =
    "Install it now? The game closes, the new version is downloaded and installed (your saves "
    "and settings are kept), and the game restarts.";
const char* const SOURCE_TEXT =
    "Install it now? The update downloads the new version's source code and builds it with your "
    "disc image, then restarts the game. It needs the build tools (CMake, Ninja and a C++20 "
    "compiler); without them the release page opens instead.";

// Returns 1 when PowerShell was started, else 0. It is given this process's id to wait for and the
// program to start again.
int start_updater(const char* exe_dir, const std::string& script, const char* tag) {
    char program[260];
    // Without a path the value becomes a quoted empty string, so -Relaunch still has its argument.
    if (platform_program_path(program, sizeof program) != 0) program[0] = 0;
    char args[2048];
    // The quoted strings are temporaries that live until the end of this statement, so their c_str
    // pointers hold during the call.
    int n = std::snprintf(args, sizeof args,
                          "-NoProfile -ExecutionPolicy Bypass -File %s -Repo %s -Tag %s -InstallDir %s "
                          "-WaitPid %lu -Relaunch %s",
                          quote_command_line_value(script.c_str()).c_str(),
                          quote_command_line_value(BZ_UPDATE_REPO).c_str(), quote_command_line_value(tag).c_str(),
                          quote_command_line_value(exe_dir).c_str(), platform_process_id(),
                          quote_command_line_value(program).c_str());
    // A cut command line could end inside a quoted value: never start that.
    if (n < 0 || size_t(n) >= sizeof args || platform_start_powershell(args, exe_dir) != 0) {
        log_msg(1, "update: could not start PowerShell");
        return 0;
    }
    log_msg(1, "update: started update to %s", tag);
    return 1;
}
}  // namespace

// A plain text search, not a parser: the first quoted name, the next colon, then what stands
// between the next two quotes, with escapes left as they are. Returns -1 with output untouched
// when one of these isn't found. A value too long is cut to size - 1 characters and still returns
// 0.
int json_get_string(const char* text, const char* name, char* output, size_t size) {
    char key[66];
    // 63 characters of the name, two quotes and the zero fill the 66 bytes.
    std::snprintf(key, sizeof key, "\"%.63s\"", name);
    const char* p = std::strstr(text, key);
    if (!p) return -1;
    p = std::strchr(p + std::strlen(key), ':');
    if (!p) return -1;
    p = std::strchr(p + 1, '"');
    if (!p) return -1;
    if (size == 0) return 0;
    p++;
    size_t n = 0;
    while (p[n] && p[n] != '"' && n < size - 1) n++;
    std::memcpy(output, p, n);
    output[n] = 0;
    return 0;
}

// Compares up to three numbers, the first difference deciding: v1.10.0 is newer than 1.9.3 because
// 10 > 9. A missing part reads as 0, since strtol then returns 0 without moving, so v1.2 equals
// 1.2.0. Text after the third number is ignored.
bool release_is_newer(const char* tag, const char* version) {
    const char* r = tag;
    if (*r == 'v' || *r == 'V') r++;
    const char* l = version;
    for (int i = 0; i < 3; i++) {
        char* r_end;
        char* l_end;
        long a = std::strtol(r, &r_end, 10);
        long b = std::strtol(l, &l_end, 10);
        r = r_end;
        l = l_end;
        if (a != b) return a > b;
        if (*r == '.') r++;
        if (*l == '.') l++;
    }
    return false;
}

std::string quote_command_line_value(const char* value) {
    std::string out = "\"";
    size_t backslashes = 0;
    for (const char* p = value; *p; p++) {
        if (*p == '\\') {
            backslashes++;
            continue;
        }
        if (*p == '"') {
            // One backslash before a quote becomes three: two for itself and one for the quote.
            out.append(backslashes * 2 + 1, '\\');
        } else {
            out.append(backslashes, '\\');
        }
        backslashes = 0;
        out += *p;
    }
    out.append(backslashes * 2, '\\');  // the closing quote must stay a quote
    out += '"';
    return out;
}

// Undoes quote_command_line_value. Quotes may open and close inside an argument, so a"b c"d gives
// ab cd, and a bare "" gives an empty argument.
std::vector<std::string> split_command_line(const char* text) {
    std::vector<std::string> args;
    const char* p = text;
    for (;;) {
        while (*p == ' ' || *p == '\t') p++;
        if (!*p) break;
        std::string arg;
        bool quoted = false;
        while (*p && (quoted || (*p != ' ' && *p != '\t'))) {
            size_t backslashes = 0;
            while (*p == '\\') {
                backslashes++;
                p++;
            }
            if (*p == '"') {
                // Three backslashes and a quote give one backslash and a literal quote; two give
                // one backslash, and the quote opens or closes.
                arg.append(backslashes / 2, '\\');
                if (backslashes % 2) {
                    arg += '"';
                } else if (quoted && p[1] == '"') {
                    arg += '"';  // "" inside quotes is a literal quote
                    p++;
                } else {
                    quoted = !quoted;
                }
                p++;
            } else {
                arg.append(backslashes, '\\');
                // Tested again because skipping the backslashes may have reached a blank or the
                // end of the text.
                if (*p && (quoted || (*p != ' ' && *p != '\t'))) arg += *p++;
            }
        }
        args.push_back(arg);
    }
    return args;
}

// False tells the caller to stop: either memory ran out, which sets failed and drops the data, or
// the cap is reached, where the bytes taken so far stay usable.
bool https_body_append(https_body* body, const void* bytes, size_t count) {
    if (body->failed) return false;
    const char* src = static_cast<const char*>(bytes);
    while (count > 0) {
        if (body->size == body->capacity) {
            if (body->capacity >= HTTPS_BODY_CAP) return false;
            size_t grown = body->capacity ? body->capacity * 2 : HTTPS_BODY_FIRST;
            if (grown > HTTPS_BODY_CAP) grown = HTTPS_BODY_CAP;
            // The extra byte, not counted in capacity, is for the zero that https_body_finish
            // writes.
            char* data = static_cast<char*>(std::realloc(body->data, grown + 1));
            if (!data) {
                // A failed realloc leaves the old block allocated, so it must be freed here.
                std::free(body->data);
                *body = https_body{};
                body->failed = true;
                return false;
            }
            body->data = data;
            body->capacity = grown;
        }
        size_t n = body->capacity - body->size;
        if (n > count) n = count;
        std::memcpy(body->data + body->size, src, n);
        body->size += n;
        src += n;
        count -= n;
    }
    return body->size < HTTPS_BODY_CAP;
}

// Hands the buffer over to the caller, who must free it, and resets the body. An empty reply gives
// an empty string; null means memory ran out.
char* https_body_finish(https_body* body) {
    if (body->failed) return nullptr;
    if (!body->data) {
        body->data = static_cast<char*>(std::malloc(HTTPS_BODY_FIRST + 1));
        if (!body->data) return nullptr;
        body->capacity = HTTPS_BODY_FIRST;
    }
    body->data[body->size] = 0;
    char* text = body->data;
    *body = https_body{};
    return text;
}

// The steady clock doesn't jump when the system time is changed.
https_deadline https_deadline_in(unsigned total_ms) {
    return {std::chrono::steady_clock::now() + std::chrono::milliseconds(total_ms)};
}

unsigned https_ms_left(const https_deadline& deadline) {
    auto left = deadline.end - std::chrono::steady_clock::now();
    if (left <= left.zero()) return 0;
    // Rounded up, so 0.4 ms left gives 1 and 0 means the time is over.
    return unsigned(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

// Turns blanks into line breaks, so the length stays the same. A word longer than width is not
// split and runs over.
std::string break_lines(const char* text, size_t width) {
    std::string out = text;
    size_t line = 0, blank = std::string::npos;
    for (size_t i = 0; i < out.size(); i++) {
        if (out[i] == '\n') {
            line = i + 1;
            blank = std::string::npos;
            continue;
        }
        // For "ab cd ef", width 5 breaks at the blank at index 5; at width 4 the d at index 4 no
        // longer fits, so the break goes back to index 2.
        if (i - line >= width && (out[i] == ' ' || blank != std::string::npos)) {
            size_t at = out[i] == ' ' ? i : blank;
            out[at] = '\n';
            line = at + 1;
            blank = std::string::npos;
            if (at == i) continue;
        }
        if (out[i] == ' ') blank = i;
    }
    return out;
}

// Returns 1 only when the updater was started; a refusal, a failure or an opened page gives 0.
int check_for_update(const char* exe_dir, const update_config& config) {
    const char* check = config.get("check");
    if (check && std::atoi(check) == 0) return 0;

    char request[300];
    std::snprintf(request, sizeof request, "/repos/%.255s/releases/latest", BZ_UPDATE_REPO);
    char* body = https_get(BZ_UPDATE_API_HOST, request);
    if (!body) {
        log_msg(1, "update check: no answer from GitHub");
        return 0;
    }
    char tag[64] = "";
    char page[PAGE_MAX + 2] = "";  // room to see that a page is too long
    // The results can be ignored: both buffers start empty and stay so when a name isn't found.
    json_get_string(body, "tag_name", tag, sizeof tag);
    json_get_string(body, "html_url", page, sizeof page);
    // Only chooses the wording of the question; the updater isn't told.
    bool prebuilt = std::strstr(body, "-win64.zip\"") != nullptr;
    std::free(body);

    if (!tag[0] || !tag_is_printable(tag)) return 0;
    log_msg(1, "update check: latest release %s, this is %s", tag, BZ_VERSION);
    if (!release_is_newer(tag, BZ_VERSION)) return 0;

    const char* skip = config.get("skip");
    if (skip && strcasecmp(skip, tag) == 0) return 0;

    std::string script = join_path(exe_dir, "update.ps1");
    bool have_script = platform_file_exists(script.c_str());

    char text[1024];
    std::snprintf(text, sizeof text,
                  "Brimble Zorbo %s is available (you have %s).\n\n%s\n\nYes: update now.   No: skip this "
                  "version.   Cancel: ask next time.",
                  tag[0] == 'v' ? tag + 1 : tag, BZ_VERSION, prebuilt ? PREBUILT_TEXT : SOURCE_TEXT);
    switch (platform_ask_yes_no_cancel(text, "Brimble Zorbo update")) {
    case update_choice_no:
        // Silences this tag only, so a later release asks again.
        config.set("update", "skip", tag);
        return 0;
    case update_choice_yes:
        if (have_script) return start_updater(exe_dir, script, tag);
        // A cut address would be another page.
        if (std::strlen(page) > PAGE_MAX)
            log_msg(1, "update check: the release page address is longer than %d characters; not opened",
                    int(PAGE_MAX));
        else if (page_is_ours(page))
            platform_open_url(page);
        return 0;
    case update_choice_cancel:
        break;
    }
    return 0;
}
