// Colour cycling: up to five ranges of plane B's CLUT entries rotate, each at its own pace.
// The records live in the stage's layout; each call counts them down, rebuilds the words
// of the span that covers the ranges due, and writes that span into the FCT.
#include "recompiled/game/rooms/rooms.h"

namespace game {

namespace {
constexpr uint16_t D2_D5_A0_A4 = 0x1f3c;
constexpr uint32_t RECORDS = 5, RECORD = 12;
constexpr uint32_t FIRST = 0, LAST = 2, PERIOD = 4, COUNTDOWN = 6, POSITION = 8, DUE = 10;
constexpr uint32_t SEED_BYTE = gc::cycle_seed + 3;
constexpr uint32_t STOP = 2;  // the local stop flag at -2(a5)

inline uint32_t rec(uint32_t field) { return cpu.a[4] + field; }
inline uint32_t ctxf(uint32_t field) { return cpu.a[2] + field; }
// The word of entry d3 from the colour at a0 into cycle_words.
inline void store_entry() {
    cpu.d[0] = alu_logic<32>(rooms::clut_load_word(cpu.d[3], guest_rb(cpu.a[0]), guest_rb(cpu.a[0] + 1),
                                                   guest_rb(cpu.a[0] + 2)));
    set_word(cpu.d[1], alu_logic<16>(cpu.d[3]));
    set_word(cpu.d[1], op_lsl_w(cpu.d[1], 2));
    guest_wl(ctxf(gc::cycle_words) + sext16(cpu.d[1]), cpu.d[0]);  // move.l d0,1442(a2,d1.w)
}
// dc_wrfct(path, FCT B, index, count, cycle_words + 4 * entry).
inline void span_args(uint32_t index, uint32_t count, uint32_t entry) {
    guest_push32(ctxf(gc::cycle_words) + 4 * entry);
    guest_push32(count);
    guest_push32(index);
    cpu.d[1] = alu_logic<32>(guest_rl(ctxf(gc::fct_b)));
    cpu.d[0] = alu_logic<32>(guest_rl(ctxf(gc::video_path)));
}
}  // namespace

// color_cycle: D0 = game_context. a2 = game_context, a3 = the first record, a4 = the
// record, d2 = its number, d3 = the entry, d4 = entries left, d5 = the next due record.
#define COLOR_CYCLE_LABELS(X)                                                                        \
    X(start, 0x102068) X(count_loop, 0x102082) X(reload, 0x102090) X(reload_seed, 0x102098)           \
    X(reload_period, 0x1020a8) X(first_test, 0x1020ae) X(first_set, 0x1020b4) X(mark_last, 0x1020c0)  \
    X(count_next, 0x1020cc) X(due_test, 0x1020d8) X(clear, 0x1020e0) X(cleared, 0x1020f0)             \
    X(rot_loop, 0x1020fa) X(rot_due, 0x102100) X(rot_record, 0x102108) X(rot_pos0, 0x10211a)          \
    X(rot_pos, 0x10211e) X(rot_entry, 0x10212a) X(rot_write, 0x102130) X(rot_advance, 0x102150)       \
    X(rot_wrap_e, 0x102156) X(rot_inc, 0x10215a) X(rot_count, 0x10215c) X(rot_step, 0x102160)         \
    X(rot_pos_wrap, 0x10216c) X(rot_stop_test, 0x102170) X(rot_stop, 0x10217a) X(rot_next, 0x102180)  \
    X(gap_init, 0x10218c) X(gap_loop, 0x102190) X(gap_last, 0x102198) X(gap_find, 0x1021a4)           \
    X(gap_find_loop, 0x1021a8) X(gap_found, 0x1021b6) X(gap_mul, 0x1021c4) X(gap_entry, 0x1021d2)     \
    X(gap_write, 0x1021d8) X(gap_advance, 0x1021f8) X(gap_test, 0x1021fc) X(gap_next, 0x102202)       \
    X(write, 0x10220e) X(write_order, 0x102218) X(write_high, 0x10221e) X(write_high_done, 0x10223e)  \
    X(write_low, 0x102244) X(write_low_call, 0x10224c) X(write_low_done, 0x10226c)                    \
    X(write_split, 0x102272) X(write_split_2, 0x102296) X(write_split_done, 0x1022b6) X(done, 0x1022ba)
BZ_ROUTINE(color_cycle, "color_cycle", COLOR_CYCLE_LABELS) {
    BZ_ENTRY(COLOR_CYCLE_LABELS);
    BZ_LABEL(start, 8);                // link a5,#-4 ; movem ; movea.l d0,a2 ; a3 = layout + 88 ; clr.w 1436(a2) ; moveq #0,d2 ; movea.l a3,a4
    bz::open_frame(4, D2_D5_A0_A4);
    cpu.a[2] = cpu.d[0];
    cpu.a[3] = guest_rl(ctxf(gc::stage_layout));
    cpu.a[3] += sl::cycles;
    guest_ww(ctxf(gc::cycle_due), alu_logic<16>(0));
    cpu.d[2] = alu_logic<32>(0);
    cpu.a[4] = cpu.a[3];
    BZ_LABEL(count_loop, 4);           // clr.w 10(a4) ; subq.w #1,6(a4) ; tst.w 6(a4) ; bgt.s count_next
    guest_ww(rec(DUE), alu_logic<16>(0));
    guest_ww(rec(COUNTDOWN), alu_sub<16>(guest_rw(rec(COUNTDOWN)), 1));
    alu_tst<16>(guest_rw(rec(COUNTDOWN)));
    if (cc_gt()) goto count_next;
    BZ_LABEL(reload, 2);               // cmpi.w #9,4(a4) ; bne.s reload_period
    alu_cmp<16>(guest_rw(rec(PERIOD)), 9);
    if (cc_ne()) goto reload_period;
    BZ_LABEL(reload_seed, 5);          // moveq #0,d0 ; move.b 2089(a2),d0 ; andi.w #3,d0 ; move.w d0,6(a4) ; bra.s first_test
    cpu.d[0] = alu_logic<32>(0);
    set_byte(cpu.d[0], alu_logic<8>(guest_rb(ctxf(SEED_BYTE))));
    set_word(cpu.d[0], alu_logic<16>(cpu.d[0] & 3));
    guest_ww(rec(COUNTDOWN), alu_logic<16>(cpu.d[0]));
    goto first_test;
    BZ_LABEL(reload_period, 1);        // move.w 4(a4),6(a4)
    guest_ww(rec(COUNTDOWN), alu_logic<16>(guest_rw(rec(PERIOD))));
    BZ_LABEL(first_test, 2);           // tst.w 1436(a2) ; bne.s mark_last
    alu_tst<16>(guest_rw(ctxf(gc::cycle_due)));
    if (cc_ne()) goto mark_last;
    BZ_LABEL(first_set, 2);            // move.w #1,1436(a2) ; move.w (a4),1438(a2)
    guest_ww(ctxf(gc::cycle_due), alu_logic<16>(1));
    guest_ww(ctxf(gc::cycle_first), alu_logic<16>(guest_rw(rec(FIRST))));
    BZ_LABEL(mark_last, 2);            // move.w 2(a4),1440(a2) ; move.w #1,10(a4)
    guest_ww(ctxf(gc::cycle_last), alu_logic<16>(guest_rw(rec(LAST))));
    guest_ww(rec(DUE), alu_logic<16>(1));
    BZ_LABEL(count_next, 4);           // lea 12(a4),a4 ; addq.w #1,d2 ; cmpi.w #5,d2 ; blt.s count_loop
    cpu.a[4] += RECORD;
    set_word(cpu.d[2], alu_add<16>(cpu.d[2], 1));
    alu_cmp<16>(cpu.d[2], RECORDS);
    if (cc_lt()) BZ_LOOP(count_loop);
    BZ_LABEL(due_test, 2);             // tst.w 1436(a2) ; beq.w done
    alu_tst<16>(guest_rw(ctxf(gc::cycle_due)));
    if (cc_eq()) goto done;
    BZ_LABEL(clear, 5);                // pea 512 ; moveq #0,d1 ; lea 1442(a2),a0 ; move.l a0,d0 ; jsr memset
    guest_push32(512);
    cpu.d[1] = alu_logic<32>(0);
    cpu.a[0] = ctxf(gc::cycle_words);
    cpu.d[0] = alu_logic<32>(cpu.a[0]);
    BZ_CALL_PC(rooms_pc::memset, cleared);
    BZ_LABEL(cleared, 4);              // addq.l #4,a7 ; clr.w -2(a5) ; moveq #0,d2 ; movea.l a3,a4
    cpu.a[7] += 4;
    guest_ww(cpu.a[5] - STOP, alu_logic<16>(0));
    cpu.d[2] = alu_logic<32>(0);
    cpu.a[4] = cpu.a[3];

    // The rotation pass, until the record that holds cycle_last.
    BZ_LABEL(rot_loop, 2);             // tst.w -2(a5) ; bne.s gap_init
    alu_tst<16>(guest_rw(cpu.a[5] - STOP));
    if (cc_ne()) goto gap_init;
    BZ_LABEL(rot_due, 2);              // cmpi.w #1,10(a4) ; bne.s rot_next
    alu_cmp<16>(guest_rw(rec(DUE)), 1);
    if (cc_ne()) goto rot_next;
    BZ_LABEL(rot_record, 6);           // a0 = clut_rgb + 3 * first ; tst.w 8(a4) ; bne.s rot_pos
    set_word(cpu.d[0], alu_logic<16>(guest_rw(rec(FIRST))));
    cpu.d[0] = alu_muls(cpu.d[0], 3);
    cpu.a[0] = guest_rl(ctxf(gc::clut_rgb));
    cpu.a[0] += cpu.d[0];
    alu_tst<16>(guest_rw(rec(POSITION)));
    if (cc_ne()) goto rot_pos;
    BZ_LABEL(rot_pos0, 1);             // move.w (a4),8(a4)
    guest_ww(rec(POSITION), alu_logic<16>(guest_rw(rec(FIRST))));
    BZ_LABEL(rot_pos, 4);              // move.w 8(a4),d3 ; move.w 2(a4),d4 ; sub.w (a4),d4 ; blt.s rot_step
    set_word(cpu.d[3], alu_logic<16>(guest_rw(rec(POSITION))));
    set_word(cpu.d[4], alu_logic<16>(guest_rw(rec(LAST))));
    set_word(cpu.d[4], alu_sub<16>(cpu.d[4], guest_rw(rec(FIRST))));
    if (cc_lt()) goto rot_step;
    BZ_LABEL(rot_entry, 2);            // cmpi.w #127,d3 ; bhi.s rot_advance
    alu_cmp<16>(cpu.d[3], 127);
    if (cc_hi()) goto rot_advance;
    BZ_LABEL(rot_write, 12);           // the word of entry d3 ; move.l d0,1442(a2,d1.w)
    store_entry();
    BZ_LABEL(rot_advance, 3);          // addq.l #3,a0 ; cmp.w 2(a4),d3 ; bne.s rot_inc
    cpu.a[0] += 3;
    alu_cmp<16>(cpu.d[3], guest_rw(rec(LAST)));
    if (cc_ne()) goto rot_inc;
    BZ_LABEL(rot_wrap_e, 2);           // move.w (a4),d3 ; bra.s rot_count
    set_word(cpu.d[3], alu_logic<16>(guest_rw(rec(FIRST))));
    goto rot_count;
    BZ_LABEL(rot_inc, 1);              // addq.w #1,d3
    set_word(cpu.d[3], alu_add<16>(cpu.d[3], 1));
    BZ_LABEL(rot_count, 1);            // dbra d4,rot_entry
    set_word(cpu.d[4], cpu.d[4] - 1);
    if (uint16_t(cpu.d[4]) != 0xFFFF) BZ_LOOP(rot_entry);
    BZ_LABEL(rot_step, 4);             // addq.w #1,8(a4) ; move.w 8(a4),d0 ; cmp.w 2(a4),d0 ; ble.s rot_stop_test
    guest_ww(rec(POSITION), alu_add<16>(guest_rw(rec(POSITION)), 1));
    set_word(cpu.d[0], alu_logic<16>(guest_rw(rec(POSITION))));
    alu_cmp<16>(cpu.d[0], guest_rw(rec(LAST)));
    if (cc_le()) goto rot_stop_test;
    BZ_LABEL(rot_pos_wrap, 1);         // move.w (a4),8(a4)
    guest_ww(rec(POSITION), alu_logic<16>(guest_rw(rec(FIRST))));
    BZ_LABEL(rot_stop_test, 3);        // move.w 2(a4),d0 ; cmp.w 1440(a2),d0 ; bne.s rot_next
    set_word(cpu.d[0], alu_logic<16>(guest_rw(rec(LAST))));
    alu_cmp<16>(cpu.d[0], guest_rw(ctxf(gc::cycle_last)));
    if (cc_ne()) goto rot_next;
    BZ_LABEL(rot_stop, 1);             // move.w #1,-2(a5)
    guest_ww(cpu.a[5] - STOP, alu_logic<16>(1));
    BZ_LABEL(rot_next, 4);             // lea 12(a4),a4 ; addq.w #1,d2 ; cmpi.w #5,d2 ; blt.s rot_loop
    cpu.a[4] += RECORD;
    set_word(cpu.d[2], alu_add<16>(cpu.d[2], 1));
    alu_cmp<16>(cpu.d[2], RECORDS);
    if (cc_lt()) BZ_LOOP(rot_loop);

    // The gap pass: the palette's own colours between two due ranges.
    BZ_LABEL(gap_init, 2);             // moveq #0,d2 ; movea.l a3,a4
    cpu.d[2] = alu_logic<32>(0);
    cpu.a[4] = cpu.a[3];
    BZ_LABEL(gap_loop, 2);             // cmpi.w #1,10(a4) ; bne.s gap_next
    alu_cmp<16>(guest_rw(rec(DUE)), 1);
    if (cc_ne()) goto gap_next;
    BZ_LABEL(gap_last, 3);             // move.w 2(a4),d0 ; cmp.w 1440(a2),d0 ; beq.s gap_next
    set_word(cpu.d[0], alu_logic<16>(guest_rw(rec(LAST))));
    alu_cmp<16>(cpu.d[0], guest_rw(ctxf(gc::cycle_last)));
    if (cc_eq()) goto gap_next;
    BZ_LABEL(gap_find, 2);             // move.w d2,d5 ; movea.l a4,a1
    set_word(cpu.d[5], alu_logic<16>(cpu.d[2]));
    cpu.a[1] = cpu.a[4];
    BZ_LABEL(gap_find_loop, 4);        // addq.w #1,d5 ; lea 12(a1),a1 ; cmpi.w #1,10(a1) ; bne.s gap_find_loop
    set_word(cpu.d[5], alu_add<16>(cpu.d[5], 1));
    cpu.a[1] += RECORD;
    alu_cmp<16>(guest_rw(cpu.a[1] + DUE), 1);
    if (cc_ne()) BZ_LOOP(gap_find_loop);
    BZ_LABEL(gap_found, 5);            // move.w 2(a4),d0 ; addq.w #1,d0 ; ext.l d0 ; moveq #3,d1 ; jsr _T$LMul
    set_word(cpu.d[0], alu_logic<16>(guest_rw(rec(LAST))));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], 1));
    cpu.d[0] = alu_ext_l(cpu.d[0]);
    cpu.d[1] = alu_logic<32>(3);
    BZ_CALL_PC(rooms_pc::lmul, gap_mul);
    BZ_LABEL(gap_mul, 5);              // movea.l 156(a2),a0 ; adda.l d0,a0 ; move.w 2(a4),d3 ; addq.w #1,d3 ; bra.s gap_test
    cpu.a[0] = guest_rl(ctxf(gc::clut_rgb));
    cpu.a[0] += cpu.d[0];
    set_word(cpu.d[3], alu_logic<16>(guest_rw(rec(LAST))));
    set_word(cpu.d[3], alu_add<16>(cpu.d[3], 1));
    goto gap_test;
    BZ_LABEL(gap_entry, 2);            // cmpi.w #127,d3 ; bhi.s gap_advance
    alu_cmp<16>(cpu.d[3], 127);
    if (cc_hi()) goto gap_advance;
    BZ_LABEL(gap_write, 12);           // the word of entry d3 ; move.l d0,1442(a2,d1.w)
    store_entry();
    BZ_LABEL(gap_advance, 2);          // addq.l #3,a0 ; addq.w #1,d3
    cpu.a[0] += 3;
    set_word(cpu.d[3], alu_add<16>(cpu.d[3], 1));
    BZ_LABEL(gap_test, 2);             // cmp.w (a1),d3 ; blt.s gap_entry
    alu_cmp<16>(cpu.d[3], guest_rw(cpu.a[1] + FIRST));
    if (cc_lt()) BZ_LOOP(gap_entry);
    BZ_LABEL(gap_next, 4);             // lea 12(a4),a4 ; addq.w #1,d2 ; cmpi.w #5,d2 ; blt.s gap_loop
    cpu.a[4] += RECORD;
    set_word(cpu.d[2], alu_add<16>(cpu.d[2], 1));
    alu_cmp<16>(cpu.d[2], RECORDS);
    if (cc_lt()) BZ_LOOP(gap_loop);

    // The span, in one write or two around the bank change.
    BZ_LABEL(write, 3);                // move.w 1440(a2),d0 ; cmp.w 1438(a2),d0 ; blt.s done (a span that ends below its start)
    set_word(cpu.d[0], alu_logic<16>(guest_rw(ctxf(gc::cycle_last))));
    alu_cmp<16>(cpu.d[0], guest_rw(ctxf(gc::cycle_first)));
    if (cc_lt()) goto done;
    BZ_LABEL(write_order, 3);          // move.w 1438(a2),d0 ; cmpi.w #64,d0 ; blt.s write_low
    set_word(cpu.d[0], alu_logic<16>(guest_rw(ctxf(gc::cycle_first))));
    alu_cmp<16>(cpu.d[0], 64);
    if (cc_lt()) goto write_low;
    BZ_LABEL(write_high, 9);           // dc_wrfct(path, B, first + 22, last - first + 1, words + 4 first)
    {
        int32_t first = int16_t(guest_rw(ctxf(gc::cycle_first))), last = int16_t(guest_rw(ctxf(gc::cycle_last)));
        span_args(uint32_t(first + 22), uint32_t(last - first + 1), uint32_t(first));
    }
    BZ_CALL_PC(rooms_pc::dc_wrfct, write_high_done);
    BZ_LABEL(write_high_done, 2);      // lea 12(a7),a7 ; bra.s done
    cpu.a[7] += 12;
    goto done;
    BZ_LABEL(write_low, 2);            // cmpi.w #64,1440(a2) ; bge.s write_split
    alu_cmp<16>(guest_rw(ctxf(gc::cycle_last)), 64);
    if (cc_ge()) goto write_split;
    BZ_LABEL(write_low_call, 9);       // dc_wrfct(path, B, first + 21, last - first + 1, words + 4 first)
    {
        int32_t first = int16_t(guest_rw(ctxf(gc::cycle_first))), last = int16_t(guest_rw(ctxf(gc::cycle_last)));
        span_args(uint32_t(first + 21), uint32_t(last - first + 1), uint32_t(first));
    }
    BZ_CALL_PC(rooms_pc::dc_wrfct, write_low_done);
    BZ_LABEL(write_low_done, 2);       // lea 12(a7),a7 ; bra.s done
    cpu.a[7] += 12;
    goto done;
    BZ_LABEL(write_split, 9);          // dc_wrfct(path, B, first + 21, 64 - first, words + 4 first)
    {
        int32_t first = int16_t(guest_rw(ctxf(gc::cycle_first)));
        span_args(uint32_t(first + 21), uint32_t(64 - first), uint32_t(first));
    }
    BZ_CALL_PC(rooms_pc::dc_wrfct, write_split_2);
    BZ_LABEL(write_split_2, 9);        // lea 12(a7),a7 ; dc_wrfct(path, B, 86, last - 63, words + 256)
    cpu.a[7] += 12;
    span_args(86, uint32_t(int16_t(guest_rw(ctxf(gc::cycle_last))) - 63), 64);
    BZ_CALL_PC(rooms_pc::dc_wrfct, write_split_done);
    BZ_LABEL(write_split_done, 1);     // lea 12(a7),a7
    cpu.a[7] += 12;
    BZ_LABEL(done, 3);                 // movem ; unlk ; rts
    bz::close_frame(D2_D5_A0_A4);
    BZ_RTS();
}

}  // namespace game
