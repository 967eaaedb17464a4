// The windowed backend on Win32: the "Tarnwick" window class and its window procedure,
// borderless fullscreen over the monitor, the GDI plain presenter, XInput loaded at run
// time, waveOut fed from the caller's buffer ring, the file dialog and message boxes,
// the performance counter and Sleep. The GPU presenter is in d3d11_presenter.cpp.
#include <windows.h>
#include <commdlg.h>
#include <mmsystem.h>
#include <xinput.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/backend/backend_common.h"
#include "host/backend/win32/win32_internal.h"
#include "runtime/host_file.h"

// The platform's key codes are the virtual-key codes, so key messages pass through as they are.
static_assert(key_tab == VK_TAB && key_return == VK_RETURN && key_shift == VK_SHIFT && key_control == VK_CONTROL &&
              key_menu == VK_MENU && key_escape == VK_ESCAPE && key_space == VK_SPACE && key_left == VK_LEFT &&
              key_up == VK_UP && key_right == VK_RIGHT && key_down == VK_DOWN && key_f1 == VK_F1 &&
              key_f2 == VK_F2 && key_f9 == VK_F9 && key_f11 == VK_F11 && key_f12 == VK_F12);
static_assert(sizeof(WINDOWPLACEMENT) == 44);

HWND win32_window;

LRESULT CALLBACK win32_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

namespace {

const char* const WINDOW_CLASS = "Tarnwick";

uint64_t clock_counter() {
    LARGE_INTEGER v;
    QueryPerformanceCounter(&v);
    return uint64_t(v.QuadPart);
}
uint64_t clock_frequency() {
    LARGE_INTEGER v;
    QueryPerformanceFrequency(&v);
    return uint64_t(v.QuadPart);
}
void clock_fine_period() { timeBeginPeriod(1); }
void sleep_ms(uint32_t ms) { Sleep(ms); }

int open_file_dialog(char* out, size_t size, const char* title) {
    if (size == 0) return -1;
    char file[260] = "";
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = nullptr;
    ofn.lpstrFilter = "CD-i disc image (*.cue;*.bin)\0*.cue;*.bin\0All files (*.*)\0*.*\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrTitle = title;
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    if (!GetOpenFileNameA(&ofn)) return -1;
    std::snprintf(out, size, "%s", file);
    return 0;
}

void message_box(const char* text, const char* caption, message_box_kind kind) {
    UINT icon = kind == message_box_error     ? MB_ICONERROR
                : kind == message_box_warning ? MB_ICONWARNING
                                              : MB_ICONINFORMATION;
    MessageBoxA(nullptr, text, caption, MB_OK | icon);
}

// The class and the DPI awareness come before the first size is measured.
bool class_ready;
bool register_class() {
    if (class_ready) return true;
    SetProcessDPIAware();
    WNDCLASSA wc{};
    wc.style = 0;
    wc.lpfnWndProc = win32_window_proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hIcon = nullptr;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = HBRUSH(GetStockObject(BLACK_BRUSH));
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = WINDOW_CLASS;
    class_ready = RegisterClassA(&wc) != 0;
    return class_ready;
}

int screen_height() {
    register_class();
    return GetSystemMetrics(SM_CYSCREEN);
}

// The failed call, the system's error code and its text.
void say_last_error(const char* call, char* why, size_t why_size) {
    DWORD code = GetLastError();
    std::string text = windows_error_text(code);
    std::snprintf(why, why_size, "%s failed (error %lu%s%s)", call, (unsigned long)code, text.empty() ? "" : ": ",
                  text.c_str());
}

int window_create(const char* title, int client_width, int client_height, char* why, size_t why_size) {
    if (win32_window) return 0;
    if (!register_class()) {
        say_last_error("RegisterClassA", why, why_size);
        return -1;
    }
    RECT r = {0, 0, client_width, client_height};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    win32_window = CreateWindowExA(0, WINDOW_CLASS, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT,
                                   CW_USEDEFAULT, r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                                   GetModuleHandleA(nullptr), nullptr);
    if (!win32_window) {
        say_last_error("CreateWindowExA", why, why_size);
        return -1;
    }
    return 0;
}

void window_set_title(const char* title) {
    if (win32_window) SetWindowTextA(win32_window, title);
}

// The front end's handler; messages that arrive outside a pump (modal loops, window
// creation) go to the last one given.
platform_event_handler event_handler;

void send(platform_event_kind kind, int key = 0) {
    if (!event_handler) return;
    platform_event e{};
    e.kind = kind;
    e.key = key & 0xFF;
    e.alt_down = GetKeyState(VK_MENU) < 0;
    event_handler(e);
}

void pump_events(platform_event_handler handler) {
    event_handler = handler;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void client_size(int* width, int* height) {
    RECT r{};
    if (!win32_window || !GetClientRect(win32_window, &r)) r = RECT{0, 0, 1, 1};
    *width = r.right - r.left < 1 ? 1 : int(r.right - r.left);
    *height = r.bottom - r.top < 1 ? 1 : int(r.bottom - r.top);
}

int window_minimised() { return win32_window && IsIconic(win32_window); }

WINDOWPLACEMENT saved_placement;

int set_fullscreen(int on) {
    if (!win32_window) return -1;
    LONG_PTR style = GetWindowLongPtrA(win32_window, GWL_STYLE);
    if (on) {
        MONITORINFO mi{};
        mi.cbSize = sizeof mi;
        saved_placement.length = sizeof saved_placement;
        if (!GetWindowPlacement(win32_window, &saved_placement) ||
            !GetMonitorInfoA(MonitorFromWindow(win32_window, MONITOR_DEFAULTTOPRIMARY), &mi))
            return -1;
        SetWindowLongPtrA(win32_window, GWL_STYLE, style & ~LONG_PTR(WS_OVERLAPPEDWINDOW));
        // The whole monitor, not its work area.
        SetWindowPos(win32_window, HWND_TOP, mi.rcMonitor.left, mi.rcMonitor.top,
                     mi.rcMonitor.right - mi.rcMonitor.left, mi.rcMonitor.bottom - mi.rcMonitor.top,
                     SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    } else {
        SetWindowLongPtrA(win32_window, GWL_STYLE, style | LONG_PTR(WS_OVERLAPPEDWINDOW));
        SetWindowPlacement(win32_window, &saved_placement);
        SetWindowPos(win32_window, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    }
    return 0;
}

void show_cursor(int shown) { ShowCursor(shown ? TRUE : FALSE); }

int plain_present(const uint32_t* pixels, int width, int height, int client_width, int client_height, int x, int y,
                  int w, int h) {
    if (!win32_window) return -1;
    d3d11_shutdown();  // a swap chain would keep covering what GDI draws
    HDC dc = GetDC(win32_window);
    if (!dc) return -1;
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
    bmi.bmiHeader.biWidth = width;
    bmi.bmiHeader.biHeight = -height;  // top line first
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    SetStretchBltMode(dc, COLORONCOLOR);
    HBRUSH black = HBRUSH(GetStockObject(BLACK_BRUSH));
    const int W = client_width, H = client_height;
    if (y > 0) {
        RECT top = {0, 0, W, y}, bottom = {0, y + h, W, H};
        FillRect(dc, &top, black);
        FillRect(dc, &bottom, black);
    }
    if (x > 0) {
        RECT left = {0, 0, x, H}, right = {x + w, 0, W, H};
        FillRect(dc, &left, black);
        FillRect(dc, &right, black);
    }
    int lines = StretchDIBits(dc, x, y, w, h, 0, 0, width, height, pixels, &bmi, DIB_RGB_COLORS, SRCCOPY);
    ReleaseDC(win32_window, dc);
    return lines == 0 ? -1 : 0;
}

// XInput, looked for once; without it there is no gamepad.
using xinput_get_state_fn = DWORD(WINAPI*)(DWORD, XINPUT_STATE*);
xinput_get_state_fn xinput_get_state;
bool xinput_tried;

int gamepad_read(gamepad_state* state) {
    if (!xinput_tried) {
        xinput_tried = true;
        for (const char* dll : {"xinput1_4.dll", "xinput1_3.dll", "xinput9_1_0.dll"}) {
            if (xinput_get_state) break;
            if (HMODULE m = LoadLibraryA(dll))
                xinput_get_state = reinterpret_cast<xinput_get_state_fn>(
                    reinterpret_cast<void*>(GetProcAddress(m, "XInputGetState")));
        }
    }
    if (!xinput_get_state) return -1;
    for (DWORD pad = 0; pad < 4; pad++) {
        XINPUT_STATE s{};
        if (xinput_get_state(pad, &s) != ERROR_SUCCESS) continue;
        state->buttons = s.Gamepad.wButtons;
        state->thumb_lx = s.Gamepad.sThumbLX;
        state->thumb_ly = s.Gamepad.sThumbLY;
        return 0;
    }
    return -1;
}

// waveOut without callbacks: a header per ring buffer, free while WHDR_DONE is set.
HWAVEOUT wave_out;
std::vector<WAVEHDR> wave_headers;

int audio_open(int rate, int buffer_count, int buffer_bytes) {
    WAVEFORMATEX fmt{};
    fmt.wFormatTag = WAVE_FORMAT_PCM;
    fmt.nChannels = 2;
    fmt.nSamplesPerSec = DWORD(rate);
    fmt.nAvgBytesPerSec = DWORD(rate) * 4;
    fmt.nBlockAlign = 4;
    fmt.wBitsPerSample = 16;
    if (buffer_count <= 0 || waveOutOpen(&wave_out, WAVE_MAPPER, &fmt, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
        wave_out = nullptr;
        return -1;
    }
    wave_headers.assign(size_t(buffer_count), WAVEHDR{});
    for (WAVEHDR& h : wave_headers) {
        h.dwBufferLength = DWORD(buffer_bytes);
        h.dwFlags = WHDR_DONE;
    }
    return 0;
}

void audio_submit(int index, const void* data, int bytes) {
    if (!wave_out || index < 0 || size_t(index) >= wave_headers.size()) return;
    WAVEHDR& h = wave_headers[size_t(index)];
    if (h.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(wave_out, &h, sizeof h);
    h.lpData = static_cast<LPSTR>(const_cast<void*>(data));
    h.dwFlags = 0;
    h.dwBufferLength = DWORD(bytes);
    // A buffer the device refused is free again at once, or the ring would wait for it forever.
    if (waveOutPrepareHeader(wave_out, &h, sizeof h) != MMSYSERR_NOERROR ||
        waveOutWrite(wave_out, &h, sizeof h) != MMSYSERR_NOERROR)
        h.dwFlags |= WHDR_DONE;
}

// The driver sets WHDR_DONE by itself; the flag is only read here.
int audio_buffer_done(int index) {
    if (!wave_out || index < 0 || size_t(index) >= wave_headers.size()) return 1;
    return (static_cast<volatile DWORD&>(wave_headers[size_t(index)].dwFlags) & WHDR_DONE) != 0;
}

const platform_backend backend = {
    "win32",
    clock_counter, clock_frequency, clock_fine_period, sleep_ms,
    posix_program_path, open_file_dialog, message_box,
    screen_height, window_create, window_set_title, pump_events, client_size, window_minimised,
    set_fullscreen, show_cursor,
    "Direct3D 11", "DXGI adapter",
    d3d11_init, d3d11_resize, d3d11_upload, d3d11_begin, d3d11_draw, d3d11_read_back, d3d11_swap,
    "GDI", plain_present,
    gamepad_read,
    audio_open, audio_submit, audio_buffer_done,
};

}  // namespace

LRESULT CALLBACK win32_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_KILLFOCUS: send(event_focus_lost); return 0;
    case WM_CLOSE: send(event_close); return 0;  // the window stays; the next poll ends the run
    case WM_ENDSESSION:
        // The system ends the process once this returns: the run ends here, as Esc ends it.
        // (WM_QUERYENDSESSION gets the default answer: the session may end.)
        if (wparam) send(event_session_end, (lparam & ENDSESSION_LOGOFF) ? 1 : 0);
        return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETCURSOR:
        if (LOWORD(lparam) == HTCLIENT) {
            SetCursor(nullptr);  // no pointer over the picture
            return 1;
        }
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: send(event_key_down, int(wparam)); return 0;  // Alt+F4 is F4
    case WM_SYSCHAR: return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP: send(event_key_up, int(wparam)); return 0;
    default: break;
    }
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

const platform_backend& windowed_backend() { return backend; }
