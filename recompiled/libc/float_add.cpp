// Double addition and subtraction, and the increment and decrement by 1.0. The adder aligns
// the smaller operand into a guard long, adds the two's complement mantissas and rounds on
// the guard long alone; the increment and decrement work on the bit patterns directly.
#include "recompiled/libc/float.h"

namespace game {
using fp::bclr;
using fp::bset;
using fp::swap;

// _T$DSub: D0:D1 - D2:D3 as D0:D1 + (-D2:D3); a second operand whose high long is 0 keeps
// its sign. Runs on into _T$DAdd.
#define DSUB_LABELS(X) X(start, 0x11ae76) X(negate, 0x11ae7a)
BZ_ROUTINE(_T$DSub, "_T$DSub", DSUB_LABELS) {
    BZ_ENTRY(DSUB_LABELS);
    BZ_LABEL(start, 2);                        // tst.l d2 ; beq.s _T$DAdd
    alu_tst<32>(cpu.d[2]);
    if (cc_eq()) BZ_FALL_INTO(fp::DADD);
    BZ_LABEL(negate, 1);                       // bchg #31,d2
    cpu.d[2] = fp::bchg(cpu.d[2], 31);
    BZ_FALL_INTO(fp::DADD);
}

// _T$DAdd: D0:D1 := D0:D1 + D2:D3; CCR N and Z of the result, V, C and X clear; a range
// error ends in TRAPV. Keeps D4-D7; D2 and D3 return working values.
#define DADD_LABELS(X) X(start, 0x11ae7e) X(b_zero, 0x11ae82) X(a_test, 0x11ae86) X(a_zero, 0x11ae8a)        \
    X(setup, 0x11ae90) X(sign_a, 0x11aeb2) X(a_negative, 0x11aeb8) X(sign_b, 0x11aebc) X(b_negative, 0x11aec2) \
    X(exponents, 0x11aec6) X(difference, 0x11aed8) X(same, 0x11aede) X(differ, 0x11aee4) X(exchange, 0x11aee6) \
    X(ordered, 0x11aef0) X(drop, 0x11aef8) X(drop_negative, 0x11af02) X(align, 0x11af0a) X(align32, 0x11af10) \
    X(align16, 0x11af1a) X(shift16, 0x11af20) X(align8, 0x11af2a) X(shift8, 0x11af30) X(bit_loop, 0x11af3e)  \
    X(bits_test, 0x11af44) X(add, 0x11af48) X(negative, 0x11af52) X(positive, 0x11af5c) X(high_zero, 0x11af62) \
    X(move32, 0x11af66) X(low_zero, 0x11af6a) X(move64, 0x11af6e) X(exact_zero, 0x11af76)                     \
    X(normalise, 0x11af7c) X(pack, 0x11af7e) X(test, 0x11af82) X(test_zero, 0x11af86) X(test_sign, 0x11af8a) \
    X(test_negative, 0x11af8c) X(end, 0x11af90)
BZ_ROUTINE(_T$DAdd, "_T$DAdd", DADD_LABELS) {
    auto& d = cpu.d;
    BZ_ENTRY(DADD_LABELS);
    BZ_LABEL(start, 2);                        // tst.l d2 ; bne.s a_test
    alu_tst<32>(d[2]);
    if (cc_ne()) goto a_test;
    BZ_LABEL(b_zero, 2);                       // tst.l d0 ; rts: b counts as zero
    alu_tst<32>(d[0]);
    BZ_RTS();
    BZ_LABEL(a_test, 2);                       // tst.l d0 ; bne.s setup
    alu_tst<32>(d[0]);
    if (cc_ne()) goto setup;
    BZ_LABEL(a_zero, 3);                       // move.l d3,d1 ; move.l d2,d0 ; rts: a counts as zero
    d[1] = d[3];
    d[0] = alu_logic<32>(d[2]);
    BZ_RTS();
    BZ_LABEL(setup, 11);                       // movem.l d4-d7,-(a7) ; move.l d0,d7 ; move.l d2,d6 ; the hidden bits
    bz::movem_push(0x00f0);                    // into D0 and D2 ; clr.w/swap d7 and d6
    d[7] = d[0];
    d[6] = d[2];
    d[0] = (d[0] & 0x000fffff) | 0x00100000;
    d[2] = (d[2] & 0x000fffff) | 0x00100000;
    d[7] >>= 16;
    d[6] = alu_logic<32>(d[6] >> 16);
    BZ_LABEL(sign_a, 2);                       // bclr #15,d7 ; beq.s sign_b
    d[7] = bclr(d[7], 15);
    if (cc_eq()) goto sign_b;
    BZ_LABEL(a_negative, 2);                   // neg.l d1 ; negx.l d0
    d[1] = alu_neg<32>(d[1]);
    d[0] = alu_negx<32>(d[0]);
    BZ_LABEL(sign_b, 2);                       // bclr #15,d6 ; beq.s exponents
    d[6] = bclr(d[6], 15);
    if (cc_eq()) goto exponents;
    BZ_LABEL(b_negative, 2);                   // neg.l d3 ; negx.l d2
    d[3] = alu_neg<32>(d[3]);
    d[2] = alu_negx<32>(d[2]);
    BZ_LABEL(exponents, 5);                    // moveq #0,d5 ; lsr.w #4,d7 ; subi.w #$3ff,d7 ; lsr.w #4,d6 ; subi.w #$3ff,d6
    d[5] = 0;
    set_word(d[7], alu_sub<16>(op_lsr_w(d[7], 4), 0x3ff));
    set_word(d[6], alu_sub<16>(op_lsr_w(d[6], 4), 0x3ff));
    BZ_LABEL(difference, 3);                   // move.w d7,d4 ; sub.w d6,d4 ; bne.s differ
    set_word(d[4], alu_sub<16>(d[7], d[6]));
    if (cc_ne()) goto differ;
    BZ_LABEL(same, 2);                         // moveq #0,d6 ; bra.w add
    d[6] = alu_logic<32>(0);
    goto add;
    BZ_LABEL(differ, 1);                       // bpl.s ordered
    if (cc_pl()) goto ordered;
    BZ_LABEL(exchange, 4);                     // move.l d6,d7 ; neg.w d4 ; exg d0,d2 ; exg d1,d3
    d[7] = d[6];
    set_word(d[4], alu_neg<16>(d[4]));
    std::swap(d[0], d[2]);
    std::swap(d[1], d[3]);
    BZ_LABEL(ordered, 3);                      // moveq #0,d6 ; cmpi.w #54,d4 ; bls.s align
    d[6] = 0;
    alu_cmp<16>(d[4], 54);
    if (cc_ls()) goto align;
    // The smaller operand lies wholly below the guard long: the larger is packed again as it is.
    BZ_LABEL(drop, 3);                         // move.l d0,d4 ; andi.l #$80000000,d4 ; beq.w pack
    d[4] = alu_logic<32>(d[0] & 0x80000000);
    if (cc_eq()) goto pack;
    BZ_LABEL(drop_negative, 4);                // neg.l d6 ; negx.l d1 ; negx.l d0 ; bra.w pack
    d[6] = alu_neg<32>(d[6]);
    d[1] = alu_negx<32>(d[1]);
    d[0] = alu_negx<32>(d[0]);
    goto pack;
    // D2:D3:D6 right by d as one 96-bit two's complement value: longs, a word, a byte, bits.
    BZ_LABEL(align, 2);                        // cmpi.w #32,d4 ; bcs.s align16
    alu_cmp<16>(d[4], 32);
    if (cc_cs()) goto align16;
    BZ_LABEL(align32, 5);                      // move.l d3,d6 ; move.l d2,d3 ; add.l d2,d2 ; subx.l d2,d2 ; subi.w #32,d4
    d[6] = d[3];
    d[3] = d[2];
    d[2] = alu_add<32>(d[2], d[2]);
    d[2] = alu_subx<32>(d[2], d[2]);
    set_word(d[4], alu_sub<16>(d[4], 32));
    BZ_LABEL(align16, 2);                      // cmpi.w #16,d4 ; bcs.s align8
    alu_cmp<16>(d[4], 16);
    if (cc_cs()) goto align8;
    BZ_LABEL(shift16, 7);                      // swap d6 ; move.w d3,d6 ; swap d6 ; swap d3 ; move.w d2,d3 ; swap d3 ...
    d[6] = d[3] << 16 | d[6] >> 16;            // ; asr.l #8,d2 ; asr.l #8,d2 ; subi.w #16,d4
    d[3] = d[2] << 16 | d[3] >> 16;
    d[2] = op_asr_l(d[2], 16);
    set_word(d[4], alu_sub<16>(d[4], 16));
    BZ_LABEL(align8, 2);                       // cmpi.w #8,d4 ; bcs.s bits_test
    alu_cmp<16>(d[4], 8);
    if (cc_cs()) goto bits_test;
    BZ_LABEL(shift8, 7);                       // move.b d3,d6 ; move.b d2,d3 ; asr.l #8,d2 ; ror.l #8,d3 ; ror.l #8,d6
    set_byte(d[6], d[3]);                      // subq.w #8,d4 ; bra.s bits_test
    set_byte(d[3], d[2]);
    d[2] = op_asr_l(d[2], 8);
    d[3] = op_ror_l(d[3], 8);
    d[6] = op_ror_l(d[6], 8);
    set_word(d[4], alu_sub<16>(d[4], 8));
    goto bits_test;
    BZ_LABEL(bit_loop, 3);                     // asr.l #1,d2 ; roxr.l #1,d3 ; roxr.l #1,d6
    d[2] = op_asr_l(d[2], 1);
    d[3] = op_roxr_l(d[3], 1);
    d[6] = op_roxr_l(d[6], 1);
    BZ_LABEL(bits_test, 1);                    // dbf d4,bit_loop
    if (fp::dbra(d[4])) BZ_LOOP(bit_loop);
    BZ_LABEL(add, 4);                          // moveq #0,d4 ; add.l d3,d1 ; addx.l d2,d0 ; bpl.s positive
    d[4] = 0;
    d[1] = alu_add<32>(d[1], d[3]);
    d[0] = alu_addx<32>(d[0], d[2]);
    if (cc_pl()) goto positive;
    BZ_LABEL(negative, 4);                     // move.l #$80000000,d4 ; neg.l d6 ; negx.l d1 ; negx.l d0
    d[4] = 0x80000000;
    d[6] = alu_neg<32>(d[6]);
    d[1] = alu_negx<32>(d[1]);
    d[0] = alu_negx<32>(d[0]);
    BZ_LABEL(positive, 3);                     // move.l d6,d2 ; tst.l d0 ; bne.s normalise
    d[2] = d[6];
    alu_tst<32>(d[0]);
    if (cc_ne()) goto normalise;
    BZ_LABEL(high_zero, 2);                    // tst.l d1 ; beq.s low_zero
    alu_tst<32>(d[1]);
    if (cc_eq()) goto low_zero;
    BZ_LABEL(move32, 5);                       // move.l d1,d0 ; move.l d2,d1 ; moveq #0,d2 ; subi.w #32,d7 ; bra.s normalise
    d[0] = d[1];
    d[1] = d[2];
    d[2] = 0;
    set_word(d[7], alu_sub<16>(d[7], 32));
    goto normalise;
    BZ_LABEL(low_zero, 2);                     // tst.l d6 ; beq.s exact_zero
    alu_tst<32>(d[6]);
    if (cc_eq()) goto exact_zero;
    BZ_LABEL(move64, 4);                       // move.l d6,d0 ; moveq #0,d2 ; subi.w #64,d7 ; bra.s normalise
    d[0] = d[6];
    d[2] = 0;
    set_word(d[7], alu_sub<16>(d[7], 64));
    goto normalise;
    BZ_LABEL(exact_zero, 3);                   // moveq #0,d0 ; moveq #0,d1 ; bra.s test: x + -x is +0
    d[0] = 0;
    d[1] = alu_logic<32>(0);
    goto test;
    BZ_LABEL(normalise, 1);                    // bsr.s AddNormD
    BZ_CALL(AddNormD, fp::ADDNORMD, pack);
    BZ_LABEL(pack, 1);                         // bsr.w PackD
    BZ_CALL(PackD, fp::PACKD, test);
test:
    return fp::status_end(fp::DADD_END, BZ_PC(test));
test_zero:
    return fp::status_end(fp::DADD_END, BZ_PC(test_zero));
test_sign:
    return fp::status_end(fp::DADD_END, BZ_PC(test_sign));
test_negative:
    return fp::status_end(fp::DADD_END, BZ_PC(test_negative));
end:
    return fp::status_end(fp::DADD_END, BZ_PC(end));
}

// AddNormD: normalises D0:D1:D2 one bit per step (value x 2^(D7-84)) and rounds to nearest
// even on the guard long D2, which it leaves as it ends; CCR Z clear.
#define ADDNORMD_LABELS(X) X(start, 0x11af9a) X(low_test, 0x11af9e) X(guard_test, 0x11afa2) X(zero, 0x11afa6) \
    X(high_test, 0x11afaa) X(shift_right, 0x11afb2) X(low_enough, 0x11afbc) X(shift_left, 0x11afc4)         \
    X(round, 0x11afce) X(round_up, 0x11afd2) X(carry, 0x11afd6) X(carry_out, 0x11afe0) X(no_carry, 0x11afe8) \
    X(tie, 0x11aff0) X(done, 0x11aff4)
BZ_ROUTINE(AddNormD, "AddNormD", ADDNORMD_LABELS) {
    auto& d = cpu.d;
    BZ_ENTRY(ADDNORMD_LABELS);
    BZ_LABEL(start, 2);                        // tst.l d0 ; bne.s high_test
    alu_tst<32>(d[0]);
    if (cc_ne()) goto high_test;
    BZ_LABEL(low_test, 2);                     // tst.l d1 ; bne.s high_test
    alu_tst<32>(d[1]);
    if (cc_ne()) goto high_test;
    BZ_LABEL(guard_test, 2);                   // tst.l d2 ; bne.s high_test
    alu_tst<32>(d[2]);
    if (cc_ne()) goto high_test;
    BZ_LABEL(zero, 2);                         // moveq #0,d7 ; rts
    d[7] = alu_logic<32>(0);
    BZ_RTS();
    BZ_LABEL(high_test, 2);                    // cmpi.l #$200000,d0 ; bcs.s low_enough
    alu_cmp<32>(d[0], 0x00200000);
    if (cc_cs()) goto low_enough;
    BZ_LABEL(shift_right, 5);                  // lsr.l #1,d0 ; roxr.l #1,d1 ; roxr.l #1,d2 ; addq.w #1,d7 ; bra.s start
    fp::shift_right_3();
    set_word(d[7], alu_add<16>(d[7], 1));
    BZ_LOOP(start);
    BZ_LABEL(low_enough, 2);                   // cmpi.l #$100000,d0 ; bcc.s round
    alu_cmp<32>(d[0], 0x00100000);
    if (cc_cc()) goto round;
    BZ_LABEL(shift_left, 5);                   // lsl.l #1,d2 ; roxl.l #1,d1 ; roxl.l #1,d0 ; subq.w #1,d7 ; bra.s low_enough
    fp::shift_left_3();
    set_word(d[7], alu_sub<16>(d[7], 1));
    BZ_LOOP(low_enough);
round:
    fp::round_on_guard(fp::ADDNORMD_ROUND, BZ_PC(round));
    goto done;
round_up:
    fp::round_on_guard(fp::ADDNORMD_ROUND, BZ_PC(round_up));
    goto done;
carry:
    fp::round_on_guard(fp::ADDNORMD_ROUND, BZ_PC(carry));
    goto done;
carry_out:
    fp::round_on_guard(fp::ADDNORMD_ROUND, BZ_PC(carry_out));
    goto done;
no_carry:
    fp::round_on_guard(fp::ADDNORMD_ROUND, BZ_PC(no_carry));
    goto done;
tie:
    fp::round_on_guard(fp::ADDNORMD_ROUND, BZ_PC(tie));
    BZ_LABEL(done, 2);                         // andi #$fb,ccr ; rts
    fp::and_ccr(0x1b);
    BZ_RTS();
}

// _T$DDec and _T$DInc: x - 1.0 and x + 1.0 on the bit patterns. Each routine's sign test
// picks the magnitude decrement (sign(x) x (|x| - 1)) or the magnitude increment
// (sign(x) x (|x| + 1)); both end at the shared exits. No range check: the exponent field is
// written as computed. Keeps D2-D5.
#define DDEC_LABELS(X) X(start, 0x11affa) X(dec, 0x11b006) X(dec_zero, 0x11b00a) X(dec_nonzero, 0x11b010) \
    X(dec_exponent, 0x11b016) X(dec_not_small, 0x11b01c) X(dec_large, 0x11b020) X(dec_large_go, 0x11b026) \
    X(dec_large_high, 0x11b02c) X(dec_large_low, 0x11b032) X(dec_large_check, 0x11b038) \
    X(dec_large_shift, 0x11b03c) X(dec_large_pack, 0x11b042) X(dec_small, 0x11b048) X(dec_negligible, 0x11b04e) \
    X(dec_small_go, 0x11b054) X(dec_far, 0x11b058) X(dec_far_direction, 0x11b05e) X(dec_far_right, 0x11b064) \
    X(dec_far_right_loop, 0x11b06a) X(dec_far_right_done, 0x11b06e) X(dec_far_left, 0x11b074) \
    X(dec_far_left_loop, 0x11b07a) X(dec_far_left_done, 0x11b080) X(dec_near, 0x11b086) \
    X(dec_near_loop, 0x11b08a) X(dec_one_minus, 0x11b090) X(dec_normalise, 0x11b096) X(dec_plus_zero, 0x11b09c) \
    X(exit, 0x11b0a2) X(norm_test, 0x11b0a8) X(norm_shift, 0x11b0b6) X(dec_round, 0x11b0c6) \
    X(dec_round_up, 0x11b0d6) X(dec_carry, 0x11b0e6) X(dec_carry_out, 0x11b0f6) X(dec_no_carry, 0x11b104) \
    X(dec_tie, 0x11b114) X(dec_pack, 0x11b124) X(dec_pack_negative, 0x11b134) X(dec_or, 0x11b144) \
    X(inc, 0x11b160) X(inc_zero, 0x11b16a) X(inc_nonzero, 0x11b174) X(inc_exponent, 0x11b17e) \
    X(inc_small, 0x11b188) X(inc_negligible, 0x11b192) X(inc_small_go, 0x11b19c) X(inc_near, 0x11b1a6) \
    X(inc_far, 0x11b1b0) X(inc_far_32, 0x11b1ba) X(inc_far_bits, 0x11b1c4) X(inc_far_loop, 0x11b1ce) \
    X(inc_one_plus, 0x11b1d8) X(inc_one_negative, 0x11b1e2) X(inc_large, 0x11b1ec) X(inc_large_go, 0x11b1f6) \
    X(inc_large_high, 0x11b200) X(inc_large_low, 0x11b20a) X(inc_carry_test, 0x11b214) X(inc_carry, 0x11b21e) \
    X(inc_round_up, 0x11b22a) X(inc_round_carry, 0x11b236) X(inc_round_out, 0x11b242) X(inc_even, 0x11b24e) \
    X(inc_pack, 0x11b25a) X(inc_pack_negative, 0x11b266) X(inc_or, 0x11b272) X(unchanged, 0x11b27e) \
    X(one, 0x11b286)
BZ_ROUTINE(_T$DDec, "_T$DDec", DDEC_LABELS) {
    auto& d = cpu.d;
    BZ_ENTRY(DDEC_LABELS);
    BZ_LABEL(start, 4);                        // movem.l d2-d5,-(a7) ; moveq #0,d2 ; tst.l d0 ; bmi.w inc
    bz::movem_push(0x003c);
    d[2] = 0;
    alu_tst<32>(d[0]);
    if (cc_mi()) goto inc;
    // The magnitude decrement: sign(x) x (|x| - 1).
    BZ_LABEL(dec, 5);                          // move.l d0,d3 ; bclr #31,d3 ; clr.w d3 ; swap d3 ; bne.s dec_nonzero
    d[3] = alu_logic<32>((d[0] & 0x7fffffff) >> 16);
    if (cc_ne()) goto dec_nonzero;
    BZ_LABEL(dec_zero, 4);                     // move.l d0,d4 ; not.l d4 ; andi.l #$80000000,d4 ; bra.w one
    d[4] = alu_logic<32>(~d[0] & 0x80000000);  // 1.0 with the opposite sign
    goto one;
    BZ_LABEL(dec_nonzero, 4);                  // move.l d0,d4 ; move.l d0,d5 ; andi.l #$80000000,d5 ; or.l d5,d3
    d[4] = d[0];                               // (bit 31 of D3: x is negative)
    d[5] = d[0] & 0x80000000;
    d[3] |= d[5];
    BZ_LABEL(dec_exponent, 5);                 // andi.l #$fffff,d0 ; ori.l #$100000,d0 ; lsr.w #4,d3 ; subi.w #$3ff,d3 ; bmi.s dec_small
    d[0] = (d[0] & 0x000fffff) | 0x00100000;
    set_word(d[3], alu_sub<16>(op_lsr_w(d[3], 4), 0x3ff));
    if (cc_mi()) goto dec_small;
    BZ_LABEL(dec_not_small, 1);                // beq.w dec_normalise: 1 <= |x| < 2
    if (cc_eq()) goto dec_normalise;
    // e > 0: 1.0 taken from the mantissa in place, exact, then packed without rounding.
    BZ_LABEL(dec_large, 2);                    // cmpi.w #54,d3 ; bge.w unchanged
    alu_cmp<16>(d[3], 54);
    if (cc_ge()) goto unchanged;
    BZ_LABEL(dec_large_go, 2);                 // subi.w #20,d3 ; bgt.s dec_large_low
    set_word(d[3], alu_sub<16>(d[3], 20));
    if (cc_gt()) goto dec_large_low;
    BZ_LABEL(dec_large_high, 6);               // move.w d3,d4 ; neg.w d4 ; moveq #0,d5 ; bset d4,d5 ; sub.l d5,d0 ; bra.s dec_large_check
    set_word(d[4], alu_neg<16>(d[3]));
    d[5] = bset(0, d[4]);
    d[0] = alu_sub<32>(d[0], d[5]);
    goto dec_large_check;
    BZ_LABEL(dec_large_low, 8);                // moveq #0,d2 ; move.w d3,d4 ; neg.w d4 ; moveq #0,d5 ; bset d4,d5
    d[2] = 0;                                  // sub.l d5,d1 ; moveq #0,d5 ; subx.l d5,d0
    set_word(d[4], alu_neg<16>(d[3]));
    d[5] = bset(0, d[4]);
    if (uint16_t(d[3]) == 53 - 20) d[5] = d[1] & 1;  // 1.0 is half of x's last unit: ties to even
    d[1] = alu_sub<32>(d[1], d[5]);
    d[5] = 0;
    d[0] = alu_subx<32>(d[0], d[5]);
    BZ_LABEL(dec_large_check, 2);              // btst #20,d0 ; bne.s dec_large_pack
    fp::btst(d[0], 20);
    if (cc_ne()) goto dec_large_pack;
    BZ_LABEL(dec_large_shift, 3);              // lsl.l #1,d1 ; roxl.l #1,d0 ; subq.w #1,d3: one step is enough
    d[1] = op_lsl_l(d[1], 1);
    d[0] = op_roxl_l(d[0], 1);
    set_word(d[3], alu_sub<16>(d[3], 1));
    BZ_LABEL(dec_large_pack, 11);              // andi.l #$fffff,d0 ; addi.w #$413,d3 ; lsl.w #4,d3 ; the sign flag to
    d[0] &= 0x000fffff;                        // bit 15 (move.l d3,d5 ; clr.w d5 ; swap d5 ; andi.w #$8000,d5 ; or.w d5,d3)
    set_word(d[3], op_lsl_w(alu_add<16>(d[3], 0x413), 4));  // swap d3 ; clr.w d3 ; or.l d3,d0 ; bra.w exit
    d[5] = (d[3] >> 16) & 0x8000;
    set_word(d[3], d[3] | d[5]);
    d[3] = swap(d[3]) & 0xffff0000;
    d[0] = alu_logic<32>(d[0] | d[3]);
    goto exit;
    // e < 0: 1.0 - |x| with the opposite sign, aligned into D0:D1:D2 and negated.
    BZ_LABEL(dec_small, 5);                    // bchg #31,d3 ; move.w d3,d5 ; neg.w d5 ; cmpi.w #54,d5 ; bcs.s dec_small_go
    d[3] = fp::bchg(d[3], 31);
    set_word(d[5], alu_neg<16>(d[3]));
    alu_cmp<16>(d[5], 54);
    if (cc_cs()) goto dec_small_go;
    BZ_LABEL(dec_negligible, 3);               // move.l d3,d4 ; andi.l #$80000000,d4 ; bra.w one
    d[4] = alu_logic<32>(d[3] & 0x80000000);
    goto one;
    BZ_LABEL(dec_small_go, 2);                 // cmpi.w #20,d5 ; bls.s dec_near
    alu_cmp<16>(d[5], 20);
    if (cc_ls()) goto dec_near;
    BZ_LABEL(dec_far, 5);                      // move.l d1,d2 ; move.l d0,d1 ; moveq #0,d0 ; subi.w #32,d5 ; beq.s dec_one_minus
    d[2] = d[1];
    d[1] = d[0];
    d[0] = 0;
    set_word(d[5], alu_sub<16>(d[5], 32));
    if (cc_eq()) goto dec_one_minus;
    BZ_LABEL(dec_far_direction, 1);            // bmi.s dec_far_left
    if (cc_mi()) goto dec_far_left;
    BZ_LABEL(dec_far_right, 1);                // subq.w #1,d5
    set_word(d[5], alu_sub<16>(d[5], 1));
    BZ_LABEL(dec_far_right_loop, 3);           // lsr.l #1,d1 ; roxr.l #1,d2 ; dbf d5,dec_far_right_loop
    d[1] = op_lsr_l(d[1], 1);
    d[2] = op_roxr_l(d[2], 1);
    if (fp::dbra(d[5])) BZ_LOOP(dec_far_right_loop);
    BZ_LABEL(dec_far_right_done, 1);           // bra.s dec_one_minus
    goto dec_one_minus;
    BZ_LABEL(dec_far_left, 2);                 // neg.w d5 ; subq.w #1,d5
    set_word(d[5], alu_sub<16>(alu_neg<16>(d[5]), 1));
    BZ_LABEL(dec_far_left_loop, 3);            // lsl.l #1,d2 ; roxl.l #1,d1 ; dbf d5,dec_far_left_loop
    d[2] = op_lsl_l(d[2], 1);
    d[1] = op_roxl_l(d[1], 1);
    if (fp::dbra(d[5])) BZ_LOOP(dec_far_left_loop);
    BZ_LABEL(dec_far_left_done, 1);            // bra.s dec_one_minus
    goto dec_one_minus;
    BZ_LABEL(dec_near, 1);                     // subq.w #1,d5 (D2 is 0 from the entry)
    set_word(d[5], alu_sub<16>(d[5], 1));
    BZ_LABEL(dec_near_loop, 4);                // lsr.l #1,d0 ; roxr.l #1,d1 ; roxr.l #1,d2 ; dbf d5,dec_near_loop
    fp::shift_right_3();
    if (fp::dbra(d[5])) BZ_LOOP(dec_near_loop);
    BZ_LABEL(dec_one_minus, 5);                // neg.l d2 ; negx.l d1 ; negx.l d0 ; addi.l #$100000,d0 ; clr.w d3
    d[2] = alu_neg<32>(d[2]);
    d[1] = alu_negx<32>(d[1]);
    d[0] = alu_negx<32>(d[0]);
    d[0] = alu_add<32>(d[0], 0x00100000);
    set_word(d[3], alu_logic<16>(0));
    BZ_LABEL(dec_normalise, 4);                // bclr #20,d0 ; move.l d0,d5 ; or.l d1,d5 ; bne.s norm_test
    d[0] = bclr(d[0], 20);
    d[5] = alu_logic<32>(d[0] | d[1]);
    if (cc_ne()) goto norm_test;
    BZ_LABEL(dec_plus_zero, 2);                // moveq #0,d0 ; moveq #0,d1: x - 1 is +0
    d[0] = 0;
    d[1] = alu_logic<32>(0);
    BZ_LABEL(exit, 2);                         // movem.l (a7)+,d2-d5 ; rts
    bz::movem_pop(0x003c);
    BZ_RTS();
    // e <= 0: remove the hidden bit, normalise and round the difference, pack.
    BZ_LABEL(norm_test, 2);                    // btst #20,d0 ; bne.s dec_round
    fp::btst(d[0], 20);
    if (cc_ne()) goto dec_round;
    BZ_LABEL(norm_shift, 5);                   // lsl.l #1,d2 ; roxl.l #1,d1 ; roxl.l #1,d0 ; subq.w #1,d3 ; bra.s norm_test
    fp::shift_left_3();
    set_word(d[3], alu_sub<16>(d[3], 1));
    BZ_LOOP(norm_test);
dec_round:
    fp::round_on_guard(fp::DEC_ROUND, BZ_PC(dec_round));
    goto dec_pack;
dec_round_up:
    fp::round_on_guard(fp::DEC_ROUND, BZ_PC(dec_round_up));
    goto dec_pack;
dec_carry:
    fp::round_on_guard(fp::DEC_ROUND, BZ_PC(dec_carry));
    goto dec_pack;
dec_carry_out:
    fp::round_on_guard(fp::DEC_ROUND, BZ_PC(dec_carry_out));
    goto dec_pack;
dec_no_carry:
    fp::round_on_guard(fp::DEC_ROUND, BZ_PC(dec_no_carry));
    goto dec_pack;
dec_tie:
    fp::round_on_guard(fp::DEC_ROUND, BZ_PC(dec_tie));
    BZ_LABEL(dec_pack, 6);                     // bclr #20,d0 ; addi.w #$3ff,d3 ; lsl.w #4,d3 ; swap d3 ; tst.w d3 ; bpl.s dec_or
    d[0] = bclr(d[0], 20);
    set_word(d[3], op_lsl_w(alu_add<16>(d[3], 0x3ff), 4));
    d[3] = swap(d[3]);
    alu_tst<16>(d[3]);
    if (cc_pl()) goto dec_or;
    BZ_LABEL(dec_pack_negative, 1);            // bset #31,d3
    d[3] = bset(d[3], 31);
    BZ_LABEL(dec_or, 3);                       // clr.w d3 ; or.l d3,d0 ; bra.w exit
    set_word(d[3], 0);
    d[0] = alu_logic<32>(d[0] | d[3]);
    BZ_LOOP(exit);
    // The magnitude increment: sign(x) x (|x| + 1).
    BZ_LABEL(inc, 5);                          // move.l d0,d3 ; bclr #31,d3 ; clr.w d3 ; swap d3 ; bne.s inc_nonzero
    d[3] = alu_logic<32>((d[0] & 0x7fffffff) >> 16);
    if (cc_ne()) goto inc_nonzero;
    BZ_LABEL(inc_zero, 3);                     // move.l d0,d4 ; andi.l #$80000000,d4 ; bra.w one
    d[4] = alu_logic<32>(d[0] & 0x80000000);
    goto one;
    BZ_LABEL(inc_nonzero, 4);                  // move.l d0,d4 ; move.l d0,d5 ; andi.l #$80000000,d5 ; or.l d5,d3
    d[4] = d[0];
    d[5] = d[0] & 0x80000000;
    d[3] |= d[5];
    BZ_LABEL(inc_exponent, 5);                 // andi.l #$fffff,d0 ; ori.l #$100000,d0 ; lsr.w #4,d3 ; subi.w #$3ff,d3 ; bpl.w inc_large
    d[0] = (d[0] & 0x000fffff) | 0x00100000;
    set_word(d[3], alu_sub<16>(op_lsr_w(d[3], 4), 0x3ff));
    if (cc_pl()) goto inc_large;
    // e < 0: 1.0 + |x| with x's sign; x's bits below 1.0's last bit are dropped.
    BZ_LABEL(inc_small, 4);                    // move.w d3,d5 ; neg.w d5 ; cmpi.w #54,d5 ; bcs.s inc_small_go
    set_word(d[5], alu_neg<16>(d[3]));
    alu_cmp<16>(d[5], 54);
    if (cc_cs()) goto inc_small_go;
    BZ_LABEL(inc_negligible, 3);               // move.l d3,d4 ; andi.l #$80000000,d4 ; bra.w one
    d[4] = alu_logic<32>(d[3] & 0x80000000);
    goto one;
    BZ_LABEL(inc_small_go, 2);                 // cmpi.w #20,d5 ; bcc.s inc_far
    alu_cmp<16>(d[5], 20);
    if (cc_cc()) goto inc_far;
    BZ_LABEL(inc_near, 13);                    // ror.l d5,d0 ; ror.l d5,d1 ; the mask (1 << (32 - n)) - 1 in D5,
    {                                          // D3.w = 32 - n ; D2, D1, D0 split by it ; bra.s inc_one_plus
        uint32_t n = d[5] & 63;
        d[0] = op_ror_l(d[0], n);
        d[1] = op_ror_l(d[1], n);
        set_word(d[3], 32 - n);
        d[5] = bset(0, d[3]) - 1;
        d[2] = d[1] & ~d[5];
        d[1] = (d[1] & d[5]) | (d[0] & ~d[5]);
        d[0] = alu_logic<32>(d[0] & d[5]);
    }
    goto inc_one_plus;
    BZ_LABEL(inc_far, 3);                      // moveq #0,d2 ; cmpi.w #32,d5 ; bcs.s inc_far_bits
    d[2] = 0;
    alu_cmp<16>(d[5], 32);
    if (cc_cs()) goto inc_far_bits;
    BZ_LABEL(inc_far_32, 4);                   // move.l d1,d2 ; move.l d0,d1 ; moveq #0,d0 ; subi.w #32,d5
    d[2] = d[1];
    d[1] = d[0];
    d[0] = 0;
    set_word(d[5], alu_sub<16>(d[5], 32));
    BZ_LABEL(inc_far_bits, 2);                 // subq.w #1,d5 ; bmi.s inc_one_plus
    set_word(d[5], alu_sub<16>(d[5], 1));
    if (cc_mi()) goto inc_one_plus;
    BZ_LABEL(inc_far_loop, 4);                 // lsr.l #1,d0 ; roxr.l #1,d1 ; roxr.l #1,d2 ; dbf d5,inc_far_loop
    fp::shift_right_3();
    if (fp::dbra(d[5])) BZ_LOOP(inc_far_loop);
    BZ_LABEL(inc_one_plus, 4);                 // ori.l #$3ff00000,d0 ; move.l #$3ff00000,d4 ; tst.l d3 ; bpl.w exit
    d[0] |= 0x3ff00000;
    d[4] = 0x3ff00000;
    alu_tst<32>(d[3]);
    if (cc_pl()) BZ_LOOP(exit);
    BZ_LABEL(inc_one_negative, 2);             // bset #31,d0 ; bra.w exit
    d[0] = bset(d[0], 31);
    BZ_LOOP(exit);
    // e >= 0: 1.0 added in place; reaching the next power of two halves the sum once.
    BZ_LABEL(inc_large, 2);                    // cmpi.w #54,d3 ; bge.s unchanged
    alu_cmp<16>(d[3], 54);
    if (cc_ge()) goto unchanged;
    BZ_LABEL(inc_large_go, 5);                 // move.w d3,d5 ; moveq #0,d2 ; moveq #0,d4 ; subi.w #20,d3 ; bgt.s inc_large_low
    set_word(d[5], d[3]);
    d[2] = 0;
    d[4] = 0;
    set_word(d[3], alu_sub<16>(d[3], 20));
    if (cc_gt()) goto inc_large_low;
    BZ_LABEL(inc_large_high, 5);               // neg.w d3 ; bset d3,d2 ; neg.w d3 ; add.l d2,d0 ; bra.s inc_carry_test
    d[0] = alu_add<32>(d[0], 1u << ((0u - d[3]) & 31));
    goto inc_carry_test;
    BZ_LABEL(inc_large_low, 5);                // neg.w d3 ; bset d3,d2 ; neg.w d3 ; add.l d2,d1 ; addx.l d4,d0
    d[1] = alu_add<32>(d[1], uint16_t(d[3]) == 53 - 20 ? d[1] & 1 : 1u << ((0u - d[3]) & 31));
    d[0] = alu_addx<32>(d[0], d[4]);
    BZ_LABEL(inc_carry_test, 2);               // btst #21,d0 ; beq.s inc_pack
    fp::btst(d[0], 21);
    if (cc_eq()) goto inc_pack;
    BZ_LABEL(inc_carry, 4);                    // addq.w #1,d5 ; lsr.l #1,d0 ; roxr.l #1,d1 ; bcc.s inc_pack
    set_word(d[5], alu_add<16>(d[5], 1));
    fp::shift_right_2();
    if (cc_cc()) goto inc_pack;
    BZ_LABEL(inc_round_up, 2);                 // addq.l #1,d1 ; bcc.s inc_even
    d[1] = alu_add<32>(d[1], 1);
    if (cc_cc()) goto inc_even;
    BZ_LABEL(inc_round_carry, 3);              // addq.l #1,d0 ; cmpi.l #$200000,d0 ; bne.s inc_pack
    d[0] = alu_add<32>(d[0], 1);
    alu_cmp<32>(d[0], 0x00200000);
    if (cc_ne()) goto inc_pack;
    BZ_LABEL(inc_round_out, 4);                // lsr.l #1,d0 ; roxr.l #1,d1 ; addq.w #1,d5 ; bra.s inc_carry_test
    fp::shift_right_2();
    set_word(d[5], alu_add<16>(d[5], 1));
    BZ_LOOP(inc_carry_test);
    BZ_LABEL(inc_even, 1);                     // bclr #0,d1
    d[1] = bclr(d[1], 0);
    BZ_LABEL(inc_pack, 6);                     // addi.w #$3ff,d5 ; lsl.w #4,d5 ; swap d5 ; clr.w d5 ; tst.l d3 ; bpl.s inc_or
    set_word(d[5], op_lsl_w(alu_add<16>(d[5], 0x3ff), 4));
    d[5] = swap(d[5]) & 0xffff0000;
    alu_tst<32>(d[3]);
    if (cc_pl()) goto inc_or;
    BZ_LABEL(inc_pack_negative, 1);            // ori.l #$80000000,d5
    d[5] |= 0x80000000;
    BZ_LABEL(inc_or, 4);                       // bclr #20,d0 ; or.l d5,d0 ; bra.w exit
    d[0] = bclr(d[0], 20);
    d[0] = alu_logic<32>(d[0] | d[5]);
    BZ_LOOP(exit);
    BZ_LABEL(unchanged, 2);                    // move.l d4,d0 ; bra.w exit: x as it came
    d[0] = alu_logic<32>(d[4]);
    BZ_LOOP(exit);
    BZ_LABEL(one, 4);                          // move.l #$3ff00000,d0 ; moveq #0,d1 ; or.l d4,d0 ; bra.w exit
    d[0] = 0x3ff00000;
    d[1] = alu_logic<32>(0);
    d[0] = alu_logic<32>(d[0] | d[4]);
    BZ_LOOP(exit);
}

// _T$DInc: the same body, entered at its own sign test.
#define DINC_LABELS(X) X(start, 0x11b154)
BZ_ROUTINE(_T$DInc, "_T$DInc", DINC_LABELS) {
    BZ_ENTRY(DINC_LABELS);
    BZ_LABEL(start, 4);                        // movem.l d2-d5,-(a7) ; moveq #0,d2 ; tst.l d0 ; bmi.w magnitude decrement
    bz::movem_push(0x003c);
    cpu.d[2] = 0;
    alu_tst<32>(cpu.d[0]);
    if (cc_mi()) {
        if (bz::yield_due()) return 0x11b006;
        return _T$DDec(0x11b006);
    }
    return _T$DDec(0x11b160);                  // runs on into the magnitude increment
}

}  // namespace game
