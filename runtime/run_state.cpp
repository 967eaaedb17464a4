/*
 * Defines the run flags and clears them together on reset.
 */
#include "runtime/run_state.h"

uint32_t video_field_count;
int32_t run_depth, capture_armed, speculative;

void run_state_reset() { video_field_count = 0; run_depth = capture_armed = speculative = 0; }
