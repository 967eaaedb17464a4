// Settings written by the option parser; every layer reads them.
#pragma once
#include <cstdint>

extern int32_t headless;
extern int32_t log_level;           // 1 information, 2 OS-9 call trace, 3 with stack backtrace
extern int32_t trace_calls;         // every recompiled routine logs its entry
extern uint32_t trace_filter[16];
extern int32_t trace_filter_count;
extern int32_t dump_every;
extern int32_t frame_limit;
extern int32_t ramdump_first;
extern int32_t ramdump_count;       // default 1
extern int32_t interpret_all;       // "--interp"
extern int32_t run_ahead_frames;    // default 1
extern int32_t turbo;
extern int32_t screenshot_field;
extern int32_t invincible_enabled;
extern int32_t interpolation_mode;  // -1 build default, 0 off, 1 on
extern int32_t fuzz_seed;

// Restores every setting above to its default.
void options_reset();
