#include "host/platform.h"

#include "runtime/options.h"

const platform_backend* platform_override;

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
    if (clock_ticks_per_second == 0) clock_ticks_per_second = 1;
    clock_start_value = platform().clock_counter();
}

double platform_seconds() {
    return double(platform().clock_counter() - clock_start_value) / double(clock_ticks_per_second);
}
