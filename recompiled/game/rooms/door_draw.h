// Drawing a block of the door picture at a cell, as the doors and the elevator switch do:
// on the player's floor and the floor above into the shadow buffer too (ddm), elsewhere
// into the drawing buffer alone (dm). a2 = game_context, d2 = floor, d3 = column,
// d5 = the block's x and d6 its line in the door picture.
#pragma once
#include "recompiled/game/rooms/rooms.h"

namespace game::rooms {

// D0 = column_x[d3], D1 = floor_y[d2] - 31: the block's place.
inline void door_place() {
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[2] + gc::column_x + 2 * (cpu.d[3] & 0xffff))));
    cpu.d[0] = alu_ext_l(cpu.d[0]);
    set_word(cpu.d[1], alu_logic<16>(guest_rw(cpu.a[2] + gc::floor_y + 2 * (cpu.d[2] & 0xffff))));
    set_word(cpu.d[1], alu_sub<16>(cpu.d[1], 31));
    cpu.d[1] = alu_ext_l(cpu.d[1]);
}
// dm(x, y, drawing buffer, block x, block line, door picture).
inline void dm_args() {
    guest_push32(guest_rl(cpu.a[2] + gc::door_pictures));
    guest_push32(cpu.d[6] & 0xffff);
    guest_push32(cpu.d[5]);
    guest_push32(guest_rl(cpu.a[2] + gc::drawing_buffer));
    door_place();
}
// ddm(x, y, drawing buffer, shadow buffer, shadow line, block x, block line, door picture).
inline void ddm_args(uint32_t shadow_line) {
    guest_push32(guest_rl(cpu.a[2] + gc::door_pictures));
    guest_push32(cpu.d[6] & 0xffff);
    guest_push32(cpu.d[5]);
    guest_push32(shadow_line);
    guest_push32(guest_rl(cpu.a[2] + gc::shadow_buffer));
    guest_push32(guest_rl(cpu.a[2] + gc::drawing_buffer));
    door_place();
}
// The block and the player's floor in D0, compared with the cell's floor.
inline void door_site(uint32_t block_x, uint32_t block_line) {
    cpu.d[5] = alu_logic<32>(block_x);
    cpu.d[6] = alu_logic<32>(block_line);
    cpu.a[0] = guest_rl(cpu.a[2] + gc::player_object);
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[0] + po::floor)));
    alu_cmp<16>(cpu.d[0], cpu.d[2]);
}
inline void set_shadow_busy(uint32_t v) { guest_ww(cpu.a[2] + gc::shadow_busy, alu_logic<16>(v)); }

}  // namespace game::rooms

// The labels of one drawing site, named after `p`, from pc `at` on.
#define BZ_DOOR_SITE_LABELS(X, p, at)                                                         \
    X(p##_site, (at)) X(p##_own, (at) + 0x14) X(p##_own_done, (at) + 0x3a) X(p##_above, (at) + 0x46) \
    X(p##_up, (at) + 0x4c) X(p##_up_done, (at) + 0x72) X(p##_plain, (at) + 0x7e) X(p##_plain_done, (at) + 0x9a)
#define BZ_DOOR_SITE_BYTES 0xa0

// One drawing site: the block (x, line) drawn at (d2, d3), then on at `end`. `busy` says
// whether shadow_busy guards the writes into the shadow buffer.
#define BZ_DOOR_SITE(p, block_x, block_line, end, busy)                                      \
    BZ_LABEL(p##_site, 7); /* d5/d6 = the block ; a0 = player_object ; cmp.w 274(a0),d2 ; bne.s above */ \
    rooms::door_site(block_x, block_line);                                                    \
    if (cc_ne()) goto p##_above;                                                              \
    BZ_LABEL(p##_own, (busy) ? 13 : 12); /* (shadow_busy := 1) ; ddm(..., 41, ...) */         \
    if (busy) rooms::set_shadow_busy(1);                                                      \
    rooms::ddm_args(41);                                                                      \
    BZ_CALL_PC(rooms_pc::ddm, p##_own_done);                                                  \
    BZ_LABEL(p##_own_done, (busy) ? 3 : 2); /* lea 24(a7),a7 ; (clr.w shadow_busy) ; bra end */ \
    cpu.a[7] += 24;                                                                           \
    if (busy) rooms::set_shadow_busy(0);                                                      \
    goto end;                                                                                 \
    BZ_LABEL(p##_above, 3); /* subq.w #1,d0 ; cmp.w d2,d0 ; bne.s plain */                    \
    set_word(cpu.d[0], alu_sub<16>(cpu.d[0], 1));                                             \
    alu_cmp<16>(cpu.d[0], cpu.d[2]);                                                          \
    if (cc_ne()) goto p##_plain;                                                              \
    BZ_LABEL(p##_up, (busy) ? 13 : 12); /* (shadow_busy := 1) ; ddm(..., 5, ...) */           \
    if (busy) rooms::set_shadow_busy(1);                                                      \
    rooms::ddm_args(5);                                                                       \
    BZ_CALL_PC(rooms_pc::ddm, p##_up_done);                                                   \
    BZ_LABEL(p##_up_done, (busy) ? 3 : 2); /* lea 24(a7),a7 ; (clr.w shadow_busy) ; bra end */ \
    cpu.a[7] += 24;                                                                           \
    if (busy) rooms::set_shadow_busy(0);                                                      \
    goto end;                                                                                 \
    BZ_LABEL(p##_plain, 9); /* dm(x, y, drawing buffer, ...) */                               \
    rooms::dm_args();                                                                         \
    BZ_CALL_PC(rooms_pc::dm, p##_plain_done);                                                 \
    BZ_LABEL(p##_plain_done, 2); /* lea 16(a7),a7 ; bra end */                                \
    cpu.a[7] += 16;                                                                           \
    goto end
