// The elevator switch: on some stages the elevator cells alternate between the layout's
// own pattern and a second one built at the start of the stage pass, every 17 units of
// the countdown, with a sound.
#include "recompiled/game/rooms/door_draw.h"

namespace game {

namespace {
constexpr uint16_t NEEDED_SAVES = 0x0104;   // D2/A0
constexpr uint16_t SWITCH_SAVES = 0x1ffc;   // D2-D7/A0-A4
constexpr uint16_t DO_SAVES = 0x1f7c;       // D2-D6/A0-A4
constexpr uint32_t COPY_BYTES = 148;         // the layout up to its cycle records and more
constexpr uint16_t KIND = 0xf000, ELEVATOR_E = 0xe000, ELEVATOR_F = 0xf000;
constexpr uint32_t ELEVATORS = 8;
constexpr uint32_t ELEVATOR_E_X = 204, ELEVATOR_F_X = 0, ELEVATOR_LINE = 33;
constexpr uint32_t SWITCH_PERIOD = 17, SWITCH_SOUND = 4;
constexpr uint32_t TABLE_ROWS = 0x1033e8, TABLE_ROW_9 = 0x103416;  // switch_needed's tables
constexpr uint16_t MOVEQ_D0 = 0x7000, CLR_L_D0 = 0x4280;

inline uint32_t st(uint32_t o) { return bz::static_addr(o); }
// a0 := the current player's record (a2 = game_context).
inline void current_record() {
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[2] + gc::current_player)));
    cpu.d[0] = alu_muls(cpu.d[0], gc::player_record_size);
    cpu.a[0] = cpu.a[2] + gc::player_records + cpu.d[0];
}
// d0 := the kind of the cell at a3, compared with 0xE000.
inline void cell_kind() {
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[3])));
    set_word(cpu.d[0], alu_logic<16>(cpu.d[0] & KIND));
    alu_cmp<16>(cpu.d[0], ELEVATOR_E);
}
// d4 = elevators found so far, compared with the tables' size.
inline void table_full() { alu_cmp<16>(cpu.d[4], ELEVATORS); }
// d1 := 2 * d4, the entry's offset.
inline void entry_offset() {
    set_word(cpu.d[1], alu_logic<16>(cpu.d[4]));
    set_word(cpu.d[1], alu_add<16>(cpu.d[1], cpu.d[1]));
}
// The next cell of the scan: a3 += 2, d3 += 1, compared with 7.
inline void next_cell() {
    cpu.a[3] += 2;
    set_word(cpu.d[3], alu_add<16>(cpu.d[3], 1));
    alu_cmp<16>(cpu.d[3], 7);
}
inline void next_floor() {
    set_word(cpu.d[2], alu_add<16>(cpu.d[2], 1));
    alu_cmp<16>(cpu.d[2], 5);
}
}  // namespace

// The scan of the layout's cells for elevators (a3 = the cell, d2/d3 = floor and column),
// named after `p`: a kind-0xE or kind-0xF cell goes on at p_store while the tables have
// room; p_next goes to the next cell and floor.
#define BZ_ELEVATOR_CELL(p)                                                              \
    BZ_LABEL(p##_cell, 4); /* move.w (a3),d0 ; andi.w #$f000,d0 ; cmpi.w #$e000,d0 ; beq.s take */ \
    cell_kind();                                                                         \
    if (cc_eq()) goto p##_take;                                                          \
    BZ_LABEL(p##_f, 2); /* cmpi.w #$f000,d0 ; bne.s next */                              \
    alu_cmp<16>(cpu.d[0], ELEVATOR_F);                                                   \
    if (cc_ne()) goto p##_next;                                                          \
    BZ_LABEL(p##_take, 2); /* cmpi.w #8,d4 ; bge.s next */                               \
    table_full();                                                                        \
    if (cc_ge()) goto p##_next
#define BZ_ELEVATOR_NEXT(p)                                                              \
    BZ_LABEL(p##_next, 3); /* addq.l #2,a3 ; addq.w #1,d3 ; cmpi.w #7,d3 ; blt.s cell */  \
    next_cell();                                                                         \
    if (cc_lt()) BZ_LOOP(p##_cell);                                                      \
    BZ_LABEL(p##_floor_next, 3); /* addq.w #1,d2 ; cmpi.w #5,d2 ; blt.s floor */         \
    next_floor();                                                                        \
    if (cc_lt()) BZ_LOOP(p##_floor)

// switch_needed: D0 = game_context. 0 when the stage has no switch, 1 or 2 by how its
// second pattern is built. Stages 1 to 8 take the result from the program's switch table
// (one for progress row 9, one for the others): the block an entry leads to loads D0.
#define SWITCH_NEEDED_LABELS(X)                                                                  \
    X(start, 0x103384) X(stage, 0x103396) X(row_2, 0x10339c) X(row_5, 0x1033a2) X(row_8, 0x1033a6) \
    X(none, 0x1033aa) X(two, 0x1033ae) X(stages, 0x1033b2) X(row_test, 0x1033b8)                  \
    X(table_9, 0x1033c0) X(table_rows, 0x1033ca) X(other, 0x1033d4) X(result_0, 0x1033f8)        \
    X(result_1, 0x1033fc) X(result_2, 0x103400) X(done, 0x103426)
BZ_ROUTINE(switch_needed, "switch_needed", SWITCH_NEEDED_LABELS) {
    BZ_ENTRY(SWITCH_NEEDED_LABELS);
    BZ_LABEL(start, 4);                // movem.l d2/a0,-(a7) ; movea.l d0,a0 ; a0 = the player record
    bz::movem_push(NEEDED_SAVES);
    cpu.a[0] = cpu.d[0];
    set_word(cpu.d[1], alu_logic<16>(guest_rw(cpu.a[0] + gc::current_player)));
    cpu.d[1] = alu_muls(cpu.d[1], gc::player_record_size);
    cpu.a[0] += gc::player_records + cpu.d[1];
    BZ_LABEL(stage, 2);                // move.w (a0),d2 ; bne.s stages
    set_word(cpu.d[2], alu_logic<16>(guest_rw(cpu.a[0] + pr::stage)));
    if (cc_ne()) goto stages;
    BZ_LABEL(row_2, 3);                // move.w 2(a0),d0 ; cmpi.w #2,d0 ; beq.s two
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[0] + pr::stage_in_level)));
    alu_cmp<16>(cpu.d[0], 2);
    if (cc_eq()) goto two;
    BZ_LABEL(row_5, 2);                // cmpi.w #5,d0 ; beq.s two
    alu_cmp<16>(cpu.d[0], 5);
    if (cc_eq()) goto two;
    BZ_LABEL(row_8, 2);                // cmpi.w #8,d0 ; beq.s two
    alu_cmp<16>(cpu.d[0], 8);
    if (cc_eq()) goto two;
    BZ_LABEL(none, 2);                 // moveq #0,d0 ; bra.s done
    cpu.d[0] = alu_logic<32>(0);
    goto done;
    BZ_LABEL(two, 2);                  // moveq #2,d0 ; bra.s done
    cpu.d[0] = alu_logic<32>(2);
    goto done;
    BZ_LABEL(stages, 3);               // subq.w #1,d2 ; cmpi.w #7,d2 ; bhi.s other
    set_word(cpu.d[2], alu_sub<16>(cpu.d[2], 1));
    alu_cmp<16>(cpu.d[2], 7);
    if (cc_hi()) goto other;
    BZ_LABEL(row_test, 2);             // cmpi.w #9,2(a0) ; bne.s table_rows
    alu_cmp<16>(guest_rw(cpu.a[0] + pr::stage_in_level), 9);
    if (cc_ne()) goto table_rows;
    BZ_LABEL(table_9, 3);              // add.w d2,d2 ; move.w table_9(pc,d2.w),d0 ; jmp (pc,d0.w)
    cpu.d[0] = bz::switch_target(TABLE_ROW_9, cpu.d[2] & 0xffff);
    goto picked;
    BZ_LABEL(table_rows, 3);           // add.w d2,d2 ; move.w table(pc,d2.w),d0 ; jmp (pc,d0.w)
    cpu.d[0] = bz::switch_target(TABLE_ROWS, cpu.d[2] & 0xffff);
picked:
    // The block an entry leads to loads the result into D0 and leaves.
    {
        uint16_t op = guest_rw(cpu.d[0]);
        if (op == CLR_L_D0 || op == MOVEQ_D0) goto result_0;
        if (op == (MOVEQ_D0 | 1)) goto result_1;
        if (op == (MOVEQ_D0 | 2)) goto result_2;
    }
    BZ_LABEL(other, 2);                // moveq #1,d0 ; bra.s done: a stage the tables do not name
    cpu.d[0] = alu_logic<32>(1);
    goto done;
    BZ_LABEL(result_0, 2);             // clr.l d0 ; bra.s done
    cpu.d[0] = alu_logic<32>(0);
    goto done;
    BZ_LABEL(result_1, 2);             // moveq #1,d0 ; bra.s done
    cpu.d[0] = alu_logic<32>(1);
    goto done;
    BZ_LABEL(result_2, 2);             // moveq #2,d0 ; bra.s done
    cpu.d[0] = alu_logic<32>(2);
    goto done;
    BZ_LABEL(done, 2);                 // movem.l (a7)+,d2/a0 ; rts
    bz::movem_pop(NEEDED_SAVES);
    BZ_RTS();
}

// elev_switch: D0 = game_context, D1 = mode (word). Mode not 0: records the layout's
// elevator cells (pattern A, at most the tables' 8; unused entries get index -1 so that
// a switch leaves their cells alone), builds pattern B and marks the elevators whose
// picture changes. Mode 0: switches when the countdown reaches a multiple of 17, put off
// while the player rides or starts or while the switch is held.
//   a2 = game_context, a3 = the cell, d2 = floor, d3 = column, d4 = elevators found,
//   d6 = the switch kind, d7 = the mode; the layout copy at -148(a5).
#define ELEV_SWITCH_LABELS(X)                                                                         \
    X(start, 0x103154) X(after_needed, 0x103166) X(setup, 0x10316c) X(rec_init, 0x103170)             \
    X(rec_floor, 0x10317c) X(rec_cell, 0x10317e) X(rec_f, 0x10318a) X(rec_take, 0x103190)             \
    X(rec_store, 0x103196) X(rec_index, 0x1031a0) X(rec_next, 0x1031b4) X(rec_floor_next, 0x1031be)   \
    X(unused, 0x1031c6) X(unused_mark, 0x1031cc) X(build, 0x1031dc) X(pfm_top, 0x1031e2)              \
    X(pfm_bottom, 0x1031e8) X(pfm_done, 0x1031ee) X(copy, 0x1031f0) X(copied, 0x103202)               \
    X(flipped, 0x10320e) X(b_init, 0x103218) X(b_floor, 0x103222) X(b_cell, 0x103224)                 \
    X(b_f, 0x103230) X(b_take, 0x103236) X(b_store, 0x10323c) X(b_next, 0x103246)                     \
    X(b_floor_next, 0x103250) X(marks, 0x103258) X(marks_init, 0x103268) X(marks_loop, 0x10326a)      \
    X(mark_on, 0x103282) X(mark_off, 0x10328c) X(marks_next, 0x103292) X(marks_done, 0x10329a)        \
    X(clear_init, 0x10329c) X(clear_loop, 0x10329e) X(clear_done, 0x1032ae) X(pass, 0x1032b0)          \
    X(pass_mod, 0x1032b4) X(pass_modded, 0x1032c0) X(pass_pending, 0x1032c2) X(pass_time, 0x1032c8)   \
    X(pass_row, 0x1032d6) X(pass_row_2, 0x1032e2) X(pass_row_7, 0x1032e8) X(pass_hold, 0x1032ee)      \
    X(put_off, 0x1032f4) X(do_it, 0x1032fc) X(switched, 0x103302) X(sound, 0x103310)                  \
    X(sounded, 0x103320) X(finish, 0x103322) X(ret, 0x10337c)
BZ_ROUTINE(elev_switch, "elev_switch", ELEV_SWITCH_LABELS) {
    BZ_ENTRY(ELEV_SWITCH_LABELS);
    BZ_LABEL(start, 5);                // link a5,#-148 ; movem ; movea.l d0,a2 ; move.w d1,d7 ; bsr switch_needed
    bz::open_frame(COPY_BYTES, SWITCH_SAVES);
    cpu.a[2] = cpu.d[0];
    set_word(cpu.d[7], alu_logic<16>(cpu.d[1]));
    BZ_CALL(switch_needed, switch_needed_r_::start_pc, after_needed);
    BZ_LABEL(after_needed, 3);         // move.w d0,d6 ; tst.w d7 ; beq.w pass
    set_word(cpu.d[6], alu_logic<16>(cpu.d[0]));
    alu_tst<16>(cpu.d[7]);
    if (cc_eq()) goto pass;
    BZ_LABEL(setup, 2);                // tst.w d6 ; beq.w finish
    alu_tst<16>(cpu.d[6]);
    if (cc_eq()) goto finish;

    BZ_LABEL(rec_init, 4);             // a3 = the cells ; moveq #0,d2 ; moveq #0,d4
    cpu.a[3] = guest_rl(cpu.a[2] + gc::stage_layout);
    cpu.a[3] += sl::cells;
    cpu.d[2] = alu_logic<32>(0);
    cpu.d[4] = alu_logic<32>(0);
    BZ_LABEL(rec_floor, 1);            // moveq #0,d3
    cpu.d[3] = alu_logic<32>(0);
    BZ_ELEVATOR_CELL(rec);
    BZ_LABEL(rec_store, 3);            // move.w d4,d1 ; add.w d1,d1 ; move.w (a3),$2d0(a6,d1.w)
    entry_offset();
    guest_ww(st(statics::elevator_cells_a) + sext16(cpu.d[1]), alu_logic<16>(guest_rw(cpu.a[3])));
    BZ_LABEL(rec_index, 5);            // move.w d2,d0 ; mulu #7,d0 ; add.w d3,d0 ; move.w d0,$2f0(a6,d1.w) ; addq.w #1,d4
    set_word(cpu.d[0], alu_logic<16>(cpu.d[2]));
    cpu.d[0] = alu_mulu(cpu.d[0], 7);
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[3]));
    guest_ww(st(statics::elevator_index) + sext16(cpu.d[1]), alu_logic<16>(cpu.d[0]));
    set_word(cpu.d[4], alu_add<16>(cpu.d[4], 1));
    BZ_ELEVATOR_NEXT(rec);
    BZ_LABEL(unused, 2);               // cmpi.w #8,d4 ; bge.s build
    table_full();
    if (cc_ge()) goto build;
    BZ_LABEL(unused_mark, 5);          // move.w d4,d1 ; add.w d1,d1 ; move.w #-1,$2f0(a6,d1.w) ; addq.w #1,d4 ; bra.s unused
    entry_offset();
    guest_ww(st(statics::elevator_index) + sext16(cpu.d[1]), alu_logic<16>(0xffff));
    set_word(cpu.d[4], alu_add<16>(cpu.d[4], 1));
    BZ_LOOP(unused);

    BZ_LABEL(build, 2);                // cmpi.w #2,d6 ; bne.s copy
    alu_cmp<16>(cpu.d[6], 2);
    if (cc_ne()) goto copy;
    BZ_LABEL(pfm_top, 2);              // moveq #0,d0 ; bsr set_up_pfmB
    cpu.d[0] = alu_logic<32>(0);
    BZ_CALL(set_up_pfmB, rooms_pc::set_up_pfmB, pfm_bottom);
    BZ_LABEL(pfm_bottom, 2);           // moveq #7,d0 ; bsr set_up_pfmB
    cpu.d[0] = alu_logic<32>(7);
    BZ_CALL(set_up_pfmB, rooms_pc::set_up_pfmB, pfm_done);
    BZ_LABEL(pfm_done, 1);             // bra.s marks
    goto marks;
    BZ_LABEL(copy, 5);                 // pea 148 ; move.l 580(a2),d1 ; lea -148(a5),a0 ; move.l a0,d0 ; jsr memcpy
    guest_push32(COPY_BYTES);
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[2] + gc::stage_layout));
    cpu.a[0] = cpu.a[5] - COPY_BYTES;
    cpu.d[0] = alu_logic<32>(cpu.a[0]);
    BZ_CALL_PC(rooms_pc::memcpy, copied);
    BZ_LABEL(copied, 4);               // addq.l #4,a7 ; lea -148(a5),a0 ; move.l a0,d0 ; bsr flip_bounding_elevs
    cpu.a[7] += 4;
    cpu.a[0] = cpu.a[5] - COPY_BYTES;
    cpu.d[0] = alu_logic<32>(cpu.a[0]);
    BZ_CALL(flip_bounding_elevs, rooms_pc::flip_bounding_elevs, flipped);
    BZ_LABEL(flipped, 3);              // lea -148(a5),a0 ; move.l a0,d0 ; bsr switch_top_to_bottom
    cpu.a[0] = cpu.a[5] - COPY_BYTES;
    cpu.d[0] = alu_logic<32>(cpu.a[0]);
    BZ_CALL(switch_top_to_bottom, rooms_pc::switch_top_to_bottom, b_init);
    BZ_LABEL(b_init, 3);               // lea -130(a5),a3 ; moveq #0,d2 ; moveq #0,d4
    cpu.a[3] = cpu.a[5] - COPY_BYTES + sl::cells;
    cpu.d[2] = alu_logic<32>(0);
    cpu.d[4] = alu_logic<32>(0);
    BZ_LABEL(b_floor, 1);              // moveq #0,d3
    cpu.d[3] = alu_logic<32>(0);
    BZ_ELEVATOR_CELL(b);
    BZ_LABEL(b_store, 4);              // move.w d4,d1 ; add.w d1,d1 ; move.w (a3),$2e0(a6,d1.w) ; addq.w #1,d4
    entry_offset();
    guest_ww(st(statics::elevator_cells_b) + sext16(cpu.d[1]), alu_logic<16>(guest_rw(cpu.a[3])));
    set_word(cpu.d[4], alu_add<16>(cpu.d[4], 1));
    BZ_ELEVATOR_NEXT(b);

    BZ_LABEL(marks, 5);                // a0 = the player record ; cmpi.w #4,(a0) ; bgt.s clear_init
    current_record();
    alu_cmp<16>(guest_rw(cpu.a[0] + pr::stage), 4);
    if (cc_gt()) goto clear_init;
    BZ_LABEL(marks_init, 1);           // moveq #0,d2
    cpu.d[2] = alu_logic<32>(0);
    BZ_LABEL(marks_loop, 6);           // move.w d2,d1 ; add.w d1,d1 ; move.w B(d1),d0 ; eor.w A(d1),d0 ; andi.w #$f000,d0 ; beq.s mark_off
    set_word(cpu.d[1], alu_logic<16>(cpu.d[2]));
    set_word(cpu.d[1], alu_add<16>(cpu.d[1], cpu.d[1]));
    set_word(cpu.d[0], alu_logic<16>(guest_rw(st(statics::elevator_cells_b) + sext16(cpu.d[1]))));
    set_word(cpu.d[0], alu_logic<16>(cpu.d[0] ^ guest_rw(st(statics::elevator_cells_a) + sext16(cpu.d[1]))));
    set_word(cpu.d[0], alu_logic<16>(cpu.d[0] & KIND));
    if (cc_eq()) goto mark_off;
    BZ_LABEL(mark_on, 2);              // move.w #1,$300(a6,d1.w) ; bra.s marks_next
    guest_ww(st(statics::elevator_redraw) + sext16(cpu.d[1]), alu_logic<16>(1));
    goto marks_next;
    BZ_LABEL(mark_off, 1);             // clr.w $300(a6,d1.w)
    guest_ww(st(statics::elevator_redraw) + sext16(cpu.d[1]), alu_logic<16>(0));
    BZ_LABEL(marks_next, 3);           // addq.w #1,d2 ; cmpi.w #8,d2 ; blt.s marks_loop
    set_word(cpu.d[2], alu_add<16>(cpu.d[2], 1));
    alu_cmp<16>(cpu.d[2], ELEVATORS);
    if (cc_lt()) BZ_LOOP(marks_loop);
    BZ_LABEL(marks_done, 1);           // bra.w finish
    goto finish;
    BZ_LABEL(clear_init, 1);           // moveq #0,d2
    cpu.d[2] = alu_logic<32>(0);
    BZ_LABEL(clear_loop, 6);           // move.w d2,d1 ; add.w d1,d1 ; clr.w $300(a6,d1.w) ; addq.w #1,d2 ; cmpi.w #8,d2 ; blt.s clear_loop
    set_word(cpu.d[1], alu_logic<16>(cpu.d[2]));
    set_word(cpu.d[1], alu_add<16>(cpu.d[1], cpu.d[1]));
    guest_ww(st(statics::elevator_redraw) + sext16(cpu.d[1]), alu_logic<16>(0));
    set_word(cpu.d[2], alu_add<16>(cpu.d[2], 1));
    alu_cmp<16>(cpu.d[2], ELEVATORS);
    if (cc_lt()) BZ_LOOP(clear_loop);
    BZ_LABEL(clear_done, 1);           // bra.s finish
    goto finish;

    BZ_LABEL(pass, 2);                 // tst.w d6 ; beq.s finish
    alu_tst<16>(cpu.d[6]);
    if (cc_eq()) goto finish;
    BZ_LABEL(pass_mod, 3);             // move.l 1324(a2),d0 ; moveq #17,d1 ; jsr _T$LMod
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[2] + gc::time_left));
    cpu.d[1] = alu_logic<32>(SWITCH_PERIOD);
    BZ_CALL_PC(rooms_pc::lmod, pass_modded);
    BZ_LABEL(pass_modded, 1);          // beq.s pass_time (Z from the remainder)
    if (cc_eq()) goto pass_time;
    BZ_LABEL(pass_pending, 2);         // tst.w 1332(a2) ; beq.s finish
    alu_tst<16>(guest_rw(cpu.a[2] + gc::switch_pending));
    if (cc_eq()) goto finish;
    BZ_LABEL(pass_time, 4);            // move.w 1334(a2),d0 ; ext.l d0 ; cmp.l 1324(a2),d0 ; beq.s finish
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[2] + gc::switch_time)));
    cpu.d[0] = alu_ext_l(cpu.d[0]);
    alu_cmp<32>(cpu.d[0], guest_rl(cpu.a[2] + gc::time_left));
    if (cc_eq()) goto finish;
    BZ_LABEL(pass_row, 4);             // movea.l 592(a2),a0 ; move.w 282(a0),d0 ; cmpi.w #1,d0 ; beq.s put_off
    cpu.a[0] = guest_rl(cpu.a[2] + gc::player_object);
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[0] + po::state_row)));
    alu_cmp<16>(cpu.d[0], 1);
    if (cc_eq()) goto put_off;
    BZ_LABEL(pass_row_2, 2);           // cmpi.w #2,d0 ; beq.s put_off
    alu_cmp<16>(cpu.d[0], 2);
    if (cc_eq()) goto put_off;
    BZ_LABEL(pass_row_7, 2);           // cmpi.w #7,d0 ; beq.s put_off
    alu_cmp<16>(cpu.d[0], 7);
    if (cc_eq()) goto put_off;
    BZ_LABEL(pass_hold, 2);            // tst.w 1328(a2) ; beq.s do_it
    alu_tst<16>(guest_rw(cpu.a[2] + gc::switch_hold));
    if (cc_eq()) goto do_it;
    BZ_LABEL(put_off, 2);              // move.w #1,1332(a2) ; bra.s finish
    guest_ww(cpu.a[2] + gc::switch_pending, alu_logic<16>(1));
    goto finish;
    BZ_LABEL(do_it, 2);                // move.l a2,d0 ; bsr do_switch
    cpu.d[0] = alu_logic<32>(cpu.a[2]);
    BZ_CALL(do_switch, rooms_pc::do_switch, switched);
    BZ_LABEL(switched, 2);             // move.w 1326(a2),1334(a2) ; clr.w 1332(a2)
    guest_ww(cpu.a[2] + gc::switch_time, alu_logic<16>(guest_rw(cpu.a[2] + gc::time_left + 2)));
    guest_ww(cpu.a[2] + gc::switch_pending, alu_logic<16>(0));
    BZ_LABEL(sound, 3);                // moveq #4,d1 ; move.l #playAFX,d0 ; jsr ds_dispatch
    cpu.d[1] = alu_logic<32>(SWITCH_SOUND);
    cpu.d[0] = alu_logic<32>(rooms_pc::playAFX);
    BZ_CALL_PC(rooms_pc::ds_dispatch, sounded);
    BZ_LABEL(sounded, 1);              // moveq #0,d0
    cpu.d[0] = alu_logic<32>(0);
    goto ret;
    BZ_LABEL(finish, 1);               // moveq #0,d0
    cpu.d[0] = alu_logic<32>(0);
    BZ_LABEL(ret, 3);                  // movem ; unlk a5 ; rts
    bz::close_frame(SWITCH_SAVES);
    BZ_RTS();
}

// do_switch: D0 = game_context. Writes the other pattern into the layout's elevator cells
// (entries with index -1 stand for no elevator) and redraws the marked elevators by their
// new kind, into the shadow buffer too on the player's floor and the one above.
//   a2 = game_context, a3 = the new pattern, a4 = the layout's cells, d4 = the elevator,
//   d1 = its entry offset, d2/d3 = its floor and column, d5/d6 = the block.
#define DO_SWITCH_LABELS(X)                                                                         \
    X(start, 0x103430) X(pattern, 0x103434) X(use_b, 0x103438) X(use_a, 0x103440)                    \
    X(loop_init, 0x103444) X(loop_cells, 0x103448) X(loop_first, 0x10344c) X(loop, 0x10344e)          \
    X(loop_double, 0x103450) X(entry, 0x103452) X(index, 0x103458) X(index_double, 0x10345a)          \
    X(write, 0x10345c) X(write_cell, 0x103460) X(written, 0x103464) X(redraw_test, 0x103466)          \
    X(place, 0x10346c) X(place_ext, 0x10346e) X(place_floor, 0x103470) X(place_column, 0x103474)      \
    X(place_mul, 0x103476) X(place_sub, 0x10347a) X(kind, 0x10347c) X(kind_test, 0x103480) X(kind_f, 0x103488)               \
    BZ_DOOR_SITE_LABELS(X, f, 0x103490) BZ_DOOR_SITE_LABELS(X, e, 0x103530)                          \
    X(next, 0x1035d0) X(next_test, 0x1035d2) X(flip, 0x1035da) X(set_b, 0x1035e0)                    \
    X(set_a, 0x1035e6) X(done, 0x1035ec) X(done_rts, 0x1035f0)
BZ_ROUTINE(do_switch, "do_switch", DO_SWITCH_LABELS) {
    BZ_ENTRY(DO_SWITCH_LABELS);
    BZ_LABEL(start, 2);                // movem ; movea.l d0,a2
    bz::movem_push(DO_SAVES);
    cpu.a[2] = cpu.d[0];
    BZ_LABEL(pattern, 2);              // tst.w 1336(a2) ; beq.s use_a
    alu_tst<16>(guest_rw(cpu.a[2] + gc::elevator_pattern));
    if (cc_eq()) goto use_a;
    BZ_LABEL(use_b, 2);                // lea $2e0(a6),a3 ; bra.s loop_init
    cpu.a[3] = st(statics::elevator_cells_b);
    goto loop_init;
    BZ_LABEL(use_a, 1);                // lea $2d0(a6),a3
    cpu.a[3] = st(statics::elevator_cells_a);
    BZ_LABEL(loop_init, 1);            // movea.l 580(a2),a4
    cpu.a[4] = guest_rl(cpu.a[2] + gc::stage_layout);
    BZ_LABEL(loop_cells, 1);           // lea 18(a4),a4
    cpu.a[4] += sl::cells;
    BZ_LABEL(loop_first, 1);           // moveq #0,d4
    cpu.d[4] = alu_logic<32>(0);
    BZ_LABEL(loop, 1);                 // move.w d4,d1
    set_word(cpu.d[1], alu_logic<16>(cpu.d[4]));
    BZ_LABEL(loop_double, 1);          // add.w d1,d1
    set_word(cpu.d[1], alu_add<16>(cpu.d[1], cpu.d[1]));
    BZ_LABEL(entry, 2);                // move.w $2f0(a6,d1.w),d2 ; bmi.w next
    set_word(cpu.d[2], alu_logic<16>(guest_rw(st(statics::elevator_index) + sext16(cpu.d[1]))));
    if (cc_mi()) goto next;
    BZ_LABEL(index, 1);                // move.w d2,d0
    set_word(cpu.d[0], alu_logic<16>(cpu.d[2]));
    BZ_LABEL(index_double, 1);         // add.w d0,d0
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[0]));
    BZ_LABEL(write, 1);                // move.w (a3,d1.w),d5
    set_word(cpu.d[5], alu_logic<16>(guest_rw(cpu.a[3] + sext16(cpu.d[1]))));
    BZ_LABEL(write_cell, 1);           // move.w d5,(a4,d0.w)
    guest_ww(cpu.a[4] + sext16(cpu.d[0]), alu_logic<16>(cpu.d[5]));
    BZ_LABEL(written, 1);              // move.w d5,d6
    set_word(cpu.d[6], alu_logic<16>(cpu.d[5]));
    BZ_LABEL(redraw_test, 2);          // tst.w $300(a6,d1.w) ; beq.w next
    alu_tst<16>(guest_rw(st(statics::elevator_redraw) + sext16(cpu.d[1])));
    if (cc_eq()) goto next;
    BZ_LABEL(place, 1);                // move.w d2,d3
    set_word(cpu.d[3], alu_logic<16>(cpu.d[2]));
    BZ_LABEL(place_ext, 1);            // ext.l d2
    cpu.d[2] = alu_ext_l(cpu.d[2]);
    BZ_LABEL(place_floor, 1);          // divs #7,d2
    op_divs_w(2, 7, place_floor_pc);
    BZ_LABEL(place_column, 1);         // move.w d2,d0
    set_word(cpu.d[0], alu_logic<16>(cpu.d[2]));
    BZ_LABEL(place_mul, 1);            // mulu #7,d0
    cpu.d[0] = alu_mulu(cpu.d[0], 7);
    BZ_LABEL(place_sub, 1);            // sub.w d0,d3
    set_word(cpu.d[3], alu_sub<16>(cpu.d[3], cpu.d[0]));
    BZ_LABEL(kind, 1);                 // andi.w #$f000,d6
    set_word(cpu.d[6], alu_logic<16>(cpu.d[6] & KIND));
    BZ_LABEL(kind_test, 2);            // cmpi.w #$e000,d6 ; beq.w e_site
    alu_cmp<16>(cpu.d[6], ELEVATOR_E);
    if (cc_eq()) goto e_site;
    BZ_LABEL(kind_f, 2);               // cmpi.w #$f000,d6 ; bne.w next
    alu_cmp<16>(cpu.d[6], ELEVATOR_F);
    if (cc_ne()) goto next;
    BZ_DOOR_SITE(f, ELEVATOR_F_X, ELEVATOR_LINE, next, false);
    BZ_DOOR_SITE(e, ELEVATOR_E_X, ELEVATOR_LINE, next, false);
    BZ_LABEL(next, 1);                 // addq.w #1,d4
    set_word(cpu.d[4], alu_add<16>(cpu.d[4], 1));
    BZ_LABEL(next_test, 2);            // cmpi.w #8,d4 ; blt.w loop
    alu_cmp<16>(cpu.d[4], ELEVATORS);
    if (cc_lt()) BZ_LOOP(loop);
    BZ_LABEL(flip, 2);                 // tst.w 1336(a2) ; beq.s set_a
    alu_tst<16>(guest_rw(cpu.a[2] + gc::elevator_pattern));
    if (cc_eq()) goto set_a;
    BZ_LABEL(set_b, 2);                // clr.w 1336(a2) ; bra.s done
    guest_ww(cpu.a[2] + gc::elevator_pattern, alu_logic<16>(0));
    goto done;
    BZ_LABEL(set_a, 1);                // move.w #1,1336(a2)
    guest_ww(cpu.a[2] + gc::elevator_pattern, alu_logic<16>(1));
    BZ_LABEL(done, 1);                 // movem
    bz::movem_pop(DO_SAVES);
    BZ_LABEL(done_rts, 1);             // rts
    BZ_RTS();
}

}  // namespace game
