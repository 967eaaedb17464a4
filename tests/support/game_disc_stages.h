// What stages 2 to 8 carry on the game disc beside the first stage's items: their levels,
// clocks, the cells and eegg objects their puzzles read, and the puzzles' tables. The stage
// tests derive what they expect from these.
#pragma once
#include <cstdint>

#include "tests/support/game_disc_play.h"

namespace bztest::game_disc::parts {

// Levels 0 to 9, and on stage 8 up to 14 (the level steps go on there).
constexpr uint32_t levels(uint32_t stage) { return stage == 8 ? 15 : 10; }
// The stage clock: stage 8's starts above its puzzle's first release (165 to 180).
constexpr uint32_t stage_time(uint32_t stage) { return stage == 8 ? 181 : 60; }

// The puzzles' rows (the level within the stage), and their tables' first moments: one clock
// step into the stage.
constexpr uint32_t ROWS = 10;

// Stage 2, the flickering lights: three lights, on half lines 60, 80 and 100.
constexpr uint32_t FLICKER_LIGHTS = 3, FLICKER_HALF_LINE = 60;
// Stage 3, the dark stage: the bands' first half lines and the end.
constexpr uint32_t BAND_STARTS[6] = {40, 58, 76, 94, 112, 130};
// Stage 5, the door blockers: the start cell's elevator left of the special door's cell,
// doors off the start floor, and the blockers of an appearance.
constexpr stage_cell BLOCKERS_START = {3, 2, 0xE000 | 3 << 8 | 2 << 4};
constexpr stage_cell BLOCKER_DOORS[3] = {{0, 2, 0x2000}, {1, 6, 0x2000}, {4, 4, 0x1000}};
constexpr uint32_t blockers(uint32_t row) { return 1 + row % 3; }
// Stage 7, the door windows: an object of this kind at the first door from the start.
constexpr uint16_t WINDOW_KIND = 4;
// Stage 8, the timed releases: objects of this kind, more than a row keeps.
constexpr uint16_t RELEASE_KIND = 29;
constexpr uint32_t RELEASE_OBJECTS = 6;
// From stage 7 on: the top floor's up elevator, the exit.
constexpr stage_cell EXIT_CELL = {0, 6, 0xF000};

}  // namespace bztest::game_disc::parts
