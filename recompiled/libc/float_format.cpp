// Unpacking, normalising and packing for the software floating point. The unpackers and
// the packers are each one template for singles and doubles: the single's code branches
// over the double's entry into a tail that both run, so each host routine carries that
// tail (the labels belong to the single's routine).
#include "recompiled/libc/float.h"

namespace game {
namespace {
using fp::bchg;
using fp::bclr;
using fp::bset;
using fp::swap;

// The unpackers' sign tail (0x11b8c2) and zero return (0x11b8d8).
uint32_t upack_tail(uint32_t from) {
    auto& d = cpu.d;
    switch (from) {
    case 0x11b8c8: goto positive;
    case 0x11b8ce: goto negative;
    case 0x11b8d8: goto zero;
    default: break;
    }
    bz::enter_block(0x11b8c2, 2);              // bclr #31,d0 ; bne.s negative
    d[0] = bclr(d[0], 31);
    if (cc_ne()) goto negative;
positive:
    bz::enter_block(0x11b8c8, 2);              // move #0,ccr ; rts
    fp::move_ccr(0);
    BZ_RTS();
negative:
    bz::enter_block(0x11b8ce, 3);              // bchg #31,d4 ; move #8,ccr ; rts
    d[4] = bchg(d[4], 31);
    fp::move_ccr(0x08);
    BZ_RTS();
zero:
    bz::enter_block(0x11b8d8, 2);              // move #4,ccr ; rts
    fp::move_ccr(0x04);
    BZ_RTS();
}

// The packers' range check and packing tail (0x11b910), entered with D2 = the exponent
// shift (7 or 4) and D3 = the exponent limit (255 or 2047).
uint32_t pack_tail(uint32_t from) {
    auto& d = cpu.d;
    switch (from) {
    case 0x11b914: goto check_limit;
    case 0x11b918: goto pack;
    case 0x11b924: goto overflow;
    case 0x11b92e: goto underflow;
    case 0x11b934: goto range_error;
    case 0x11b93a: goto done;
    default: break;
    }
    bz::enter_block(0x11b910, 2);              // tst.w d7 ; ble.s underflow
    alu_tst<16>(d[7]);
    if (cc_le()) goto underflow;
check_limit:
    bz::enter_block(0x11b914, 2);              // cmp.w d3,d7 ; bcc.s overflow
    alu_cmp<16>(d[7], d[3]);
    if (cc_cc()) goto overflow;
pack:
    bz::enter_block(0x11b918, 6);              // lsl.w d2,d7 ; swap d7 ; clr.w d7 ; or.l d7,d0 ; or.l d4,d0 ; bra.s done
    set_word(d[7], op_lsl_w(d[7], d[2] & 63));
    d[7] = swap(d[7]);
    set_word(d[7], alu_logic<16>(0));
    d[0] = alu_logic<32>(d[0] | d[7]);
    d[0] = alu_logic<32>(d[0] | d[4]);
    goto done;
overflow:
    bz::enter_block(0x11b924, 5);              // lsl.w d2,d3 ; swap d3 ; or.l d4,d3 ; move.l d3,d0 ; bra.s range_error
    set_word(d[3], op_lsl_w(d[3], d[2] & 63));
    d[3] = swap(d[3]);
    d[3] = alu_logic<32>(d[3] | d[4]);
    d[0] = alu_logic<32>(d[3]);
    goto range_error;
underflow:
    bz::enter_block(0x11b92e, 2);              // moveq #0,d0 ; ori.b #4,d5
    d[0] = alu_logic<32>(0);
    set_byte(d[5], alu_logic<8>(d[5] | 0x04));
range_error:
    bz::enter_block(0x11b934, 2);              // moveq #0,d1 ; ori.b #2,d5
    d[1] = alu_logic<32>(0);
    set_byte(d[5], alu_logic<8>(d[5] | 0x02));
done:
    bz::enter_block(0x11b93a, 2);              // movem.l (a7)+,d2-d3 ; rts
    bz::movem_pop(0x000c);
    BZ_RTS();
}
}  // namespace

// UPackF: D0 = a single; D0 := its mantissa with the hidden bit 23, D7 := the unbiased
// exponent, D4 bit 31 toggled when negative; CCR Z for zero (D0 kept), N for negative.
#define UPACKF_LABELS(X) X(start, 0x11b88c) X(unpack, 0x11b892) X(sign, 0x11b8c2) X(positive, 0x11b8c8) \
    X(negative, 0x11b8ce) X(zero, 0x11b8d8)
BZ_ROUTINE(UPackF, "UPackF", UPACKF_LABELS) {
    auto& d = cpu.d;
    BZ_ENTRY(UPACKF_LABELS);
    BZ_LABEL(start, 3);                        // move.l d0,d7 ; lsl.l #1,d7 ; beq.s zero
    d[7] = op_lsl_l(d[0], 1);
    if (cc_eq()) goto zero;
    BZ_LABEL(unpack, 7);                       // swap d7 ; lsr.w #8,d7 ; subi.w #127,d7 ; ext.l d7
    d[7] = swap(d[7]);                         // andi.l #$80ffffff,d0 ; bset #23,d0 ; bra.s sign
    set_word(d[7], op_lsr_w(d[7], 8));
    set_word(d[7], alu_sub<16>(d[7], 127));
    d[7] = alu_ext_l(d[7]);
    d[0] = alu_logic<32>(d[0] & 0x80ffffff);
    d[0] = bset(d[0], 23);
    goto sign;
sign:
    return upack_tail(BZ_PC(sign));
positive:
    return upack_tail(BZ_PC(positive));
negative:
    return upack_tail(BZ_PC(negative));
zero:
    return upack_tail(BZ_PC(zero));
}

// UPackD: the same for a double in D0:D1 (hidden bit 20 of D0, D1 untouched).
#define UPACKD_LABELS(X) X(start, 0x11b8a8) X(unpack, 0x11b8ae)
BZ_ROUTINE(UPackD, "UPackD", UPACKD_LABELS) {
    auto& d = cpu.d;
    BZ_ENTRY(UPACKD_LABELS);
    BZ_LABEL(start, 3);                        // move.l d0,d7 ; lsl.l #1,d7 ; beq.s zero
    d[7] = op_lsl_l(d[0], 1);
    if (cc_eq()) return upack_tail(0x11b8d8);
    BZ_LABEL(unpack, 6);                       // swap d7 ; lsr.w #5,d7 ; subi.w #1023,d7 ; ext.l d7
    d[7] = swap(d[7]);                         // andi.l #$801fffff,d0 ; bset #20,d0
    set_word(d[7], op_lsr_w(d[7], 5));
    set_word(d[7], alu_sub<16>(d[7], 1023));
    d[7] = alu_ext_l(d[7]);
    d[0] = alu_logic<32>(d[0] & 0x801fffff);
    d[0] = bset(d[0], 20);
    return upack_tail(0x11b8c2);
}

// NormD: normalises the 96-bit mantissa D0:D1:D2 (value D0:D1:D2 x 2^(D7-84)) so that the
// hidden bit is bit 20 of D0, and rounds to nearest even on the guard long D2, which it
// leaves holding the bits shifted out. The leading bit is found by a scan, and the mantissa
// moves in one shift. Keeps D3-D5.
#define NORMD_LABELS(X) X(start, 0x11b7ac) X(in_high, 0x11b7b6) X(try_d1, 0x11b7bc) X(try_d2, 0x11b7c0) \
    X(shift64, 0x11b7c4) X(half, 0x11b7d0) X(upper_half, 0x11b7d6) X(lower_half, 0x11b7dc) X(scan, 0x11b7de) \
    X(scan_byte, 0x11b7e6) X(scan_bit, 0x11b7e8) X(found, 0x11b7ee) X(move32, 0x11b7fc) X(in_d0, 0x11b802) \
    X(left, 0x11b80e) X(left_shift, 0x11b812) X(right_shift, 0x11b832) X(hidden, 0x11b84a) X(round, 0x11b852) \
    X(carry, 0x11b856) X(carry_out, 0x11b860) X(no_carry, 0x11b868) X(tie, 0x11b870) X(done, 0x11b874) \
    X(zero, 0x11b884)
BZ_ROUTINE(NormD, "NormD", NORMD_LABELS) {
    auto& d = cpu.d;
    BZ_ENTRY(NORMD_LABELS);
    BZ_LABEL(start, 4);                        // movem.l d3-d5,-(a7) ; moveq #0,d4 ; tst.l d0 ; beq.s try_d1
    bz::movem_push(0x0038);
    d[4] = 0;
    alu_tst<32>(d[0]);
    if (cc_eq()) goto try_d1;
    BZ_LABEL(in_high, 3);                      // moveq #32,d4 ; move.l d0,d3 ; bra.s half
    d[4] = 32;
    d[3] = alu_logic<32>(d[0]);
    goto half;
    BZ_LABEL(try_d1, 2);                       // move.l d1,d3 ; bne.s half
    d[3] = alu_logic<32>(d[1]);
    if (cc_ne()) goto half;
    BZ_LABEL(try_d2, 2);                       // tst.l d2 ; beq.s zero
    alu_tst<32>(d[2]);
    if (cc_eq()) goto zero;
    BZ_LABEL(shift64, 5);                      // move.l d2,d0 ; moveq #0,d2 ; subi.w #64,d7 ; moveq #32,d4 ; move.l d0,d3
    d[0] = d[2];
    d[2] = 0;
    set_word(d[7], alu_sub<16>(d[7], 64));
    d[4] = 32;
    d[3] = alu_logic<32>(d[0]);
    BZ_LABEL(half, 3);                         // swap d3 ; tst.w d3 ; beq.s lower_half
    d[3] = swap(d[3]);
    alu_tst<16>(d[3]);
    if (cc_eq()) goto lower_half;
    BZ_LABEL(upper_half, 2);                   // addi.w #16,d4 ; bra.s scan
    set_word(d[4], alu_add<16>(d[4], 16));
    goto scan;
    BZ_LABEL(lower_half, 1);                   // swap d3
    d[3] = alu_logic<32>(swap(d[3]));
    BZ_LABEL(scan, 3);                         // moveq #15,d5 ; cmpi.w #$100,d3 ; bcc.s scan_bit
    d[5] = 15;
    alu_cmp<16>(d[3], 0x100);
    if (cc_cc()) goto scan_bit;
    BZ_LABEL(scan_byte, 1);                    // moveq #7,d5
    d[5] = alu_logic<32>(7);
    BZ_LABEL(scan_bit, 2);                     // btst d5,d3 ; dbne d5,scan_bit
    fp::btst(d[3], d[5]);
    if (cc_eq() && fp::dbra(d[5])) BZ_LOOP(scan_bit);
    BZ_LABEL(found, 5);                        // add.w d5,d4 ; add.w d4,d7 ; subi.w #52,d7 ; cmpi.w #32,d4 ; bcc.s in_d0
    set_word(d[4], alu_add<16>(d[4], d[5]));
    set_word(d[7], alu_add<16>(d[7], d[4]));
    set_word(d[7], alu_sub<16>(d[7], 52));
    alu_cmp<16>(d[4], 32);
    if (cc_cc()) goto in_d0;
    BZ_LABEL(move32, 3);                       // move.l d1,d0 ; move.l d2,d1 ; moveq #0,d2
    d[0] = d[1];
    d[1] = d[2];
    d[2] = alu_logic<32>(0);
    BZ_LABEL(in_d0, 4);                        // andi.w #31,d4 ; bclr d4,d0 ; subi.w #20,d4 ; bgt.s right_shift
    set_word(d[4], alu_logic<16>(d[4] & 31));
    d[0] = bclr(d[0], d[4]);
    set_word(d[4], alu_sub<16>(d[4], 20));
    if (cc_gt()) goto right_shift;
    BZ_LABEL(left, 2);                         // neg.w d4 ; beq.s hidden
    set_word(d[4], alu_neg<16>(d[4]));
    if (cc_eq()) goto hidden;
    BZ_LABEL(left_shift, 16);                  // D0:D1:D2 <<= n (1-20) through rotates and a mask
    {
        uint32_t n = d[4] & 63;
        d[5] = op_lsl_l(0xffffffff, n);        // moveq #-1,d5 ; lsl.l d4,d5: the bits that stay
        d[0] = op_lsl_l(d[0], n);              // lsl.l d4,d0
        d[1] = op_rol_l(d[1], n);              // rol.l d4,d1
        d[3] = d[1] & ~d[5];                   // move.l d5,d3 ; not.l d3 ; and.l d1,d3
        d[0] |= d[3];                          // or.l d3,d0
        d[1] &= d[5];                          // and.l d5,d1
        d[2] = op_rol_l(d[2], n);              // rol.l d4,d2
        d[3] = d[2] & ~d[5];                   // move.l d5,d3 ; not.l d3 ; and.l d2,d3
        d[1] |= d[3];                          // or.l d3,d1
        d[2] = alu_logic<32>(d[2] & d[5]);     // and.l d5,d2 ; bra.s hidden
    }
    goto hidden;
    BZ_LABEL(right_shift, 12);                 // D0:D1 >>= n (1-11), the bits out of D1 to the top of D2
    {
        uint32_t n = d[4] & 63;
        d[5] = op_lsr_l(0xffffffff, n);        // moveq #-1,d5 ; lsr.l d4,d5: the bits that stay
        d[0] = op_ror_l(d[0], n);              // ror.l d4,d0
        d[1] = op_ror_l(d[1], n);              // ror.l d4,d1
        d[3] = ~d[5];                          // move.l d5,d3 ; not.l d3
        d[2] = d[1] & d[3];                    // move.l d3,d2 ; and.l d1,d2
        d[3] &= d[0];                          // and.l d0,d3
        d[0] &= d[5];                          // and.l d5,d0
        d[1] &= d[5];                          // and.l d5,d1
        d[1] = alu_logic<32>(d[1] | d[3]);     // or.l d3,d1
    }
hidden:
    d[0] = bset(d[0], 20);                     // bset #20,d0, then the rounding
    fp::round_on_guard(fp::NORMD_ROUND, BZ_PC(hidden));
    goto done;
round:
    fp::round_on_guard(fp::NORMD_ROUND, BZ_PC(round));
    goto done;
carry:
    fp::round_on_guard(fp::NORMD_ROUND, BZ_PC(carry));
    goto done;
carry_out:
    fp::round_on_guard(fp::NORMD_ROUND, BZ_PC(carry_out));
    goto done;
no_carry:
    fp::round_on_guard(fp::NORMD_ROUND, BZ_PC(no_carry));
    goto done;
tie:
    fp::round_on_guard(fp::NORMD_ROUND, BZ_PC(tie));
    BZ_LABEL(done, 3);                         // andi #$10,ccr ; movem.l (a7)+,d3-d5 ; rts
    fp::and_ccr(0x10);
    bz::movem_pop(0x0038);
    BZ_RTS();
    BZ_LABEL(zero, 3);                         // moveq #0,d7 ; movem.l (a7)+,d3-d5 ; rts
    d[7] = alu_logic<32>(0);
    bz::movem_pop(0x0038);
    BZ_RTS();
}

// PackF: D0 = mantissa with the hidden bit 23, D7.w = unbiased exponent, D4 = sign;
// D0 := the packed single. A mantissa without its hidden bit returns unchanged with Z.
#define PACKF_LABELS(X) X(start, 0x11b8de) X(biased, 0x11b8e8) X(tail, 0x11b910) X(check_limit, 0x11b914) \
    X(pack, 0x11b918) X(overflow, 0x11b924) X(underflow, 0x11b92e) X(range_error, 0x11b934) X(done, 0x11b93a)
BZ_ROUTINE(PackF, "PackF", PACKF_LABELS) {
    auto& d = cpu.d;
    BZ_ENTRY(PACKF_LABELS);
    BZ_LABEL(start, 3);                        // movem.l d2-d3,-(a7) ; bclr #23,d0 ; beq.s done
    bz::movem_push(0x000c);
    d[0] = bclr(d[0], 23);
    if (cc_eq()) goto done;
    BZ_LABEL(biased, 4);                       // addi.w #127,d7 ; moveq #7,d2 ; move.l #$ff,d3 ; bra.w tail
    set_word(d[7], alu_add<16>(d[7], 127));
    d[2] = 7;
    d[3] = alu_logic<32>(0xff);
    goto tail;
tail:
    return pack_tail(BZ_PC(tail));
check_limit:
    return pack_tail(BZ_PC(check_limit));
pack:
    return pack_tail(BZ_PC(pack));
overflow:
    return pack_tail(BZ_PC(overflow));
underflow:
    return pack_tail(BZ_PC(underflow));
range_error:
    return pack_tail(BZ_PC(range_error));
done:
    return pack_tail(BZ_PC(done));
}

// PackD: the same for a double mantissa in D0:D1 (hidden bit 20 of D0; D1 is the low fraction).
#define PACKD_LABELS(X) X(start, 0x11b8f8) X(biased, 0x11b902)
BZ_ROUTINE(PackD, "PackD", PACKD_LABELS) {
    auto& d = cpu.d;
    BZ_ENTRY(PACKD_LABELS);
    BZ_LABEL(start, 3);                        // movem.l d2-d3,-(a7) ; bclr #20,d0 ; beq.s done
    bz::movem_push(0x000c);
    d[0] = bclr(d[0], 20);
    if (cc_eq()) return pack_tail(0x11b93a);
    BZ_LABEL(biased, 3);                       // addi.w #1023,d7 ; moveq #4,d2 ; move.l #$7ff,d3
    set_word(d[7], alu_add<16>(d[7], 1023));
    d[2] = 4;
    d[3] = alu_logic<32>(0x7ff);
    return pack_tail(0x11b910);
}

}  // namespace game
