// The on-screen message: a short status line drawn for a few seconds into the presented
// picture (never into the video device's frame), and logged.
#pragma once
#include <cstdint>

struct osd_message_t {
    char text[96];          // at most 95 characters
    int32_t presents_left;  // 0: nothing shown
};
extern osd_message_t osd_message;

// Replaces the message, shows it for the next 150 presents and logs it at level 1.
void show_osd_message(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Called by the presenter once per present, on its own copy of the frame
// (0x00RRGGBB, top line first); counts the present and draws the message strip.
void draw_osd(uint32_t* pixels, int width, int height);
// Counts a present that nothing shows (no window) without drawing.
void count_osd_present();
