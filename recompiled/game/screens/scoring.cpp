// scoring: the score panel. Each display buffer carries a copy of the panel; the numbers
// go to the copy that is not on screen (or to panel 2 on request), and a digit cell is
// drawn again only when its digit changes or a full redraw is asked for. The code has no
// loop: every cell and both label sets are written out.
//
// Registers: A4 = game_context, D5 = the labels argument, D4 = lives, D7 = time, D6 = the
// score (then its remainder); locals: -8(a5) the 8-byte digit buffer (0xff = blank),
// -10(a5) the coins word, -12(a5) the stage value; 8(a5) the stacked to_panel_2.
#include "recompiled/game/screens/screens.h"

namespace game {

namespace {
constexpr uint32_t BLANK = 0xff;
constexpr uint32_t CLEAR_INDEX = 10;
constexpr uint32_t LOCALS = 12;
constexpr uint16_t SAVES = 0x1df0;  // D4-D7, A0, A2-A4
constexpr int32_t DIGITS = -8, COINS = -10, STAGE = -12, TO_PANEL_2 = 11;
constexpr uint32_t PANEL_ORIGIN[2] = {gc::panel_1, gc::panel_2};
// Cache offsets per field, panel 1 then panel 2.
constexpr uint32_t LIVES_CACHE[2] = {0x0af8, 0x0afa}, TIME_CACHE[2] = {0x0afc, 0x0aff},
                   COINS_CACHE[2] = {0x0b02, 0x0b04}, SCORE_CACHE[2] = {0x0b06, 0x0b0e};
constexpr uint32_t CACHE_BYTES = 30;
// Positions from the panel origin.
constexpr uint32_t AT_NAME = 10786, AT_LIVES_CROSS = 10832, AT_TIME_LABEL = 10878, AT_COIN = 10578,
                   AT_COINS_CROSS = 10976, AT_STAGE_LABEL = 7714, AT_STAGE = 7762;
constexpr uint32_t AT_LIVES = 10844, AT_TIME = 10914, AT_COINS = 10988, AT_SCORE = 11022;
constexpr uint32_t DIVISORS[7] = {10000000, 1000000, 100000, 10000, 1000, 100, 10};

inline uint32_t local(int32_t off) { return cpu.a[5] + uint32_t(off); }
inline uint32_t player_record() {
    return cpu.a[4] + gc::player_records + uint32_t(int32_t(int16_t(guest_rw(cpu.a[4] + gc::current_player)))) *
                                               gc::player_record_size;
}
// The panel keeps its digits inside their tables: a value outside its field's range is
// shown at the nearer end of the range.
inline int32_t clamp(int32_t v, int32_t top) { return v < 0 ? 0 : v > top ? top : v; }

// D0 = the digit picture's address from the table (entry 10 for a blank) and A1 = the cell.
inline uint32_t digit_routine(uint32_t digit) {
    uint32_t index = digit == BLANK ? CLEAR_INDEX : digit;
    return guest_rl(bz::static_addr(statics::panel_digit_table) + 4 * index);
}

// The tens and units of a 16-bit value into the digit buffer at k, k + 1 (signed word
// divisions, the remainder by subtraction); the tens digit's flags are left.
void split_two(uint32_t value, int32_t k, uint32_t pc) {
    cpu.d[0] = alu_ext_l(value);
    op_divs_w(0, 10, pc);
    uint32_t tens = cpu.d[0] & 0xffff;
    guest_wb(local(DIGITS + k), tens);
    cpu.d[1] = alu_muls(tens, 10);
    uint32_t units = (value - cpu.d[1]) & 0xffff;
    guest_wb(local(DIGITS + k + 1), units);
    alu_tst<8>(tens);
}
}  // namespace

// The labels of one panel's label procedure, at base.
#define SCORING_LABEL_SET(X, p, base)                                                                 \
    X(p##_labels, base) X(p##_zorbo, base + 24) X(p##_zorbo_drawn, base + 38) X(p##_quenly, base + 40) \
    X(p##_name_drawn, base + 54) X(p##_cross_drawn, base + 68) X(p##_time_drawn, base + 82)            \
    X(p##_coin_drawn, base + 96) X(p##_cross_2_drawn, base + 110) X(p##_split, base + 124)             \
    X(p##_tens_blank, base + 152) X(p##_check_tens, base + 156) X(p##_draw_tens, base + 164)           \
    X(p##_check_units, base + 192) X(p##_draw_units, base + 200)
// A field's panel choice, at base, and one digit cell's blocks.
#define SCORING_FIELD(X, f, base) X(f##_select, base) X(f##_argument, base + 8) X(f##_panel_1, base + 14) X(f##_panel_2, base + 24)
#define SCORING_CELL(X, f, i, base)                                                                   \
    X(f##_cell_##i, base) X(f##_compare_##i, base + 6) X(f##_draw_##i, base + 16) X(f##_clear_##i, base + 30) \
    X(f##_call_##i, base + 32)
#define SCORING_CELLS_2(X, f, base) SCORING_CELL(X, f, 0, base) SCORING_CELL(X, f, 1, base + 54)
#define SCORING_CELLS_3(X, f, base) SCORING_CELLS_2(X, f, base) SCORING_CELL(X, f, 2, base + 108)
#define SCORING_CELLS_8(X, f, base)                                                                   \
    SCORING_CELLS_3(X, f, base) SCORING_CELLS_3(X, f##_b, base + 162) SCORING_CELLS_2(X, f##_c, base + 324)
#define SCORING_DIVISION(X, k, base) X(quotient_##k, base + 28 * k) X(product_##k, base + 28 * k + 14)

#define SCORING_LABELS(X)                                                                             \
    X(start, 0x111868) X(reset, 0x11187a) X(panel_2_redraw, 0x11193a) X(panel_2_shown, 0x111940)       \
    X(panel_2_argument, 0x111948) SCORING_LABEL_SET(X, p2, 0x11194c) X(panel_1_redraw, 0x111a30)       \
    X(panel_1_shown, 0x111a36) X(panel_1_argument, 0x111a3e) SCORING_LABEL_SET(X, p1, 0x111a42)        \
    X(sample, 0x111b26) SCORING_DIVISION(X, 0, 0x111b4a) SCORING_DIVISION(X, 1, 0x111b4a)              \
    SCORING_DIVISION(X, 2, 0x111b4a) SCORING_DIVISION(X, 3, 0x111b4a) SCORING_DIVISION(X, 4, 0x111b4a) \
    SCORING_DIVISION(X, 5, 0x111b4a) SCORING_DIVISION(X, 6, 0x111b4a) X(score_blank_1, 0x111c0c)       \
    X(score_blank_2, 0x111c16) X(score_blank_3, 0x111c20) X(score_blank_4, 0x111c2a)                   \
    X(score_blank_5, 0x111c34) X(score_blank_6, 0x111c3e) X(score_blank_7, 0x111c48)                   \
    SCORING_FIELD(X, score, 0x111c4c) SCORING_CELLS_8(X, score, 0x111c6c) X(time_digits, 0x111e1c)     \
    X(time_blank_1, 0x111e48) X(time_blank_2, 0x111e52) SCORING_FIELD(X, time, 0x111e56)               \
    SCORING_CELLS_3(X, time, 0x111e76) X(coins_digits, 0x111f18) X(coins_blank, 0x111f38)              \
    SCORING_FIELD(X, coins, 0x111f3c) SCORING_CELLS_2(X, coins, 0x111f5c) X(lives_digits, 0x111fc8)    \
    X(lives_blank, 0x111fe8) SCORING_FIELD(X, lives, 0x111fec) SCORING_CELLS_2(X, lives, 0x11200c)     \
    X(finish, 0x112078)

// The label procedure of panel n (0 or 1), ending at `next`: the name, the crosses, the
// time and stage labels and the coin picture, then the stage value's non-blank digits.
#define LABEL_PICTURE(p, at, routine, ret)                                                            \
    cpu.d[0] = alu_logic<32>(cpu.a[3] + (at));                                                        \
    BZ_CALL_PC(screens_lib::routine, ret)
#define DRAW_STAGE_DIGIT(k, at, ret)                                                                   \
    cpu.d[0] = guest_rb(local(DIGITS + k));                                                           \
    cpu.a[0] = digit_routine(cpu.d[0]);                                                               \
    cpu.d[0] = alu_logic<32>(cpu.a[3] + (at));                                                        \
    BZ_CALL_INDIRECT(cpu.a[0], ret)
#define LABEL_PROCEDURE(p, n, next)                                                                   \
    BZ_LABEL(p##_labels, 8); /* movea.l origin,a3 ; stage value = stage_in_level + 1 ; tst.w player */ \
    cpu.a[3] = guest_rl(cpu.a[4] + PANEL_ORIGIN[n]);                                                  \
    cpu.a[0] = player_record();                                                                       \
    guest_ww(local(STAGE), uint32_t(clamp(int16_t(guest_rw(cpu.a[0] + pr::stage_in_level) + 1), 99))); \
    alu_tst<16>(guest_rw(cpu.a[4] + gc::current_player));                                             \
    if (cc_ne()) goto p##_quenly;                                                                     \
    BZ_LABEL(p##_zorbo, 3);                                                                           \
    LABEL_PICTURE(p, AT_NAME, scoring_zorbo_0, p##_zorbo_drawn);                                      \
    BZ_LABEL(p##_zorbo_drawn, 1); /* bra.s name_drawn */                                              \
    goto p##_name_drawn;                                                                              \
    BZ_LABEL(p##_quenly, 3);                                                                          \
    LABEL_PICTURE(p, AT_NAME, scoring_quenly_0, p##_name_drawn);                                      \
    BZ_LABEL(p##_name_drawn, 3);                                                                      \
    LABEL_PICTURE(p, AT_LIVES_CROSS, scoring_x_y_0, p##_cross_drawn);                                 \
    BZ_LABEL(p##_cross_drawn, 3);                                                                     \
    LABEL_PICTURE(p, AT_TIME_LABEL, scoring_time_0, p##_time_drawn);                                  \
    BZ_LABEL(p##_time_drawn, 3);                                                                      \
    LABEL_PICTURE(p, AT_COIN, scoring_coin_0, p##_coin_drawn);                                        \
    BZ_LABEL(p##_coin_drawn, 3);                                                                      \
    LABEL_PICTURE(p, AT_COINS_CROSS, scoring_x_y_0, p##_cross_2_drawn);                               \
    BZ_LABEL(p##_cross_2_drawn, 3);                                                                   \
    LABEL_PICTURE(p, AT_STAGE_LABEL, scoring_stage_0, p##_split);                                     \
    BZ_LABEL(p##_split, 10); /* tens and units of the stage value ; tst.b tens ; bne.s check_tens */  \
    split_two(guest_rw(local(STAGE)), 0, BZ_PC(p##_split) + 6);                                       \
    if (cc_ne()) goto p##_check_tens;                                                                 \
    BZ_LABEL(p##_tens_blank, 1); /* st -8(a5) */                                                      \
    guest_wb(local(DIGITS), BLANK);                                                                   \
    BZ_LABEL(p##_check_tens, 2); /* cmpi.b #-1,-8(a5) ; beq.s check_units */                          \
    alu_cmp<8>(guest_rb(local(DIGITS)), BLANK);                                                       \
    if (cc_eq()) goto p##_check_units;                                                                \
    BZ_LABEL(p##_draw_tens, 9);                                                                       \
    DRAW_STAGE_DIGIT(0, AT_STAGE, p##_check_units);                                                   \
    BZ_LABEL(p##_check_units, 2);                                                                     \
    alu_cmp<8>(guest_rb(local(DIGITS + 1)), BLANK);                                                   \
    if (cc_eq()) goto next;                                                                           \
    BZ_LABEL(p##_draw_units, 9);                                                                      \
    DRAW_STAGE_DIGIT(1, AT_STAGE + 10, next)

// A number field: the panel chosen from shown_buffer as it is now (or to_panel_2), A2 =
// that panel's cache, A3 = its origin; then each cell.
#define FIELD_SELECT(f, cache)                                                                        \
    BZ_LABEL(f##_select, 2); /* cmpi.w #1,shown_buffer ; beq.s panel_2 */                            \
    alu_cmp<16>(guest_rw(cpu.a[4] + gc::shown_buffer), 1);                                            \
    if (cc_eq()) goto f##_panel_2;                                                                    \
    BZ_LABEL(f##_argument, 2); /* tst.b 11(a5) ; bne.s panel_2 */                                     \
    alu_tst<8>(guest_rb(local(TO_PANEL_2)));                                                          \
    if (cc_ne()) goto f##_panel_2;                                                                    \
    BZ_LABEL(f##_panel_1, 3); /* lea cache(a6),a2 ; movea.l 124(a4),a3 ; bra.s cells */               \
    cpu.a[2] = bz::static_addr(cache[0]);                                                             \
    cpu.a[3] = guest_rl(cpu.a[4] + gc::panel_1);                                                      \
    goto f##_cell_0;                                                                                  \
    BZ_LABEL(f##_panel_2, 2);                                                                         \
    cpu.a[2] = bz::static_addr(cache[1]);                                                             \
    cpu.a[3] = guest_rl(cpu.a[4] + gc::panel_2);
// Cell i of a field at `at`: drawn when panel_redraw is set or its digit differs from the
// cache byte, which takes the digit; then on at `next`.
#define CELL(f, i, k, at, next)                                                                       \
    BZ_LABEL(f##_cell_##i, 2); /* tst.w panel_redraw ; bne.s draw */                                 \
    alu_tst<16>(guest_rw(cpu.a[4] + gc::panel_redraw));                                               \
    if (cc_ne()) goto f##_draw_##i;                                                                   \
    BZ_LABEL(f##_compare_##i, 3); /* move.b digit,d0 ; cmp.b cache,d0 ; beq.s next */                 \
    set_byte(cpu.d[0], guest_rb(local(DIGITS + (k))));                                                \
    alu_cmp<8>(cpu.d[0], guest_rb(cpu.a[2] + (k)));                                                   \
    if (cc_eq()) goto next;                                                                           \
    BZ_LABEL(f##_draw_##i, 4); /* move.b digit,d0 ; move.b d0,cache ; cmpi.b #-1,d0 ; bne.s call */   \
    set_byte(cpu.d[0], alu_logic<8>(guest_rb(local(DIGITS + (k)))));                                  \
    guest_wb(cpu.a[2] + (k), cpu.d[0]);                                                               \
    alu_cmp<8>(cpu.d[0], BLANK);                                                                      \
    if (cc_ne()) goto f##_call_##i;                                                                   \
    BZ_LABEL(f##_clear_##i, 1); /* moveq #10,d0 */                                                    \
    cpu.d[0] = alu_logic<32>(CLEAR_INDEX);                                                            \
    BZ_LABEL(f##_call_##i, 8); /* the table entry at d0 ; d0 = the cell ; jsr (a0) */                 \
    cpu.a[0] = guest_rl(bz::static_addr(statics::panel_digit_table) + 4 * sext8(cpu.d[0]));              \
    cpu.d[0] = alu_logic<32>(cpu.a[3] + (at) + 10 * (k));                                             \
    BZ_CALL_INDIRECT(cpu.a[0], next)

BZ_ROUTINE(scoring, "scoring", SCORING_LABELS) {
    BZ_ENTRY(SCORING_LABELS);
    BZ_LABEL(start, 6);  // link a5,#-12 ; movem ; movea.l game_context,a4 ; move.b d1,d5 ; tst.b d0 ; beq.s
    bz::open_frame(LOCALS, SAVES);
    cpu.a[4] = context();
    set_byte(cpu.d[5], cpu.d[1]);
    alu_tst<8>(cpu.d[0]);
    if (cc_eq()) goto panel_2_redraw;
    BZ_LABEL(reset, 43);  // the eleven picture entries, then every cache byte blank, in static order
    cpu.a[0] = bz::static_addr(statics::panel_digit_table);
    for (uint32_t i = 0; i < 11; i++) guest_wl(cpu.a[0] + 4 * i, screens_lib::digit_pictures[i]);
    cpu.a[0] += 44;
    cpu.d[0] = alu_logic<32>(0xffffffff);
    for (uint32_t i = 0; i < CACHE_BYTES; i++) guest_wb(bz::static_addr(statics::panel_digit_cache + i), BLANK);
    BZ_LABEL(panel_2_redraw, 2);  // tst.w panel_redraw ; beq.s argument
    alu_tst<16>(guest_rw(cpu.a[4] + gc::panel_redraw));
    if (cc_eq()) goto panel_2_argument;
    BZ_LABEL(panel_2_shown, 2);  // cmpi.w #1,shown_buffer ; beq.s labels
    alu_cmp<16>(guest_rw(cpu.a[4] + gc::shown_buffer), 1);
    if (cc_eq()) goto p2_labels;
    BZ_LABEL(panel_2_argument, 2);  // tst.b d5 ; beq.s panel_1_redraw
    alu_tst<8>(cpu.d[5]);
    if (cc_eq()) goto panel_1_redraw;
    LABEL_PROCEDURE(p2, 1, panel_1_redraw);
    BZ_LABEL(panel_1_redraw, 2);
    alu_tst<16>(guest_rw(cpu.a[4] + gc::panel_redraw));
    if (cc_eq()) goto panel_1_argument;
    BZ_LABEL(panel_1_shown, 2);  // cmpi.w #2,shown_buffer ; beq.s labels
    alu_cmp<16>(guest_rw(cpu.a[4] + gc::shown_buffer), 2);
    if (cc_eq()) goto p1_labels;
    BZ_LABEL(panel_1_argument, 2);
    alu_tst<8>(cpu.d[5]);
    if (cc_eq()) goto sample;
    LABEL_PROCEDURE(p1, 0, sample);
    BZ_LABEL(sample, 9);  // lives, time, coins and score of the current player ; _T$LDiv(score, 10^7)
    cpu.a[0] = player_record();
    set_word(cpu.d[4], uint32_t(clamp(int16_t(guest_rw(cpu.a[0] + pr::lives)), 99)));
    set_word(cpu.d[7], uint32_t(clamp(int16_t(guest_rw(cpu.a[4] + gc::time_left + 2)), 999)));
    guest_ww(local(COINS), uint32_t(clamp(int16_t(guest_rw(cpu.a[0] + pr::coins)), 99)));
    cpu.d[6] = alu_logic<32>(uint32_t(clamp(int32_t(guest_rl(cpu.a[0] - 4)), 99999999)));
    cpu.d[0] = cpu.d[6];
    cpu.d[1] = DIVISORS[0];
    BZ_FAR_CALL(guest_call, screens_lib::ldiv, quotient_0);
// Digit k: the quotient into the buffer, then _T$LMul(digit, divisor) taken from the
// remainder and the next division.
#define SCORE_DIGIT(k, next_div)                                                                      \
    BZ_LABEL(quotient_##k, 3); /* move.b d0,-8+k(a5) ; move.l #divisor,d1 ; jsr _T$LMul */           \
    guest_wb(local(DIGITS + k), cpu.d[0]);                                                            \
    cpu.d[1] = alu_logic<32>(DIVISORS[k]);                                                            \
    BZ_FAR_CALL(guest_call, screens_lib::lmul, product_##k);                                          \
    BZ_LABEL(product_##k, 4); /* sub.l d0,d6 ; move.l d6,d0 ; move.l #divisor,d1 ; jsr _T$LDiv */    \
    cpu.d[6] = alu_sub<32>(cpu.d[6], cpu.d[0]);                                                       \
    cpu.d[0] = alu_logic<32>(cpu.d[6]);                                                               \
    cpu.d[1] = alu_logic<32>(DIVISORS[k + 1]);                                                        \
    BZ_FAR_CALL(guest_call, screens_lib::ldiv, next_div)
    SCORE_DIGIT(0, quotient_1);
    SCORE_DIGIT(1, quotient_2);
    SCORE_DIGIT(2, quotient_3);
    SCORE_DIGIT(3, quotient_4);
    SCORE_DIGIT(4, quotient_5);
    SCORE_DIGIT(5, quotient_6);
#undef SCORE_DIGIT
    BZ_LABEL(quotient_6, 3);
    guest_wb(local(DIGITS + 6), cpu.d[0]);
    cpu.d[1] = alu_logic<32>(DIVISORS[6]);
    BZ_FAR_CALL(guest_call, screens_lib::lmul, product_6);
    BZ_LABEL(product_6, 4);  // sub.l d0,d6 ; clr.b -1(a5) ; tst.b -8(a5) ; bne.s score_select
    cpu.d[6] = alu_sub<32>(cpu.d[6], cpu.d[0]);
    guest_wb(local(DIGITS + 7), 0);
    alu_tst<8>(guest_rb(local(DIGITS)));
    if (cc_ne()) goto score_select;
// Leading zeros blank, at most the first seven: st cell k-1 ; tst.b cell k ; bne.s select.
#define SCORE_BLANK(k)                                                                                \
    BZ_LABEL(score_blank_##k, 3);                                                                     \
    guest_wb(local(DIGITS + k - 1), BLANK);                                                           \
    alu_tst<8>(guest_rb(local(DIGITS + k)));                                                          \
    if (cc_ne()) goto score_select
    SCORE_BLANK(1);
    SCORE_BLANK(2);
    SCORE_BLANK(3);
    SCORE_BLANK(4);
    SCORE_BLANK(5);
    SCORE_BLANK(6);
#undef SCORE_BLANK
    BZ_LABEL(score_blank_7, 1);  // st -2(a5)
    guest_wb(local(DIGITS + 6), BLANK);
    FIELD_SELECT(score, SCORE_CACHE);
    CELL(score, 0, 0, AT_SCORE, score_cell_1);
    CELL(score, 1, 1, AT_SCORE, score_cell_2);
    CELL(score, 2, 2, AT_SCORE, score_b_cell_0);
    CELL(score_b, 0, 3, AT_SCORE, score_b_cell_1);
    CELL(score_b, 1, 4, AT_SCORE, score_b_cell_2);
    CELL(score_b, 2, 5, AT_SCORE, score_c_cell_0);
    CELL(score_c, 0, 6, AT_SCORE, score_c_cell_1);
    CELL(score_c, 1, 7, AT_SCORE, time_digits);
    BZ_LABEL(time_digits, 16);  // hundreds, then tens and units of the rest ; tst.b -8(a5) ; bne.s time_select
    {
        uint32_t value = cpu.d[7] & 0xffff;
        cpu.d[0] = alu_ext_l(value);
        op_divs_w(0, 100, BZ_PC(time_digits) + 4);
        uint32_t hundreds = cpu.d[0] & 0xffff;
        guest_wb(local(DIGITS), hundreds);
        cpu.d[1] = alu_muls(hundreds, 100);
        split_two((value - cpu.d[1]) & 0xffff, 1, BZ_PC(time_digits) + 20);
        alu_tst<8>(guest_rb(local(DIGITS)));
    }
    if (cc_ne()) goto time_select;
    BZ_LABEL(time_blank_1, 3);  // st -8(a5) ; tst.b -7(a5) ; bne.s time_select
    guest_wb(local(DIGITS), BLANK);
    alu_tst<8>(guest_rb(local(DIGITS + 1)));
    if (cc_ne()) goto time_select;
    BZ_LABEL(time_blank_2, 1);  // st -7(a5)
    guest_wb(local(DIGITS + 1), BLANK);
    FIELD_SELECT(time, TIME_CACHE);
    CELL(time, 0, 0, AT_TIME, time_cell_1);
    CELL(time, 1, 1, AT_TIME, time_cell_2);
    CELL(time, 2, 2, AT_TIME, coins_digits);
    BZ_LABEL(coins_digits, 11);  // tens and units of the coins ; tst.b -8(a5) ; bne.s coins_select
    split_two(guest_rw(local(COINS)), 0, BZ_PC(coins_digits) + 6);
    if (cc_ne()) goto coins_select;
    BZ_LABEL(coins_blank, 1);
    guest_wb(local(DIGITS), BLANK);
    FIELD_SELECT(coins, COINS_CACHE);
    CELL(coins, 0, 0, AT_COINS, coins_cell_1);
    CELL(coins, 1, 1, AT_COINS, lives_digits);
    BZ_LABEL(lives_digits, 11);  // the same for the lives
    split_two(cpu.d[4] & 0xffff, 0, BZ_PC(lives_digits) + 6);
    if (cc_ne()) goto lives_select;
    BZ_LABEL(lives_blank, 1);
    guest_wb(local(DIGITS), BLANK);
    FIELD_SELECT(lives, LIVES_CACHE);
    CELL(lives, 0, 0, AT_LIVES, lives_cell_1);
    CELL(lives, 1, 1, AT_LIVES, finish);
    BZ_LABEL(finish, 4);  // clr.w panel_redraw ; movem.l -44(a5),d4-d7/a0/a2-a4 ; unlk a5 ; rts
    guest_ww(cpu.a[4] + gc::panel_redraw, alu_logic<16>(0));
    bz::close_frame(SAVES);
    BZ_RTS();
}

}  // namespace game
