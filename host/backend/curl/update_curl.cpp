// The update check's system calls on this machine: libcurl for the request, an SDL
// message box for the question, POSIX calls for files and processes.
#include <SDL2/SDL.h>
#include <curl/curl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/backend/backend_common.h"
#include "host/system_signals.h"
#include "host/update_platform.h"
#include "runtime/log.h"

namespace {
struct transfer {
    CURL* curl;
    https_body body;
    long status = 0;
};

// Stops at a status other than 200 before any of its body is kept, and at the cap.
size_t on_body(char* data, size_t size, size_t count, void* user) {
    transfer* t = static_cast<transfer*>(user);
    if (t->status == 0) curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &t->status);
    if (t->status != 200) return 0;
    size_t n = size * count;
    size_t before = t->body.size;
    https_body_append(&t->body, data, n);
    size_t kept = t->body.size - before;
    return t->body.failed ? 0 : kept == n && t->body.size < HTTPS_BODY_CAP ? n : 0;
}

// Starts program with an argument vector in folder (null: here); 0 or -1.
int spawn(const char* program, const std::vector<std::string>& args, const char* folder) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (folder) posix_spawn_file_actions_addchdir_np(&actions, folder);
    pid_t pid;
    int rc = spawn_program(&pid, program, &actions, argv.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? 0 : -1;
}
}  // namespace

char* https_get(const char* host, const char* path) { return http_get(host, 443, path, true, HTTPS_DEADLINE_MS); }

char* http_get(const char* host, unsigned port, const char* path, bool secure, unsigned deadline_ms) {
    static bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!ready) return nullptr;
    transfer t{curl_easy_init(), {}, 0};
    if (!t.curl) return nullptr;
    curl_slist* headers = curl_slist_append(nullptr, "Accept: application/vnd.github+json");
    if (!headers) {
        log_msg(1, "update check: %s failed (error %lu)", "headers", (unsigned long)CURLE_OUT_OF_MEMORY);
        curl_easy_cleanup(t.curl);
        return nullptr;
    }
    // libcurl leaves the scheme's default port out of the Host header.
    std::string url = std::string(secure ? "https://" : "http://") + host + ":" + std::to_string(port) + path;
    // Peer and host verification stay at libcurl's defaults (on); one scheme, no redirects.
    curl_easy_setopt(t.curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(t.curl, CURLOPT_PROTOCOLS_STR, secure ? "https" : "http");
    curl_easy_setopt(t.curl, CURLOPT_USERAGENT, "BrimbleZorboRecomp");
    curl_easy_setopt(t.curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(t.curl, CURLOPT_NOSIGNAL, 1L);
    // Resolving and connecting together, a stalled answer, and the whole request.
    curl_easy_setopt(t.curl, CURLOPT_CONNECTTIMEOUT_MS, long(2 * HTTPS_STEP_MS));
    curl_easy_setopt(t.curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(t.curl, CURLOPT_LOW_SPEED_TIME, long(HTTPS_RECEIVE_MS / 1000));
    curl_easy_setopt(t.curl, CURLOPT_TIMEOUT_MS, long(deadline_ms));
    curl_easy_setopt(t.curl, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(t.curl, CURLOPT_WRITEDATA, &t);

    CURLcode rc = curl_easy_perform(t.curl);
    if (t.status == 0) curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &t.status);
    bool capped = rc == CURLE_WRITE_ERROR && t.status == 200 && !t.body.failed && t.body.size >= HTTPS_BODY_CAP;
    char* text = nullptr;
    if (rc != CURLE_OK && !capped && !(rc == CURLE_WRITE_ERROR && t.status != 200)) {
        curl_off_t connected = 0;
        curl_easy_getinfo(t.curl, secure ? CURLINFO_APPCONNECT_TIME_T : CURLINFO_CONNECT_TIME_T, &connected);
        const char* step = rc == CURLE_SEND_ERROR ? "send" : connected == 0 ? "connect" : "receive";
        log_msg(1, "update check: %s failed (error %lu)", step, (unsigned long)rc);
    } else if (t.status != 200) {
        log_msg(1, "update check: HTTP status %lu", (unsigned long)t.status);
    } else {
        text = https_body_finish(&t.body);
    }
    std::free(t.body.data);
    curl_slist_free_all(headers);
    curl_easy_cleanup(t.curl);
    return text;
}

update_choice platform_ask_yes_no_cancel(const char* text, const char* caption) {
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, update_choice_yes, "Yes"},
        {0, update_choice_no, "No"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, update_choice_cancel, "Cancel"},
    };
    // SDL's box on X11 grows as wide as the longest line: lines that fit a small screen.
    std::string lines = break_lines(text, 72);
    SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION, nullptr, caption, lines.c_str(), 3, buttons, nullptr};
    int pressed = update_choice_cancel;
    if (SDL_ShowMessageBox(&box, &pressed) != 0 || pressed < 0) return update_choice_cancel;
    return update_choice(pressed);
}

bool platform_file_exists(const char* path) {
    struct stat st;
    return stat(path, &st) == 0;
}

int platform_program_path(char* buffer, size_t size) {
    if (size == 0) return -1;
    if (posix_program_path(buffer, size) == 0) {
        buffer[0] = 0;
        return -1;
    }
    return 0;
}

unsigned long platform_process_id() { return (unsigned long)getpid(); }

int platform_start_powershell(const char* arguments, const char* folder) {
    std::vector<std::string> args = split_command_line(arguments);
    for (const char* program : {"pwsh", "powershell"})
        if (spawn(program, args, folder) == 0) return 0;
    return -1;
}

int platform_open_url(const char* url) { return spawn("xdg-open", {url}, nullptr); }
