// Text on the game's screens: alphablit draws a string from the font picture (a glyph per
// character, found through the glyph table in the statics), alpha_con turns a number into
// the digit codes that the font draws after its letters.
#include "recompiled/game/screens/screens.h"

namespace game {

namespace {
constexpr uint32_t LINE = 384;
constexpr uint32_t SPACE = 0x20, FIRST_GLYPH = 0x41, DIGIT_CODE = 0x5b;
}  // namespace

// alphablit: D0 = the font picture, D1 = the first character's top-left byte; stacked: the
// string, the size flag (low byte: 0 normal, else double). A2 = the string, D4 = the index
// (word), D5 = the destination, D6 = the font, D7 = the size flag, D2 = the glyph width or
// the line being cleared; -4(a5) the end of a space's clear.
constexpr uint16_t ALPHABLIT_SAVES = 0x05f4;  // D2, D4-D7, A0, A2
#define ALPHABLIT_LABELS(X)                                                                          \
    X(start, 0x100890) X(char_test, 0x1008a6) X(fetch, 0x1008aa) X(is_space, 0x1008b0)              \
    X(space, 0x1008b8) X(space_single, 0x1008bc) X(single_clear, 0x1008cc) X(single_cleared, 0x1008d8) \
    X(single_test, 0x1008e0) X(single_space_done, 0x1008e6) X(space_double, 0x1008f0)                  \
    X(double_clear, 0x100900) X(double_cleared, 0x10090c) X(double_test, 0x100914)                     \
    X(double_space_done, 0x10091a) X(glyph, 0x100924) X(glyph_width, 0x10093a) X(glyph_size, 0x100946) \
    X(glyph_single, 0x10094a) X(single_drawn, 0x100954) X(glyph_double, 0x10095a)                      \
    X(double_drawn, 0x100964) X(next, 0x10096a) X(done, 0x100970)
BZ_ROUTINE(alphablit, "alphablit", ALPHABLIT_LABELS) {
    BZ_ENTRY(ALPHABLIT_LABELS);
    BZ_LABEL(start, 7);  // link a5,#-4 ; movem ; move.l d0,d6 ; move.l d1,d5 ; movea.l 8(a5),a2 ; move.b 15(a5),d7 ; moveq #0,d4
    bz::open_frame(4, ALPHABLIT_SAVES);
    cpu.d[6] = alu_logic<32>(cpu.d[0]);
    cpu.d[5] = alu_logic<32>(cpu.d[1]);
    cpu.a[2] = guest_rl(cpu.a[5] + 8);
    set_byte(cpu.d[7], alu_logic<8>(guest_rb(cpu.a[5] + 15)));
    cpu.d[4] = alu_logic<32>(0);
    BZ_LABEL(char_test, 2);  // movea.l a2,a0 ; adda.w d4,a0
    cpu.a[0] = cpu.a[2] + sext16(cpu.d[4]);
    BZ_LABEL(fetch, 2);  // move.b (a0),d0 ; beq.w done
    set_byte(cpu.d[0], alu_logic<8>(guest_rb(cpu.a[0])));
    if (cc_eq()) goto done;
    BZ_LABEL(is_space, 2);  // cmpi.b #' ',d0 ; bne.w glyph
    alu_cmp<8>(cpu.d[0], SPACE);
    if (cc_ne()) goto glyph;
    BZ_LABEL(space, 2);  // tst.b d7 ; bne.s space_double
    alu_tst<8>(cpu.d[7]);
    if (cc_ne()) goto space_double;
// A space's cell cleared line by line (lines of `width` bytes until the end at -4(a5)),
// then the destination moved on by `advance`.
#define SPACE_CLEAR(size, lines, width, advance)                                                     \
    BZ_LABEL(space_##size, 5); /* move.l d5,d2 ; move.l d5,d0 ; addi.l #lines*384,d0 ; move.l d0,-4(a5) ; bra.s test */ \
    cpu.d[2] = alu_logic<32>(cpu.d[5]);                                                              \
    cpu.d[0] = alu_add<32>(cpu.d[5], (lines) * LINE);                                                \
    guest_wl(cpu.a[5] - 4, alu_logic<32>(cpu.d[0]));                                                 \
    goto size##_test;                                                                                \
    BZ_LABEL(size##_clear, 4); /* pea width.w ; moveq #0,d1 ; move.l d2,d0 ; jsr memset */           \
    guest_push32(width);                                                                             \
    cpu.d[1] = alu_logic<32>(0);                                                                     \
    cpu.d[0] = alu_logic<32>(cpu.d[2]);                                                              \
    BZ_FAR_CALL(guest_call, screens_lib::memset, size##_cleared);                                    \
    BZ_LABEL(size##_cleared, 2); /* addq.l #4,a7 ; addi.l #384,d2 */                                 \
    cpu.a[7] += 4;                                                                                   \
    cpu.d[2] = alu_add<32>(cpu.d[2], LINE);                                                          \
    BZ_LABEL(size##_test, 2); /* cmp.l -4(a5),d2 ; bcs.s clear */                                    \
    alu_cmp<32>(cpu.d[2], guest_rl(cpu.a[5] - 4));                                                   \
    if (cc_cs()) BZ_LOOP(size##_clear);                                                              \
    BZ_LABEL(size##_space_done, 2); /* addi.l #advance,d5 ; bra.w next */                            \
    cpu.d[5] = alu_add<32>(cpu.d[5], advance);                                                       \
    goto next
    SPACE_CLEAR(single, 7, 15, 10);
    SPACE_CLEAR(double, 14, 20, 20);
#undef SPACE_CLEAR
    BZ_LABEL(glyph, 8);  // ext.w d0 ; subi.w #'A',d0 ; ext.l d0 ; add.l d0,d0 ; lea glyph_offset_table(a6),a0 ; move.w (a0,d0.l),d1 ; ext.l d1 ; add.l d6,d1
    set_word(cpu.d[0], alu_ext_w(cpu.d[0]));
    set_word(cpu.d[0], alu_sub<16>(cpu.d[0], FIRST_GLYPH));
    cpu.d[0] = alu_ext_l(cpu.d[0]);
    cpu.d[0] = alu_add<32>(cpu.d[0], cpu.d[0]);
    cpu.a[0] = bz::static_addr(statics::glyph_offset_table);
    cpu.d[1] = alu_ext_l(guest_rw(cpu.a[0] + cpu.d[0]));
    cpu.d[1] = alu_add<32>(cpu.d[1], cpu.d[6]);
    BZ_LABEL(glyph_width, 4);  // move.b 3(a0,d0.l),d2 ; sub.b 1(a0,d0.l),d2 ; ext.w d2 ; ext.l d2
    set_byte(cpu.d[2], guest_rb(cpu.a[0] + cpu.d[0] + 3));
    set_byte(cpu.d[2], alu_sub<8>(cpu.d[2], guest_rb(cpu.a[0] + cpu.d[0] + 1)));
    set_word(cpu.d[2], alu_ext_w(cpu.d[2]));
    cpu.d[2] = alu_ext_l(cpu.d[2]);
    BZ_LABEL(glyph_size, 2);  // tst.b d7 ; bne.s glyph_double
    alu_tst<8>(cpu.d[7]);
    if (cc_ne()) goto glyph_double;
    BZ_LABEL(glyph_single, 3);  // move.l d5,-(a7) ; move.l d2,d0 ; jsr alpha_move
    guest_push32(cpu.d[5]);
    cpu.d[0] = alu_logic<32>(cpu.d[2]);
    BZ_CALL_PC(screens_lib::alpha_move, single_drawn);
    BZ_LABEL(single_drawn, 3);  // addq.l #4,a7 ; add.l d2,d5 ; bra.s next
    cpu.a[7] += 4;
    cpu.d[5] = alu_add<32>(cpu.d[5], cpu.d[2]);
    goto next;
    BZ_LABEL(glyph_double, 3);  // move.l d5,-(a7) ; move.l d2,d0 ; jsr alpha2_move
    guest_push32(cpu.d[5]);
    cpu.d[0] = alu_logic<32>(cpu.d[2]);
    BZ_CALL_PC(screens_lib::alpha2_move, double_drawn);
    BZ_LABEL(double_drawn, 3);  // addq.l #4,a7 ; add.l d2,d5 ; add.l d2,d5
    cpu.a[7] += 4;
    cpu.d[5] = alu_add<32>(cpu.d[5], cpu.d[2]);
    cpu.d[5] = alu_add<32>(cpu.d[5], cpu.d[2]);
    BZ_LABEL(next, 2);  // addq.w #1,d4 ; bra.w char_test
    set_word(cpu.d[4], alu_add<16>(cpu.d[4], 1));
    BZ_LOOP(char_test);
    BZ_LABEL(done, 3);  // movem.l -32(a5),d2/d4-d7/a0/a2 ; unlk a5 ; rts
    bz::movem_load(cpu.a[5] - 32, ALPHABLIT_SAVES);
    bz::unlk(5);
    BZ_RTS();
}

// alpha_con: D0.w = the digit count n, D1 = the value; stacked: the buffer. Digit k is the
// quotient of the rest by 10^(n-1-k); zeros before the first other digit are spaces. D0.w =
// the characters written. D4 = n, D5 = the rest, D6 = k, D7 = a digit was written, D3 =
// the power of ten, D2 = the factors of 10 still to take, A2 = the buffer.
constexpr uint16_t ALPHA_CON_SAVES = 0x04fc;  // D2-D7, A2
#define ALPHA_CON_LABELS(X)                                                                           \
    X(start, 0x100a2a) X(position, 0x100a44) X(power, 0x100a50) X(powered, 0x100a58) X(power_test, 0x100a5c) \
    X(divide, 0x100a60) X(divided, 0x100a68) X(leading, 0x100a6e) X(blank, 0x100a72)                   \
    X(digit, 0x100a7a) X(subtracted, 0x100a8a) X(advance, 0x100a92) X(position_test, 0x100a94)        \
    X(finish, 0x100a9c)
BZ_ROUTINE(alpha_con, "alpha_con", ALPHA_CON_LABELS) {
    BZ_ENTRY(ALPHA_CON_LABELS);
    BZ_LABEL(start, 8);  // link a5,#0 ; movem ; move.w d0,d4 ; move.l d1,d5 ; movea.l 8(a5),a2 ; moveq #0,d7 ; moveq #0,d6 ; bra.w position_test
    bz::open_frame(0, ALPHA_CON_SAVES);
    set_word(cpu.d[4], alu_logic<16>(cpu.d[0]));
    cpu.d[5] = alu_logic<32>(cpu.d[1]);
    cpu.a[2] = guest_rl(cpu.a[5] + 8);
    cpu.d[7] = alu_logic<32>(0);
    cpu.d[6] = alu_logic<32>(0);
    goto position_test;
    BZ_LABEL(position, 6);  // moveq #1,d3 ; move.w d4,d2 ; ext.l d2 ; subq.l #1,d2 ; sub.l d6,d2 ; bra.s power_test
    cpu.d[3] = alu_logic<32>(1);
    set_word(cpu.d[2], alu_logic<16>(cpu.d[4]));
    cpu.d[2] = alu_ext_l(cpu.d[2]);
    cpu.d[2] = alu_sub<32>(cpu.d[2], 1);
    cpu.d[2] = alu_sub<32>(cpu.d[2], cpu.d[6]);
    goto power_test;
    BZ_LABEL(power, 3);  // move.l d3,d0 ; moveq #10,d1 ; jsr _T$LMul
    cpu.d[0] = alu_logic<32>(cpu.d[3]);
    cpu.d[1] = alu_logic<32>(10);
    BZ_FAR_CALL(guest_call, screens_lib::lmul, powered);
    BZ_LABEL(powered, 2);  // move.l d0,d3 ; subq.l #1,d2
    cpu.d[3] = alu_logic<32>(cpu.d[0]);
    cpu.d[2] = alu_sub<32>(cpu.d[2], 1);
    BZ_LABEL(power_test, 2);  // tst.l d2 ; bgt.s power
    alu_tst<32>(cpu.d[2]);
    if (cc_gt()) BZ_LOOP(power);
    BZ_LABEL(divide, 3);  // move.l d5,d0 ; move.l d3,d1 ; jsr _T$LDiv
    cpu.d[0] = alu_logic<32>(cpu.d[5]);
    cpu.d[1] = alu_logic<32>(cpu.d[3]);
    BZ_FAR_CALL(guest_call, screens_lib::ldiv, divided);
    BZ_LABEL(divided, 2);  // move.b d0,(a2,d6.l) ; bne.s digit
    guest_wb(cpu.a[2] + cpu.d[6], alu_logic<8>(cpu.d[0]));
    if (cc_ne()) goto digit;
    BZ_LABEL(leading, 2);  // tst.b d7 ; bne.s digit
    alu_tst<8>(cpu.d[7]);
    if (cc_ne()) goto digit;
    BZ_LABEL(blank, 2);  // move.b #' ',(a2,d6.l) ; bra.s advance
    guest_wb(cpu.a[2] + cpu.d[6], alu_logic<8>(SPACE));
    goto advance;
    BZ_LABEL(digit, 6);  // moveq #1,d7 ; move.b (a2,d6.l),d0 ; ext.w d0 ; ext.l d0 ; move.l d3,d1 ; jsr _T$LMul
    cpu.d[7] = alu_logic<32>(1);
    set_byte(cpu.d[0], alu_logic<8>(guest_rb(cpu.a[2] + cpu.d[6])));
    set_word(cpu.d[0], alu_ext_w(cpu.d[0]));
    cpu.d[0] = alu_ext_l(cpu.d[0]);
    cpu.d[1] = alu_logic<32>(cpu.d[3]);
    BZ_FAR_CALL(guest_call, screens_lib::lmul, subtracted);
    BZ_LABEL(subtracted, 2);  // sub.l d0,d5 ; addi.b #91,(a2,d6.l)
    cpu.d[5] = alu_sub<32>(cpu.d[5], cpu.d[0]);
    guest_wb(cpu.a[2] + cpu.d[6], alu_add<8>(guest_rb(cpu.a[2] + cpu.d[6]), DIGIT_CODE));
    BZ_LABEL(advance, 1);  // addq.l #1,d6
    cpu.d[6] = alu_add<32>(cpu.d[6], 1);
    BZ_LABEL(position_test, 4);  // move.w d4,d0 ; ext.l d0 ; cmp.l d6,d0 ; bgt.s position
    set_word(cpu.d[0], alu_logic<16>(cpu.d[4]));
    cpu.d[0] = alu_ext_l(cpu.d[0]);
    alu_cmp<32>(cpu.d[0], cpu.d[6]);
    if (cc_gt()) BZ_LOOP(position);
    BZ_LABEL(finish, 5);  // clr.b (a2,d6.l) ; move.w d6,d0 ; movem.l (a7)+ ; unlk a5 ; rts
    guest_wb(cpu.a[2] + cpu.d[6], alu_logic<8>(0));
    set_word(cpu.d[0], alu_logic<16>(cpu.d[6]));
    bz::close_frame(ALPHA_CON_SAVES);
    BZ_RTS();
}

}  // namespace game
