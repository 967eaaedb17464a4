// gh_save: the save and high-score screen between games, one routine with one frame. The
// set-up puts the save screen's picture on plane B; the choice screen offers a new game or
// the end; the slot screen lets the player name one of five save slots and store the
// current progress there; the high-score path shows the table, enters a new score and lets
// the player edit its initials; the closing shows the table for a while and restores the
// game's display. Every poll loop reads the pointer and keeps the deferred calls running.
#include "recompiled/game/screens/screens.h"

namespace game {

namespace {
constexpr uint32_t LINE = 384;
constexpr uint32_t FAILED = 0xffffffff;
constexpr uint32_t SHOW_WORD = 0x40000000, ADDRESS_BITS = 0x00ffffff;
constexpr uint32_t RUN_LENGTH = 0x78000402, BITMAP = 0x78000400;
constexpr uint32_t DIM_A = 0xDB00000A, DIM_B = 0xDC00000A, FULL_A = 0xDB00003F, FULL_B = 0xDC00003F;
constexpr uint32_t IDLE_TICKS = 90000, CLOSE_TICKS = 1200;
constexpr uint32_t CLEAR_FROM = 13824, CLEAR_BYTES = 93696;
constexpr uint32_t ROW_MARK = 112, FIRST_CODE = 65, LAST_CODE = 112, SPACE = 0x20;
constexpr uint32_t FIRST_ROW = 140, EXIT_ROW = 190;
constexpr uint32_t ROW_COLUMN = 57, FIRST_NAME = 72, LAST_NAME = 102, SAVE_FIELD = 122;
constexpr uint32_t FIRST_INITIAL = 87, LAST_INITIAL = 117, ENTRY_SAVE = 147;
constexpr uint32_t CHOICE_FIRST = 50030, CHOICE_SECOND = 61550, CHOICE_STEP = 11780;
// The save record.
constexpr uint32_t HS_NAME = 0, HS_SCORE = 16, SLOT_NAME = 36, SLOT_PROGRESS = 52;
// Texts of the module.
constexpr uint32_t CHOICE_TITLE = 0x1065ea, CHOICE_ITEM_1 = 0x1065f4, CHOICE_ITEM_2 = 0x1065f8,
                   CHOICE_DOWN = 0x1065fb, CHOICE_UP = 0x1065fd, CHOICE_MARK = 0x1065ff, CHOICE_UNMARK = 0x106601;
constexpr uint32_t EXIT_LABEL = 0x106603, SAVED_LABEL = 0x106608, OPEN_LABEL = 0x10660d, BUTTON_LABEL = 0x106612;
constexpr uint32_t ENTRY_PROMPT = 0x106617, ENTRY_SAVE_LABEL = 0x106625, ENTRY_DONE = 0x10662a;

// Locals, from A5.
constexpr int32_t SAVE_BUF = -4, SCRATCH = -8, IDLE = -12, CHOICE = -16, ROW = -20, COLUMN = -24, BLINK = -26,
                  LINES = -28, PICTURE = -32, CLOSE = -36, NAME = -40, CURSOR = -46, BLANK = -52, SLOT = -53,
                  RANK = -54, SHIFT = -55;
constexpr uint32_t LOCALS = 56;

inline uint32_t loc(int32_t o) { return cpu.a[5] + uint32_t(o); }
inline uint32_t ctx() { return context(); }
inline uint32_t ctx_l(uint32_t o) { return guest_rl(ctx() + o); }
inline uint32_t rec() {
    return ctx() + gc::player_records + uint32_t(int32_t(int16_t(guest_rw(ctx() + gc::current_player)))) * gc::player_record_size;
}
inline uint32_t score_at() { return rec() - 4; }
inline uint32_t ticks() {
    return guest_rl(guest_rl(guest_rl(bz::static_addr(statics::sys_globals_ref))) + SYS_TICKS);
}
inline uint32_t l_l(int32_t o) { return guest_rl(loc(o)); }
inline uint32_t l_w(int32_t o) { return guest_rw(loc(o)); }
inline void set_l(int32_t o, uint32_t v) { guest_wl(loc(o), alu_logic<32>(v)); }
inline void set_w(int32_t o, uint32_t v) { guest_ww(loc(o), alu_logic<16>(v)); }
inline void set_b(int32_t o, uint32_t v) { guest_wb(loc(o), alu_logic<8>(v)); }
inline uint32_t l_b(int32_t o) { return guest_rb(loc(o)); }
// idle_deadline = the tick count + 90000.
inline void renew() { set_l(IDLE, ticks() + IDLE_TICKS); }
inline bool button() { return (guest_rb(ctx() + gc::pointer_buttons + 3) & 3) != 0; }
inline void buttons_test() { alu_logic<8>(guest_rb(ctx() + gc::pointer_buttons + 3) & 3); }
// The texts at the cursor.
inline void cursor_mark() { set_b(CURSOR, ROW_MARK), set_b(CURSOR + 1, 0); }
inline void cursor_word(const char* w) {
    for (int i = 0; i < 4; i++) set_b(CURSOR + i, uint8_t(w[i]));
}
inline void blank_four() { set_b(BLANK + 1, SPACE), set_b(BLANK + 2, SPACE), set_b(BLANK + 3, SPACE); }
// The name column's index for a column x from `first`, by _T$LDiv's quotient in D0.
inline void column_index_args(uint32_t first) {
    cpu.d[0] = alu_sub<32>(l_l(COLUMN), first);
    cpu.d[1] = alu_logic<32>(15);
}
// k = entry_row / 10 - 14 from _T$LDiv(entry_row, 10) in D0.
inline uint32_t slot_of_quotient() { return cpu.d[0] - 14; }
// The shown stage: above 5 one lower.
inline uint32_t shown_stage(uint32_t v) { return int32_t(v) > 5 ? v - 1 : v; }
}  // namespace

// D0 = the mode: 0 after a game, 2 and then 1 at the start of one. D4 = the mode.
constexpr uint16_t GH_SAVE_SAVES = 0x0316;  // D1, D2, D4, A0, A1
// alphablit of a text at a fixed position of the drawing buffer.
#define DRAW(text, x, y, size, ret)                                                                  \
    screens::text_args(ctx(), ctx_l(gc::panel_2) + (y) * LINE + (x), text, size);                   \
    BZ_FAR_CALL(guest_call, screens_lib::alphablit, ret)
// The same at a row held in a local: _T$LMul(row, 384) first, then alphablit at `pos`.
#define DRAW_AT_ROW(text, x, size, pos, ret)                                                         \
    cpu.d[0] = alu_logic<32>(l_l(ROW));                                                              \
    cpu.d[1] = alu_logic<32>(LINE);                                                                  \
    BZ_FAR_CALL(guest_call, screens_lib::lmul, pos);                                                 \
    BZ_LABEL(pos, 7); /* the text at the row's line + x */                                           \
    screens::text_args(ctx(), ctx_l(gc::panel_2) + cpu.d[0] + (x), text, size);                     \
    BZ_FAR_CALL(guest_call, screens_lib::alphablit, ret)
// pt_pos(path, x, y), and exit(errno) when it fails.
#define RECENTRE(x, y, centred, fail, ok)                                                            \
    guest_push32(y);                                                                                 \
    cpu.d[1] = alu_logic<32>(x);                                                                     \
    cpu.d[0] = alu_logic<32>(ctx_l(gc::video_path));                                                 \
    BZ_CALL_PC(screens_lib::pt_pos, centred);                                                        \
    BZ_LABEL(centred, 4); /* addq.l #4,a7 ; moveq #-1,d1 ; cmp.l d0,d1 ; bne.s ok */                 \
    cpu.a[7] += 4;                                                                                   \
    cpu.d[1] = alu_logic<32>(FAILED);                                                                \
    alu_cmp<32>(cpu.d[1], cpu.d[0]);                                                                 \
    if (cc_ne()) goto ok;                                                                            \
    BZ_LABEL(fail, 2); /* move.l errno(a6),d0 ; jsr exit */                                          \
    cpu.d[0] = alu_logic<32>(guest_rl(bz::static_addr(statics::errno_)));                            \
    BZ_FAR_CALL(guest_call, screens_lib::exit, ok)
// pt_coord(path, ctx + 1136, ctx + 1144, ctx + 1152).
#define READ(ret)                                                                                    \
    guest_push32(ctx() + gc::pointer_y);                                                             \
    guest_push32(ctx() + gc::pointer_x);                                                             \
    cpu.a[0] = ctx() + gc::pointer_buttons;                                                          \
    cpu.d[1] = alu_logic<32>(cpu.a[0]);                                                              \
    cpu.d[0] = alu_logic<32>(ctx_l(gc::video_path));                                                 \
    BZ_CALL_PC(screens_lib::pt_coord, ret)
#define RUN(n, ret)                                                                                  \
    cpu.d[0] = alu_logic<32>(n);                                                                     \
    BZ_CALL_PC(screens_lib::ds_dispatch_execute, ret)
// dc_wrfi(path, FCT, 4, weight) for both planes: dimmed when idle_deadline has passed.
#define DIMMING(p, next)                                                                             \
    alu_cmp<32>(l_l(IDLE), ticks());                                                                 \
    if (cc_ge()) goto p##_bright;                                                                    \
    BZ_LABEL(p##_dim, 6);                                                                            \
    screens::wrfi_args(ctx(), gc::fct_a, 4, DIM_A);                                                  \
    BZ_CALL_PC(screens_lib::dc_wrfi, p##_dim_b);                                                     \
    BZ_LABEL(p##_dim_b, 6);                                                                          \
    cpu.a[7] += 8;                                                                                   \
    screens::wrfi_args(ctx(), gc::fct_b, 4, DIM_B);                                                  \
    BZ_CALL_PC(screens_lib::dc_wrfi, p##_dimmed);                                                    \
    BZ_LABEL(p##_dimmed, 2); /* addq.l #8,a7 ; bra.s next */                                         \
    cpu.a[7] += 8;                                                                                   \
    goto next;                                                                                       \
    BZ_LABEL(p##_bright, 6);                                                                         \
    screens::wrfi_args(ctx(), gc::fct_a, 4, FULL_A);                                                 \
    BZ_CALL_PC(screens_lib::dc_wrfi, p##_bright_b);                                                  \
    BZ_LABEL(p##_bright_b, 6);                                                                       \
    cpu.a[7] += 8;                                                                                   \
    screens::wrfi_args(ctx(), gc::fct_b, 4, FULL_B);                                                 \
    BZ_CALL_PC(screens_lib::dc_wrfi, p##_brightened);                                                \
    BZ_LABEL(p##_brightened, 1); /* addq.l #8,a7 */                                                  \
    cpu.a[7] += 8
// memset(drawing buffer + 13824, 0, 93696): lines 36 to 279.
#define CLEAR_AREA(ret)                                                                              \
    guest_push32(CLEAR_BYTES);                                                                       \
    cpu.d[1] = alu_logic<32>(0);                                                                     \
    cpu.d[0] = alu_add<32>(ctx_l(gc::panel_2), CLEAR_FROM);                                          \
    BZ_FAR_CALL(guest_call, screens_lib::memset, ret)
// alpha_con(2, value, name_edit).
#define NUMBER(value, ret)                                                                           \
    guest_push32(loc(NAME));                                                                         \
    cpu.d[1] = alu_logic<32>(value);                                                                 \
    cpu.d[0] = alu_logic<32>(2);                                                                     \
    BZ_FAR_CALL(guest_call, screens_lib::alpha_con, ret)
// _T$LDiv(a, b).
#define DIVIDE(a, b, ret)                                                                            \
    cpu.d[0] = alu_logic<32>(a);                                                                     \
    cpu.d[1] = alu_logic<32>(b);                                                                     \
    BZ_FAR_CALL(guest_call, screens_lib::ldiv, ret)
// A row opened for editing (with the button or a right move): the current stage and level
// + 1 drawn at 232 and 292; the row's label at 122; name_edit loaded from the slot.
#define ROW_NUMBERS(p)                                                                              \
    set_b(CURSOR, SPACE);                                                                            \
    NUMBER(shown_stage(sext16(guest_rw(rec() + pr::stage))), p##_stage_text);                        \
    BZ_LABEL(p##_stage_text, 4);                                                                     \
    cpu.a[7] += 4;                                                                                   \
    DRAW_AT_ROW(loc(NAME), 232, 0, p##_stage_pos, p##_stage_drawn);                                  \
    BZ_LABEL(p##_stage_drawn, 5);                                                                    \
    cpu.a[7] += 8;                                                                                   \
    NUMBER(sext16(guest_rw(rec() + pr::stage_in_level)) + 1, p##_level_text);                                 \
    BZ_LABEL(p##_level_text, 4);                                                                     \
    cpu.a[7] += 4;                                                                                   \
    DRAW_AT_ROW(loc(NAME), 292, 0, p##_level_pos, p##_level_drawn);                                  \
    BZ_LABEL(p##_level_drawn, 1);                                                                    \
    cpu.a[7] += 8
#define ROW_LABEL(p, label)                                                                   \
    DRAW_AT_ROW(label, 122, 0, p##_label_pos, p##_label_drawn);                                      \
    BZ_LABEL(p##_label_drawn, 1); /* addq.l #8,a7 */                                                 \
    cpu.a[7] += 8
#define ROW_NAME(p)                                                                                 \
    DIVIDE(l_l(ROW), 10, p##_slot_found); /* k = row / 10 - 14 */                                    \
    BZ_LABEL(p##_slot_found, 4); /* name_edit = the slot's three name bytes, one by one */            \
    set_l(SCRATCH, slot_of_quotient());                                                              \
    set_b(NAME, guest_rb(l_l(SAVE_BUF) + SLOT_NAME + 3 * l_l(SCRATCH)));                              \
    BZ_LABEL(p##_second_char, 2);                                                                    \
    set_b(NAME + 1, guest_rb(l_l(SAVE_BUF) + SLOT_NAME + 3 * l_l(SCRATCH) + 1));                      \
    BZ_LABEL(p##_third_char, 2);                                                                     \
    set_b(NAME + 2, guest_rb(l_l(SAVE_BUF) + SLOT_NAME + 3 * l_l(SCRATCH) + 2))
// One step of the cursor to the right on the name columns of the slot screen (from 57,
// 72, 87 or 102), after the cell was drawn; on at `done`.
#define ADVANCE(p, done)                                                                             \
    set_l(COLUMN, l_l(COLUMN) + 15);                                                                 \
    alu_cmp<32>(l_l(COLUMN), LAST_NAME);                                                             \
    if (cc_le()) goto p##_next;                                                                      \
    BZ_LABEL(p##_to_save, 5); /* the save field: the third character kept, four spaces */           \
    set_l(COLUMN, SAVE_FIELD);                                                                       \
    set_b(NAME + 2, l_b(CURSOR));                                                                    \
    blank_four();                                                                                    \
    BZ_LABEL(p##_save_text, 4); /* "SAVE" ; bra.w done */                                            \
    cursor_word("SAVE");                                                                             \
    goto done;                                                                                       \
    BZ_LABEL(p##_next, 2); /* cmpi.l #72,column ; beq.s load */                                      \
    alu_cmp<32>(l_l(COLUMN), FIRST_NAME);                                                            \
    if (cc_eq()) goto p##_load;                                                                      \
    BZ_LABEL(p##_store, 3); /* the column just left keeps its character */                           \
    column_index_args(87);                                                                           \
    BZ_FAR_CALL(guest_call, screens_lib::ldiv, p##_stored);                                          \
    BZ_LABEL(p##_stored, 2);                                                                         \
    set_b(NAME + int32_t(cpu.d[0]), l_b(CURSOR));                                                    \
    BZ_LABEL(p##_load, 3); /* the new column's character, 'A' for a 0 */                            \
    column_index_args(FIRST_NAME);                                                                   \
    BZ_FAR_CALL(guest_call, screens_lib::ldiv, p##_loaded);                                          \
    BZ_LABEL(p##_loaded, 3);                                                                         \
    set_b(CURSOR, l_b(NAME + int32_t(cpu.d[0])));                                                    \
    if (cc_ne()) goto done;                                                                          \
    BZ_LABEL(p##_a, 1);                                                                              \
    set_b(CURSOR, FIRST_CODE)

// gh_save's labels: the seams of its screens at their fixed pcs, the blocks between them in
// order.
#define GH_SAVE_LABELS(X) \
    X(start, 0x1047a4) X(init_texts, 0x1047b6) X(clut_call, 0x1047c8) X(clut_started, 0x1047da) \
    X(faded, 0x1047ec) X(cleared, 0x1047fe) X(played, 0x104810) X(clut_set, 0x104822) X(coded, 0x104834) \
    X(skip_mode, 0x104846) X(skip_start, 0x104858) X(skip_test, 0x10486a) X(skip_byte, 0x10487c) \
    X(skip_run, 0x10488e) X(skip_line, 0x1048a0) X(show_b, 0x1048b2) X(b_shown, 0x1048c4) \
    X(a_shown, 0x1048d6) X(unfaded, 0x1048e8) X(level_test, 0x1048fa) X(mode_test, 0x10490c) \
    X(bit3_test, 0x10491e) X(choice, 0x104930) X(title_drawn, 0x104942) X(item_1_drawn, 0x104954) \
    X(item_2_drawn, 0x104966) X(choice_run, 0x104978) X(c_centred, 0x10498a) X(c_failed, 0x10499c) \
    X(c_ok, 0x1049ae) X(c_first_read, 0x1049c0) X(c_renewed, 0x1049d2) X(c_loop, 0x1049e4) \
    X(c_down, 0x1049f6) X(c_down_centred, 0x104a08) X(c_down_failed, 0x104a1a) X(c_down_ok, 0x104a2c) \
    X(c_down_drawn, 0x104a3e) X(c_down_clamp, 0x104a50) X(c_down_renew, 0x104a62) X(c_up_test, 0x104a74) \
    X(c_up, 0x104a86) X(c_up_centred, 0x104a98) X(c_up_failed, 0x104aaa) X(c_up_ok, 0x104abc) \
    X(c_up_drawn, 0x104ace) X(c_up_clamp, 0x104ae0) X(c_up_renew, 0x104af2) X(c_blink, 0x104b04) \
    X(c_mark, 0x104b16) X(c_marked, 0x104b28) X(c_count, 0x104b3a) X(c_unmark, 0x104b4c) \
    X(c_unmarked, 0x104b5e) X(c_poll, 0x104b70) X(c_polled, 0x104b82) X(c_read, 0x104b94) \
    X(c_pressed, 0x104ba6) X(c_dimming, 0x104bb8) X(c_dim, 0x104bca) X(c_dim_b, 0x104bdc) \
    X(c_dimmed, 0x104bee) X(c_bright, 0x104c00) X(c_bright_b, 0x104c12) X(c_brightened, 0x104c24) \
    X(c_again, 0x104c36) X(c_chosen, 0x104c48) X(c_first, 0x104c5a) X(c_first_cleared, 0x104c6c) \
    X(c_new_game, 0x104c7e) X(c_new_coins, 0x104c90) X(c_second, 0x104ca2) X(past_choice, 0x104cb4) \
    X(clamp_level, 0x104cc6) X(hs_test, 0x104cd8) X(slot_screen, 0x104d66) X(s_cleared, 0x104d74) \
    X(s_restored, 0x104d82) X(s_runs, 0x104d90) X(s_run, 0x104d9e) X(s_exit_pos, 0x104dac) \
    X(s_exit_drawn, 0x104dba) X(s_free, 0x104dc8) X(s_found, 0x104dd6) X(s_taken, 0x104de4) \
    X(s_free_test, 0x104df2) X(s_all_test, 0x104e00) X(s_all, 0x104e0e) X(s_centre, 0x104e1c) \
    X(s_centred, 0x104e2a) X(s_failed, 0x104e38) X(s_ok, 0x104e46) X(s_first_read, 0x104e54) \
    X(s_renewed, 0x104e62) X(loop, 0x104e7c) X(down, 0x104e8c) X(down_centred, 0x104e9c) \
    X(down_failed, 0x104eac) X(down_ok, 0x104ebc) X(down_row, 0x104ecc) X(down_row_pos, 0x104edc) \
    X(down_row_drawn, 0x104eec) X(down_exit, 0x104efc) X(down_exit_text, 0x104f0c) \
    X(down_not_exit, 0x104f1c) X(down_clamp, 0x104f2c) X(down_in_list, 0x104f3c) X(down_other, 0x104f4c) \
    X(down_char, 0x104f5c) X(down_char_pos, 0x104f6c) X(down_char_drawn, 0x104f7c) \
    X(down_char_wrap, 0x104f8c) X(down_char_ok, 0x104f9c) X(down_renew, 0x104fac) X(up_test, 0x104fbc) \
    X(up, 0x104fcc) X(up_centred, 0x104fdc) X(up_failed, 0x104fec) X(up_ok, 0x104ffc) X(up_row, 0x10500c) \
    X(up_exit, 0x10501c) X(up_exit_pos, 0x10502c) X(up_exit_drawn, 0x10503c) X(up_blank, 0x10504c) \
    X(up_blank_pos, 0x10505c) X(up_blank_drawn, 0x10506c) X(up_move, 0x10507c) X(up_clamp, 0x10508c) \
    X(up_other, 0x10509c) X(up_char, 0x1050ac) X(up_char_pos, 0x1050bc) X(up_char_drawn, 0x1050cc) \
    X(up_one, 0x1050dc) X(up_wrap, 0x1050ec) X(up_char_ok, 0x1050fc) X(up_renew, 0x10510c) \
    X(left_test, 0x10511c) X(left, 0x10512c) X(left_centred, 0x10513c) X(left_failed, 0x10514c) \
    X(left_ok, 0x10515c) X(left_first, 0x10516c) X(left_abandon, 0x10517c) X(left_slot, 0x10518c) \
    X(left_char_0, 0x10519c) X(left_char_0_space, 0x1051ac) X(left_char_0_text, 0x1051bc) \
    X(left_char_0_pos, 0x1051cc) X(left_char_0_drawn, 0x1051dc) X(left_char_1, 0x1051ec) \
    X(left_char_1_space, 0x1051fc) X(left_char_1_text, 0x10520c) X(left_char_1_pos, 0x10521c) \
    X(left_char_1_drawn, 0x10522c) X(left_char_2, 0x10523c) X(left_char_2_space, 0x10524c) \
    X(left_char_2_text, 0x10525c) X(left_char_2_pos, 0x10526c) X(left_char_2_drawn, 0x10527c) \
    X(left_label, 0x10528c) X(left_label_pos, 0x10529c) X(left_label_drawn, 0x1052ac) \
    X(left_stage_test, 0x1052bc) X(left_stage_above_5, 0x1052cc) X(left_stage, 0x1052dc) \
    X(left_stage_text, 0x1052ec) X(left_stage_pos, 0x1052fc) X(left_stage_drawn, 0x10530c) \
    X(left_level_text, 0x10531c) X(left_level_pos, 0x10532c) X(left_level_drawn, 0x10533c) \
    X(left_row_column, 0x10534c) X(left_save_test, 0x10535c) X(left_save, 0x10536c) \
    X(left_save_pos, 0x10537c) X(left_save_drawn, 0x10538c) X(left_third, 0x10539c) X(left_char, 0x1053ac) \
    X(left_char_pos, 0x1053bc) X(left_char_drawn, 0x1053cc) X(left_kept, 0x1053dc) X(left_step, 0x1053ec) \
    X(left_loaded, 0x1053fc) X(left_renew, 0x10540c) X(right_test, 0x10541c) X(right, 0x10542c) \
    X(right_centred, 0x10543c) X(right_failed, 0x10544c) X(right_ok, 0x10545c) X(right_row, 0x10546c) \
    X(right_open, 0x10547c) X(right_stage_text, 0x10548c) X(right_stage_pos, 0x10549c) \
    X(right_stage_drawn, 0x1054ac) X(right_level_text, 0x1054bc) X(right_level_pos, 0x1054cc) \
    X(right_level_drawn, 0x1054dc) X(right_label_pos, 0x1054ec) X(right_label_drawn, 0x1054fc) \
    X(right_slot_found, 0x10550c) X(right_second_char, 0x10551c) X(right_third_char, 0x10552c) \
    X(right_other, 0x10553c) X(right_char, 0x10554c) X(right_char_pos, 0x10555c) \
    X(right_char_drawn, 0x10556c) X(right_to_save, 0x10557c) X(right_save_text, 0x10558c) \
    X(right_next, 0x10559c) X(right_store, 0x1055ac) X(right_stored, 0x1055bc) X(right_load, 0x1055cc) \
    X(right_loaded, 0x1055dc) X(right_a, 0x1055ec) X(right_blink, 0x1055fc) X(right_renew, 0x10560c) \
    X(blink, 0x10561c) X(blank_cell, 0x10562c) X(blank_cell_pos, 0x10563c) X(blank_cell_drawn, 0x10564c) \
    X(count, 0x10565c) X(cursor_cell, 0x10566c) X(cursor_cell_pos, 0x10567c) X(cursor_cell_drawn, 0x10568c) \
    X(poll, 0x10569c) X(polled, 0x1056ac) X(read, 0x1056bc) X(to_button, 0x1056cc) X(button, 0x105796) \
    X(b_centred, 0x1057a8) X(b_failed, 0x1057ba) X(b_ok, 0x1057cc) X(b_exit_row, 0x1057de) \
    X(b_column, 0x1057f0) X(b_save_field, 0x105802) X(b_open_test, 0x105814) X(b_open, 0x105826) \
    X(b_stage_text, 0x105838) X(b_stage_pos, 0x10584a) X(b_stage_drawn, 0x10585c) X(b_level_text, 0x10586e) \
    X(b_level_pos, 0x105880) X(b_level_drawn, 0x105892) X(b_slot_found, 0x1058a4) \
    X(b_second_char, 0x1058b6) X(b_third_char, 0x1058c8) X(b_label_pos, 0x1058da) \
    X(b_label_drawn, 0x1058ec) X(b_advance, 0x1058fe) X(b_advance_pos, 0x105910) \
    X(b_advance_drawn, 0x105922) X(b_to_save, 0x105934) X(b_save_text, 0x105946) X(b_next, 0x105958) \
    X(b_store, 0x10596a) X(b_stored, 0x10597c) X(b_load, 0x10598e) X(b_loaded, 0x1059a0) X(b_a, 0x1059b2) \
    X(b_blink, 0x1059c4) X(b_release, 0x1059d6) X(b_reread, 0x1059e8) X(b_reread_done, 0x1059fa) \
    X(b_renew, 0x105a0c) X(dimming, 0x105a3e) X(s_dim, 0x105a5c) X(s_dim_b, 0x105a7a) X(s_dimmed, 0x105a98) \
    X(s_bright, 0x105ab6) X(s_bright_b, 0x105ad4) X(s_brightened, 0x105af2) X(pass_end, 0x105b10) \
    X(left_screen, 0x105b2e) X(save, 0x105b4c) X(save_slot, 0x105b6a) X(save_name, 0x105b88) \
    X(save_progress, 0x105ba6) X(high_scores, 0x105bc4) X(hs_cleared, 0x105be6) X(hs_shown, 0x105c08) \
    X(hs_insert, 0x105c2a) X(ins_test, 0x105c4c) X(ins_rank, 0x105c6e) X(ins_compare, 0x105c90) \
    X(ins_move, 0x105cb2) X(ins_move_score, 0x105cd4) X(ins_stop, 0x105cf6) X(ins_done, 0x105d18) \
    X(ins_aaa, 0x105d3a) X(ins_initials, 0x105d5c) X(ins_score, 0x105d7e) X(hs_written, 0x105da0) \
    X(hs_cleared_2, 0x105dc2) X(entry, 0x105df2) X(e_texts, 0x105e04) X(e_prompt, 0x105e16) \
    X(e_prompted, 0x105e28) X(e_label_pos, 0x105e3a) X(e_label_drawn, 0x105e4c) X(e_first_char, 0x105e5e) \
    X(e_centre, 0x105e70) X(e_centred, 0x105e82) X(e_failed, 0x105e94) X(e_ok, 0x105ea6) \
    X(e_first_read, 0x105eb8) X(e_renewed, 0x105eca) X(e_loop, 0x105edc) X(e_down, 0x105eee) \
    X(e_down_centred, 0x105f00) X(e_down_failed, 0x105f12) X(e_down_ok, 0x105f24) X(e_down_char, 0x105f36) \
    X(e_down_pos, 0x105f48) X(e_down_drawn, 0x105f5a) X(e_down_wrap, 0x105f6c) X(e_down_set, 0x105f7e) \
    X(e_down_renew, 0x105f90) X(e_up_test, 0x105fa2) X(e_up, 0x105fb4) X(e_up_centred, 0x105fc6) \
    X(e_up_failed, 0x105fd8) X(e_up_ok, 0x105fea) X(e_up_char, 0x105ffc) X(e_up_pos, 0x10600e) \
    X(e_up_drawn, 0x106020) X(e_up_wrap, 0x106032) X(e_up_set, 0x106044) X(e_up_renew, 0x106056) \
    X(e_left_test, 0x106068) X(e_left, 0x10607a) X(e_left_centred, 0x10608c) X(e_left_failed, 0x10609e) \
    X(e_left_ok, 0x1060b0) X(e_left_pos, 0x1060c2) X(e_left_drawn, 0x1060d4) X(e_left_save, 0x1060e6) \
    X(e_left_keep, 0x1060f8) X(e_left_kept, 0x10610a) X(e_left_step, 0x10611c) X(e_left_first, 0x10612e) \
    X(e_left_load, 0x106140) X(e_left_loaded, 0x106152) X(e_left_renew, 0x106164) X(e_right_test, 0x106176) \
    X(e_button_test, 0x106188) X(e_right, 0x10619a) X(e_right_centred, 0x1061ac) \
    X(e_right_failed, 0x1061be) X(e_right_ok, 0x1061d0) X(e_right_cell, 0x1061e2) X(e_right_pos, 0x1061f4) \
    X(e_right_drawn, 0x106206) X(e_right_column, 0x106218) X(e_right_to_save, 0x10622a) \
    X(e_right_save_text, 0x10623c) X(e_right_save_test, 0x10624e) X(e_right_save, 0x106260) \
    X(e_confirmed, 0x106272) X(e_right_next, 0x106284) X(e_right_kept, 0x106296) X(e_right_step, 0x1062a8) \
    X(e_right_loaded, 0x1062ba) X(e_release, 0x1062cc) X(e_reread, 0x1062de) X(e_reread_done, 0x1062f0) \
    X(e_right_renew, 0x106302) X(e_blink, 0x106314) X(e_blank_cell, 0x106326) X(e_blank_pos, 0x106338) \
    X(e_blank_drawn, 0x10634a) X(e_count, 0x10635c) X(e_cursor_cell, 0x10636e) X(e_cursor_pos, 0x106380) \
    X(e_cursor_drawn, 0x106392) X(e_poll, 0x1063a4) X(e_polled, 0x1063b6) X(e_read, 0x1063c8) \
    X(e_dim, 0x1063da) X(e_dim_b, 0x1063ec) X(e_dimmed, 0x1063fe) X(e_bright, 0x106410) \
    X(e_bright_b, 0x106422) X(e_brightened, 0x106434) X(e_pass_end, 0x106446) X(store, 0x106458) \
    X(store_initials, 0x10646a) X(store_write, 0x10647c) X(stored, 0x10648e) X(done_drawn, 0x1064a0) \
    X(closing, 0x1064be) X(close_reread, 0x1064cc) X(close_reread_done, 0x1064da) X(close_start, 0x1064e8) \
    X(close_deadline, 0x1064f6) X(close_loop, 0x106504) X(close_time, 0x106512) X(close_read, 0x106520) \
    X(close_read_done, 0x10652e) X(close_end, 0x10653c) X(close_faded, 0x10654a) X(close_coded_a, 0x106558) \
    X(close_coded_b, 0x106566) X(close_word, 0x106574) X(close_skip, 0x106582) X(close_show, 0x106590) \
    X(close_shown, 0x10659e) X(close_failed, 0x1065ac) X(close_clut, 0x1065ba) X(close_done, 0x1065c8) \
    X(exit, 0x1065d6)
BZ_ROUTINE(gh_save, "gh_save", GH_SAVE_LABELS) {
    BZ_ENTRY(GH_SAVE_LABELS);
    // --- The set-up, every mode.
    BZ_LABEL(start, 5);  // link ; movem ; move.l d0,d4 ; movea.l game_context(a6),a0 ; move.l 152(a0),save_buf
    bz::open_frame(LOCALS, GH_SAVE_SAVES);
    cpu.d[4] = alu_logic<32>(cpu.d[0]);
    set_l(SAVE_BUF, ctx_l(gc::palette_2));
    BZ_LABEL(init_texts, 8);  // the row mark and NUL at the cursor ; one space
    cursor_mark();
    set_b(CURSOR + 4, 0);
    set_b(BLANK, SPACE), set_b(BLANK + 1, 0), set_b(BLANK + 2, SPACE), set_b(BLANK + 3, SPACE), set_b(BLANK + 4, 0);
    // cd_clut(1, 1, [+152], [+140], 0): the save screen's picture is item 1 of stream 1; D1
    // is loaded here rather than left to whatever the caller had in it.
    BZ_LABEL(clut_call, 7);
    guest_push32(0);
    guest_push32(ctx_l(gc::shadow_buffer));
    guest_push32(ctx_l(gc::palette_2));
    cpu.d[1] = alu_logic<32>(1);
    cpu.d[0] = alu_logic<32>(1);
    BZ_CALL_PC(screens_lib::cd_clut, clut_started);
    BZ_LABEL(clut_started, 4);  // lea 12(a7),a7 ; fade(2, 2)
    cpu.a[7] += 12;
    cpu.d[1] = alu_logic<32>(2);
    cpu.d[0] = alu_logic<32>(2);
    BZ_CALL_PC(screens_lib::fade, faded);
    BZ_LABEL(faded, 4);
    CLEAR_AREA(cleared);
    BZ_LABEL(cleared, 2);  // addq.l #4,a7 ; bsr cd_wait
    cpu.a[7] += 4;
    BZ_CALL_PC(screens_lib::cd_wait, played);
    BZ_LABEL(played, 4);  // set_up_clut(path, FCT B, the general buffer)
    guest_push32(ctx_l(gc::palette_2));
    cpu.d[1] = alu_logic<32>(ctx_l(gc::fct_b));
    cpu.d[0] = alu_logic<32>(ctx_l(gc::video_path));
    BZ_CALL_PC(screens_lib::set_up_clut, clut_set);
    BZ_LABEL(clut_set, 6);  // addq.l #4,a7 ; dc_wrfi(path, FCT B, 3, run-length)
    cpu.a[7] += 4;
    screens::wrfi_args(ctx(), gc::fct_b, 3, RUN_LENGTH);
    BZ_CALL_PC(screens_lib::dc_wrfi, coded);
    BZ_LABEL(coded, 2);  // addq.l #8,a7 ; picture_ptr = [+140]
    cpu.a[7] += 8;
    set_l(PICTURE, ctx_l(gc::shadow_buffer));
    BZ_LABEL(skip_mode, 2);  // tst.w 106(a0) ; bne.s show_b
    alu_tst<16>(guest_rw(ctx() + gc::display_mode));
    if (cc_ne()) goto show_b;
    BZ_LABEL(skip_start, 1);  // clr.w lines
    set_w(LINES, 0);
    BZ_LABEL(skip_test, 2);  // cmpi.w #20,lines ; bge.s show_b
    alu_cmp<16>(l_w(LINES), 20);
    if (cc_ge()) goto show_b;
    BZ_LABEL(skip_byte, 4);  // movea.l picture,a1 ; move.b (a1)+,d0 ; move.l a1,picture ; tst.b d0 ; bpl.s skip_byte
    cpu.a[1] = l_l(PICTURE);
    set_byte(cpu.d[0], guest_rb(cpu.a[1]));
    set_l(PICTURE, cpu.a[1] + 1);
    alu_tst<8>(cpu.d[0]);
    if (cc_pl()) BZ_LOOP(skip_byte);
    BZ_LABEL(skip_run, 4);  // the count byte: not 0, the line goes on
    cpu.a[1] = l_l(PICTURE);
    set_byte(cpu.d[0], guest_rb(cpu.a[1]));
    set_l(PICTURE, cpu.a[1] + 1);
    alu_tst<8>(cpu.d[0]);
    if (cc_ne()) BZ_LOOP(skip_byte);
    BZ_LABEL(skip_line, 2);  // addq.w #1,lines ; bra.s skip_test
    set_w(LINES, l_w(LINES) + 1);
    BZ_LOOP(skip_test);
    BZ_LABEL(show_b, 8);  // dc_wrli(path, LCT B, 2, 7, $40000000 | picture_ptr)
    screens::wrli_args(ctx(), gc::lct_b, 2, 7, SHOW_WORD | (l_l(PICTURE) & ADDRESS_BITS));
    BZ_CALL_PC(screens_lib::dc_wrli, b_shown);
    BZ_LABEL(b_shown, 9);  // lea 12(a7),a7 ; dc_wrli(path, LCT A, 2, 7, $40000000 | [+112])
    cpu.a[7] += 12;
    screens::wrli_args(ctx(), gc::lct_a, 2, 7, SHOW_WORD | (ctx_l(gc::display_buffer_2) & ADDRESS_BITS));
    BZ_CALL_PC(screens_lib::dc_wrli, a_shown);
    BZ_LABEL(a_shown, 4);  // lea 12(a7),a7 ; unfade(2, 2)
    cpu.a[7] += 12;
    cpu.d[1] = alu_logic<32>(2);
    cpu.d[0] = alu_logic<32>(2);
    BZ_CALL_PC(screens_lib::unfade, unfaded);
    // --- Which screens run.
    BZ_LABEL(unfaded, 1);  // movea.l game_context(a6),a0
    BZ_LABEL(level_test, 3);  // the record ; cmpi.w #15,2(a0) ; bge.w past_choice
    alu_cmp<16>(guest_rw(rec() + pr::stage_in_level), 15);
    if (cc_ge()) goto past_choice;
    BZ_LABEL(mode_test, 2);  // moveq #2,d0 ; cmp.l d4,d0 ; beq.w past_choice
    alu_cmp<32>(2, cpu.d[4]);
    if (cc_eq()) goto past_choice;
    BZ_LABEL(bit3_test, 2);  // btst #3,23(a0) ; bne.w past_choice
    cpu.z = !(guest_rb(rec() + pr::flags) & 0x08);
    if (cc_ne()) goto past_choice;
    // --- The choice screen.
    BZ_LABEL(choice, 6);
    DRAW(CHOICE_TITLE, 101, 100, 1, title_drawn);
    BZ_LABEL(title_drawn, 7);
    cpu.a[7] += 8;
    DRAW(CHOICE_ITEM_1, 130, 130, 1, item_1_drawn);
    BZ_LABEL(item_1_drawn, 7);
    cpu.a[7] += 8;
    DRAW(CHOICE_ITEM_2, 130, 160, 1, item_2_drawn);
    BZ_LABEL(item_2_drawn, 4);  // addq.l #8,a7 ; choice_cursor = 50030 ; ds_dispatch_execute(4)
    cpu.a[7] += 8;
    set_l(CHOICE, CHOICE_FIRST);
    RUN(4, choice_run);
    BZ_LABEL(choice_run, 4);
    RECENTRE(383, 100, c_centred, c_failed, c_ok);
    BZ_LABEL(c_ok, 6);
    READ(c_first_read);
    BZ_LABEL(c_first_read, 1);  // addq.l #8,a7
    cpu.a[7] += 8;
    BZ_LABEL(c_renewed, 5);  // idle_deadline ; blink_count = 300
    renew();
    set_w(BLINK, 300);
    BZ_LABEL(c_loop, 3);  // pointer y above 150: down
    alu_cmp<32>(ctx_l(gc::pointer_y), 150);
    if (cc_le()) goto c_up_test;
    BZ_LABEL(c_down, 4);
    RECENTRE(383, 100, c_down_centred, c_down_failed, c_down_ok);
    BZ_LABEL(c_down_ok, 7);
    DRAW(CHOICE_DOWN, l_l(CHOICE), 0, 1, c_down_drawn);
    BZ_LABEL(c_down_drawn, 5);  // addq.l #8,a7 ; blink 300 ; cursor down one item, at most the second
    cpu.a[7] += 8;
    set_w(BLINK, 300);
    set_l(CHOICE, l_l(CHOICE) + CHOICE_STEP);
    alu_cmp<32>(l_l(CHOICE), CHOICE_SECOND);
    if (cc_le()) goto c_down_renew;
    BZ_LABEL(c_down_clamp, 1);
    set_l(CHOICE, CHOICE_SECOND);
    BZ_LABEL(c_down_renew, 3);
    renew();
    BZ_LABEL(c_up_test, 3);  // pointer y below 50: up
    alu_cmp<32>(ctx_l(gc::pointer_y), 50);
    if (cc_ge()) goto c_blink;
    BZ_LABEL(c_up, 4);
    RECENTRE(383, 100, c_up_centred, c_up_failed, c_up_ok);
    BZ_LABEL(c_up_ok, 7);
    DRAW(CHOICE_UP, l_l(CHOICE), 0, 1, c_up_drawn);
    BZ_LABEL(c_up_drawn, 5);
    cpu.a[7] += 8;
    set_w(BLINK, 300);
    set_l(CHOICE, l_l(CHOICE) - CHOICE_STEP);
    alu_cmp<32>(l_l(CHOICE), CHOICE_FIRST);
    if (cc_ge()) goto c_up_renew;
    BZ_LABEL(c_up_clamp, 1);
    set_l(CHOICE, CHOICE_FIRST);
    BZ_LABEL(c_up_renew, 3);
    renew();
    BZ_LABEL(c_blink, 2);  // cmpi.w #300,blink ; bne.s c_count
    alu_cmp<16>(l_w(BLINK), 300);
    if (cc_ne()) goto c_count;
    BZ_LABEL(c_mark, 7);
    DRAW(CHOICE_MARK, l_l(CHOICE), 0, 1, c_marked);
    BZ_LABEL(c_marked, 1);
    cpu.a[7] += 8;
    BZ_LABEL(c_count, 4);  // move.w blink,d0 ; addq.w #1,blink ; cmpi.w #600,d0 ; bne.s c_poll
    set_word(cpu.d[0], alu_logic<16>(l_w(BLINK)));
    set_w(BLINK, l_w(BLINK) + 1);
    alu_cmp<16>(cpu.d[0], 600);
    if (cc_ne()) goto c_poll;
    BZ_LABEL(c_unmark, 7);
    DRAW(CHOICE_UNMARK, l_l(CHOICE), 0, 1, c_unmarked);
    BZ_LABEL(c_unmarked, 2);  // addq.l #8,a7 ; clr.w blink
    cpu.a[7] += 8;
    set_w(BLINK, 0);
    BZ_LABEL(c_poll, 2);
    RUN(3, c_polled);
    BZ_LABEL(c_polled, 6);
    READ(c_read);
    BZ_LABEL(c_read, 3);  // addq.l #8,a7 ; a button? ; beq.s c_dimming
    cpu.a[7] += 8;
    buttons_test();
    if (cc_eq()) goto c_dimming;
    BZ_LABEL(c_pressed, 3);
    renew();
    BZ_LABEL(c_dimming, 3);
    DIMMING(c, c_again);
    BZ_LABEL(c_again, 3);  // repeat while no button
    buttons_test();
    if (cc_eq()) BZ_LOOP(c_loop);
    BZ_LABEL(c_chosen, 2);  // cmpi.l #50030,choice_cursor ; bne.s c_second
    alu_cmp<32>(l_l(CHOICE), CHOICE_FIRST);
    if (cc_ne()) goto c_second;
    BZ_LABEL(c_first, 4);
    CLEAR_AREA(c_first_cleared);
    BZ_LABEL(c_first_cleared, 3);  // addq.l #4,a7 ; moveq #1,d0 ; cmp.l d4,d0 ; beq.w exit
    cpu.a[7] += 4;
    alu_cmp<32>(1, cpu.d[4]);
    if (cc_eq()) goto exit;
    BZ_LABEL(c_new_game, 5);  // lives 5, score 0, coins 0 ; bra.w exit
    guest_ww(rec() + pr::lives, alu_logic<16>(5));
    guest_wl(score_at(), alu_logic<32>(0));
    BZ_LABEL(c_new_coins, 2);  // clr.w 6(a0) ; bra.w exit
    guest_ww(rec() + pr::coins, alu_logic<16>(0));
    goto exit;
    BZ_LABEL(c_second, 4);  // lives 0 ; moveq #1,d0 ; cmp.l d4,d0 ; beq.w exit
    guest_ww(rec() + pr::lives, alu_logic<16>(0));
    alu_cmp<32>(1, cpu.d[4]);
    if (cc_eq()) goto exit;
    BZ_LABEL(past_choice, 2);  // cmpi.w #14,2(a0) ; ble.s hs_test
    alu_cmp<16>(guest_rw(rec() + pr::stage_in_level), 14);
    if (cc_le()) goto hs_test;
    BZ_LABEL(clamp_level, 1);
    guest_ww(rec() + pr::stage_in_level, alu_logic<16>(14));
    BZ_LABEL(hs_test, 3);  // btst #3,23(a0) ; bne.w high_scores
    cpu.z = !(guest_rb(rec() + pr::flags) & 0x08);
    if (cc_ne()) goto high_scores;
    // --- The slot screen's set-up.
    BZ_LABEL(slot_screen, 4);
    CLEAR_AREA(s_cleared);
    BZ_LABEL(s_cleared, 4);  // addq.l #4,a7 ; show_restore(save_buf, drawing buffer)
    cpu.a[7] += 4;
    cpu.d[1] = alu_logic<32>(ctx_l(gc::panel_2));
    cpu.d[0] = alu_logic<32>(l_l(SAVE_BUF));
    BZ_CALL_PC(screens_lib::show_restore, s_restored);
    BZ_LABEL(s_restored, 3);  // slot 0, column 57, row 140
    set_b(SLOT, 0);
    set_l(COLUMN, ROW_COLUMN);
    set_l(ROW, FIRST_ROW);
    BZ_LABEL(s_runs, 2);  // ds_dispatch_execute(4)
    RUN(4, s_run);
    BZ_LABEL(s_run, 4);  // the exit row's label at (57, row + 50)
    cpu.d[0] = alu_add<32>(l_l(ROW), 50);
    cpu.d[1] = alu_logic<32>(LINE);
    BZ_FAR_CALL(guest_call, screens_lib::lmul, s_exit_pos);
    BZ_LABEL(s_exit_pos, 7);
    screens::text_args(ctx(), ctx_l(gc::panel_2) + cpu.d[0] + ROW_COLUMN, EXIT_LABEL, 0);
    BZ_FAR_CALL(guest_call, screens_lib::alphablit, s_exit_drawn);
    BZ_LABEL(s_exit_drawn, 1);  // addq.l #8,a7
    cpu.a[7] += 8;
    BZ_LABEL(s_free, 5);  // the slot's first name byte ; bne.s s_taken
    alu_tst<8>(guest_rb(l_l(SAVE_BUF) + SLOT_NAME + 3 * l_b(SLOT)));
    if (cc_ne()) goto s_taken;
    BZ_LABEL(s_found, 2);  // move.b #10,slot ; bra.s s_free_test
    set_b(SLOT, 10);
    goto s_free_test;
    BZ_LABEL(s_taken, 2);  // row += 10 ; slot += 1
    set_l(ROW, l_l(ROW) + 10);
    set_b(SLOT, l_b(SLOT) + 1);
    BZ_LABEL(s_free_test, 2);  // cmpi.b #5,slot ; blt.s s_free
    alu_cmp<8>(l_b(SLOT), 5);
    if (cc_lt()) BZ_LOOP(s_free);
    BZ_LABEL(s_all_test, 2);  // cmpi.b #5,slot ; bne.s s_centre
    alu_cmp<8>(l_b(SLOT), 5);
    if (cc_ne()) goto s_centre;
    BZ_LABEL(s_all, 1);
    set_l(ROW, FIRST_ROW);
    BZ_LABEL(s_centre, 4);
    RECENTRE(200, 100, s_centred, s_failed, s_ok);
    BZ_LABEL(s_ok, 6);
    READ(s_first_read);
    BZ_LABEL(s_first_read, 1);  // addq.l #8,a7
    cpu.a[7] += 8;
    BZ_LABEL(s_renewed, 5);  // idle_deadline ; blink_count = 600
    renew();
    set_w(BLINK, 600);
    // --- The slot screen's loop.
    BZ_LABEL(loop, 3);  // down when y is above 150
    alu_cmp<32>(ctx_l(gc::pointer_y), 150);
    if (cc_le()) goto up_test;
    BZ_LABEL(down, 4);
    RECENTRE(200, 100, down_centred, down_failed, down_ok);
    BZ_LABEL(down_ok, 2);  // cmpi.l #57,column ; bne.w down_other
    alu_cmp<32>(l_l(COLUMN), ROW_COLUMN);
    if (cc_ne()) goto down_other;
    BZ_LABEL(down_row, 3);
    DRAW_AT_ROW(loc(BLANK), ROW_COLUMN, 0, down_row_pos, down_row_drawn);
    BZ_LABEL(down_row_drawn, 4);  // addq.l #8,a7 ; row += 10 ; cmpi.l #190,row ; bne.s down_not_exit
    cpu.a[7] += 8;
    set_l(ROW, l_l(ROW) + 10);
    alu_cmp<32>(l_l(ROW), EXIT_ROW);
    if (cc_ne()) goto down_not_exit;
    BZ_LABEL(down_exit, 3);  // the exit row: four spaces
    blank_four();
    BZ_LABEL(down_exit_text, 5);  // "EXIT" ; blink 300
    cursor_word("EXIT");
    set_w(BLINK, 300);
    goto down_renew;
    BZ_LABEL(down_not_exit, 1);  // ble.s down_in_list
    if (cc_le()) goto down_in_list;
    BZ_LABEL(down_clamp, 2);  // row 190, nothing else ; bra.s down_renew
    set_l(ROW, EXIT_ROW);
    goto down_renew;
    BZ_LABEL(down_in_list, 2);  // blink 600 ; bra.s down_renew
    set_w(BLINK, 600);
    goto down_renew;
    BZ_LABEL(down_other, 2);  // cmpi.l #122,column ; beq.s down_renew
    alu_cmp<32>(l_l(COLUMN), SAVE_FIELD);
    if (cc_eq()) goto down_renew;
    BZ_LABEL(down_char, 3);
    DRAW_AT_ROW(loc(BLANK), l_l(COLUMN), 0, down_char_pos, down_char_drawn);
    BZ_LABEL(down_char_drawn, 4);  // addq.l #8,a7 ; one code back ; cmpi.b #65 ; bge.s down_char_ok
    cpu.a[7] += 8;
    set_byte(cpu.d[0], l_b(CURSOR) - 1);
    alu_cmp<8>(cpu.d[0], FIRST_CODE);
    if (cc_ge()) goto down_char_ok;
    BZ_LABEL(down_char_wrap, 1);
    set_byte(cpu.d[0], LAST_CODE);
    BZ_LABEL(down_char_ok, 2);
    set_b(CURSOR, cpu.d[0]);
    set_w(BLINK, 600);
    BZ_LABEL(down_renew, 3);
    renew();
    BZ_LABEL(up_test, 3);  // up when y is below 50
    alu_cmp<32>(ctx_l(gc::pointer_y), 50);
    if (cc_ge()) goto left_test;
    BZ_LABEL(up, 4);
    RECENTRE(200, 100, up_centred, up_failed, up_ok);
    BZ_LABEL(up_ok, 2);
    alu_cmp<32>(l_l(COLUMN), ROW_COLUMN);
    if (cc_ne()) goto up_other;
    BZ_LABEL(up_row, 2);  // cmpi.l #190,row ; bne.s up_blank
    alu_cmp<32>(l_l(ROW), EXIT_ROW);
    if (cc_ne()) goto up_blank;
    BZ_LABEL(up_exit, 3);  // "EXIT" in full before the cursor leaves
    DRAW_AT_ROW(loc(CURSOR), ROW_COLUMN, 0, up_exit_pos, up_exit_drawn);
    BZ_LABEL(up_exit_drawn, 5);  // one space again, the row mark ; bra.s up_move
    cpu.a[7] += 8;
    set_b(BLANK + 1, 0);
    cursor_mark();
    goto up_move;
    BZ_LABEL(up_blank, 3);
    DRAW_AT_ROW(loc(BLANK), ROW_COLUMN, 0, up_blank_pos, up_blank_drawn);
    BZ_LABEL(up_blank_drawn, 1);
    cpu.a[7] += 8;
    BZ_LABEL(up_move, 4);  // blink 600 ; row -= 10 ; at least 140
    set_w(BLINK, 600);
    set_l(ROW, l_l(ROW) - 10);
    alu_cmp<32>(l_l(ROW), FIRST_ROW);
    if (cc_ge()) goto up_renew;
    BZ_LABEL(up_clamp, 2);
    set_l(ROW, FIRST_ROW);
    goto up_renew;
    BZ_LABEL(up_other, 2);
    alu_cmp<32>(l_l(COLUMN), SAVE_FIELD);
    if (cc_eq()) goto up_renew;
    BZ_LABEL(up_char, 3);
    DRAW_AT_ROW(loc(BLANK), l_l(COLUMN), 0, up_char_pos, up_char_drawn);
    BZ_LABEL(up_char_drawn, 4);  // addq.l #8,a7 ; one code on ; above 112: 'A'
    cpu.a[7] += 8;
    set_byte(cpu.d[0], l_b(CURSOR) + 1);
    alu_cmp<8>(cpu.d[0], LAST_CODE);
    if (cc_gt()) goto up_wrap;
    BZ_LABEL(up_one, 2);  // cmpi.b #1,d0 ; bne.s up_char_ok
    alu_cmp<8>(cpu.d[0], 1);
    if (cc_ne()) goto up_char_ok;
    BZ_LABEL(up_wrap, 1);
    set_byte(cpu.d[0], FIRST_CODE);
    BZ_LABEL(up_char_ok, 2);
    set_b(CURSOR, cpu.d[0]);
    set_w(BLINK, 600);
    BZ_LABEL(up_renew, 3);
    renew();
    BZ_LABEL(left_test, 3);  // left when x is below 100
    alu_cmp<32>(ctx_l(gc::pointer_x), 100);
    if (cc_ge()) goto right_test;
    BZ_LABEL(left, 4);
    RECENTRE(200, 100, left_centred, left_failed, left_ok);
    BZ_LABEL(left_ok, 2);  // 57: nothing
    alu_cmp<32>(l_l(COLUMN), ROW_COLUMN);
    if (cc_eq()) goto left_renew;
    BZ_LABEL(left_first, 2);  // cmpi.l #72,column ; bne.w left_save_test
    alu_cmp<32>(l_l(COLUMN), FIRST_NAME);
    if (cc_ne()) goto left_save_test;
    BZ_LABEL(left_abandon, 3);  // the row from the save record again: k = row / 10 - 14
    DIVIDE(l_l(ROW), 10, left_slot);
    BZ_LABEL(left_slot, 2);  // move.l d0,scratch
    set_l(SCRATCH, slot_of_quotient());
// Saved character j of the slot (a space for a 0) drawn at 72 + 15j.
#define SAVED_CHAR(j, next_label)                                                                    \
    BZ_LABEL(left_char_##j, 4);                                                                      \
    set_byte(cpu.d[0], alu_logic<8>(guest_rb(l_l(SAVE_BUF) + SLOT_NAME + 3 * l_l(SCRATCH) + (j))));  \
    if (cc_ne()) goto left_char_##j##_text;                                                          \
    BZ_LABEL(left_char_##j##_space, 1);                                                              \
    set_byte(cpu.d[0], SPACE);                                                                       \
    BZ_LABEL(left_char_##j##_text, 5);                                                               \
    set_b(NAME, cpu.d[0]);                                                                           \
    set_b(NAME + 1, 0);                                                                              \
    DRAW_AT_ROW(loc(NAME), FIRST_NAME + 15 * (j), 0, left_char_##j##_pos, left_char_##j##_drawn);    \
    BZ_LABEL(left_char_##j##_drawn, 1);                                                              \
    cpu.a[7] += 8
    SAVED_CHAR(0, left_char_1);
    SAVED_CHAR(1, left_char_2);
    SAVED_CHAR(2, left_label);
#undef SAVED_CHAR
    BZ_LABEL(left_label, 3);
    DRAW_AT_ROW(SAVED_LABEL, SAVE_FIELD, 0, left_label_pos, left_label_drawn);
    BZ_LABEL(left_label_drawn, 4);  // addq.l #8,a7 ; the saved word, sign-extended, shifted right by 8
    cpu.a[7] += 8;
    cpu.d[0] = op_asr_l(alu_ext_l(guest_rw(l_l(SAVE_BUF) + SLOT_PROGRESS + 2 * l_l(SCRATCH))), 8);
    BZ_LABEL(left_stage_test, 2);  // moveq #5,d1 ; cmp.l d1,d0 ; ble.s left_stage
    alu_cmp<32>(cpu.d[0], 5);
    if (cc_le()) goto left_stage;
    BZ_LABEL(left_stage_above_5, 1);
    cpu.d[0] = alu_sub<32>(cpu.d[0], 1);
    BZ_LABEL(left_stage, 4);
    NUMBER(cpu.d[0], left_stage_text);
    BZ_LABEL(left_stage_text, 4);
    cpu.a[7] += 4;
    DRAW_AT_ROW(loc(NAME), 232, 0, left_stage_pos, left_stage_drawn);
    BZ_LABEL(left_stage_drawn, 8);  // addq.l #8,a7 ; alpha_con(2, the saved level)
    cpu.a[7] += 8;
    NUMBER(guest_rb(l_l(SAVE_BUF) + SLOT_PROGRESS + 2 * l_l(SCRATCH) + 1) & 0x0f, left_level_text);
    BZ_LABEL(left_level_text, 4);
    cpu.a[7] += 4;
    DRAW_AT_ROW(loc(NAME), 292, 0, left_level_pos, left_level_drawn);
    BZ_LABEL(left_level_drawn, 3);  // addq.l #8,a7 ; the row mark
    cpu.a[7] += 8;
    cursor_mark();
    BZ_LABEL(left_row_column, 3);  // column 57, blink 600 ; bra.w left_renew
    set_l(COLUMN, ROW_COLUMN);
    set_w(BLINK, 600);
    goto left_renew;
    BZ_LABEL(left_save_test, 2);  // cmpi.l #122,column ; bne.s left_char
    alu_cmp<32>(l_l(COLUMN), SAVE_FIELD);
    if (cc_ne()) goto left_char;
    BZ_LABEL(left_save, 3);  // "SAVE" drawn in full ; back to the third character
    DRAW_AT_ROW(loc(CURSOR), SAVE_FIELD, 0, left_save_pos, left_save_drawn);
    BZ_LABEL(left_save_drawn, 2);
    cpu.a[7] += 8;
    set_l(COLUMN, LAST_NAME);
    BZ_LABEL(left_third, 5);  // the third character at the cursor ; one space ; blink 300
    set_b(CURSOR, l_b(NAME + 2));
    set_b(CURSOR + 1, 0);
    set_b(BLANK + 1, 0);
    set_w(BLINK, 300);
    goto left_renew;
    BZ_LABEL(left_char, 3);
    DRAW_AT_ROW(loc(CURSOR), l_l(COLUMN), 0, left_char_pos, left_char_drawn);
    BZ_LABEL(left_char_drawn, 3);  // addq.l #8,a7 ; the column's index
    cpu.a[7] += 8;
    column_index_args(FIRST_NAME);
    BZ_FAR_CALL(guest_call, screens_lib::ldiv, left_kept);
    BZ_LABEL(left_kept, 1);  // name_edit[index] = the character
    set_b(NAME + int32_t(cpu.d[0]), l_b(CURSOR));
    BZ_LABEL(left_step, 3);  // column -= 15 ; the new index
    set_l(COLUMN, l_l(COLUMN) - 15);
    column_index_args(FIRST_NAME);
    BZ_FAR_CALL(guest_call, screens_lib::ldiv, left_loaded);
    BZ_LABEL(left_loaded, 2);  // its character ; blink 600
    set_b(CURSOR, l_b(NAME + int32_t(cpu.d[0])));
    set_w(BLINK, 600);
    BZ_LABEL(left_renew, 3);
    renew();
    BZ_LABEL(right_test, 3);  // right when x is above 300
    alu_cmp<32>(ctx_l(gc::pointer_x), 300);
    if (cc_le()) goto blink;
    BZ_LABEL(right, 4);
    RECENTRE(200, 100, right_centred, right_failed, right_ok);
    BZ_LABEL(right_ok, 2);
    alu_cmp<32>(l_l(COLUMN), ROW_COLUMN);
    if (cc_ne()) goto right_other;
    BZ_LABEL(right_row, 2);  // the exit row: nothing
    alu_cmp<32>(l_l(ROW), EXIT_ROW);
    if (cc_eq()) goto right_renew;
    BZ_LABEL(right_open, 6);
    ROW_NUMBERS(right);
    ROW_LABEL(right, OPEN_LABEL);
    ROW_NAME(right);
    goto right_char;
    BZ_LABEL(right_other, 2);
    alu_cmp<32>(l_l(COLUMN), SAVE_FIELD);
    if (cc_eq()) goto right_renew;
    BZ_LABEL(right_char, 3);
    DRAW_AT_ROW(loc(CURSOR), l_l(COLUMN), 0, right_char_pos, right_char_drawn);
    BZ_LABEL(right_char_drawn, 4);
    cpu.a[7] += 8;
    ADVANCE(right, right_blink);
    BZ_LABEL(right_blink, 1);
    set_w(BLINK, 300);
    BZ_LABEL(right_renew, 3);
    renew();
    BZ_LABEL(blink, 2);  // cmpi.w #300,blink ; bne.s count
    alu_cmp<16>(l_w(BLINK), 300);
    if (cc_ne()) goto count;
    BZ_LABEL(blank_cell, 3);
    DRAW_AT_ROW(loc(BLANK), l_l(COLUMN), 0, blank_cell_pos, blank_cell_drawn);
    BZ_LABEL(blank_cell_drawn, 1);
    cpu.a[7] += 8;
    BZ_LABEL(count, 4);  // move.w blink,d0 ; addq.w #1,blink ; cmpi.w #600,d0 ; bne.s poll
    set_word(cpu.d[0], alu_logic<16>(l_w(BLINK)));
    set_w(BLINK, l_w(BLINK) + 1);
    alu_cmp<16>(cpu.d[0], 600);
    if (cc_ne()) goto poll;
    BZ_LABEL(cursor_cell, 3);
    DRAW_AT_ROW(loc(CURSOR), l_l(COLUMN), 0, cursor_cell_pos, cursor_cell_drawn);
    BZ_LABEL(cursor_cell_drawn, 2);
    cpu.a[7] += 8;
    set_w(BLINK, 0);
    BZ_LABEL(poll, 2);
    RUN(3, polled);
    BZ_LABEL(polled, 6);
    READ(read);
    BZ_LABEL(read, 3);  // addq.l #8,a7 ; no button: the dimming ; else the button handling
    cpu.a[7] += 8;
    buttons_test();
    if (cc_eq()) goto dimming;
    BZ_LABEL(to_button, 1);  // bra.w button
    goto button;
    // --- A button on the slot screen.
    BZ_LABEL(button, 4);
    RECENTRE(200, 100, b_centred, b_failed, b_ok);
    BZ_LABEL(b_ok, 2);  // the exit row ends the screen
    alu_cmp<32>(l_l(ROW), EXIT_ROW);
    if (cc_ne()) goto b_column;
    BZ_LABEL(b_exit_row, 2);
    set_b(SLOT, 0);
    goto b_release;
    BZ_LABEL(b_column, 2);  // the save field ends it too
    alu_cmp<32>(l_l(COLUMN), SAVE_FIELD);
    if (cc_ne()) goto b_open_test;
    BZ_LABEL(b_save_field, 2);
    set_b(SLOT, 0);
    goto b_release;
    BZ_LABEL(b_open_test, 2);
    alu_cmp<32>(l_l(COLUMN), ROW_COLUMN);
    if (cc_ne()) goto b_advance;
    BZ_LABEL(b_open, 6);
    ROW_NUMBERS(b);
    ROW_NAME(b);
    ROW_LABEL(b, BUTTON_LABEL);
    BZ_LABEL(b_advance, 3);
    DRAW_AT_ROW(loc(CURSOR), l_l(COLUMN), 0, b_advance_pos, b_advance_drawn);
    BZ_LABEL(b_advance_drawn, 4);
    cpu.a[7] += 8;
    ADVANCE(b, b_blink);
    BZ_LABEL(b_blink, 1);
    set_w(BLINK, 300);
    BZ_LABEL(b_release, 3);  // wait until no button is held
    buttons_test();
    if (cc_eq()) goto b_renew;
    BZ_LABEL(b_reread, 6);
    READ(b_reread_done);
    BZ_LABEL(b_reread_done, 2);  // addq.l #8,a7 ; bra.s b_release
    cpu.a[7] += 8;
    BZ_LOOP(b_release);
    BZ_LABEL(b_renew, 3);
    renew();
    // --- Every pass: the dimming, then the next pass or the end of the screen.
    BZ_LABEL(dimming, 3);
    DIMMING(s, pass_end);
    BZ_LABEL(pass_end, 2);  // tst.b slot ; bne.w loop
    alu_tst<8>(l_b(SLOT));
    if (cc_ne()) BZ_LOOP(loop);
    BZ_LABEL(left_screen, 2);  // cmpi.l #122,column ; bne.w high_scores: left from the exit row
    alu_cmp<32>(l_l(COLUMN), SAVE_FIELD);
    if (cc_ne()) goto high_scores;
    BZ_LABEL(save, 3);  // k = row / 10 - 14
    DIVIDE(l_l(ROW), 10, save_slot);
    BZ_LABEL(save_slot, 2);  // move.l d0,scratch ; subi.l #14,scratch
    set_l(SCRATCH, slot_of_quotient());
    BZ_LABEL(save_name, 10);  // each character into the slot, then into the player's initials
    for (uint32_t j = 0; j < 3; j++) {
        guest_wb(l_l(SAVE_BUF) + SLOT_NAME + 3 * l_l(SCRATCH) + j, l_b(NAME + int32_t(j)));
        guest_wb(rec() + pr::initials + j, l_b(NAME + int32_t(j)));
    }
    BZ_LABEL(save_progress, 8);  // (stage << 8) + level + 1, 16-bit ; nvram_open_write(save_buf)
    {
        uint32_t word = (guest_rw(rec() + pr::stage) << 8) + guest_rw(rec() + pr::stage_in_level) + 1;
        guest_ww(l_l(SAVE_BUF) + SLOT_PROGRESS + 2 * l_l(SCRATCH), alu_logic<16>(word));
        cpu.d[0] = alu_logic<32>(l_l(SAVE_BUF));
    }
    BZ_CALL_PC(screens_lib::nvram_open_write, high_scores);
    // --- The high-score path.
    BZ_LABEL(high_scores, 4);
    CLEAR_AREA(hs_cleared);
    BZ_LABEL(hs_cleared, 4);  // addq.l #4,a7 ; show_high_score(save_buf, drawing buffer)
    cpu.a[7] += 4;
    cpu.d[1] = alu_logic<32>(ctx_l(gc::panel_2));
    cpu.d[0] = alu_logic<32>(l_l(SAVE_BUF));
    BZ_CALL_PC(screens_lib::show_high_score, hs_shown);
    BZ_LABEL(hs_shown, 4);  // the lowest entry at least the score: no entry
    alu_cmp<32>(guest_rl(l_l(SAVE_BUF) + HS_SCORE + 16), guest_rl(score_at()));
    if (cc_ge()) goto closing;
    BZ_LABEL(hs_insert, 2);  // shift_pending = 1 ; score_rank = 4
    set_b(SHIFT, 1);
    set_b(RANK, 4);
    BZ_LABEL(ins_test, 2);  // cmpi.b #1,shift ; bne.s ins_done
    alu_cmp<8>(l_b(SHIFT), 1);
    if (cc_ne()) goto ins_done;
    BZ_LABEL(ins_rank, 2);  // tst.b rank ; ble.s ins_done
    alu_tst<8>(l_b(RANK));
    if (cc_le()) goto ins_done;
    BZ_LABEL(ins_compare, 5);  // the score above the entry above the rank: it moves down
    alu_cmp<32>(guest_rl(score_at()), guest_rl(l_l(SAVE_BUF) + HS_SCORE + 4 * (sext8(l_b(RANK)) - 1)));
    if (cc_le()) goto ins_stop;
    BZ_LABEL(ins_move, 6);  // its three bytes one place down
    for (uint32_t j = 0; j < 3; j++) {
        uint32_t b = l_l(SAVE_BUF), r = sext8(l_b(RANK));
        guest_wb(b + HS_NAME + 3 * r + j, guest_rb(b + HS_NAME + 3 * (r - 1) + j));
    }
    BZ_LABEL(ins_move_score, 4);  // and its long ; rank -= 1 ; bra.s ins_test
    {
        uint32_t b = l_l(SAVE_BUF), r = sext8(l_b(RANK));
        guest_wl(b + HS_SCORE + 4 * r, guest_rl(b + HS_SCORE + 4 * (r - 1)));
        set_b(RANK, r - 1);
    }
    BZ_LOOP(ins_test);
    BZ_LABEL(ins_stop, 2);  // clr.b shift ; bra.s ins_test
    set_b(SHIFT, 0);
    BZ_LOOP(ins_test);
    BZ_LABEL(ins_done, 2);  // the player's initials, or "AAA" without them
    alu_tst<8>(guest_rb(rec() + pr::initials));
    if (cc_ne()) goto ins_initials;
    BZ_LABEL(ins_aaa, 4);
    for (uint32_t j = 0; j < 3; j++) guest_wb(l_l(SAVE_BUF) + HS_NAME + 3 * l_b(RANK) + j, FIRST_CODE);
    goto ins_score;
    BZ_LABEL(ins_initials, 4);
    for (uint32_t j = 0; j < 3; j++)
        guest_wb(l_l(SAVE_BUF) + HS_NAME + 3 * l_b(RANK) + j, guest_rb(rec() + pr::initials + j));
    BZ_LABEL(ins_score, 4);  // the score at the rank ; nvram_open_write(save_buf)
    guest_wl(l_l(SAVE_BUF) + HS_SCORE + 4 * l_b(RANK), alu_logic<32>(guest_rl(score_at())));
    cpu.d[0] = alu_logic<32>(l_l(SAVE_BUF));
    BZ_CALL_PC(screens_lib::nvram_open_write, hs_written);
    BZ_LABEL(hs_written, 4);
    CLEAR_AREA(hs_cleared_2);
    BZ_LABEL(hs_cleared_2, 4);  // the table again, as written
    cpu.a[7] += 4;
    cpu.d[1] = alu_logic<32>(ctx_l(gc::panel_2));
    cpu.d[0] = alu_logic<32>(l_l(SAVE_BUF));
    BZ_CALL_PC(screens_lib::show_high_score, entry);
    // --- The high-score entry screen.
    BZ_LABEL(entry, 3);  // slot 1, column 87, row 140
    set_b(SLOT, 1);
    set_l(COLUMN, FIRST_INITIAL);
    set_l(ROW, FIRST_ROW);
    BZ_LABEL(e_texts, 7);  // one space ; one character at the cursor
    set_b(BLANK, SPACE), set_b(BLANK + 1, 0), set_b(BLANK + 2, SPACE), set_b(BLANK + 3, SPACE), set_b(BLANK + 4, 0);
    set_b(CURSOR + 1, 0);
    set_b(CURSOR + 4, 0);
    BZ_LABEL(e_prompt, 6);  // the prompt at (127, 200)
    DRAW(ENTRY_PROMPT, 127, 200, 0, e_prompted);
    BZ_LABEL(e_prompted, 5);  // addq.l #8,a7 ; row += 10 x rank ; the save field's label at (column + 60, row)
    cpu.a[7] += 8;
    set_l(ROW, l_l(ROW) + 10 * sext8(l_b(RANK)));
    DRAW_AT_ROW(ENTRY_SAVE_LABEL, l_l(COLUMN) + 60, 0, e_label_pos, e_label_drawn);
    BZ_LABEL(e_label_drawn, 8);  // addq.l #8,a7 ; name_edit = the entry's initials ; the first at the cursor
    cpu.a[7] += 8;
    for (uint32_t j = 0; j < 3; j++)
        set_b(NAME + int32_t(j), guest_rb(l_l(SAVE_BUF) + HS_NAME + 3 * sext8(l_b(RANK)) + j));
    BZ_LABEL(e_first_char, 1);  // move.b name_edit,cursor_text
    set_b(CURSOR, l_b(NAME));
    BZ_LABEL(e_centre, 4);
    RECENTRE(200, 100, e_centred, e_failed, e_ok);
    BZ_LABEL(e_ok, 6);
    READ(e_first_read);
    BZ_LABEL(e_first_read, 1);
    cpu.a[7] += 8;
    BZ_LABEL(e_renewed, 5);  // idle_deadline ; blink_count = 600
    renew();
    set_w(BLINK, 600);
    BZ_LABEL(e_loop, 3);  // down when y is above 150
    alu_cmp<32>(ctx_l(gc::pointer_y), 150);
    if (cc_le()) goto e_up_test;
    BZ_LABEL(e_down, 4);
    RECENTRE(200, 100, e_down_centred, e_down_failed, e_down_ok);
    BZ_LABEL(e_down_ok, 2);  // the save field: nothing
    alu_cmp<32>(l_l(COLUMN), ENTRY_SAVE);
    if (cc_ge()) goto e_down_renew;
    BZ_LABEL(e_down_char, 3);
    DRAW_AT_ROW(loc(BLANK), l_l(COLUMN), 0, e_down_pos, e_down_drawn);
    BZ_LABEL(e_down_drawn, 4);
    cpu.a[7] += 8;
    set_byte(cpu.d[0], l_b(CURSOR) - 1);
    alu_cmp<8>(cpu.d[0], FIRST_CODE);
    if (cc_ge()) goto e_down_set;
    BZ_LABEL(e_down_wrap, 1);
    set_byte(cpu.d[0], LAST_CODE);
    BZ_LABEL(e_down_set, 2);
    set_b(CURSOR, cpu.d[0]);
    set_w(BLINK, 600);
    BZ_LABEL(e_down_renew, 3);
    renew();
    BZ_LABEL(e_up_test, 3);
    alu_cmp<32>(ctx_l(gc::pointer_y), 50);
    if (cc_ge()) goto e_left_test;
    BZ_LABEL(e_up, 4);
    RECENTRE(200, 100, e_up_centred, e_up_failed, e_up_ok);
    BZ_LABEL(e_up_ok, 2);
    alu_cmp<32>(l_l(COLUMN), ENTRY_SAVE);
    if (cc_ge()) goto e_up_renew;
    BZ_LABEL(e_up_char, 3);
    DRAW_AT_ROW(loc(BLANK), l_l(COLUMN), 0, e_up_pos, e_up_drawn);
    BZ_LABEL(e_up_drawn, 4);
    cpu.a[7] += 8;
    set_byte(cpu.d[0], l_b(CURSOR) + 1);
    alu_cmp<8>(cpu.d[0], LAST_CODE);
    if (cc_le()) goto e_up_set;
    BZ_LABEL(e_up_wrap, 1);
    set_byte(cpu.d[0], FIRST_CODE);
    BZ_LABEL(e_up_set, 2);
    set_b(CURSOR, cpu.d[0]);
    set_w(BLINK, 600);
    BZ_LABEL(e_up_renew, 3);
    renew();
    BZ_LABEL(e_left_test, 3);
    alu_cmp<32>(ctx_l(gc::pointer_x), 100);
    if (cc_ge()) goto e_right_test;
    BZ_LABEL(e_left, 4);
    RECENTRE(200, 100, e_left_centred, e_left_failed, e_left_ok);
    BZ_LABEL(e_left_ok, 3);  // the cell shown before the cursor leaves it
    DRAW_AT_ROW(loc(CURSOR), l_l(COLUMN), 0, e_left_pos, e_left_drawn);
    BZ_LABEL(e_left_drawn, 3);  // addq.l #8,a7 ; cmpi.l #147,column ; bne.s e_left_keep
    cpu.a[7] += 8;
    alu_cmp<32>(l_l(COLUMN), ENTRY_SAVE);
    if (cc_ne()) goto e_left_keep;
    BZ_LABEL(e_left_save, 4);  // one character and one space again ; column -= 15 ; bra.s e_left_step
    set_b(CURSOR + 1, 0);
    set_b(BLANK + 1, 0);
    set_l(COLUMN, l_l(COLUMN) - 15);
    goto e_left_step;
    BZ_LABEL(e_left_keep, 3);  // name_edit[index] = the character
    column_index_args(FIRST_INITIAL);
    BZ_FAR_CALL(guest_call, screens_lib::ldiv, e_left_kept);
    BZ_LABEL(e_left_kept, 1);
    set_b(NAME + int32_t(cpu.d[0]), l_b(CURSOR));
    BZ_LABEL(e_left_step, 3);  // column -= 15 ; below 87: 87
    set_l(COLUMN, l_l(COLUMN) - 15);
    alu_cmp<32>(l_l(COLUMN), FIRST_INITIAL);
    if (cc_ge()) goto e_left_load;
    BZ_LABEL(e_left_first, 2);
    set_l(COLUMN, FIRST_INITIAL);
    goto e_left_renew;
    BZ_LABEL(e_left_load, 3);
    column_index_args(FIRST_INITIAL);
    BZ_FAR_CALL(guest_call, screens_lib::ldiv, e_left_loaded);
    BZ_LABEL(e_left_loaded, 2);
    set_b(CURSOR, l_b(NAME + int32_t(cpu.d[0])));
    set_w(BLINK, 300);
    BZ_LABEL(e_left_renew, 3);
    renew();
    BZ_LABEL(e_right_test, 3);  // right when x is above 300, or a button
    alu_cmp<32>(ctx_l(gc::pointer_x), 300);
    if (cc_gt()) goto e_right;
    BZ_LABEL(e_button_test, 3);
    buttons_test();
    if (cc_eq()) goto e_blink;
    BZ_LABEL(e_right, 4);
    RECENTRE(200, 100, e_right_centred, e_right_failed, e_right_ok);
    BZ_LABEL(e_right_ok, 2);  // on the save field the cell is not drawn
    alu_cmp<8>(l_b(BLANK + 1), SPACE);
    if (cc_eq()) goto e_right_column;
    BZ_LABEL(e_right_cell, 3);
    DRAW_AT_ROW(loc(CURSOR), l_l(COLUMN), 0, e_right_pos, e_right_drawn);
    BZ_LABEL(e_right_drawn, 2);
    cpu.a[7] += 8;
    set_w(BLINK, 300);
    BZ_LABEL(e_right_column, 2);  // cmpi.l #117,column ; bne.s e_right_save_test
    alu_cmp<32>(l_l(COLUMN), LAST_INITIAL);
    if (cc_ne()) goto e_right_save_test;
    BZ_LABEL(e_right_to_save, 2);  // the third initial kept ; four spaces
    set_b(NAME + 2, l_b(CURSOR));
    set_b(BLANK + 1, SPACE);
    BZ_LABEL(e_right_save_text, 6);  // "SAVE" ; column 147
    cursor_word("SAVE");
    set_l(COLUMN, l_l(COLUMN) + 30);
    goto e_release;
    BZ_LABEL(e_right_save_test, 2);  // cmpi.l #147,column ; bne.s e_right_next
    alu_cmp<32>(l_l(COLUMN), ENTRY_SAVE);
    if (cc_ne()) goto e_right_next;
    BZ_LABEL(e_right_save, 3);  // a button there ends the screen
    buttons_test();
    if (cc_eq()) goto e_release;
    BZ_LABEL(e_confirmed, 2);
    set_b(SLOT, 0);
    goto e_release;
    BZ_LABEL(e_right_next, 3);  // the character kept ; column += 15 ; the next one
    column_index_args(FIRST_INITIAL);
    BZ_FAR_CALL(guest_call, screens_lib::ldiv, e_right_kept);
    BZ_LABEL(e_right_kept, 1);
    set_b(NAME + int32_t(cpu.d[0]), l_b(CURSOR));
    BZ_LABEL(e_right_step, 4);  // column += 15 ; the new index
    set_l(COLUMN, l_l(COLUMN) + 15);
    column_index_args(FIRST_INITIAL);
    BZ_FAR_CALL(guest_call, screens_lib::ldiv, e_right_loaded);
    BZ_LABEL(e_right_loaded, 1);
    set_b(CURSOR, l_b(NAME + int32_t(cpu.d[0])));
    BZ_LABEL(e_release, 3);  // wait until no button is held
    buttons_test();
    if (cc_eq()) goto e_right_renew;
    BZ_LABEL(e_reread, 6);
    READ(e_reread_done);
    BZ_LABEL(e_reread_done, 2);
    cpu.a[7] += 8;
    BZ_LOOP(e_release);
    BZ_LABEL(e_right_renew, 3);
    renew();
    BZ_LABEL(e_blink, 2);
    alu_cmp<16>(l_w(BLINK), 300);
    if (cc_ne()) goto e_count;
    BZ_LABEL(e_blank_cell, 3);
    DRAW_AT_ROW(loc(BLANK), l_l(COLUMN), 0, e_blank_pos, e_blank_drawn);
    BZ_LABEL(e_blank_drawn, 1);
    cpu.a[7] += 8;
    BZ_LABEL(e_count, 4);
    set_word(cpu.d[0], alu_logic<16>(l_w(BLINK)));
    set_w(BLINK, l_w(BLINK) + 1);
    alu_cmp<16>(cpu.d[0], 600);
    if (cc_ne()) goto e_poll;
    BZ_LABEL(e_cursor_cell, 3);
    DRAW_AT_ROW(loc(CURSOR), l_l(COLUMN), 0, e_cursor_pos, e_cursor_drawn);
    BZ_LABEL(e_cursor_drawn, 2);
    cpu.a[7] += 8;
    set_w(BLINK, 0);
    BZ_LABEL(e_poll, 2);
    RUN(3, e_polled);
    BZ_LABEL(e_polled, 6);
    READ(e_read);
    BZ_LABEL(e_read, 4);  // addq.l #8,a7 ; the dimming
    cpu.a[7] += 8;
    DIMMING(e, e_pass_end);
    BZ_LABEL(e_pass_end, 2);  // tst.b slot ; bne.w e_loop
    alu_tst<8>(l_b(SLOT));
    if (cc_ne()) BZ_LOOP(e_loop);
    BZ_LABEL(store, 8);  // the initials into the entry
    for (uint32_t j = 0; j < 3; j++)
        guest_wb(l_l(SAVE_BUF) + HS_NAME + 3 * sext8(l_b(RANK)) + j, l_b(NAME + int32_t(j)));
    BZ_LABEL(store_initials, 7);  // and into the player's record
    for (uint32_t j = 0; j < 3; j++) guest_wb(rec() + pr::initials + j, l_b(NAME + int32_t(j)));
    BZ_LABEL(store_write, 2);  // nvram_open_write(save_buf)
    cpu.d[0] = alu_logic<32>(l_l(SAVE_BUF));
    BZ_CALL_PC(screens_lib::nvram_open_write, stored);
    BZ_LABEL(stored, 6);  // the closing text at (127, 200), double size
    DRAW(ENTRY_DONE, 127, 200, 1, done_drawn);
    BZ_LABEL(done_drawn, 1);
    cpu.a[7] += 8;
    // --- The closing.
    BZ_LABEL(closing, 3);  // a button held first is let go
    buttons_test();
    if (cc_eq()) goto close_start;
    BZ_LABEL(close_reread, 6);
    READ(close_reread_done);
    BZ_LABEL(close_reread_done, 2);
    cpu.a[7] += 8;
    BZ_LOOP(closing);
    BZ_LABEL(close_start, 3);  // the tick count
    cpu.d[0] = alu_logic<32>(ticks());
    BZ_LABEL(close_deadline, 2);  // + 1200 into close_deadline
    set_l(CLOSE, cpu.d[0] + CLOSE_TICKS);
    BZ_LABEL(close_loop, 3);  // a button ends it
    buttons_test();
    if (cc_ne()) goto close_end;
    BZ_LABEL(close_time, 4);  // and so does the deadline
    alu_cmp<32>(l_l(CLOSE), ticks());
    if (cc_le()) goto close_end;
    BZ_LABEL(close_read, 6);
    READ(close_read_done);
    BZ_LABEL(close_read_done, 2);
    cpu.a[7] += 8;
    BZ_LOOP(close_loop);
    BZ_LABEL(close_end, 3);  // fade(1, 2)
    cpu.d[1] = alu_logic<32>(2);
    cpu.d[0] = alu_logic<32>(1);
    BZ_CALL_PC(screens_lib::fade, close_faded);
    BZ_LABEL(close_faded, 6);  // both decoders back to bitmap coding
    screens::wrfi_args(ctx(), gc::fct_a, 3, BITMAP);
    BZ_CALL_PC(screens_lib::dc_wrfi, close_coded_a);
    BZ_LABEL(close_coded_a, 6);
    cpu.a[7] += 8;
    screens::wrfi_args(ctx(), gc::fct_b, 3, BITMAP);
    BZ_CALL_PC(screens_lib::dc_wrfi, close_coded_b);
    BZ_LABEL(close_coded_b, 1);  // addq.l #8,a7
    cpu.a[7] += 8;
    BZ_LABEL(close_word, 5);  // v for [+116], 20 lines in when +106 is 0
    cpu.d[0] = alu_logic<32>(SHOW_WORD | (ctx_l(gc::picture_b) & ADDRESS_BITS));
    alu_tst<16>(guest_rw(ctx() + gc::display_mode));
    if (cc_ne()) goto close_show;
    BZ_LABEL(close_skip, 1);
    cpu.d[0] = alu_add<32>(cpu.d[0], 7680);
    BZ_LABEL(close_show, 6);  // dc_wrli(path, LCT B, 2, 7, v)
    screens::wrli_args(ctx(), gc::lct_b, 2, 7, cpu.d[0]);
    BZ_CALL_PC(screens_lib::dc_wrli, close_shown);
    BZ_LABEL(close_shown, 4);  // lea 12(a7),a7 ; moveq #-1,d1 ; cmp.l d0,d1 ; bne.s close_clut
    cpu.a[7] += 12;
    cpu.d[1] = alu_logic<32>(FAILED);
    alu_cmp<32>(cpu.d[1], cpu.d[0]);
    if (cc_ne()) goto close_clut;
    BZ_LABEL(close_failed, 2);
    cpu.d[0] = alu_logic<32>(guest_rl(bz::static_addr(statics::errno_)));
    BZ_FAR_CALL(guest_call, screens_lib::exit, close_clut);
    BZ_LABEL(close_clut, 4);  // set_up_clut(path, FCT B, [+156])
    guest_push32(ctx_l(gc::clut_rgb));
    cpu.d[1] = alu_logic<32>(ctx_l(gc::fct_b));
    cpu.d[0] = alu_logic<32>(ctx_l(gc::video_path));
    BZ_CALL_PC(screens_lib::set_up_clut, close_done);
    BZ_LABEL(close_done, 1);  // addq.l #4,a7
    cpu.a[7] += 4;
    BZ_LABEL(exit, 3);  // movem.l -76(a5),d1/d2/d4/a0/a1 ; unlk a5 ; rts
    bz::movem_load(cpu.a[5] - LOCALS - 20, GH_SAVE_SAVES);
    bz::unlk(5);
    BZ_RTS();
}
#undef DRAW
#undef DRAW_AT_ROW
#undef RECENTRE
#undef READ
#undef RUN
#undef DIMMING
#undef CLEAR_AREA
#undef NUMBER
#undef DIVIDE
#undef ROW_NUMBERS
#undef ROW_LABEL
#undef ROW_NAME
#undef ADVANCE

}  // namespace game
