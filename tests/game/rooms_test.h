// Shared pieces of the rooms tests: where the records lie, recording stand-ins for the
// routines the rooms call by pc, and a capture of the words each dc_wrfct writes.
#pragma once
#include <array>
#include <cstdint>
#include <ostream>
#include <vector>

#include "recompiled/game/rooms/rooms.h"
#include "tests/game/game_fixture.h"

namespace roomstest {

constexpr uint32_t LAYOUT = 0x1a0000, PLAYER_OBJECT = 0x1a1000, PALETTE = 0x1a2000;
constexpr uint32_t DOOR_PICTURE = 0x1b0000, DRAWING = 0x1c0000, SHADOW = 0x1d0000;
constexpr uint32_t PATH = 7, FCT_A = 3, FCT_B = 4;
// Guest pcs of recording stand-ins for handlers of objects: inside the recompiled range
// (the index covers no other) at words of a switch table, where no routine has a label.
constexpr uint32_t HANDLERS[3] = {0x1033ea, 0x1033ec, 0x1033ee};
// The fireball's compiled sprites: the erase, then the six pictures.
constexpr uint32_t SPRITES[7] = {0x115de6, 0x1157d4, 0x1158dc, 0x1159ee, 0x115ad8, 0x115bee, 0x115d00};

inline uint32_t statics(uint32_t o) { return gametest::STATICS + o; }
inline uint32_t ctx(uint32_t o) { return gametest::CONTEXT + o; }
inline uint32_t cell_addr(int f, int c) { return LAYOUT + 18 + 14 * uint32_t(f) + 2 * uint32_t(c); }

// A layout's cells, floor by floor, and putting them in place.
using grid = std::array<std::array<uint16_t, 7>, 5>;
void put(const grid& g);
grid cells_now();

constexpr int FLOOR_Y[5] = {72, 108, 144, 180, 216}, COLUMN_X[7] = {44, 88, 132, 176, 220, 264, 308};
constexpr uint32_t DM = game::rooms_pc::dm, DDM = game::rooms_pc::ddm;

// A draw as the stand-ins saw it: dm(x, y, dest, bx, bline, pic) or
// ddm(x, y, dest, shadow, sline, bx, bline, pic), with shadow_busy at the call.
struct draw {
    uint32_t pc, x, y;
    std::vector<uint32_t> args;
    uint16_t busy;
    bool operator==(const draw&) const = default;
};
std::ostream& operator<<(std::ostream& o, const draw& d);
std::vector<draw>& draws();
// dm and ddm recording into draws() from now on.
void record_draws();
draw dm_at(int f, int c, uint32_t bx, uint32_t bline);
draw ddm_at(int f, int c, uint32_t line, uint32_t bx, uint32_t bline, uint16_t busy = 1);

// One dc_wrfct: path, FCT id, first index, count and the words it was given.
struct fct_write {
    uint32_t path, fct, first, count;
    std::vector<uint32_t> words;
    bool operator==(const fct_write&) const = default;
};
std::vector<fct_write>& fct_writes();

// The context's records in place (game_context fields, layout, player object), the
// geometry tables filled, dc_wrfct answering `wrfct_result` and capturing its words.
void rooms_setup(uint32_t wrfct_result = 0);

// The colour word of an entry as the display loads it.
inline uint32_t clut_word(uint32_t e, uint32_t r, uint32_t g, uint32_t b) {
    return 0x80000000u | (e & 0x3f) << 24 | (r & 0xff) << 16 | (g & 0xff) << 8 | (b & 0xff);
}

// The registered routine at pc: its name and label count.
struct routine_row {
    const char* name;
    uint32_t pc;
    size_t labels;
};
void expect_routine(const routine_row& row);

}  // namespace roomstest
