// What the stage puzzles share: the entry (frame, game_context, player record, mode) and
// the calls to rnd on puzzle_seed and _T$LMod by a list's length.
#pragma once
#include "recompiled/game/rooms/reward_rule.h"

namespace game::rooms {

constexpr uint32_t rnd_pc = 0x11464c;

// link a5,#-locals ; movem saves ; movea.l d0,a2 ; a3 = the player record ; move.w d1,d4:
// the flags from the mode word.
inline void puzzle_entry(uint32_t locals, uint16_t saves) {
    uint32_t mode = cpu.d[1];
    bz::open_frame(locals, saves);
    cpu.a[2] = cpu.d[0];
    current_player_record();
    cpu.a[3] = cpu.a[1];
    set_word(cpu.d[4], alu_logic<16>(mode));
}
// lea 2090(a2),a0 ; move.l a0,d0: rnd's argument.
inline void seed_arg() {
    cpu.a[0] = cpu.a[2] + gc::rnd_state;
    cpu.d[0] = alu_logic<32>(cpu.a[0]);
}
// andi.l #$ffff,d0 ; move.w len,d1 ; ext.l d1: rnd's low word by a length, for _T$LMod.
inline void mod_args(uint32_t len) {
    cpu.d[0] = alu_logic<32>(cpu.d[0] & 0xffff);
    set_word(cpu.d[1], alu_logic<16>(len));
    cpu.d[1] = alu_ext_l(cpu.d[1]);
}

// pea 64 ; moveq #0,d1 ; lea 2010(a2),a0 ; move.l a0,d0: memset's arguments for puzzle_state.
inline void clear_state_args() {
    guest_push32(64);
    cpu.d[1] = alu_logic<32>(0);
    cpu.a[0] = cpu.a[2] + gc::puzzle_state;
    cpu.d[0] = alu_logic<32>(cpu.a[0]);
}
// The special door test in three steps, each ending in its branch: movea.l 592(a2),a0 ;
// cmpi.w #4,282(a0) (the door states), tst.w 286(a0) (their first column), and
// move.l 260(a0),d0 ; cmp.l 2076(a2),d0 (at puzzle_door).
inline void door_row_test() {
    cpu.a[0] = guest_rl(cpu.a[2] + gc::player_object);
    alu_cmp<16>(guest_rw(cpu.a[0] + po::state_row), 4);
}
inline void door_column_test() { alu_tst<16>(guest_rw(cpu.a[0] + po::state_column)); }
inline void door_cell_test() {
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[0] + po::cell));
    alu_cmp<32>(cpu.d[0], guest_rl(cpu.a[2] + gc::puzzle_door));
}

}  // namespace game::rooms
