// Double multiplication, division, comparison and negation. The multiplier and the divider
// unpack and pack inline; a zero is recognised by the top word alone, and overflow ends in
// TRAPV while underflow gives +0.
#include "recompiled/libc/float.h"

namespace game {
namespace {
using fp::bclr;
using fp::bset;
using fp::swap;

// The sixteen 16 x 16-bit products of the two 53-bit mantissas D0:D1 and D2:D3, summed by
// columns: the 106-bit product shifted right by 16 into D0:D1:D2 (its lowest 16 bits are
// not kept).
void multiply_mantissas() {
    auto& d = cpu.d;
    uint64_t a = uint64_t(d[0]) << 32 | d[1], b = uint64_t(d[2]) << 32 | d[3];
    uint64_t al = a & 0xffffffff, ah = a >> 32, bl = b & 0xffffffff, bh = b >> 32;
    uint64_t ll = al * bl, mid = al * bh + ah * bl, hh = ah * bh;  // mid < 2^54: no carry out
    uint64_t lo = ll + (mid << 32);
    uint64_t hi = hh + (mid >> 32) + (lo < ll);
    d[2] = uint32_t(lo >> 16);
    d[1] = uint32_t(lo >> 48 | hi << 16);
    d[0] = uint32_t(hi >> 16);
}

}  // namespace

// _T$DMul: D0:D1 := D0:D1 x D2:D3; CCR N and Z of D0, V, C and X clear. Keeps D2-D7.
#define DMUL_LABELS(X) X(start, 0x11b294) X(b_top, 0x11b2a4) X(sign, 0x11b2ae) X(negative, 0x11b2b2) \
    X(mantissas, 0x11b2b6) X(exponent_low, 0x11b2e2) X(a_power, 0x11b2e6) X(a_power_low, 0x11b2ee)      \
    X(take_b, 0x11b2f2) X(b_power, 0x11b2fa) X(multiply, 0x11b308) X(top_bit_25, 0x11b3c6)              \
    X(shift_five, 0x11b3cc) X(shift_four, 0x11b3d6) X(shift, 0x11b3de) X(round, 0x11b3f8)               \
    X(carry, 0x11b3fc) X(carry_out, 0x11b406) X(overflow, 0x11b410) X(overflow_negative, 0x11b41e)      \
    X(no_carry, 0x11b428) X(tie, 0x11b430) X(pack, 0x11b434) X(pack_negative, 0x11b440)                 \
    X(pack_or, 0x11b446) X(clear_status, 0x11b44a) X(test, 0x11b44c) X(test_zero, 0x11b450)            \
    X(test_sign, 0x11b454) X(test_negative, 0x11b456) X(end, 0x11b45a) X(zero, 0x11b464)
BZ_ROUTINE(_T$DMul, "_T$DMul", DMUL_LABELS) {
    auto& d = cpu.d;
    BZ_ENTRY(DMUL_LABELS);
    BZ_LABEL(start, 7);                        // movem.l d2-d7,-(a7) ; move.l d0,d7 ; move.l d0,d4 ; eor.l d2,d4
    bz::movem_push(0x00fc);                    // clr.w d7 ; swap d7 ; beq.w zero
    d[7] = d[0];
    d[4] = d[0] ^ d[2];
    d[7] = alu_logic<32>(d[7] >> 16);
    if (cc_eq()) goto zero;
    BZ_LABEL(b_top, 4);                        // move.l d2,d6 ; clr.w d6 ; swap d6 ; beq.w zero
    d[6] = alu_logic<32>(d[2] >> 16);
    if (cc_eq()) goto zero;
    BZ_LABEL(sign, 2);                         // tst.l d4 ; bpl.s mantissas
    alu_tst<32>(d[4]);
    if (cc_pl()) goto mantissas;
    BZ_LABEL(negative, 1);                     // bset #31,d7
    d[7] = bset(d[7], 31);
    BZ_LABEL(mantissas, 10);                   // the hidden bits, moveq #20,d5, the exponent fields
    d[0] = (d[0] & 0x000fffff) | 0x00100000;   // shifted left by 4, b's unbiased, added (add.w d6,d7)
    d[2] = (d[2] & 0x000fffff) | 0x00100000;
    d[5] = 20;
    set_word(d[7], d[7] & 0x7ff0);
    set_word(d[6], alu_sub<16>(d[6] & 0x7ff0, 0x3ff0));
    set_word(d[7], alu_add<16>(d[7], d[6]));
    if (cc_vs()) goto overflow;                // bvs.w overflow
    BZ_LABEL(exponent_low, 1);                 // ble.w zero
    if (cc_le()) goto zero;
    BZ_LABEL(a_power, 2);                      // cmpi.l #$100000,d0 ; bne.s b_power
    alu_cmp<32>(d[0], 0x00100000);
    if (cc_ne()) goto b_power;
    BZ_LABEL(a_power_low, 2);                  // tst.l d1 ; bne.s b_power
    alu_tst<32>(d[1]);
    if (cc_ne()) goto b_power;
    BZ_LABEL(take_b, 3);                       // move.l d2,d0 ; move.l d3,d1 ; bra.w pack
    d[0] = d[2];
    d[1] = alu_logic<32>(d[3]);
    goto pack;
    BZ_LABEL(b_power, 4);                      // move.l d2,d6 ; subi.l #$100000,d6 ; or.l d3,d6 ; beq.w pack
    d[6] = alu_logic<32>((d[2] - 0x00100000) | d[3]);
    if (cc_eq()) goto pack;
    BZ_LABEL(multiply, 80);                    // sixteen mulu.w, the column sums ; btst #25,d0 ; beq.s shift_four
    multiply_mantissas();
    fp::btst(d[0], 25);
    if (cc_eq()) goto shift_four;
    BZ_LABEL(top_bit_25, 2);                   // addi.w #$10,d7 ; bmi.s overflow
    set_word(d[7], alu_add<16>(d[7], 0x10));
    if (cc_mi()) goto overflow;
    BZ_LABEL(shift_five, 3);                   // moveq #5,d5 ; move.l #$f8000000,d4 ; bra.s shift
    d[5] = 5;
    d[4] = alu_logic<32>(0xf8000000);
    goto shift;
    BZ_LABEL(shift_four, 2);                   // moveq #4,d5 ; move.l #$f0000000,d4
    d[5] = 4;
    d[4] = alu_logic<32>(0xf0000000);
    BZ_LABEL(shift, 13);                       // D0:D1:D2 >>= D5 through rotates and the mask in D4
    d[0] = op_ror_l(d[0], d[5] & 63);          // ror.l d5,d0
    d[1] = op_ror_l(d[1], d[5] & 63);          // ror.l d5,d1
    d[2] = op_lsr_l(d[2], d[5] & 63);          // lsr.l d5,d2
    d[6] = d[1] & d[4];                        // move.l d1,d6 ; and.l d4,d6
    d[2] |= d[6];                              // or.l d6,d2
    d[1] ^= d[6];                              // eor.l d6,d1
    d[6] = d[0] & d[4];                        // move.l d0,d6 ; and.l d4,d6
    d[1] |= d[6];                              // or.l d6,d1
    d[0] ^= d[6];                              // eor.l d6,d0
    alu_tst<32>(d[2]);                         // tst.l d2 ; bpl.s pack
    if (cc_pl()) goto pack;
    BZ_LABEL(round, 2);                        // addq.l #1,d1 ; bcc.s no_carry
    d[1] = alu_add<32>(d[1], 1);
    if (cc_cc()) goto no_carry;
    BZ_LABEL(carry, 3);                        // addq.l #1,d0 ; cmpi.l #$200000,d0 ; bne.s pack
    d[0] = alu_add<32>(d[0], 1);
    alu_cmp<32>(d[0], 0x00200000);
    if (cc_ne()) goto pack;
    BZ_LABEL(carry_out, 4);                    // lsr.l #1,d0 ; roxr.l #1,d1 ; addi.w #$10,d7 ; bpl.s pack
    fp::shift_right_2();
    set_word(d[7], alu_add<16>(d[7], 0x10));
    if (cc_pl()) goto pack;
    BZ_LABEL(overflow, 5);                     // move.l #$7ff00000,d0 ; moveq #0,d1 ; moveq #2,d5 ; tst.l d7 ; bpl.s test
    d[0] = 0x7ff00000;
    d[1] = 0;
    d[5] = 2;
    alu_tst<32>(d[7]);
    if (cc_pl()) goto test;
    BZ_LABEL(overflow_negative, 3);            // bset #31,d0 ; ori.b #2,d5 ; bra.s test
    d[0] = bset(d[0], 31);
    set_byte(d[5], alu_logic<8>(d[5] | 0x02));
    goto test;
    BZ_LABEL(no_carry, 2);                     // cmpi.l #$80000000,d2 ; bne.s pack
    alu_cmp<32>(d[2], 0x80000000);
    if (cc_ne()) goto pack;
    BZ_LABEL(tie, 1);                          // andi.b #$fe,d1
    set_byte(d[1], alu_logic<8>(d[1] & 0xfe));
    BZ_LABEL(pack, 4);                         // andi.l #$fffff,d0 ; swap d7 ; tst.w d7 ; bpl.s pack_or
    d[0] &= 0x000fffff;
    d[7] = swap(d[7]);
    alu_tst<16>(d[7]);
    if (cc_pl()) goto pack_or;
    BZ_LABEL(pack_negative, 1);                // ori.l #$80000000,d0
    d[0] = alu_logic<32>(d[0] | 0x80000000);
    BZ_LABEL(pack_or, 2);                      // clr.w d7 ; or.l d7,d0
    set_word(d[7], 0);
    d[0] = alu_logic<32>(d[0] | d[7]);
clear_status:
    return fp::status_end(fp::DMUL_END, BZ_PC(clear_status));
test:
    return fp::status_end(fp::DMUL_END, BZ_PC(test));
test_zero:
    return fp::status_end(fp::DMUL_END, BZ_PC(test_zero));
test_sign:
    return fp::status_end(fp::DMUL_END, BZ_PC(test_sign));
test_negative:
    return fp::status_end(fp::DMUL_END, BZ_PC(test_negative));
end:
    return fp::status_end(fp::DMUL_END, BZ_PC(end));
    BZ_LABEL(zero, 3);                         // moveq #0,d0 ; moveq #0,d1 ; bra.s clear_status
    d[0] = 0;
    d[1] = alu_logic<32>(0);
    BZ_LOOP(clear_status);
}

// _T$DDiv: D0:D1 := D0:D1 / D2:D3 by shift and subtract, the quotient developed in D6:D7
// (bit position in D4's low byte) and rounded by NormD. Keeps D2-D7 and A0.
#define DDIV_LABELS(X) X(start, 0x11b46a) X(result_sign, 0x11b470) X(b_top, 0x11b474) X(a_top, 0x11b47e)      \
    X(sign, 0x11b486) X(negative, 0x11b48a) X(exponent, 0x11b48e) X(exponent_sum, 0x11b496)                \
    X(exponent_low, 0x11b4a0) X(save_exponent, 0x11b4a4) X(b_fraction, 0x11b4a8) X(b_low, 0x11b4b0)        \
    X(power_of_two, 0x11b4b4) X(align, 0x11b4ba) X(align_b, 0x11b4c4) X(align_a, 0x11b4cc)                 \
    X(align_a_low, 0x11b4d4) X(align_a_top, 0x11b4de) X(divisor, 0x11b4e4) X(quotient, 0x11b4e8)           \
    X(position, 0x11b4ec) X(high_compare, 0x11b564) X(high_below, 0x11b568) X(high_low, 0x11b56a)          \
    X(high_subtract, 0x11b56e) X(high_bit, 0x11b572) X(high_next, 0x11b574) X(high_shift, 0x11b57c)        \
    X(high_again, 0x11b582) X(low_shift, 0x11b584) X(low_compare, 0x11b58a) X(low_below, 0x11b58e)         \
    X(low_low, 0x11b590) X(low_subtract, 0x11b594) X(low_bit, 0x11b598) X(low_next, 0x11b59a)              \
    X(low_shift_again, 0x11b59e) X(low_again, 0x11b5a4) X(overflow, 0x11b5a6) X(overflow_sign, 0x11b5ac)   \
    X(overflow_negative, 0x11b5b0) X(overflow_status, 0x11b5b4) X(zero, 0x11b5ba) X(zero_status, 0x11b5be) \
    X(developed, 0x11b5c4) X(to_norm, 0x11b5c8) X(normalised, 0x11b5d0) X(exponent_step, 0x11b5d8)        \
    X(pop_exponent, 0x11b5dc) X(exponent_limit, 0x11b5e0) X(pack, 0x11b5e6) X(pack_negative, 0x11b5ec)    \
    X(pack_sign, 0x11b5f2) X(pack_or, 0x11b5fa) X(clear_status, 0x11b5fc) X(test, 0x11b5fe)                \
    X(test_zero, 0x11b602) X(test_sign, 0x11b606) X(test_negative, 0x11b608) X(end, 0x11b612)
BZ_ROUTINE(_T$DDiv, "_T$DDiv", DDIV_LABELS) {
    auto& d = cpu.d;
    BZ_ENTRY(DDIV_LABELS);
    BZ_LABEL(start, 2);                        // movem.l d2-d7,-(a7) ; move.l d0,d7
    bz::movem_push(0x00fc);
    d[7] = d[0];
    BZ_LABEL(result_sign, 2);                  // move.l d0,d4 ; eor.l d2,d4
    d[4] = alu_logic<32>(d[0] ^ d[2]);
    BZ_LABEL(b_top, 4);                        // move.l d2,d6 ; clr.w d6 ; swap d6 ; beq.w overflow
    d[6] = alu_logic<32>(d[2] >> 16);
    if (cc_eq()) goto overflow;
    BZ_LABEL(a_top, 3);                        // clr.w d7 ; swap d7 ; beq.w zero
    d[7] = alu_logic<32>(d[7] >> 16);
    if (cc_eq()) goto zero;
    BZ_LABEL(sign, 2);                         // tst.l d4 ; bpl.s exponent
    alu_tst<32>(d[4]);
    if (cc_pl()) goto exponent;
    BZ_LABEL(negative, 1);                     // bset #31,d7
    d[7] = bset(d[7], 31);
    BZ_LABEL(exponent, 3);                     // move.w #$7ff0,d5 ; and.w d5,d7 ; and.w d5,d6
    set_word(d[5], 0x7ff0);
    set_word(d[7], d[7] & 0x7ff0);
    set_word(d[6], alu_logic<16>(d[6] & 0x7ff0));
    BZ_LABEL(exponent_sum, 3);                 // sub.w d6,d7 ; addi.w #$3ff0,d7 ; bvs.w overflow
    set_word(d[7], alu_sub<16>(d[7], d[6]));
    set_word(d[7], alu_add<16>(d[7], 0x3ff0));
    if (cc_vs()) goto overflow;
    BZ_LABEL(exponent_low, 1);                 // ble.w zero
    if (cc_le()) goto zero;
    BZ_LABEL(save_exponent, 2);                // move.l d7,-(a7) ; moveq #11,d5
    guest_push32(d[7]);
    d[5] = alu_logic<32>(11);
    BZ_LABEL(b_fraction, 3);                   // bclr #20,d2 ; lsl.l d5,d2 ; bne.s align
    d[2] = bclr(d[2], 20);
    d[2] = op_lsl_l(d[2], d[5] & 63);
    if (cc_ne()) goto align;
    BZ_LABEL(b_low, 2);                        // tst.l d3 ; bne.s align
    alu_tst<32>(d[3]);
    if (cc_ne()) goto align;
    BZ_LABEL(power_of_two, 2);                 // moveq #0,d7 ; bra.w pop_exponent
    d[7] = alu_logic<32>(0);
    goto pop_exponent;
    BZ_LABEL(align, 3);                        // rol.l d5,d3 ; move.l d3,d6 ; andi.l #$7ff,d6
    d[3] = op_rol_l(d[3], d[5] & 63);
    d[6] = alu_logic<32>(d[3] & 0x7ff);
    BZ_LABEL(align_b, 3);                      // or.l d6,d2 ; eor.l d6,d3 ; bset #31,d2
    d[2] |= d[6];
    d[3] = alu_logic<32>(d[3] ^ d[6]);
    d[2] = bset(d[2], 31);
    BZ_LABEL(align_a, 3);                      // bclr #20,d0 ; lsl.l d5,d0 ; rol.l d5,d1
    d[0] = bclr(d[0], 20);
    d[0] = op_lsl_l(d[0], d[5] & 63);
    d[1] = op_rol_l(d[1], d[5] & 63);
    BZ_LABEL(align_a_low, 3);                  // move.l d1,d6 ; andi.l #$7ff,d6 ; or.l d6,d0
    d[6] = d[1] & 0x7ff;
    d[0] = alu_logic<32>(d[0] | d[6]);
    BZ_LABEL(align_a_top, 2);                  // eor.l d6,d1 ; bset #31,d0
    d[1] = alu_logic<32>(d[1] ^ d[6]);
    d[0] = bset(d[0], 31);
    BZ_LABEL(divisor, 2);                      // move.l a0,-(a7) ; movea.l d3,a0
    guest_push32(cpu.a[0]);
    cpu.a[0] = d[3];
    BZ_LABEL(quotient, 2);                     // moveq #0,d6 ; moveq #0,d7
    d[6] = 0;
    d[7] = alu_logic<32>(0);
    BZ_LABEL(position, 1);                     // moveq #63,d4
    d[4] = alu_logic<32>(63);
    // Quotient bits 63-32 go to D6.
    BZ_LABEL(high_compare, 2);                 // cmp.l d2,d0 ; bhi.s high_subtract
    alu_cmp<32>(d[0], d[2]);
    if (cc_hi()) goto high_subtract;
    BZ_LABEL(high_below, 1);                   // bcs.s high_next
    if (cc_cs()) goto high_next;
    BZ_LABEL(high_low, 2);                     // cmp.l a0,d1 ; bcs.s high_next
    alu_cmp<32>(d[1], cpu.a[0]);
    if (cc_cs()) goto high_next;
    BZ_LABEL(high_subtract, 2);                // sub.l a0,d1 ; subx.l d2,d0
    d[1] = alu_sub<32>(d[1], cpu.a[0]);
    d[0] = alu_subx<32>(d[0], d[2]);
    BZ_LABEL(high_bit, 1);                     // bset d4,d6
    d[6] = bset(d[6], d[4]);
    BZ_LABEL(high_next, 3);                    // subq.b #1,d4 ; cmpi.b #31,d4 ; beq.s low_shift
    set_byte(d[4], alu_sub<8>(d[4], 1));
    alu_cmp<8>(d[4], 31);
    if (cc_eq()) goto low_shift;
    BZ_LABEL(high_shift, 3);                   // lsl.l #1,d1 ; roxl.l #1,d0 ; bcs.s high_subtract
    d[1] = op_lsl_l(d[1], 1);
    d[0] = op_roxl_l(d[0], 1);
    if (cc_cs()) BZ_LOOP(high_subtract);
    BZ_LABEL(high_again, 1);                   // bra.s high_compare
    BZ_LOOP(high_compare);
    // Quotient bits 31-0 go to D7.
    BZ_LABEL(low_shift, 3);                    // lsl.l #1,d1 ; roxl.l #1,d0 ; bcs.s low_subtract
    d[1] = op_lsl_l(d[1], 1);
    d[0] = op_roxl_l(d[0], 1);
    if (cc_cs()) goto low_subtract;
    BZ_LABEL(low_compare, 2);                  // cmp.l d2,d0 ; bhi.s low_subtract
    alu_cmp<32>(d[0], d[2]);
    if (cc_hi()) goto low_subtract;
    BZ_LABEL(low_below, 1);                    // bcs.s low_next
    if (cc_cs()) goto low_next;
    BZ_LABEL(low_low, 2);                      // cmp.l a0,d1 ; bcs.s low_next
    alu_cmp<32>(d[1], cpu.a[0]);
    if (cc_cs()) goto low_next;
    BZ_LABEL(low_subtract, 2);                 // sub.l a0,d1 ; subx.l d2,d0
    d[1] = alu_sub<32>(d[1], cpu.a[0]);
    d[0] = alu_subx<32>(d[0], d[2]);
    BZ_LABEL(low_bit, 1);                      // bset d4,d7
    d[7] = bset(d[7], d[4]);
    BZ_LABEL(low_next, 2);                     // subq.b #1,d4 ; bmi.s developed
    set_byte(d[4], alu_sub<8>(d[4], 1));
    if (cc_mi()) goto developed;
    BZ_LABEL(low_shift_again, 3);              // lsl.l #1,d1 ; roxl.l #1,d0 ; bcs.s low_subtract
    d[1] = op_lsl_l(d[1], 1);
    d[0] = op_roxl_l(d[0], 1);
    if (cc_cs()) BZ_LOOP(low_subtract);
    BZ_LABEL(low_again, 1);                    // bra.s low_compare
    BZ_LOOP(low_compare);
    BZ_LABEL(overflow, 1);                     // move.l #$7ff00000,d0
    d[0] = alu_logic<32>(0x7ff00000);
    BZ_LABEL(overflow_sign, 2);                // tst.l d4 ; bpl.s overflow_status
    alu_tst<32>(d[4]);
    if (cc_pl()) goto overflow_status;
    BZ_LABEL(overflow_negative, 1);            // bset #31,d0
    d[0] = bset(d[0], 31);
    BZ_LABEL(overflow_status, 2);              // moveq #3,d5 ; bra.w test
    d[5] = alu_logic<32>(3);
    goto test;
    BZ_LABEL(zero, 2);                         // moveq #0,d0 ; moveq #0,d1
    d[0] = 0;
    d[1] = alu_logic<32>(0);
    BZ_LABEL(zero_status, 2);                  // moveq #0,d5 ; bra.w test
    d[5] = alu_logic<32>(0);
    goto test;
    BZ_LABEL(developed, 2);                    // move.l d6,d0 ; move.l d7,d1
    d[0] = d[6];
    d[1] = alu_logic<32>(d[7]);
    BZ_LABEL(to_norm, 3);                      // moveq #0,d2 ; moveq #0,d7 ; bsr.w NormD
    d[2] = 0;
    d[7] = alu_logic<32>(0);
    BZ_CALL(NormD, fp::NORMD, normalised);
    BZ_LABEL(normalised, 2);                   // bclr #20,d0 ; subi.w #11,d7
    d[0] = bclr(d[0], 20);
    set_word(d[7], alu_sub<16>(d[7], 11));
    BZ_LABEL(exponent_step, 2);                // lsl.w #4,d7 ; movea.l (a7)+,a0
    set_word(d[7], op_lsl_w(d[7], 4));
    cpu.a[0] = guest_pop32();
    BZ_LABEL(pop_exponent, 2);                 // move.l (a7)+,d4 ; add.w d7,d4
    d[4] = guest_pop32();
    set_word(d[4], alu_add<16>(d[4], d[7]));
    BZ_LABEL(exponent_limit, 2);               // cmpi.w #$7ff0,d4 ; bge.s overflow
    alu_cmp<16>(d[4], 0x7ff0);
    if (cc_ge()) BZ_LOOP(overflow);
    BZ_LABEL(pack, 3);                         // swap d4 ; tst.w d4 ; bpl.s pack_sign
    d[4] = swap(d[4]);
    alu_tst<16>(d[4]);
    if (cc_pl()) goto pack_sign;
    BZ_LABEL(pack_negative, 1);                // ori.l #$80000000,d4
    d[4] = alu_logic<32>(d[4] | 0x80000000);
    BZ_LABEL(pack_sign, 2);                    // clr.w d4 ; andi.l #$fffff,d0
    set_word(d[4], 0);
    d[0] = alu_logic<32>(d[0] & 0x000fffff);
    BZ_LABEL(pack_or, 1);                      // or.l d4,d0
    d[0] = alu_logic<32>(d[0] | d[4]);
clear_status:
    return fp::status_end(fp::DDIV_END, BZ_PC(clear_status));
test:
    return fp::status_end(fp::DDIV_END, BZ_PC(test));
test_zero:
    return fp::status_end(fp::DDIV_END, BZ_PC(test_zero));
test_sign:
    return fp::status_end(fp::DDIV_END, BZ_PC(test_sign));
test_negative:
    return fp::status_end(fp::DDIV_END, BZ_PC(test_negative));
end:
    return fp::status_end(fp::DDIV_END, BZ_PC(end));
}

// _T$DCmp: the two doubles compared as sign and magnitude bit patterns; CCR only:
// N for a < b, Z for a = b, nothing for a > b.
#define DCMP_LABELS(X) X(start, 0x11b61c) X(b_positive, 0x11b622) X(high, 0x11b626) X(high_above, 0x11b62a) \
    X(low, 0x11b62c) X(low_above, 0x11b630) X(equal, 0x11b632) X(b_negative, 0x11b638) X(neg_high, 0x11b63e) \
    X(neg_high_above, 0x11b642) X(neg_low, 0x11b644) X(neg_low_equal, 0x11b648) X(greater, 0x11b64a)        \
    X(less, 0x11b650)
BZ_ROUTINE(_T$DCmp, "_T$DCmp", DCMP_LABELS) {
    auto& d = cpu.d;
    BZ_ENTRY(DCMP_LABELS);
    BZ_LABEL(start, 2);                        // tst.l d2 ; bmi.w b_negative
    alu_tst<32>(d[2]);
    if (cc_mi()) goto b_negative;
    BZ_LABEL(b_positive, 2);                   // tst.l d0 ; bmi.s less
    alu_tst<32>(d[0]);
    if (cc_mi()) goto less;
    BZ_LABEL(high, 2);                         // cmp.l d2,d0 ; bcs.s less
    alu_cmp<32>(d[0], d[2]);
    if (cc_cs()) goto less;
    BZ_LABEL(high_above, 1);                   // bhi.s greater
    if (cc_hi()) goto greater;
    BZ_LABEL(low, 2);                          // cmp.l d3,d1 ; bcs.s less
    alu_cmp<32>(d[1], d[3]);
    if (cc_cs()) goto less;
    BZ_LABEL(low_above, 1);                    // bhi.s greater
    if (cc_hi()) goto greater;
    BZ_LABEL(equal, 2);                        // move #4,ccr ; rts
    fp::move_ccr(0x04);
    BZ_RTS();
    BZ_LABEL(b_negative, 2);                   // tst.l d0 ; bpl.w greater
    alu_tst<32>(d[0]);
    if (cc_pl()) goto greater;
    BZ_LABEL(neg_high, 2);                     // cmp.l d0,d2 ; bcs.s less
    alu_cmp<32>(d[2], d[0]);
    if (cc_cs()) goto less;
    BZ_LABEL(neg_high_above, 1);               // bhi.s greater
    if (cc_hi()) goto greater;
    BZ_LABEL(neg_low, 2);                      // cmp.l d1,d3 ; bcs.s less
    alu_cmp<32>(d[3], d[1]);
    if (cc_cs()) goto less;
    BZ_LABEL(neg_low_equal, 1);                // beq.s equal
    if (cc_eq()) BZ_LOOP(equal);
    BZ_LABEL(greater, 2);                      // move #0,ccr ; rts
    fp::move_ccr(0);
    BZ_RTS();
    BZ_LABEL(less, 2);                         // move #8,ccr ; rts
    fp::move_ccr(0x08);
    BZ_RTS();
}

// _T$DNeg: D0:D1 := -D0:D1; a zero high long stays as it is, so +0 stays +0.
#define DNEG_LABELS(X) X(start, 0x11b656) X(toggle, 0x11b65a) X(done, 0x11b65e)
BZ_ROUTINE(_T$DNeg, "_T$DNeg", DNEG_LABELS) {
    auto& d = cpu.d;
    BZ_ENTRY(DNEG_LABELS);
    BZ_LABEL(start, 2);                        // tst.l d0 ; beq.s done
    alu_tst<32>(d[0]);
    if (cc_eq()) goto done;
    BZ_LABEL(toggle, 1);                       // bchg #31,d0
    d[0] = fp::bchg(d[0], 31);
    BZ_LABEL(done, 2);                         // tst.l d0 ; rts
    alu_tst<32>(d[0]);
    BZ_RTS();
}

}  // namespace game
