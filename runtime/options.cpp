/*
 * Holds the settings as plain globals whose initialisers options_reset repeats.
 */
#include "runtime/options.h"

#include <cstring>

int32_t headless, log_level = 1, trace_calls;
uint32_t trace_filter[16];
int32_t trace_filter_count;
int32_t dump_every, frame_limit, ramdump_first, ramdump_count = 1, interpret_all;
int32_t run_ahead_frames = 1, turbo, screenshot_field, invincible_enabled;
int32_t interpolation_mode = -1, fuzz_seed;

// A changed default must be edited here and above, or a reset differs from a fresh start.
void options_reset() {
    headless = 0; log_level = 1; trace_calls = 0;
    std::memset(trace_filter, 0, sizeof trace_filter);
    // With a count of 0, trace_call skips the filter and logs any pc.
    trace_filter_count = 0;
    dump_every = frame_limit = ramdump_first = 0; ramdump_count = 1; interpret_all = 0;
    run_ahead_frames = 1; turbo = screenshot_field = invincible_enabled = 0;
    interpolation_mode = -1; fuzz_seed = 0;
}
