// What play finds on the game disc's first stage: where the player starts, the doors, the
// stage clock, the door picture's blocks and the end music. The play tests derive their
// frames and scripts from these.
#pragma once
#include <cstdint>
#include <vector>

#include "tests/support/game_disc_parts.h"

namespace bztest::game_disc::parts {

// The layout: an up-ride elevator at the start cell and three doors on the start floor.
constexpr uint16_t START_FLOOR = 2, START_COLUMN = 1;
constexpr uint16_t BIT3_DOOR_COLUMN = 2, OPEN_DOOR_COLUMN = 4, CLOSED_DOOR_COLUMN = 5;
constexpr uint32_t STAGE_TIME = 25;  // clock steps, one per six frames shown
struct stage_cell {
    uint16_t floor, column, word;
};
const std::vector<stage_cell>& stage_cells();

// The stage data's second buffer: the effect end offsets, then the layout and the eegg block,
// and after the eegg block the puzzle data.
constexpr uint32_t STAGE_LAYOUT_AT = 64, STAGE_EEGG_AT = STAGE_LAYOUT_AT + 148;
constexpr uint32_t STAGE_PUZZLE_AT = STAGE_EEGG_AT + 15124, STAGE_TAIL_BYTES = 8 * 2048;
constexpr uint32_t STAGE_SEED = 0x1234567;
// An eegg record: its kind (also its handler's id) and the words the puzzles read.
struct eegg_spec {
    uint16_t kind, floor = 0, cell_floor = 0, cell_column = 0;
};
struct tail_spec {
    uint32_t seed, time;
    uint16_t start_floor, start_column;
    std::vector<stage_cell> cells;
    std::vector<uint16_t> ids;  // the handler ids of the code block's routines, in order
    std::vector<eegg_spec> records;
    std::vector<uint8_t> puzzle;
};
std::vector<uint8_t> stage_tail(const tail_spec& s);
// The first stage's: one record, whose handler (id 1) is an RTS and whose kind is no actor's.
tail_spec first_stage_tail();
std::vector<uint8_t> stage_tail();

// The door picture (lines of 384 bytes): the block at (px, line) is one colour, from the
// colours above the player's markers (16 to 79).
constexpr uint8_t DOOR_COLOURS = 80;
uint8_t door_block_colour(uint32_t px, uint32_t line);
std::vector<uint8_t> door_picture();

// The bonus picture that plane B shows behind a won level's tally.
constexpr rectangle BONUS_PICTURE = {34, 35, 100, 100, 184, 80};

// The music of a lost and of a won level, each this many sectors.
constexpr uint32_t END_MUSIC_SECTORS = 150;

}  // namespace bztest::game_disc::parts
