// The stage puzzles: `puzzle` runs the current stage's own rule, chosen through the
// program's switch table, at the start of a stage (mode 0), once a pass (1) and at its end
// (2); puzzle_4 opens timed windows in which the special door solves the stage.
#include "recompiled/game/rooms/rooms.h"

namespace game {

namespace {
constexpr uint16_t PUZZLE_SAVES = 0x0104;  // D2/A0
constexpr uint16_t WINDOW_SAVES = 0x0504;  // D2/A0/A2
constexpr uint32_t PUZZLE_TABLE = 0x10fcb0;
constexpr uint32_t TIMES = 0x20d4;          // puzzle4_times: 10 rows of 4 words
constexpr uint16_t WINDOW = 150;
constexpr uint32_t FIRST_ACTOR_STATE = 90;  // eegg block: the first record's state word
}  // namespace

// The open window (puzzle_state +2 passes left): one pass less, and the puzzle solved when
// the player starts into the special door. Then on at `end`. Labels named after `p`.
#define BZ_DOOR_WINDOW(p, end)                                                           \
    BZ_LABEL(p##_open, 2); /* tst.w 2012(a2) ; beq.s end */                             \
    alu_tst<16>(guest_rw(cpu.a[2] + gc::puzzle_state + 2));                             \
    if (cc_eq()) goto end;                                                              \
    BZ_LABEL(p##_count, 4); /* subq.w #1,2012(a2) ; movea.l 592(a2),a0 ; cmpi.w #4,282(a0) ; bne.s end */ \
    guest_ww(cpu.a[2] + gc::puzzle_state + 2, alu_sub<16>(guest_rw(cpu.a[2] + gc::puzzle_state + 2), 1)); \
    cpu.a[0] = guest_rl(cpu.a[2] + gc::player_object);                                  \
    alu_cmp<16>(guest_rw(cpu.a[0] + po::state_row), 4);                                 \
    if (cc_ne()) goto end;                                                              \
    BZ_LABEL(p##_column, 2); /* tst.w 286(a0) ; bne.s end */                            \
    alu_tst<16>(guest_rw(cpu.a[0] + po::state_column));                                 \
    if (cc_ne()) goto end;                                                              \
    BZ_LABEL(p##_cell, 3); /* move.l 260(a0),d0 ; cmp.l 2076(a2),d0 ; bne.s end */      \
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[0] + po::cell));                            \
    alu_cmp<32>(cpu.d[0], guest_rl(cpu.a[2] + gc::puzzle_door));                        \
    if (cc_ne()) goto end;                                                              \
    BZ_LABEL(p##_solved, 2); /* move.w #1,2074(a2) ; bra.s end */                       \
    guest_ww(cpu.a[2] + gc::puzzle_solved, alu_logic<16>(1));                           \
    goto end
#define BZ_DOOR_WINDOW_LABELS(X, p, at) \
    X(p##_open, (at)) X(p##_count, (at) + 6) X(p##_column, (at) + 0x18) X(p##_cell, (at) + 0x1e) X(p##_solved, (at) + 0x28)

// a0 := the current player's record; d0 := 8 * its row + 2 * the window index, the offset
// of the next window's word in a table of 4 words a row.
static inline void window_entry() {
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[2] + gc::current_player)));
    cpu.d[0] = alu_muls(cpu.d[0], gc::player_record_size);
    cpu.a[0] = cpu.a[2] + gc::player_records + cpu.d[0];
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[0] + pr::stage_in_level)));
    set_word(cpu.d[0], op_lsl_w(cpu.d[0], 3));
    set_word(cpu.d[1], alu_logic<16>(guest_rw(cpu.a[2] + gc::puzzle_state)));
    set_word(cpu.d[1], alu_add<16>(cpu.d[1], cpu.d[1]));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[1]));
}
// d0 := the table word at static `table` + d0, sign-extended, compared with the countdown.
static inline void window_due(uint32_t table) {
    set_word(cpu.d[0], alu_logic<16>(guest_rw(bz::static_addr(table) + sext16(cpu.d[0]))));
    cpu.d[0] = alu_ext_l(cpu.d[0]);
    alu_cmp<32>(cpu.d[0], guest_rl(cpu.a[2] + gc::time_left));
}

// One case of the switch: the variant at `callee_pc` with D1 = the mode sign-extended, then
// the return. Labels `p` and `p_done`.
#define BZ_PUZZLE_CASE(p, callee_pc)                                                     \
    BZ_LABEL(p, 2); /* ext.l d1 ; jsr variant */                                        \
    cpu.d[1] = alu_ext_l(cpu.d[1]);                                                     \
    BZ_CALL_PC(callee_pc, p##_done);                                                    \
    BZ_LABEL(p##_done, 1); /* bra.s ret */                                              \
    goto ret

// puzzle: D0 = game_context, D1 = mode (word). Nothing while the current player's
// puzzle_done is set; stages 2 to 8 go through the table, others return.
#define PUZZLE_LABELS(X)                                                                             \
    X(start, 0x10fc28) X(done_test, 0x10fc38) X(stage, 0x10fc3e) X(dispatch, 0x10fc42)               \
    X(p2, 0x10fc48) X(p2_done, 0x10fc52) X(p3, 0x10fc54) X(p3_done, 0x10fc5e) X(p4, 0x10fc60)        \
    X(p4_done, 0x10fc6a) X(p5, 0x10fc6c) X(p5_done, 0x10fc76) X(p7, 0x10fc78) X(p7_done, 0x10fc82)   \
    X(p8, 0x10fc84) X(p8_done, 0x10fc8e) X(ret, 0x10fcbe)
BZ_ROUTINE(puzzle, "puzzle", PUZZLE_LABELS) {
    BZ_ENTRY(PUZZLE_LABELS);
    BZ_LABEL(start, 4);                // movem ; move.w 1430(a0),d2 ; muls #28,d2 ; lea 1958(d0 + d2),a0
    bz::movem_push(PUZZLE_SAVES);
    set_word(cpu.d[2], alu_logic<16>(guest_rw(cpu.d[0] + gc::current_player)));
    cpu.d[2] = alu_muls(cpu.d[2], gc::player_record_size);
    cpu.a[0] = cpu.d[0] + gc::player_records + cpu.d[2];
    BZ_LABEL(done_test, 2);            // tst.w 12(a0) ; bne.s ret
    alu_tst<16>(guest_rw(cpu.a[0] + pr::puzzle_done));
    if (cc_ne()) goto ret;
    BZ_LABEL(stage, 4);                // move.w (a0),d2 ; subq.w #2,d2 ; cmpi.w #6,d2 ; bhi.s ret
    set_word(cpu.d[2], alu_logic<16>(guest_rw(cpu.a[0] + pr::stage)));
    set_word(cpu.d[2], alu_sub<16>(cpu.d[2], 2));
    alu_cmp<16>(cpu.d[2], 6);
    if (cc_hi()) goto ret;
    BZ_LABEL(dispatch, 3);             // add.w d2,d2 ; move.w table(pc,d2.w),d2 ; jmp (pc,d2.w)
    BZ_JUMP(bz::switch_target(PUZZLE_TABLE, cpu.d[2] & 0xffff));
    BZ_PUZZLE_CASE(p2, rooms_pc::puzzle_2);
    BZ_PUZZLE_CASE(p3, rooms_pc::puzzle_3);
    BZ_PUZZLE_CASE(p4, rooms_pc::puzzle_4);
    BZ_PUZZLE_CASE(p5, rooms_pc::puzzle_5);
    BZ_PUZZLE_CASE(p7, rooms_pc::puzzle_7);
    BZ_PUZZLE_CASE(p8, rooms_pc::puzzle_8);
    BZ_LABEL(ret, 2);                  // movem ; rts
    bz::movem_pop(PUZZLE_SAVES);
    BZ_RTS();
}

// puzzle_4: D0 = game_context, D1 = mode. At the countdown values of the row's table a
// window of 150 passes opens (and the first actor's state word is set); entering the
// special door inside it solves the puzzle.
//   a2 = game_context; puzzle_state +0 the window index, +2 the passes left.
#define PUZZLE_4_LABELS(X)                                                                           \
    X(start, 0x110bda) X(mode_2, 0x110be6) X(mode_1, 0x110bec) X(times, 0x110bf2)                    \
    X(compare, 0x110c0c) X(closed, 0x110c16) X(open, 0x110c1c) BZ_DOOR_WINDOW_LABELS(X, win, 0x110c32) \
    X(mode0, 0x110c62) X(mode2, 0x110c78) X(ret, 0x110c82)
BZ_ROUTINE(puzzle_4, "puzzle_4", PUZZLE_4_LABELS) {
    BZ_ENTRY(PUZZLE_4_LABELS);
    BZ_LABEL(start, 4);                // movem ; movea.l d0,a2 ; move.w d1,d2 ; beq.s mode0
    bz::movem_push(WINDOW_SAVES);
    cpu.a[2] = cpu.d[0];
    set_word(cpu.d[2], alu_logic<16>(cpu.d[1]));
    if (cc_eq()) goto mode0;
    BZ_LABEL(mode_2, 2);               // cmpi.w #2,d2 ; beq.s mode2
    alu_cmp<16>(cpu.d[2], 2);
    if (cc_eq()) goto mode2;
    BZ_LABEL(mode_1, 2);               // cmpi.w #1,d2 ; bne.s ret
    alu_cmp<16>(cpu.d[2], 1);
    if (cc_ne()) goto ret;
    BZ_LABEL(times, 8);                // a0 = the player record ; d0 = 8 * row + 2 * index
    window_entry();
    BZ_LABEL(compare, 4);              // move.w $20d4(a6,d0.w),d0 ; ext.l d0 ; cmp.l 1324(a2),d0 ; bne.s win_open
    window_due(TIMES);
    if (cc_ne()) goto win_open;
    BZ_LABEL(closed, 2);               // tst.w 2012(a2) ; bne.s win_open
    alu_tst<16>(guest_rw(cpu.a[2] + gc::puzzle_state + 2));
    if (cc_ne()) goto win_open;
    BZ_LABEL(open, 4);                 // addq.w #1,2010(a2) ; move.w #150,2012(a2) ; movea.l 584(a2),a0 ; move.w #1,90(a0)
    guest_ww(cpu.a[2] + gc::puzzle_state, alu_add<16>(guest_rw(cpu.a[2] + gc::puzzle_state), 1));
    guest_ww(cpu.a[2] + gc::puzzle_state + 2, alu_logic<16>(WINDOW));
    cpu.a[0] = guest_rl(cpu.a[2] + gc::eegg_block);
    guest_ww(cpu.a[0] + FIRST_ACTOR_STATE, alu_logic<16>(1));
    BZ_DOOR_WINDOW(win, ret);
    BZ_LABEL(mode0, 5);                // clr.w 2010(a2) ; clr.w 2012(a2) ; clr.l 2076(a2) ; moveq #0,d0 ; bra.s ret
    guest_ww(cpu.a[2] + gc::puzzle_state, alu_logic<16>(0));
    guest_ww(cpu.a[2] + gc::puzzle_state + 2, alu_logic<16>(0));
    guest_wl(cpu.a[2] + gc::puzzle_door, alu_logic<32>(0));
    cpu.d[0] = alu_logic<32>(0);
    goto ret;
    BZ_LABEL(mode2, 2);                // clr.w 2010(a2) ; moveq #0,d0
    guest_ww(cpu.a[2] + gc::puzzle_state, alu_logic<16>(0));
    cpu.d[0] = alu_logic<32>(0);
    BZ_LABEL(ret, 2);                  // movem ; rts
    bz::movem_pop(WINDOW_SAVES);
    BZ_RTS();
}

}  // namespace game
