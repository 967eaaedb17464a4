/*
 * Keeps the window's settings, key states and quit flag in plain globals that the options, the
 * settings file and the hot keys all change. The options must go through apply_display_option
 * before window_create, which sets them aside, reads the settings file and lays the non-zero ones
 * over it. window_create then opens the window and tries the GPU presenter. From there window_proc
 * takes each event, records key states and hands key presses to hot_key. A change of aspect,
 * filter or fullscreen is written to the settings file at once, so closing the window needs no
 * save.
 */
#include "host/window.h"

#include <cstdio>
#include <cstring>

#include "host/frontend.h"
#include "host/present.h"
#include "host/quicksave.h"
#include "runtime/file_replace.h"
#include "runtime/host_file.h"
#include "runtime/log.h"
#include "runtime/numbers.h"
#include "runtime/options.h"
#include "runtime/folders.h"
#include "runtime/quoted.h"
#include "runtime/version.h"
#include "variant/variant.h"

display_settings_t display_settings;
int32_t size_request_width, size_request_height;
int32_t gpu_wanted = 1, gpu_active;
int32_t window_open;
int32_t key_state[256];
int32_t quit_requested;
int32_t screenshot_counter;

int filter_count() { return cartoon_filters_available() ? 6 : 4; }

int wrap_index(int v, int n) {
    // The remainder in C++ takes the sign of v: -1 % 4 is -1, which becomes 3 here, while 7 % 4 is
    // 3 already.
    int r = v % n;
    return r < 0 ? r + n : r;
}

// "%dx%d": the width, then after an 'x' the height; a missing number leaves its setting.
// Whether the text was all of WIDTHxHEIGHT, or a width alone, with each above 0.
static bool read_size(const char* text) {
    char* end = nullptr;
    int32_t width = read_decimal(text, &end);
    if (end == text) return false;
    // Stored before the rest is checked, so a rejected text can still set the width: "800xabc"
    // returns false but leaves 800 behind.
    size_request_width = width;
    if (*end != 'x') return !*end && width > 0;
    const char* rest = end + 1;
    int32_t height = read_decimal(rest, &end);
    if (end == rest) return false;
    size_request_height = height;
    return !*end && width > 0 && height > 0;
}

// Returns a note for the user about a bad "--size", else an empty text. Options it does not know,
// and ones that lack their value, change nothing.
std::string apply_display_option(const char* option, const char* value) {
    if (std::strcmp(option, "--aspect") == 0) {
        if (value) display_settings.aspect_mode = wrap_index(read_decimal(value), 4);
    } else if (std::strcmp(option, "--filter") == 0) {
        if (value) display_settings.filter = wrap_index(read_decimal(value), filter_count());
    } else if (std::strcmp(option, "--fullscreen") == 0) {
        display_settings.fullscreen_requested = 1;
    } else if (std::strcmp(option, "--windowed") == 0) {
        display_settings.fullscreen_requested = 0;
    } else if (std::strcmp(option, "--gdi") == 0) {
        gpu_wanted = 0;
    } else if (std::strcmp(option, "--size") == 0) {
        if (value && !read_size(value)) {
            std::string note = quoted(value) + " is not WIDTHxHEIGHT with both above 0; ";
            if (size_request_width <= 0) return note + "the window takes its default size";
            int w, h;
            // The width is above 0 here, so the screen height is not looked at and 0 will do. The
            // note thus names the size window_create will use.
            initial_client_size(0, &w, &h);
            return note + "the window is " + std::to_string(w) + " x " + std::to_string(h);
        }
    }
    return {};
}

void display_settings_path(char* out, size_t size) {
    std::snprintf(out, size, "%s/%s", saves_dir, settings_file_name());
}

int load_display_settings(const char* path) {
    FILE* f = open_regular_file(path, "r");
    if (!f) return -1;
    char line[128];
    int v;
    while (std::fgets(line, sizeof line, f)) {
        // Wrapping keeps a hand-edited or foreign value inside the tables: with four filters,
        // filter=5 becomes 1.
        if (std::sscanf(line, "aspect=%d", &v) == 1) display_settings.aspect_mode = wrap_index(v, 4);
        else if (std::sscanf(line, "filter=%d", &v) == 1) display_settings.filter = wrap_index(v, filter_count());
        else if (std::sscanf(line, "fullscreen=%d", &v) == 1) display_settings.fullscreen_requested = v;
    }
    std::fclose(f);
    return 0;
}

void save_display_settings() {
    char path[600], text[128];
    display_settings_path(path, sizeof path);
    // The three numbers take at most 61 characters, so n is the whole length. The state saved is
    // the real one: a fullscreen request that failed is stored as 0 by the next save.
    int n = std::snprintf(text, sizeof text, "aspect=%d\nfilter=%d\nfullscreen=%d\n", display_settings.aspect_mode,
                          display_settings.filter, display_settings.fullscreen_active);
    // Whole or not at all: a cut file would bring the defaults back at the next start.
    if (replace_file(path, text, size_t(n), true) != 0)
        log_msg(1, "settings file %s: replacing it failed: %s", path, replace_failure_reason());
}

void initial_client_size(int screen_height, int* width, int* height) {
    // A width alone gets a height of 720. A height without a width above 0 is ignored. Otherwise a
    // 1080-line screen gives 810 lines and a width of 1440.
    if (size_request_width > 0) {
        *width = size_request_width;
        *height = size_request_height > 0 ? size_request_height : 720;
        return;
    }
    if (screen_height <= 0) screen_height = 960;  // unknown screen: a 1280 x 720 window
    *height = screen_height * 3 / 4;
    *width = *height * 16 / 9;
}

int window_create() {
    platform_clock_start();
    platform().clock_fine_period();
    if (headless) return 0;

    // Copied first, because loading the file overwrites the same fields.
    display_settings_t given = display_settings;
    char path[600];
    display_settings_path(path, sizeof path);
    load_display_settings(path);
    // The options override the file only with non-zero values.
    if (given.aspect_mode != 0) display_settings.aspect_mode = given.aspect_mode;
    if (given.filter != 0) display_settings.filter = given.filter;
    if (given.fullscreen_requested != 0) display_settings.fullscreen_requested = 1;

    int w, h;
    initial_client_size(platform().screen_height(), &w, &h);
    char title[256];
    std::snprintf(title, sizeof title, "Brimble Zorbo%s %s", title_suffix(), BZ_VERSION);
    // Starts empty so that the log line below has a valid text even if no reason is filled in.
    char why[512] = "";
    if (platform().window_create(title, w, h, why, sizeof why) != 0) {
        // The run goes on all the same; nothing shows its picture.
        log_msg(1, "no window (%s): the run goes on without one, showing nothing", why);
        return -1;
    }
    // Set before the title update below, which does nothing to the window while this is 0.
    window_open = 1;

    if (gpu_wanted) gpu_active = d3d_init() == 0;
    else log_msg(1, "presenting with %s (--gdi)", platform().plain_api_name);
    // Loading leaves fullscreen_active alone, so the flip starts from the windowed state. When it
    // succeeds, it also saves the merged settings.
    if (display_settings.fullscreen_requested) toggle_fullscreen();
    update_window_title();
    return 0;
}

void toggle_fullscreen() {
    int on = !display_settings.fullscreen_active;
    // Only a window that really changed flips the state and rewrites the file.
    if (platform().set_fullscreen(on) != 0) return;
    platform().show_cursor(!on);
    display_settings.fullscreen_active = on;
    save_display_settings();
}

void format_window_title(char* out, size_t size) {
    if (gpu_active)
        std::snprintf(out, size, "Brimble Zorbo%s %s  [%s, %s]  F9 aspect, F10 filter, F11 fullscreen", title_suffix(),
                      BZ_VERSION, aspect_mode_name(display_settings.aspect_mode),
                      filter_name(display_settings.filter));
    else
        std::snprintf(out, size, "Brimble Zorbo%s %s  (GDI)", title_suffix(), BZ_VERSION);
}

void update_window_title() {
    char title[256];
    format_window_title(title, sizeof title);
    if (window_open) platform().window_set_title(title);
}

static void hot_key(const platform_event& e) {
    switch (e.key) {
    case key_escape: quit_requested = 1; break;
    case key_f2: request_action(1); break;
    // The action numbers do not follow the key order: F3 asks for 3 and F4 for 2.
    case key_f3: request_action(3); break;
    case key_f4: request_action(2); break;
    case key_f5: request_action(4); break;
    case key_f6: request_action(5); break;
    case key_f7: request_action(6); break;
    case key_f9:
        // The value is already in 0..3, so the plain remainder is enough: 3 goes back to 0.
        display_settings.aspect_mode = (display_settings.aspect_mode + 1) % 4;
        update_window_title();
        save_display_settings();
        break;
    case key_f10:
        display_settings.filter = (display_settings.filter + 1) % filter_count();
        update_window_title();
        save_display_settings();
        break;
    case key_return:
        if (!e.alt_down) break;
        [[fallthrough]];
    case key_f11:
        toggle_fullscreen();
        // window_proc marked Return as held before calling here. Clearing it keeps Alt+Return from
        // also counting as a Return press in key_state.
        key_state[key_return] = 0;
        break;
    case key_f12: {
        char path[600];
        // Counted up before use, so the first picture is screenshot_001.bmp.
        screenshot_counter += 1;
        std::snprintf(path, sizeof path, "%s/screenshot_%03d.bmp", saves_dir, screenshot_counter);
        request_screenshot(path);
        break;
    }
    default: break;
    }
}

void window_proc(const platform_event& e) {
    switch (e.kind) {
    // Keys released while another window has the focus send no key-up here and would otherwise
    // stay held.
    case event_focus_lost: std::memset(key_state, 0, sizeof key_state); break;
    case event_close: quit_requested = 1; break;
    case event_session_end: end_run_on_request(e.key ? "log-off" : "shut-down"); break;
    case event_key_down:
        // The mask keeps the index inside the 256 entries; hot_key still sees the full key value.
        key_state[e.key & 0xFF] = 1;
        hot_key(e);
        break;
    case event_key_up: key_state[e.key & 0xFF] = 0; break;
    }
}

// Resets the variables only: an open window stays open and the settings file is left as it is.
void window_reset() {
    display_settings = {};
    size_request_width = size_request_height = 0;
    gpu_wanted = 1;
    gpu_active = 0;
    window_open = 0;
    std::memset(key_state, 0, sizeof key_state);
    quit_requested = 0;
    screenshot_counter = 0;
}
