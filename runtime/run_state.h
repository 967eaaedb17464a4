// The flags that sit beside the CPU state while the machine runs.
#pragma once
#include <cstdint>

extern uint32_t video_field_count;  // advanced by every video field, run-ahead included
extern int32_t run_depth;           // nesting of the run loops
extern int32_t capture_armed;       // sprite capture around indirect calls
extern int32_t speculative;         // a run-ahead pass is running

void run_state_reset();
