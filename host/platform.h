// The one narrow interface to the operating system. Everything the front end computes
// is portable; only these operations differ between backends (headless, SDL2, Windows).
// A backend is a table of them; the table in use is chosen once at run time:
// the headless one when "--headless" is set, else the build's windowed backend.
#pragma once
#include <cstddef>
#include <cstdint>

enum message_box_kind { message_box_info, message_box_warning, message_box_error };

// Shows a modal message box with no owner window and waits for it to be closed.
void platform_message_box(const char* text, const char* caption, message_box_kind kind);

// Key codes: the Windows virtual-key numbering, which the hot-key table and the input
// poll index by. Letters and digits are their upper-case ASCII codes.
enum key_code : int {
    key_tab = 0x09, key_return = 0x0D, key_shift = 0x10, key_control = 0x11, key_menu = 0x12,
    key_escape = 0x1B, key_space = 0x20, key_left = 0x25, key_up = 0x26, key_right = 0x27,
    key_down = 0x28, key_f1 = 0x70, key_f2, key_f3, key_f4, key_f5, key_f6, key_f7, key_f8,
    key_f9, key_f10, key_f11, key_f12,
};

enum platform_event_kind {
    event_key_down,    // also for each auto-repeat; system key-downs (with Alt) alike
    event_key_up,
    event_focus_lost,
    event_close,       // the user asked to close the window
    event_session_end, // the session ends, by log-off (key 1) or shut-down (key 0); the system
                       // ends the process once the handler returns, so the run ends within it
};

struct platform_event {
    platform_event_kind kind;
    int key;           // key_code, 0..255
    int alt_down;      // Alt was held when the key event happened
};

// Called for each event from inside pump_events (and from any modal loop the system
// runs there), on the emulation thread.
using platform_event_handler = void (*)(const platform_event& event);

// The 64-byte constant block of the present shader, four float4 in this order.
struct present_constants {
    float rect[4];  // x0, y0, x1, y1: the quad corners in clip space
    float src[4];   // texture width, texture height, output width, output height
    float prm[4];   // filter code, blur mip level, brightness, blur flag
    float uvx[4];   // uv offset x, y, uv scale x, y
};
static_assert(sizeof(present_constants) == 64);

// Why the GPU presenter could not start.
enum gpu_init_failure {
    gpu_init_ok = 0,
    gpu_init_no_device,      // no device or swap chain, or a software rasterizer: error holds the code
    gpu_init_shader,         // a shader stage did not compile: message holds the compiler's text
    gpu_init_other,          // any other step; nothing is logged
};
struct gpu_init_result {
    gpu_init_failure failure;
    unsigned long error;
    char message[512];       // empty when the compiler gave none
    char device[128];        // the device the API named (GL_RENDERER, the adapter); empty when none was reached
};

// A software rasterizer is no device for the presenter: the shader over a large window
// costs the CPU far more than a field's time, where the plain stretch keeps the pace.
// Its error is the system's code for a device that cannot do what is asked.
constexpr unsigned long gpu_error_software_device = 0x887a0004;

// Whether a device is a software rasterizer, by the name its API gives (GL_RENDERER, the
// DXGI adapter description; null when unknown) or, where known, its PCI ids (else 0).
bool is_software_renderer(const char* name, unsigned vendor_id = 0, unsigned device_id = 0);

// Set only by tests that must draw the shader on a software rasterizer.
extern int gpu_software_allowed;

// Gamepad state in the layout of the first connected controller: XInput's button bits
// (d-pad 0x000F, Start 0x0010, A 0x1000, B 0x2000, X 0x4000, Y 0x8000) and the left
// stick in -32768..32767 with y positive up.
struct gamepad_state {
    uint16_t buttons;
    int16_t thumb_lx, thumb_ly;
};

struct platform_backend {
    const char* name;

    // Clock: a monotonic counter and its ticks per second; the 1 ms timer period.
    uint64_t (*clock_counter)();
    uint64_t (*clock_frequency)();
    void (*clock_fine_period)();
    void (*sleep_ms)(uint32_t ms);

    // The executable's full path; returns its length, 0 when unknown (or too long).
    size_t (*program_path)(char* out, size_t size);
    // The disc-image file dialog: 0 with the chosen path, -1 when cancelled or unavailable.
    int (*open_file_dialog)(char* out, size_t size, const char* title);
    void (*message_box)(const char* text, const char* caption, message_box_kind kind);

    // Window. screen_height is the primary display's height in pixels (0 when unknown).
    int (*screen_height)();
    // A framed, visible window with the given client size; 0, or -1 with the system's
    // reason in why.
    int (*window_create)(const char* title, int client_width, int client_height, char* why, size_t why_size);
    void (*window_set_title)(const char* title);
    void (*pump_events)(platform_event_handler handler);
    // Client size (each at least 1) and whether the window is minimised.
    void (*client_size)(int* width, int* height);
    int (*window_minimised)();
    // Borderless over the whole monitor (1) or back to the saved framed placement (0).
    // 0 when the window changed, -1 when it was left as it was.
    int (*set_fullscreen)(int on);
    // The pointer stays hidden over the client area; this shows or hides it elsewhere.
    void (*show_cursor)(int shown);

    // GPU presenter, the steps of one present in order: resize, upload, begin, draw
    // (once per pass), optionally read back, swap. Each returns 0 or -1.
    const char* gpu_api_name;
    const char* gpu_device_label;  // what the API calls the device it names in gpu_init_result
    int (*gpu_init)(gpu_init_result* result);
    int (*gpu_resize)(int width, int height);
    // Uploads the frame (0x00RRGGBB, top line first) into a texture of its size with a
    // full mip chain, recreated when the size changes, and regenerates the mips.
    int (*gpu_upload)(const uint32_t* pixels, int width, int height);
    // Clears the back buffer to black and binds the pipeline over the whole client area.
    int (*gpu_begin)(int width, int height);
    // Draws the 4-vertex strip with these constants.
    int (*gpu_draw)(const present_constants& constants);
    // The back buffer as rows top to bottom, 4 bytes a pixel (B, G, R, A).
    int (*gpu_read_back)(uint8_t* out, int width, int height);
    int (*gpu_swap)();

    // Plain presenter: black fill of the client area, then the frame stretched into the
    // rectangle (nearest pixel, no filter).
    const char* plain_api_name;
    int (*plain_present)(const uint32_t* pixels, int width, int height, int client_width,
                         int client_height, int x, int y, int w, int h);

    // First connected gamepad: 0 with its state, -1 when there is none.
    int (*gamepad_read)(gamepad_state* state);

    // Audio: 16-bit stereo at rate, fed with a ring of buffers the caller owns. submit
    // hands buffer index over until buffer_done reports it back (1); never waits.
    int (*audio_open)(int rate, int buffer_count, int buffer_bytes);
    void (*audio_submit)(int index, const void* data, int bytes);
    int (*audio_buffer_done)(int index);
};

// The backend in use (see above); platform_override, when set, wins (tests).
const platform_backend& platform();
extern const platform_backend* platform_override;

// Provided by the build's backends (host/backend/).
const platform_backend& headless_backend();
const platform_backend& windowed_backend();

// Clock seconds since clock_start (the counter taken at window creation).
double platform_seconds();
void platform_clock_start();
