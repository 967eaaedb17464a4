// Checks of the Windows backend that need Windows (or Wine) to run: the updater's
// command-line quoting against the system's own splitter, the update request against
// local servers (a whole answer, answers that drip in), the HLSL source through
// D3DCompile, and, with "--window", the real window: key and window messages, the
// Direct3D 11 presenter read back through screenshots (filters, aspect modes, blurred
// sides, resizing), fullscreen, the GDI presenter. With "--end-session PROGRAM ARGS",
// a log-off as the system brings it to a program's window, from another process; with
// "--no-standard-handles PROGRAM ARGS", a run started without standard handles. Prints
// one line per failure and ends with status 0 when everything held.
#include <winsock2.h>
#include <windows.h>
#include <d3dcompiler.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/audio_out.h"
#include "host/backend/win32/win32_internal.h"
#include "host/frontend.h"
#include "host/present.h"
#include "host/quicksave.h"
#include "host/update.h"
#include "host/update_platform.h"
#include "host/window.h"
#include "runtime/file_replace.h"
#include "runtime/log.h"
#include "runtime/options.h"
#include "runtime/folders.h"

#include "present_hlsl.inc"

namespace {

int failures, checks;

void check(bool ok, const char* what) {
    checks++;
    if (!ok) {
        std::printf("FAILED: %s\n", what);
        failures++;
    }
}

std::string narrow(const wchar_t* w) {
    std::string out;
    for (; *w; w++) out += char(*w);
    return out;
}

void quoting() {
    const char* const values[] = {
        "plain", "with space", "C:\\Program Files\\Game\\", "a\"b", "a\\\"b", "\\\\server\\share\\",
        "tail\\\\", "\"", "", "x\" -Evil \"y", "tab\there",
    };
    for (const char* v : values) {
        std::string line = "prog " + quote_command_line_value(v) + " next";
        std::wstring wide(line.begin(), line.end());
        int argc = 0;
        LPWSTR* argv = CommandLineToArgvW(wide.c_str(), &argc);
        bool ok = argv && argc == 3 && narrow(argv[1]) == v && narrow(argv[2]) == "next";
        if (argv) LocalFree(argv);
        char what[300];
        std::snprintf(what, sizeof what, "quoted value splits back to itself: [%s] as %s", v, line.c_str());
        check(ok, what);
    }
}

// Wine's own HLSL compiler takes only a small part of the language.
bool under_wine() {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// The update check's system calls: the program's own path and files, and a request that
// cannot be answered (nothing leaves this machine).
void update_calls() {
    char path[260];
    check(platform_program_path(path, sizeof path) == 0 && std::strchr(path, '\\') &&
              std::strstr(path, "bz-win32-check.exe") != nullptr,
          "the program path is the executable's full path");
    check(platform_file_exists(path) && !platform_file_exists("Z:\\no\\such\\file.ps1"),
          "file existence through GetFileAttributesA");
    char tiny[4];
    check(platform_program_path(tiny, sizeof tiny) == -1 && tiny[0] == 0, "a cut program path is refused");
    check(platform_process_id() == GetCurrentProcessId(), "the process id");
    char* body = https_get("127.0.0.1", "/repos/none/none/releases/latest");
    check(body == nullptr, "a request nobody answers gives no body");
    std::free(body);
}

std::string file_text(const std::string& path) {
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
        std::fclose(f);
    }
    return text;
}

// A one-connection plain HTTP server on the loopback address whose answer of length
// bytes comes step bytes at a time, one step every interval (the head too, a byte at a
// time, when drip_head is set); it notes whether the whole answer went out.
struct http_server {
    SOCKET listener = INVALID_SOCKET, client = INVALID_SOCKET;
    unsigned port = 0;
    size_t length, step;
    DWORD interval_ms;
    bool drip_head;
    volatile LONG sent_all = 0;
    HANDLE thread = nullptr;

    http_server(size_t length_, size_t step_, DWORD interval, bool drip_head_ = false)
        : length(length_), step(step_), interval_ms(interval), drip_head(drip_head_) {
        listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int len = sizeof addr;
        if (bind(listener, (sockaddr*)&addr, sizeof addr) != 0 || getsockname(listener, (sockaddr*)&addr, &len) != 0 ||
            listen(listener, 1) != 0)
            return;
        port = ntohs(addr.sin_port);
        thread = CreateThread(nullptr, 0, serve, this, 0, nullptr);
    }
    ~http_server() {
        if (thread) {
            WaitForSingleObject(thread, INFINITE);
            CloseHandle(thread);
        }
        closesocket(listener);
    }
    // False once the client has gone.
    bool send_in_steps(const std::string& text, size_t each) {
        for (size_t sent = 0; sent < text.size(); sent += each) {
            int n = int(std::min(each, text.size() - sent));
            if (send(client, text.data() + sent, n, 0) != n) return false;
            Sleep(interval_ms);
        }
        return true;
    }
    static DWORD WINAPI serve(void* self) {
        http_server& s = *static_cast<http_server*>(self);
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(s.listener, &ready);
        timeval wait{5, 0};
        if (select(0, &ready, nullptr, nullptr, &wait) != 1) return 0;
        s.client = accept(s.listener, nullptr, nullptr);
        if (s.client == INVALID_SOCKET) return 0;
        std::string request;
        char buffer[1024];
        while (request.find("\r\n\r\n") == std::string::npos) {
            int n = recv(s.client, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request.append(buffer, size_t(n));
        }
        std::string head = "HTTP/1.1 200 OK\r\nX-Pad: " + std::string(100, 'p') +
                           "\r\nContent-Length: " + std::to_string(s.length) + "\r\n\r\n";
        if (s.send_in_steps(head, s.drip_head ? 1 : head.size()) &&
            s.send_in_steps(std::string(s.length, 'x'), s.step))
            InterlockedExchange(&s.sent_all, 1);
        closesocket(s.client);
        return 0;
    }
};

// Requests against local servers: an answer that comes at once is read whole, and one
// that drips in ends at the deadline of the whole request, with a timeout.
void request_deadline() {
    WSADATA wsa;
    check(WSAStartup(MAKEWORD(2, 2), &wsa) == 0, "Winsock starts");
    char tmp[MAX_PATH];
    GetTempPathA(sizeof tmp, tmp);
    char log_path[MAX_PATH + 40];
    std::snprintf(log_path, sizeof log_path, "%sbz-win32-request-%lu.log", tmp, (unsigned long)GetCurrentProcessId());
    {
        http_server server(300000, 300000, 0);
        log_open(log_path);
        char* body = http_get("127.0.0.1", server.port, "/", false, HTTPS_DEADLINE_MS);
        log_close();
        check(body && std::strlen(body) == 300000, "an answer that comes at once is read whole");
        check(file_text(log_path).empty(), "a whole answer logs nothing");
        std::free(body);
    }
    struct row { bool drip_head; const char* what; };
    for (const row& r : {row{false, "body"}, row{true, "head"}}) {
        // A byte every 100 ms keeps every pause short; the answer would take 10 s or more.
        http_server server(100, 1, 100, r.drip_head);
        log_open(log_path);
        char* body = http_get("127.0.0.1", server.port, "/", false, 1000);
        log_close();
        char what[200];
        std::snprintf(what, sizeof what, "an answer whose %s drips in ends at the deadline, with no body", r.what);
        check(!body && !server.sent_all, what);
        // The error is the timeout's: WinHTTP's own or, under Wine, the socket's.
        std::string log = file_text(log_path);
        std::snprintf(what, sizeof what, "an answer whose %s drips in logs a timeout: %s", r.what, log.c_str());
        check(log == "update check: receive failed (error 12002)\r\n" ||
                  log == "update check: receive failed (error 10060)\r\n",
              what);
        std::free(body);
    }
    std::remove(log_path);
    WSACleanup();
}

// Replacing a file beside what other runs left: a pid field past what the system's numbers
// hold is no process's, never a failure, and the file is replaced; one past what a process
// number holds on either system is no sign of an ended process, as natively.
void leftovers_of_other_runs() {
    char tmp[MAX_PATH];
    GetTempPathA(sizeof tmp, tmp);
    char dir[MAX_PATH + 40];
    std::snprintf(dir, sizeof dir, "%sbz-win32-leftovers-%lu", tmp, (unsigned long)GetCurrentProcessId());
    CreateDirectoryA(dir, nullptr);
    const std::string folder = dir, slot = folder + "\\quicksave_01.sav",
                      odd = folder + "\\.quicksave_01.sav.9999999999-0.tmp",
                      high = folder + "\\.quicksave_01.sav.3000000000-0.tmp";
    std::fclose(std::fopen(odd.c_str(), "wb"));
    std::fclose(std::fopen(high.c_str(), "wb"));
    remove_stale_replacements(dir, [](const std::string& name) { return name == "quicksave_01.sav"; });
    check(replace_file(slot.c_str(), "save", 4) == 0, "a slot is replaced beside a temporary of a ten-digit pid");
    check(GetFileAttributesA(odd.c_str()) != INVALID_FILE_ATTRIBUTES, "a pid field past 32 bits is passed over");
    check(GetFileAttributesA(high.c_str()) != INVALID_FILE_ATTRIBUTES, "a pid field past 31 bits is kept");
    std::remove(odd.c_str());
    std::remove(high.c_str());
    std::remove(slot.c_str());
    RemoveDirectoryA(dir);
}

void shader_compiles() {
    struct stage_t {
        const char* entry;
        const char* target;
    };
    for (const stage_t& st : {stage_t{"vsmain", "vs_4_0"}, stage_t{"psmain", "ps_4_0"}}) {
        const char* const stage[2] = {st.entry, st.target};
        ID3DBlob* code = nullptr;
        ID3DBlob* errors = nullptr;
        HRESULT hr = D3DCompile(present_hlsl_source, sizeof present_hlsl_source - 1, "present", nullptr, nullptr,
                                stage[0], stage[1], 0, 0, &code, &errors);
        if (FAILED(hr))
            std::printf("%s%s: %.*s\n", under_wine() ? "note (Wine's compiler, not checked): " : "", stage[1],
                        errors ? int(errors->GetBufferSize()) : 0,
                        errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
        if (!under_wine()) check(SUCCEEDED(hr) && code, stage[1]);
        if (code) code->Release();
        if (errors) errors->Release();
    }
}

// A screenshot of the next present, read back as 0x00RRGGBB pixels.
struct shot {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF; }
};

bool take_shot(const uint32_t* frame, int w, int h, shot* out) {
    char path[600];
    std::snprintf(path, sizeof path, "%s/check.bmp", saves_dir);
    std::remove(path);
    request_screenshot(path);
    present_frame(frame, w, h);
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    uint8_t header[54];
    bool ok = std::fread(header, 1, 54, f) == 54 && header[0] == 'B' && header[1] == 'M';
    if (ok) {
        std::memcpy(&out->width, header + 18, 4);
        std::memcpy(&out->height, header + 22, 4);
        out->height = -out->height;
        ok = out->width > 0 && out->height > 0;
    }
    if (ok) {
        out->pixels.resize(size_t(out->width) * size_t(out->height));
        ok = std::fread(out->pixels.data(), 4, out->pixels.size(), f) == out->pixels.size();
    }
    std::fclose(f);
    return ok;
}

void set_client_size(int w, int h) {
    RECT r = {0, 0, w, h};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    SetWindowPos(win32_window, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
}

// The largest difference of one colour channel.
int channel_distance(uint32_t a, uint32_t b) {
    int d = 0;
    for (int s = 0; s < 24; s += 8) d = std::max(d, std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)));
    return d;
}

// A shader in the few forms Wine's compiler takes: the same vertex stage, and the
// nearest texel (the blur pass: the linear one times the brightness).
const char SIMPLE_SHADER[] = R"(
cbuffer present_block : register(b0) {
    float4 rect;
    float4 src;
    float4 prm;
    float4 uvx;
};
Texture2D frame_texture : register(t0);
SamplerState s_linear : register(s0);
SamplerState s_point : register(s1);
struct vs_out {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};
vs_out vsmain(uint id : SV_VertexID) {
    vs_out o;
    float2 c = float2(float(id & 1), float(id >> 1));
    o.pos = float4(rect.x + (rect.z - rect.x) * c.x, rect.y + (rect.w - rect.y) * c.y, 0.0, 1.0);
    o.uv = uvx.xy + c * uvx.zw;
    return o;
}
float4 psmain(vs_out i) : SV_Target {
    float3 c = frame_texture.Sample(s_point, i.uv).rgb;
    if (prm.w > 0.5) c = frame_texture.Sample(s_linear, i.uv).rgb * prm.z;
    return float4(c, 1.0);
}
)";

// A 768 x 240 frame: the left half red, the right half blue, one green line in the middle,
// the top 30 lines yellow (so that a picture upside down shows).
std::vector<uint32_t> test_frame() {
    std::vector<uint32_t> frame(768 * 240);
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 768; x++)
            frame[size_t(y) * 768 + size_t(x)] = y < 30 ? 0xFFFF00 : y == 120 ? 0x00FF00 : x < 384 ? 0xFF0000 : 0x0000FF;
    return frame;
}

// The Direct3D 11 path read back through screenshots; every filter only with the
// program's own shader.
void gpu_checks(bool own_shader) {
    std::vector<uint32_t> frame = test_frame();
    shot s;
    display_settings.aspect_mode = 2;  // stretch: the picture is the whole window
    display_settings.filter = filter_count() - 1;  // nearest
    set_client_size(640, 480);
    check(take_shot(frame.data(), 768, 240, &s), "a screenshot is written from the staging copy");
    if (s.width == 640 && s.height == 480) {
        check(s.at(100, 100) == 0xFF0000 && s.at(540, 400) == 0x0000FF, "nearest: the halves keep their colours");
        check(s.at(100, 241) == 0x00FF00 || s.at(100, 240) == 0x00FF00, "nearest: the middle line is green");
        check(s.at(100, 230) == 0xFF0000, "nearest: no blending between lines");
        check(s.at(100, 20) == 0xFFFF00 && s.at(100, 470) == 0xFF0000, "the top line is at the top");
    } else {
        check(false, "the screenshot has the window's size");
    }

    // 4:3 with blurred sides in a wide window: the picture in the middle, the sides a
    // dimmed copy of it.
    display_settings.aspect_mode = 0;
    set_client_size(960, 480);
    check(take_shot(frame.data(), 768, 240, &s) && s.width == 960 && s.height == 480,
          "after a resize the screenshot has the new size");
    if (s.width == 960) {
        check(s.at(200, 100) == 0xFF0000 && s.at(760, 100) == 0x0000FF, "the picture is centred at 4:3");
        uint32_t side = s.at(20, 100);
        check(channel_distance(side, 0x800000) < 0x30, "the side bars show the picture at half brightness");
    }
    display_settings.aspect_mode = 1;  // plain 4:3: black bars
    if (take_shot(frame.data(), 768, 240, &s) && s.width == 960)
        check(s.at(20, 100) == 0 && s.at(940, 100) == 0, "4:3 without blur leaves the bars black");

    if (!own_shader) return;
    display_settings.aspect_mode = 2;
    for (int f = 0; f < filter_count(); f++) {
        display_settings.filter = f;
        char what[100];
        std::snprintf(what, sizeof what, "filter %s keeps the colours", filter_name(f));
        check(take_shot(frame.data(), 768, 240, &s) && s.width == 960 &&
                  channel_distance(s.at(200, 100), 0xFF0000) < 0x40 && channel_distance(s.at(760, 380), 0x0000FF) < 0x40,
              what);
    }
}

void window_checks() {
    std::vector<uint32_t> frame = test_frame();
    size_request_width = 640;
    size_request_height = 480;
    display_settings.aspect_mode = 2;
    display_settings.filter = filter_count() - 1;
    gpu_software_allowed = 1;  // the pipeline is checked on whatever device draws it
    check(window_create() == 0 && window_open, "window_create opens a window");
    if (!window_open) return;
    int W, H;
    platform().client_size(&W, &H);
    check(W == 640 && H == 480, "the client area has the requested size");
    char title[256];
    GetWindowTextA(win32_window, title, sizeof title);
    if (gpu_active) {
        check(std::strstr(title, "[stretch to fill, nearest]") != nullptr, "the title names the aspect mode and filter");
        gpu_checks(true);
    } else {
        check(std::strstr(title, "(GDI)") != nullptr, "without Direct3D the title says GDI");
        check(under_wine(), "Direct3D 11 starts");
    }
    // The rest of the pipeline with a shader that any compiler takes.
    d3d11_shader_source = SIMPLE_SHADER;
    d3d11_shader_size = sizeof SIMPLE_SHADER - 1;
    present_reset();
    turbo = 1;
    gpu_active = d3d_init() == 0;
    check(gpu_active, "Direct3D 11 starts with the simple shader");
    if (gpu_active) gpu_checks(false);

    // Messages: keys arrive with their virtual-key codes; Alt+F4 is only F4; focus loss
    // releases the keys; a close request only sets the flag.
    std::memset(key_state, 0, sizeof key_state);
    display_settings.aspect_mode = 0;
    pending_actions = 0;
    PostMessageA(win32_window, WM_KEYDOWN, VK_F9, 0);
    PostMessageA(win32_window, WM_KEYDOWN, 'Z', 0);
    PostMessageA(win32_window, WM_SYSKEYDOWN, VK_F4, LPARAM(1) << 29);
    platform().pump_events(window_proc);
    check(display_settings.aspect_mode == 1, "F9 advances the aspect mode");
    check(key_state['Z'] == 1 && key_state[VK_F4] == 1, "key-downs set their key states");
    check((pending_actions & (1u << 2)) != 0, "Alt+F4 requests a quick load");
    check(IsWindow(win32_window), "Alt+F4 leaves the window open");
    PostMessageA(win32_window, WM_KEYUP, 'Z', 0);
    platform().pump_events(window_proc);
    check(key_state['Z'] == 0 && key_state[VK_F4] == 1, "a key-up clears its key state only");
    SendMessageA(win32_window, WM_KILLFOCUS, 0, 0);
    check(key_state[VK_F4] == 0, "losing the focus releases every key");
    quit_requested = 0;
    PostMessageA(win32_window, WM_CLOSE, 0, 0);
    platform().pump_events(window_proc);
    check(quit_requested == 1 && IsWindow(win32_window), "a close request sets the flag and keeps the window");
    quit_requested = 0;

    // Borderless fullscreen over the whole monitor, and back to the framed window.
    RECT before{};
    GetWindowRect(win32_window, &before);
    toggle_fullscreen();
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    GetMonitorInfoA(MonitorFromWindow(win32_window, MONITOR_DEFAULTTOPRIMARY), &mi);
    RECT full{};
    GetWindowRect(win32_window, &full);
    LONG_PTR style = GetWindowLongPtrA(win32_window, GWL_STYLE);
    check(display_settings.fullscreen_active == 1, "fullscreen is on");
    check((style & WS_CAPTION) == 0 && EqualRect(&full, &mi.rcMonitor), "fullscreen covers the monitor without a frame");
    toggle_fullscreen();
    RECT after{};
    GetWindowRect(win32_window, &after);
    style = GetWindowLongPtrA(win32_window, GWL_STYLE);
    check(display_settings.fullscreen_active == 0 && (style & WS_CAPTION) == WS_CAPTION && EqualRect(&before, &after),
          "the framed window comes back where it was");

    // The GDI presenter: 4:3 in the middle, black bars.
    gpu_active = 0;
    set_client_size(960, 480);
    present_frame(frame.data(), 768, 240);
    HDC dc = GetDC(win32_window);
    COLORREF mid = GetPixel(dc, 200, 100), bar = GetPixel(dc, 20, 100), top = GetPixel(dc, 200, 10);
    ReleaseDC(win32_window, dc);
    if (mid == CLR_INVALID)
        std::printf("note: the window's pixels cannot be read here; GDI output not compared\n");
    else
        check(mid == RGB(255, 0, 0) && bar == RGB(0, 0, 0) && top == RGB(255, 255, 0),
              "GDI stretches the frame into the 4:3 rectangle, top line first");

    // No controller here: no gamepad, and asking again does not fail.
    gamepad_state pad{};
    check(platform().gamepad_read(&pad) == -1 && platform().gamepad_read(&pad) == -1, "no gamepad without a controller");
}

// waveOut through the front end's ring: full buffers go to the device, a full ring drops
// frames without waiting, and played buffers come back.
void audio_checks() {
    if (audio_open(44100) != 0) {
        std::printf("note: no waveOut device here; the audio ring not checked\n");
        return;
    }
    static int16_t frames[2 * 20000];
    audio_push(frames, 2000);
    check(audio_ring_index == 1 && audio_ring_fill == 530, "2,000 frames send buffer 0 and leave 530 in buffer 1");
    // Far more than the ring holds at once: what does not fit is dropped, nothing waits.
    DWORD t0 = GetTickCount();
    for (int i = 0; i < 4; i++) audio_push(frames, 20000);
    check(GetTickCount() - t0 < 200, "a push never waits for the device");
    int before = audio_ring_index;
    bool moved = false;
    for (int i = 0; i < 300 && !moved; i++) {
        Sleep(10);
        audio_push(frames, 735);
        moved = audio_ring_index != before;
    }
    check(moved, "buffers the device has played are filled again");
}

HWND program_window;

BOOL CALLBACK find_program_window(HWND w, LPARAM pid) {
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if (owner != DWORD(pid) || !IsWindowVisible(w)) return TRUE;
    program_window = w;
    return FALSE;
}

uint32_t le32(const std::string& s, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}

// The program (started here in this folder with its arguments, "--wav" among them) is
// asked whether the session may end, told that it does not, and then told of a log-off:
// only that ends it, within the message (the system ends the process once the message is
// answered), as Esc does: status 0, the request and "quit requested" in its log
// (saves/recomp.log beside it), its WAV capture's header complete.
// Starts the program with its arguments ("--wav" among them, whose file is put in wav);
// false when it does not start.
bool start_program(int argc, char** argv, const STARTUPINFOA& startup, PROCESS_INFORMATION* pi, std::string* wav) {
    std::string line;
    for (int i = 0; i < argc; i++) {
        line += (i ? " " : "") + quote_command_line_value(argv[i]);
        if (i + 1 < argc && std::strcmp(argv[i], "--wav") == 0) *wav = argv[i + 1];
    }
    check(!wav->empty(), "the program captures its sound (--wav)");
    STARTUPINFOA si = startup;
    si.cb = sizeof si;
    bool started = CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, pi);
    char what[120];
    std::snprintf(what, sizeof what, "the program starts (CreateProcessA error %lu)",
                  started ? 0ul : (unsigned long)GetLastError());
    check(started, what);
    return started;
}

void check_wav(const std::string& wav) {
    std::string sound = file_text(wav);
    check(sound.size() > 44 && sound.compare(0, 4, "RIFF") == 0 && le32(sound, 4) == sound.size() - 8 &&
              le32(sound, 40) == sound.size() - 44,
          "the WAV header's sizes match its data");
}

void end_session(int argc, char** argv) {
    std::string wav;
    PROCESS_INFORMATION pi{};
    if (!start_program(argc, argv, STARTUPINFOA{}, &pi, &wav)) return;
    // Its window, and a second of its sound captured: the run is well on.
    bool running = true;
    for (int i = 0; i < 1200 && running; i++) {
        if (!program_window) EnumWindows(find_program_window, LPARAM(pi.dwProcessId));
        if (program_window && file_text(wav).size() >= 44 + 176400) break;
        running = WaitForSingleObject(pi.hProcess, 50) == WAIT_TIMEOUT;
    }
    check(running && program_window, "the program runs with its window and captures sound");
    if (running && program_window) {
        DWORD_PTR answer = 0;
        LRESULT answered = SendMessageTimeoutA(program_window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF,
                                               SMTO_NORMAL, 10000, &answer);
        check(answered && answer == TRUE, "WM_QUERYENDSESSION: the session may end");
        answered = SendMessageTimeoutA(program_window, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF, SMTO_NORMAL, 10000,
                                       &answer);
        check(answered && WaitForSingleObject(pi.hProcess, 1000) == WAIT_TIMEOUT,
              "WM_ENDSESSION without the end (another program refused it) leaves the run going");
        answered = SendMessageTimeoutA(program_window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, 30000,
                                       &answer);
        bool ended = WaitForSingleObject(pi.hProcess, 30000) == WAIT_OBJECT_0;
        check(ended, "WM_ENDSESSION ends the run");
        check(ended && !answered, "the run ends within WM_ENDSESSION, before answering it");
        DWORD status = 1;
        GetExitCodeProcess(pi.hProcess, &status);
        check(ended && status == 0, "the run ends with status 0");
    }
    if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(pi.hProcess, 1);
    WaitForSingleObject(pi.hProcess, INFINITE);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);

    std::string log = file_text("saves/recomp.log");
    size_t request = log.find("log-off received");
    check(request != std::string::npos && log.find("quit requested", request) != std::string::npos,
          "the log names the log-off and \"quit requested\"");
    check(file_text(wav).size() > 44 + 176400, "over a second of sound is captured");
    check_wav(wav);
}

// The program (started here in this folder, headless, with "--wav" and a field cap) has no
// standard handles, as a service or a launcher may start it: what goes to standard error
// goes nowhere, and into none of its files: each log line is in its log once, the WAV
// capture holds sound alone.
void no_standard_handles(int argc, char** argv) {
    STARTUPINFOA si{};
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = si.hStdOutput = si.hStdError = nullptr;
    std::string wav;
    PROCESS_INFORMATION pi{};
    if (!start_program(argc, argv, si, &pi, &wav)) return;
    bool ended = WaitForSingleObject(pi.hProcess, 120000) == WAIT_OBJECT_0;
    if (!ended) TerminateProcess(pi.hProcess, 1);
    DWORD status = 1;
    GetExitCodeProcess(pi.hProcess, &status);
    check(ended && status == 0, "the run ends with status 0");
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    std::string log = file_text("saves/recomp.log");
    size_t first = log.find("Brimble Zorbo ");
    check(first != std::string::npos && log.find("Brimble Zorbo ", first + 1) == std::string::npos,
          "the log holds its first line once");
    check(file_text(wav).find("Brimble Zorbo") == std::string::npos, "no log line is in the WAV capture");
    check_wav(wav);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::strcmp(argv[1], "--end-session") == 0) {
        end_session(argc - 2, argv + 2);
    } else if (argc > 2 && std::strcmp(argv[1], "--no-standard-handles") == 0) {
        no_standard_handles(argc - 2, argv + 2);
    } else {
        quoting();
        update_calls();
        request_deadline();
        leftovers_of_other_runs();
        shader_compiles();
    }
    if (argc > 1 && std::strcmp(argv[1], "--window") == 0) {
        char dir[MAX_PATH];
        GetTempPathA(sizeof dir, dir);
        std::snprintf(saves_dir, sizeof saves_dir, "%sbz-win32-check-%lu", dir, (unsigned long)GetCurrentProcessId());
        CreateDirectoryA(saves_dir, nullptr);
        turbo = 1;
        window_checks();
        audio_checks();
        char path[600];
        std::snprintf(path, sizeof path, "%s/check.bmp", saves_dir);
        std::remove(path);
        std::snprintf(path, sizeof path, "%s/%s", saves_dir, "settings_hd.ini");
        std::remove(path);
        RemoveDirectoryA(saves_dir);
    }
    std::printf("%s: %d of %d checks failed\n", failures ? "FAILED" : "passed", failures, checks);
    return failures ? 1 : 0;
}
