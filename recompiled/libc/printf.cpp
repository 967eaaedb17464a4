// Formatted output: printf, fprintf and sprintf over one format engine. The engine's state
// (flags, width, precision, the 512-byte text buffer) lives in statics, so it is not
// re-entrant. Each conversion letter is looked up in a table of routine pointers in the
// module's data; a conversion writes its text into the buffer and returns the length, and
// the output routine pads the whole piece to the field width.
#include "recompiled/libc/stdio.h"

namespace game {
using namespace stdio;
using namespace pf;

namespace {
// The usual frame of these routines: LINK A5, the saves, then the stack check; at the end
// the saves come back without D0, which carries the result.
inline void leave_keeping_d0(uint16_t saves) {
    cpu.a[7] = cpu.a[5] - 4 * uint32_t(__builtin_popcount(saves));
    cpu.a[7] += 4;
    bz::movem_pop(uint16_t(saves & ~1u));
    bz::unlk(5);
}
inline uint32_t st(uint32_t o) { return bz::static_addr(o); }
inline bool flag(uint32_t o) { return alu_logic<8>(guest_rb(st(o))) != 0; }
// move.b (a3)+,d5 ; ext.w d5 ; ext.l d5
inline void next_format_char() { cpu.d[5] = alu_ext_l(alu_ext_w(guest_rb(cpu.a[3]++))); }
// btst #bit,0(a0,d5.l) with A0 at the class table
inline void class_test(uint8_t bit) {
    cpu.a[0] = st(CTYPE);
    cpu.z = !(guest_rb(cpu.a[0] + cpu.d[5]) & bit);
}
// move.l (a4)+,field(a6): a '*' takes the next argument.
inline void take_star_argument(uint32_t field) {
    guest_wl(st(field), alu_logic<32>(guest_rl(cpu.a[4])));
    cpu.a[4] += 4;
}
// tst.b 1(a7): Z once the register slot is used up.
inline void test_register_slot() { alu_tst<8>(guest_rb(cpu.a[7] + 1)); }
// movea.l 12(a5),a4 ; clr.b 1(a7): the register slot is used up, the stacked arguments follow.
inline void leave_register_slot() {
    cpu.a[4] = guest_rl(cpu.a[5] + 12);
    guest_wb(cpu.a[7] + 1, 0);
}
// move.l field(a6),d0 ; moveq #10,d1 (then _T$LMul)
inline void field_times_ten(uint32_t field) {
    cpu.d[0] = alu_logic<32>(guest_rl(st(field)));
    cpu.d[1] = alu_logic<32>(10);
}
// add.l d5,d0 ; subi.l #'0',d0 ; move.l d0,field(a6) ; move.b (a3)+,d5 ; ext.w d5 ; ext.l d5
inline void add_field_digit(uint32_t field) {
    cpu.d[0] = alu_add<32>(cpu.d[0], cpu.d[5]);
    cpu.d[0] = alu_sub<32>(cpu.d[0], '0');
    guest_wl(st(field), alu_logic<32>(cpu.d[0]));
    next_format_char();
}
// pea 8(a5) ; the register slot ; move.l fmt(a5),d1 ; move.l #out,d0: the engine's arguments.
inline void engine_args(uint32_t slot, int32_t format_at, uint32_t out) {
    guest_push32(cpu.a[5] + 8);
    guest_push32(slot);
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[5] + uint32_t(format_at)));
    cpu.d[0] = alu_logic<32>(out);
}
// addq.l #8,a7 ; movea.l target(a6),a0 ; btst #5,13(a0): Z clear when the stream failed.
inline void test_target_error() {
    cpu.a[7] += 8;
    cpu.a[0] = guest_rl(st(TARGET));
    cpu.z = !(guest_rw(cpu.a[0] + F_FLAGS) & FL_ERROR);
}
// Copies the digits generated low first at the scratch (down to A0) behind A2.
inline void copy_back_byte(uint32_t& from) { guest_wb(cpu.a[2]++, guest_rb(--from)); }
}  // namespace

// printf: D0 format, D1 first variable argument (kept in its saved slot), the rest stacked.
#define PRINTF_LABELS(X) \
    X(start, 0x117f80) X(after_check, 0x117f8e) X(call, 0x117f98) X(after_engine, 0x117fae) X(error, 0x117fbe) \
    X(exit, 0x117fc0)
BZ_ROUTINE(printf, "printf", PRINTF_LABELS) {
    BZ_ENTRY(PRINTF_LABELS);
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l d0-d1/d4/a0,-(a7) ; move.l #-76,d0 ; bsr _stkchec
    bz::open_frame(0, ENTRY_SAVES);
    cpu.d[0] = alu_logic<32>(uint32_t(-76));
    BZ_CALL(_stkchec, STKCHEC, after_check);
    BZ_LABEL(after_check, 2);  // lea stdout(a6),a0 ; move.l a0,target(a6)
    cpu.a[0] = st(STDOUT);
    guest_wl(st(TARGET), alu_logic<32>(cpu.a[0]));
    // pea 8(a5) ; pea -12(a5) ; move.l -16(a5),d1 ; move.l #_pf_put_file,d0 ; bsr format_engine
    BZ_LABEL(call, 5);
    engine_args(cpu.a[5] - 12, -16, PUT_FILE);
    BZ_CALL(format_engine, FORMAT_ENGINE, after_engine);
    BZ_LABEL(after_engine, 4);  // addq.l #8,a7 ; movea.l target(a6),a0 ; btst #5,13(a0) ; beq.s exit
    test_target_error();
    if (cc_eq()) goto exit;
    BZ_LABEL(error, 1);  // moveq #-1,d0
    cpu.d[0] = alu_logic<32>(0xffffffff);
    BZ_LABEL(exit, 4);  // addq.l #4,a7 ; movem.l (a7)+,d1/d4/a0 ; unlk a5 ; rts
    leave_keeping_d0(ENTRY_SAVES);
    BZ_RTS();
}

// fprintf: D0 stream record, D1 format, the variable arguments stacked.
#define FPRINTF_LABELS(X) \
    X(start, 0x117fcc) X(after_check, 0x117fda) X(call, 0x117fe0) X(after_engine, 0x117ff4) X(error, 0x118004) \
    X(exit, 0x118006)
BZ_ROUTINE(fprintf, "fprintf", FPRINTF_LABELS) {
    BZ_ENTRY(FPRINTF_LABELS);
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l d0-d1/d4/a0,-(a7) ; move.l #-76,d0 ; bsr _stkchec
    bz::open_frame(0, ENTRY_SAVES);
    cpu.d[0] = alu_logic<32>(uint32_t(-76));
    BZ_CALL(_stkchec, STKCHEC, after_check);
    BZ_LABEL(after_check, 1);  // move.l -16(a5),target(a6)
    guest_wl(st(TARGET), alu_logic<32>(guest_rl(cpu.a[5] - 16)));
    // pea 8(a5) ; clr.l -(a7) ; move.l -12(a5),d1 ; move.l #_pf_put_file,d0 ; bsr format_engine
    BZ_LABEL(call, 5);
    engine_args(0, -12, PUT_FILE);
    BZ_CALL(format_engine, FORMAT_ENGINE, after_engine);
    BZ_LABEL(after_engine, 4);  // addq.l #8,a7 ; movea.l target(a6),a0 ; btst #5,13(a0) ; beq.s exit
    test_target_error();
    if (cc_eq()) goto exit;
    BZ_LABEL(error, 1);  // moveq #-1,d0
    cpu.d[0] = alu_logic<32>(0xffffffff);
    BZ_LABEL(exit, 4);  // addq.l #4,a7 ; movem.l (a7)+,d1/d4/a0 ; unlk a5 ; rts
    leave_keeping_d0(ENTRY_SAVES);
    BZ_RTS();
}

// sprintf: D0 destination, D1 format, the variable arguments stacked; the text is
// terminated, and the count leaves the terminator out.
#define SPRINTF_LABELS(X) X(start, 0x118012) X(after_check, 0x118020) X(after_engine, 0x118036)
BZ_ROUTINE(sprintf, "sprintf", SPRINTF_LABELS) {
    BZ_ENTRY(SPRINTF_LABELS);
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l d0-d1/d4/a0,-(a7) ; move.l #-76,d0 ; bsr _stkchec
    bz::open_frame(0, ENTRY_SAVES);
    cpu.d[0] = alu_logic<32>(uint32_t(-76));
    BZ_CALL(_stkchec, STKCHEC, after_check);
    // move.l -16(a5),target(a6) ; pea 8(a5) ; clr.l -(a7) ; move.l -12(a5),d1 ;
    // move.l #_pf_put_string,d0 ; bsr format_engine
    BZ_LABEL(after_check, 6);
    guest_wl(st(TARGET), alu_logic<32>(guest_rl(cpu.a[5] - 16)));
    engine_args(0, -12, PUT_STRING);
    BZ_CALL(format_engine, FORMAT_ENGINE, after_engine);
    // addq.l #8,a7 ; movea.l target(a6),a0 ; clr.b (a0) ; addq.l #4,a7 ; movem.l (a7)+,d1/d4/a0 ;
    // unlk a5 ; rts
    BZ_LABEL(after_engine, 7);
    cpu.a[7] += 8;
    cpu.a[0] = guest_rl(st(TARGET));
    guest_wb(cpu.a[0], alu_logic<8>(0));
    leave_keeping_d0(ENTRY_SAVES);
    BZ_RTS();
}

// format_engine: D0 output routine, D1 format, stacked: the single register-argument slot
// (or 0) and the caller's stacked arguments. Returns the number of characters output.
// A2 output routine, A3 format, A4 argument pointer, D4/D7 the pending literal run, D5 the
// format character, D6 the conversion's argument. Locals at A7: +1 the register slot is
// still unused, +2 the conversion routine, +6 the total.
#define FORMAT_ENGINE_LABELS(X) \
    X(start, 0x118050) X(after_check, 0x11805e) X(with_slot, 0x11806e) X(no_slot, 0x118078) X(init, 0x11807c) \
    X(main_loop, 0x118080) X(not_nul, 0x118088) X(literal, 0x11808e) X(run_start, 0x118092) X(extend, 0x118098) \
    X(percent, 0x11809c) X(flush_run, 0x1180a0) X(after_run, 0x1180b6) X(reset, 0x1180bc) \
    X(reset_numbers, 0x1180e8) X(space_flag, 0x1180f6) X(left_flag, 0x1180fe) X(plus_flag, 0x118106) \
    X(zero_flag, 0x11810e) X(alt_flag, 0x118116) X(flags_next, 0x11811e) X(flags_range, 0x118124) \
    X(flag_switch, 0x118132) X(flags_end, 0x11815e) X(width_star, 0x118164) X(width_switch, 0x11816e) \
    X(width_next, 0x118176) X(width_digits, 0x11817e) X(width_digit, 0x118188) X(after_width_mul, 0x118190) \
    X(prec_test, 0x1181a4) X(prec_dot, 0x1181aa) X(prec_star_test, 0x1181b6) X(prec_star, 0x1181bc) \
    X(prec_switch, 0x1181ce) X(prec_next, 0x1181d6) X(prec_digits, 0x1181de) X(prec_digit, 0x1181e8) \
    X(after_prec_mul, 0x1181f0) X(mod_store, 0x118204) X(modifier, 0x118210) X(mod_h, 0x118216) \
    X(mod_l, 0x11821c) X(case_test, 0x118222) X(upper, 0x11822e) X(after_lower, 0x11823a) X(lookup, 0x11823c) \
    X(lookup_z, 0x118242) X(lookup_entry, 0x118248) X(literal_conv, 0x11826a) X(literal_nul, 0x118270) \
    X(literal_routine, 0x118272) X(double_mode, 0x11828c) X(double_switch, 0x118292) X(double_take, 0x11829c) \
    X(count_mode, 0x1182a4) X(value_mode, 0x1182aa) X(pointer_mode, 0x1182ae) X(fetch_step, 0x1182b0) \
    X(fetch_switch, 0x1182b8) X(call_conv, 0x1182c0) X(after_conv, 0x1182c8) X(which_out, 0x1182ca) \
    X(string_out, 0x1182d2) X(buffer_out, 0x1182d6) X(mode_test, 0x1182fa) X(mode_test_s, 0x118302) \
    X(mode_switch, 0x11830a) X(call_out, 0x11831a) X(after_out, 0x11831c) X(end, 0x118322) \
    X(end_flush, 0x118326) X(after_end_flush, 0x11833c) X(finish, 0x118340) X(exit, 0x118348)
BZ_ROUTINE(format_engine, "format_engine", FORMAT_ENGINE_LABELS) {
    BZ_ENTRY(FORMAT_ENGINE_LABELS);
    static constexpr uint16_t SAVES = 0x1df3;  // d0-d1/d4-d7/a0/a2-a4
    // link a5,#0 ; movem.l d0-d1/d4-d7/a0/a2-a4,-(a7) ; move.l #-78,d0 ; bsr _stkchec
    BZ_LABEL(start, 4);
    bz::open_frame(0, SAVES);
    cpu.d[0] = alu_logic<32>(uint32_t(-78));
    BZ_CALL(_stkchec, STKCHEC, after_check);
    // movea.l (a7),a2 ; movea.l d1,a3 ; lea -10(a7),a7 ; clr.b 1(a7) ; move.l 8(a5),d0 ; beq.s no_slot
    BZ_LABEL(after_check, 6);
    cpu.a[2] = guest_rl(cpu.a[7]);
    cpu.a[3] = cpu.d[1];
    cpu.a[7] -= 10;
    guest_wb(cpu.a[7] + 1, 0);
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[5] + 8));
    if (cc_eq()) goto no_slot;
    BZ_LABEL(with_slot, 3);  // move.b #1,1(a7) ; movea.l d0,a4 ; bra.s init
    guest_wb(cpu.a[7] + 1, alu_logic<8>(1));
    cpu.a[4] = cpu.d[0];
    goto init;
    BZ_LABEL(no_slot, 1);  // movea.l 12(a5),a4
    cpu.a[4] = guest_rl(cpu.a[5] + 12);
    BZ_LABEL(init, 2);  // moveq #0,d4 ; clr.l 6(a7)
    cpu.d[4] = alu_logic<32>(0);
    guest_wl(cpu.a[7] + 6, 0);
    BZ_LABEL(main_loop, 4);  // move.b (a3)+,d5 ; ext.w d5 ; ext.l d5 ; beq.w end
    next_format_char();
    if (cc_eq()) goto end;
    BZ_LABEL(not_nul, 2);  // cmpi.l #'%',d5 ; beq.s percent
    alu_cmp<32>(cpu.d[5], '%');
    if (cc_eq()) goto percent;
    BZ_LABEL(literal, 2);  // tst.l d4 ; bne.s extend
    alu_tst<32>(cpu.d[4]);
    if (cc_ne()) goto extend;
    BZ_LABEL(run_start, 2);  // lea -1(a3),a0 ; move.l a0,d7
    cpu.a[0] = cpu.a[3] - 1;
    cpu.d[7] = alu_logic<32>(cpu.a[0]);
    BZ_LABEL(extend, 2);  // addq.l #1,d4 ; bra.s main_loop
    cpu.d[4] = alu_add<32>(cpu.d[4], 1);
    BZ_LOOP(main_loop);
    BZ_LABEL(percent, 2);  // tst.l d4 ; ble.s reset
    alu_tst<32>(cpu.d[4]);
    if (cc_le()) goto reset;
    // clr.b left(a6) ; clr.l prec(a6) ; clr.l width(a6) ; move.l d7,d0 ; move.l d4,d1 ; jsr (a2)
    BZ_LABEL(flush_run, 6);
    guest_wb(st(LEFT), 0);
    guest_wl(st(PREC), 0);
    guest_wl(st(WIDTH), 0);
    cpu.d[0] = cpu.d[7];
    cpu.d[1] = alu_logic<32>(cpu.d[4]);
    BZ_CALL_INDIRECT(cpu.a[2], after_run);
    BZ_LABEL(after_run, 2);  // add.l d0,6(a7) ; moveq #0,d4
    guest_wl(cpu.a[7] + 6, alu_add<32>(guest_rl(cpu.a[7] + 6), cpu.d[0]));
    cpu.d[4] = alu_logic<32>(0);
    // clr.b alt(a6) ; clr.b left(a6) ; clr.b upper(a6) ; clr.b hasprec(a6) ; clr.b plus(a6) ;
    // clr.b space(a6) ; move.b #' ',pad(a6) ; move.b #' ',mod(a6)
    BZ_LABEL(reset, 8);
    for (uint32_t o : {ALT, LEFT, UPPER, HASPREC, PLUS, SPACE}) guest_wb(st(o), 0);
    guest_wb(st(PAD), ' ');
    guest_wb(st(MOD), ' ');
    BZ_LABEL(reset_numbers, 3);  // clr.l prec(a6) ; clr.l width(a6) ; bra.s flags_next
    guest_wl(st(PREC), 0);
    guest_wl(st(WIDTH), alu_logic<32>(0));
    goto flags_next;
    BZ_LABEL(space_flag, 2);  // move.b #1,space(a6) ; bra.s flags_next
    guest_wb(st(SPACE), alu_logic<8>(1));
    goto flags_next;
    BZ_LABEL(left_flag, 2);  // move.b #1,left(a6) ; bra.s flags_next
    guest_wb(st(LEFT), alu_logic<8>(1));
    goto flags_next;
    BZ_LABEL(plus_flag, 2);  // move.b #1,plus(a6) ; bra.s flags_next
    guest_wb(st(PLUS), alu_logic<8>(1));
    goto flags_next;
    BZ_LABEL(zero_flag, 2);  // move.b #'0',pad(a6) ; bra.s flags_next
    guest_wb(st(PAD), alu_logic<8>('0'));
    goto flags_next;
    BZ_LABEL(alt_flag, 1);  // move.b #1,alt(a6)
    guest_wb(st(ALT), alu_logic<8>(1));
    BZ_LABEL(flags_next, 3);  // move.b (a3)+,d5 ; ext.w d5 ; ext.l d5
    next_format_char();
    BZ_LABEL(flags_range, 4);  // move.l d5,d0 ; subi.l #$20,d0 ; cmpi.l #16,d0 ; bhi.s flags_end
    cpu.d[0] = alu_sub<32>(cpu.d[5], 0x20);
    alu_cmp<32>(cpu.d[0], 16);
    if (cc_hi()) goto flags_end;
    BZ_LABEL(flag_switch, 3);  // add.l d0,d0 ; move.w 8(pc,d0.l),d0 ; jmp 4(pc,d0.w)
    cpu.d[0] = alu_add<32>(cpu.d[0], cpu.d[0]);
    BZ_JUMP(bz::switch_target(FLAG_TABLE, cpu.d[0] >> 1));
    BZ_LABEL(flags_end, 2);  // cmpi.l #'*',d5 ; bne.s width_digits
    alu_cmp<32>(cpu.d[5], '*');
    if (cc_ne()) goto width_digits;
    BZ_LABEL(width_star, 3);  // move.l (a4)+,width(a6) ; tst.b 1(a7) ; beq.s width_next
    take_star_argument(WIDTH);
    test_register_slot();
    if (cc_eq()) goto width_next;
    BZ_LABEL(width_switch, 2);  // movea.l 12(a5),a4 ; clr.b 1(a7)
    leave_register_slot();
    BZ_LABEL(width_next, 4);  // move.b (a3)+,d5 ; ext.w d5 ; ext.l d5 ; bra.s prec_test
    next_format_char();
    goto prec_test;
    BZ_LABEL(width_digits, 3);  // lea ctype(a6),a0 ; btst #3,0(a0,d5.l) ; beq.s prec_test
    class_test(libc::CT_DIGIT);
    if (cc_eq()) goto prec_test;
    BZ_LABEL(width_digit, 3);  // move.l width(a6),d0 ; moveq #10,d1 ; bsr _T$LMul
    field_times_ten(WIDTH);
    BZ_CALL(_T$LMul, LMUL, after_width_mul);
    // add.l d5,d0 ; subi.l #'0',d0 ; move.l d0,width(a6) ; move.b (a3)+,d5 ; ext.w d5 ; ext.l d5 ;
    // bra.s width_digits
    BZ_LABEL(after_width_mul, 7);
    add_field_digit(WIDTH);
    BZ_LOOP(width_digits);
    BZ_LABEL(prec_test, 2);  // cmpi.l #'.',d5 ; bne.s modifier
    alu_cmp<32>(cpu.d[5], '.');
    if (cc_ne()) goto modifier;
    BZ_LABEL(prec_dot, 4);  // move.b #1,hasprec(a6) ; move.b (a3)+,d5 ; ext.w d5 ; ext.l d5
    guest_wb(st(HASPREC), alu_logic<8>(1));
    next_format_char();
    BZ_LABEL(prec_star_test, 2);  // cmpi.l #'*',d5 ; bne.s prec_digits
    alu_cmp<32>(cpu.d[5], '*');
    if (cc_ne()) goto prec_digits;
    // move.l (a4)+,prec(a6) ; spl hasprec(a6) ; neg.b hasprec(a6) ; tst.b 1(a7) ; beq.s prec_next
    // A negative precision is no precision, as in C (the floating conversions took it as a
    // count of digits and wrote before or far past the text buffer): a mend of the guest's code.
    BZ_LABEL(prec_star, 5);
    take_star_argument(PREC);
    guest_wb(st(HASPREC), cc_pl() ? 0xff : 0);
    guest_wb(st(HASPREC), alu_neg<8>(guest_rb(st(HASPREC))));
    test_register_slot();
    if (cc_eq()) goto prec_next;
    BZ_LABEL(prec_switch, 2);  // movea.l 12(a5),a4 ; clr.b 1(a7)
    leave_register_slot();
    BZ_LABEL(prec_next, 4);  // move.b (a3)+,d5 ; ext.w d5 ; ext.l d5 ; bra.s modifier
    next_format_char();
    goto modifier;
    BZ_LABEL(prec_digits, 3);  // lea ctype(a6),a0 ; btst #3,0(a0,d5.l) ; beq.s modifier
    class_test(libc::CT_DIGIT);
    if (cc_eq()) goto modifier;
    BZ_LABEL(prec_digit, 3);  // move.l prec(a6),d0 ; moveq #10,d1 ; bsr _T$LMul
    field_times_ten(PREC);
    BZ_CALL(_T$LMul, LMUL, after_prec_mul);
    // add.l d5,d0 ; subi.l #'0',d0 ; move.l d0,prec(a6) ; move.b (a3)+,d5 ; ext.w d5 ; ext.l d5 ;
    // bra.s prec_digits
    BZ_LABEL(after_prec_mul, 7);
    add_field_digit(PREC);
    BZ_LOOP(prec_digits);
    BZ_LABEL(mod_store, 5);  // move.b d5,mod(a6) ; move.b (a3)+,d5 ; ext.w d5 ; ext.l d5 ; bra.s case_test
    guest_wb(st(MOD), alu_logic<8>(cpu.d[5]));
    next_format_char();
    goto case_test;
    BZ_LABEL(modifier, 2);  // cmpi.l #'L',d5 ; beq.s mod_store
    alu_cmp<32>(cpu.d[5], 'L');
    if (cc_eq()) BZ_LOOP(mod_store);
    BZ_LABEL(mod_h, 2);  // cmpi.l #'h',d5 ; beq.s mod_store
    alu_cmp<32>(cpu.d[5], 'h');
    if (cc_eq()) BZ_LOOP(mod_store);
    BZ_LABEL(mod_l, 2);  // cmpi.l #'l',d5 ; beq.s mod_store
    alu_cmp<32>(cpu.d[5], 'l');
    if (cc_eq()) BZ_LOOP(mod_store);
    BZ_LABEL(case_test, 3);  // lea ctype(a6),a0 ; btst #1,0(a0,d5.l) ; beq.s lookup
    class_test(libc::CT_UPPER);
    if (cc_eq()) goto lookup;
    BZ_LABEL(upper, 3);  // move.b #1,upper(a6) ; move.l d5,d0 ; bsr tolower
    guest_wb(st(UPPER), alu_logic<8>(1));
    cpu.d[0] = alu_logic<32>(cpu.d[5]);
    BZ_CALL(tolower, TOLOWER, after_lower);
    BZ_LABEL(after_lower, 1);  // move.l d0,d5
    cpu.d[5] = alu_logic<32>(cpu.d[0]);
    BZ_LABEL(lookup, 2);  // cmpi.l #'a',d5 ; blt.s literal_conv
    alu_cmp<32>(cpu.d[5], 'a');
    if (cc_lt()) goto literal_conv;
    BZ_LABEL(lookup_z, 2);  // cmpi.l #'z',d5 ; bgt.s literal_conv
    alu_cmp<32>(cpu.d[5], 'z');
    if (cc_gt()) goto literal_conv;
    // move.l d5,d0 ; subi.l #'a',d0 ; moveq #2,d1 ; lsl.l d1,d0 ; lea convtab(a6),a0 ;
    // move.l 0(a0,d0.l),2(a7) ; bne.w mode_test
    BZ_LABEL(lookup_entry, 7);
    cpu.d[0] = alu_sub<32>(cpu.d[5], 'a');
    cpu.d[1] = alu_logic<32>(2);
    cpu.d[0] = op_lsl_l(cpu.d[0], cpu.d[1] & 63);
    cpu.a[0] = st(CONV_TABLE);
    guest_wl(cpu.a[7] + 2, alu_logic<32>(guest_rl(cpu.a[0] + cpu.d[0])));
    if (cc_ne()) goto mode_test;
    BZ_LABEL(literal_conv, 2);  // move.l d5,lit(a6) ; bne.s literal_routine
    guest_wl(st(LIT), alu_logic<32>(cpu.d[5]));
    if (cc_ne()) goto literal_routine;
    BZ_LABEL(literal_nul, 1);  // subq.l #1,a3
    cpu.a[3] -= 1;
    // move.l #_pf_conv_c,2(a7) ; lea lit(a6),a0 ; move.l a0,d6 ; bra.s call_conv
    BZ_LABEL(literal_routine, 4);
    guest_wl(cpu.a[7] + 2, alu_logic<32>(CONV_C));
    cpu.a[0] = st(LIT);
    cpu.d[6] = alu_logic<32>(cpu.a[0]);
    goto call_conv;
    BZ_LABEL(double_mode, 2);  // tst.b 1(a7) ; beq.s double_take
    alu_tst<8>(guest_rb(cpu.a[7] + 1));
    if (cc_eq()) goto double_take;
    BZ_LABEL(double_switch, 2);  // movea.l 12(a5),a4 ; clr.b 1(a7)
    leave_register_slot();
    BZ_LABEL(double_take, 3);  // move.l a4,d6 ; addq.l #8,a4 ; bra.s call_conv
    cpu.d[6] = alu_logic<32>(cpu.a[4]);
    cpu.a[4] += 8;
    goto call_conv;
    BZ_LABEL(count_mode, 3);  // move.l a7,d6 ; addq.l #6,d6 ; bra.s call_conv
    cpu.d[6] = alu_add<32>(cpu.a[7], 6);
    goto call_conv;
    BZ_LABEL(value_mode, 2);  // move.l (a4),d6 ; bra.s fetch_step
    cpu.d[6] = alu_logic<32>(guest_rl(cpu.a[4]));
    goto fetch_step;
    BZ_LABEL(pointer_mode, 1);  // move.l a4,d6
    cpu.d[6] = alu_logic<32>(cpu.a[4]);
    BZ_LABEL(fetch_step, 3);  // addq.l #4,a4 ; tst.b 1(a7) ; beq.s call_conv
    cpu.a[4] += 4;
    alu_tst<8>(guest_rb(cpu.a[7] + 1));
    if (cc_eq()) goto call_conv;
    BZ_LABEL(fetch_switch, 2);  // movea.l 12(a5),a4 ; clr.b 1(a7)
    leave_register_slot();
    BZ_LABEL(call_conv, 3);  // move.l d6,d0 ; movea.l 2(a7),a0 ; jsr (a0)
    cpu.d[0] = alu_logic<32>(cpu.d[6]);
    cpu.a[0] = guest_rl(cpu.a[7] + 2);
    BZ_CALL_INDIRECT(cpu.a[0], after_conv);
    BZ_LABEL(after_conv, 1);  // move.l d0,d1
    cpu.d[1] = alu_logic<32>(cpu.d[0]);
    BZ_LABEL(which_out, 2);  // cmpi.l #'s',d5 ; bne.s buffer_out
    alu_cmp<32>(cpu.d[5], 's');
    if (cc_ne()) goto buffer_out;
    BZ_LABEL(string_out, 2);  // move.l d6,d0 ; bra.s call_out
    cpu.d[0] = alu_logic<32>(cpu.d[6]);
    goto call_out;
    BZ_LABEL(buffer_out, 3);  // lea buf(a6),a0 ; move.l a0,d0 ; bra.s call_out
    cpu.a[0] = st(BUF);
    cpu.d[0] = alu_logic<32>(cpu.a[0]);
    goto call_out;
    BZ_LABEL(mode_test, 2);  // cmpi.l #'e',d5 ; blt.s pointer_mode
    alu_cmp<32>(cpu.d[5], 'e');
    if (cc_lt()) BZ_LOOP(pointer_mode);
    BZ_LABEL(mode_test_s, 2);  // cmpi.l #'s',d5 ; bgt.s pointer_mode
    alu_cmp<32>(cpu.d[5], 's');
    if (cc_gt()) BZ_LOOP(pointer_mode);
    // move.l d5,d0 ; subi.l #'e',d0 ; add.l d0,d0 ; move.w table(pc,d0.l),d0 ; jmp table(pc,d0.w)
    BZ_LABEL(mode_switch, 5);
    cpu.d[0] = alu_sub<32>(cpu.d[5], 'e');
    cpu.d[0] = alu_add<32>(cpu.d[0], cpu.d[0]);
    BZ_JUMP(bz::switch_target(MODE_TABLE, cpu.d[0] >> 1));
    BZ_LABEL(call_out, 1);  // jsr (a2)
    BZ_CALL_INDIRECT(cpu.a[2], after_out);
    BZ_LABEL(after_out, 2);  // add.l d0,6(a7) ; bra.w main_loop
    guest_wl(cpu.a[7] + 6, alu_add<32>(guest_rl(cpu.a[7] + 6), cpu.d[0]));
    BZ_LOOP(main_loop);
    BZ_LABEL(end, 2);  // tst.l d4 ; ble.s finish
    alu_tst<32>(cpu.d[4]);
    if (cc_le()) goto finish;
    // clr.b left(a6) ; clr.l prec(a6) ; clr.l width(a6) ; move.l d7,d0 ; move.l d4,d1 ; jsr (a2)
    BZ_LABEL(end_flush, 6);
    guest_wb(st(LEFT), 0);
    guest_wl(st(PREC), 0);
    guest_wl(st(WIDTH), 0);
    cpu.d[0] = cpu.d[7];
    cpu.d[1] = alu_logic<32>(cpu.d[4]);
    BZ_CALL_INDIRECT(cpu.a[2], after_end_flush);
    BZ_LABEL(after_end_flush, 1);  // add.l d0,6(a7)
    guest_wl(cpu.a[7] + 6, alu_add<32>(guest_rl(cpu.a[7] + 6), cpu.d[0]));
    BZ_LABEL(finish, 2);  // move.l 6(a7),d0 ; lea 10(a7),a7
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[7] + 6));
    cpu.a[7] += 10;
    BZ_LABEL(exit, 4);  // addq.l #4,a7 ; movem.l (a7)+,d1/d4-d7/a0/a2-a4 ; unlk a5 ; rts
    leave_keeping_d0(SAVES);
    BZ_RTS();
}

// _pf_put_file: D0 text, D1 length. Pads to the field width and writes to the stream in the
// target static; returns the characters output. The pad characters are built in the text
// buffer (behind the text when the text is there) and written in pieces that fit it.
#define PF_PUT_FILE_LABELS(X) \
    X(start, 0x118354) X(after_check, 0x118362) X(has_pad, 0x118374) X(behind, 0x11837e) X(room, 0x118380) \
    X(no_room, 0x11838a) X(fill_prep, 0x118390) X(fill_clamp, 0x118398) X(fill_loop, 0x11839c) \
    X(fill_test, 0x1183a0) X(order, 0x1183a4) X(pad_loop, 0x1183ae) X(pad_chunk, 0x1183b2) X(pad_clamp, 0x1183b8) \
    X(pad_write, 0x1183ba) X(after_pad, 0x1183c6) X(text_or_done, 0x1183cc) X(text, 0x1183d2) \
    X(after_text, 0x1183e0) X(done, 0x1183e8)
BZ_ROUTINE(_pf_put_file, "_pf_put_file", PF_PUT_FILE_LABELS) {
    // a2 text, d4 length, d5 pad characters still to write, d6 result, a3 pad characters,
    // d7 how many of them lie there, a4 the stream.
    BZ_ENTRY(PF_PUT_FILE_LABELS);
    static constexpr uint16_t SAVES = 0x1df3;
    // link a5,#0 ; movem.l d0-d1/d4-d7/a0/a2-a4,-(a7) ; move.l #-76,d0 ; bsr _stkchec
    BZ_LABEL(start, 4);
    bz::open_frame(0, SAVES);
    cpu.d[0] = alu_logic<32>(uint32_t(-76));
    BZ_CALL(_stkchec, STKCHEC, after_check);
    // movea.l (a7),a2 ; move.l d1,d4 ; movea.l target(a6),a4 ; move.l d4,d6 ; move.l width(a6),d5 ;
    // sub.l d4,d5 ; ble.s order
    BZ_LABEL(after_check, 7);
    cpu.a[2] = guest_rl(cpu.a[7]);
    cpu.d[4] = cpu.d[1];
    cpu.a[4] = guest_rl(st(TARGET));
    cpu.d[6] = cpu.d[4];
    cpu.d[5] = alu_sub<32>(guest_rl(st(WIDTH)), cpu.d[4]);
    if (cc_le()) goto order;
    BZ_LABEL(has_pad, 4);  // add.l d5,d6 ; lea buf(a6),a3 ; cmpa.l a2,a3 ; bne.s room: D6 the width
    cpu.d[6] = alu_add<32>(cpu.d[6], cpu.d[5]);
    cpu.a[3] = st(BUF);
    alu_cmp<32>(cpu.a[3], cpu.a[2]);
    if (cc_ne()) goto room;
    BZ_LABEL(behind, 1);  // adda.l d4,a3: A3 was the text's start
    cpu.a[3] += cpu.d[4];
    BZ_LABEL(room, 4);  // lea buf+512(a6),a0 ; move.l a0,d7 ; sub.l a3,d7 ; bgt.s fill_prep
    cpu.a[0] = st(BUF + BUF_SIZE);
    cpu.d[7] = alu_sub<32>(cpu.a[0], cpu.a[3]);
    if (cc_gt()) goto fill_prep;
    BZ_LABEL(no_room, 2);  // lea pad(a6),a3 ; moveq #1,d7 (the pad static holds the character)
    cpu.a[3] = st(PAD);
    cpu.d[7] = alu_logic<32>(1);
    BZ_LABEL(fill_prep, 4);  // movea.l a3,a0 ; move.l d7,d0 ; cmp.l d5,d0 ; ble.s fill_test
    cpu.a[0] = cpu.a[3];
    cpu.d[0] = cpu.d[7];
    alu_cmp<32>(cpu.d[0], cpu.d[5]);
    if (cc_le()) goto fill_test;
    BZ_LABEL(fill_clamp, 2);  // move.l d5,d0 ; bra.s fill_test
    cpu.d[0] = alu_logic<32>(cpu.d[5]);
    goto fill_test;
    BZ_LABEL(fill_loop, 1);  // move.b pad(a6),(a0)+
    guest_wb(cpu.a[0]++, alu_logic<8>(guest_rb(st(PAD))));
    BZ_LABEL(fill_test, 2);  // subq.l #1,d0 ; bge.s fill_loop
    cpu.d[0] = alu_sub<32>(cpu.d[0], 1);
    if (cc_ge()) BZ_LOOP(fill_loop);
    // move.l d6,d5 ; sub.l d4,d5 ; tst.b left(a6) ; bne.s text
    // The pad count again from the result, 0 when the first test found nothing to pad: the
    // count may have wrapped there (a width of -2^31 less the length is positive), and the
    // guest's code wrote that many pad characters from wherever A3 pointed, before or behind
    // the text. Taking it again is a mend of it.
    BZ_LABEL(order, 4);
    cpu.d[5] = alu_logic<32>(cpu.d[6]);
    cpu.d[5] = alu_sub<32>(cpu.d[5], cpu.d[4]);
    alu_tst<8>(guest_rb(st(LEFT)));
    if (cc_ne()) goto text;
    BZ_LABEL(pad_loop, 2);  // tst.l d5 ; ble.s text_or_done
    alu_tst<32>(cpu.d[5]);
    if (cc_le()) goto text_or_done;
    BZ_LABEL(pad_chunk, 3);  // move.l d5,d1 ; cmp.l d7,d1 ; ble.s pad_write
    cpu.d[1] = alu_logic<32>(cpu.d[5]);
    alu_cmp<32>(cpu.d[1], cpu.d[7]);
    if (cc_le()) goto pad_write;
    BZ_LABEL(pad_clamp, 1);  // move.l d7,d1
    cpu.d[1] = alu_logic<32>(cpu.d[7]);
    BZ_LABEL(pad_write, 4);  // move.l a4,-(a7) ; pea 1.w ; move.l a3,d0 ; bsr fwrite
    guest_push32(cpu.a[4]);
    guest_push32(1);
    cpu.d[0] = cpu.a[3];
    BZ_CALL(fwrite, FWRITE, after_pad);
    BZ_LABEL(after_pad, 3);  // addq.l #8,a7 ; sub.l d1,d5 ; bra.s pad_loop
    cpu.a[7] += 8;
    cpu.d[5] = alu_sub<32>(cpu.d[5], cpu.d[1]);
    BZ_LOOP(pad_loop);
    BZ_LABEL(text_or_done, 2);  // tst.b left(a6) ; bne.s done
    alu_tst<8>(guest_rb(st(LEFT)));
    if (cc_ne()) goto done;
    BZ_LABEL(text, 5);  // move.l a4,-(a7) ; pea 1.w ; move.l d4,d1 ; move.l a2,d0 ; bsr fwrite
    guest_push32(cpu.a[4]);
    guest_push32(1);
    cpu.d[1] = alu_logic<32>(cpu.d[4]);
    cpu.d[0] = cpu.a[2];
    BZ_CALL(fwrite, FWRITE, after_text);
    BZ_LABEL(after_text, 3);  // addq.l #8,a7 ; tst.b left(a6) ; bne.s pad_loop
    cpu.a[7] += 8;
    alu_tst<8>(guest_rb(st(LEFT)));
    if (cc_ne()) BZ_LOOP(pad_loop);
    BZ_LABEL(done, 5);  // move.l d6,d0 ; addq.l #4,a7 ; movem.l (a7)+,d1/d4-d7/a0/a2-a4 ; unlk a5 ; rts
    cpu.d[0] = alu_logic<32>(cpu.d[6]);
    leave_keeping_d0(SAVES);
    BZ_RTS();
}

// _pf_put_string: D0 text, D1 length. Pads and copies to the position in the target static
// and advances it; writes no terminator.
#define PF_PUT_STRING_LABELS(X) \
    X(start, 0x1183f4) X(after_check, 0x118402) X(has_pad, 0x118416) X(pad_before, 0x118420) \
    X(pad_before_loop, 0x118424) X(pad_before_test, 0x118428) X(copy, 0x11842c) X(copy_loop, 0x118430) \
    X(copy_test, 0x118432) X(after_copy, 0x118436) X(left_pad, 0x11843c) X(pad_after, 0x118440) \
    X(pad_after_loop, 0x118444) X(pad_after_test, 0x118448) X(store, 0x11844c) X(exit, 0x118454)
BZ_ROUTINE(_pf_put_string, "_pf_put_string", PF_PUT_STRING_LABELS) {
    // a2 text, a3 destination, d4 length, d5 pad count, d6 result.
    BZ_ENTRY(PF_PUT_STRING_LABELS);
    static constexpr uint16_t SAVES = 0x1df3;
    // link a5,#0 ; movem.l d0-d1/d4-d7/a0/a2-a4,-(a7) ; move.l #-68,d0 ; bsr _stkchec
    BZ_LABEL(start, 4);
    bz::open_frame(0, SAVES);
    cpu.d[0] = alu_logic<32>(uint32_t(-68));
    BZ_CALL(_stkchec, STKCHEC, after_check);
    // movea.l (a7),a2 ; move.l 4(a7),d4 ; movea.l target(a6),a3 ; move.l d4,d6 ; move.l width(a6),d5 ;
    // sub.l d4,d5 ; ble.s copy
    BZ_LABEL(after_check, 7);
    cpu.a[2] = guest_rl(cpu.a[7]);
    cpu.d[4] = guest_rl(cpu.a[7] + 4);
    cpu.a[3] = guest_rl(st(TARGET));
    cpu.d[6] = cpu.d[4];
    cpu.d[5] = alu_sub<32>(guest_rl(st(WIDTH)), cpu.d[4]);
    if (cc_le()) goto copy;
    BZ_LABEL(has_pad, 3);  // move.l width(a6),d6 ; tst.b left(a6) ; bne.s copy
    cpu.d[6] = guest_rl(st(WIDTH));
    alu_tst<8>(guest_rb(st(LEFT)));
    if (cc_ne()) goto copy;
    BZ_LABEL(pad_before, 2);  // move.l d5,d0 ; bra.s pad_before_test
    cpu.d[0] = alu_logic<32>(cpu.d[5]);
    goto pad_before_test;
    BZ_LABEL(pad_before_loop, 1);  // move.b pad(a6),(a3)+
    guest_wb(cpu.a[3]++, alu_logic<8>(guest_rb(st(PAD))));
    BZ_LABEL(pad_before_test, 2);  // subq.l #1,d0 ; bge.s pad_before_loop
    cpu.d[0] = alu_sub<32>(cpu.d[0], 1);
    if (cc_ge()) BZ_LOOP(pad_before_loop);
    BZ_LABEL(copy, 2);  // move.l d4,d0 ; bra.s copy_test
    cpu.d[0] = alu_logic<32>(cpu.d[4]);
    goto copy_test;
    BZ_LABEL(copy_loop, 1);  // move.b (a2)+,(a3)+
    guest_wb(cpu.a[3]++, alu_logic<8>(guest_rb(cpu.a[2]++)));
    BZ_LABEL(copy_test, 2);  // subq.l #1,d0 ; bge.s copy_loop
    cpu.d[0] = alu_sub<32>(cpu.d[0], 1);
    if (cc_ge()) BZ_LOOP(copy_loop);
    BZ_LABEL(after_copy, 2);  // tst.b left(a6) ; beq.s store
    alu_tst<8>(guest_rb(st(LEFT)));
    if (cc_eq()) goto store;
    // cmp.l d4,d6 ; beq.s store
    // The result is the length itself when the first test found nothing to pad. The count may
    // have wrapped there (a width of -2^31 less the length is positive); the guest's code tested
    // its sign alone here and padded about 2^31 bytes behind the text. The test is a mend of it.
    BZ_LABEL(left_pad, 2);
    alu_cmp<32>(cpu.d[6], cpu.d[4]);
    if (cc_eq()) goto store;
    BZ_LABEL(pad_after, 2);  // move.l d5,d0 ; bra.s pad_after_test
    cpu.d[0] = alu_logic<32>(cpu.d[5]);
    goto pad_after_test;
    BZ_LABEL(pad_after_loop, 1);  // move.b pad(a6),(a3)+
    guest_wb(cpu.a[3]++, alu_logic<8>(guest_rb(st(PAD))));
    BZ_LABEL(pad_after_test, 2);  // subq.l #1,d0 ; bge.s pad_after_loop
    cpu.d[0] = alu_sub<32>(cpu.d[0], 1);
    if (cc_ge()) BZ_LOOP(pad_after_loop);
    BZ_LABEL(store, 2);  // move.l a3,target(a6) ; move.l d6,d0
    guest_wl(st(TARGET), cpu.a[3]);
    cpu.d[0] = alu_logic<32>(cpu.d[6]);
    BZ_LABEL(exit, 4);  // addq.l #4,a7 ; movem.l (a7)+,d1/d4-d7/a0/a2-a4 ; unlk a5 ; rts
    leave_keeping_d0(SAVES);
    BZ_RTS();
}

// _pf_conv_s: D0 the string; its length, cut to the precision when one was given (a signed
// comparison; a negative one from "*" is no precision, see the engine).
#define PF_CONV_S_LABELS(X) \
    X(start, 0x11846c) X(after_check, 0x11847a) X(after_len, 0x118480) X(cut_test, 0x118486) X(cut, 0x11848e) \
    X(exit, 0x11849a)
BZ_ROUTINE(_pf_conv_s, "_pf_conv_s", PF_CONV_S_LABELS) {
    BZ_ENTRY(PF_CONV_S_LABELS);
    static constexpr uint16_t SAVES = 0x0411;  // d0/d4/a2
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l d0/d4/a2,-(a7) ; move.l #-68,d0 ; bsr _stkchec
    bz::open_frame(0, SAVES);
    cpu.d[0] = alu_logic<32>(uint32_t(-68));
    BZ_CALL(_stkchec, STKCHEC, after_check);
    BZ_LABEL(after_check, 2);  // move.l (a7),d0 ; bsr strlen
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[7]));
    BZ_CALL(strlen, STRLEN, after_len);
    BZ_LABEL(after_len, 2);  // tst.b hasprec(a6) ; beq.s exit
    alu_tst<8>(guest_rb(st(HASPREC)));
    if (cc_eq()) goto exit;
    BZ_LABEL(cut_test, 2);  // cmp.l prec(a6),d0 ; ble.s exit
    alu_cmp<32>(cpu.d[0], guest_rl(st(PREC)));
    if (cc_le()) goto exit;
    // move.l prec(a6),d0 ; spl d4 ; ext.w d4 ; ext.l d4 ; and.l d4,d0
    // A precision whose digits ran past 2^31 is negative: it cuts the text to nothing, as the
    // output routines take no negative length. The guest's code compared unsigned, so such a
    // precision cut nothing; the signed comparison and the floor are a mend of it.
    BZ_LABEL(cut, 5);
    cpu.d[0] = alu_logic<32>(guest_rl(st(PREC)));
    set_byte(cpu.d[4], cc_pl() ? 0xff : 0);
    set_word(cpu.d[4], alu_ext_w(cpu.d[4]));
    cpu.d[4] = alu_ext_l(cpu.d[4]);
    cpu.d[0] = alu_logic<32>(cpu.d[0] & cpu.d[4]);
    BZ_LABEL(exit, 4);  // addq.l #4,a7 ; movem.l (a7)+,d4/a2 ; unlk a5 ; rts
    leave_keeping_d0(SAVES);
    BZ_RTS();
}

// _pf_conv_c: D0 address of the argument; its low byte, length 1.
#define PF_CONV_C_LABELS(X) X(start, 0x1184a4) X(after_check, 0x1184b2)
BZ_ROUTINE(_pf_conv_c, "_pf_conv_c", PF_CONV_C_LABELS) {
    BZ_ENTRY(PF_CONV_C_LABELS);
    static constexpr uint16_t SAVES = 0x0401;  // d0/a2
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l d0/a2,-(a7) ; move.l #-64,d0 ; bsr _stkchec
    bz::open_frame(0, SAVES);
    cpu.d[0] = alu_logic<32>(uint32_t(-64));
    BZ_CALL(_stkchec, STKCHEC, after_check);
    // movea.l (a7),a2 ; move.b 3(a2),buf(a6) ; moveq #1,d0 ; addq.l #4,a7 ; movea.l (a7)+,a2 ;
    // unlk a5 ; rts
    BZ_LABEL(after_check, 7);
    cpu.a[2] = guest_rl(cpu.a[7]);
    guest_wb(st(BUF), alu_logic<8>(guest_rb(cpu.a[2] + 3)));
    cpu.d[0] = alu_logic<32>(1);
    leave_keeping_d0(SAVES);
    BZ_RTS();
}

// _pf_conv_x: D0 address of the argument; hexadecimal digits from the module's two digit
// sets, with the 0x prefix for the alternate form of a value that is not 0.
#define PF_CONV_X_LABELS(X) \
    X(start, 0x1184ca) X(after_check, 0x1184d8) X(alt_test, 0x1184e2) X(prefix, 0x1184e8) \
    X(prefix_upper, 0x1184f2) X(prefix_lower, 0x1184f8) X(digit_set, 0x1184fc) X(upper_set, 0x118502) \
    X(lower_set, 0x11850a) X(generate, 0x118510) X(gen_loop, 0x118514) X(copy, 0x118522) X(copy_loop, 0x118528) \
    X(copy_test, 0x11852a) X(result, 0x11852e) X(exit, 0x118534)
BZ_ROUTINE(_pf_conv_x, "_pf_conv_x", PF_CONV_X_LABELS) {
    // d4 value, a2 write position, a3 digit set, a4 scratch position.
    BZ_ENTRY(PF_CONV_X_LABELS);
    static constexpr uint16_t SAVES = 0x1d11;  // d0/d4/a0/a2-a4
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l d0/d4/a0/a2-a4,-(a7) ; move.l #-64,d0 ; bsr _stkchec
    bz::open_frame(0, SAVES);
    cpu.d[0] = alu_logic<32>(uint32_t(-64));
    BZ_CALL(_stkchec, STKCHEC, after_check);
    BZ_LABEL(after_check, 4);  // movea.l (a7),a0 ; lea buf(a6),a2 ; move.l (a0),d4 ; beq.s digit_set
    cpu.a[0] = guest_rl(cpu.a[7]);
    cpu.a[2] = st(BUF);
    cpu.d[4] = alu_logic<32>(guest_rl(cpu.a[0]));
    if (cc_eq()) goto digit_set;
    BZ_LABEL(alt_test, 2);  // tst.b alt(a6) ; beq.s digit_set
    alu_tst<8>(guest_rb(st(ALT)));
    if (cc_eq()) goto digit_set;
    BZ_LABEL(prefix, 3);  // move.b #'0',(a2)+ ; tst.b upper(a6) ; beq.s prefix_lower
    guest_wb(cpu.a[2]++, '0');
    alu_tst<8>(guest_rb(st(UPPER)));
    if (cc_eq()) goto prefix_lower;
    BZ_LABEL(prefix_upper, 2);  // move.b #'X',(a2)+ ; bra.s digit_set
    guest_wb(cpu.a[2]++, alu_logic<8>('X'));
    goto digit_set;
    BZ_LABEL(prefix_lower, 1);  // move.b #'x',(a2)+
    guest_wb(cpu.a[2]++, alu_logic<8>('x'));
    BZ_LABEL(digit_set, 2);  // tst.b upper(a6) ; beq.s lower_set
    alu_tst<8>(guest_rb(st(UPPER)));
    if (cc_eq()) goto lower_set;
    BZ_LABEL(upper_set, 2);  // lea upper_digits,a3 ; bra.s generate
    cpu.a[3] = UPPER_DIGITS;
    goto generate;
    BZ_LABEL(lower_set, 1);  // lea lower_digits,a3
    cpu.a[3] = LOWER_DIGITS;
    BZ_LABEL(generate, 1);  // lea scratch(a6),a4
    cpu.a[4] = st(SCRATCH);
    // move.l d4,d0 ; andi.l #15,d0 ; move.b 0(a3,d0.l),(a4)+ ; moveq #4,d0 ; lsr.l d0,d4 ; bne.s gen_loop
    BZ_LABEL(gen_loop, 6);
    cpu.d[0] = alu_logic<32>(cpu.d[4] & 15);
    guest_wb(cpu.a[4]++, alu_logic<8>(guest_rb(cpu.a[3] + cpu.d[0])));
    cpu.d[0] = alu_logic<32>(4);
    cpu.d[4] = op_lsr_l(cpu.d[4], cpu.d[0] & 63);
    if (cc_ne()) BZ_LOOP(gen_loop);
    BZ_LABEL(copy, 2);  // lea scratch(a6),a0 ; bra.s copy_test
    cpu.a[0] = st(SCRATCH);
    goto copy_test;
    BZ_LABEL(copy_loop, 1);  // move.b -(a4),(a2)+
    copy_back_byte(cpu.a[4]);
    BZ_LABEL(copy_test, 2);  // cmpa.l a0,a4 ; bhi.s copy_loop
    alu_cmp<32>(cpu.a[4], cpu.a[0]);
    if (cc_hi()) BZ_LOOP(copy_loop);
    BZ_LABEL(result, 3);  // move.l a2,d0 ; lea buf(a6),a0 ; sub.l a0,d0
    cpu.a[0] = st(BUF);
    cpu.d[0] = alu_sub<32>(cpu.a[2], cpu.a[0]);
    BZ_LABEL(exit, 4);  // addq.l #4,a7 ; movem.l (a7)+,d4/a0/a2-a4 ; unlk a5 ; rts
    leave_keeping_d0(SAVES);
    BZ_RTS();
}

// _pf_conv_o: D0 address of the argument; octal digits, a leading 0 for the alternate form
// of a value that is not 0.
#define PF_CONV_O_LABELS(X) \
    X(start, 0x11853e) X(after_check, 0x11854c) X(alt_test, 0x118556) X(prefix, 0x11855c) X(generate, 0x118560) \
    X(gen_loop, 0x118564) X(copy, 0x118574) X(copy_loop, 0x11857a) X(copy_test, 0x11857c) X(result, 0x118580)
BZ_ROUTINE(_pf_conv_o, "_pf_conv_o", PF_CONV_O_LABELS) {
    BZ_ENTRY(PF_CONV_O_LABELS);
    static constexpr uint16_t SAVES = 0x0d11;  // d0/d4/a0/a2-a3
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l d0/d4/a0/a2-a3,-(a7) ; move.l #-64,d0 ; bsr _stkchec
    bz::open_frame(0, SAVES);
    cpu.d[0] = alu_logic<32>(uint32_t(-64));
    BZ_CALL(_stkchec, STKCHEC, after_check);
    BZ_LABEL(after_check, 4);  // movea.l (a7),a0 ; lea buf(a6),a2 ; move.l (a0),d4 ; beq.s generate
    cpu.a[0] = guest_rl(cpu.a[7]);
    cpu.a[2] = st(BUF);
    cpu.d[4] = alu_logic<32>(guest_rl(cpu.a[0]));
    if (cc_eq()) goto generate;
    BZ_LABEL(alt_test, 2);  // tst.b alt(a6) ; beq.s generate
    alu_tst<8>(guest_rb(st(ALT)));
    if (cc_eq()) goto generate;
    BZ_LABEL(prefix, 1);  // move.b #'0',(a2)+
    guest_wb(cpu.a[2]++, alu_logic<8>('0'));
    BZ_LABEL(generate, 1);  // lea scratch(a6),a3
    cpu.a[3] = st(SCRATCH);
    // moveq #7,d0 ; and.l d4,d0 ; addi.b #'0',d0 ; move.b d0,(a3)+ ; moveq #3,d0 ; lsr.l d0,d4 ;
    // bne.s gen_loop
    BZ_LABEL(gen_loop, 7);
    cpu.d[0] = alu_logic<32>(cpu.d[4] & 7) + '0';
    guest_wb(cpu.a[3]++, alu_logic<8>(cpu.d[0]));
    cpu.d[0] = alu_logic<32>(3);
    cpu.d[4] = op_lsr_l(cpu.d[4], cpu.d[0] & 63);
    if (cc_ne()) BZ_LOOP(gen_loop);
    BZ_LABEL(copy, 2);  // lea scratch(a6),a0 ; bra.s copy_test
    cpu.a[0] = st(SCRATCH);
    goto copy_test;
    BZ_LABEL(copy_loop, 1);  // move.b -(a3),(a2)+
    copy_back_byte(cpu.a[3]);
    BZ_LABEL(copy_test, 2);  // cmpa.l a0,a3 ; bhi.s copy_loop
    alu_cmp<32>(cpu.a[3], cpu.a[0]);
    if (cc_hi()) BZ_LOOP(copy_loop);
    // move.l a2,d0 ; lea buf(a6),a0 ; sub.l a0,d0 ; addq.l #4,a7 ; movem.l (a7)+,d4/a0/a2-a3 ;
    // unlk a5 ; rts
    BZ_LABEL(result, 7);
    cpu.a[0] = st(BUF);
    cpu.d[0] = alu_sub<32>(cpu.a[2], cpu.a[0]);
    leave_keeping_d0(SAVES);
    BZ_RTS();
}

// _pf_conv_d and _pf_conv_u: D0 address of the argument; the sign, then the digits.
#define PF_CONV_D_LABELS(X) \
    X(start, 0x118594) X(after_check, 0x1185a2) X(negative, 0x1185ac) X(not_neg, 0x1185b4) X(plus, 0x1185ba) \
    X(space_test, 0x1185c0) X(space, 0x1185c6) X(digits, 0x1185ca) X(exit, 0x1185d2)
BZ_ROUTINE(_pf_conv_d, "_pf_conv_d", PF_CONV_D_LABELS) {
    BZ_ENTRY(PF_CONV_D_LABELS);
    static constexpr uint16_t SAVES = 0x0c13;  // d0-d1/d4/a2-a3
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l d0-d1/d4/a2-a3,-(a7) ; move.l #-68,d0 ; bsr _stkchec
    bz::open_frame(0, SAVES);
    cpu.d[0] = alu_logic<32>(uint32_t(-68));
    BZ_CALL(_stkchec, STKCHEC, after_check);
    BZ_LABEL(after_check, 4);  // movea.l (a7),a3 ; lea buf(a6),a2 ; move.l (a3),d4 ; bpl.s not_neg
    cpu.a[3] = guest_rl(cpu.a[7]);
    cpu.a[2] = st(BUF);
    cpu.d[4] = alu_logic<32>(guest_rl(cpu.a[3]));
    if (cc_pl()) goto not_neg;
    BZ_LABEL(negative, 3);  // move.b #'-',(a2)+ ; neg.l d4 ; bra.s digits
    guest_wb(cpu.a[2]++, '-');
    cpu.d[4] = alu_neg<32>(cpu.d[4]);
    goto digits;
    BZ_LABEL(not_neg, 2);  // tst.b plus(a6) ; beq.s space_test
    alu_tst<8>(guest_rb(st(PLUS)));
    if (cc_eq()) goto space_test;
    BZ_LABEL(plus, 2);  // move.b #'+',(a2)+ ; bra.s digits
    guest_wb(cpu.a[2]++, alu_logic<8>('+'));
    goto digits;
    BZ_LABEL(space_test, 2);  // tst.b space(a6) ; beq.s digits
    alu_tst<8>(guest_rb(st(SPACE)));
    if (cc_eq()) goto digits;
    BZ_LABEL(space, 1);  // move.b #' ',(a2)+
    guest_wb(cpu.a[2]++, alu_logic<8>(' '));
    BZ_LABEL(digits, 3);  // move.l d4,d1 ; move.l a2,d0 ; bsr _pf_digits10
    cpu.d[1] = alu_logic<32>(cpu.d[4]);
    cpu.d[0] = cpu.a[2];
    BZ_CALL(_pf_digits10, DIGITS10, exit);
    BZ_LABEL(exit, 4);  // addq.l #4,a7 ; movem.l (a7)+,d1/d4/a2-a3 ; unlk a5 ; rts
    leave_keeping_d0(SAVES);
    BZ_RTS();
}

#define PF_CONV_U_LABELS(X) \
    X(start, 0x1185e2) X(after_check, 0x1185f0) X(plus, 0x1185fe) X(space_test, 0x118604) X(space, 0x11860a) \
    X(digits, 0x11860e) X(exit, 0x118616)
BZ_ROUTINE(_pf_conv_u, "_pf_conv_u", PF_CONV_U_LABELS) {
    BZ_ENTRY(PF_CONV_U_LABELS);
    static constexpr uint16_t SAVES = 0x0c13;  // d0-d1/d4/a2-a3
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l d0-d1/d4/a2-a3,-(a7) ; move.l #-68,d0 ; bsr _stkchec
    bz::open_frame(0, SAVES);
    cpu.d[0] = alu_logic<32>(uint32_t(-68));
    BZ_CALL(_stkchec, STKCHEC, after_check);
    // movea.l (a7),a3 ; lea buf(a6),a2 ; move.l (a3),d4 ; tst.b plus(a6) ; beq.s space_test
    BZ_LABEL(after_check, 5);
    cpu.a[3] = guest_rl(cpu.a[7]);
    cpu.a[2] = st(BUF);
    cpu.d[4] = alu_logic<32>(guest_rl(cpu.a[3]));
    alu_tst<8>(guest_rb(st(PLUS)));
    if (cc_eq()) goto space_test;
    BZ_LABEL(plus, 2);  // move.b #'+',(a2)+ ; bra.s digits
    guest_wb(cpu.a[2]++, alu_logic<8>('+'));
    goto digits;
    BZ_LABEL(space_test, 2);  // tst.b space(a6) ; beq.s digits
    alu_tst<8>(guest_rb(st(SPACE)));
    if (cc_eq()) goto digits;
    BZ_LABEL(space, 1);  // move.b #' ',(a2)+
    guest_wb(cpu.a[2]++, alu_logic<8>(' '));
    BZ_LABEL(digits, 3);  // move.l d4,d1 ; move.l a2,d0 ; bsr _pf_digits10
    cpu.d[1] = alu_logic<32>(cpu.d[4]);
    cpu.d[0] = cpu.a[2];
    BZ_CALL(_pf_digits10, DIGITS10, exit);
    BZ_LABEL(exit, 4);  // addq.l #4,a7 ; movem.l (a7)+,d1/d4/a2-a3 ; unlk a5 ; rts
    leave_keeping_d0(SAVES);
    BZ_RTS();
}

// _pf_digits10: D0 write position, D1 unsigned value; appends the decimal digits and
// returns the end less the buffer's start (a sign written before counts).
#define PF_DIGITS10_LABELS(X) \
    X(start, 0x118622) X(after_check, 0x118630) X(loop, 0x118638) X(after_mod, 0x11863e) X(after_div, 0x11864a) \
    X(copy, 0x11864e) X(copy_loop, 0x118654) X(copy_test, 0x118656) X(result, 0x11865a)
BZ_ROUTINE(_pf_digits10, "_pf_digits10", PF_DIGITS10_LABELS) {
    // a2 write position, a3 scratch position, d4 value.
    BZ_ENTRY(PF_DIGITS10_LABELS);
    static constexpr uint16_t SAVES = 0x0d13;  // d0-d1/d4/a0/a2-a3
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l d0-d1/d4/a0/a2-a3,-(a7) ; move.l #-64,d0 ; bsr _stkchec
    bz::open_frame(0, SAVES);
    cpu.d[0] = alu_logic<32>(uint32_t(-64));
    BZ_CALL(_stkchec, STKCHEC, after_check);
    BZ_LABEL(after_check, 3);  // movea.l (a7),a2 ; move.l 4(a7),d4 ; lea scratch(a6),a3
    cpu.a[2] = guest_rl(cpu.a[7]);
    cpu.d[4] = alu_logic<32>(guest_rl(cpu.a[7] + 4));
    cpu.a[3] = st(SCRATCH);
    BZ_LABEL(loop, 3);  // move.l d4,d0 ; moveq #10,d1 ; bsr _T$UMod
    cpu.d[0] = alu_logic<32>(cpu.d[4]);
    cpu.d[1] = alu_logic<32>(10);
    BZ_CALL(_T$UMod, UMOD, after_mod);
    BZ_LABEL(after_mod, 5);  // addi.b #'0',d0 ; move.b d0,(a3)+ ; move.l d4,d0 ; moveq #10,d1 ; bsr _T$UDiv
    set_byte(cpu.d[0], alu_add<8>(cpu.d[0], '0'));
    guest_wb(cpu.a[3]++, alu_logic<8>(cpu.d[0]));
    cpu.d[0] = alu_logic<32>(cpu.d[4]);
    cpu.d[1] = alu_logic<32>(10);
    BZ_CALL(_T$UDiv, UDIV, after_div);
    BZ_LABEL(after_div, 2);  // move.l d0,d4 ; bne.s loop
    cpu.d[4] = alu_logic<32>(cpu.d[0]);
    if (cc_ne()) BZ_LOOP(loop);
    BZ_LABEL(copy, 2);  // lea scratch(a6),a0 ; bra.s copy_test
    cpu.a[0] = st(SCRATCH);
    goto copy_test;
    BZ_LABEL(copy_loop, 1);  // move.b -(a3),(a2)+
    copy_back_byte(cpu.a[3]);
    BZ_LABEL(copy_test, 2);  // cmpa.l a0,a3 ; bhi.s copy_loop
    alu_cmp<32>(cpu.a[3], cpu.a[0]);
    if (cc_hi()) BZ_LOOP(copy_loop);
    // move.l a2,d0 ; lea buf(a6),a0 ; sub.l a0,d0 ; addq.l #4,a7 ; movem.l (a7)+,d1/d4/a0/a2-a3 ;
    // unlk a5 ; rts
    BZ_LABEL(result, 7);
    cpu.a[0] = st(BUF);
    cpu.d[0] = alu_sub<32>(cpu.a[2], cpu.a[0]);
    leave_keeping_d0(SAVES);
    BZ_RTS();
}

}  // namespace game
