// Conversions between longs, singles and doubles, and the splitting and rounding of a double
// to an integral value. Conversions to integers truncate toward zero; the single routines
// widen to double, call the double routine and narrow again.
#include "recompiled/libc/float.h"

namespace game {
using fp::bclr;
using fp::bset;

// _T$LtoD: D0 = long; D0:D1 := the double, exact.
#define LTOD_LABELS(X) X(start, 0x11b662) X(sign, 0x11b66c) X(negative, 0x11b66e) X(shared, 0x11b674) \
    X(shift, 0x11b67a) X(test, 0x11b680) X(pack, 0x11b688) X(packed, 0x11b68c)
BZ_ROUTINE(_T$LtoD, "_T$LtoD", LTOD_LABELS) {
    auto& d = cpu.d;
    BZ_ENTRY(LTOD_LABELS);
    BZ_LABEL(start, 4);                        // movem.l d4/d5/d7,-(a7) ; moveq #0,d4 ; move.l d0,d1 ; beq.s packed
    bz::movem_push(0x00b0);
    d[4] = 0;
    d[1] = alu_logic<32>(d[0]);
    if (cc_eq()) goto packed;
    BZ_LABEL(sign, 1);                         // bpl.s shared
    if (cc_pl()) goto shared;
    BZ_LABEL(negative, 2);                     // bset #31,d4 ; neg.l d1
    d[4] = bset(d[4], 31);
    d[1] = alu_neg<32>(d[1]);
    BZ_LABEL(shared, 3);                       // moveq #0,d0 ; moveq #52,d7 ; bra.s test
    d[0] = 0;
    d[7] = alu_logic<32>(52);
    goto test;
    BZ_LABEL(shift, 3);                        // lsl.l #1,d1 ; roxl.l #1,d0 ; subq.w #1,d7
    d[1] = op_lsl_l(d[1], 1);
    d[0] = op_roxl_l(d[0], 1);
    set_word(d[7], alu_sub<16>(d[7], 1));
    BZ_LABEL(test, 2);                         // cmpi.l #$100000,d0 ; bcs.s shift
    alu_cmp<32>(d[0], 0x00100000);
    if (cc_cs()) BZ_LOOP(shift);
    BZ_LABEL(pack, 1);                         // bsr.w PackD
    BZ_CALL(PackD, fp::PACKD, packed);
    BZ_LABEL(packed, 2);                       // movem.l (a7)+,d4/d5/d7 ; rts
    bz::movem_pop(0x00b0);
    BZ_RTS();
}

// _T$UtoD: D0 = unsigned long; D0:D1 := the double. Both its branches go back into _T$LtoD.
#define UTOD_LABELS(X) X(start, 0x11b692) X(convert, 0x11b69c)
BZ_ROUTINE(_T$UtoD, "_T$UtoD", UTOD_LABELS) {
    auto& d = cpu.d;
    BZ_ENTRY(UTOD_LABELS);
    BZ_LABEL(start, 4);                        // movem.l d4/d5/d7,-(a7) ; moveq #0,d4 ; move.l d0,d1 ; beq.s packed
    bz::movem_push(0x00b0);
    d[4] = 0;
    d[1] = alu_logic<32>(d[0]);
    if (cc_eq()) {
        if (bz::yield_due()) return 0x11b68c;
        return _T$LtoD(0x11b68c);
    }
    BZ_LABEL(convert, 1);                      // bra.s shared
    if (bz::yield_due()) return 0x11b674;
    return _T$LtoD(0x11b674);
}

// _T$DtoU: D0:D1 = double; D0 := the unsigned long, truncated; D1 := the magnitude's low
// long. A magnitude of 2^32 or more, an infinity or a NaN ends in TRAPV. The status bits
// live in D4's low byte beside the sign in bit 31.
#define DTOU_LABELS(X) X(start, 0x11b6d2) X(unpacked, 0x11b6de) X(zero, 0x11b6e0) X(nonzero, 0x11b6e4)     \
    X(special, 0x11b6ea) X(finite, 0x11b6fa) X(direction, 0x11b700) X(right, 0x11b702)                      \
    X(right_done, 0x11b70a) X(too_big, 0x11b70e) X(left, 0x11b710) X(far_left, 0x11b714) X(left_shift, 0x11b716) \
    X(left_done, 0x11b71e) X(take_low, 0x11b722) X(negate, 0x11b728) X(status, 0x11b72a) X(restore, 0x11b72c)
BZ_ROUTINE(_T$DtoU, "_T$DtoU", DTOU_LABELS) {
    auto& d = cpu.d;
    BZ_ENTRY(DTOU_LABELS);
    BZ_LABEL(start, 4);                        // movem.l d2/d4/d5/d7,-(a7) ; moveq #0,d4 ; moveq #0,d5 ; bsr.w UPackD
    bz::movem_push(0x00b4);
    d[4] = 0;
    d[5] = alu_logic<32>(0);
    BZ_CALL(UPackD, fp::UPACKD, unpacked);
    BZ_LABEL(unpacked, 1);                     // bne.s nonzero
    if (cc_ne()) goto nonzero;
    BZ_LABEL(zero, 2);                         // moveq #0,d0 ; bra.s status
    d[0] = alu_logic<32>(0);
    goto status;
    BZ_LABEL(nonzero, 2);                      // cmpi.w #1024,d7 ; bne.s finite
    alu_cmp<16>(d[7], 1024);
    if (cc_ne()) goto finite;
    BZ_LABEL(special, 5);                      // move.l d4,d0 ; rol.l #1,d0 ; addi.l #$7fffffff,d0 ; move #2,ccr ; bra.s restore
    d[0] = alu_add<32>(op_rol_l(d[4], 1), 0x7fffffff);
    fp::move_ccr(0x02);
    goto restore;
    BZ_LABEL(finite, 3);                       // moveq #52,d2 ; sub.w d7,d2 ; beq.s take_low
    d[2] = 52;
    set_word(d[2], alu_sub<16>(d[2], d[7]));
    if (cc_eq()) goto take_low;
    BZ_LABEL(direction, 1);                    // bmi.s left
    if (cc_mi()) goto left;
    // Truncation: the bits shifted out are dropped, up to 1075 of them.
    BZ_LABEL(right, 4);                        // lsr.l #1,d0 ; roxr.l #1,d1 ; subq.w #1,d2 ; bne.s right
    fp::shift_right_2();
    set_word(d[2], alu_sub<16>(d[2], 1));
    if (cc_ne()) BZ_LOOP(right);
    BZ_LABEL(right_done, 2);                   // tst.l d0 ; beq.s take_low
    alu_tst<32>(d[0]);
    if (cc_eq()) goto take_low;
    BZ_LABEL(too_big, 2);                      // bset #1,d4 ; bra.s take_low
    d[4] = bset(d[4], 1);
    goto take_low;
    BZ_LABEL(left, 2);                         // cmpi.w #-32,d2 ; bgt.s left_shift
    alu_cmp<16>(d[2], 0xffe0);
    if (cc_gt()) goto left_shift;
    BZ_LABEL(far_left, 2);                     // bset #1,d4 ; bra.s take_low
    d[4] = bset(d[4], 1);
    goto take_low;
    BZ_LABEL(left_shift, 4);                   // lsl.l #1,d1 ; roxl.l #1,d0 ; addq.w #1,d2 ; bne.s left_shift
    d[1] = op_lsl_l(d[1], 1);
    d[0] = op_roxl_l(d[0], 1);
    set_word(d[2], alu_add<16>(d[2], 1));
    if (cc_ne()) BZ_LOOP(left_shift);
    BZ_LABEL(left_done, 1);                    // bset #1,d4: 2^53 and above never fit
    d[4] = bset(d[4], 1);
    BZ_LABEL(take_low, 3);                     // move.l d1,d0 ; tst.l d4 ; beq.s status
    d[0] = d[1];
    alu_tst<32>(d[4]);
    if (cc_eq()) goto status;
    BZ_LABEL(negate, 1);                       // neg.l d0
    d[0] = alu_neg<32>(d[0]);
    BZ_LABEL(status, 1);                       // move.w d4,ccr
    fp::move_ccr(d[4]);
    BZ_LABEL(restore, 3);                      // movem.l (a7)+,d2/d4/d5/d7 ; trapv ; rts
    bz::movem_pop(0x00b4);
    BZ_TRAPV(0x11b730);
    BZ_RTS();
}

// _T$DtoL: D0:D1 = double; D0 := the long, truncated; outside -2^31 .. 2^31 - 1 ends in TRAPV.
#define DTOL_LABELS(X) X(start, 0x11b69e) X(convert, 0x11b6a2) X(converted, 0x11b6a6) X(zero_test, 0x11b6a8) \
    X(sign, 0x11b6ac) X(long_negative, 0x11b6ae) X(compare, 0x11b6b2) X(disagree, 0x11b6b6) X(range, 0x11b6ba) \
    X(status, 0x11b6c8)
BZ_ROUTINE(_T$DtoL, "_T$DtoL", DTOL_LABELS) {
    auto& d = cpu.d;
    BZ_ENTRY(DTOL_LABELS);
    BZ_LABEL(start, 2);                        // move.l d4,-(a7) ; move.l d0,d4: bit 31 the operand's sign
    guest_push32(d[4]);
    d[4] = alu_logic<32>(d[0]);
    BZ_LABEL(convert, 1);                      // bsr.w _T$DtoU
    BZ_CALL(_T$DtoU, fp::DTOU, converted);
    BZ_LABEL(converted, 1);                    // clr.b d4
    set_byte(d[4], alu_logic<8>(0));
    BZ_LABEL(zero_test, 2);                    // tst.l d0 ; beq.s status
    alu_tst<32>(d[0]);
    if (cc_eq()) goto status;
    BZ_LABEL(sign, 1);                         // bpl.s compare
    if (cc_pl()) goto compare;
    BZ_LABEL(long_negative, 1);                // bchg #31,d4
    d[4] = fp::bchg(d[4], 31);
    BZ_LABEL(compare, 2);                      // tst.l d4 ; bpl.s status
    alu_tst<32>(d[4]);
    if (cc_pl()) goto status;
    BZ_LABEL(disagree, 1);                     // bchg #31,d0
    d[0] = fp::bchg(d[0], 31);
    BZ_LABEL(range, 1);                        // ori.b #2,d4
    set_byte(d[4], alu_logic<8>(d[4] | 0x02));
    BZ_LABEL(status, 4);                       // move.w d4,ccr ; movem.l (a7)+,d4 ; trapv ; rts
    fp::move_ccr(d[4]);
    d[4] = guest_pop32();
    BZ_TRAPV(0x11b6ce);
    BZ_RTS();
}

// _T$FtoD: D0 = single; D0:D1 := the double, exact (a zero of either sign gives +0).
#define FTOD_LABELS(X) X(start, 0x11ae14) X(unpacked, 0x11ae20) X(shift, 0x11ae22) X(pack, 0x11ae2a) X(done, 0x11ae2e)
BZ_ROUTINE(_T$FtoD, "_T$FtoD", FTOD_LABELS) {
    auto& d = cpu.d;
    BZ_ENTRY(FTOD_LABELS);
    BZ_LABEL(start, 4);                        // movem.l d2/d4/d5/d7,-(a7) ; moveq #0,d4 ; moveq #0,d5 ; bsr.w UPackF
    bz::movem_push(0x00b4);
    d[4] = 0;
    d[5] = alu_logic<32>(0);
    BZ_CALL(UPackF, fp::UPACKF, unpacked);
    BZ_LABEL(unpacked, 3);                     // beq.s zero ; moveq #0,d1 ; moveq #2,d2
    if (cc_eq()) {
        cpu.counter += 2;                      // zero: moveq #0,d0 ; moveq #0,d1 ; bra.s done
        d[0] = 0;
        d[1] = alu_logic<32>(0);
        goto done;
    }
    d[1] = 0;
    d[2] = alu_logic<32>(2);
    BZ_LABEL(shift, 3);                        // lsr.l #1,d0 ; roxr.l #1,d1 ; dbra d2,shift
    fp::shift_right_2();
    if (fp::dbra(d[2])) BZ_LOOP(shift);
    BZ_LABEL(pack, 1);                         // bsr.w PackD
    BZ_CALL(PackD, fp::PACKD, done);
    BZ_LABEL(done, 2);                         // movem.l (a7)+,d2/d4/d5/d7 ; rts
    bz::movem_pop(0x00b4);
    BZ_RTS();
}

// _T$DtoF: D0:D1 = double; D0 := the single, rounded to nearest even on the 32 bits below
// it; overflow and underflow end in TRAPV.
#define DTOF_LABELS(X) X(start, 0x11ae34) X(unpacked, 0x11ae40) X(shift, 0x11ae42) X(round, 0x11ae4a) \
    X(round_up, 0x11ae4e) X(tie, 0x11ae5a) X(check_carry, 0x11ae5e) X(carry, 0x11ae66) X(pack, 0x11ae68)   \
    X(packed, 0x11ae6c)
BZ_ROUTINE(_T$DtoF, "_T$DtoF", DTOF_LABELS) {
    auto& d = cpu.d;
    BZ_ENTRY(DTOF_LABELS);
    BZ_LABEL(start, 4);                        // movem.l d2/d4/d5/d7,-(a7) ; moveq #0,d4 ; moveq #0,d5 ; bsr.w UPackD
    bz::movem_push(0x00b4);
    d[4] = 0;
    d[5] = alu_logic<32>(0);
    BZ_CALL(UPackD, fp::UPACKD, unpacked);
    BZ_LABEL(unpacked, 1);                     // moveq #2,d2
    d[2] = alu_logic<32>(2);
    BZ_LABEL(shift, 3);                        // lsl.l #1,d1 ; roxl.l #1,d0 ; dbra d2,shift
    d[1] = op_lsl_l(d[1], 1);
    d[0] = op_roxl_l(d[0], 1);
    if (fp::dbra(d[2])) BZ_LOOP(shift);
    BZ_LABEL(round, 2);                        // tst.l d1 ; bpl.s pack
    alu_tst<32>(d[1]);
    if (cc_pl()) goto pack;
    BZ_LABEL(round_up, 3);                     // addq.l #1,d0 ; cmpi.l #$80000000,d1 ; bne.s check_carry
    d[0] = alu_add<32>(d[0], 1);
    alu_cmp<32>(d[1], 0x80000000);
    if (cc_ne()) goto check_carry;
    BZ_LABEL(tie, 1);                          // bclr #0,d0
    d[0] = bclr(d[0], 0);
    BZ_LABEL(check_carry, 2);                  // cmpi.l #$1000000,d0 ; bne.s pack
    alu_cmp<32>(d[0], 0x01000000);
    if (cc_ne()) goto pack;
    BZ_LABEL(carry, 2);                        // lsr.l #1,d0 ; addq.w #1,d7
    d[0] = op_lsr_l(d[0], 1);
    set_word(d[7], alu_add<16>(d[7], 1));
    BZ_LABEL(pack, 1);                         // bsr.w PackF
    BZ_CALL(PackF, fp::PACKF, packed);
    BZ_LABEL(packed, 4);                       // move.w d5,ccr ; movem.l (a7)+,d2/d4/d5/d7 ; trapv ; rts
    fp::move_ccr(d[5]);
    bz::movem_pop(0x00b4);
    BZ_TRAPV(0x11ae72);
    BZ_RTS();
}

// _T$DTrn: D0:D1 = double; D0:D1 := its integral part, D2:D3 := its fraction, both with the
// operand's sign.
#define DTRN_LABELS(X) X(start, 0x11b734) X(unpacked, 0x11b740) X(below_one, 0x11b744) X(rebuilt, 0x11b748) \
    X(integral, 0x11b752) X(no_fraction, 0x11b75c) X(has_fraction, 0x11b762) X(low_mask, 0x11b768)          \
    X(high_mask, 0x11b77a) X(fraction, 0x11b78e) X(normalised, 0x11b796) X(fraction_packed, 0x11b79a)       \
    X(pack_integral, 0x11b7a0) X(done, 0x11b7a6)
BZ_ROUTINE(_T$DTrn, "_T$DTrn", DTRN_LABELS) {
    auto& d = cpu.d;
    auto& a = cpu.a;
    BZ_ENTRY(DTRN_LABELS);
    BZ_LABEL(start, 3);                        // movem.l d4-d7/a0/a1,-(a7) ; moveq #0,d4 ; bsr.w UPackD
    bz::movem_push(0x03f0);
    d[4] = alu_logic<32>(0);
    BZ_CALL(UPackD, fp::UPACKD, unpacked);
    BZ_LABEL(unpacked, 2);                     // tst.l d7 ; bpl.s integral
    alu_tst<32>(d[7]);
    if (cc_pl()) goto integral;
    BZ_LABEL(below_one, 1);                    // bsr.w PackD: the operand again
    BZ_CALL(PackD, fp::PACKD, rebuilt);
    BZ_LABEL(rebuilt, 5);                      // move.l d0,d2 ; move.l d1,d3 ; moveq #0,d0 ; moveq #0,d1 ; bra.s done
    d[2] = d[0];
    d[3] = d[1];
    d[0] = 0;
    d[1] = alu_logic<32>(0);
    goto done;
    BZ_LABEL(integral, 5);                     // movea.l d0,a0 ; movea.l d1,a1 ; moveq #52,d6 ; sub.l d7,d6 ; bgt.s has_fraction
    a[0] = d[0];
    a[1] = d[1];
    d[6] = alu_sub<32>(52, d[7]);
    if (cc_gt()) goto has_fraction;
    BZ_LABEL(no_fraction, 3);                  // moveq #0,d2 ; moveq #0,d3 ; bra.s pack_integral
    d[2] = 0;
    d[3] = alu_logic<32>(0);
    goto pack_integral;
    BZ_LABEL(has_fraction, 2);                 // cmpi.l #32,d6 ; bge.s high_mask
    alu_cmp<32>(d[6], 32);
    if (cc_ge()) goto high_mask;
    BZ_LABEL(low_mask, 9);                     // moveq #-1,d5 ; lsl.l d6,d5 ; move.l d1,d3 ; and.l d5,d3 ; movea.l d3,a1
    d[5] = op_lsl_l(0xffffffff, d[6] & 63);    // not.l d5 ; and.l d5,d1 ; moveq #0,d0 ; bra.s fraction
    d[3] = d[1] & d[5];
    a[1] = d[3];
    d[5] = ~d[5];
    d[1] &= d[5];
    d[0] = alu_logic<32>(0);
    goto fraction;
    BZ_LABEL(high_mask, 9);                    // moveq #-1,d5 ; subi.w #32,d6 ; lsl.l d6,d5 ; move.l d0,d3 ; and.l d5,d3
    set_word(d[6], alu_sub<16>(d[6], 32));     // movea.l d3,a0 ; not.l d5 ; and.l d5,d0 ; suba.l a1,a1
    d[5] = op_lsl_l(0xffffffff, d[6] & 63);
    d[3] = d[0] & d[5];
    a[0] = d[3];
    d[5] = ~d[5];
    d[0] = alu_logic<32>(d[0] & d[5]);
    a[1] = 0;
    BZ_LABEL(fraction, 3);                     // move.l d7,-(a7) ; moveq #0,d2 ; bsr.w NormD
    guest_push32(d[7]);
    d[2] = alu_logic<32>(0);
    BZ_CALL(NormD, fp::NORMD, normalised);
    BZ_LABEL(normalised, 1);                   // bsr.w PackD
    BZ_CALL(PackD, fp::PACKD, fraction_packed);
    BZ_LABEL(fraction_packed, 3);              // move.l d0,d2 ; move.l d1,d3 ; move.l (a7)+,d7
    d[2] = d[0];
    d[3] = d[1];
    d[7] = alu_logic<32>(guest_pop32());
    BZ_LABEL(pack_integral, 3);                // move.l a0,d0 ; move.l a1,d1 ; bsr.w PackD
    d[0] = a[0];
    d[1] = alu_logic<32>(a[1]);
    BZ_CALL(PackD, fp::PACKD, done);
    BZ_LABEL(done, 2);                         // movem.l (a7)+,d4-d7/a0/a1 ; rts
    bz::movem_pop(0x03f0);
    BZ_RTS();
}

// _T$DInt: D0:D1 = double; D0:D1 := the nearest integral value, ties to even (0.5 <= |x| < 1
// gives +-1.0, below 0.5 gives +0).
#define DINT_LABELS(X) X(start, 0x11ad98) X(unpacked, 0x11ada4) X(zero, 0x11ada6) X(nonzero, 0x11adae)    \
    X(not_half, 0x11adb4) X(tiny, 0x11adb6) X(half, 0x11adbc) X(half_negative, 0x11adc2) X(integral, 0x11adc4) \
    X(setup, 0x11adca) X(sticky_test, 0x11adce) X(sticky, 0x11add0) X(step, 0x11add4) X(round, 0x11addc)        \
    X(round_up, 0x11adde) X(carry, 0x11ade2) X(no_carry, 0x11ade6) X(tie, 0x11adea) X(zero_test, 0x11adec)       \
    X(normalise, 0x11adf2) X(normalise_step, 0x11adfa) X(pack, 0x11ae0a) X(done, 0x11ae0e)
BZ_ROUTINE(_T$DInt, "_T$DInt", DINT_LABELS) {
    auto& d = cpu.d;
    BZ_ENTRY(DINT_LABELS);
    BZ_LABEL(start, 3);                        // movem.l d2-d7,-(a7) ; moveq #0,d4 ; bsr.w UPackD
    bz::movem_push(0x00fc);
    d[4] = alu_logic<32>(0);
    BZ_CALL(UPackD, fp::UPACKD, unpacked);
    BZ_LABEL(unpacked, 1);                     // bne.s nonzero
    if (cc_ne()) goto nonzero;
    BZ_LABEL(zero, 3);                         // moveq #0,d0 ; moveq #0,d1 ; bra.w done
    d[0] = 0;
    d[1] = alu_logic<32>(0);
    goto done;
    BZ_LABEL(nonzero, 2);                      // cmpi.w #-1,d7 ; beq.s half
    alu_cmp<16>(d[7], 0xffff);
    if (cc_eq()) goto half;
    BZ_LABEL(not_half, 1);                     // bgt.s integral
    if (cc_gt()) goto integral;
    BZ_LABEL(tiny, 4);                         // moveq #0,d0 ; moveq #0,d1 ; clr.w d7 ; bra.s done
    d[0] = 0;
    d[1] = 0;
    set_word(d[7], alu_logic<16>(0));
    goto done;
    BZ_LABEL(half, 4);                         // move.l #$3ff00000,d0 ; moveq #0,d1 ; tst.l d4 ; bpl.s done
    d[0] = 0x3ff00000;
    d[1] = 0;
    alu_tst<32>(d[4]);
    if (cc_pl()) goto done;
    BZ_LABEL(half_negative, 2);                // bset #31,d0 ; bra.s done
    d[0] = bset(d[0], 31);
    goto done;
    BZ_LABEL(integral, 3);                     // moveq #52,d6 ; sub.w d7,d6 ; ble.s zero_test
    d[6] = 52;
    set_word(d[6], alu_sub<16>(d[6], d[7]));
    if (cc_le()) goto zero_test;
    BZ_LABEL(setup, 3);                        // moveq #0,d3 ; subq.w #1,d6 ; bra.s step
    d[3] = 0;
    set_word(d[6], alu_sub<16>(d[6], 1));
    goto step;
    // One bit per step; each bit out but the last goes into the sticky bit 0 of D3.
    BZ_LABEL(sticky_test, 1);                  // bcc.s step
    if (cc_cc()) goto step;
    BZ_LABEL(sticky, 1);                       // ori.b #1,d3
    set_byte(d[3], alu_logic<8>(d[3] | 1));
    BZ_LABEL(step, 4);                         // addq.w #1,d7 ; lsr.l #1,d0 ; roxr.l #1,d1 ; dbra d6,sticky_test
    set_word(d[7], alu_add<16>(d[7], 1));
    fp::shift_right_2();
    if (fp::dbra(d[6])) BZ_LOOP(sticky_test);
    BZ_LABEL(round, 1);                        // bcc.s zero_test: the round bit
    if (cc_cc()) goto zero_test;
    BZ_LABEL(round_up, 2);                     // addq.l #1,d1 ; bcc.s no_carry
    d[1] = alu_add<32>(d[1], 1);
    if (cc_cc()) goto no_carry;
    BZ_LABEL(carry, 2);                        // addq.l #1,d0 ; bra.s zero_test
    d[0] = alu_add<32>(d[0], 1);
    goto zero_test;
    BZ_LABEL(no_carry, 2);                     // btst #0,d3 ; bne.s zero_test
    fp::btst(d[3], 0);
    if (cc_ne()) goto zero_test;
    BZ_LABEL(tie, 1);                          // bclr #0,d1
    d[1] = bclr(d[1], 0);
    BZ_LABEL(zero_test, 3);                    // move.l d0,d2 ; or.l d1,d2 ; beq.s done
    d[2] = alu_logic<32>(d[0] | d[1]);
    if (cc_eq()) goto done;
    BZ_LABEL(normalise, 2);                    // cmpi.l #$100000,d0 ; bcc.s pack
    alu_cmp<32>(d[0], 0x00100000);
    if (cc_cc()) goto pack;
    BZ_LABEL(normalise_step, 4);               // lsl.l #1,d1 ; roxl.l #1,d0 ; subq.w #1,d7 ; bra.s normalise
    d[1] = op_lsl_l(d[1], 1);
    d[0] = op_roxl_l(d[0], 1);
    set_word(d[7], alu_sub<16>(d[7], 1));
    BZ_LOOP(normalise);
    BZ_LABEL(pack, 1);                         // bsr.w PackD
    BZ_CALL(PackD, fp::PACKD, done);
    BZ_LABEL(done, 2);                         // movem.l (a7)+,d2-d7 ; rts
    bz::movem_pop(0x00fc);
    BZ_RTS();
}

// The single routines: a double routine, then a second one, D1 kept.
#define FTOL_OFFSETS(X) X(start, 0x00) X(first_done, 0x08) X(second_done, 0x0c)
using ltof_steps = fp::steps<_T$LtoD, fp::LTOD, _T$DtoF, fp::DTOF, true>;
using utof_steps = fp::steps<_T$UtoD, fp::UTOD, _T$DtoF, fp::DTOF, true>;
using ftol_steps = fp::steps<_T$FtoD, fp::FTOD, _T$DtoL, fp::DTOL, false>;
using ftou_steps = fp::steps<_T$FtoD, fp::FTOD, _T$DtoU, fp::DTOU, false>;
BZ_SHARED_ROUTINE(_T$LtoF, "_T$LtoF", 0x11ad22, fp::two_steps, ltof_steps)
BZ_SHARED_ROUTINE(_T$UtoF, "_T$UtoF", 0x11ad30, fp::two_steps, utof_steps)
BZ_SHARED_ROUTINE_AT(_T$FtoL, "_T$FtoL", 0x11ad3e, fp::two_steps, ftol_steps, FTOL_OFFSETS)
BZ_SHARED_ROUTINE_AT(_T$FtoU, "_T$FtoU", 0x11ad50, fp::two_steps, ftou_steps, FTOL_OFFSETS)

// _T$FTrn: D0 = single; D0 := its integral part, D1 := its fraction, as singles.
#define FTRN_LABELS(X) X(start, 0x11ad62) X(widened, 0x11ad6a) X(split, 0x11ad6e) X(integral_narrowed, 0x11ad72) \
    X(fraction_narrowed, 0x11ad7a)
BZ_ROUTINE(_T$FTrn, "_T$FTrn", FTRN_LABELS) {
    auto& d = cpu.d;
    BZ_ENTRY(FTRN_LABELS);
    BZ_LABEL(start, 2);                        // movem.l d2/d3,-(a7) ; bsr.w _T$FtoD
    bz::movem_push(0x000c);
    BZ_CALL(_T$FtoD, fp::FTOD, widened);
    BZ_LABEL(widened, 1);                      // bsr.w _T$DTrn
    BZ_CALL(_T$DTrn, fp::DTRN, split);
    BZ_LABEL(split, 1);                        // bsr.w _T$DtoF
    BZ_CALL(_T$DtoF, fp::DTOF, integral_narrowed);
    BZ_LABEL(integral_narrowed, 3);            // exg d0,d2 ; move.l d3,d1 ; bsr.w _T$DtoF
    std::swap(d[0], d[2]);
    d[1] = alu_logic<32>(d[3]);
    BZ_CALL(_T$DtoF, fp::DTOF, fraction_narrowed);
    BZ_LABEL(fraction_narrowed, 4);            // move.l d0,d1 ; move.l d2,d0 ; movem.l (a7)+,d2/d3 ; rts
    d[1] = d[0];
    d[0] = alu_logic<32>(d[2]);
    bz::movem_pop(0x000c);
    BZ_RTS();
}

// _T$FInt: D0 = single; D0 := the nearest integral single.
#define FINT_LABELS(X) X(start, 0x11ad84) X(widened, 0x11ad8c) X(rounded, 0x11ad8e) X(narrowed, 0x11ad92)
BZ_ROUTINE(_T$FInt, "_T$FInt", FINT_LABELS) {
    BZ_ENTRY(FINT_LABELS);
    BZ_LABEL(start, 2);                        // movem.l d1,-(a7) ; bsr.w _T$FtoD
    guest_push32(cpu.d[1]);
    BZ_CALL(_T$FtoD, fp::FTOD, widened);
    BZ_LABEL(widened, 1);                      // bsr.s _T$DInt
    BZ_CALL(_T$DInt, fp::DINT, rounded);
    BZ_LABEL(rounded, 1);                      // bsr.w _T$DtoF
    BZ_CALL(_T$DtoF, fp::DTOF, narrowed);
    BZ_LABEL(narrowed, 2);                     // movem.l (a7)+,d1 ; rts
    cpu.d[1] = guest_pop32();
    BZ_RTS();
}

}  // namespace game
