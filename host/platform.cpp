/*
 * Chooses the table of system operations in use and keeps the clock's starting point for the rest
 * of the program. The choice is made anew at each call, so a changed override or headless setting
 * takes effect at once. It also tells software rasterizers by PCI ids or by name.
 */
#include "host/platform.h"

#include <cctype>
#include <string>

#include "runtime/options.h"

const platform_backend* platform_override;
int gpu_software_allowed;

bool is_software_renderer(const char* name, unsigned vendor_id, unsigned device_id) {
    // What Windows gives a machine without a graphics driver.
    if (vendor_id == 0x1414 && device_id == 0x8c) return true;
    if (!name) return false;
    // Also inside the names of layers over them (zink, virgl, D3D12 on the basic render driver).
    static const char* const rasterizers[] = {
        "llvmpipe", "softpipe", "swrast", "software rasterizer", "software renderer",
        "gdi generic", "swiftshader", "basic render driver",
    };
    std::string lower(name);
    // The cast keeps bytes above 127 from reaching tolower as negative values, which it does not
    // accept.
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* r : rasterizers)
        if (lower.find(r) != std::string::npos) return true;
    return false;
}

const platform_backend& platform() {
    if (platform_override) return *platform_override;
    return headless ? headless_backend() : windowed_backend();
}

void platform_message_box(const char* text, const char* caption, message_box_kind kind) {
    platform().message_box(text, caption, kind);
}

static uint64_t clock_start_value;
static uint64_t clock_ticks_per_second = 1;

void platform_clock_start() {
    clock_ticks_per_second = platform().clock_frequency();
    // A backend that reports no frequency would otherwise make platform_seconds divide by zero.
    if (clock_ticks_per_second == 0) clock_ticks_per_second = 1;
    clock_start_value = platform().clock_counter();
}

double platform_seconds() {
    return double(platform().clock_counter() - clock_start_value) / double(clock_ticks_per_second);
}
