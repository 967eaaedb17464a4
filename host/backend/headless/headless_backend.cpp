// The backend without a window: no display, no sound device, no gamepad, no dialogs.
// Message boxes go to standard error; the clock and sleep are real.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "host/backend/backend_common.h"
#include "host/platform.h"

#if defined(__linux__)
#include <unistd.h>
#elif defined(_WIN32)
#include <windows.h>
#endif

namespace {

// Fills one table of function pointers that lets the program run with no window, GPU, sound or
// gamepad. The clock and sleep do real work, while the calls that would open a device or draw
// return -1, so the caller learns at once that there is nothing to use. The table is filled by
// position, so its entries must keep the order in which platform_backend declares them.
uint64_t clock_counter() {
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}
uint64_t clock_frequency() { return 1000000000ull; }
void clock_fine_period() {}
void sleep_ms(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

// This has external linkage because the SDL2 backend puts the same function in its own table.
size_t posix_program_path(char* out, size_t size) {
#if defined(__linux__)
    if (size < 2) return 0;
    ssize_t n = readlink("/proc/self/exe", out, size - 1);
    // readlink adds no terminator and cuts a long path silently, so a result that fills the space
    // counts as cut. With size 16, a 15-byte result returns 0 and 14 bytes is the longest path
    // accepted.
    if (n <= 0 || size_t(n) >= size - 1) return 0;
    out[n] = 0;
    return size_t(n);
#elif defined(_WIN32)
    if (size < 2) return 0;
    // DWORD is 32 bits, so a larger size_t is capped before the conversion can drop its high bits.
    DWORD cap = size > 0x7fffffff ? 0x7fffffff : DWORD(size);
    DWORD n = GetModuleFileNameA(nullptr, out, cap);
    if (n == 0 || n >= cap) return 0;  // a full buffer means the path was cut
    return size_t(n);
#else
    (void)out; (void)size;
    return 0;
#endif
}

namespace {

int open_file_dialog(char*, size_t, const char*) { return -1; }

void message_box(const char* text, const char* caption, message_box_kind) {
    std::fprintf(stderr, "[%s] %s\n", caption, text);
}

int screen_height() { return 0; }
int window_create(const char*, int, int, char* why, size_t why_size) {
    std::snprintf(why, why_size, "this program is built without a window backend");
    return -1;
}
void window_set_title(const char*) {}
void pump_events(platform_event_handler) {}
// One by one instead of zero, so that a division by the size stays defined.
void client_size(int* w, int* h) { *w = 1; *h = 1; }
int window_minimised() { return 0; }
int set_fullscreen(int) { return -1; }
void show_cursor(int) {}

int gpu_init(gpu_init_result* r) {
    // The whole result is cleared first, so the device name and message are empty, not leftovers.
    std::memset(r, 0, sizeof *r);
    r->failure = gpu_init_no_device;
    return -1;
}
int gpu_resize(int, int) { return -1; }
int gpu_upload(const uint32_t*, int, int) { return -1; }
int gpu_begin(int, int) { return -1; }
int gpu_draw(const present_constants&) { return -1; }
int gpu_read_back(uint8_t*, int, int) { return -1; }
int gpu_swap() { return -1; }
int plain_present(const uint32_t*, int, int, int, int, int, int, int, int) { return -1; }

int gamepad_read(gamepad_state*) { return -1; }

int audio_open(int, int, int) { return -1; }
void audio_submit(int, const void*, int) {}
// Every index counts as done, so a caller polling for a free buffer is not held up.
int audio_buffer_done(int) { return 1; }

const platform_backend backend = {
    "headless",
    clock_counter, clock_frequency, clock_fine_period, sleep_ms,
    posix_program_path, open_file_dialog, message_box,
    screen_height, window_create, window_set_title, pump_events, client_size, window_minimised,
    set_fullscreen, show_cursor,
    "none", "device", gpu_init, gpu_resize, gpu_upload, gpu_begin, gpu_draw, gpu_read_back, gpu_swap,
    "none", plain_present,
    gamepad_read,
    audio_open, audio_submit, audio_buffer_done,
};

}  // namespace

const platform_backend& headless_backend() { return backend; }
