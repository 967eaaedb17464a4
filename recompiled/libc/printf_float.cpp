// The printf engine's conversions e, f and g. _T$DtoA makes the rounded digits and the
// position of the decimal point; these routines lay the digits out in the engine's text
// buffer (sign, point, zeros, exponent) and return the length.
#include "recompiled/libc/stdio.h"

namespace game {
using namespace stdio;
using namespace pf;

namespace {
inline uint32_t st(uint32_t o) { return bz::static_addr(o); }
inline void leave_keeping_d0(uint16_t saves) {
    cpu.a[7] = cpu.a[5] - 4 * uint32_t(__builtin_popcount(saves));
    cpu.a[7] += 4;
    bz::movem_pop(uint16_t(saves & ~1u));
    bz::unlk(5);
}
// The stacked arguments of _pf_dtoa, pushed last first: digit buffer (A2), significant
// digits, fraction digits, the address of the caller's local.
inline void push_dtoa_args(uint32_t significant, uint32_t fraction) {
    guest_push32(cpu.a[5] - 4);
    guest_push32(fraction);
    guest_push32(significant);
    guest_push32(cpu.a[2]);
    cpu.d[0] = guest_rl(st(DVAL));
    cpu.d[1] = guest_rl(st(DVAL + 4));
}
constexpr uint16_t CONV_SAVES = 0x0d13;  // d0-d1/d4/a0/a2-a3
// The most digits a precision may ask for: "-1." and 504 digits and "e-308" fill the text
// buffer. %g's significant digits and %f's places are held to it as well; the fixed layout
// also ends %f's places (and %#g's zeros) where the buffer ends.
constexpr uint32_t MAX_PREC = BUF_SIZE - 8;
// The float conversions' frame: link a5,#-4 ; movem.l d0-d1/d4/a0/a2-a3,-(a7) ; move.l #-88,d0
// (then bsr _stkchec); the end, movem.l -24(a5),d1/d4/a0/a2-a3 ; unlk a5, keeps D0.
inline void open_conv() {
    bz::link(5, -4);
    bz::movem_push(CONV_SAVES);
    cpu.d[0] = alu_logic<32>(uint32_t(-88));
}
inline void close_conv() {
    bz::movem_load(cpu.a[5] - 4 - 20, uint16_t(CONV_SAVES & ~1u));
    bz::unlk(5);
}
// move.l prec(a6),d0 ; clr.b skip(a2,d0.l): ends the digits at the significant-digit limit
// asked of _T$DtoA (the precision + skip). When rounding carries into a new leading digit,
// or the first digit comes out as 10, _T$DtoA gives a digit or two more: 1 and zeros, with
// the carry already in its decimal exponent. The guest's code laid out every digit (%.3e of
// 999999.6 was 1.0000e+06); this cut is a mend of it.
inline void cut_to_limit(uint32_t skip) {
    cpu.d[0] = alu_logic<32>(guest_rl(st(PREC)));
    guest_wb(cpu.a[2] + cpu.d[0] + skip, alu_logic<8>(0));
}
// lea buf(a6),a0 ; sub.l a0,d0: the length of the text.
inline void length_from_buf() {
    cpu.a[0] = st(BUF);
    cpu.d[0] = alu_sub<32>(cpu.d[0], cpu.a[0]);
}
}  // namespace

// _pf_float_sign: D0 address of the double. Copies it to the static, writes the sign and
// keeps the absolute value there; no precision means 6. Returns the position after the sign.
#define PF_FLOAT_SIGN_LABELS(X) \
    X(start, 0x118674) X(after_check, 0x118682) X(negative, 0x118690) X(after_neg, 0x118698) \
    X(not_neg, 0x11869a) X(plus, 0x1186a0) X(space_test, 0x1186a6) X(space, 0x1186ac) X(precision, 0x1186b0) \
    X(precision_default, 0x1186c0) X(result, 0x1186c2)
BZ_ROUTINE(_pf_float_sign, "_pf_float_sign", PF_FLOAT_SIGN_LABELS) {
    // d0-d1 the value until it is stored at dval, then d0 the precision.
    BZ_ENTRY(PF_FLOAT_SIGN_LABELS);
    static constexpr uint16_t SAVES = 0x0c03;  // d0-d1/a2-a3
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l d0-d1/a2-a3,-(a7) ; move.l #-64,d0 ; bsr _stkchec
    bz::open_frame(0, SAVES);
    cpu.d[0] = alu_logic<32>(uint32_t(-64));
    BZ_CALL(_stkchec, STKCHEC, after_check);
    BZ_LABEL(after_check, 5);  // movea.l (a7),a3 ; movem.l (a3),d0-d1 ; lea buf(a6),a3 ; tst.l d0 ; bpl.s not_neg
    cpu.a[3] = guest_rl(cpu.a[7]);
    cpu.d[0] = guest_rl(cpu.a[3]);
    cpu.d[1] = guest_rl(cpu.a[3] + 4);
    cpu.a[3] = st(BUF);
    alu_tst<32>(cpu.d[0]);
    if (cc_pl()) goto not_neg;
    BZ_LABEL(negative, 2);  // move.b #'-',(a3)+ ; bsr _T$DNeg
    guest_wb(cpu.a[3]++, '-');
    BZ_CALL_PC(DNEG, after_neg);
    BZ_LABEL(after_neg, 1);  // bra.s precision
    goto precision;
    BZ_LABEL(not_neg, 2);  // tst.b plus(a6) ; beq.s space_test
    alu_tst<8>(guest_rb(st(PLUS)));
    if (cc_eq()) goto space_test;
    BZ_LABEL(plus, 2);  // move.b #'+',(a3)+ ; bra.s precision
    guest_wb(cpu.a[3]++, alu_logic<8>('+'));
    goto precision;
    BZ_LABEL(space_test, 2);  // tst.b space(a6) ; beq.s precision
    alu_tst<8>(guest_rb(st(SPACE)));
    if (cc_eq()) goto precision;
    BZ_LABEL(space, 1);  // move.b #' ',(a3)+
    guest_wb(cpu.a[3]++, alu_logic<8>(' '));
    // movem.l d0-d1,dval(a6) ; move.l prec(a6),d0 ; tst.b hasprec(a6) ; bne.s result
    BZ_LABEL(precision, 4);
    guest_wl(st(DVAL), cpu.d[0]);
    guest_wl(st(DVAL + 4), cpu.d[1]);
    cpu.d[0] = alu_logic<32>(guest_rl(st(PREC)));
    alu_tst<8>(guest_rb(st(HASPREC)));
    if (cc_ne()) goto result;
    BZ_LABEL(precision_default, 1);  // moveq #6,d0
    cpu.d[0] = alu_logic<32>(6);
    // movea.w #MAX_PREC,a2 ; sub.l a2,d0 ; subx.l d1,d1 ; and.l d1,d0 ; add.l a2,d0 ; move.l d0,prec(a6) ;
    // move.l a3,d0 ; addq.l #4,a7 ; movem.l (a7)+,d1/a2-a3 ; unlk a5 ; rts
    // A precision past what the text buffer holds is cut to it (compared unsigned, so one whose
    // digits ran past a long's range is cut too). The guest's code asked _T$DtoA for that many
    // digits and laid them out past the buffer; the cut is a mend of it.
    BZ_LABEL(result, 11);
    cpu.a[2] = MAX_PREC;
    cpu.d[0] = alu_sub<32>(cpu.d[0], cpu.a[2]);
    cpu.d[1] = alu_subx<32>(cpu.d[1], cpu.d[1]);
    cpu.d[0] = alu_logic<32>(cpu.d[0] & cpu.d[1]);
    cpu.d[0] = alu_add<32>(cpu.d[0], cpu.a[2]);
    guest_wl(st(PREC), alu_logic<32>(cpu.d[0]));
    cpu.d[0] = alu_logic<32>(cpu.a[3]);
    leave_keeping_d0(SAVES);
    BZ_RTS();
}

// _pf_insert_point: D0 position. Stores the point there and moves the rest of the text one
// place on; the terminator is not moved. Returns the end of the longer text.
#define PF_INSERT_POINT_LABELS(X) X(start, 0x1186de) X(after_check, 0x1186ec) X(loop, 0x1186f0) X(done, 0x1186f8)
BZ_ROUTINE(_pf_insert_point, "_pf_insert_point", PF_INSERT_POINT_LABELS) {
    BZ_ENTRY(PF_INSERT_POINT_LABELS);
    static constexpr uint16_t SAVES = 0x0431;  // d0/d4-d5/a2
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l d0/d4-d5/a2,-(a7) ; move.l #-64,d0 ; bsr _stkchec
    bz::open_frame(0, SAVES);
    cpu.d[0] = alu_logic<32>(uint32_t(-64));
    BZ_CALL(_stkchec, STKCHEC, after_check);
    BZ_LABEL(after_check, 2);  // movea.l (a7),a2 ; moveq #'.',d4
    cpu.a[2] = guest_rl(cpu.a[7]);
    cpu.d[4] = alu_logic<32>('.');
    BZ_LABEL(loop, 4);  // move.b (a2),d5 ; move.b d4,(a2)+ ; move.b d5,d4 ; bne.s loop
    set_byte(cpu.d[5], guest_rb(cpu.a[2]));
    guest_wb(cpu.a[2]++, cpu.d[4]);
    set_byte(cpu.d[4], alu_logic<8>(cpu.d[5]));
    if (cc_ne()) BZ_LOOP(loop);
    BZ_LABEL(done, 5);  // move.l a2,d0 ; addq.l #4,a7 ; movem.l (a7)+,d4-d5/a2 ; unlk a5 ; rts
    cpu.d[0] = alu_logic<32>(cpu.a[2]);
    leave_keeping_d0(SAVES);
    BZ_RTS();
}

// _pf_strip_zeros: D0 end. Drops trailing zeros, and the point when it is left last.
#define PF_STRIP_ZEROS_LABELS(X) \
    X(start, 0x118708) X(after_check, 0x118716) X(loop, 0x118718) X(point, 0x11871e) X(result, 0x118728)
BZ_ROUTINE(_pf_strip_zeros, "_pf_strip_zeros", PF_STRIP_ZEROS_LABELS) {
    BZ_ENTRY(PF_STRIP_ZEROS_LABELS);
    static constexpr uint16_t SAVES = 0x0411;  // d0/d4/a2
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l d0/d4/a2,-(a7) ; move.l #-64,d0 ; bsr _stkchec
    bz::open_frame(0, SAVES);
    cpu.d[0] = alu_logic<32>(uint32_t(-64));
    BZ_CALL(_stkchec, STKCHEC, after_check);
    BZ_LABEL(after_check, 1);  // movea.l (a7),a2
    cpu.a[2] = guest_rl(cpu.a[7]);
    BZ_LABEL(loop, 2);  // cmpi.b #'0',-(a2) ; beq.s loop
    cpu.a[2] -= 1;
    alu_cmp<8>(guest_rb(cpu.a[2]), '0');
    if (cc_eq()) BZ_LOOP(loop);
    // cmpi.b #'.',(a2)+ ; seq d4 ; ext.w d4 ; ext.l d4 ; adda.l d4,a2 (back over a last point)
    BZ_LABEL(point, 5);
    alu_cmp<8>(guest_rb(cpu.a[2]++), '.');
    set_byte(cpu.d[4], cc_eq() ? 0xff : 0);
    cpu.d[4] = sext16(uint16_t(sext8(uint8_t(cpu.d[4]))));
    cpu.a[2] += cpu.d[4];
    BZ_LABEL(result, 5);  // move.l a2,d0 ; addq.l #4,a7 ; movem.l (a7)+,d4/a2 ; unlk a5 ; rts
    cpu.d[0] = alu_logic<32>(cpu.a[2]);
    leave_keeping_d0(SAVES);
    BZ_RTS();
}

// _pf_exponent: D0 position, D1 decimal exponent. "e" or "E", the sign and at least two
// digits.
#define PF_EXPONENT_LABELS(X) \
    X(start, 0x118738) X(after_check, 0x118746) X(big_e, 0x118752) X(small_e, 0x118758) X(sign, 0x11875c) \
    X(minus, 0x118760) X(plus, 0x118768) X(hundreds, 0x11876c) X(hundred_digit, 0x118774) \
    X(after_hdiv, 0x11877c) X(after_hmod, 0x11878a) X(tens, 0x11878c) X(after_tdiv, 0x118794) \
    X(after_tmod, 0x1187a2)
BZ_ROUTINE(_pf_exponent, "_pf_exponent", PF_EXPONENT_LABELS) {
    BZ_ENTRY(PF_EXPONENT_LABELS);
    static constexpr uint16_t SAVES = 0x0413;  // d0-d1/d4/a2
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l d0-d1/d4/a2,-(a7) ; move.l #-64,d0 ; bsr _stkchec
    bz::open_frame(0, SAVES);
    cpu.d[0] = alu_logic<32>(uint32_t(-64));
    BZ_CALL(_stkchec, STKCHEC, after_check);
    BZ_LABEL(after_check, 4);  // movea.l (a7),a2 ; move.l 4(a7),d4 ; tst.b upper(a6) ; beq.s small_e
    cpu.a[2] = guest_rl(cpu.a[7]);
    cpu.d[4] = guest_rl(cpu.a[7] + 4);
    alu_tst<8>(guest_rb(st(UPPER)));
    if (cc_eq()) goto small_e;
    BZ_LABEL(big_e, 2);  // move.b #'E',(a2)+ ; bra.s sign
    guest_wb(cpu.a[2]++, alu_logic<8>('E'));
    goto sign;
    BZ_LABEL(small_e, 1);  // move.b #'e',(a2)+
    guest_wb(cpu.a[2]++, alu_logic<8>('e'));
    BZ_LABEL(sign, 2);  // tst.l d4 ; bpl.s plus
    alu_tst<32>(cpu.d[4]);
    if (cc_pl()) goto plus;
    BZ_LABEL(minus, 3);  // move.b #'-',(a2)+ ; neg.l d4 ; bra.s hundreds
    guest_wb(cpu.a[2]++, '-');
    cpu.d[4] = alu_neg<32>(cpu.d[4]);
    goto hundreds;
    BZ_LABEL(plus, 1);  // move.b #'+',(a2)+
    guest_wb(cpu.a[2]++, alu_logic<8>('+'));
    BZ_LABEL(hundreds, 2);  // cmpi.l #99,d4 ; ble.s tens
    alu_cmp<32>(cpu.d[4], 99);
    if (cc_le()) goto tens;
    BZ_LABEL(hundred_digit, 3);  // move.l d4,d0 ; moveq #100,d1 ; bsr _T$LDiv
    cpu.d[0] = alu_logic<32>(cpu.d[4]);
    cpu.d[1] = alu_logic<32>(100);
    BZ_CALL(_T$LDiv, LDIV, after_hdiv);
    // addi.b #'0',d0 ; move.b d0,(a2)+ ; move.l d4,d0 ; moveq #100,d1 ; bsr _T$LMod
    BZ_LABEL(after_hdiv, 5);
    set_byte(cpu.d[0], alu_add<8>(cpu.d[0], '0'));
    guest_wb(cpu.a[2]++, alu_logic<8>(cpu.d[0]));
    cpu.d[0] = alu_logic<32>(cpu.d[4]);
    cpu.d[1] = alu_logic<32>(100);
    BZ_CALL(_T$LMod, LMOD, after_hmod);
    BZ_LABEL(after_hmod, 1);  // move.l d0,d4
    cpu.d[4] = alu_logic<32>(cpu.d[0]);
    BZ_LABEL(tens, 3);  // move.l d4,d0 ; moveq #10,d1 ; bsr _T$LDiv
    cpu.d[0] = alu_logic<32>(cpu.d[4]);
    cpu.d[1] = alu_logic<32>(10);
    BZ_CALL(_T$LDiv, LDIV, after_tdiv);
    // addi.b #'0',d0 ; move.b d0,(a2)+ ; move.l d4,d0 ; moveq #10,d1 ; bsr _T$LMod
    BZ_LABEL(after_tdiv, 5);
    set_byte(cpu.d[0], alu_add<8>(cpu.d[0], '0'));
    guest_wb(cpu.a[2]++, alu_logic<8>(cpu.d[0]));
    cpu.d[0] = alu_logic<32>(cpu.d[4]);
    cpu.d[1] = alu_logic<32>(10);
    BZ_CALL(_T$LMod, LMOD, after_tmod);
    // addi.b #'0',d0 ; move.b d0,(a2)+ ; move.l a2,d0 ; addq.l #4,a7 ; movem.l (a7)+,d1/d4/a2 ;
    // unlk a5 ; rts
    BZ_LABEL(after_tmod, 7);
    set_byte(cpu.d[0], alu_add<8>(cpu.d[0], '0'));
    guest_wb(cpu.a[2]++, alu_logic<8>(cpu.d[0]));
    cpu.d[0] = alu_logic<32>(cpu.a[2]);
    leave_keeping_d0(SAVES);
    BZ_RTS();
}

// _pf_conv_e: D0 address of the double; precision + 1 significant digits, the point after
// the first, then the exponent.
#define PF_CONV_E_LABELS(X) \
    X(start, 0x1187b6) X(after_check, 0x1187c4) X(after_sign, 0x1187ca) X(after_dtoa, 0x1187e6) \
    X(after_point, 0x1187fe) X(after_exp, 0x118806)
BZ_ROUTINE(_pf_conv_e, "_pf_conv_e", PF_CONV_E_LABELS) {
    BZ_ENTRY(PF_CONV_E_LABELS);
    BZ_LABEL(start, 4);  // link a5,#-4 ; movem.l d0-d1/d4/a0/a2-a3,-(a7) ; move.l #-88,d0 ; bsr _stkchec
    open_conv();
    BZ_CALL(_stkchec, STKCHEC, after_check);
    BZ_LABEL(after_check, 2);  // move.l (a7),d0 ; bsr _pf_float_sign
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[7]));
    BZ_CALL(_pf_float_sign, FLOAT_SIGN, after_sign);
    // movea.l d0,a2 ; pea -4(a5) ; pea $7fff.w ; move.l prec(a6),-(a7) ; addq.l #1,(a7) ;
    // move.l a2,-(a7) ; movem.l dval(a6),d0-d1 ; bsr _pf_dtoa
    BZ_LABEL(after_sign, 8);
    cpu.a[2] = cpu.d[0];
    push_dtoa_args(guest_rl(st(PREC)) + 1, 0x7fff);
    BZ_CALL(_pf_dtoa, PF_DTOA, after_dtoa);
    // lea 16(a7),a7 ; move.l d0,d4 ; move.l prec(a6),d0 ; clr.b 1(a2,d0.l) ; lea 1(a2),a0 ;
    // move.l a0,d0 ; bsr _pf_insert_point
    BZ_LABEL(after_dtoa, 7);
    cpu.a[7] += 16;
    cpu.d[4] = alu_logic<32>(cpu.d[0]);
    cut_to_limit(1);
    cpu.a[0] = cpu.a[2] + 1;
    cpu.d[0] = alu_logic<32>(cpu.a[0]);
    BZ_CALL(_pf_insert_point, INSERT_POINT, after_point);
    BZ_LABEL(after_point, 3);  // move.l d4,d1 ; subq.l #1,d1 ; bsr _pf_exponent
    cpu.d[1] = alu_sub<32>(cpu.d[4], 1);
    BZ_CALL(_pf_exponent, EXPONENT, after_exp);
    // lea buf(a6),a0 ; sub.l a0,d0 ; addq.l #4,a7 ; movem.l (a7)+,d1/d4/a0/a2-a3 ; unlk a5 ; rts
    BZ_LABEL(after_exp, 6);
    length_from_buf();
    close_conv();
    BZ_RTS();
}

// _pf_conv_f: at most 15 significant digits and the precision's digits after the point.
#define PF_CONV_F_LABELS(X) \
    X(start, 0x118816) X(after_check, 0x118826) X(after_sign, 0x11882c) X(after_dtoa, 0x11884a) \
    X(after_layout, 0x11885a)
BZ_ROUTINE(_pf_conv_f, "_pf_conv_f", PF_CONV_F_LABELS) {
    BZ_ENTRY(PF_CONV_F_LABELS);
    BZ_LABEL(start, 4);  // link a5,#-4 ; movem.l d0-d1/d4/a0/a2-a3,-(a7) ; move.l #-88,d0 ; bsr _stkchec
    open_conv();
    BZ_CALL(_stkchec, STKCHEC, after_check);
    BZ_LABEL(after_check, 2);  // move.l (a7),d0 ; bsr _pf_float_sign
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[7]));
    BZ_CALL(_pf_float_sign, FLOAT_SIGN, after_sign);
    // movea.l d0,a2 ; pea -4(a5) ; move.l prec(a6),-(a7) ; pea 15.w ; move.l a2,-(a7) ;
    // move.l dval(a6),d0 ; move.l dval+4(a6),d1 ; bsr _pf_dtoa
    BZ_LABEL(after_sign, 8);
    cpu.a[2] = cpu.d[0];
    push_dtoa_args(15, guest_rl(st(PREC)));
    BZ_CALL(_pf_dtoa, PF_DTOA, after_dtoa);
    // lea 16(a7),a7 ; move.l d0,d1 ; subq.l #1,d1 ; move.l a2,d0 ; bsr _pf_fixed_layout
    BZ_LABEL(after_dtoa, 5);
    cpu.a[7] += 16;
    cpu.d[1] = alu_sub<32>(cpu.d[0], 1);
    cpu.d[0] = cpu.a[2];
    BZ_CALL(_pf_fixed_layout, FIXED_LAYOUT, after_layout);
    // lea buf(a6),a0 ; sub.l a0,d0 ; addq.l #4,a7 ; movem.l (a7)+,d1/d4/a0/a2-a3 ; unlk a5 ; rts
    BZ_LABEL(after_layout, 6);
    length_from_buf();
    close_conv();
    BZ_RTS();
}

// _pf_conv_g: the precision's significant digits (0 counts as 1); exponential style when
// the exponent is below -4 or not below the precision, else the fixed layout; trailing
// zeros go unless the alternate form keeps them.
#define PF_CONV_G_LABELS(X) \
    X(start, 0x11886c) X(after_check, 0x11887a) X(after_sign, 0x118880) X(prec_one, 0x118888) \
    X(convert, 0x11888e) X(convert_call, 0x11889c) X(after_dtoa, 0x1188a6) X(low_test, 0x1188b6) \
    X(range_test, 0x1188be) X(exp_style, 0x1188c4) X(after_exp_point, 0x1188ce) X(exp_prec, 0x1188d4) \
    X(exp_strip, 0x1188da) X(exponent, 0x1188de) X(after_exponent, 0x1188e4) X(fixed_style, 0x1188e6) \
    X(after_layout, 0x1188fe) X(fixed_strip, 0x118904) X(result, 0x118908) X(exit, 0x11890e)
BZ_ROUTINE(_pf_conv_g, "_pf_conv_g", PF_CONV_G_LABELS) {
    // a2 digits, d4 the first digit's exponent.
    BZ_ENTRY(PF_CONV_G_LABELS);
    BZ_LABEL(start, 4);  // link a5,#-4 ; movem.l d0-d1/d4/a0/a2-a3,-(a7) ; move.l #-88,d0 ; bsr _stkchec
    open_conv();
    BZ_CALL(_stkchec, STKCHEC, after_check);
    BZ_LABEL(after_check, 2);  // move.l (a7),d0 ; bsr _pf_float_sign
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[7]));
    BZ_CALL(_pf_float_sign, FLOAT_SIGN, after_sign);
    BZ_LABEL(after_sign, 3);  // movea.l d0,a2 ; tst.l prec(a6) ; bne.s convert
    cpu.a[2] = cpu.d[0];
    alu_tst<32>(guest_rl(st(PREC)));
    if (cc_ne()) goto convert;
    BZ_LABEL(prec_one, 2);  // moveq #1,d0 ; move.l d0,prec(a6)
    cpu.d[0] = alu_logic<32>(1);
    guest_wl(st(PREC), alu_logic<32>(cpu.d[0]));
    BZ_LABEL(convert, 4);  // pea -4(a5) ; pea $7fff.w ; move.l prec(a6),-(a7) ; move.l a2,-(a7)
    push_dtoa_args(guest_rl(st(PREC)), 0x7fff);
    BZ_LABEL(convert_call, 2);  // movem.l dval(a6),d0-d1 ; bsr _pf_dtoa
    BZ_CALL(_pf_dtoa, PF_DTOA, after_dtoa);
    // lea 16(a7),a7 ; move.l d0,d4 ; subq.l #1,d4 ; move.l prec(a6),d0 ; clr.b 0(a2,d0.l)
    BZ_LABEL(after_dtoa, 5);
    cpu.a[7] += 16;
    cpu.d[4] = alu_sub<32>(cpu.d[0], 1);
    cut_to_limit(0);
    BZ_LABEL(low_test, 2);  // cmpi.l #-4,d4 ; blt.s exp_style
    alu_cmp<32>(cpu.d[4], uint32_t(-4));
    if (cc_lt()) goto exp_style;
    BZ_LABEL(range_test, 2);  // cmp.l prec(a6),d4 ; blt.s fixed_style
    alu_cmp<32>(cpu.d[4], guest_rl(st(PREC)));
    if (cc_lt()) goto fixed_style;
    BZ_LABEL(exp_style, 3);  // lea 1(a2),a0 ; move.l a0,d0 ; bsr _pf_insert_point
    cpu.a[0] = cpu.a[2] + 1;
    cpu.d[0] = alu_logic<32>(cpu.a[0]);
    BZ_CALL(_pf_insert_point, INSERT_POINT, after_exp_point);
    BZ_LABEL(after_exp_point, 2);  // tst.b alt(a6) ; bne.s exponent
    alu_tst<8>(guest_rb(st(ALT)));
    if (cc_ne()) goto exponent;
    BZ_LABEL(exp_prec, 2);  // tst.l prec(a6) ; beq.s exponent
    alu_tst<32>(guest_rl(st(PREC)));
    if (cc_eq()) goto exponent;
    BZ_LABEL(exp_strip, 1);  // bsr _pf_strip_zeros
    BZ_CALL(_pf_strip_zeros, STRIP_ZEROS, exponent);
    BZ_LABEL(exponent, 2);  // move.l d4,d1 ; bsr _pf_exponent
    cpu.d[1] = alu_logic<32>(cpu.d[4]);
    BZ_CALL(_pf_exponent, EXPONENT, after_exponent);
    BZ_LABEL(after_exponent, 1);  // bra.s result
    goto result;
    // move.l d4,d0 ; smi d1 ; addq.l #1,d0 ; ext.w d1 ; ext.l d1 ; and.l d1,d0 ; sub.l d0,prec(a6) ;
    // move.l d4,d1 ; move.l a2,d0 ; bsr _pf_fixed_layout
    // Below 1 the layout is asked for the places that the significant digits take, the
    // precision less the exponent less 1 (three for %.1g of 0.001), as %f asks for its own;
    // from 1 on the precision's places stay. The guest's code asked for the precision's places,
    // and the layout took more leading zeros than those for a value below the last place and
    // dropped its digits (%.1g of 0.001 was 0); asking for the places is a mend of it.
    BZ_LABEL(fixed_style, 10);
    cpu.d[0] = alu_logic<32>(cpu.d[4]);
    set_byte(cpu.d[1], cc_mi() ? 0xff : 0);
    cpu.d[0] = alu_add<32>(cpu.d[0], 1);
    set_word(cpu.d[1], alu_ext_w(cpu.d[1]));
    cpu.d[1] = alu_ext_l(cpu.d[1]);
    cpu.d[0] = alu_logic<32>(cpu.d[0] & cpu.d[1]);
    guest_wl(st(PREC), alu_sub<32>(guest_rl(st(PREC)), cpu.d[0]));
    cpu.d[1] = alu_logic<32>(cpu.d[4]);
    cpu.d[0] = cpu.a[2];
    BZ_CALL(_pf_fixed_layout, FIXED_LAYOUT, after_layout);
    BZ_LABEL(after_layout, 2);  // tst.b alt(a6) ; bne.s result
    alu_tst<8>(guest_rb(st(ALT)));
    if (cc_ne()) goto result;
    BZ_LABEL(fixed_strip, 1);  // bsr _pf_strip_zeros
    BZ_CALL(_pf_strip_zeros, STRIP_ZEROS, result);
    BZ_LABEL(result, 2);  // lea buf(a6),a0 ; sub.l a0,d0
    length_from_buf();
    BZ_LABEL(exit, 3);  // movem.l -24(a5),d1/d4/a0/a2-a3 ; unlk a5 ; rts
    close_conv();
    BZ_RTS();
}

// _pf_fixed_layout: D0 start of the digits, D1 the first digit's exponent. Moves the digits
// right and writes leading zeros for a negative exponent, fills zeros up to the
// precision's digits after the point (no further than the text buffer's end), ends the
// digits at the last place, and inserts the point when there are digits after it or the
// alternate form asks for it. Returns the end.
#define PF_FIXED_LAYOUT_LABELS(X) \
    X(start, 0x118918) X(after_check, 0x118926) X(find_end, 0x11892e) X(found_end, 0x118932) X(shift, 0x118938) \
    X(shift_call, 0x11893e) X(after_copy, 0x118948) X(clamp, 0x11895a) X(zeros, 0x118960) \
    X(zeros_loop, 0x118964) X(zeros_test, 0x118968) X(zero_x, 0x11896c) X(pad, 0x11896e) X(pad_cut, 0x118984) \
    X(pad_loop, 0x118988) X(pad_test, 0x11898c) X(point_test, 0x118990) X(alt_test, 0x11899a) X(point, 0x1189a0) \
    X(after_point, 0x1189a8) X(result, 0x1189aa)
BZ_ROUTINE(_pf_fixed_layout, "_pf_fixed_layout", PF_FIXED_LAYOUT_LABELS) {
    // a2 digits, a3 end, d4 exponent, d5 counts, a4 zero position, then the point's place.
    BZ_ENTRY(PF_FIXED_LAYOUT_LABELS);
    static constexpr uint16_t SAVES = 0x1c73;  // d0-d1/d4-d6/a2-a4
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l d0-d1/d4-d6/a2-a4,-(a7) ; move.l #-72,d0 ; bsr _stkchec
    bz::open_frame(0, SAVES);
    cpu.d[0] = alu_logic<32>(uint32_t(-72));
    BZ_CALL(_stkchec, STKCHEC, after_check);
    BZ_LABEL(after_check, 3);  // movea.l (a7),a2 ; move.l 4(a7),d4 ; movea.l a2,a3
    cpu.a[2] = guest_rl(cpu.a[7]);
    cpu.d[4] = alu_logic<32>(guest_rl(cpu.a[7] + 4));
    cpu.a[3] = cpu.a[2];
    BZ_LABEL(find_end, 2);  // tst.b (a3)+ ; bne.s find_end
    alu_tst<8>(guest_rb(cpu.a[3]++));
    if (cc_ne()) BZ_LOOP(find_end);
    BZ_LABEL(found_end, 3);  // subq.l #1,a3 ; tst.l d4 ; bge.s pad
    cpu.a[3] -= 1;
    alu_tst<32>(cpu.d[4]);
    if (cc_ge()) goto pad;
    BZ_LABEL(shift, 3);  // move.l a3,d0 ; sub.l a2,d0 ; move.l d0,-(a7)
    cpu.d[0] = alu_sub<32>(cpu.a[3], cpu.a[2]);
    guest_push32(cpu.d[0]);
    BZ_LABEL(shift_call, 4);  // move.l a2,d1 ; move.l a2,d0 ; sub.l d4,d0 ; bsr memcpy
    cpu.d[1] = alu_logic<32>(cpu.a[2]);
    cpu.d[0] = alu_sub<32>(cpu.a[2], cpu.d[4]);
    BZ_CALL(memcpy, MEMCPY, after_copy);
    // addq.l #4,a7 ; suba.l d4,a3 ; move.l d4,d5 ; neg.l d5 ; move.l prec(a6),d0 ; addq.l #1,d0 ;
    // cmp.l d0,d5 ; ble.s zeros
    BZ_LABEL(after_copy, 8);
    cpu.a[7] += 4;
    cpu.a[3] -= cpu.d[4];
    cpu.d[5] = alu_neg<32>(alu_logic<32>(cpu.d[4]));
    cpu.d[0] = alu_add<32>(guest_rl(st(PREC)), 1);
    alu_cmp<32>(cpu.d[5], cpu.d[0]);
    if (cc_le()) goto zeros;
    // More leading zeros than places and units: the value lies below the last place and has no
    // digits, whatever _T$DtoA left (a 1 when its scaling rounded to 10), so the text ends after
    // the zeros written (the end moved by -x would take in unwritten bytes).
    BZ_LABEL(clamp, 2);  // move.l d0,d5 ; lea 0(a2,d5.l),a3
    cpu.d[5] = alu_logic<32>(cpu.d[0]);
    cpu.a[3] = cpu.a[2] + cpu.d[5];
    BZ_LABEL(zeros, 2);  // movea.l a2,a4 ; bra.s zeros_test
    cpu.a[4] = cpu.a[2];
    goto zeros_test;
    BZ_LABEL(zeros_loop, 1);  // move.b #'0',(a4)+
    guest_wb(cpu.a[4]++, alu_logic<8>('0'));
    BZ_LABEL(zeros_test, 2);  // subq.l #1,d5 ; bge.s zeros_loop
    cpu.d[5] = alu_sub<32>(cpu.d[5], 1);
    if (cc_ge()) BZ_LOOP(zeros_loop);
    BZ_LABEL(zero_x, 1);  // moveq #0,d4
    cpu.d[4] = alu_logic<32>(0);
    // move.l prec(a6),d5 ; lea 1(a2,d4.l),a4 ; add.l a4,d5 ; sub.l a3,d5 ; lea buf+511(a6),a0 ;
    // suba.l a3,a0 ; cmp.l a0,d5 ; ble.s pad_test
    // The zeros end where the buffer does, keeping a place for the point: a large value's
    // integer digits leave fewer places (%f of 1e308 keeps 201 with its sign). The guest's code
    // wrote them past the buffer; the cut is a mend of it.
    BZ_LABEL(pad, 8);
    cpu.d[5] = guest_rl(st(PREC));
    cpu.a[4] = cpu.a[2] + cpu.d[4] + 1;
    cpu.d[5] = alu_add<32>(cpu.d[5], cpu.a[4]);
    cpu.d[5] = alu_sub<32>(cpu.d[5], cpu.a[3]);
    cpu.a[0] = st(BUF + BUF_SIZE - 1);
    cpu.a[0] -= cpu.a[3];
    alu_cmp<32>(cpu.d[5], cpu.a[0]);
    if (cc_le()) goto pad_test;
    BZ_LABEL(pad_cut, 2);  // move.l a0,d5 ; bra.s pad_test
    cpu.d[5] = alu_logic<32>(cpu.a[0]);
    goto pad_test;
    BZ_LABEL(pad_loop, 1);  // move.b #'0',(a3)+
    guest_wb(cpu.a[3]++, alu_logic<8>('0'));
    BZ_LABEL(pad_test, 2);  // subq.l #1,d5 ; bge.s pad_loop
    cpu.d[5] = alu_sub<32>(cpu.d[5], 1);
    if (cc_ge()) BZ_LOOP(pad_loop);
    // lea 1(a3,d5.l),a3 ; tst.l prec(a6) ; bne.s point
    // Digits past the last place end there: the 0 that _T$DtoA adds when its scaling rounds
    // to 10 (%.2f of 99.99999999999999 is 100.00, the double below 1e-4 at six places
    // 0.000100): the count is left at -1 after the zeros, and at -1 less the excess when the
    // digits ran past the last place, so the end steps back over the excess. The guest's code
    // kept every digit; the cut is a mend of it.
    BZ_LABEL(point_test, 3);
    cpu.a[3] = cpu.a[3] + cpu.d[5] + 1;
    alu_tst<32>(guest_rl(st(PREC)));
    if (cc_ne()) goto point;
    BZ_LABEL(alt_test, 2);  // tst.b alt(a6) ; beq.s result
    alu_tst<8>(guest_rb(st(ALT)));
    if (cc_eq()) goto result;
    BZ_LABEL(point, 3);  // clr.b (a3) ; move.l a4,d0 ; bsr _pf_insert_point
    guest_wb(cpu.a[3], 0);
    cpu.d[0] = alu_logic<32>(cpu.a[4]);
    BZ_CALL(_pf_insert_point, INSERT_POINT, after_point);
    BZ_LABEL(after_point, 1);  // movea.l d0,a3
    cpu.a[3] = cpu.d[0];
    BZ_LABEL(result, 5);  // move.l a3,d0 ; addq.l #4,a7 ; movem.l (a7)+,d1/d4-d6/a2-a4 ; unlk a5 ; rts
    cpu.d[0] = alu_logic<32>(cpu.a[3]);
    leave_keeping_d0(SAVES);
    BZ_RTS();
}

// _pf_dtoa: D0:D1 the value; stacked: the digit buffer, the significant-digit limit, the
// fraction-digit limit and a long that is not read. The limits go to _T$DtoA as the two
// halves of D2.
#define PF_DTOA_LABELS(X) X(start, 0x1189b6) X(after, 0x1189d4)
BZ_ROUTINE(_pf_dtoa, "_pf_dtoa", PF_DTOA_LABELS) {
    BZ_ENTRY(PF_DTOA_LABELS);
    // link a5,#0 ; movem.l d2/a0,-(a7) ; movea.l 8(a5),a0 ; move.l 16(a5),d2 ; swap d2 ; clr.w d2 ;
    // or.l 12(a5),d2 ; move.l #$1f38,d6 ; bsr _T$DtoA
    BZ_LABEL(start, 9);
    bz::open_frame(0, 0x0104);
    cpu.a[0] = guest_rl(cpu.a[5] + 8);
    cpu.d[2] = guest_rl(cpu.a[5] + 16) << 16;
    cpu.d[2] = alu_logic<32>(cpu.d[2] | guest_rl(cpu.a[5] + 12));
    cpu.d[6] = alu_logic<32>(0x1f38);
    BZ_CALL_PC(DTOA, after);
    BZ_LABEL(after, 3);  // movem.l (a7)+,d2/a0 ; unlk a5 ; rts
    bz::close_frame(0x0104);
    BZ_RTS();
}

}  // namespace game
