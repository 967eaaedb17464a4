// The door windows (puzzle_7): three cells of the stage's kind-4 eegg objects drawn at the
// start, each the special door for 150 passes from a moment of the stage clock. The timed
// releases (puzzle_8): the stage's kind-29 objects switched from state 1 to 2 whenever the
// countdown reaches a trigger that then drops by 20 to 35.
#include "recompiled/game/rooms/puzzle_common.h"

namespace game {

namespace {
constexpr uint16_t WINDOW_SAVES = 0x1f1c;   // D2-D4/A0-A4
constexpr uint16_t RELEASE_SAVES = 0x1f14;  // D2/D4/A0-A4
constexpr uint32_t CANDIDATES = 140, MAX_CANDIDATES = 35;  // cell addresses in the frame
constexpr uint32_t WINDOW = gc::puzzle_state, WINDOW_LEFT = gc::puzzle_state + 2, PICKS = gc::puzzle_state + 4;
constexpr uint32_t KEPT = gc::puzzle_state, TRIGGER = gc::puzzle_state + 2, SLOTS = gc::puzzle_state + 4;
constexpr uint16_t WINDOW_PASSES = 150, REACTION_ARG = 12, DOOR_KIND = 4, RELEASE_KIND = 29, MAX_SLOTS = 15;
constexpr uint16_t MAX_KEPT = 5, FIRST_TRIGGER = 180, DROP = 20;

// move.w 2(a3),d0 ; lsl.w #3,d0: the row's offset in an 8-byte-row table.
inline void row_offset() {
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[3] + pr::stage_in_level)));
    set_word(cpu.d[0], op_lsl_w(cpu.d[0], 3));
}
}  // namespace

// puzzle_7: D0 = game_context, D1 = the mode. a2 = game_context, a3 = the player record;
// at mode 0 a0 walks the eegg records, d2 = record or pick index, d3 = candidates.
#define PUZZLE_7_LABELS(X)                                                                            \
    X(start, 0x1115bc) X(m_1, 0x1115dc) X(m_2, 0x1115e4) X(mode2, 0x1115ec) X(mode0, 0x1115f4)        \
    X(m0_collect, 0x111614) X(m0_body, 0x111624) X(m0_kind, 0x11162c) X(m0_qual, 0x111632)           \
    X(m0_add, 0x111638) X(m0_next, 0x11165c) X(m0_pick, 0x11166a) X(m0_zero, 0x11166e)               \
    X(m0_draws, 0x11167c) X(m0_draw, 0x11167e) X(m0_mod, 0x111688) X(m0_store, 0x111696)             \
    X(m0_done, 0x1116b2) X(mode1, 0x1116b6) X(m1_free, 0x1116d8) X(m1_start, 0x1116de)               \
    X(m1_open, 0x111708) X(m1_count, 0x11170e) X(m1_col, 0x11171c) X(m1_cell, 0x111722)              \
    X(m1_solve, 0x11172c) X(out, 0x111732)
BZ_ROUTINE(puzzle_7, "puzzle_7", PUZZLE_7_LABELS) {
    BZ_ENTRY(PUZZLE_7_LABELS);
    BZ_LABEL(start, 9);                // link a5,#-140 ; movem ; movea.l d0,a2 ; a3 = the player record ; move.w d1,d4 ; beq.s mode0
    rooms::puzzle_entry(CANDIDATES, WINDOW_SAVES);
    if (cc_eq()) goto mode0;
    BZ_LABEL(m_1, 2);                  // cmpi.w #1,d4 ; beq.w mode1
    alu_cmp<16>(cpu.d[4], 1);
    if (cc_eq()) goto mode1;
    BZ_LABEL(m_2, 2);                  // cmpi.w #2,d4 ; bne.w out
    alu_cmp<16>(cpu.d[4], 2);
    if (cc_ne()) goto out;
    BZ_LABEL(mode2, 3);                // clr.w 2010(a2) ; moveq #0,d0 ; bra.w out
    guest_ww(cpu.a[2] + WINDOW, alu_logic<16>(0));
    cpu.d[0] = alu_logic<32>(0);
    goto out;

    BZ_LABEL(mode0, 7);                // clr.w 2010(a2) ; clr.w 2012(a2) ; clr.l 2076(a2) ; row ; lea $2188(a6),a0 ; tst.w (a0,d0.w) ; beq.w m0_done
    guest_ww(cpu.a[2] + WINDOW, alu_logic<16>(0));
    guest_ww(cpu.a[2] + WINDOW_LEFT, alu_logic<16>(0));
    guest_wl(cpu.a[2] + gc::puzzle_door, alu_logic<32>(0));
    row_offset();
    cpu.a[0] = bz::static_addr(statics::puzzle7_times);
    alu_tst<16>(guest_rw(cpu.a[0] + sext16(cpu.d[0])));
    if (cc_eq()) goto m0_done;
    BZ_LABEL(m0_collect, 6);           // movea.l 584(a2),a4 ; lea 52(a4),a0 ; moveq #0,d2 ; moveq #0,d3 ; tst.w (a4) ; ble.s m0_pick
    cpu.a[4] = guest_rl(cpu.a[2] + gc::eegg_block);
    cpu.a[0] = cpu.a[4] + eegg_block::records;
    cpu.d[2] = alu_logic<32>(0);
    cpu.d[3] = alu_logic<32>(0);
    alu_tst<16>(guest_rw(cpu.a[4] + eegg_block::count));
    if (cc_le()) goto m0_pick;
    BZ_LABEL(m0_body, 2);              // cmpi.w #4,4(a0) ; bne.s m0_next
    alu_cmp<16>(guest_rw(cpu.a[0] + eegg::kind), DOOR_KIND);
    if (cc_ne()) goto m0_next;
    BZ_LABEL(m0_kind, 2);              // tst.w 56(a0) ; bne.s m0_next
    alu_tst<16>(guest_rw(cpu.a[0] + eegg::variant));
    if (cc_ne()) goto m0_next;
    BZ_LABEL(m0_qual, 2);              // cmpi.w #35,d3 ; bge.s m0_next: the array holds 35
    alu_cmp<16>(cpu.d[3], MAX_CANDIDATES);
    if (cc_ge()) goto m0_next;
    BZ_LABEL(m0_add, 12);              // a1 = the object's cell ; move.l a1,-140(a5,d3*4) ; addq.w #1,d3
    cpu.a[1] = guest_rl(cpu.a[2] + gc::stage_layout);
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[0] + eegg::cell_floor)));
    cpu.d[0] = alu_muls(cpu.d[0], sl::row_bytes);
    cpu.a[1] += cpu.d[0];
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[0] + eegg::cell_column)));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[0]));
    cpu.a[1] += sext16(cpu.d[0]);
    cpu.a[1] += sl::cells;
    set_word(cpu.d[0], alu_logic<16>(cpu.d[3]));
    set_word(cpu.d[0], op_lsl_w(cpu.d[0], 2));
    guest_wl(cpu.a[5] - CANDIDATES + sext16(cpu.d[0]), cpu.a[1]);
    set_word(cpu.d[3], alu_add<16>(cpu.d[3], 1));
    BZ_LABEL(m0_next, 4);              // lea 628(a0),a0 ; addq.w #1,d2 ; cmp.w (a4),d2 ; blt.s m0_body
    cpu.a[0] += eegg::size;
    set_word(cpu.d[2], alu_add<16>(cpu.d[2], 1));
    alu_cmp<16>(cpu.d[2], guest_rw(cpu.a[4] + eegg_block::count));
    if (cc_lt()) BZ_LOOP(m0_body);
    BZ_LABEL(m0_pick, 2);              // tst.w d3 ; bne.s m0_draws
    alu_tst<16>(cpu.d[3]);
    if (cc_ne()) goto m0_draws;
    BZ_LABEL(m0_zero, 4);              // clr.l 2014(a2) ; clr.l 2018(a2) ; clr.l 2022(a2) ; bra.s m0_done: nothing to draw from
    for (uint32_t k = 0; k < 3; k++) guest_wl(cpu.a[2] + PICKS + 4 * k, alu_logic<32>(0));
    goto m0_done;
    BZ_LABEL(m0_draws, 1);             // moveq #0,d2
    cpu.d[2] = alu_logic<32>(0);
    BZ_LABEL(m0_draw, 3);              // rnd(&puzzle_seed)
    rooms::seed_arg();
    BZ_CALL_PC(rooms::rnd_pc, m0_mod);
    BZ_LABEL(m0_mod, 4);               // andi.l #$ffff,d0 ; move.w d3,d1 ; ext.l d1 ; jsr _T$LMod
    rooms::mod_args(cpu.d[3]);
    BZ_CALL_PC(rooms_pc::lmod, m0_store);
    BZ_LABEL(m0_store, 8);             // pick d2 := candidate d0 ; addq.w #1,d2 ; cmpi.w #3,d2 ; blt.s m0_draw
    cpu.d[0] = op_lsl_l(cpu.d[0], 2);
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[5] - CANDIDATES + cpu.d[0]));
    set_word(cpu.d[0], alu_logic<16>(cpu.d[2]));
    set_word(cpu.d[0], op_lsl_w(cpu.d[0], 2));
    guest_wl(cpu.a[2] + PICKS + sext16(cpu.d[0]), alu_logic<32>(cpu.d[1]));
    set_word(cpu.d[2], alu_add<16>(cpu.d[2], 1));
    alu_cmp<16>(cpu.d[2], 3);
    if (cc_lt()) BZ_LOOP(m0_draw);
    BZ_LABEL(m0_done, 2);              // moveq #0,d0 ; bra.s out
    cpu.d[0] = alu_logic<32>(0);
    goto out;

    BZ_LABEL(mode1, 10);               // puzzle7_times[row][window] ; ext.l d0 ; cmp.l 1324(a2),d0 ; bne.s m1_open
    row_offset();
    set_word(cpu.d[1], alu_logic<16>(guest_rw(cpu.a[2] + WINDOW)));
    set_word(cpu.d[1], alu_add<16>(cpu.d[1], cpu.d[1]));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[1]));
    cpu.a[0] = bz::static_addr(statics::puzzle7_times);
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[0] + sext16(cpu.d[0]))));
    cpu.d[0] = alu_ext_l(cpu.d[0]);
    alu_cmp<32>(cpu.d[0], guest_rl(cpu.a[2] + gc::time_left));
    if (cc_ne()) goto m1_open;
    BZ_LABEL(m1_free, 2);              // tst.w 2012(a2) ; bne.s m1_open
    alu_tst<16>(guest_rw(cpu.a[2] + WINDOW_LEFT));
    if (cc_ne()) goto m1_open;
    BZ_LABEL(m1_start, 8);             // puzzle_door := pick[window] ; window + 1 ; 150 passes ; ds_dispatch(reaction_routine, 12)
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[2] + WINDOW)));
    set_word(cpu.d[0], op_lsl_w(cpu.d[0], 2));
    guest_wl(cpu.a[2] + gc::puzzle_door, alu_logic<32>(guest_rl(cpu.a[2] + PICKS + sext16(cpu.d[0]))));
    guest_ww(cpu.a[2] + WINDOW, alu_add<16>(guest_rw(cpu.a[2] + WINDOW), 1));
    guest_ww(cpu.a[2] + WINDOW_LEFT, alu_logic<16>(WINDOW_PASSES));
    cpu.d[1] = alu_logic<32>(REACTION_ARG);
    cpu.d[0] = alu_logic<32>(guest_rl(bz::static_addr(statics::reaction_routine)));
    BZ_CALL_PC(rooms_pc::ds_dispatch, m1_open);
    BZ_LABEL(m1_open, 2);              // tst.w 2012(a2) ; beq.s out
    alu_tst<16>(guest_rw(cpu.a[2] + WINDOW_LEFT));
    if (cc_eq()) goto out;
    BZ_LABEL(m1_count, 4);             // subq.w #1,2012(a2) ; movea.l 592(a2),a0 ; cmpi.w #4,282(a0) ; bne.s out
    guest_ww(cpu.a[2] + WINDOW_LEFT, alu_sub<16>(guest_rw(cpu.a[2] + WINDOW_LEFT), 1));
    rooms::door_row_test();
    if (cc_ne()) goto out;
    BZ_LABEL(m1_col, 2);               // tst.w 286(a0) ; bne.s out
    rooms::door_column_test();
    if (cc_ne()) goto out;
    BZ_LABEL(m1_cell, 3);              // move.l 260(a0),d0 ; cmp.l 2076(a2),d0 ; bne.s out
    rooms::door_cell_test();
    if (cc_ne()) goto out;
    BZ_LABEL(m1_solve, 1);             // move.w #1,2074(a2)
    guest_ww(cpu.a[2] + gc::puzzle_solved, alu_logic<16>(1));
    BZ_LABEL(out, 3);                  // movem ; unlk a5 ; rts
    bz::close_frame(WINDOW_SAVES);
    BZ_RTS();
}

// puzzle_8: D0 = game_context, D1 = the mode. a2 = game_context, a3 = the player record,
// a4 = the eegg block; a0 walks the records or the kept ones, d2 = their index.
#define PUZZLE_8_LABELS(X)                                                                            \
    X(start, 0x111754) X(m_1, 0x111770) X(m_2, 0x111778) X(mode2, 0x111780) X(mode0, 0x111786)        \
    X(m0_set, 0x11179a) X(m0_body, 0x1117aa) X(m0_keep, 0x1117b2) X(m0_store, 0x1117bc)              \
    X(m0_next, 0x1117c8) X(m0_limit, 0x1117d4) X(m0_five, 0x1117e0) X(m0_cap, 0x1117e2)              \
    X(m0_cut, 0x1117e8) X(m0_seed, 0x1117ec) X(m0_trig, 0x1117f6) X(mode1, 0x111808)                 \
    X(m1_rnd, 0x111816) X(m1_drop, 0x111820) X(m1_body, 0x111832) X(m1_switch, 0x111844)             \
    X(m1_next, 0x111850) X(m1_done, 0x111858) X(out, 0x11185a)
BZ_ROUTINE(puzzle_8, "puzzle_8", PUZZLE_8_LABELS) {
    BZ_ENTRY(PUZZLE_8_LABELS);
    BZ_LABEL(start, 9);                // link a5,#0 ; movem ; movea.l d0,a2 ; a3 = the player record ; move.w d1,d4 ; beq.s mode0
    rooms::puzzle_entry(0, RELEASE_SAVES);
    if (cc_eq()) goto mode0;
    BZ_LABEL(m_1, 2);                  // cmpi.w #1,d4 ; beq.s mode1
    alu_cmp<16>(cpu.d[4], 1);
    if (cc_eq()) goto mode1;
    BZ_LABEL(m_2, 2);                  // cmpi.w #2,d4 ; bne.w out
    alu_cmp<16>(cpu.d[4], 2);
    if (cc_ne()) goto out;
    BZ_LABEL(mode2, 2);                // moveq #0,d0 ; bra.w out
    cpu.d[0] = alu_logic<32>(0);
    goto out;

    BZ_LABEL(mode0, 5);                // memset(puzzle_state, 0, 64)
    rooms::clear_state_args();
    BZ_CALL_PC(rooms_pc::memset, m0_set);
    BZ_LABEL(m0_set, 6);               // addq.l #4,a7 ; movea.l 584(a2),a4 ; lea 52(a4),a0 ; moveq #0,d2 ; tst.w (a4) ; ble.s m0_limit
    cpu.a[7] += 4;
    cpu.a[4] = guest_rl(cpu.a[2] + gc::eegg_block);
    cpu.a[0] = cpu.a[4] + eegg_block::records;
    cpu.d[2] = alu_logic<32>(0);
    alu_tst<16>(guest_rw(cpu.a[4] + eegg_block::count));
    if (cc_le()) goto m0_limit;
    BZ_LABEL(m0_body, 2);              // cmpi.w #29,4(a0) ; bne.s m0_next
    alu_cmp<16>(guest_rw(cpu.a[0] + eegg::kind), RELEASE_KIND);
    if (cc_ne()) goto m0_next;
    BZ_LABEL(m0_keep, 3);              // move.w 2010(a2),d0 ; cmpi.w #15,d0 ; bge.s m0_next: the slots end at 15
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[2] + KEPT)));
    alu_cmp<16>(cpu.d[0], MAX_SLOTS);
    if (cc_ge()) goto m0_next;
    BZ_LABEL(m0_store, 3);             // lsl.w #2,d0 ; move.l a0,2014(a2,d0.w) ; addq.w #1,2010(a2)
    set_word(cpu.d[0], op_lsl_w(cpu.d[0], 2));
    guest_wl(cpu.a[2] + SLOTS + sext16(cpu.d[0]), cpu.a[0]);
    guest_ww(cpu.a[2] + KEPT, alu_add<16>(guest_rw(cpu.a[2] + KEPT), 1));
    BZ_LABEL(m0_next, 4);              // lea 628(a0),a0 ; addq.w #1,d2 ; cmp.w (a4),d2 ; blt.s m0_body
    cpu.a[0] += eegg::size;
    set_word(cpu.d[2], alu_add<16>(cpu.d[2], 1));
    alu_cmp<16>(cpu.d[2], guest_rw(cpu.a[4] + eegg_block::count));
    if (cc_lt()) BZ_LOOP(m0_body);
    BZ_LABEL(m0_limit, 4);             // move.w 2(a3),d0 ; addq.w #1,d0 ; cmpi.w #5,d0 ; ble.s m0_cap
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[3] + pr::stage_in_level)));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], 1));
    alu_cmp<16>(cpu.d[0], MAX_KEPT);
    if (cc_le()) goto m0_cap;
    BZ_LABEL(m0_five, 1);              // moveq #5,d0
    cpu.d[0] = alu_logic<32>(MAX_KEPT);
    BZ_LABEL(m0_cap, 2);               // cmp.w 2010(a2),d0 ; bge.s m0_seed
    alu_cmp<16>(cpu.d[0], guest_rw(cpu.a[2] + KEPT));
    if (cc_ge()) goto m0_seed;
    BZ_LABEL(m0_cut, 1);               // move.w d0,2010(a2)
    guest_ww(cpu.a[2] + KEPT, alu_logic<16>(cpu.d[0]));
    BZ_LABEL(m0_seed, 3);              // rnd(&puzzle_seed)
    rooms::seed_arg();
    BZ_CALL_PC(rooms::rnd_pc, m0_trig);
    BZ_LABEL(m0_trig, 6);              // andi.w #15,d0 ; move.w #180,d1 ; sub.w d0,d1 ; move.w d1,2012(a2) ; moveq #0,d0 ; bra.s out
    set_word(cpu.d[0], alu_logic<16>(cpu.d[0] & 15));
    set_word(cpu.d[1], alu_logic<16>(FIRST_TRIGGER));
    set_word(cpu.d[1], alu_sub<16>(cpu.d[1], cpu.d[0]));
    guest_ww(cpu.a[2] + TRIGGER, alu_logic<16>(cpu.d[1]));
    cpu.d[0] = alu_logic<32>(0);
    goto out;

    BZ_LABEL(mode1, 4);                // move.w 2012(a2),d0 ; ext.l d0 ; cmp.l 1324(a2),d0 ; bne.s out
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[2] + TRIGGER)));
    cpu.d[0] = alu_ext_l(cpu.d[0]);
    alu_cmp<32>(cpu.d[0], guest_rl(cpu.a[2] + gc::time_left));
    if (cc_ne()) goto out;
    BZ_LABEL(m1_rnd, 3);               // rnd(&puzzle_seed)
    rooms::seed_arg();
    BZ_CALL_PC(rooms::rnd_pc, m1_drop);
    BZ_LABEL(m1_drop, 6);              // andi.w #15,d0 ; addi.w #20,d0 ; sub.w d0,2012(a2) ; moveq #0,d2 ; tst.w 2010(a2) ; ble.s m1_done
    set_word(cpu.d[0], alu_logic<16>(cpu.d[0] & 15));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], DROP));
    guest_ww(cpu.a[2] + TRIGGER, alu_sub<16>(guest_rw(cpu.a[2] + TRIGGER), cpu.d[0]));
    cpu.d[2] = alu_logic<32>(0);
    alu_tst<16>(guest_rw(cpu.a[2] + KEPT));
    if (cc_le()) goto m1_done;
    BZ_LABEL(m1_body, 5);              // a0 = kept object d2 ; cmpi.w #1,38(a0) ; bne.s m1_next
    set_word(cpu.d[0], alu_logic<16>(cpu.d[2]));
    set_word(cpu.d[0], op_lsl_w(cpu.d[0], 2));
    cpu.a[0] = guest_rl(cpu.a[2] + SLOTS + sext16(cpu.d[0]));
    alu_cmp<16>(guest_rw(cpu.a[0] + eegg::status), 1);
    if (cc_ne()) goto m1_next;
    BZ_LABEL(m1_switch, 2);            // move.w #2,38(a0) ; move.w d2,6(a0)
    guest_ww(cpu.a[0] + eegg::status, alu_logic<16>(2));
    guest_ww(cpu.a[0] + eegg::cell_floor, alu_logic<16>(cpu.d[2]));
    BZ_LABEL(m1_next, 3);              // addq.w #1,d2 ; cmp.w 2010(a2),d2 ; blt.s m1_body
    set_word(cpu.d[2], alu_add<16>(cpu.d[2], 1));
    alu_cmp<16>(cpu.d[2], guest_rw(cpu.a[2] + KEPT));
    if (cc_lt()) BZ_LOOP(m1_body);
    BZ_LABEL(m1_done, 1);              // moveq #0,d0
    cpu.d[0] = alu_logic<32>(0);
    BZ_LABEL(out, 3);                  // movem ; unlk a5 ; rts
    bz::close_frame(RELEASE_SAVES);
    BZ_RTS();
}

}  // namespace game
