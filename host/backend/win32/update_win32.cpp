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
}  // namespace

char* https_get(const char* host, const char* path) {
    handles h;
    h.session = WinHttpOpen(L"BrimbleZorboRecomp", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                            WINHTTP_NO_PROXY_BYPASS, 0);
    if (!h.session) return nullptr;
    WinHttpSetTimeouts(h.session, 4000, 4000, 4000, 5000);
    std::wstring whost = widen(host), wpath = widen(path);
    h.connection = WinHttpConnect(h.session, whost.c_str(), INTERNET_DEFAULT_HTTPS_PORT, 0);
    if (!h.connection) return step_failed("connect");
    h.request = WinHttpOpenRequest(h.connection, L"GET", wpath.c_str(), nullptr, WINHTTP_NO_REFERER,
                                   WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE);
    if (!h.request) return step_failed("open request");
    if (!WinHttpAddRequestHeaders(h.request, L"Accept: application/vnd.github+json", DWORD(-1L),
                                  WINHTTP_ADDREQ_FLAG_ADD))
        return step_failed("headers");
    if (!WinHttpSendRequest(h.request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0))
        return step_failed("send");
    if (!WinHttpReceiveResponse(h.request, nullptr)) return step_failed("receive");

    DWORD status = 0, status_size = sizeof status;
    if (!WinHttpQueryHeaders(h.request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &status_size, WINHTTP_NO_HEADER_INDEX))
        status = 0;
    if (status != 200) {
        log_msg(1, "update check: HTTP status %lu", (unsigned long)status);
        return nullptr;
    }

    https_body body;
    static char chunk[65536];
    for (;;) {
        DWORD got = 0;
        if (!WinHttpReadData(h.request, chunk, sizeof chunk, &got) || got == 0) break;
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
