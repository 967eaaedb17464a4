// The elevator, door, winning and dying states over the player's machine: a door picture
// whose 32 x 31 blocks name themselves, the block copies recorded on their way to the real
// routines, the row-by-row dispatch of these states, and the rooms' own door lookup.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/game/player_fixture.h"

namespace statestest {

using namespace playertest;

constexpr uint32_t DM = 0x11423e, RM_QN = 0x1145fe;
constexpr uint32_t IN_U_E_WAIT = 0x10b784, IN_U_E_GO_IN = 0x10b48e, IN_U_E_COME = 0x10bd44, IN_U_E_GO_UP = 0x10b844;
constexpr uint32_t IN_D_E_WAIT = 0x10c214, IN_D_E_GO_IN = 0x10bf1a, IN_D_E_COME = 0x10c800, IN_D_E_GO_DO = 0x10c2d4;
constexpr uint32_t IN_DO_WAIT = 0x10cbb0, IN_DO_GO_IN = 0x10c9d8, IN_DO_COME = 0x10cc28;
constexpr uint32_t WINN_DANC = 0x10da86, WINN_PREP = 0x10db34, WINN_SPIN = 0x10dbe6;
constexpr uint32_t DYIN_STAR = 0x10dcd6, DYIN_EYES = 0x10de28, DYIN_FA_1 = 0x10df04, DYIN_FA_2 = 0x10dfee,
                   DYIN_FA_3 = 0x10e0d8, DYIN_END = 0x10e1c4;

// The byte of the door picture's block (px, pl): 0x40 + 5 * (px / 34) + pl / 33, between
// the frame numbers and the shadow's bytes.
uint8_t block_byte(uint32_t px, uint32_t pl);
// The block that fills the 32 x 31 block at (x, line) of a buffer, as "(px,pl)", or "".
std::string block_at(uint32_t buffer, int x, int line);

// One block copy from the door picture: the field it came in (counted by run_row), the
// block, and where it went.
struct draw {
    uint32_t field, px, pl;
    int32_t x, line;
    bool shadow;  // into the shadow buffer, not the drawing buffer
    bool operator==(const draw&) const = default;
};
std::string describe(const std::vector<draw>& v);

// prepare_player, then the door picture of named blocks and dm and rm_qn recorded before
// they run; is_door_elev is the rooms' own, over the floor map that put_cell marks.
void prepare_states();

// The door-picture copies since the start, and the other dm copies (erases).
std::vector<draw> pictures();
std::vector<lib_call> erases();
std::vector<lib_call> block_copies();

// The state the next call runs: row, column, phase and step.
void select(uint32_t row, uint32_t column, uint32_t sub_state, uint32_t step);

// One field: the routine of (state_row, state_column), among these states and the
// movement row's standing state, is called and the field count moves on.
void run_row();
uint32_t fields_run();

// A stage_layout cell of the given kind word at (floor, column), marked in the floor map.
uint32_t put_cell(uint32_t floor, uint32_t column, uint16_t word);

}  // namespace statestest
