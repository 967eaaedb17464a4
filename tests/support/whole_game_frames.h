// What the whole-game runs' frames should show, derived from the game disc's pictures and
// palette: the first stage in play (its background, the doors and the start cell's elevator
// as the stage set-up draws them, the player's marker), and the title.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace bztest::whole_game {

constexpr uint32_t LINE = 384, LINES = 239;  // the lines plane B shows below the backdrop's
constexpr uint32_t FLOOR_Y[5] = {72, 108, 144, 180, 216}, COLUMN_X[7] = {44, 88, 132, 176, 220, 264, 308};
// The score panel lies on plane A above this frame line; the checks start below it.
constexpr uint32_t PLAY_TOP = 40;

// What plane B shows: the drawing buffer, which starts 20 lines into the background.
struct play_picture {
    std::vector<uint8_t> px = std::vector<uint8_t>(LINE * LINES);
    play_picture();
    void fill(uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint8_t colour);
    // The door picture's block (bx, bl) at a cell, as the door and elevator routines draw it.
    void block(uint16_t floor, uint16_t column, uint32_t bx, uint32_t bl);
    // The stage as its set-up draws it, every door and the start cell's elevator, with the
    // doors of the given columns closed.
    void stage(const std::vector<uint16_t>& closed = {});
    // The player's frame f: a 32 x 30 marker on its floor line.
    void marker(uint32_t x, uint16_t floor, uint32_t frame);
};

// The frame's pixels below the panel that differ from the picture (each picture pixel two
// frame pixels wide, frame line y showing picture line y - 1); -1 for no whole frame.
long wrong_pixels(const std::vector<uint8_t>& bmp, const play_picture& pic);
// The marker's left edge on a floor: the first picture column whose pixel on the floor line
// - 1 differs from the picture without it, -1 when none.
long marker_x(const std::vector<uint8_t>& bmp, const play_picture& without, uint16_t floor);
// The title: below the backdrop's line, the stage picture alone.
long not_title_pixels(const std::vector<uint8_t>& bmp);

// The three characters of a name drawn from (x, y) of the save screens' drawing buffer,
// 15 pixels apart: the font's glyph c is a block of colour c; '?' for a cell that is not
// one solid glyph of a palette colour.
std::string name_at(const std::vector<uint8_t>& bmp, uint32_t x, uint32_t y);

}  // namespace bztest::whole_game
