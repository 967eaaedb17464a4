// The front end's window: display settings and their file, the title, fullscreen,
// key states and the hot keys.
#pragma once
#include <cstddef>
#include <cstdint>

#include "host/platform.h"

struct display_settings_t {
    int32_t aspect_mode;           // 0..3
    int32_t filter;                // 0..filter_count()-1
    int32_t fullscreen_requested;  // from the options or the settings file, read at creation
    int32_t fullscreen_active;     // the window's state; what the settings file keeps
};
extern display_settings_t display_settings;

// "--size": 0 when not given.
extern int32_t size_request_width, size_request_height;
// The GPU presenter: wanted unless "--gdi"; active once it started, until a present fails.
extern int32_t gpu_wanted, gpu_active;
// A window exists (window_create succeeded, not headless).
extern int32_t window_open;

extern int32_t key_state[256];
extern int32_t quit_requested;
extern int32_t screenshot_counter;

// 6 in the HD build (with the two Cartoon filters), 4 in the standard build.
int filter_count();
// v remainder n, brought into 0..n-1 so that it can index a table.
int wrap_index(int v, int n);

// The settings file in the saves folder.
void display_settings_path(char* out, size_t size);
// Reads aspect=, filter= and fullscreen= lines (later lines win); -1 when the file is missing.
int load_display_settings(const char* path);
void save_display_settings();
// Client size from "--size" or from the screen height.
void initial_client_size(int screen_height, int* width, int* height);

void toggle_fullscreen();
void format_window_title(char* out, size_t size);
void update_window_title();
// Key states and hot keys for one window event.
void window_proc(const platform_event& event);

// Back to the state before any option or window (tests).
void window_reset();
