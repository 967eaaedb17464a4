/*
 * Implements the platform's functions over one file-wide state object that the test holds by
 * reference. install() resets that object and points platform_override at the table of functions,
 * after which platform calls land here. Some functions record their arguments in the state, others
 * return what the test has put there. Time is a number in the same state, moved by reads and
 * sleeps or by the test itself.
 */
#include "fake_platform.h"

#include <cstdio>
#include <cstring>

namespace fake {

static state s;

state& install() {
    s = state{};
    // Buffers start out done, as on an idle device. audio_submit makes its index busy until the
    // test sets it back.
    for (bool& d : s.audio_done) d = true;
    platform_override = &backend;
    return s;
}
void uninstall() { platform_override = nullptr; }

// Returns the time before the step: 1000000, then 1000050 with the defaults. Without the step, a
// loop that spins until a deadline would never end.
static uint64_t clock_counter() {
    uint64_t t = s.now_us;
    s.now_us += s.read_step_us;
    return t;
}
// One tick is one microsecond, to match now_us.
static uint64_t clock_frequency() { return 1000000; }
static void clock_fine_period() {}
static void sleep_ms(uint32_t ms) {
    s.sleeps.push_back(ms);
    s.now_us += uint64_t(ms) * 1000;
}
static size_t program_path(char*, size_t) { return 0; }
static int open_file_dialog(char*, size_t, const char*) { return -1; }
static void message_box(const char*, const char*, message_box_kind) {}
static int screen_height() { return 1080; }
static int window_create(const char* title, int w, int h, char* why, size_t why_size) {
    s.title = title;
    s.created_width = w;
    s.created_height = h;
    if (s.window_result) std::snprintf(why, why_size, "the fake display refuses");
    return s.window_result;
}
static void window_set_title(const char* title) { s.title = title; }
static void pump_events(platform_event_handler handler) {
    while (!s.events.empty()) {
        // Copied and removed before the handler runs, so the event is not delivered twice should
        // the handler pump again.
        platform_event e = s.events.front();
        s.events.pop_front();
        handler(e);
    }
}
static void client_size(int* w, int* h) { *w = s.client_width, *h = s.client_height; }
static int window_minimised() { return s.minimised; }
static int set_fullscreen(int on) {
    s.fullscreen_calls.push_back(on);
    return s.fullscreen_result;
}
static void show_cursor(int) {}
static int gpu_init(gpu_init_result* r) {
    std::memset(r, 0, sizeof *r);
    std::strcpy(r->device, "Fake Adapter 7");
    if (s.gpu_init_result) r->failure = gpu_init_no_device, r->error = 0x887a0004;
    return s.gpu_init_result;
}
static int gpu_resize(int, int) { return 0; }
static int gpu_upload(const uint32_t*, int w, int h) {
    s.uploads++;
    s.upload_width = w;
    s.upload_height = h;
    return 0;
}
static int gpu_begin(int, int) { return 0; }
static int gpu_draw(const present_constants& c) {
    s.draws.push_back(c);
    return s.gpu_fail_draws ? -1 : 0;
}
static int gpu_read_back(uint8_t* out, int w, int h) {
    s.read_backs++;
    // Four bytes a pixel; the screenshot test looks for this value. Widening before the
    // multiplication keeps the product out of int.
    std::memset(out, 0x40, size_t(w) * size_t(h) * 4);
    return 0;
}
static int gpu_swap() {
    s.swaps++;
    return 0;
}
static int plain_present(const uint32_t*, int, int, int, int, int x, int y, int w, int h) {
    s.plain_presents++;
    s.plain_rect[0] = x, s.plain_rect[1] = y, s.plain_rect[2] = w, s.plain_rect[3] = h;
    return 0;
}
static int gamepad_read(gamepad_state* p) {
    if (!s.pad_connected) return -1;
    *p = s.pad;
    return 0;
}
static int audio_open(int, int, int) { return s.audio_open_result; }
static void audio_submit(int index, const void* data, int bytes) {
    s.submitted.push_back(index);
    const int16_t* p = static_cast<const int16_t*>(data);
    // Keeps a copy of the 16-bit samples, hence bytes / 2, since the caller may refill its buffer.
    s.submitted_data.emplace_back(p, p + bytes / 2);
    s.audio_done[index] = false;
}
static int audio_buffer_done(int index) { return s.audio_done[index]; }

// The entries are matched by position, so their order must follow the fields of platform_backend.
const platform_backend backend = {
    "fake",
    clock_counter, clock_frequency, clock_fine_period, sleep_ms,
    program_path, open_file_dialog, message_box,
    screen_height, window_create, window_set_title, pump_events, client_size, window_minimised,
    set_fullscreen, show_cursor,
    "Fake GPU", "fake device", gpu_init, gpu_resize, gpu_upload, gpu_begin, gpu_draw, gpu_read_back, gpu_swap,
    "fake plain presenter", plain_present,
    gamepad_read,
    audio_open, audio_submit, audio_buffer_done,
};

}  // namespace fake
