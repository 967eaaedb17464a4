// The pointer device and the cursor.
#pragma once
#include <cstdint>

// Pointer steps for the next field and the buttons; the front end's input poll writes them.
struct input_state_t {
    int32_t dx, dy, button1, button2, spare;
};
extern input_state_t input_state;

struct pointer_state_t {
    int32_t x, y;            // 0-767 and 0-479 after each field's motion
    uint32_t signal;         // 0 = none
    int32_t pid;
    int32_t last_button1, last_button2;
};
extern pointer_state_t pointer_state;

// 112 bytes, saved as it lies.
struct cursor_state_t {
    uint32_t shown, resolution;
    int32_t x, y, hot_x, hot_y, width, height;  // height at most 32
    int32_t origin_x, origin_y;
    uint32_t colour, blink;
    uint16_t pattern[32];    // one 16-pixel row each, bit 15 leftmost
};
static_assert(sizeof(cursor_state_t) == 112);
extern cursor_state_t cursor_state;

uint32_t ptr_getstat(uint32_t code);
uint32_t ptr_setstat(uint32_t code);
// Cursor functions (status code 0x52 on the video path).
uint32_t cursor_setstat();
// Moves the pointer by the input steps and signals motion or a button change.
void pointer_field();
// Draws the cursor into the frame.
void video_draw_cursor();
// Back to the start-up state.
void pointer_reset();
