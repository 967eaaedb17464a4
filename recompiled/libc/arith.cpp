// 32-bit multiply and divide support that the compiler calls (the 68000 only multiplies and
// divides 16-bit operands). Operands and results in D0 and D1, no frame, no statics; every
// other register is kept. N and Z describe D0, V and C are clear on return.
#include "recompiled/libc/libc.h"

namespace libc {

// _T$LMul: D0 = low 32 bits of D0 x D1, D1 = high 32 bits of the unsigned product.
// One straight run of 26 instructions from four 16 x 16 partial products.
BZ_SHARED_BODY(_T$LMul) {
    BZ_ENTRY_REL {
    case 0x00: goto start;
    }
start:
    BZ_BLOCK(26);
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
BZ_SHARED_BODY(_T$UDiv, 0x08, 0x0a, 0x10, 0x14, 0x18, 0x1e, 0x20, 0x24, 0x28, 0x2e, 0x34, 0x38, 0x3c,
               0x44, 0x4a, 0x50, 0x54, 0x56, 0x5a, 0x5c, 0x60, 0x62, 0x68, 0x6c, 0x70, 0x78, 0x7c) {
    BZ_ENTRY_REL {
    case 0x00: goto start;
    case 0x08: goto zero_divide;
    case 0x0a: goto test_one;
    case 0x10: goto by_one;
    case 0x14: goto test_equal;
    case 0x18: goto equal;
    case 0x1e: goto test_greater;
    case 0x20: goto greater;
    case 0x24: goto test_top;
    case 0x28: goto top_bit;
    case 0x2e: goto test_power;
    case 0x34: goto power;
    case 0x38: goto power_loop;
    case 0x3c: goto power_done;
    case 0x44: goto general;
    case 0x4a: goto normalise;
    case 0x50: goto normalise_cmp;
    case 0x54: goto normalised;
    case 0x56: goto subtract;
    case 0x5a: goto bit_set;
    case 0x5c: goto next_pos;
    case 0x60: goto done_pos;
    case 0x62: goto shift_pos;
    case 0x68: goto next_neg;
    case 0x6c: goto done_neg;
    case 0x70: goto shift_neg;
    case 0x78: goto carried;
    case 0x7c: goto exit;
    }
start:
    BZ_BLOCK(3);                               // movem.l d2-d4,-(a7) ; move.l d1,d2 ; bne.s
    bz::movem_push(0x001c);
    cpu.d[2] = alu_logic<32>(cpu.d[1]);
    if (cc_ne()) goto test_one;
zero_divide:
    BZ_BLOCK(1);                               // divs.w d2,d0
    op_divs_w(0, cpu.d[2], BZ_AT(0x08));
test_one:
    BZ_BLOCK(2);                               // cmpi.l #1,d2 ; bne.s
    alu_cmp<32>(cpu.d[2], 1);
    if (cc_ne()) goto test_equal;
by_one:
    BZ_BLOCK(2);                               // moveq #0,d1 ; bra.s exit
    cpu.d[1] = alu_logic<32>(0);
    goto exit;
test_equal:
    BZ_BLOCK(2);                               // cmp.l d0,d2 ; bne.s
    alu_cmp<32>(cpu.d[2], cpu.d[0]);
    if (cc_ne()) goto test_greater;
equal:
    BZ_BLOCK(3);                               // moveq #1,d0 ; moveq #0,d1 ; bra.s exit
    cpu.d[0] = 1;
    cpu.d[1] = alu_logic<32>(0);
    goto exit;
test_greater:
    BZ_BLOCK(1);                               // bcs.s (divisor below the dividend)
    if (cc_cs()) goto test_top;
greater:
    BZ_BLOCK(3);                               // move.l d0,d1 ; moveq #0,d0 ; bra.s exit
    cpu.d[1] = cpu.d[0];
    cpu.d[0] = alu_logic<32>(0);
    goto exit;
test_top:
    BZ_BLOCK(2);                               // tst.l d2 ; bpl.s
    alu_tst<32>(cpu.d[2]);
    if (cc_pl()) goto test_power;
top_bit:
    BZ_BLOCK(4);                               // move.l d0,d1 ; sub.l d2,d1 ; moveq #1,d0 ; bra.s exit
    cpu.d[1] = alu_sub<32>(cpu.d[0], cpu.d[2]);
    cpu.d[0] = alu_logic<32>(1);
    goto exit;
test_power:
    BZ_BLOCK(4);                               // move.l d2,d3 ; subq.l #1,d3 ; and.l d2,d3 ; bne.s
    cpu.d[3] = alu_sub<32>(cpu.d[2], 1);
    cpu.d[3] = alu_logic<32>(cpu.d[3] & cpu.d[2]);
    if (cc_ne()) goto general;
power:
    BZ_BLOCK(2);                               // moveq #-1,d3 ; move.l d2,d4
    cpu.d[3] = 0xFFFFFFFF;
    cpu.d[4] = alu_logic<32>(cpu.d[2]);
power_loop:
    BZ_BLOCK(3);                               // addq.l #1,d3 ; lsr.l #1,d4 ; bcc.s power_loop
    cpu.d[3] = alu_add<32>(cpu.d[3], 1);
    cpu.d[4] = op_lsr_l(cpu.d[4], 1);
    if (cc_cc()) BZ_LOOP(BZ_AT(0x38), power_loop);
power_done:
    BZ_BLOCK(5);                               // move.l d0,d1 ; subq.l #1,d2 ; and.l d2,d1 ; lsr.l d3,d0 ; bra.s exit
    cpu.d[1] = cpu.d[0];
    cpu.d[2] = alu_sub<32>(cpu.d[2], 1);
    cpu.d[1] = alu_logic<32>(cpu.d[1] & cpu.d[2]);
    cpu.d[0] = op_lsr_l(cpu.d[0], cpu.d[3] & 63);
    goto exit;
general:
    BZ_BLOCK(3);                               // move.l d0,d1 ; moveq #0,d0 ; moveq #-1,d3
    cpu.d[1] = cpu.d[0];
    cpu.d[0] = 0;
    cpu.d[3] = alu_logic<32>(0xFFFFFFFF);
normalise:
    BZ_BLOCK(3);                               // addq.w #1,d3 ; asl.l #1,d2 ; bcs.s normalised
    set_word(cpu.d[3], alu_add<16>(cpu.d[3], 1));
    cpu.d[2] = op_asl_l(cpu.d[2], 1);
    if (cc_cs()) goto normalised;
normalise_cmp:
    BZ_BLOCK(2);                               // cmp.l d1,d2 ; bls.s normalise
    alu_cmp<32>(cpu.d[2], cpu.d[1]);
    if (cc_ls()) BZ_LOOP(BZ_AT(0x4a), normalise);
normalised:
    BZ_BLOCK(1);                               // roxr.l #1,d2: undo the shift that went too far
    cpu.d[2] = op_roxr_l(cpu.d[2], 1);
subtract:
    BZ_BLOCK(2);                               // sub.l d2,d1 ; bcs.s next_neg
    cpu.d[1] = alu_sub<32>(cpu.d[1], cpu.d[2]);
    if (cc_cs()) goto next_neg;
bit_set:
    BZ_BLOCK(1);                               // addq.l #1,d0
    cpu.d[0] = alu_add<32>(cpu.d[0], 1);
next_pos:
    BZ_BLOCK(1);                               // dbra d3,shift_pos
    if (uint16_t(cpu.d[3]) != 0) {
        set_word(cpu.d[3], cpu.d[3] - 1);
        goto shift_pos;
    }
    set_word(cpu.d[3], 0xFFFF);
done_pos:
    BZ_BLOCK(1);                               // bra.s exit
    goto exit;
shift_pos:
    BZ_BLOCK(3);                               // asl.l #1,d0 ; lsr.l #1,d2 ; bra.s subtract
    cpu.d[0] = op_asl_l(cpu.d[0], 1);
    cpu.d[2] = op_lsr_l(cpu.d[2], 1);
    BZ_LOOP(BZ_AT(0x56), subtract);
next_neg:
    BZ_BLOCK(1);                               // dbra d3,shift_neg
    if (uint16_t(cpu.d[3]) != 0) {
        set_word(cpu.d[3], cpu.d[3] - 1);
        goto shift_neg;
    }
    set_word(cpu.d[3], 0xFFFF);
done_neg:
    BZ_BLOCK(2);                               // add.l d2,d1 ; bra.s exit: the remainder made good
    cpu.d[1] = alu_add<32>(cpu.d[1], cpu.d[2]);
    goto exit;
shift_neg:
    BZ_BLOCK(4);                               // asl.l #1,d0 ; lsr.l #1,d2 ; add.l d2,d1 ; bcc.s next_neg
    cpu.d[0] = op_asl_l(cpu.d[0], 1);
    cpu.d[2] = op_lsr_l(cpu.d[2], 1);
    cpu.d[1] = alu_add<32>(cpu.d[1], cpu.d[2]);
    if (cc_cc()) BZ_LOOP(BZ_AT(0x68), next_neg);
carried:
    BZ_BLOCK(2);                               // addq.l #1,d0 ; bra.s next_pos
    cpu.d[0] = alu_add<32>(cpu.d[0], 1);
    BZ_LOOP(BZ_AT(0x5c), next_pos);
exit:
    BZ_BLOCK(3);                               // movem.l (a7)+,d2-d4 ; tst.l d0 ; rts
    bz::movem_pop(0x001c);
    alu_tst<32>(cpu.d[0]);
    BZ_RTS();
}

}  // namespace libc

namespace game {
BZ_SHARED_ROUTINE(_T$LMul, "_T$LMul", 0x119cdc, libc::_T$LMul_shared_, libc::game_lib)
BZ_SHARED_ROUTINE(_T$UDiv, "_T$UDiv", 0x119d4e, libc::_T$UDiv_shared_, libc::game_lib)

// _T$LDiv: signed D0 / D1 through _T$UDiv; the quotient is truncated toward zero and the
// remainder takes the dividend's sign. D2 holds the two negate flags across the call.
BZ_ROUTINE(_T$LDiv, "_T$LDiv", 0x119d14, 0x119d1c, 0x119d20, 0x119d24, 0x119d2a, 0x119d2c, 0x119d30, 0x119d32,
           0x119d36, 0x119d38) {
    BZ_ENTRY {
    case 0x119d14: goto start;
    case 0x119d1c: goto negative_dividend;
    case 0x119d20: goto test_divisor;
    case 0x119d24: goto negative_divisor;
    case 0x119d2a: goto divide;
    case 0x119d2c: goto after_divide;
    case 0x119d30: goto negate_quotient;
    case 0x119d32: goto test_remainder;
    case 0x119d36: goto negate_remainder;
    case 0x119d38: goto exit;
    }
start:
    BZ_BLOCK(4);                               // move.l d2,-(a7) ; moveq #0,d2 ; tst.l d0 ; bpl.s
    guest_push32(cpu.d[2]);
    cpu.d[2] = 0;
    alu_tst<32>(cpu.d[0]);
    if (cc_pl()) goto test_divisor;
negative_dividend:
    BZ_BLOCK(2);                               // neg.l d0 ; moveq #3,d2
    cpu.d[0] = alu_neg<32>(cpu.d[0]);
    cpu.d[2] = alu_logic<32>(3);
test_divisor:
    BZ_BLOCK(2);                               // tst.l d1 ; bpl.s
    alu_tst<32>(cpu.d[1]);
    if (cc_pl()) goto divide;
negative_divisor:
    BZ_BLOCK(2);                               // neg.l d1 ; eori.b #1,d2
    cpu.d[1] = alu_neg<32>(cpu.d[1]);
    set_byte(cpu.d[2], alu_logic<8>(cpu.d[2] ^ 1));
divide:
    BZ_BLOCK(1);                               // bsr.s _T$UDiv
    BZ_CALL(_T$UDiv, 0x119d4e, 0x119d2c);
after_divide:
    BZ_BLOCK(2);                               // lsr.b #1,d2 ; bcc.s
    set_byte(cpu.d[2], op_lsr_b(cpu.d[2], 1));
    if (cc_cc()) goto test_remainder;
negate_quotient:
    BZ_BLOCK(1);                               // neg.l d0
    cpu.d[0] = alu_neg<32>(cpu.d[0]);
test_remainder:
    BZ_BLOCK(2);                               // lsr.b #1,d2 ; bcc.s
    set_byte(cpu.d[2], op_lsr_b(cpu.d[2], 1));
    if (cc_cc()) goto exit;
negate_remainder:
    BZ_BLOCK(1);                               // neg.l d1
    cpu.d[1] = alu_neg<32>(cpu.d[1]);
exit:
    BZ_BLOCK(3);                               // move.l (a7)+,d2 ; tst.l d0 ; rts
    cpu.d[2] = guest_pop32();
    alu_tst<32>(cpu.d[0]);
    BZ_RTS();
}

// _T$LMod and _T$UMod: the division, then the remainder and quotient exchanged.
BZ_ROUTINE(_T$LMod, "_T$LMod", 0x119d3e, 0x119d40) {
    BZ_ENTRY {
    case 0x119d3e: goto start;
    case 0x119d40: goto exchange;
    }
start:
    BZ_BLOCK(1);                               // bsr.s _T$LDiv
    BZ_CALL(_T$LDiv, 0x119d14, 0x119d40);
exchange:
    BZ_BLOCK(3);                               // exg d0,d1 ; tst.l d0 ; rts
    std::swap(cpu.d[0], cpu.d[1]);
    alu_tst<32>(cpu.d[0]);
    BZ_RTS();
}

BZ_ROUTINE(_T$UMod, "_T$UMod", 0x119d46, 0x119d48) {
    BZ_ENTRY {
    case 0x119d46: goto start;
    case 0x119d48: goto exchange;
    }
start:
    BZ_BLOCK(1);                               // bsr.s _T$UDiv
    BZ_CALL(_T$UDiv, 0x119d4e, 0x119d48);
exchange:
    BZ_BLOCK(3);                               // exg d0,d1 ; tst.l d0 ; rts
    std::swap(cpu.d[0], cpu.d[1]);
    alu_tst<32>(cpu.d[0]);
    BZ_RTS();
}
}  // namespace game

namespace bumper {
BZ_SHARED_ROUTINE(_T$LMul, "_T$LMul", 0x0e2552, libc::_T$LMul_shared_, libc::bumper_lib)
BZ_SHARED_ROUTINE(_T$UDiv, "_T$UDiv", 0x0e25c4, libc::_T$UDiv_shared_, libc::bumper_lib)
}  // namespace bumper
