// The bonus tally after a completed level: the set-up draws the tally screen into display
// buffer 2 and loads the tally statics; the tally counts the time left into the score step
// by step, with a sound on every other step, then adds the bonus points when the level
// earned more than the time bonus.
#include "recompiled/game/screens/screens.h"

namespace game {

namespace {
constexpr uint32_t LINE = 384;
constexpr uint32_t at(uint32_t x, uint32_t y) { return y * LINE + x; }
constexpr uint32_t DOUBLE = 1;
constexpr uint32_t PLAYER_0_LABEL = 0x100ee6, PLAYER_1_LABEL = 0x100eec, HEADING = 0x100ef2,
                   POINTS_LABEL = 0x100f02, ZERO_COUNT = 0x100f04, ZERO_BONUS = 0x100f08, BONUS_LABEL = 0x100f0f;
constexpr uint32_t POINTS_MARK = 111;
constexpr uint32_t SHOW_WORD = 0x40000000, ADDRESS_BITS = 0x00ffffff;
constexpr uint32_t NUMBER_TEXT = 8;  // -8(a5): alpha_con's text

inline uint32_t tally(uint32_t o) { return bz::static_addr(o); }
inline uint32_t pace() { return guest_rw(cpu.a[5] + 10); }  // the low word of the first stacked long
inline uint32_t score_at() { return cpu.a[3] - 4; }
}  // namespace

// bonus: D0 = game_context, D1.w = the mode (0 nothing, -1 the set-up, else the tally);
// stacked: the pace unit u and the bonus value v (low words). A4 = game_context, A3 = the
// current player's record, A2 = the drawing base, D4 = v, D5 = the mode, D6 = the ticks a
// Wait still has to sleep, D7 = the sound toggle; -8(a5) a number's text.
constexpr uint16_t BONUS_SAVES = 0x1df0;  // D4-D7, A0, A2-A4
#define BONUS_LABELS(X)                                                                              \
    X(start, 0x100ab6) X(record, 0x100acc) X(setup, 0x100ae4) X(multiplied, 0x100b02)               \
    X(cleared, 0x100b16) X(shown, 0x100b38) X(label_0, 0x100b42) X(label_0_drawn, 0x100b58)         \
    X(label_1, 0x100b5c) X(labelled, 0x100b72) X(heading_drawn, 0x100b8a) X(clock_drawn, 0x100b96)  \
    X(points_label, 0x100bac) X(points_con, 0x100bba) X(points_drawn, 0x100bdc)                     \
    X(data_drawn, 0x100bea) X(wait1_test, 0x100bf2) X(wait1_run, 0x100bf6) X(wait1_ran, 0x100bfa)   \
    X(wait1_slept, 0x100c02) X(tally, 0x100c06) X(step, 0x100c28) X(wait2_test, 0x100c2a)           \
    X(wait2_run, 0x100c2e) X(wait2_ran, 0x100c32) X(wait2_slept, 0x100c3a) X(toggle, 0x100c3e)      \
    X(sound, 0x100c42) X(sounded, 0x100c50) X(add_step, 0x100c52) X(stepped, 0x100c70)              \
    X(redraw, 0x100c78) X(redrawn, 0x100c86) X(finish, 0x100c8c) X(zero_1, 0x100ca2)                \
    X(zero_2, 0x100cba) X(wait3_test, 0x100cc6) X(wait3_run, 0x100cca) X(wait3_ran, 0x100cce)       \
    X(wait3_slept, 0x100cd6) X(bonus_test, 0x100cda) X(bonus_text, 0x100ce0)                        \
    X(bonus_drawn, 0x100cf6) X(bonus_points, 0x100d06) X(bonus_con, 0x100d14)                       \
    X(bonus_shown, 0x100d2c) X(wait4_test, 0x100d40) X(wait4_run, 0x100d44) X(wait4_ran, 0x100d48)  \
    X(wait4_slept, 0x100d50) X(bonus_sound, 0x100d54) X(bonus_sounded, 0x100d62)                    \
    X(bonus_panel, 0x100d6c) X(wait5_test, 0x100d78) X(wait5_run, 0x100d7c) X(wait5_ran, 0x100d80)  \
    X(wait5_slept, 0x100d88) X(looped, 0x100d8c) X(loop_set, 0x100da0) X(erased, 0x100db4)          \
    X(step_test, 0x100db6) X(exit, 0x100dbc)
// Wait(D6): while the word is not 0, two polls of the deferred calls, then sleep it and
// keep what tsleep did not sleep; on at `done`.
#define TALLY_WAIT(w, done)                                                                          \
    BZ_LABEL(w##_test, 2); /* tst.w d6 ; beq.s done */                                               \
    alu_tst<16>(cpu.d[6]);                                                                           \
    if (cc_eq()) goto done;                                                                          \
    BZ_LABEL(w##_run, 2); /* moveq #2,d0 ; bsr ds_dispatch_execute */                                \
    cpu.d[0] = alu_logic<32>(2);                                                                     \
    BZ_CALL_PC(screens_lib::ds_dispatch_execute, w##_ran);                                           \
    BZ_LABEL(w##_ran, 3); /* move.w d6,d0 ; ext.l d0 ; jsr tsleep */                                 \
    set_word(cpu.d[0], alu_logic<16>(cpu.d[6]));                                                     \
    cpu.d[0] = alu_ext_l(cpu.d[0]);                                                                  \
    BZ_FAR_CALL(guest_call, screens_lib::tsleep, w##_slept);                                         \
    BZ_LABEL(w##_slept, 2); /* move.w d0,d6 ; bra.s test */                                          \
    set_word(cpu.d[6], alu_logic<16>(cpu.d[0]));                                                     \
    BZ_LOOP(w##_test)
// A text at (x, y) of the drawing base, double size.
#define TALLY_TEXT(text, position, ret)                                                              \
    screens::text_args(cpu.a[4], cpu.a[2] + (position), text, DOUBLE);                               \
    BZ_FAR_CALL(guest_call, screens_lib::alphablit, ret)
// sm_out(audio path, the sound map's id, game_context + 12).
#define TALLY_SOUND(ret)                                                                             \
    guest_push32(cpu.a[4] + gc::sound_status);                                                       \
    cpu.a[0] = guest_rl(cpu.a[4] + gc::sound_map);                                                   \
    set_word(cpu.d[1], alu_logic<16>(guest_rw(cpu.a[0])));                                           \
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[4] + gc::audio_path));                                  \
    BZ_CALL_PC(screens_lib::sm_out, ret)
// scoring(0, 0, 1): the new score into panel 2.
#define TALLY_PANEL(ret)                                                                             \
    guest_push32(1);                                                                                 \
    cpu.d[1] = alu_logic<32>(0);                                                                     \
    cpu.d[0] = alu_logic<32>(0);                                                                     \
    BZ_CALL_PC(screens_lib::scoring, ret)
// D6 = k times the pace unit, as a word.
#define TALLY_PACE(k)                                                                                \
    set_word(cpu.d[0], alu_logic<16>(pace()));                                                       \
    cpu.d[0] = alu_muls(cpu.d[0], k);                                                                \
    set_word(cpu.d[6], alu_logic<16>(cpu.d[0]))
BZ_ROUTINE(bonus, "bonus", BONUS_LABELS) {
    BZ_ENTRY(BONUS_LABELS);
    BZ_LABEL(start, 7);  // link a5,#-8 ; movem ; movea.l d0,a4 ; move.w d1,d5 ; move.w 14(a5),d4 ; tst.w d5 ; beq.w exit
    bz::open_frame(NUMBER_TEXT, BONUS_SAVES);
    cpu.a[4] = cpu.d[0];
    set_word(cpu.d[5], alu_logic<16>(cpu.d[1]));
    set_word(cpu.d[4], alu_logic<16>(guest_rw(cpu.a[5] + 14)));
    alu_tst<16>(cpu.d[5]);
    if (cc_eq()) goto exit;
    BZ_LABEL(record, 6);  // the current record into a3 ; movea.l 128(a4),a2 ; cmpi.w #-1,d5 ; bne.w tally
    cpu.a[3] = cpu.a[4] + gc::player_records +
               uint32_t(int32_t(int16_t(guest_rw(cpu.a[4] + gc::current_player)))) * gc::player_record_size;
    cpu.a[2] = guest_rl(cpu.a[4] + gc::panel_2);
    alu_cmp<16>(cpu.d[5], 0xffff);
    if (cc_ne()) goto tally;
    BZ_LABEL(setup, 7);  // countdown = 1324(a4) ; step = 10 x stage ; _T$LMul(countdown, step)
    guest_wl(tally(statics::tally_countdown), alu_logic<32>(guest_rl(cpu.a[4] + gc::time_left)));
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[3] + pr::stage)));
    cpu.d[0] = alu_muls(cpu.d[0], 10);
    guest_wl(tally(statics::tally_step), alu_logic<32>(cpu.d[0]));
    cpu.d[1] = alu_logic<32>(cpu.d[0]);
    cpu.d[0] = alu_logic<32>(guest_rl(tally(statics::tally_countdown)));
    BZ_FAR_CALL(guest_call, screens_lib::lmul, multiplied);
    BZ_LABEL(multiplied, 6);  // move.l d0,time_bonus(a6) ; memset(base + 13824, 0, 93696)
    guest_wl(tally(statics::tally_time_bonus), alu_logic<32>(cpu.d[0]));
    guest_push32(93696);
    cpu.d[1] = alu_logic<32>(0);
    cpu.d[0] = alu_logic<32>(cpu.a[2]);
    cpu.d[0] = alu_add<32>(cpu.d[0], 13824);
    BZ_FAR_CALL(guest_call, screens_lib::memset, cleared);
    BZ_LABEL(cleared, 10);  // addq.l #4,a7 ; dc_wrli(path, LCT A, 2, 7, $40000000 | buffer 2)
    cpu.a[7] += 4;
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[4] + gc::display_buffer_2));
    cpu.d[0] = alu_logic<32>(cpu.d[0] & ADDRESS_BITS);
    cpu.d[0] = alu_logic<32>(cpu.d[0] | SHOW_WORD);
    screens::wrli_args(cpu.a[4], gc::lct_a, 2, 7, cpu.d[0]);
    BZ_CALL_PC(screens_lib::dc_wrli, shown);
    BZ_LABEL(shown, 3);  // lea 12(a7),a7 ; tst.w 1430(a4) ; bne.s label_1
    cpu.a[7] += 12;
    alu_tst<16>(guest_rw(cpu.a[4] + gc::current_player));
    if (cc_ne()) goto label_1;
    BZ_LABEL(label_0, 6);  // the first player's label at (148, 70)
    TALLY_TEXT(PLAYER_0_LABEL, at(148, 70), label_0_drawn);
    BZ_LABEL(label_0_drawn, 1);  // bra.s labelled
    goto labelled;
    BZ_LABEL(label_1, 6);  // the second player's label at (152, 70)
    TALLY_TEXT(PLAYER_1_LABEL, at(152, 70), labelled);
    BZ_LABEL(labelled, 7);  // addq.l #8,a7 ; the heading at (50, 95)
    cpu.a[7] += 8;
    TALLY_TEXT(HEADING, at(50, 95), heading_drawn);
    BZ_LABEL(heading_drawn, 4);  // addq.l #8,a7 ; move.l a2,d0 ; addi.l #51864,d0 ; bsr scoring_big_clock_0
    cpu.a[7] += 8;
    cpu.d[0] = alu_logic<32>(cpu.a[2]);
    cpu.d[0] = alu_add<32>(cpu.d[0], at(24, 135));
    BZ_CALL_PC(screens_lib::scoring_big_clock_0, clock_drawn);
    BZ_LABEL(clock_drawn, 6);  // the points label at (116, 135)
    TALLY_TEXT(POINTS_LABEL, at(116, 135), points_label);
    BZ_LABEL(points_label, 5);  // addq.l #8,a7 ; alpha_con(3, step, -8(a5))
    cpu.a[7] += 8;
    guest_push32(cpu.a[5] - NUMBER_TEXT);
    cpu.d[1] = alu_logic<32>(guest_rl(tally(statics::tally_step)));
    cpu.d[0] = alu_logic<32>(3);
    BZ_FAR_CALL(guest_call, screens_lib::alpha_con, points_con);
    BZ_LABEL(points_con, 10);  // addq.l #4,a7 ; a space, code 111 and NUL after the digits ; drawn at (138, 135)
    cpu.a[7] += 4;
    guest_wb(cpu.a[5] - NUMBER_TEXT + 3, ' ');
    guest_wb(cpu.a[5] - NUMBER_TEXT + 4, POINTS_MARK);
    guest_wb(cpu.a[5] - NUMBER_TEXT + 5, alu_logic<8>(0));
    TALLY_TEXT(cpu.a[5] - NUMBER_TEXT, at(138, 135), points_drawn);
    BZ_LABEL(points_drawn, 5);  // addq.l #8,a7 ; display_bonus_data(ctx, countdown, time bonus)
    cpu.a[7] += 8;
    guest_push32(guest_rl(tally(statics::tally_time_bonus)));
    cpu.d[1] = alu_logic<32>(guest_rl(tally(statics::tally_countdown)));
    cpu.d[0] = alu_logic<32>(cpu.a[4]);
    BZ_CALL_PC(screens_lib::display_bonus_data, data_drawn);
    BZ_LABEL(data_drawn, 4);  // addq.l #4,a7 ; Wait(2 x u), then return
    cpu.a[7] += 4;
    TALLY_PACE(2);
    TALLY_WAIT(wait1, exit);
    BZ_LABEL(tally, 9);  // the sound map descriptor's words +2, +4, +6, +8, +28 and long +32 cleared ; moveq #0,d7 ; bra.w step_test
    cpu.a[0] = guest_rl(cpu.a[4] + gc::sound_map);
    for (uint32_t o : {2u, 4u, 6u, 8u, 28u}) guest_ww(cpu.a[0] + o, alu_logic<16>(0));
    guest_wl(cpu.a[0] + 32, alu_logic<32>(0));
    cpu.d[7] = alu_logic<32>(0);
    goto step_test;
    BZ_LABEL(step, 1);  // moveq #5,d6
    cpu.d[6] = alu_logic<32>(5);
    TALLY_WAIT(wait2, toggle);
    BZ_LABEL(toggle, 2);  // subq.w #1,d7 ; bpl.s add_step
    set_word(cpu.d[7], alu_sub<16>(cpu.d[7], 1));
    if (cc_pl()) goto add_step;
    BZ_LABEL(sound, 6);  // moveq #1,d7 ; sm_out(audio path, id, ctx + 12)
    cpu.d[7] = alu_logic<32>(1);
    TALLY_SOUND(sounded);
    BZ_LABEL(sounded, 1);  // addq.l #4,a7
    cpu.a[7] += 4;
    BZ_LABEL(add_step, 8);  // score += step ; time bonus -= step ; countdown -= 1 ; scoring(0, 0, 1)
    cpu.d[0] = alu_logic<32>(guest_rl(tally(statics::tally_step)));
    guest_wl(score_at(), alu_add<32>(guest_rl(score_at()), cpu.d[0]));
    guest_wl(tally(statics::tally_time_bonus), alu_sub<32>(guest_rl(tally(statics::tally_time_bonus)), cpu.d[0]));
    guest_wl(tally(statics::tally_countdown), alu_sub<32>(guest_rl(tally(statics::tally_countdown)), 1));
    TALLY_PANEL(stepped);
    BZ_LABEL(stepped, 3);  // addq.l #4,a7 ; tst.l countdown(a6) ; beq.s finish
    cpu.a[7] += 4;
    alu_tst<32>(guest_rl(tally(statics::tally_countdown)));
    if (cc_eq()) goto finish;
    BZ_LABEL(redraw, 4);  // display_bonus_data(ctx, countdown, time bonus)
    guest_push32(guest_rl(tally(statics::tally_time_bonus)));
    cpu.d[1] = alu_logic<32>(guest_rl(tally(statics::tally_countdown)));
    cpu.d[0] = alu_logic<32>(cpu.a[4]);
    BZ_CALL_PC(screens_lib::display_bonus_data, redrawn);
    BZ_LABEL(redrawn, 2);  // addq.l #4,a7 ; bra.w step_test
    cpu.a[7] += 4;
    goto step_test;
    BZ_LABEL(finish, 6);  // the zero strings in place of the numbers
    TALLY_TEXT(ZERO_COUNT, at(52, 135), zero_1);
    BZ_LABEL(zero_1, 7);
    cpu.a[7] += 8;
    TALLY_TEXT(ZERO_BONUS, at(232, 135), zero_2);
    BZ_LABEL(zero_2, 4);  // addq.l #8,a7 ; Wait(3 x u)
    cpu.a[7] += 8;
    TALLY_PACE(3);
    TALLY_WAIT(wait3, bonus_test);
    BZ_LABEL(bonus_test, 2);  // cmpi.w #1,d4 ; ble.w looped
    alu_cmp<16>(cpu.d[4], 1);
    if (cc_le()) goto looped;
    BZ_LABEL(bonus_text, 6);  // the bonus label at (28, 155)
    TALLY_TEXT(BONUS_LABEL, at(28, 155), bonus_drawn);
    BZ_LABEL(bonus_drawn, 5);  // addq.l #8,a7 ; move.w (a3),d0 ; muls.w d4,d0 ; move.l #200,d1 ; jsr _T$LMul
    cpu.a[7] += 8;
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[3] + pr::stage)));
    cpu.d[0] = alu_muls(cpu.d[0], cpu.d[4]);
    cpu.d[1] = alu_logic<32>(200);
    BZ_FAR_CALL(guest_call, screens_lib::lmul, bonus_points);
    BZ_LABEL(bonus_points, 5);  // move.l d0,step(a6) ; alpha_con(6, points, -8(a5))
    guest_wl(tally(statics::tally_step), alu_logic<32>(cpu.d[0]));
    guest_push32(cpu.a[5] - NUMBER_TEXT);
    cpu.d[1] = alu_logic<32>(cpu.d[0]);
    cpu.d[0] = alu_logic<32>(6);
    BZ_FAR_CALL(guest_call, screens_lib::alpha_con, bonus_con);
    BZ_LABEL(bonus_con, 7);  // addq.l #4,a7 ; the points at (228, 155)
    cpu.a[7] += 4;
    TALLY_TEXT(cpu.a[5] - NUMBER_TEXT, at(228, 155), bonus_shown);
    BZ_LABEL(bonus_shown, 6);  // addq.l #8,a7 ; score += points ; Wait(6 x u)
    cpu.a[7] += 8;
    cpu.d[0] = alu_logic<32>(guest_rl(tally(statics::tally_step)));
    guest_wl(score_at(), alu_add<32>(guest_rl(score_at()), cpu.d[0]));
    TALLY_PACE(6);
    TALLY_WAIT(wait4, bonus_sound);
    BZ_LABEL(bonus_sound, 5);
    TALLY_SOUND(bonus_sounded);
    BZ_LABEL(bonus_sounded, 5);  // addq.l #4,a7 ; scoring(0, 0, 1)
    cpu.a[7] += 4;
    TALLY_PANEL(bonus_panel);
    BZ_LABEL(bonus_panel, 4);  // addq.l #4,a7 ; Wait(6 x u)
    cpu.a[7] += 4;
    TALLY_PACE(6);
    TALLY_WAIT(wait5, looped);
    BZ_LABEL(looped, 7);  // sd_loop(audio path, id, 0, 1, -1)
    guest_push32(0xffffffff);
    guest_push32(1);
    guest_push32(0);
    cpu.a[0] = guest_rl(cpu.a[4] + gc::sound_map);
    set_word(cpu.d[1], alu_logic<16>(guest_rw(cpu.a[0])));
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[4] + gc::audio_path));
    BZ_CALL_PC(screens_lib::sd_loop, loop_set);
    BZ_LABEL(loop_set, 6);  // lea 12(a7),a7 ; memset(base + 51864, 0, 6144): the clock and the number row
    cpu.a[7] += 12;
    guest_push32(6144);
    cpu.d[1] = alu_logic<32>(0);
    cpu.d[0] = alu_logic<32>(cpu.a[2]);
    cpu.d[0] = alu_add<32>(cpu.d[0], at(24, 135));
    BZ_FAR_CALL(guest_call, screens_lib::memset, erased);
    BZ_LABEL(erased, 1);  // addq.l #4,a7
    cpu.a[7] += 4;
    BZ_LABEL(step_test, 2);  // tst.l countdown(a6) ; bne.w step
    alu_tst<32>(guest_rl(tally(statics::tally_countdown)));
    if (cc_ne()) BZ_LOOP(step);
    BZ_LABEL(exit, 3);  // movem.l -40(a5),d4-d7/a0/a2-a4 ; unlk a5 ; rts
    bz::movem_load(cpu.a[5] - NUMBER_TEXT - 32, BONUS_SAVES);
    bz::unlk(5);
    BZ_RTS();
}
#undef TALLY_WAIT
#undef TALLY_TEXT
#undef TALLY_SOUND
#undef TALLY_PANEL
#undef TALLY_PACE

// display_bonus_data: D0 = game_context, D1 = the countdown; stacked: the time bonus. The
// bonus as 6 digits at (232, 135), then the countdown as 3 digits at (52, 135), double
// size. A2 = game_context, D4 = the countdown; -8(a5) the text.
constexpr uint16_t BONUS_DATA_SAVES = 0x0410;  // D4, A2
#define DISPLAY_BONUS_DATA_LABELS(X) \
    X(start, 0x100e74) X(big_con, 0x100e8e) X(big_drawn, 0x100ea6) X(small_con, 0x100eb2) X(small_drawn, 0x100eca)
BZ_ROUTINE(display_bonus_data, "display_bonus_data", DISPLAY_BONUS_DATA_LABELS) {
    BZ_ENTRY(DISPLAY_BONUS_DATA_LABELS);
    BZ_LABEL(start, 8);  // link a5,#-8 ; movem ; movea.l d0,a2 ; move.l d1,d4 ; alpha_con(6, 8(a5), -8(a5))
    bz::open_frame(NUMBER_TEXT, BONUS_DATA_SAVES);
    cpu.a[2] = cpu.d[0];
    cpu.d[4] = alu_logic<32>(cpu.d[1]);
    guest_push32(cpu.a[5] - NUMBER_TEXT);
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[5] + 8));
    cpu.d[0] = alu_logic<32>(6);
    BZ_FAR_CALL(guest_call, screens_lib::alpha_con, big_con);
    BZ_LABEL(big_con, 7);  // addq.l #4,a7 ; drawn at (232, 135)
    cpu.a[7] += 4;
    screens::text_args(cpu.a[2], guest_rl(cpu.a[2] + gc::panel_2) + at(232, 135), cpu.a[5] - NUMBER_TEXT, DOUBLE);
    BZ_FAR_CALL(guest_call, screens_lib::alphablit, big_drawn);
    BZ_LABEL(big_drawn, 5);  // addq.l #8,a7 ; alpha_con(3, d4, -8(a5))
    cpu.a[7] += 8;
    guest_push32(cpu.a[5] - NUMBER_TEXT);
    cpu.d[1] = alu_logic<32>(cpu.d[4]);
    cpu.d[0] = alu_logic<32>(3);
    BZ_FAR_CALL(guest_call, screens_lib::alpha_con, small_con);
    BZ_LABEL(small_con, 7);  // addq.l #4,a7 ; drawn at (52, 135)
    cpu.a[7] += 4;
    screens::text_args(cpu.a[2], guest_rl(cpu.a[2] + gc::panel_2) + at(52, 135), cpu.a[5] - NUMBER_TEXT, DOUBLE);
    BZ_FAR_CALL(guest_call, screens_lib::alphablit, small_drawn);
    BZ_LABEL(small_drawn, 4);  // addq.l #8,a7 ; movem.l -16(a5),d4/a2 ; unlk a5 ; rts
    cpu.a[7] += 8;
    bz::movem_load(cpu.a[5] - NUMBER_TEXT - 8, BONUS_DATA_SAVES);
    bz::unlk(5);
    BZ_RTS();
}

}  // namespace game
