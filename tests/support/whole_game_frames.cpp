/*
 * Builds the expected picture as palette indexes and compares dumped frames with it, turning each
 * index into a frame colour through shown. A picture starts from the background, and later drawing
 * covers earlier, so the stage goes in before the marker. The checks turn away a bitmap of the
 * wrong size before reading a pixel, because frame_pixel tests no bounds.
 */
#include "tests/support/whole_game_frames.h"

#include <algorithm>

#include "tests/support/game_disc_play.h"
#include "tests/support/whole_game_runs.h"

namespace bztest::whole_game {

namespace gp = game_disc::parts;

play_picture::play_picture() {
    std::vector<uint8_t> bg = gp::plain_picture(gp::STAGE_BACKGROUND);
    std::copy(bg.begin() + 20 * LINE, bg.begin() + (20 + LINES) * LINE, px.begin());
}
void play_picture::fill(uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint8_t colour) {
    for (uint32_t r = y; r < y + h; r++) std::fill_n(px.begin() + LINE * r + x, w, colour);
}
void play_picture::block(uint16_t floor, uint16_t column, uint32_t bx, uint32_t bl) {
    fill(COLUMN_X[column], FLOOR_Y[floor] - 31, 32, 31, gp::door_block_colour(bx, bl));
}
void play_picture::stage(const std::vector<uint16_t>& closed) {
    for (const gp::stage_cell& c : gp::stage_cells()) {
        uint16_t kind = c.word & 0xf000;
        // Only the column is compared, so its listed cells on all floors are drawn with the first
        // block, whatever their own kind.
        if (std::find(closed.begin(), closed.end(), c.column) != closed.end()) kind = 0x1000;
        if (kind == 0x1000) block(c.floor, c.column, 0, 0);
        if (kind == 0x2000) block(c.floor, c.column, 102, 0);
        if (kind == 0xe000) block(c.floor, c.column, 204, 33);
    }
}
void play_picture::marker(uint32_t x, uint16_t floor, uint32_t frame) {
    // Each frame has its own solid colour, so a wrong animation frame shows as wrong pixels: frame
    // 2 is colour 18.
    fill(x, FLOOR_Y[floor] - 30, 32, 30, uint8_t(16 + frame));
}

long wrong_pixels(const std::vector<uint8_t>& bmp, const play_picture& pic) {
    if (bmp.size() != FRAME_BYTES) return -1;
    long wrong = 0;
    for (uint32_t y = PLAY_TOP; y < 240; y++)
        for (uint32_t x = 0; x < 768; x++) wrong += frame_pixel(bmp, x, y) != shown(pic.px[LINE * (y - 1) + x / 2]);
    return wrong;
}

long marker_x(const std::vector<uint8_t>& bmp, const play_picture& without, uint16_t floor) {
    if (bmp.size() != FRAME_BYTES) return -1;
    // The lowest line the marker covers, 71 for floor 0; the frame shows it one line further down.
    // Testing every second frame pixel is enough to visit each picture column once.
    const uint32_t line = FLOOR_Y[floor] - 1;
    for (uint32_t x = 0; x < LINE; x++)
        if (frame_pixel(bmp, 2 * x, line + 1) != shown(without.px[LINE * line + x])) return long(x);
    return -1;
}

long not_title_pixels(const std::vector<uint8_t>& bmp) {
    if (bmp.size() != FRAME_BYTES) return -1;
    long wrong = 0;
    for (uint32_t y = 1; y < 240; y++)
        for (uint32_t x = 0; x < 768; x++) wrong += frame_pixel(bmp, x, y) != shown(game_disc::STAGE_PICTURE_COLOUR);
    return wrong;
}

namespace {
// Plane A shows the drawing buffer from its first line on the frame's second.
int glyph_at(const std::vector<uint8_t>& bmp, uint32_t x, uint32_t y) {
    // The top left pixel sets the colour that the whole sample, 8 picture pixels by 7 lines, must
    // share.
    const uint32_t colour = frame_pixel(bmp, 2 * x, y + 1);
    for (uint32_t dy = 0; dy < 7; dy++)
        for (uint32_t dx = 0; dx < 16; dx++)
            if (frame_pixel(bmp, 2 * x + dx, y + 1 + dy) != colour) return -1;
    // Where two palette entries show the same colour, the lower character is returned.
    for (int c = 0; c < 128; c++)
        if (shown(uint8_t(c)) == colour) return c;
    return -1;
}
}  // namespace

std::string name_at(const std::vector<uint8_t>& bmp, uint32_t x, uint32_t y) {
    if (bmp.size() != FRAME_BYTES) return "";
    std::string name;
    for (uint32_t j = 0; j < 3; j++) {
        int c = glyph_at(bmp, x + 15 * j, y);
        name += c < 0 ? '?' : char(c);
    }
    return name;
}

}  // namespace bztest::whole_game
