// The player character: the field routine, the state routines, the collision, the sparkle
// and the demo replay. While a player routine runs, A2 holds the player_object and A3 the
// game_context (both saved on entry), so every value that lives across a call is in them
// or in guest memory.
#pragma once
#include "recompiled/game/game_layout.h"
#include "recompiled/module_game.h"

namespace game {

// Routines this area calls by pc: the library's and other areas'.
namespace plib {
constexpr uint32_t dm = 0x11423e, ddm = 0x1141d0, rm_qn = 0x1145fe, lmul = 0x119cdc;
constexpr uint32_t sigmask = 0x11a83e, exit = 0x11a876;
constexpr uint32_t ds_dispatch = 0x117076, dc_wrli = 0x11767c, dc_ssig = 0x117690, pt_pos = 0x117750;
constexpr uint32_t playAFX = 0x108bf4, is_door_elev = 0x1046f8, sparkle_color_cycle = 0x101e34;
}  // namespace plib

// This area's entry pcs.
namespace ppc {
constexpr uint32_t shadow_copy = 0x109668, zorbo = 0x1096be, dead_init = 0x10a438, dead_bein = 0x10a534;
constexpr uint32_t sparkle_anim = 0x10e1d0, demoHelp_pt_coord = 0x10e290, zorbo_coll_det = 0x10e2dc;
}  // namespace ppc

namespace player {

constexpr uint16_t SAVES = 0x0c00;          // A2-A3
constexpr uint32_t LINE = 384;              // bytes a line of the drawing and shadow buffers
constexpr uint32_t STANDING_SHADOW_ROW = 41;

// Fields of the player_object (A2) and of the game_context (A3).
inline uint32_t pw(uint32_t o) { return guest_rw(cpu.a[2] + o); }
inline int16_t ps(uint32_t o) { return int16_t(guest_rw(cpu.a[2] + o)); }
inline void set_pw(uint32_t o, uint32_t v) { guest_ww(cpu.a[2] + o, uint16_t(v)); }
inline uint32_t cl(uint32_t o) { return guest_rl(cpu.a[3] + o); }
inline int16_t cs(uint32_t o) { return int16_t(guest_rw(cpu.a[3] + o)); }
inline void set_cw(uint32_t o, uint32_t v) { guest_ww(cpu.a[3] + o, uint16_t(v)); }

// MOVE.W and friends: the word written with the flags of the move.
inline void move_pw(uint32_t o, uint32_t v) { set_pw(o, alu_logic<16>(v)); }
// SUBQ.W #1 on a countdown that stops at -32768 instead of wrapping round to +32767.
inline int16_t count_down(uint32_t addr) {
    uint16_t v = guest_rw(addr);
    if (v != 0x8000) v = uint16_t(alu_sub<16>(v, 1));
    else alu_logic<16>(v);
    guest_ww(addr, v);
    return int16_t(v);
}

// The floor line of a floor (game_context +1180, words).
inline int16_t floor_line(uint32_t floor) { return cs(gc::floor_y + 2 * (floor & 0xffff)); }
// The current player_record and its stage number.
inline uint32_t record() { return cpu.a[3] + gc::player_records + gc::player_record_size * guest_rw(cpu.a[3] + gc::current_player); }
inline int16_t stage() { return int16_t(guest_rw(record() + pr::stage)); }
// The stage's hazard_table word (stage number x 2 as the byte index).
inline uint16_t hazard_word() {
    return guest_rw(bz::static_addr(statics::hazard_table) + op_lsl_l(sext16(uint16_t(stage())), 1));
}

// The erase before a call of dm: D0 = ex, D1 = ey - 1, stacked (first to last) the drawing
// buffer, ex, the shadow row and the shadow buffer. The caller pops 16 bytes afterwards.
inline void push_erase(int16_t ex, int16_t ey, int32_t shadow_row) {
    guest_push32(cl(gc::shadow_buffer));
    guest_push32(uint32_t(shadow_row));
    guest_push32(sext16(uint16_t(ex)));
    guest_push32(cl(gc::drawing_buffer));
    cpu.d[0] = sext16(uint16_t(ex));
    cpu.d[1] = alu_sub<32>(sext16(uint16_t(ey)), 1);
}
// The erase at (ex, y) with the shadow row of the player's floor.
inline void push_erase_on_floor(int16_t ex) {
    int16_t y = ps(po::y);
    push_erase(ex, y, int32_t(y) - floor_line(pw(po::floor)) + 71);
}
// The frame routine of frame n (frame number x 4 into frames), with D0 = the screen address
// of (x, y) in the drawing buffer.
inline uint32_t frame_call(uint32_t n, int16_t x, int16_t y) {
    cpu.d[0] = cl(gc::drawing_buffer) + uint32_t(int32_t(y) * int32_t(LINE)) + sext16(uint16_t(x));
    return guest_rl(cpu.a[2] + po::frames + op_lsl_l(n, 2));
}
// D0/D1 for ds_dispatch(playAFX, n).
inline void queue_sound(uint32_t n) {
    cpu.d[0] = plib::playAFX;
    cpu.d[1] = alu_logic<32>(n);
}

// The entry into the dying row from a state or the collision.
inline void enter_dying() {
    set_pw(po::saved_row, pw(po::state_row));
    set_pw(po::state_row, 6);
    set_pw(po::died, 1);
    set_pw(po::state_column, 0);
    move_pw(po::step, 0);
}

// The edge rule of the movement and jump states, after the x change. Returns true when the
// edge sound is to be queued (the caller then sets edge_sound).
inline bool edge_rule(bool right) {
    int16_t x = ps(po::x);
    if (hazard_word() != 0) {
        if (right ? x > 342 : x < 12) enter_dying();
        return false;
    }
    int16_t clamp = right ? 330 : 24;
    alu_cmp<16>(uint16_t(x), uint16_t(clamp));
    if (right ? x > clamp : x < clamp) {
        set_pw(po::x, uint16_t(clamp));
        return pw(po::edge_sound) == 0;
    }
    if (x != clamp) set_pw(po::edge_sound, 0);
    return false;
}

}  // namespace player
}  // namespace game
