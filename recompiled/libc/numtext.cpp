// Number-to-text support for the printf engine: longs to ten zero-padded digits, and
// doubles and singles to a digit string with the decimal-point position. The power-of-ten
// tables that the double conversion scales with are module data, read from guest memory.
#include "recompiled/libc/float.h"

namespace game {

// _T$UtoA: D0 = unsigned value, A0 = buffer; the buffer := ten digits and a 0 byte,
// A0 := the buffer start, D0 := D1 as it came, D1 := '0' + the last remainder.
#define UTOA_LABELS(X) X(start, 0x11a8b4) X(divide, 0x11a8c6) X(divided, 0x11a8cc) X(test, 0x11a8d6) \
    X(last_digit, 0x11a8de) X(pad, 0x11a8ea) X(pad_test, 0x11a8ee) X(done, 0x11a8f2)
BZ_ROUTINE(_T$UtoA, "_T$UtoA", UTOA_LABELS) {
    auto& d = cpu.d;
    auto& a = cpu.a;
    BZ_ENTRY(UTOA_LABELS);
    BZ_LABEL(start, 5);                        // movem.l d1/d7,-(a7) ; move.l a0,-(a7) ; lea 10(a0),a0 ; clr.b (a0) ; bra.s test
    bz::movem_push(0x0082);
    guest_push32(a[0]);
    a[0] += 10;
    guest_wb(a[0], 0);
    alu_logic<8>(0);
    goto test;
    BZ_LABEL(divide, 2);                       // moveq #10,d1 ; bsr.w _T$UDiv
    d[1] = alu_logic<32>(10);
    BZ_CALL(_T$UDiv, fp::UDIV, divided);
    BZ_LABEL(divided, 2);                      // addi.b #'0',d1 ; move.b d1,-(a0)
    set_byte(d[1], alu_add<8>(d[1], '0'));
    a[0] -= 1;
    guest_wb(a[0], alu_logic<8>(d[1]));
    BZ_LABEL(test, 2);                         // cmpi.l #10,d0 ; bcc.s divide
    alu_cmp<32>(d[0], 10);
    if (cc_cc()) BZ_LOOP(divide);
    BZ_LABEL(last_digit, 5);                   // addi.b #'0',d0 ; move.b d0,-(a0) ; move.l a0,d7 ; sub.l (a7)+,d7 ; bra.s pad_test
    set_byte(d[0], alu_add<8>(d[0], '0'));
    a[0] -= 1;
    guest_wb(a[0], alu_logic<8>(d[0]));
    d[7] = alu_sub<32>(a[0], guest_pop32());
    goto pad_test;
    BZ_LABEL(pad, 1);                          // move.b #'0',-(a0)
    a[0] -= 1;
    guest_wb(a[0], alu_logic<8>('0'));
    BZ_LABEL(pad_test, 1);                     // dbra d7,pad
    if (fp::dbra(d[7])) BZ_LOOP(pad);
    BZ_LABEL(done, 2);                         // movem.l (a7)+,d0/d7 ; rts
    bz::movem_pop(0x0081);
    BZ_RTS();
}

// _T$LtoA: D0 = signed value; the digits of its magnitude as _T$UtoA writes them, and
// CCR N when the value was negative.
#define LTOA_LABELS(X) X(start, 0x11a89e) X(negative, 0x11a8a6) X(convert, 0x11a8aa) X(converted, 0x11a8ac)
BZ_ROUTINE(_T$LtoA, "_T$LtoA", LTOA_LABELS) {
    auto& d = cpu.d;
    BZ_ENTRY(LTOA_LABELS);
    BZ_LABEL(start, 4);                        // move.l d5,-(a7) ; moveq #0,d5 ; tst.l d0 ; bpl.s convert
    guest_push32(d[5]);
    d[5] = 0;
    alu_tst<32>(d[0]);
    if (cc_pl()) goto convert;
    BZ_LABEL(negative, 2);                     // moveq #8,d5 ; neg.l d0
    d[5] = 8;
    d[0] = alu_neg<32>(d[0]);
    BZ_LABEL(convert, 1);                      // bsr.s _T$UtoA
    BZ_CALL(_T$UtoA, fp::UTOA, converted);
    BZ_LABEL(converted, 3);                    // move.w d5,ccr ; movem.l (a7)+,d5 ; rts
    fp::move_ccr(d[5]);
    d[5] = guest_pop32();
    BZ_RTS();
}

// _T$FtoA: D0 = single; A0 and D2 as _T$DtoA, through _T$FtoD; D1 kept, the codes of
// _T$DtoA returned.
#define FTOA_OFFSETS(X) X(start, 0x00) X(first_done, 0x06) X(second_done, 0x08)
using ftoa_steps = fp::steps<_T$FtoD, fp::FTOD, _T$DtoA, fp::DTOA, false>;
BZ_SHARED_ROUTINE_AT(_T$FtoA, "_T$FtoA", 0x11a8f8, fp::two_steps, ftoa_steps, FTOA_OFFSETS)

namespace {
// The two power-of-ten tables: entry k of the coarse one stands for 10^(16k) (k = -20..20),
// entry k of the fine one for 10^k (k = -17..17). Labels index them with 8k.
constexpr uint32_t COARSE_TABLE = 0x11ab62, FINE_TABLE = 0x11ac92;
constexpr int16_t COARSE_FIRST = -20 * 8, COARSE_LAST = 20 * 8, FINE_FIRST = -17 * 8, FINE_LAST = 17 * 8;

// The double at table + 8k compared with D0:D1 as two unsigned longs, high first: the
// flags of the CMP that decided.
void compare_entry(uint32_t entry) {
    alu_cmp<32>(cpu.d[0], guest_rl(entry));
}
// cmp.l 4(entry),d1: the low longs, when the high ones are equal.
void compare_entry_low(uint32_t entry_low) {
    alu_cmp<32>(cpu.d[1], guest_rl(entry_low));
}
// move.w index,d6 ; neg.w d6 ; move.l 0(a1,d6.w),d2 ; move.l 4(a1,d6.w),d3: the table's factor
// for the other side of the index.
void load_factor(uint32_t index) {
    set_word(cpu.d[6], alu_neg<16>(index));
    cpu.d[2] = guest_rl(cpu.a[1] + sext16(cpu.d[6]));
    cpu.d[3] = alu_logic<32>(guest_rl(cpu.a[1] + sext16(cpu.d[6]) + 4));
}
}  // namespace

// _T$DtoA: D0:D1 = double, A0 = buffer, D2 = (fraction-digit limit << 16) | significant-digit
// limit; the buffer := the digit string and a 0 byte, D0 := the decimal-point position
// (0.d1d2... x 10^D0), CCR N when negative. Scales into [1, 10) with the coarse and fine
// tables and _T$DMul, then takes digits by multiplying the fraction by 10.
#define DTOA_LABELS(X) X(start, 0x11a906) X(exponent, 0x11a91a) X(limit, 0x11a926) X(infinity, 0x11a92c)      \
    X(coarse, 0x11a934) X(down, 0x11a944) X(down_below, 0x11a94a) X(down_low, 0x11a94c) X(down_step, 0x11a952) \
    X(up, 0x11a958) X(up_above, 0x11a964) X(up_low, 0x11a966) X(up_step, 0x11a96c) X(scale, 0x11a970)         \
    X(scale_small, 0x11a974) X(scale_negative, 0x11a97a) X(coarse_multiply, 0x11a97c)                         \
    X(coarse_scaled, 0x11a98c) X(no_coarse, 0x11a990) X(fine, 0x11a992) X(fine_down, 0x11a99a)               \
    X(fine_down_below, 0x11a9a0) X(fine_down_low, 0x11a9a2) X(fine_down_step, 0x11a9a8) X(fine_up, 0x11a9ae)   \
    X(fine_up_above, 0x11a9ba) X(fine_up_low, 0x11a9bc) X(fine_up_step, 0x11a9c2) X(fine_scale, 0x11a9c6)     \
    X(fine_multiply, 0x11a9ca) X(fine_scaled, 0x11a9d2) X(first_digit, 0x11a9d6) X(zero, 0x11a9e4)            \
    X(shift, 0x11a9e8) X(shift_test, 0x11a9ec) X(digit_one, 0x11a9f0) X(digit_store, 0x11aa02)                \
    X(ten, 0x11aa0a) X(count, 0x11aa12) X(count_negative, 0x11aa20) X(count_zero, 0x11aa22)                   \
    X(count_round, 0x11aa26) X(round_to_one, 0x11aa2a) X(empty, 0x11aa34) X(digits, 0x11aa38)                 \
    X(use_count, 0x11aa40) X(have_count, 0x11aa42) X(count_down, 0x11aa46) X(no_digits, 0x11aa4a)             \
    X(digit_loop, 0x11aa50) X(digit_test, 0x11aa6c) X(digits_done, 0x11aa70) X(walk, 0x11aa86)                \
    X(walk_carry, 0x11aa8e) X(first_carry, 0x11aa9c) X(finish, 0x11aab4)
BZ_ROUTINE(_T$DtoA, "_T$DtoA", DTOA_LABELS) {
    auto& d = cpu.d;
    auto& a = cpu.a;
    BZ_ENTRY(DTOA_LABELS);
    BZ_LABEL(start, 9);                        // movem.l d3-d7/a0/a1,-(a7) ; moveq #0,d5 ; bclr #31,d0 ; sne d5
    bz::movem_push(0x03f8);                    // andi.b #8,d5 ; move.l d5,-(a7) ; move.l d2,-(a7) ; move.l d0,d7
    d[5] = 0;                                  // beq.w zero
    d[0] = fp::bclr(d[0], 31);
    set_byte(d[5], alu_logic<8>(cpu.z ? 0 : 8));
    guest_push32(d[5]);
    guest_push32(d[2]);
    d[7] = alu_logic<32>(d[0]);
    if (cc_eq()) goto zero;
    BZ_LABEL(exponent, 5);                     // clr.w d7 ; swap d7 ; lsr.w #4,d7 ; subi.w #$3ff,d7 ; ble.s coarse
    d[7] >>= 16;
    set_word(d[7], op_lsr_w(d[7], 4));
    set_word(d[7], alu_sub<16>(d[7], 0x3ff));
    if (cc_le()) goto coarse;
    BZ_LABEL(limit, 2);                        // cmpi.w #$400,d7 ; blt.s coarse
    alu_cmp<16>(d[7], 0x400);
    if (cc_lt()) goto coarse;
    BZ_LABEL(infinity, 2);                     // move.l #$7ff00000,d0 ; moveq #0,d1: scaled as +infinity
    d[0] = 0x7ff00000;
    d[1] = alu_logic<32>(0);
    BZ_LABEL(coarse, 4);                       // muls.w #$4d1,d7 ; swap d7 ; lsl.w #3,d7 ; lea COARSE_TABLE,a1
    d[7] = fp::swap(alu_muls(d[7], 0x4d1));
    set_word(d[7], op_lsl_w(d[7], 3));
    a[1] = COARSE_TABLE;
    // Down while the value is at most coarse[i], then up while it is above coarse[i + 1]; both
    // searches stop at the ends of the table.
    BZ_LABEL(down, 2);                         // cmp.l 0(a1,d7.w),d0 ; bhi.s up
    compare_entry(a[1] + sext16(d[7]));
    if (cc_hi()) goto up;
    BZ_LABEL(down_below, 1);                   // bcs.s down_step
    if (cc_cs()) goto down_step;
    BZ_LABEL(down_low, 2);                     // cmp.l 4(a1,d7.w),d1 ; bhi.s up
    compare_entry_low(a[1] + sext16(d[7]) + 4);
    if (cc_hi()) goto up;
    BZ_LABEL(down_step, 4);                    // cmpi.w #-160,d7 ; beq.s scale ; subq.w #8,d7 ; bra.s down
    alu_cmp<16>(d[7], uint16_t(COARSE_FIRST));
    if (cc_eq()) goto scale;
    set_word(d[7], alu_sub<16>(d[7], 8));
    BZ_LOOP(down);
    BZ_LABEL(up, 4);                           // cmpi.w #152,d7 ; beq.s scale ; cmp.l 8(a1,d7.w),d0 ; bcs.s scale
    alu_cmp<16>(d[7], uint16_t(COARSE_LAST - 8));
    if (cc_eq()) goto scale;
    compare_entry(a[1] + sext16(d[7]) + 8);
    if (cc_cs()) goto scale;
    BZ_LABEL(up_above, 1);                     // bhi.s up_step
    if (cc_hi()) goto up_step;
    BZ_LABEL(up_low, 2);                       // cmp.l 12(a1,d7.w),d1 ; bls.s scale
    compare_entry_low(a[1] + sext16(d[7]) + 12);
    if (cc_ls()) goto scale;
    BZ_LABEL(up_step, 2);                      // addq.w #8,d7 ; bra.s up
    set_word(d[7], alu_add<16>(d[7], 8));
    BZ_LOOP(up);
    // i >= 1: times coarse[-i], E = 16i; i <= -2: times coarse[-(i + 1)], E = 16(i + 1).
    BZ_LABEL(scale, 2);                        // tst.w d7 ; bgt.s coarse_multiply
    alu_tst<16>(d[7]);
    if (cc_gt()) goto coarse_multiply;
    BZ_LABEL(scale_small, 2);                  // cmpi.w #-8,d7 ; bge.s no_coarse
    alu_cmp<16>(d[7], 0xfff8);
    if (cc_ge()) goto no_coarse;
    BZ_LABEL(scale_negative, 1);               // addq.w #8,d7
    set_word(d[7], alu_add<16>(d[7], 8));
    BZ_LABEL(coarse_multiply, 5);              // move.w d7,d6 ; neg.w d6 ; move.l 0(a1,d6.w),d2 ; move.l 4(a1,d6.w),d3
    load_factor(d[7]);         // bsr.w _T$DMul
    BZ_CALL(_T$DMul, fp::DMUL, coarse_scaled);
    BZ_LABEL(coarse_scaled, 2);                // add.w d7,d7 ; bra.s fine
    set_word(d[7], alu_add<16>(d[7], d[7]));
    goto fine;
    BZ_LABEL(no_coarse, 1);                    // moveq #0,d7
    d[7] = alu_logic<32>(0);
    BZ_LABEL(fine, 9);                         // move.l d0,d4 ; swap d4 ; lsr.w #4,d4 ; andi.w #$7ff,d4 ; mulu.w #$4d10,d4
    d[4] = fp::swap(d[0]);                     // subi.l #$133f2f0,d4 ; swap d4 ; lsl.w #3,d4 ; lea FINE_TABLE,a1
    set_word(d[4], op_lsr_w(d[4], 4) & 0x7ff);
    d[4] = alu_sub<32>(alu_mulu(d[4], 0x4d10), 0x133f2f0);
    d[4] = fp::swap(d[4]);
    set_word(d[4], op_lsl_w(d[4], 3));
    a[1] = FINE_TABLE;
    // A value that the multiplication took for zero (its top word was 0) estimates far below
    // the table: the search starts inside it.
    if (int16_t(d[4]) < FINE_FIRST) set_word(d[4], uint16_t(FINE_FIRST));
    if (int16_t(d[4]) > FINE_LAST - 8) set_word(d[4], uint16_t(FINE_LAST - 8));
    // Down while the value is below fine[j], then up while it is at least fine[j + 1]; both
    // searches stop at the ends of the table.
    BZ_LABEL(fine_down, 2);                    // cmp.l 0(a1,d4.w),d0 ; bhi.s fine_up
    compare_entry(a[1] + sext16(d[4]));
    if (cc_hi()) goto fine_up;
    BZ_LABEL(fine_down_below, 1);              // bcs.s fine_down_step
    if (cc_cs()) goto fine_down_step;
    BZ_LABEL(fine_down_low, 2);                // cmp.l 4(a1,d4.w),d1 ; bcc.s fine_up
    compare_entry_low(a[1] + sext16(d[4]) + 4);
    if (cc_cc()) goto fine_up;
    BZ_LABEL(fine_down_step, 4);               // cmpi.w #-136,d4 ; beq.s fine_up ; subq.w #8,d4 ; bra.s fine_down
    alu_cmp<16>(d[4], uint16_t(FINE_FIRST));
    if (cc_eq()) goto fine_up;
    set_word(d[4], alu_sub<16>(d[4], 8));
    BZ_LOOP(fine_down);
    BZ_LABEL(fine_up, 4);                      // cmpi.w #128,d4 ; beq.s fine_scale ; cmp.l 8(a1,d4.w),d0 ; bcs.s fine_scale
    alu_cmp<16>(d[4], uint16_t(FINE_LAST - 8));
    if (cc_eq()) goto fine_scale;
    compare_entry(a[1] + sext16(d[4]) + 8);
    if (cc_cs()) goto fine_scale;
    BZ_LABEL(fine_up_above, 1);                // bhi.s fine_up_step
    if (cc_hi()) goto fine_up_step;
    BZ_LABEL(fine_up_low, 2);                  // cmp.l 12(a1,d4.w),d1 ; bcs.s fine_scale
    compare_entry_low(a[1] + sext16(d[4]) + 12);
    if (cc_cs()) goto fine_scale;
    BZ_LABEL(fine_up_step, 2);                 // addq.w #8,d4 ; bra.s fine_up
    set_word(d[4], alu_add<16>(d[4], 8));
    BZ_LOOP(fine_up);
    BZ_LABEL(fine_scale, 2);                   // tst.w d4 ; beq.s first_digit
    alu_tst<16>(d[4]);
    if (cc_eq()) goto first_digit;
    BZ_LABEL(fine_multiply, 5);                // move.w d4,d6 ; neg.w d6 ; move.l 0(a1,d6.w),d2 ; move.l 4(a1,d6.w),d3
    load_factor(d[4]);         // bsr.w _T$DMul
    BZ_CALL(_T$DMul, fp::DMUL, fine_scaled);
    BZ_LABEL(fine_scaled, 2);                  // asr.w #3,d4 ; add.w d4,d7: E + j
    set_word(d[4], op_asr_w(d[4], 3));
    set_word(d[7], alu_add<16>(d[7], d[4]));
    // The value is in [1, 10): its integer part to bits 20-23 of D0. A product that rounded
    // to just below 1 (10^11 x 10^-11) has exponent -1 and moves right by one instead, so that
    // its first digit is 0 and the rounding of the last digit carries into it.
    BZ_LABEL(first_digit, 7);                  // move.l d0,d6 ; swap d6 ; lsr.w #4,d6 ; andi.l #$800fffff,d0
    d[6] = fp::swap(d[0]);                     // bset #20,d0 ; subi.w #$3ff,d6 ; bpl.s shift_test
    set_word(d[6], op_lsr_w(d[6], 4));
    d[0] = fp::bset(d[0] & 0x800fffff, 20);
    set_word(d[6], alu_sub<16>(d[6], 0x3ff));
    if (cc_pl()) goto shift_test;
    d[0] = op_lsr_l(d[0], 1);                  // lsr.l #1,d0 ; roxr.l #1,d1 ; moveq #0,d6 ; bra.s shift_test
    d[1] = op_roxr_l(d[1], 1);
    d[6] = alu_logic<32>(0);
    cpu.counter += 4;
    goto shift_test;
    BZ_LABEL(zero, 2);                         // moveq #0,d1 ; bra.s digit_one: a zero has no low bits either
    d[1] = alu_logic<32>(0);
    goto digit_one;
    BZ_LABEL(shift, 2);                        // lsl.l #1,d1 ; roxl.l #1,d0
    d[1] = op_lsl_l(d[1], 1);
    d[0] = op_roxl_l(d[0], 1);
    BZ_LABEL(shift_test, 1);                   // dbra d6,shift
    if (fp::dbra(d[6])) BZ_LOOP(shift);
    BZ_LABEL(digit_one, 8);                    // move.l (a7)+,d6 ; addq.w #1,d7 ; move.l d0,d4 ; swap d4 ; lsr.w #4,d4
    d[6] = guest_pop32();                      // andi.w #$f,d4 ; cmpi.w #9,d4 ; bhi.s ten
    set_word(d[7], alu_add<16>(d[7], 1));
    d[4] = fp::swap(d[0]);
    set_word(d[4], op_lsr_w(d[4], 4) & 0xf);
    alu_cmp<16>(d[4], 9);
    if (cc_hi()) goto ten;
    BZ_LABEL(digit_store, 3);                  // addi.b #'0',d4 ; move.b d4,(a0)+ ; bra.s count
    set_byte(d[4], alu_add<8>(d[4], '0'));
    guest_wb(a[0]++, alu_logic<8>(d[4]));
    goto count;
    BZ_LABEL(ten, 3);                          // move.b #'1',(a0)+ ; move.b #'0',(a0)+ ; addq.w #1,d7
    guest_wb(a[0]++, '1');
    guest_wb(a[0]++, '0');
    set_word(d[7], alu_add<16>(d[7], 1));
    BZ_LABEL(count, 7);                        // move.l d6,d3 ; swap d3 ; ext.l d3 ; move.w d7,d4 ; ext.l d4
    d[3] = sext16(fp::swap(d[6]));             // add.l d4,d3 ; bgt.s digits
    d[4] = sext16(d[7]);
    d[3] = alu_add<32>(d[3], d[4]);
    if (cc_gt()) goto digits;
    BZ_LABEL(count_negative, 1);               // bmi.s empty
    if (cc_mi()) goto empty;
    BZ_LABEL(count_zero, 2);                   // tst.l d0 ; beq.s empty
    alu_tst<32>(d[0]);
    if (cc_eq()) goto empty;
    BZ_LABEL(count_round, 2);                  // cmpi.b #'4',-1(a0) ; bls.s empty
    alu_cmp<8>(guest_rb(a[0] - 1), '4');
    if (cc_ls()) goto empty;
    BZ_LABEL(round_to_one, 4);                 // move.b #'1',-1(a0) ; clr.b (a0) ; addq.w #1,d7 ; bra.w finish
    guest_wb(a[0] - 1, '1');
    guest_wb(a[0], 0);
    set_word(d[7], alu_add<16>(d[7], 1));
    goto finish;
    BZ_LABEL(empty, 2);                        // clr.b -(a0) ; bra.w finish
    a[0] -= 1;
    guest_wb(a[0], alu_logic<8>(0));
    goto finish;
    BZ_LABEL(digits, 4);                       // move.w d6,d4 ; ext.l d4 ; cmp.l d3,d4 ; ble.s have_count
    d[4] = sext16(d[6]);
    alu_cmp<32>(d[4], d[3]);
    if (cc_le()) goto have_count;
    BZ_LABEL(use_count, 1);                    // move.l d3,d4
    d[4] = alu_logic<32>(d[3]);
    // A digit count of 0 or less asks for no digits: the DBRA loop would run far past it.
    BZ_LABEL(have_count, 2);                   // tst.l d4 ; ble.s no_digits
    alu_tst<32>(d[4]);
    if (cc_le()) goto no_digits;
    BZ_LABEL(count_down, 3);                   // subq.w #1,d4 ; move.w d4,d6 ; bra.s digit_test
    set_word(d[4], alu_sub<16>(d[4], 1));
    set_word(d[6], alu_logic<16>(d[4]));
    goto digit_test;
    BZ_LABEL(no_digits, 3);                    // movea.l 24(a7),a0 ; clr.b (a0) ; bra.s finish
    a[0] = guest_rl(a[7] + 24);
    guest_wb(a[0], alu_logic<8>(0));
    goto finish;
    // Each further digit: the fraction times 10, as 2x + 8x, its integer part the digit.
    BZ_LABEL(digit_loop, 16);
    d[0] &= 0x000fffff;                        // andi.l #$fffff,d0
    d[1] = alu_add<32>(d[1], d[1]);            // add.l d1,d1
    d[0] = alu_addx<32>(d[0], d[0]);           // addx.l d0,d0
    d[3] = d[1];                               // move.l d1,d3
    d[2] = d[0];                               // move.l d0,d2
    d[3] = alu_add<32>(d[3], d[3]);            // add.l d3,d3
    d[2] = alu_addx<32>(d[2], d[2]);           // addx.l d2,d2
    d[3] = alu_add<32>(d[3], d[3]);            // add.l d3,d3
    d[2] = alu_addx<32>(d[2], d[2]);           // addx.l d2,d2
    d[1] = alu_add<32>(d[1], d[3]);            // add.l d3,d1
    d[0] = alu_addx<32>(d[0], d[2]);           // addx.l d2,d0
    d[4] = fp::swap(d[0]);                     // move.l d0,d4 ; swap d4 ; lsr.w #4,d4
    set_word(d[4], op_lsr_w(d[4], 4));
    set_byte(d[4], alu_add<8>(d[4], '0'));     // addi.b #'0',d4
    guest_wb(a[0]++, alu_logic<8>(d[4]));      // move.b d4,(a0)+
    BZ_LABEL(digit_test, 1);                   // dbra d6,digit_loop
    if (fp::dbra(d[6])) BZ_LOOP(digit_loop);
    BZ_LABEL(digits_done, 5);                  // andi.l #$fffff,d0 ; movea.l a0,a1 ; clr.b (a0) ; cmpi.l #$80000,d0 ; bcs.s finish
    d[0] &= 0x000fffff;
    a[1] = a[0];
    guest_wb(a[0], 0);
    alu_cmp<32>(d[0], 0x00080000);
    if (cc_cs()) goto finish;
    // Half up: the last digit incremented, carries walking back to the buffer start.
    BZ_LABEL(walk, 3);                         // addq.b #1,-(a0) ; cmpi.b #'9',(a0) ; bls.s finish
    a[0] -= 1;
    guest_wb(a[0], alu_add<8>(guest_rb(a[0]), 1));
    alu_cmp<8>(guest_rb(a[0]), '9');
    if (cc_ls()) goto finish;
    BZ_LABEL(walk_carry, 3);                   // move.b #'0',(a0) ; cmpa.l 24(a7),a0 ; bne.s walk
    guest_wb(a[0], '0');
    alu_cmp<32>(a[0], guest_rl(a[7] + 24));
    if (cc_ne()) BZ_LOOP(walk);
    BZ_LABEL(first_carry, 4);                  // move.b #'1',(a0) ; move.b #'0',(a1)+ ; clr.b (a1) ; addq.w #1,d7
    guest_wb(a[0], '1');
    guest_wb(a[1]++, '0');
    guest_wb(a[1], 0);
    set_word(d[7], alu_add<16>(d[7], 1));
    BZ_LABEL(finish, 6);                       // move.w d7,d0 ; ext.l d0 ; move.l (a7)+,d5 ; move.w d5,ccr
    d[0] = sext16(d[7]);                       // movem.l (a7)+,d3-d7/a0/a1 ; rts
    d[5] = guest_pop32();
    fp::move_ccr(d[5]);
    bz::movem_pop(0x03f8);
    BZ_RTS();
}

}  // namespace game
