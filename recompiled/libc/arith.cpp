// 32-bit multiply and divide support that the compiler calls (the 68000 only multiplies and
// divides 16-bit operands). Operands and results in D0 and D1, no frame, no statics; every
// other register is kept. N and Z describe D0, V and C are clear on return.
#include "recompiled/libc/libc.h"

namespace libc {

// _T$LMul: D0 = low 32 bits of D0 x D1, D1 = high 32 bits of the unsigned product.
// One straight run of 26 instructions from four 16 x 16 partial products.
#define T_LMUL_LABELS(X) X(start, 0x00)
BZ_SHARED_BODY(_T$LMul, T_LMUL_LABELS) {
    BZ_ENTRY(T_LMUL_LABELS);
    BZ_LABEL(start, 26);
    bz::movem_push(0x001c);                    // movem.l d2-d4,-(a7)
    uint32_t& d0 = cpu.d[0];
    uint32_t& d1 = cpu.d[1];
    uint32_t& d2 = cpu.d[2];
    uint32_t& d3 = cpu.d[3];
    uint32_t& d4 = cpu.d[4];
    d2 = d0;                                   // move.l d0,d2
    d2 = d2 >> 16 | d2 << 16;                  // swap d2: high(a)
    d3 = d1;                                   // move.l d1,d3
    d3 = d3 >> 16 | d3 << 16;                  // swap d3: high(b)
    d4 = d2;                                   // move.l d2,d4
    d4 = alu_mulu(d4, d3);                     // mulu.w d3,d4: t3 = high(a) x high(b)
    d2 = alu_mulu(d2, d1);                     // mulu.w d1,d2: t1 = high(a) x low(b)
    d3 = alu_mulu(d3, d0);                     // mulu.w d0,d3: t2 = high(b) x low(a)
    d0 = alu_mulu(d0, d1);                     // mulu.w d1,d0: t0 = low(a) x low(b)
    d1 = d4;                                   // move.l d4,d1: high accumulator
    d4 = 0;                                    // moveq #0,d4: zero for the carries
    d3 = alu_add<32>(d3, d2);                  // add.l d2,d3: t1 + t2, X = carry worth 2^48
    d1 = d1 >> 16 | d1 << 16;                  // swap d1
    set_word(d1, alu_addx<16>(d1, d4));        // addx.w d4,d1
    d1 = d1 >> 16 | d1 << 16;                  // swap d1
    d2 = d3;                                   // move.l d3,d2
    set_word(d3, 0);                           // clr.w d3
    d3 = d3 >> 16 | d3 << 16;                  // swap d3: high half of the middle sum
    d2 = d2 >> 16 | d2 << 16;                  // swap d2
    set_word(d2, 0);                           // clr.w d2: low half of the middle sum << 16
    d0 = alu_add<32>(d0, d2);                  // add.l d2,d0
    d1 = alu_addx<32>(d1, d3);                 // addx.l d3,d1
    bz::movem_pop(0x001c);                     // movem.l (a7)+,d2-d4
    alu_tst<32>(d0);                           // tst.l d0
    BZ_RTS();
}

// _T$UDiv: D0 / D1 unsigned, quotient in D0, remainder in D1. A zero divisor is the
// processor's zero-divide exception, raised by a word division at offset 8.
#define T_UDIV_LABELS(X) X(start, 0x00) X(zero_divide, 0x08) X(test_one, 0x0a) X(by_one, 0x10) X(test_equal, 0x14) \
    X(equal, 0x18) X(test_greater, 0x1e) X(greater, 0x20) X(test_top, 0x24) X(top_bit, 0x28) X(test_power, 0x2e) \
    X(power, 0x34) X(power_loop, 0x38) X(power_done, 0x3c) X(general, 0x44) X(normalise, 0x4a) \
    X(normalise_cmp, 0x50) X(normalised, 0x54) X(subtract, 0x56) X(bit_set, 0x5a) X(next_pos, 0x5c) \
    X(done_pos, 0x60) X(shift_pos, 0x62) X(next_neg, 0x68) X(done_neg, 0x6c) X(shift_neg, 0x70) X(carried, 0x78) \
    X(exit, 0x7c)
BZ_SHARED_BODY(_T$UDiv, T_UDIV_LABELS) {
    BZ_ENTRY(T_UDIV_LABELS);
    BZ_LABEL(start, 3);                        // movem.l d2-d4,-(a7) ; move.l d1,d2 ; bne.s
    bz::movem_push(0x001c);
    cpu.d[2] = alu_logic<32>(cpu.d[1]);
    if (cc_ne()) goto test_one;
    BZ_LABEL(zero_divide, 1);                  // divs.w d2,d0
    op_divs_w(0, cpu.d[2], BZ_PC(zero_divide));
    BZ_LABEL(test_one, 2);                     // cmpi.l #1,d2 ; bne.s
    alu_cmp<32>(cpu.d[2], 1);
    if (cc_ne()) goto test_equal;
    BZ_LABEL(by_one, 2);                       // moveq #0,d1 ; bra.s exit
    cpu.d[1] = alu_logic<32>(0);
    goto exit;
    BZ_LABEL(test_equal, 2);                   // cmp.l d0,d2 ; bne.s
    alu_cmp<32>(cpu.d[2], cpu.d[0]);
    if (cc_ne()) goto test_greater;
    BZ_LABEL(equal, 3);                        // moveq #1,d0 ; moveq #0,d1 ; bra.s exit
    cpu.d[0] = 1;
    cpu.d[1] = alu_logic<32>(0);
    goto exit;
    BZ_LABEL(test_greater, 1);                 // bcs.s (divisor below the dividend)
    if (cc_cs()) goto test_top;
    BZ_LABEL(greater, 3);                      // move.l d0,d1 ; moveq #0,d0 ; bra.s exit
    cpu.d[1] = cpu.d[0];
    cpu.d[0] = alu_logic<32>(0);
    goto exit;
    BZ_LABEL(test_top, 2);                     // tst.l d2 ; bpl.s
    alu_tst<32>(cpu.d[2]);
    if (cc_pl()) goto test_power;
    BZ_LABEL(top_bit, 4);                      // move.l d0,d1 ; sub.l d2,d1 ; moveq #1,d0 ; bra.s exit
    cpu.d[1] = alu_sub<32>(cpu.d[0], cpu.d[2]);
    cpu.d[0] = alu_logic<32>(1);
    goto exit;
    BZ_LABEL(test_power, 4);                   // move.l d2,d3 ; subq.l #1,d3 ; and.l d2,d3 ; bne.s
    cpu.d[3] = alu_sub<32>(cpu.d[2], 1);
    cpu.d[3] = alu_logic<32>(cpu.d[3] & cpu.d[2]);
    if (cc_ne()) goto general;
    BZ_LABEL(power, 2);                        // moveq #-1,d3 ; move.l d2,d4
    cpu.d[3] = 0xFFFFFFFF;
    cpu.d[4] = alu_logic<32>(cpu.d[2]);
    BZ_LABEL(power_loop, 3);                   // addq.l #1,d3 ; lsr.l #1,d4 ; bcc.s power_loop
    cpu.d[3] = alu_add<32>(cpu.d[3], 1);
    cpu.d[4] = op_lsr_l(cpu.d[4], 1);
    if (cc_cc()) BZ_LOOP(power_loop);
    BZ_LABEL(power_done, 5);                   // move.l d0,d1 ; subq.l #1,d2 ; and.l d2,d1 ; lsr.l d3,d0 ; bra.s exit
    cpu.d[1] = cpu.d[0];
    cpu.d[2] = alu_sub<32>(cpu.d[2], 1);
    cpu.d[1] = alu_logic<32>(cpu.d[1] & cpu.d[2]);
    cpu.d[0] = op_lsr_l(cpu.d[0], cpu.d[3] & 63);
    goto exit;
    BZ_LABEL(general, 3);                      // move.l d0,d1 ; moveq #0,d0 ; moveq #-1,d3
    cpu.d[1] = cpu.d[0];
    cpu.d[0] = 0;
    cpu.d[3] = alu_logic<32>(0xFFFFFFFF);
    BZ_LABEL(normalise, 3);                    // addq.w #1,d3 ; asl.l #1,d2 ; bcs.s normalised
    set_word(cpu.d[3], alu_add<16>(cpu.d[3], 1));
    cpu.d[2] = op_asl_l(cpu.d[2], 1);
    if (cc_cs()) goto normalised;
    BZ_LABEL(normalise_cmp, 2);                // cmp.l d1,d2 ; bls.s normalise
    alu_cmp<32>(cpu.d[2], cpu.d[1]);
    if (cc_ls()) BZ_LOOP(normalise);
    BZ_LABEL(normalised, 1);                   // roxr.l #1,d2: undo the shift that went too far
    cpu.d[2] = op_roxr_l(cpu.d[2], 1);
    BZ_LABEL(subtract, 2);                     // sub.l d2,d1 ; bcs.s next_neg
    cpu.d[1] = alu_sub<32>(cpu.d[1], cpu.d[2]);
    if (cc_cs()) goto next_neg;
    BZ_LABEL(bit_set, 1);                      // addq.l #1,d0
    cpu.d[0] = alu_add<32>(cpu.d[0], 1);
    BZ_LABEL(next_pos, 1);                     // dbra d3,shift_pos
    if (uint16_t(cpu.d[3]) != 0) {
        set_word(cpu.d[3], cpu.d[3] - 1);
        goto shift_pos;
    }
    set_word(cpu.d[3], 0xFFFF);
    BZ_LABEL(done_pos, 1);                     // bra.s exit
    goto exit;
    BZ_LABEL(shift_pos, 3);                    // asl.l #1,d0 ; lsr.l #1,d2 ; bra.s subtract
    cpu.d[0] = op_asl_l(cpu.d[0], 1);
    cpu.d[2] = op_lsr_l(cpu.d[2], 1);
    BZ_LOOP(subtract);
    BZ_LABEL(next_neg, 1);                     // dbra d3,shift_neg
    if (uint16_t(cpu.d[3]) != 0) {
        set_word(cpu.d[3], cpu.d[3] - 1);
        goto shift_neg;
    }
    set_word(cpu.d[3], 0xFFFF);
    BZ_LABEL(done_neg, 2);                     // add.l d2,d1 ; bra.s exit: the remainder made good
    cpu.d[1] = alu_add<32>(cpu.d[1], cpu.d[2]);
    goto exit;
    BZ_LABEL(shift_neg, 4);                    // asl.l #1,d0 ; lsr.l #1,d2 ; add.l d2,d1 ; bcc.s next_neg
    cpu.d[0] = op_asl_l(cpu.d[0], 1);
    cpu.d[2] = op_lsr_l(cpu.d[2], 1);
    cpu.d[1] = alu_add<32>(cpu.d[1], cpu.d[2]);
    if (cc_cc()) BZ_LOOP(next_neg);
    BZ_LABEL(carried, 2);                      // addq.l #1,d0 ; bra.s next_pos
    cpu.d[0] = alu_add<32>(cpu.d[0], 1);
    BZ_LOOP(next_pos);
    BZ_LABEL(exit, 3);                         // movem.l (a7)+,d2-d4 ; tst.l d0 ; rts
    bz::movem_pop(0x001c);
    alu_tst<32>(cpu.d[0]);
    BZ_RTS();
}

}  // namespace libc

namespace game {
BZ_SHARED_ROUTINE(_T$LMul, "_T$LMul", 0x119cdc, libc::_T$LMul, libc::game_lib)
BZ_SHARED_ROUTINE(_T$UDiv, "_T$UDiv", 0x119d4e, libc::_T$UDiv, libc::game_lib)

// _T$LDiv: signed D0 / D1 through _T$UDiv; the quotient is truncated toward zero and the
// remainder takes the dividend's sign. D2 holds the two negate flags across the call.
#define T_LDIV_LABELS(X) X(start, 0x119d14) X(negative_dividend, 0x119d1c) X(test_divisor, 0x119d20) \
    X(negative_divisor, 0x119d24) X(divide, 0x119d2a) X(after_divide, 0x119d2c) X(negate_quotient, 0x119d30) \
    X(test_remainder, 0x119d32) X(negate_remainder, 0x119d36) X(exit, 0x119d38)
BZ_ROUTINE(_T$LDiv, "_T$LDiv", T_LDIV_LABELS) {
    BZ_ENTRY(T_LDIV_LABELS);
    BZ_LABEL(start, 4);                        // move.l d2,-(a7) ; moveq #0,d2 ; tst.l d0 ; bpl.s
    guest_push32(cpu.d[2]);
    cpu.d[2] = 0;
    alu_tst<32>(cpu.d[0]);
    if (cc_pl()) goto test_divisor;
    BZ_LABEL(negative_dividend, 2);            // neg.l d0 ; moveq #3,d2
    cpu.d[0] = alu_neg<32>(cpu.d[0]);
    cpu.d[2] = alu_logic<32>(3);
    BZ_LABEL(test_divisor, 2);                 // tst.l d1 ; bpl.s
    alu_tst<32>(cpu.d[1]);
    if (cc_pl()) goto divide;
    BZ_LABEL(negative_divisor, 2);             // neg.l d1 ; eori.b #1,d2
    cpu.d[1] = alu_neg<32>(cpu.d[1]);
    set_byte(cpu.d[2], alu_logic<8>(cpu.d[2] ^ 1));
    BZ_LABEL(divide, 1);                       // bsr.s _T$UDiv
    BZ_CALL(_T$UDiv, 0x119d4e, after_divide);
    BZ_LABEL(after_divide, 2);                 // lsr.b #1,d2 ; bcc.s
    set_byte(cpu.d[2], op_lsr_b(cpu.d[2], 1));
    if (cc_cc()) goto test_remainder;
    BZ_LABEL(negate_quotient, 1);              // neg.l d0
    cpu.d[0] = alu_neg<32>(cpu.d[0]);
    BZ_LABEL(test_remainder, 2);               // lsr.b #1,d2 ; bcc.s
    set_byte(cpu.d[2], op_lsr_b(cpu.d[2], 1));
    if (cc_cc()) goto exit;
    BZ_LABEL(negate_remainder, 1);             // neg.l d1
    cpu.d[1] = alu_neg<32>(cpu.d[1]);
    BZ_LABEL(exit, 3);                         // move.l (a7)+,d2 ; tst.l d0 ; rts
    cpu.d[2] = guest_pop32();
    alu_tst<32>(cpu.d[0]);
    BZ_RTS();
}

// _T$LMod and _T$UMod: the division, then the remainder and quotient exchanged.
#define T_LMOD_LABELS(X) X(start, 0x119d3e) X(exchange, 0x119d40)
BZ_ROUTINE(_T$LMod, "_T$LMod", T_LMOD_LABELS) {
    BZ_ENTRY(T_LMOD_LABELS);
    BZ_LABEL(start, 1);                        // bsr.s _T$LDiv
    BZ_CALL(_T$LDiv, 0x119d14, exchange);
    BZ_LABEL(exchange, 3);                     // exg d0,d1 ; tst.l d0 ; rts
    std::swap(cpu.d[0], cpu.d[1]);
    alu_tst<32>(cpu.d[0]);
    BZ_RTS();
}

#define T_UMOD_LABELS(X) X(start, 0x119d46) X(exchange, 0x119d48)
BZ_ROUTINE(_T$UMod, "_T$UMod", T_UMOD_LABELS) {
    BZ_ENTRY(T_UMOD_LABELS);
    BZ_LABEL(start, 1);                        // bsr.s _T$UDiv
    BZ_CALL(_T$UDiv, 0x119d4e, exchange);
    BZ_LABEL(exchange, 3);                     // exg d0,d1 ; tst.l d0 ; rts
    std::swap(cpu.d[0], cpu.d[1]);
    alu_tst<32>(cpu.d[0]);
    BZ_RTS();
}
}  // namespace game

namespace bumper {
BZ_SHARED_ROUTINE(_T$LMul, "_T$LMul", 0x0e2552, libc::_T$LMul, libc::bumper_lib)
BZ_SHARED_ROUTINE(_T$UDiv, "_T$UDiv", 0x0e25c4, libc::_T$UDiv, libc::bumper_lib)
}  // namespace bumper
