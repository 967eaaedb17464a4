// The stars shown where an actor died: five object records used in turn. A started star
// is drawn once into the buffer being drawn, erased in the next two erase passes (once from
// each buffer when the selector has flipped), and made free again.
#include "recompiled/game/rooms/rooms.h"

namespace game {

namespace {
constexpr uint16_t STAR_SAVES = 0x0f04;  // D2/A0-A3
constexpr uint32_t STATUS_TABLE = 0x107d34;
constexpr uint32_t X = 6, Y = 8, PASS = 28, STATUS = 32, PICTURE = 36, COUNT = 38, ERASER = 44, DRAWERS = 48;
constexpr uint32_t ERASER_STATIC = 0x24ac, DRAWER_STATIC = 0x24a6;
constexpr uint32_t IDLE = 1, SHOWN = 4, LIFT = 12;

inline uint32_t star(uint32_t field) { return cpu.a[2] + field; }
inline void star_word(uint32_t field, uint32_t v) { guest_ww(star(field), alu_logic<16>(v)); }
// cmpi.w #v,1172(a3): the buffer selector.
inline void selector_is(uint32_t v) { alu_cmp<16>(guest_rw(cpu.a[3] + gc::shown_buffer), v); }
// D0 = x, D1 = y - 12 for xy384.
inline void star_place() {
    set_word(cpu.d[0], alu_logic<16>(guest_rw(star(X))));
    cpu.d[0] = alu_ext_l(cpu.d[0]);
    set_word(cpu.d[1], alu_logic<16>(guest_rw(star(Y))));
    set_word(cpu.d[1], alu_sub<16>(cpu.d[1], LIFT));
}
// d0 := countdown, then countdown -= 1 and d0 tested (the old value).
inline void count_down() {
    set_word(cpu.d[0], alu_logic<16>(guest_rw(star(COUNT))));
    star_word(COUNT, alu_sub<16>(guest_rw(star(COUNT)), 1));
    alu_tst<16>(cpu.d[0]);
}
}  // namespace

// The buffer of the selector into d2 (1: +128, 2: +124; any other: on at `none`) and the
// picture's address from xy384 into d0. Labels named after `p`.
#define BZ_STAR_BUFFER(p, none)                                                          \
    BZ_LABEL(p##_sel, 2); /* cmpi.w #1,1172(a3) ; bne.s sel2 */                         \
    selector_is(1);                                                                     \
    if (cc_ne()) goto p##_sel2;                                                         \
    BZ_LABEL(p##_1, 2); /* move.l 128(a3),d2 ; bra.s draw */                            \
    cpu.d[2] = alu_logic<32>(guest_rl(cpu.a[3] + gc::panel_2));                         \
    goto p##_draw;                                                                      \
    BZ_LABEL(p##_sel2, 2); /* cmpi.w #2,1172(a3) ; bne.s none */                        \
    selector_is(2);                                                                     \
    if (cc_ne()) goto none;                                                             \
    BZ_LABEL(p##_2, 1); /* move.l 124(a3),d2 */                                         \
    cpu.d[2] = alu_logic<32>(guest_rl(cpu.a[3] + gc::panel_1));                         \
    BZ_LABEL(p##_draw, 5); /* move.w 6(a2),d0 ; ext.l d0 ; move.w 8(a2),d1 ; subi.w #12,d1 ; jsr xy384 */ \
    star_place();                                                                       \
    BZ_CALL_PC(rooms_pc::xy384, p##_at);                                                \
    BZ_LABEL(p##_at, 1); /* add.l d2,d0 */                                              \
    cpu.d[0] = alu_add<32>(cpu.d[0], cpu.d[2])
#define BZ_STAR_BUFFER_LABELS(X, p, at) \
    X(p##_sel, (at)) X(p##_1, (at) + 2) X(p##_sel2, (at) + 4) X(p##_2, (at) + 6) X(p##_draw, (at) + 8) X(p##_at, (at) + 10)

// kill_star: D0 = the star's object_record, D1 = game_context. Acts by its status through
// the program's table: reset, idle, show (draw passes) and erase (erase passes).
//   a2 = the star, a3 = game_context, d2 = the buffer.
#define KILL_STAR_LABELS(X)                                                                       \
    X(start, 0x107bd2) X(status_test, 0x107bdc) X(dispatch, 0x107be2) X(reset, 0x107c04)           \
    X(reset_erase, 0x107c0a) X(reset_draw, 0x107c10) X(idle, 0x107c16) X(reset_2, 0x107c1a)         \
    X(reset_set, 0x107c22) X(reset_index, 0x107c28) X(reset_count, 0x107c2c) X(show, 0x107c98)      \
    BZ_STAR_BUFFER_LABELS(X, show, 0x107ca0) X(show_pick, 0x107ccc) X(show_call, 0x107cd6)          \
    X(show_count, 0x107cd8) X(show_test, 0x107ce0) X(show_done, 0x107ce4) X(erase, 0x107d14)        \
    BZ_STAR_BUFFER_LABELS(X, erase, 0x107d18) X(erase_call, 0x107d24) X(erase_count, 0x107d26)      \
    X(erase_test, 0x107d2a) X(erase_done, 0x107d2c) X(ret, 0x107d3e)
BZ_ROUTINE(kill_star, "kill_star", KILL_STAR_LABELS) {
    BZ_ENTRY(KILL_STAR_LABELS);
    BZ_LABEL(start, 4);                // movem ; movea.l d0,a2 ; movea.l d1,a3 ; move.w 32(a2),d0
    bz::movem_push(STAR_SAVES);
    cpu.a[2] = cpu.d[0];
    cpu.a[3] = cpu.d[1];
    set_word(cpu.d[0], alu_logic<16>(guest_rw(star(STATUS))));
    BZ_LABEL(status_test, 2);          // cmpi.w #4,d0 ; bhi.w ret
    alu_cmp<16>(cpu.d[0], 4);
    if (cc_hi()) goto ret;
    BZ_LABEL(dispatch, 3);             // add.w d0,d0 ; move.w table(pc,d0.w),d0 ; jmp (pc,d0.w)
    BZ_JUMP(bz::switch_target(STATUS_TABLE, cpu.d[0] & 0xffff));

    BZ_LABEL(reset, 2);                // tst.w 28(a2) ; bne.s reset_2
    alu_tst<16>(guest_rw(star(PASS)));
    if (cc_ne()) goto reset_2;
    BZ_LABEL(reset_erase, 1);          // move.l $24ac(a6),44(a2)
    guest_wl(star(ERASER), alu_logic<32>(guest_rl(bz::static_addr(ERASER_STATIC))));
    BZ_LABEL(reset_draw, 2);           // move.l $24a6(a6),48(a2) ; bra.s reset_set
    guest_wl(star(DRAWERS), alu_logic<32>(guest_rl(bz::static_addr(DRAWER_STATIC))));
    goto reset_set;
    BZ_LABEL(idle, 1);                 // bra.w ret
    goto ret;
    BZ_LABEL(reset_2, 2);              // cmpi.w #2,28(a2) ; bne.w ret
    alu_cmp<16>(guest_rw(star(PASS)), 2);
    if (cc_ne()) goto ret;
    BZ_LABEL(reset_set, 1);            // move.w #1,32(a2)
    star_word(STATUS, IDLE);
    BZ_LABEL(reset_index, 1);          // clr.w 36(a2)
    star_word(PICTURE, 0);
    BZ_LABEL(reset_count, 2);          // clr.w 38(a2) ; bra.w ret
    star_word(COUNT, 0);
    goto ret;

    BZ_LABEL(show, 2);                 // cmpi.w #2,28(a2) ; bne.w ret
    alu_cmp<16>(guest_rw(star(PASS)), 2);
    if (cc_ne()) goto ret;
    BZ_STAR_BUFFER(show, show_count);
    BZ_LABEL(show_pick, 4);            // move.w 36(a2),d1 ; add.w d1,d1 ; add.w d1,d1 ; movea.l 48(a2,d1.w),a0
    set_word(cpu.d[1], alu_logic<16>(guest_rw(star(PICTURE))));
    set_word(cpu.d[1], alu_add<16>(cpu.d[1], cpu.d[1]));
    set_word(cpu.d[1], alu_add<16>(cpu.d[1], cpu.d[1]));
    cpu.a[0] = guest_rl(star(DRAWERS) + sext16(cpu.d[1]));
    BZ_LABEL(show_call, 1);            // jsr (a0)
    BZ_CALL_INDIRECT(cpu.a[0], show_count);
    BZ_LABEL(show_count, 3);           // move.w 38(a2),d0 ; subq.w #1,38(a2) ; tst.w d0
    count_down();
    BZ_LABEL(show_test, 1);            // bgt.w ret
    if (cc_gt()) goto ret;
    BZ_LABEL(show_done, 3);            // move.w #4,32(a2) ; move.w #1,38(a2) ; bra.w ret
    star_word(STATUS, SHOWN);
    star_word(COUNT, 1);
    goto ret;

    BZ_LABEL(erase, 2);                // cmpi.w #1,28(a2) ; bne.s ret
    alu_cmp<16>(guest_rw(star(PASS)), 1);
    if (cc_ne()) goto ret;
    BZ_STAR_BUFFER(erase, erase_count);
    BZ_LABEL(erase_call, 2);           // movea.l 44(a2),a0 ; jsr (a0)
    cpu.a[0] = guest_rl(star(ERASER));
    BZ_CALL_INDIRECT(cpu.a[0], erase_count);
    BZ_LABEL(erase_count, 3);          // move.w 38(a2),d0 ; subq.w #1,38(a2) ; tst.w d0
    count_down();
    BZ_LABEL(erase_test, 1);           // bne.s ret
    if (cc_ne()) goto ret;
    BZ_LABEL(erase_done, 3);           // clr.w 32(a2) ; move.w #2,28(a2) ; bra.s ret
    star_word(STATUS, 0);
    star_word(PASS, 2);
    goto ret;
    BZ_LABEL(ret, 2);                  // movem ; rts
    bz::movem_pop(STAR_SAVES);
    BZ_RTS();
}

}  // namespace game
