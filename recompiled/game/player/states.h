// What the player's elevator, door, winning and dying states share: their register use
// and the argument blocks of their block copies, over the player area's helpers.
//
// Every state routine saves D2-D5/A0-A3 on entry, keeps the player_object in A2 and
// the game_context in A3, and restores them before its RTS; D0 and D1 carry arguments.
#pragma once
#include "recompiled/game/player/player.h"

namespace game {
namespace states {

using player::cl;
using player::floor_line;
using player::pw;
using player::ps;

constexpr uint16_t SAVES = 0x0f3c;  // D2-D5, A0-A3

// Instruction counts of the shared blocks.
constexpr int ENTER = 3;     // movem.l ...,-(a7) ; movea.l d0,a2 ; movea.l d1,a3
constexpr int PICTURE = 12;  // dm's arguments and the BSR (or the BRA to a shared BSR)
constexpr int FRAME = 12;    // the frame's address and pointer and the JSR
constexpr int BLOCK = 13;    // rm_qn's arguments and the BSR

inline void enter() {
    bz::movem_push(SAVES);
    cpu.a[2] = cpu.d[0];
    cpu.a[3] = cpu.d[1];
}
inline void leave() { bz::movem_pop(SAVES); }

// move.w to a player_object word, with the flags of the move.
inline void put_pw(uint32_t o, uint32_t v) { player::move_pw(o, v); }
inline uint32_t cw(uint32_t o) { return guest_rw(cpu.a[3] + o); }

// move.w step(a2),d0 ; cmpi.w #k,d0: the flags of the comparison, D0 = step.
inline void compare_step(int k) {
    set_word(cpu.d[0], alu_logic<16>(pw(po::step)));
    alu_cmp<16>(cpu.d[0], uint32_t(k));
}
// addq.w #1,step(a2)
inline void count_step() { put_pw(po::step, alu_add<16>(pw(po::step), 1)); }
// tst.w sparkle_on(a2): true while the sparkle runs.
inline bool sparkle() {
    alu_tst<16>(pw(po::sparkle_on));
    return cc_ne();
}

// dm's arguments: D0 = destination x, D1 = destination line; stacked, first to last, the
// destination buffer, the source x, the source line and the source buffer.
inline void dm_args(uint32_t x, uint32_t line, uint32_t dst, uint32_t src_x, uint32_t src_line, uint32_t src) {
    guest_push32(src);
    guest_push32(src_line);
    guest_push32(src_x);
    guest_push32(dst);
    cpu.d[1] = alu_ext_l(line);
    cpu.d[0] = alu_ext_l(x);
}
// After dm: lea 16(a7),a7.
inline void drop_dm_args() { cpu.a[7] += 16; }

// Where a door or elevator picture goes: one line above the standing box at the player's
// place or at the place a ride left.
enum place { at_player, at_departure };
inline void picture_args(place where, uint32_t px, uint32_t pl) {
    uint32_t x = pw(where == at_player ? po::x : po::old_x);
    uint32_t floor = pw(where == at_player ? po::floor : po::old_floor);
    dm_args(x, uint32_t(floor_line(floor) - 31), cl(gc::drawing_buffer), px, pl, cl(gc::door_pictures));
}
// The erase of a standing player at x: shadow row 41 back to the floor line - 31.
inline void erase_standing_args() {
    player::push_erase(ps(po::x), int16_t(floor_line(pw(po::floor)) - 30), player::STANDING_SHADOW_ROW);
}

// rm_qn's arguments for the 32 x 30 block at the shadow buffer's corner: D0 = x, D1 = line;
// stacked, first to last, the destination, its stride, the width, the lines, the source x,
// the source line, the source and its stride.
inline void block_args(uint32_t x, uint32_t line, uint32_t dst, uint32_t src_x, uint32_t src_line, uint32_t src) {
    guest_push32(player::LINE);
    guest_push32(src);
    guest_push32(src_line);
    guest_push32(src_x);
    guest_push32(30);
    guest_push32(32);
    guest_push32(player::LINE);
    guest_push32(dst);
    cpu.d[1] = alu_ext_l(line);
    cpu.d[0] = alu_ext_l(x);
}
// The background under the box at (x, y) into the corner of the shadow buffer, and back.
inline void save_block_args(uint32_t x, uint32_t y) {
    block_args(0, 0, cl(gc::shadow_buffer), sext16(x), sext16(y), cl(gc::drawing_buffer));
}
inline void restore_block_args(uint32_t x, uint32_t y) {
    block_args(x, y, cl(gc::drawing_buffer), 0, 0, cl(gc::shadow_buffer));
}
inline void drop_block_args() { cpu.a[7] += 32; }

// Frame n at (x, y): D0 = the screen address, A0 = the frame routine.
inline void frame_args(uint32_t n, uint32_t x, uint32_t y) {
    cpu.a[0] = player::frame_call(n & 0xffff, int16_t(x), int16_t(y));
}

// The field counter (+1130, sign-extended) divided by 6: true when the remainder is 0
// (divs.w #6,d0 ; swap d0 ; tst.w d0).
inline bool sixth_field(uint32_t divs_pc) {
    cpu.d[0] = alu_ext_l(cw(gc::field_count));
    op_divs_w(0, 6, divs_pc);
    cpu.d[0] = (cpu.d[0] >> 16) | (cpu.d[0] << 16);
    alu_tst<16>(cpu.d[0]);
    return cc_eq();
}

}  // namespace states
}  // namespace game

// The snap of x onto a door or elevator column, from x + 16: a compare and a store for
// each column, ending at the caller's `snapped` label. The first block also drops the
// erase's arguments and adds 16.
#define STATE_SNAP_LABELS(X, p, base)                                                              \
    X(p##_erased, base) X(p##_to_44, base + 22) X(p##_over_88, base + 30) X(p##_to_88, base + 36)  \
    X(p##_over_132, base + 44) X(p##_to_132, base + 50) X(p##_over_176, base + 58)                 \
    X(p##_to_176, base + 64) X(p##_over_220, base + 72) X(p##_to_220, base + 78)                   \
    X(p##_over_264, base + 86) X(p##_to_264, base + 92) X(p##_to_308, base + 100)
#define STATE_SNAP_SIZE 106
#define STATE_SNAP_STEP(p, over, to, bound, column, next)                                          \
    BZ_LABEL(p##_##over, 2); /* cmpi.w #bound,d0 ; bge.s next */                                  \
    alu_cmp<16>(cpu.d[0], bound);                                                                  \
    if (cc_ge()) goto p##_##next;                                                                  \
    BZ_LABEL(p##_##to, 2); /* move.w #column,x(a2) ; bra.s snapped */                             \
    states::put_pw(po::x, column);                                                                 \
    goto p##_snapped
#define STATE_SNAP(p)                                                                              \
    BZ_LABEL(p##_erased, 6); /* lea 16(a7),a7 ; x += 16 ; cmpi.w #88,d0 ; bge.s over_88 */         \
    states::drop_dm_args();                                                                        \
    set_word(cpu.d[0], alu_add<16>(states::pw(po::x), 16));                                        \
    states::put_pw(po::x, cpu.d[0]);                                                               \
    alu_cmp<16>(cpu.d[0], 88);                                                                     \
    if (cc_ge()) goto p##_over_88;                                                                 \
    BZ_LABEL(p##_to_44, 2);                                                                        \
    states::put_pw(po::x, 44);                                                                     \
    goto p##_snapped;                                                                              \
    STATE_SNAP_STEP(p, over_88, to_88, 132, 88, over_132);                                         \
    STATE_SNAP_STEP(p, over_132, to_132, 176, 132, over_176);                                      \
    STATE_SNAP_STEP(p, over_176, to_176, 220, 176, over_220);                                      \
    STATE_SNAP_STEP(p, over_220, to_220, 264, 220, over_264);                                      \
    STATE_SNAP_STEP(p, over_264, to_264, 308, 264, to_308);                                        \
    BZ_LABEL(p##_to_308, 1);                                                                       \
    states::put_pw(po::x, 308)

// One rung of a ladder of step tests: at step k, or above k while the sparkle runs, draw
// the picture and leave; else go on at `next`. D0 holds the step.
#define STATE_RUNG_LABELS(X, p, base) X(p##_test, base) X(p##_above, base + 6) X(p##_sparkle, base + 8) X(p##_draw, base + 14)
#define STATE_RUNG_SIZE 52
#define STATE_RUNG(p, k, next, where, px, pl)                                                      \
    BZ_LABEL(p##_test, 2); /* cmpi.w #k,d0 ; beq.s draw */                                        \
    alu_cmp<16>(cpu.d[0], k);                                                                      \
    if (cc_eq()) goto p##_draw;                                                                    \
    BZ_LABEL(p##_above, 1); /* ble.s next */                                                      \
    if (cc_le()) goto next;                                                                        \
    BZ_LABEL(p##_sparkle, 2); /* tst.w sparkle_on(a2) ; beq.s next */                             \
    if (!states::sparkle()) goto next;                                                             \
    BZ_LABEL(p##_draw, states::PICTURE);                                                           \
    states::picture_args(states::where, px, pl);                                                   \
    goto draw_and_leave

// The shared tail: bsr dm ; lea 16(a7),a7 ; then the exit.
#define STATE_TAIL_LABELS(X, base) X(draw_and_leave, base) X(drawn, base + 4) X(done, base + 8)
#define STATE_TAIL_SIZE 14
#define STATE_TAIL()                                                                               \
    BZ_LABEL(draw_and_leave, 1);                                                                   \
    BZ_CALL_PC(plib::dm, drawn);                                                                 \
    BZ_LABEL(drawn, 1);                                                                            \
    states::drop_dm_args();                                                                        \
    BZ_LABEL(done, 2); /* movem.l (a7)+,... ; rts */                                               \
    states::leave();                                                                               \
    BZ_RTS()
