// exit_bz: the closing sequence, played from its own file on the disc through play table
// entry 3. Mode 0 scrolls the credits up a run-length picture line by line at a pace the
// pointer sets; any other mode shows two pictures and an animation that a button cuts
// short.
#include "recompiled/game/screens/screens.h"

namespace game {

namespace {
constexpr uint32_t FILE_NAME = 0x1040a2, MAP_NAME = 0x1040ab;
constexpr uint32_t ENTRY = 3, ENTRY_RECORD = statics::stream_records + 28 * ENTRY;
constexpr uint32_t RUN_LENGTH = 0x78000402, BITMAP = 0x78000400;
constexpr uint32_t SHOW_WORD = 0x40000000, ADDRESS_BITS = 0x00ffffff;
constexpr uint32_t SKIP_LINES = 20, SKIP_BYTES = 20 * 384;
constexpr uint32_t CREDIT_LINES = 2652;
constexpr uint32_t CENTRE = 100, RIGHT_EDGE = 110, LEFT_EDGE = 90;
// The pauses are tick counts for tsleep (100 a second): the kernel reads sleep's form of a
// number of seconds as a plain tick count, so a sleep without a signal on its way (the one
// before the credits' sound, the hold after the scroll) would never end.
constexpr uint32_t seconds(uint32_t n) { return 100 * n; }

inline uint32_t ctx_l(uint32_t o) { return guest_rl(cpu.a[4] + o); }
// The plane's word for the picture line at A2.
inline uint32_t show_word() {
    cpu.d[0] = alu_logic<32>(cpu.a[2]);
    cpu.d[0] = alu_logic<32>(cpu.d[0] & ADDRESS_BITS);
    return alu_logic<32>(cpu.d[0] | SHOW_WORD);
}
// pt_coord(path, buttons, x, y) into the context's pointer fields.
inline void pointer_args() {
    guest_push32(cpu.a[4] + gc::pointer_y);
    guest_push32(cpu.a[4] + gc::pointer_x);
    cpu.a[0] = cpu.a[4] + gc::pointer_buttons;
    cpu.d[1] = alu_logic<32>(cpu.a[0]);
    cpu.d[0] = alu_logic<32>(ctx_l(gc::video_path));
}
// pt_pos(path, 100, 100).
inline void centre_args() {
    guest_push32(CENTRE);
    cpu.d[1] = alu_logic<32>(CENTRE);
    cpu.d[0] = alu_logic<32>(ctx_l(gc::video_path));
}
// set_up_clut(path, table, colours).
inline void clut_args(uint32_t table, uint32_t colours) {
    guest_push32(colours);
    cpu.d[1] = alu_logic<32>(ctx_l(table));
    cpu.d[0] = alu_logic<32>(ctx_l(gc::video_path));
}
// fade / unfade (planes, count).
inline void fade_args(uint32_t planes, uint32_t count) {
    cpu.d[1] = alu_logic<32>(count);
    cpu.d[0] = alu_logic<32>(planes);
}
}  // namespace

// D0 = the mode; D0 = ds_close's result. A4 = game_context, A2 = the picture line, D4 = the
// mode, D5 = the credits' line (word), D6 = the scroll delay, D7 = lines still to skip.
constexpr uint16_t EXIT_BZ_SAVES = 0x1df2;  // D1, D4-D7, A0, A2-A4
#define EXIT_BZ_LABELS(X)                                                                            \
    X(start, 0x103b2a) X(opened, 0x103b42) X(linked, 0x103b50) X(anim, 0x103b56) X(faded_1, 0x103b5c) \
    X(bkg_started, 0x103b6c) X(bkg_done, 0x103b74) X(clut_b, 0x103b82) X(coding_b, 0x103b98)        \
    X(b_skip, 0x103b9e) X(b_count, 0x103ba4) X(b_byte, 0x103ba6) X(b_run, 0x103baa) X(b_line, 0x103bae) \
    X(b_show, 0x103bb2) X(b_shown, 0x103bd4) X(clut_started, 0x103bee) X(clut_done, 0x103bf6)       \
    X(a_skip, 0x103bfa) X(a_count, 0x103c00) X(a_byte, 0x103c02) X(a_run, 0x103c06) X(a_line, 0x103c0a) \
    X(a_set, 0x103c0e) X(clut_a, 0x103c1e) X(coding_a, 0x103c34) X(a_shown, 0x103c56)               \
    X(anim_started, 0x103c6a) X(anim_run, 0x103c74) X(watch, 0x103c7a) X(watched, 0x103c8e)         \
    X(busy, 0x103c98) X(no_button, 0x103ca2) X(polled, 0x103ca8) X(anim_end, 0x103caa)              \
    X(ended_1, 0x103cb0) X(aborted, 0x103cb4) X(ended_2, 0x103cba) X(faded_2, 0x103cc0)             \
    X(ended_3, 0x103cc6) X(cleared_1, 0x103cd6) X(cleared_2, 0x103ce8) X(clut_game, 0x103cfa)       \
    X(plain_a, 0x103d10) X(plain_b, 0x103d26) X(credits, 0x103d2c) X(faded_3, 0x103d32)             \
    X(credits_started, 0x103d4c) X(credits_ready, 0x103d54) X(clut_credits_b, 0x103d62)             \
    X(clut_credits_a, 0x103d74) X(rl_a, 0x103d8a) X(plain_credits_b, 0x103da0) X(b_skip_lines, 0x103db8) \
    X(b_address, 0x103dbe) X(credits_b_shown, 0x103dd4) X(c_skip, 0x103ddc) X(c_count, 0x103de2)    \
    X(c_byte, 0x103de4) X(c_run, 0x103de8) X(c_line, 0x103dec) X(c_show, 0x103df0)                  \
    X(credits_a_shown, 0x103e12) X(unfaded, 0x103e1c) X(slept, 0x103e24) X(playing, 0x103e38)       \
    X(centre, 0x103e40) X(centred, 0x103e4c) X(read_first, 0x103e62) X(step_byte, 0x103e6a)         \
    X(step_run, 0x103e6e) X(stepped, 0x103e72) X(signal_asked, 0x103e82) X(waited, 0x103e8c)        \
    X(read, 0x103ea0) X(right, 0x103eaa) X(right_centred, 0x103eba) X(not_right, 0x103ebc)          \
    X(left, 0x103ec4) X(floor, 0x103ec8) X(left_centre, 0x103eca) X(left_centred, 0x103ed8)         \
    X(buttons, 0x103eda) X(jump_byte, 0x103ee4) X(jump_run, 0x103ee8) X(jump_line, 0x103eec)        \
    X(show_line, 0x103ef8) X(line_shown, 0x103f1a) X(sound_off, 0x103f24) X(polled_2, 0x103f2a)     \
    X(line_test, 0x103f2c) X(scrolled, 0x103f34) X(held, 0x103f3c) X(close, 0x103f44) X(closed, 0x103f50)
// One run-length line skipped at A2: bytes up to one with bit 7 set whose count byte is 0.
#define SKIP_LINE(byte, run)                                                                         \
    BZ_LABEL(byte, 2); /* move.b (a2)+,d0 ; bpl.s byte */                                            \
    set_byte(cpu.d[0], alu_logic<8>(guest_rb(cpu.a[2])));                                            \
    cpu.a[2] += 1;                                                                                   \
    if (cc_pl()) BZ_LOOP(byte);                                                                      \
    BZ_LABEL(run, 2); /* tst.b (a2)+ ; bne.s byte */                                                 \
    alu_tst<8>(guest_rb(cpu.a[2]));                                                                  \
    cpu.a[2] += 1;                                                                                   \
    if (cc_ne()) BZ_LOOP(byte)
// Twenty lines skipped at A2 when game_context +106 is 0; on at `done`.
#define SKIP_20(p, done)                                                                             \
    BZ_LABEL(p##_skip, 2); /* tst.w 106(a4) ; bne.s done */                                          \
    alu_tst<16>(guest_rw(cpu.a[4] + gc::display_mode));                                             \
    if (cc_ne()) goto done;                                                                          \
    BZ_LABEL(p##_count, 1); /* moveq #19,d7 */                                                       \
    cpu.d[7] = alu_logic<32>(SKIP_LINES - 1);                                                        \
    SKIP_LINE(p##_byte, p##_run);                                                                    \
    BZ_LABEL(p##_line, 1); /* dbra d7,byte */                                                        \
    set_word(cpu.d[7], cpu.d[7] - 1);                                                                \
    if (uint16_t(cpu.d[7]) != 0xFFFF) BZ_LOOP(p##_byte)
// dc_wrli(path, LCT, 2, 7, word) and dc_wrfi(path, FCT, 3, coding).
#define SHOW(table, word, ret)                                                                       \
    screens::wrli_args(cpu.a[4], table, 2, 7, word);                                                 \
    BZ_CALL_PC(screens_lib::dc_wrli, ret)
#define CODING(table, word, ret)                                                                     \
    screens::wrfi_args(cpu.a[4], table, 3, word);                                                    \
    BZ_CALL_PC(screens_lib::dc_wrfi, ret)
#define RUN(n, ret)                                                                                  \
    cpu.d[0] = alu_logic<32>(n);                                                                     \
    BZ_CALL_PC(screens_lib::ds_dispatch_execute, ret)
BZ_ROUTINE(exit_bz, "exit_bz", EXIT_BZ_LABELS) {
    BZ_ENTRY(EXIT_BZ_LABELS);
    BZ_LABEL(start, 8);  // link ; movem ; movea.l game_context(a6),a4 ; move.l d0,d4 ; ds_open(entry 3, file name)
    bz::open_frame(0, EXIT_BZ_SAVES);
    cpu.a[4] = context();
    cpu.d[4] = alu_logic<32>(cpu.d[0]);
    cpu.a[0] = FILE_NAME;
    cpu.d[1] = alu_logic<32>(cpu.a[0]);
    cpu.a[0] = bz::static_addr(ENTRY_RECORD);
    cpu.d[0] = alu_logic<32>(cpu.a[0]);
    BZ_CALL_PC(screens_lib::ds_open, opened);
    BZ_LABEL(opened, 5);  // ds_link_map_module(entry 3, map name)
    cpu.a[0] = MAP_NAME;
    cpu.d[1] = alu_logic<32>(cpu.a[0]);
    cpu.a[0] = bz::static_addr(ENTRY_RECORD);
    cpu.d[0] = alu_logic<32>(cpu.a[0]);
    BZ_CALL_PC(screens_lib::ds_link_map_module, linked);
    BZ_LABEL(linked, 2);  // tst.l d4 ; beq.w credits
    alu_tst<32>(cpu.d[4]);
    if (cc_eq()) goto credits;
    BZ_LABEL(anim, 3);  // fade(2, 2)
    fade_args(2, 2);
    BZ_CALL_PC(screens_lib::fade, faded_1);
    BZ_LABEL(faded_1, 6);  // cd_mul_bkg(3, 3, [+152], [+140], 0)
    guest_push32(0);
    guest_push32(ctx_l(gc::shadow_buffer));
    guest_push32(ctx_l(gc::palette_2));
    cpu.d[1] = alu_logic<32>(3);
    cpu.d[0] = alu_logic<32>(ENTRY);
    BZ_CALL_PC(screens_lib::cd_mul_bkg, bkg_started);
    BZ_LABEL(bkg_started, 2);  // lea 12(a7),a7 ; bsr cd_wait
    cpu.a[7] += 12;
    BZ_CALL_PC(screens_lib::cd_wait, bkg_done);
    BZ_LABEL(bkg_done, 4);  // set_up_clut(path, FCT B, [+152])
    clut_args(gc::fct_b, ctx_l(gc::palette_2));
    BZ_CALL_PC(screens_lib::set_up_clut, clut_b);
    BZ_LABEL(clut_b, 6);  // addq.l #4,a7 ; dc_wrfi(path, FCT B, 3, run-length)
    cpu.a[7] += 4;
    CODING(gc::fct_b, RUN_LENGTH, coding_b);
    BZ_LABEL(coding_b, 2);  // addq.l #8,a7 ; movea.l 140(a4),a2
    cpu.a[7] += 8;
    cpu.a[2] = ctx_l(gc::shadow_buffer);
    SKIP_20(b, b_show);
    BZ_LABEL(b_show, 8);  // dc_wrli(path, LCT B, 2, 7, $40000000 | p)
    SHOW(gc::lct_b, show_word(), b_shown);
    BZ_LABEL(b_shown, 6);  // lea 12(a7),a7 ; cd_clut(3, 6, [+152], [+112], 0)
    cpu.a[7] += 12;
    guest_push32(0);
    guest_push32(ctx_l(gc::display_buffer_2));
    guest_push32(ctx_l(gc::palette_2));
    cpu.d[1] = alu_logic<32>(6);
    cpu.d[0] = alu_logic<32>(ENTRY);
    BZ_CALL_PC(screens_lib::cd_clut, clut_started);
    BZ_LABEL(clut_started, 2);  // lea 12(a7),a7 ; bsr cd_wait
    cpu.a[7] += 12;
    BZ_CALL_PC(screens_lib::cd_wait, clut_done);
    BZ_LABEL(clut_done, 1);  // movea.l 112(a4),a2
    cpu.a[2] = ctx_l(gc::display_buffer_2);
    SKIP_20(a, a_set);
    BZ_LABEL(a_set, 4);  // set_up_clut(path, FCT A, [+152])
    clut_args(gc::fct_a, ctx_l(gc::palette_2));
    BZ_CALL_PC(screens_lib::set_up_clut, clut_a);
    BZ_LABEL(clut_a, 6);  // addq.l #4,a7 ; dc_wrfi(path, FCT A, 3, run-length)
    cpu.a[7] += 4;
    CODING(gc::fct_a, RUN_LENGTH, coding_a);
    BZ_LABEL(coding_a, 9);  // addq.l #8,a7 ; dc_wrli(path, LCT A, 2, 7, $40000000 | p)
    cpu.a[7] += 8;
    SHOW(gc::lct_a, show_word(), a_shown);
    BZ_LABEL(a_shown, 7);  // lea 12(a7),a7 ; cd_anim(3, 6, [+112], 0, 0)
    cpu.a[7] += 12;
    guest_push32(0);
    guest_push32(0);
    guest_push32(ctx_l(gc::display_buffer_2));
    cpu.d[1] = alu_logic<32>(6);
    cpu.d[0] = alu_logic<32>(ENTRY);
    BZ_CALL_PC(screens_lib::cd_anim, anim_started);
    BZ_LABEL(anim_started, 3);  // lea 12(a7),a7 ; ds_dispatch_execute(3)
    cpu.a[7] += 12;
    RUN(3, anim_run);
    BZ_LABEL(anim_run, 3);  // unfade(2, 2)
    fade_args(2, 2);
    BZ_CALL_PC(screens_lib::unfade, watch);
    BZ_LABEL(watch, 6);  // pt_coord(path, ctx + 1136, ctx + 1144, ctx + 1152)
    pointer_args();
    BZ_CALL_PC(screens_lib::pt_coord, watched);
    BZ_LABEL(watched, 3);  // addq.l #8,a7 ; tst.b cd_busy(a6) ; beq.s anim_end
    cpu.a[7] += 8;
    alu_tst<8>(guest_rb(bz::static_addr(statics::cd_busy)));
    if (cc_eq()) goto anim_end;
    BZ_LABEL(busy, 3);  // move.b 1139(a4),d0 ; andi.b #3,d0 ; bne.s anim_end
    set_byte(cpu.d[0], guest_rb(cpu.a[4] + gc::pointer_buttons + 3));
    set_byte(cpu.d[0], alu_logic<8>(cpu.d[0] & 3));
    if (cc_ne()) goto anim_end;
    BZ_LABEL(no_button, 2);  // ds_dispatch_execute(3)
    RUN(3, polled);
    BZ_LABEL(polled, 1);  // bra.s watch
    BZ_LOOP(watch);
    BZ_LABEL(anim_end, 2);  // ds_dispatch_execute(3)
    RUN(3, ended_1);
    BZ_LABEL(ended_1, 1);  // bsr ds_abort
    BZ_CALL_PC(screens_lib::ds_abort, aborted);
    BZ_LABEL(aborted, 2);
    RUN(3, ended_2);
    BZ_LABEL(ended_2, 3);  // fade(2, 2)
    fade_args(2, 2);
    BZ_CALL_PC(screens_lib::fade, faded_2);
    BZ_LABEL(faded_2, 2);
    RUN(3, ended_3);
    BZ_LABEL(ended_3, 4);  // memset([+108], 0, 107520)
    guest_push32(gc::display_buffer_bytes);
    cpu.d[1] = alu_logic<32>(0);
    cpu.d[0] = alu_logic<32>(ctx_l(gc::display_buffer_1));
    BZ_FAR_CALL(guest_call, screens_lib::memset, cleared_1);
    BZ_LABEL(cleared_1, 5);  // addq.l #4,a7 ; memset([+112], 0, 107520)
    cpu.a[7] += 4;
    guest_push32(gc::display_buffer_bytes);
    cpu.d[1] = alu_logic<32>(0);
    cpu.d[0] = alu_logic<32>(ctx_l(gc::display_buffer_2));
    BZ_FAR_CALL(guest_call, screens_lib::memset, cleared_2);
    BZ_LABEL(cleared_2, 5);  // addq.l #4,a7 ; set_up_clut(path, FCT A, ctx + 160)
    cpu.a[7] += 4;
    clut_args(gc::fct_a, cpu.a[4] + gc::palette);
    BZ_CALL_PC(screens_lib::set_up_clut, clut_game);
    BZ_LABEL(clut_game, 6);  // addq.l #4,a7 ; dc_wrfi(path, FCT A, 3, bitmap)
    cpu.a[7] += 4;
    CODING(gc::fct_a, BITMAP, plain_a);
    BZ_LABEL(plain_a, 6);  // addq.l #8,a7 ; dc_wrfi(path, FCT B, 3, bitmap)
    cpu.a[7] += 8;
    CODING(gc::fct_b, BITMAP, plain_b);
    BZ_LABEL(plain_b, 2);  // addq.l #8,a7 ; bra.w close
    cpu.a[7] += 8;
    goto close;
    BZ_LABEL(credits, 3);  // fade(2, 2)
    fade_args(2, 2);
    BZ_CALL_PC(screens_lib::fade, faded_3);
    BZ_LABEL(faded_3, 8);  // cd_credits(3, 0, [+156], [+116], [+152], [+112], 0)
    guest_push32(0);
    guest_push32(ctx_l(gc::display_buffer_2));
    guest_push32(ctx_l(gc::palette_2));
    guest_push32(ctx_l(gc::picture_b));
    guest_push32(ctx_l(gc::clut_rgb));
    cpu.d[1] = alu_logic<32>(0);
    cpu.d[0] = alu_logic<32>(ENTRY);
    BZ_CALL_PC(screens_lib::cd_credits, credits_started);
    BZ_LABEL(credits_started, 2);  // lea 20(a7),a7 ; bsr cd_wait
    cpu.a[7] += 20;
    BZ_CALL_PC(screens_lib::cd_wait, credits_ready);
    BZ_LABEL(credits_ready, 4);  // set_up_clut(path, FCT B, [+156])
    clut_args(gc::fct_b, ctx_l(gc::clut_rgb));
    BZ_CALL_PC(screens_lib::set_up_clut, clut_credits_b);
    BZ_LABEL(clut_credits_b, 5);  // addq.l #4,a7 ; set_up_clut(path, FCT A, [+152])
    cpu.a[7] += 4;
    clut_args(gc::fct_a, ctx_l(gc::palette_2));
    BZ_CALL_PC(screens_lib::set_up_clut, clut_credits_a);
    BZ_LABEL(clut_credits_a, 6);  // addq.l #4,a7 ; dc_wrfi(path, FCT A, 3, run-length)
    cpu.a[7] += 4;
    CODING(gc::fct_a, RUN_LENGTH, rl_a);
    BZ_LABEL(rl_a, 6);  // addq.l #8,a7 ; dc_wrfi(path, FCT B, 3, bitmap)
    cpu.a[7] += 8;
    CODING(gc::fct_b, BITMAP, plain_credits_b);
    BZ_LABEL(plain_credits_b, 6);  // addq.l #8,a7 ; the word for [+116] ; tst.w 106(a4) ; bne.s b_address
    cpu.a[7] += 8;
    cpu.d[0] = alu_logic<32>(ctx_l(gc::picture_b));
    cpu.d[0] = alu_logic<32>(cpu.d[0] & ADDRESS_BITS);
    cpu.d[0] = alu_logic<32>(cpu.d[0] | SHOW_WORD);
    alu_tst<16>(guest_rw(cpu.a[4] + gc::display_mode));
    if (cc_ne()) goto b_address;
    BZ_LABEL(b_skip_lines, 1);  // addi.l #7680,d0
    cpu.d[0] = alu_add<32>(cpu.d[0], SKIP_BYTES);
    BZ_LABEL(b_address, 7);  // dc_wrli(path, LCT B, 2, 7, d0)
    SHOW(gc::lct_b, cpu.d[0], credits_b_shown);
    BZ_LABEL(credits_b_shown, 2);  // lea 12(a7),a7 ; movea.l 112(a4),a2
    cpu.a[7] += 12;
    cpu.a[2] = ctx_l(gc::display_buffer_2);
    SKIP_20(c, c_show);
    BZ_LABEL(c_show, 8);  // dc_wrli(path, LCT A, 2, 7, $40000000 | p)
    SHOW(gc::lct_a, show_word(), credits_a_shown);
    BZ_LABEL(credits_a_shown, 4);  // lea 12(a7),a7 ; unfade(2, 2)
    cpu.a[7] += 12;
    fade_args(2, 2);
    BZ_CALL_PC(screens_lib::unfade, unfaded);
    BZ_LABEL(unfaded, 2);  // move.l #200,d0 ; jsr tsleep: two seconds, or up to a signal
    cpu.d[0] = alu_logic<32>(seconds(2));
    BZ_FAR_CALL(guest_call, screens_lib::tsleep, slept);
    BZ_LABEL(slept, 7);  // cd_play(3, 0, 2, 0, 0, 0)
    guest_push32(0);
    guest_push32(0);
    guest_push32(0);
    guest_push32(2);
    cpu.d[1] = alu_logic<32>(0);
    cpu.d[0] = alu_logic<32>(ENTRY);
    BZ_CALL_PC(screens_lib::cd_play, playing);
    BZ_LABEL(playing, 2);  // lea 16(a7),a7 ; moveq #0,d6
    cpu.a[7] += 16;
    cpu.d[6] = alu_logic<32>(0);
    BZ_LABEL(centre, 4);  // pt_pos(path, 100, 100)
    centre_args();
    BZ_CALL_PC(screens_lib::pt_pos, centred);
    BZ_LABEL(centred, 7);  // addq.l #4,a7 ; pt_coord(...)
    cpu.a[7] += 4;
    pointer_args();
    BZ_CALL_PC(screens_lib::pt_coord, read_first);
    BZ_LABEL(read_first, 3);  // addq.l #8,a7 ; moveq #0,d5 ; bra.w line_test
    cpu.a[7] += 8;
    cpu.d[5] = alu_logic<32>(0);
    goto line_test;
    SKIP_LINE(step_byte, step_run);
    BZ_LABEL(stepped, 4);  // dc_ssig(path, $200, delay)
    guest_push32(cpu.d[6]);
    cpu.d[1] = alu_logic<32>(0x200);
    cpu.d[0] = alu_logic<32>(ctx_l(gc::video_path));
    BZ_CALL_PC(screens_lib::dc_ssig, signal_asked);
    BZ_LABEL(signal_asked, 3);  // addq.l #4,a7 ; move.l #1000,d0 ; jsr tsleep: the signal ends it
    cpu.a[7] += 4;
    cpu.d[0] = alu_logic<32>(seconds(10));
    BZ_FAR_CALL(guest_call, screens_lib::tsleep, waited);
    BZ_LABEL(waited, 6);  // pt_coord(...)
    pointer_args();
    BZ_CALL_PC(screens_lib::pt_coord, read);
    BZ_LABEL(read, 4);  // addq.l #8,a7 ; moveq #110,d0 ; cmp.l 1144(a4),d0 ; bge.s not_right
    cpu.a[7] += 8;
    cpu.d[0] = alu_logic<32>(RIGHT_EDGE);
    alu_cmp<32>(cpu.d[0], ctx_l(gc::pointer_x));
    if (cc_ge()) goto not_right;
    BZ_LABEL(right, 5);  // addq.l #1,d6 ; pt_pos(path, 100, 100)
    cpu.d[6] = alu_add<32>(cpu.d[6], 1);
    centre_args();
    BZ_CALL_PC(screens_lib::pt_pos, right_centred);
    BZ_LABEL(right_centred, 1);  // addq.l #4,a7
    cpu.a[7] += 4;
    BZ_LABEL(not_right, 3);  // moveq #90,d0 ; cmp.l 1144(a4),d0 ; ble.s buttons
    cpu.d[0] = alu_logic<32>(LEFT_EDGE);
    alu_cmp<32>(cpu.d[0], ctx_l(gc::pointer_x));
    if (cc_le()) goto buttons;
    BZ_LABEL(left, 2);  // subq.l #1,d6 ; bpl.s left_centre
    cpu.d[6] = alu_sub<32>(cpu.d[6], 1);
    if (cc_pl()) goto left_centre;
    BZ_LABEL(floor, 1);  // moveq #0,d6
    cpu.d[6] = alu_logic<32>(0);
    BZ_LABEL(left_centre, 4);  // pt_pos(path, 100, 100)
    centre_args();
    BZ_CALL_PC(screens_lib::pt_pos, left_centred);
    BZ_LABEL(left_centred, 1);  // addq.l #4,a7
    cpu.a[7] += 4;
    BZ_LABEL(buttons, 3);  // move.b 1139(a4),d0 ; andi.b #3,d0 ; beq.s show_line
    set_byte(cpu.d[0], guest_rb(cpu.a[4] + gc::pointer_buttons + 3));
    set_byte(cpu.d[0], alu_logic<8>(cpu.d[0] & 3));
    if (cc_eq()) goto show_line;
    // A button: the rest of the picture at once.
    SKIP_LINE(jump_byte, jump_run);
    BZ_LABEL(jump_line, 4);  // move.w d5,d0 ; addq.w #1,d5 ; cmpi.w #2652,d0 ; blt.s jump_byte
    set_word(cpu.d[0], alu_logic<16>(cpu.d[5]));
    set_word(cpu.d[5], alu_add<16>(cpu.d[5], 1));
    alu_cmp<16>(cpu.d[0], CREDIT_LINES);
    if (cc_lt()) BZ_LOOP(jump_byte);
    BZ_LABEL(show_line, 8);  // dc_wrli(path, LCT A, 2, 7, $40000000 | p)
    SHOW(gc::lct_a, show_word(), line_shown);
    BZ_LABEL(line_shown, 3);  // lea 12(a7),a7 ; move.l 4(a4),d0 ; bsr sm_off
    cpu.a[7] += 12;
    cpu.d[0] = alu_logic<32>(ctx_l(gc::audio_path));
    BZ_CALL_PC(screens_lib::sm_off, sound_off);
    BZ_LABEL(sound_off, 2);  // ds_dispatch_execute(2)
    RUN(2, polled_2);
    BZ_LABEL(polled_2, 1);  // addq.w #1,d5
    set_word(cpu.d[5], alu_add<16>(cpu.d[5], 1));
    BZ_LABEL(line_test, 2);  // cmpi.w #2652,d5 ; blt.w step_byte
    alu_cmp<16>(cpu.d[5], CREDIT_LINES);
    if (cc_lt()) BZ_LOOP(step_byte);
    BZ_LABEL(scrolled, 2);  // move.l #1000,d0 ; jsr tsleep
    cpu.d[0] = alu_logic<32>(seconds(10));
    BZ_FAR_CALL(guest_call, screens_lib::tsleep, held);
    BZ_LABEL(held, 3);  // fade(2, 0)
    fade_args(2, 0);
    BZ_CALL_PC(screens_lib::fade, close);
    BZ_LABEL(close, 3);  // ds_close(entry 3)
    cpu.a[0] = bz::static_addr(ENTRY_RECORD);
    cpu.d[0] = alu_logic<32>(cpu.a[0]);
    BZ_CALL_PC(screens_lib::ds_close, closed);
    BZ_LABEL(closed, 3);  // movem.l -36(a5),d1/d4-d7/a0/a2-a4 ; unlk a5 ; rts
    bz::movem_load(cpu.a[5] - 36, EXIT_BZ_SAVES);
    bz::unlk(5);
    BZ_RTS();
}
#undef SKIP_LINE
#undef SKIP_20
#undef SHOW
#undef CODING
#undef RUN

}  // namespace game
