// Input: keyboard, gamepad, the random generator and the input script.
#pragma once
#include <cstdint>

#include "host/platform.h"

// 1 while Tab is held or with "--turbo": the presenter does not pace.
extern int32_t turbo_on;

struct script_entry {
    int32_t start;     // field number
    char key;
    int32_t duration;  // fields
};
constexpr int max_script_entries = 256;
extern script_entry script_entries[max_script_entries];
extern int script_entry_count;

// Pointer steps from one stick axis: nothing inside -8000..8000, 10 at full deflection.
int stick_steps(int value);
// Adds a gamepad's steps and buttons to input_state.
void apply_gamepad(const gamepad_state& pad);
void poll_gamepad();

// The random generator's next values for one field (seeded from fuzz_seed).
void random_input_step(int32_t* dx, int32_t* dy, int32_t* button1, int32_t* button2);

// Back to the start-up state (tests).
void input_reset();
