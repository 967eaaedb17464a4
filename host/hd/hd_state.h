// The HD features' state: what the snapshot section carries (the invincibility save area,
// the interpolation's counters, its three draw lists and the background) and the capture
// that is open only during one call through a code pointer.
#pragma once
#include <cstdint>

#include "host/hd/game_data.h"

struct snapshot_stream;

constexpr uint32_t PICTURE_WIDTH = 384, PICTURE_LINES = 240;
constexpr uint32_t PICTURE_BYTES = PICTURE_WIDTH * PICTURE_LINES;  // 92,160
// The substitute picture, above the memory pool: nothing else uses this range.
constexpr uint32_t SUBSTITUTE_PICTURE = 0xF80000;
constexpr uint32_t MAX_RECORDS = 256, MAX_PIXELS = 65536;
// A capture keeps the lines from 48 above to 111 below the draw address's line.
constexpr uint32_t LINES_ABOVE = 48, LINES_BELOW = 111, MAX_SAVED_LINES = LINES_ABOVE + 1 + LINES_BELOW;

struct smooth_state_t {
    uint32_t background_valid;
    uint32_t buffer[2];           // guest addresses of the game's two frame buffers
    uint32_t shown;               // 0 or 1
    uint32_t flips;
    uint32_t fields_since_flip;   // E
    uint32_t fields_per_update;   // D, 0 until learned
    uint32_t field_number;
    uint32_t last_capture_field[2];
    uint32_t overflow[2];
};
static_assert(sizeof(smooth_state_t) == 48);

// One sprite draw; stored in the snapshot with exactly this layout.
struct draw_record {
    uint32_t id;             // A2 at the call: the drawing object
    int16_t x, y;            // the draw address in the buffer, column and line
    uint8_t all_new_zero;    // an erase
    uint8_t by_game_context; // A2 was the game_context
    uint8_t reserved[2];
    uint32_t first_pixel;
    uint32_t pixel_count;
};
static_assert(sizeof(draw_record) == 20);

struct draw_list {
    uint32_t record_count;
    uint32_t pixel_count;
    draw_record records[MAX_RECORDS];
    uint32_t offset[MAX_PIXELS];  // guest address of the pixel minus the call's D0
    uint8_t new_value[MAX_PIXELS];
    uint8_t old_value[MAX_PIXELS];
};

enum { LIST_BUFFER_0 = 0, LIST_BUFFER_1 = 1, LIST_SHOWN = 2 };

struct hd_state {
    // Invincibility: the ten hazard words as they were before the first zeroing.
    uint16_t saved_words[game_data::HAZARD_WORDS];
    uint32_t words_saved;
    smooth_state_t smooth;
    draw_list lists[3];
    uint8_t background[PICTURE_BYTES];  // the shown picture without its recorded sprites
};

// The state in use. A snapshot load fills a second one and takes it only when the whole
// section was sound, so a bad section changes nothing.
hd_state& hd_now();
void hd_snapshot(snapshot_stream* s);

// The features' entry points (hd_features holds them).
void smooth_frame();
int smooth_capture_begin();
void smooth_capture_end(int returned_normally);
void smooth_reset_all();  // the start state, field number included
void invincible_update();
void invincible_apply(int on);
// Whether interpolation is on (the mode, or the build's default while no one chose).
bool interpolation_active();
