// The update check's system calls on Windows: WinHTTP for the request, a message box
// for the question, the shell for PowerShell and the browser.
#include <windows.h>
#include <shellapi.h>
#include <winhttp.h>

#include <cstdlib>
#include <string>

#include "host/backend/backend_common.h"
#include "host/update_platform.h"
#include "runtime/log.h"

namespace {
// Host names and request paths are ASCII; anything else would not make a valid request.
std::wstring widen(const char* text) {
    std::wstring out;
    int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (n <= 0) return out;
    out.resize(size_t(n));
    MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), n);
    out.resize(size_t(n - 1));
    return out;
}

struct handles {
    HINTERNET session = nullptr, connection = nullptr, request = nullptr;
    ~handles() {
        if (request) WinHttpCloseHandle(request);
        if (connection) WinHttpCloseHandle(connection);
        if (session) WinHttpCloseHandle(session);
    }
};

char* step_failed(const char* step) {
    log_msg(1, "update check: %s failed (error %lu)", step, (unsigned long)GetLastError());
    return nullptr;
}

// WinHTTP's timeouts hold for one step each (a read waits for its next bytes only), so
// before every step they are cut to what is left of the whole request, the one for all
// the headers too. The time left, or 0 (with the error) once nothing is left.
DWORD cut_timeouts(HINTERNET request, const https_deadline& deadline) {
    DWORD left = https_ms_left(deadline);
    if (left == 0) {
        SetLastError(ERROR_WINHTTP_TIMEOUT);
        return 0;
    }
    DWORD step = left < HTTPS_STEP_MS ? left : HTTPS_STEP_MS;
    DWORD receive = left < HTTPS_RECEIVE_MS ? left : HTTPS_RECEIVE_MS;
    if (!WinHttpSetTimeouts(request, int(step), int(step), int(step), int(receive)) ||
        !WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &left, sizeof left))
        return 0;
    return left;
}
}  // namespace

char* https_get(const char* host, const char* path) { return http_get(host, 443, path, true, HTTPS_DEADLINE_MS); }

char* http_get(const char* host, unsigned port, const char* path, bool secure, unsigned deadline_ms) {
    const https_deadline deadline = https_deadline_in(deadline_ms);
    handles h;
    h.session = WinHttpOpen(L"BrimbleZorboRecomp", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                            WINHTTP_NO_PROXY_BYPASS, 0);
    if (!h.session) return nullptr;
    std::wstring whost = widen(host), wpath = widen(path);
    h.connection = WinHttpConnect(h.session, whost.c_str(), INTERNET_PORT(port), 0);
    if (!h.connection) return step_failed("connect");
    h.request = WinHttpOpenRequest(h.connection, L"GET", wpath.c_str(), nullptr, WINHTTP_NO_REFERER,
                                   WINHTTP_DEFAULT_ACCEPT_TYPES, secure ? WINHTTP_FLAG_SECURE : 0);
    if (!h.request) return step_failed("open request");
    if (!WinHttpAddRequestHeaders(h.request, L"Accept: application/vnd.github+json", DWORD(-1L),
                                  WINHTTP_ADDREQ_FLAG_ADD))
        return step_failed("headers");
    if (!cut_timeouts(h.request, deadline) ||
        !WinHttpSendRequest(h.request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0))
        return step_failed("send");
    if (!cut_timeouts(h.request, deadline) || !WinHttpReceiveResponse(h.request, nullptr))
        return step_failed("receive");

    DWORD status = 0, status_size = sizeof status;
    if (!WinHttpQueryHeaders(h.request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &status_size, WINHTTP_NO_HEADER_INDEX))
        status = 0;
    if (status != 200) {
        log_msg(1, "update check: HTTP status %lu", (unsigned long)status);
        return nullptr;
    }

    // One wait for bytes at a time, then only what has come is read (a read may wait until
    // its whole buffer is full).
    https_body body;
    static char chunk[65536];
    for (;;) {
        DWORD available = 0, got = 0;
        DWORD left = cut_timeouts(h.request, deadline);
        if (left == 0 || !WinHttpQueryDataAvailable(h.request, &available)) {
            if (left >= HTTPS_RECEIVE_MS) break;  // a stall before the deadline keeps what came
            std::free(body.data);
            return step_failed("receive");
        }
        if (available == 0) break;
        if (available > sizeof chunk) available = sizeof chunk;
        if (!WinHttpReadData(h.request, chunk, available, &got) || got == 0) break;
        if (!https_body_append(&body, chunk, got)) break;
    }
    return https_body_finish(&body);
}

update_choice platform_ask_yes_no_cancel(const char* text, const char* caption) {
    switch (MessageBoxA(nullptr, text, caption, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES: return update_choice_yes;
    case IDNO: return update_choice_no;
    default: return update_choice_cancel;
    }
}

bool platform_file_exists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

int platform_program_path(char* buffer, size_t size) {
    if (size == 0) return -1;
    if (posix_program_path(buffer, size) == 0) {
        buffer[0] = 0;
        return -1;
    }
    return 0;
}

unsigned long platform_process_id() { return (unsigned long)GetCurrentProcessId(); }

int platform_start_powershell(const char* arguments, const char* folder) {
    INT_PTR rc = INT_PTR(ShellExecuteA(nullptr, "open", "powershell.exe", arguments, folder, SW_SHOWNORMAL));
    return rc > 32 ? 0 : -1;
}

int platform_open_url(const char* url) {
    INT_PTR rc = INT_PTR(ShellExecuteA(nullptr, "open", url, nullptr, nullptr, SW_SHOWNORMAL));
    return rc > 32 ? 0 : -1;
}
