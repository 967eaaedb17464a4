// The stage loader that chooses the next stage's data set, the loader with the stage's
// skippable opening animation, and the in-stage animation that can restore play.
#include "recompiled/game/flow/stage.h"

namespace game {

using namespace stage;

namespace {
// The mask puts D0-D7 in bits 0-7 and A0-A2 in bits 8-10, so 0x07f2 is bit 1, bits 4-7 and bits
// 8-10. The push on entry and the pop on exit must use the same mask, or A7 no longer points at
// the return address.
constexpr uint16_t LOAD_STAGE_SAVES = 0x07f2;  // D1/D4-D7/A0-A2
// D1 and A1 are not in this set, so a caller that needs them across load_w_anim has to keep them
// itself, as load_stage does with its wider mask.
constexpr uint16_t ANIM_SAVES = 0x0570;        // D4-D6/A0/A2
constexpr uint16_t IN_STAGE_SAVES = 0x0732;    // D1/D4-D5/A0-A2
// Minus one as a long. It is compared with the whole of D0 after dc_wrli, and it is also handed to
// bonus as its second argument.
constexpr uint32_t FAILED = 0xffffffff;

// Read from the context at each use and not kept in a C++ local, because the code resumes at a
// label after each call and carries its state in guest registers and memory.
uint32_t path() { return ctx_l(gc::video_path); }
// Two reads: the context holds the address of the sound map, and the long 10 bytes into that map
// is the address of the buffer.
uint32_t sound_map_buffer() { return guest_rl(ctx_l(gc::sound_map) + 10); }
// S of the record of player p.
uint32_t group_of(uint32_t p) { return sx16(guest_rw(record_of(p) + pr::stage_in_level)); }
// dc_wrli(path, LCT, 2, 7, the display start of the address in A0).
void show_at_a0(uint32_t lct) { args(path(), ctx_l(lct), {2, 7, dcw::start | (cpu.a[0] & 0x00ffffff)}); }
}  // namespace

// The 20-line skip over the run-length picture at A0 (D<n> counts the line ends): a byte
// with bit 7 set is a run colour, the byte after it its length, 0 ending the line.
#define BZ_LINE_SKIP_(n, start_l, search_l, length_l, count_l, test_l)                            \
    BZ_LABEL(start_l, 2);                                                                          \
    cpu.d[n] = alu_logic<32>(0);                                                                   \
    goto test_l;                                                                                   \
    BZ_LABEL(search_l, 2);                                                                         \
    set_byte(cpu.d[0], alu_logic<8>(guest_rb(cpu.a[0])));                                          \
    cpu.a[0] += 1;                                                                                 \
    if (cc_pl()) BZ_LOOP(search_l);                                                                \
    BZ_LABEL(length_l, 2);                                                                         \
    set_byte(cpu.d[0], alu_logic<8>(guest_rb(cpu.a[0])));                                          \
    cpu.a[0] += 1;                                                                                 \
    if (cc_ne()) BZ_LOOP(search_l);                                                                \
    BZ_LABEL(count_l, 1);                                                                          \
    set_word(cpu.d[n], alu_add<16>(cpu.d[n], 1));                                                  \
    BZ_LABEL(test_l, 2);                                                                           \
    alu_cmp<16>(cpu.d[n], 20);                                                                     \
    if (cc_lt()) BZ_LOOP(search_l);

// load_stage: D0.w = mode (0, or the bonus to show). D4 = mode, D5 = the current player,
// D6 = the other one, A2 = game_context.
#define LOAD_STAGE_LABELS(X) \
    X(start, 0x108c80) X(plain_fade, 0x108c8e) X(plain_faded, 0x108c9c) X(bonus_picture, 0x108caa) \
    X(bonus_palette, 0x108cb8) X(bonus_faded, 0x108cc6) X(bonus_play, 0x108cd4) X(bonus_playing, 0x108ce2) \
    X(bonus_played, 0x108cf0) X(bonus_clut, 0x108cfe) X(bonus_decoded, 0x108d0c) X(skip, 0x108d1a) \
    X(skip_search, 0x108d28) X(skip_length, 0x108d36) X(skip_count, 0x108d44) X(skip_test, 0x108d52) \
    X(bonus_show, 0x108d60) X(bonus_shown, 0x108d6e) X(players, 0x108d7c) X(two_players, 0x108d8a) \
    X(other_open, 0x108d98) X(other_opened, 0x108da6) X(other_loader, 0x108db4) X(other_anim, 0x108dc2) \
    X(other_animated, 0x108dd0) X(other_all, 0x108dde) X(other_loaded, 0x108dec) X(one_player, 0x108dfa) \
    X(no_doors, 0x108e08) X(own_anim, 0x108e16) X(own_opened, 0x108e24) X(own_animated, 0x108e32) \
    X(own_all, 0x108e40) X(own_loaded, 0x108e4e) X(doors, 0x108e5c) X(doors_late, 0x108e6a) \
    X(late_all, 0x108e78) X(late_loaded, 0x108e86) X(own_min, 0x108e94) X(power, 0x108ea2) \
    X(powered, 0x108eb0) X(done, 0x108ebe)
// Mode 0 only fades the old picture; any other mode first loads and plays the bonus picture. Both
// ways then meet at players, which picks one of load_w_anim, load_all or load_min, and all of
// those end at power. D4-D6 and A2 are read again after the calls, so each called routine has to
// preserve them.
BZ_ROUTINE(load_stage, "load_stage", LOAD_STAGE_LABELS) {
    BZ_ENTRY(LOAD_STAGE_LABELS);
    BZ_LABEL(start, 9);           // movem ; b, c, o ; tst.w d4 ; bne.s bonus_picture ; fade(1, 2)
    bz::movem_push(LOAD_STAGE_SAVES);
    cpu.a[2] = context();
    // Only the low word of D0 counts; it is sign-extended so that D4 can be passed on as a long.
    cpu.d[4] = alu_ext_l(uint16_t(cpu.d[0]));
    cpu.d[5] = alu_ext_l(guest_rw(cpu.a[2] + gc::current_player));
    // Turns 0 into 1 and 1 into 0, which relies on the current player being one of those two
    // values. The test of D4 has to come after this line because the exclusive-or sets the flags
    // too.
    cpu.d[6] = alu_logic<32>(cpu.d[5] ^ 1);
    alu_logic<16>(cpu.d[4]);
    if (cc_ne()) goto bonus_picture;
    BZ_LABEL(plain_fade, 3);
    args(1, 2);
    BZ_CALL_PC(stagepc::fade, plain_faded);
    BZ_LABEL(plain_faded, 1);     // bra players
    goto players;
    BZ_LABEL(bonus_picture, 6);   // cd_clut(1, 0, +156, +140, 0)
    // The three stacked longs stay on the guest stack until the drop(3) at the return label. Each
    // args call with stacked values needs a drop of the same count, or the final movem reads the
    // wrong longs.
    args(1, 0, {ctx_l(gc::clut_rgb), ctx_l(gc::shadow_buffer), 0});
    BZ_CALL_PC(flowpc::cd_clut, bonus_palette);
    BZ_LABEL(bonus_palette, 4);   // lea 12(a7),a7 ; fade(1, 2)
    drop(3);
    args(1, 2);
    BZ_CALL_PC(stagepc::fade, bonus_faded);
    BZ_LABEL(bonus_faded, 1);     // bsr cd_wait
    // The palette and picture requested by cd_clut are waited for here, before cd_play makes the
    // next request and before set_up_clut reads clut_rgb.
    BZ_CALL_PC(flowpc::cd_wait, bonus_play);
    BZ_LABEL(bonus_play, 8);      // cd_play(1, 0x200, 7, the sound map's buffer, 0, 0)
    args(1, 0x200, {7, sound_map_buffer(), 0, 0});
    BZ_CALL_PC(flowpc::cd_play, bonus_playing);
    BZ_LABEL(bonus_playing, 2);   // lea 16(a7),a7 ; bsr cd_wait
    drop(4);
    BZ_CALL_PC(flowpc::cd_wait, bonus_played);
    BZ_LABEL(bonus_played, 5);    // set_up_clut(+0, +94, +156)
    args(path(), ctx_l(gc::fct_b), {ctx_l(gc::clut_rgb)});
    BZ_CALL_PC(stagepc::set_up_clut, bonus_clut);
    BZ_LABEL(bonus_clut, 6);      // dc_wrfi(+0, +94, 3, run-length)
    drop(1);
    args(path(), ctx_l(gc::fct_b), {3, dcw::run_length});
    BZ_CALL_PC(stagepc::dc_wrfi, bonus_decoded);
    BZ_LABEL(bonus_decoded, 4);   // a0 = +140 ; the line skip when +106 is 0
    drop(2);
    cpu.a[0] = ctx_l(gc::shadow_buffer);
    alu_logic<16>(ctx_w(gc::display_mode));
    if (cc_ne()) goto bonus_show;
    BZ_LINE_SKIP_(7, skip, skip_search, skip_length, skip_count, skip_test)
    BZ_LABEL(bonus_show, 6);      // dc_wrli(+0, +102, 2, 7, display start at a0)
    // A0 is either the start of shadow_buffer or the point the line walk reached. The picture is
    // now set up on plane B, but load_stage does not unfade it; load_w_anim does that when its
    // mode is not 0.
    show_at_a0(gc::lct_b);
    BZ_CALL_PC(stagepc::dc_wrli, bonus_shown);
    BZ_LABEL(bonus_shown, 1);
    drop(3);
    BZ_LABEL(players, 3);         // tst.w +1432 ; beq.s one_player
    // With a second player the data loaded is that of the other player, D6, not of the current
    // one. The branches below for one player use D5 instead.
    alu_logic<16>(guest_rw(cpu.a[2] + gc::second_player));
    if (cc_eq()) goto one_player;
    BZ_LABEL(two_players, 4);     // the other player's stage opened unless both are on one stage
    // Equal stage words mean open_level is not called for the other player. With stages 3 and 5 it
    // is called with 5; with 4 and 4 the code goes straight to the choice of loader.
    alu_cmp<16>(guest_rw(record_of(cpu.d[5]) + pr::stage), guest_rw(record_of(cpu.d[6]) + pr::stage));
    if (cc_eq()) goto other_loader;
    BZ_LABEL(other_open, 7);      // open_level(record[o] +0, 1, mode 0 ? 1 : 0)
    // The stacked long is 1 in mode 0 and 0 after a bonus. The stage word is sign-extended to fill
    // D0.
    args(sx16(guest_rw(record_of(cpu.d[6]) + pr::stage)), 1, {uint32_t(uint16_t(cpu.d[4]) == 0)});
    BZ_CALL_PC(stagepc::open_level, other_opened);
    BZ_LABEL(other_opened, 1);
    drop(1);
    BZ_LABEL(other_loader, 3);    // tst.b record[o] +14 ; beq.s other_all
    alu_logic<8>(guest_rb(record_of(cpu.d[6]) + pr::anim));
    if (cc_eq()) goto other_all;
    BZ_LABEL(other_anim, 4);      // clr.b +14 ; load_w_anim(o, b)
    // The flag is cleared before the call, so the opening animation plays once for each time the
    // flag is set, and the next load for this player takes load_all.
    guest_wb(record_of(cpu.d[6]) + pr::anim, 0);
    args(cpu.d[6], cpu.d[4]);
    BZ_CALL_PC(stagepc::load_w_anim, other_animated);
    BZ_LABEL(other_animated, 1);
    goto power;
    BZ_LABEL(other_all, 3);       // load_all(o, b)
    args(cpu.d[6], cpu.d[4]);
    BZ_CALL_PC(stagepc::load_all, other_loaded);
    BZ_LABEL(other_loaded, 1);
    goto power;
    BZ_LABEL(one_player, 3);      // tst.w +1322 ; bne.s doors
    // A door count of 0 leads to a complete load, with or without the animation. Otherwise the
    // doors branch picks between load_all and load_min, and it leaves the record's animation flag
    // as it is.
    alu_logic<16>(guest_rw(cpu.a[2] + gc::open_door_count));
    if (cc_ne()) goto doors;
    BZ_LABEL(no_doors, 3);        // tst.b record[c] +14 ; beq.s own_all
    alu_logic<8>(guest_rb(record_of(cpu.d[5]) + pr::anim));
    if (cc_eq()) goto own_all;
    BZ_LABEL(own_anim, 8);        // clr.b +14 ; open_level(record[c] +0, 1, mode 0 ? 1 : 0)
    guest_wb(record_of(cpu.d[5]) + pr::anim, 0);
    // In the one-player branches this is the only path that calls open_level here; load_all and
    // load_min are called directly.
    args(sx16(guest_rw(record_of(cpu.d[5]) + pr::stage)), 1, {uint32_t(uint16_t(cpu.d[4]) == 0)});
    BZ_CALL_PC(stagepc::open_level, own_opened);
    BZ_LABEL(own_opened, 4);      // load_w_anim(c, b)
    drop(1);
    args(cpu.d[5], cpu.d[4]);
    BZ_CALL_PC(stagepc::load_w_anim, own_animated);
    BZ_LABEL(own_animated, 1);
    goto power;
    BZ_LABEL(own_all, 3);         // load_all(c, b)
    args(cpu.d[5], cpu.d[4]);
    BZ_CALL_PC(stagepc::load_all, own_loaded);
    BZ_LABEL(own_loaded, 1);
    goto power;
    BZ_LABEL(doors, 3);           // below stage 7: the reduced load
    // The comparison is signed and on words. Stage 6 takes load_min whatever top_exit_armed holds,
    // stage 7 with top_exit_armed 0 takes load_all, and stage 7 with it set takes load_min.
    alu_cmp<16>(guest_rw(record_of(cpu.d[5]) + pr::stage), 7);
    if (cc_lt()) goto own_min;
    BZ_LABEL(doors_late, 3);      // from stage 7: the full load while +2094 is 0
    alu_logic<16>(guest_rw(cpu.a[2] + gc::top_exit_armed));
    if (cc_ne()) goto own_min;
    BZ_LABEL(late_all, 3);
    args(cpu.d[5], cpu.d[4]);
    BZ_CALL_PC(stagepc::load_all, late_loaded);
    BZ_LABEL(late_loaded, 1);
    goto power;
    BZ_LABEL(own_min, 3);         // load_min(c, b)
    args(cpu.d[5], cpu.d[4]);
    // Returns straight to power with no label of its own, as both arguments travel in registers
    // and there is nothing to drop.
    BZ_CALL_PC(stagepc::load_min, power);
    BZ_LABEL(power, 4);           // bit 0 of record +23 (the current player read again): record +10 = 2
    // The player is read again from the context, so the record is that of the current player at
    // this point. It is not the other player's record, even when that player's data was loaded
    // above.
    cpu.a[0] = current_record();
    // Only Z is set, by hand, in the manner of a bit test. A clear bit gives Z = 1 and leaves
    // power unchanged.
    cpu.z = !(guest_rb(cpu.a[0] + pr::flags) & 1);
    if (cc_eq()) goto done;
    BZ_LABEL(powered, 1);
    guest_ww(cpu.a[0] + pr::power, 2);
    BZ_LABEL(done, 2);            // movem ; rts
    bz::movem_pop(LOAD_STAGE_SAVES);
    BZ_RTS();
}

// load_w_anim: D0.w = player, D1.w = mode. D4 = player, D5 = mode, D6 the line count.
#define LOAD_W_ANIM_LABELS(X) \
    X(start, 0x1080e8) X(got_data, 0x1080f8) X(bonus_in, 0x108108) X(wait_data, 0x108118) \
    X(effects, 0x108128) X(effects_on, 0x108138) X(tally, 0x108148) X(tallied, 0x108158) \
    X(sizes, 0x108168) X(wait_effects, 0x108178) X(count, 0x108188) X(counted, 0x108198) \
    X(fade_b, 0x1081a8) X(fade_both, 0x1081b8) X(fade_out, 0x1081c8) X(faded, 0x1081d8) \
    X(picture, 0x1081e8) X(date_line, 0x1081f8) X(wait_picture, 0x108208) X(picture_in, 0x108218) \
    X(picture_clut, 0x108228) X(anim_palette, 0x108238) X(picture_decoded, 0x108248) X(skip_b, 0x108258) \
    X(skip_b_search, 0x108268) X(skip_b_length, 0x108278) X(skip_b_count, 0x108288) X(skip_b_test, 0x108298) \
    X(picture_show, 0x1082a8) X(picture_shown, 0x1082b8) X(frames, 0x1082c8) X(skip_a, 0x1082d8) \
    X(skip_a_search, 0x1082e8) X(skip_a_length, 0x1082f8) X(skip_a_count, 0x108308) X(skip_a_test, 0x108318) \
    X(frames_weight, 0x108328) X(frames_hidden, 0x108338) X(frames_clut, 0x108348) X(frames_decoded, 0x108358) \
    X(frames_shown, 0x108368) X(animating, 0x108378) X(anim_dispatched, 0x108388) X(watch, 0x108398) \
    X(watched, 0x1083a8) X(watch_buttons, 0x1083b8) X(watch_poll, 0x1083c8) X(watch_polled, 0x1083d8) \
    X(watch_end, 0x1083e8) X(abort, 0x1083f8) X(aborted, 0x108408) X(stopped, 0x108418) \
    X(plain_a, 0x108428) X(plain_b, 0x108438) X(background_start, 0x108448) X(started, 0x108458) \
    X(start_failed, 0x108468) X(palette, 0x108478) X(wait_palette, 0x108488) X(background, 0x108498) \
    X(wait_background, 0x1084a8) X(clut, 0x1084b8) X(done, 0x1084c8)
// The opening loads in stages, each read being waited for before its buffers are used: effects
// first, then the animation's background and first frame, then the animation itself, then the
// stage's own palette and background. It ends with both planes faded and calls no unfade
// afterwards, so bringing the stage into view is left to later code.
BZ_ROUTINE(load_w_anim, "load_w_anim", LOAD_W_ANIM_LABELS) {
    BZ_ENTRY(LOAD_W_ANIM_LABELS);
    BZ_LABEL(start, 9);           // movem ; d4, d5 ; cd_dat(2, 4 S, +556, +576)
    bz::movem_push(ANIM_SAVES);
    cpu.a[2] = context();
    cpu.d[4] = alu_ext_l(uint16_t(cpu.d[0]));
    cpu.d[5] = alu_ext_l(uint16_t(cpu.d[1]));
    // Item numbers come from the group S, four to a group here and eight to a group in the calls
    // with first argument 1. For S = 2 this asks for item 8, and the later calls ask for 22
    // (effects), 17 or 18 (palette) and 19 (background).
    args(2, 4 * group_of(cpu.d[4]), {ctx_l(gc::block_b), ctx_l(gc::effect_ends)});
    BZ_CALL_PC(flowpc::cd_dat, got_data);
    BZ_LABEL(got_data, 3);        // addq.l #8,a7 ; tst.w d5 ; beq.s wait_data ; unfade(1, 2)
    drop(2);
    alu_logic<16>(cpu.d[5]);
    if (cc_eq()) goto wait_data;
    BZ_LABEL(bonus_in, 3);
    // With a bonus, this brings up the picture load_stage has put on plane B, while the cd_dat
    // request may still be running. In mode 0 there is no such picture and the step is skipped.
    args(1, 2);
    BZ_CALL_PC(stagepc::unfade, wait_data);
    BZ_LABEL(wait_data, 1);       // bsr cd_wait
    BZ_CALL_PC(flowpc::cd_wait, effects);
    BZ_LABEL(effects, 8);         // cd_play(1, 0x100, 8 S + 6, +548, 0, 0)
    args(1, 0x100, {8 * group_of(cpu.d[4]) + 6, ctx_l(gc::sound_effects), 0, 0});
    BZ_CALL_PC(flowpc::cd_play, effects_on);
    BZ_LABEL(effects_on, 3);      // lea 16(a7),a7 ; tst.w d5 ; beq.s sizes
    drop(4);
    alu_logic<16>(cpu.d[5]);
    if (cc_eq()) goto sizes;
    BZ_LABEL(tally, 5);           // bonus(game_context, -1, 0, mode)
    // Runs only after a bonus. The second call at count is made in every mode, so in mode 0 bonus
    // still gets (context, 0, 20, 0).
    args(context(), FAILED, {0, cpu.d[5]});
    BZ_CALL_PC(stagepc::bonus, tallied);
    BZ_LABEL(tallied, 1);
    drop(2);
    BZ_LABEL(sizes, 1);           // bsr getAFXsizes
    // Placed after the wait for cd_dat, which was given effect_ends, but before the wait for the
    // effects play started just above.
    BZ_CALL_PC(flowpc::getAFXsizes, wait_effects);
    BZ_LABEL(wait_effects, 1);    // bsr cd_wait
    BZ_CALL_PC(flowpc::cd_wait, count);
    BZ_LABEL(count, 5);           // bonus(game_context, mode, 20, mode)
    args(context(), cpu.d[5], {20, cpu.d[5]});
    BZ_CALL_PC(stagepc::bonus, counted);
    BZ_LABEL(counted, 4);         // fade plane B alone, or both planes after a bonus
    drop(2);
    alu_logic<16>(cpu.d[5]);
    // After a bonus the picture on display lies in shadow_buffer, which the cd_mul_bkg call below
    // is about to refill. The fade has to come first, or the new data would show up as a broken
    // picture.
    if (cc_ne()) goto fade_both;
    BZ_LABEL(fade_b, 2);
    cpu.d[0] = alu_logic<32>(1);
    goto fade_out;
    BZ_LABEL(fade_both, 1);
    cpu.d[0] = alu_logic<32>(2);
    BZ_LABEL(fade_out, 2);        // fade(d0, 2)
    cpu.d[1] = alu_logic<32>(2);
    BZ_CALL_PC(stagepc::fade, faded);
    BZ_LABEL(faded, 6);           // cd_mul_bkg(0, 0, +152, +140, 0)
    args(0, 0, {ctx_l(gc::palette_2), ctx_l(gc::shadow_buffer), 0});
    BZ_CALL_PC(flowpc::cd_mul_bkg, picture);
    BZ_LABEL(picture, 3);         // lea 12(a7),a7 ; tst.w d5 ; bne.s wait_picture
    drop(3);
    alu_logic<16>(cpu.d[5]);
    if (cc_ne()) goto wait_picture;
    BZ_LABEL(date_line, 3);       // loading_screen(2, record +0)
    // Only mode 0 gets the loading screen call. It is made between the background request and its
    // wait, so the work overlaps the read.
    args(2, sx16(guest_rw(record_of(cpu.d[4]) + pr::stage)));
    BZ_CALL_PC(stagepc::loading_screen, wait_picture);
    BZ_LABEL(wait_picture, 1);    // bsr cd_wait
    BZ_CALL_PC(flowpc::cd_wait, picture_in);
    BZ_LABEL(picture_in, 5);      // set_up_clut(+0, +94, +152)
    // This must come before the cd_clut call that follows: both pictures pass their colours
    // through palette_2, and the second load replaces the background's palette there.
    args(path(), ctx_l(gc::fct_b), {ctx_l(gc::palette_2)});
    BZ_CALL_PC(stagepc::set_up_clut, picture_clut);
    BZ_LABEL(picture_clut, 7);    // cd_clut(0, 3, +152, +108, 0)
    drop(1);
    args(0, 3, {ctx_l(gc::palette_2), ctx_l(gc::display_buffer_1), 0});
    BZ_CALL_PC(flowpc::cd_clut, anim_palette);
    BZ_LABEL(anim_palette, 6);    // dc_wrfi(+0, +94, 3, run-length)
    drop(3);
    args(path(), ctx_l(gc::fct_b), {3, dcw::run_length});
    BZ_CALL_PC(stagepc::dc_wrfi, picture_decoded);
    BZ_LABEL(picture_decoded, 4); // a0 = +140, the line skip when +106 is 0
    drop(2);
    cpu.a[0] = ctx_l(gc::shadow_buffer);
    alu_logic<16>(ctx_w(gc::display_mode));
    if (cc_ne()) goto picture_show;
    BZ_LINE_SKIP_(6, skip_b, skip_b_search, skip_b_length, skip_b_count, skip_b_test)
    BZ_LABEL(picture_show, 6);    // dc_wrli(+0, +102, 2, 7, display start at a0)
    show_at_a0(gc::lct_b);
    BZ_CALL_PC(stagepc::dc_wrli, picture_shown);
    BZ_LABEL(picture_shown, 2);   // lea 12(a7),a7 ; bsr cd_wait
    drop(3);
    BZ_CALL_PC(flowpc::cd_wait, frames);
    BZ_LABEL(frames, 4);          // a0 = +108, the line skip when +106 is 0
    // From here A0 carries the display start for plane A through three calls, up to show_at_a0.
    // Those routines must leave A0 alone, and new code put in between must not use it.
    cpu.a[0] = ctx_l(gc::display_buffer_1);
    alu_logic<16>(ctx_w(gc::display_mode));
    if (cc_ne()) goto frames_weight;
    // D6 is free to serve as the line counter because load_w_anim keeps its player in D4 and its
    // mode in D5.
    BZ_LINE_SKIP_(6, skip_a, skip_a_search, skip_a_length, skip_a_count, skip_a_test)
    BZ_LABEL(frames_weight, 5);   // dc_wrfi(+0, +90, 4, weight 0)
    // Plane A is given weight 0 before its colours, its coding and its start address change, so
    // the half-made state is not seen. The later unfade(2, 2) brings both planes up.
    args(path(), ctx_l(gc::fct_a), {4, 0xDB000000});
    BZ_CALL_PC(stagepc::dc_wrfi, frames_hidden);
    BZ_LABEL(frames_hidden, 6);   // set_up_clut(+0, +90, +152)
    drop(2);
    // palette_2 now holds the colours from the cd_clut of item 3, since the cd_wait before frames
    // has returned.
    args(path(), ctx_l(gc::fct_a), {ctx_l(gc::palette_2)});
    BZ_CALL_PC(stagepc::set_up_clut, frames_clut);
    BZ_LABEL(frames_clut, 6);     // dc_wrfi(+0, +90, 3, run-length)
    drop(1);
    args(path(), ctx_l(gc::fct_a), {3, dcw::run_length});
    BZ_CALL_PC(stagepc::dc_wrfi, frames_decoded);
    BZ_LABEL(frames_decoded, 7);  // dc_wrli(+0, +98, 2, 7, display start at a0)
    drop(2);
    show_at_a0(gc::lct_a);
    BZ_CALL_PC(stagepc::dc_wrli, frames_shown);
    BZ_LABEL(frames_shown, 6);    // cd_anim(0, 3, +108, 0, 0)
    drop(3);
    // Uses the same item number, 3, and the same buffer as the cd_clut call above. The display
    // start of plane A already points into that buffer.
    args(0, 3, {ctx_l(gc::display_buffer_1), 0, 0});
    BZ_CALL_PC(flowpc::cd_anim, animating);
    BZ_LABEL(animating, 3);       // lea 12(a7),a7 ; ds_dispatch_execute(3)
    drop(3);
    cpu.d[0] = alu_logic<32>(3);
    BZ_CALL_PC(stagepc::ds_dispatch_execute, anim_dispatched);
    BZ_LABEL(anim_dispatched, 3); // unfade(2, 2)
    args(2, 2);
    BZ_CALL_PC(stagepc::unfade, watch);
    // Two ways lead out: the busy byte reads 0, or either of the two low button bits is set. Both
    // go through ds_abort, so an animation that ends by itself is closed in the same way as a
    // skipped one.
    BZ_SKIPPABLE_WAIT_(stopped)
    BZ_LABEL(stopped, 3);         // fade(2, 2)
    // Both planes must be dark before the switch to plain coding, as the buffers on display still
    // hold run-length data that would be misread.
    args(2, 2);
    BZ_CALL_PC(stagepc::fade, plain_a);
    BZ_LABEL(plain_a, 5);         // dc_wrfi(+0, +90, 3, plain)
    args(path(), ctx_l(gc::fct_a), {3, dcw::plain});
    BZ_CALL_PC(stagepc::dc_wrfi, plain_b);
    BZ_LABEL(plain_b, 6);         // dc_wrfi(+0, +94, 3, plain)
    drop(2);
    args(path(), ctx_l(gc::fct_b), {3, dcw::plain});
    BZ_CALL_PC(stagepc::dc_wrfi, background_start);
    BZ_LABEL(background_start, 11); // dc_wrli(+0, +102, 2, 7, display start of +116)
    drop(2);
    // A plain picture has fixed lines of 384 bytes, so the 20-line skip is the constant 20 * 384 =
    // 7680 (0x1e00). For a buffer at 0x00d00000 the word is 0x40d00000, or 0x40d01e00 when
    // display_mode is 0. The start is set before cd_av_v fills picture_b, which the fade keeps out
    // of sight.
    args(path(), ctx_l(gc::lct_b), {2, 7, start_word(gc::picture_b, skips_lines())});
    BZ_CALL_PC(stagepc::dc_wrli, started);
    BZ_LABEL(started, 4);         // lea 12(a7),a7 ; cmpi.l #-1,d0 ; bne.s palette ; exit(errno)
    drop(3);
    // drop changes only A7, so D0 still holds what dc_wrli returned. The other dc_wrli calls in
    // this routine do not have their result tested.
    alu_cmp<32>(cpu.d[0], FAILED);
    if (cc_ne()) goto palette;
    BZ_LABEL(start_failed, 2);
    cpu.d[0] = errno_value();
    BZ_CALL_PC(stagepc::exit, palette);
    BZ_LABEL(palette, 10);        // cd_clut(1, 8 S + 1 + p, +152, +108, 0)
    // Adds 1 plus the player number, so players 0 and 1 get different items of the same group. It
    // reuses palette_2 and display_buffer_1, which the animation no longer needs after the abort
    // and the fade.
    args(1, 8 * group_of(cpu.d[4]) + 1 + cpu.d[4], {ctx_l(gc::palette_2), ctx_l(gc::display_buffer_1), 0});
    BZ_CALL_PC(flowpc::cd_clut, wait_palette);
    BZ_LABEL(wait_palette, 2);    // lea 12(a7),a7 ; bsr cd_wait
    drop(3);
    BZ_CALL_PC(flowpc::cd_wait, background);
    BZ_LABEL(background, 10);     // cd_av_v(1, 8 S + 3, +156, +116, +144)
    args(1, 8 * group_of(cpu.d[4]) + 3,
         {ctx_l(gc::clut_rgb), ctx_l(gc::picture_b), ctx_l(gc::door_pictures)});
    BZ_CALL_PC(flowpc::cd_av_v, wait_background);
    BZ_LABEL(wait_background, 2); // lea 12(a7),a7 ; bsr cd_wait
    drop(3);
    BZ_CALL_PC(flowpc::cd_wait, clut);
    BZ_LABEL(clut, 5);            // set_up_clut(+0, +94, +156)
    args(path(), ctx_l(gc::fct_b), {ctx_l(gc::clut_rgb)});
    BZ_CALL_PC(stagepc::set_up_clut, done);
    BZ_LABEL(done, 3);            // addq.l #4,a7 ; movem ; rts
    drop(1);
    bz::movem_pop(ANIM_SAVES);
    BZ_RTS();
}

// in_stage_anim: D0.b = restore flag. D4 = the flag, D5 the line count, A2 = game_context.
#define IN_STAGE_ANIM_LABELS(X) \
    X(start, 0x1087a0) X(faded, 0x1087b0) X(backgrounds, 0x1087c0) X(backgrounds_in, 0x1087d0) \
    X(backgrounds_clut, 0x1087e0) X(anim_palette, 0x1087f0) X(b_decoded, 0x108800) X(skip_b, 0x108810) \
    X(skip_b_search, 0x108820) X(skip_b_length, 0x108830) X(skip_b_count, 0x108840) X(skip_b_test, 0x108850) \
    X(b_show, 0x108860) X(b_shown, 0x108870) X(frames, 0x108880) X(skip_a, 0x108890) \
    X(skip_a_search, 0x1088a0) X(skip_a_length, 0x1088b0) X(skip_a_count, 0x1088c0) X(skip_a_test, 0x1088d0) \
    X(a_clut, 0x1088e0) X(a_clut_in, 0x1088f0) X(a_decoded, 0x108900) X(a_shown, 0x108910) \
    X(animating, 0x108920) X(anim_dispatched, 0x108930) X(watch, 0x108940) X(watched, 0x108950) \
    X(watch_buttons, 0x108960) X(watch_poll, 0x108970) X(watch_polled, 0x108980) X(watch_end, 0x108990) \
    X(abort, 0x1089a0) X(aborted, 0x1089b0) X(stopped, 0x1089c0) X(restore_test, 0x1089d0) \
    X(background, 0x1089e0) X(wait_background, 0x1089f0) X(extra_test, 0x108a00) X(extra_late, 0x108a10) \
    X(extra, 0x108a20) X(extra_playing, 0x108a30) X(b_clut, 0x108a40) X(plain_a, 0x108a50) \
    X(plain_b, 0x108a60) X(background_start, 0x108a70) X(started, 0x108a80) X(start_failed, 0x108a90) \
    X(clear_1, 0x108aa0) X(clear_2, 0x108ab0) X(cleared, 0x108ac0) X(stage_clut, 0x108ad0) \
    X(doors, 0x108ae0) X(music, 0x108af0) X(music_wait, 0x108b00) X(music_poll, 0x108b10) \
    X(music_polled, 0x108b20) X(arm, 0x108b30) X(masked, 0x108b40) X(armed, 0x108b50) \
    X(unmasked, 0x108b60) X(out, 0x108b70)
// Plays the animation in borrowed buffers: door_pictures for the background and display_buffer_2
// for the frames. With the flag at 0 it returns right after the last fade, with run-length coding
// and the animation's start addresses still set and those buffers still overwritten. With the flag
// set it reloads the stage and restarts play.
BZ_ROUTINE(in_stage_anim, "in_stage_anim", IN_STAGE_ANIM_LABELS) {
    BZ_ENTRY(IN_STAGE_ANIM_LABELS);
    BZ_LABEL(start, 6);           // movem ; d4 = flag ; fade(2, 2)
    bz::movem_push(IN_STAGE_SAVES);
    cpu.a[2] = context();
    // The whole long is kept, but only its low byte is tested later. D4 has to last through the
    // entire animation.
    cpu.d[4] = alu_logic<32>(cpu.d[0]);
    args(2, 2);
    BZ_CALL_PC(stagepc::fade, faded);
    BZ_LABEL(faded, 6);           // cd_mul_bkg(0, 11, +152, +144, 0)
    args(0, 11, {ctx_l(gc::palette_2), ctx_l(gc::door_pictures), 0});
    BZ_CALL_PC(flowpc::cd_mul_bkg, backgrounds);
    BZ_LABEL(backgrounds, 2);     // lea 12(a7),a7 ; bsr cd_wait
    drop(3);
    BZ_CALL_PC(flowpc::cd_wait, backgrounds_in);
    BZ_LABEL(backgrounds_in, 5);  // set_up_clut(+0, +94, +152)
    // As in load_w_anim, the background's colours are taken out of palette_2 before the cd_clut
    // for item 14 loads the animation's colours into it.
    args(path(), ctx_l(gc::fct_b), {ctx_l(gc::palette_2)});
    BZ_CALL_PC(stagepc::set_up_clut, backgrounds_clut);
    BZ_LABEL(backgrounds_clut, 7); // cd_clut(0, 14, +152, +112, 0)
    drop(1);
    args(0, 14, {ctx_l(gc::palette_2), ctx_l(gc::display_buffer_2), 0});
    BZ_CALL_PC(flowpc::cd_clut, anim_palette);
    BZ_LABEL(anim_palette, 6);    // dc_wrfi(+0, +94, 3, run-length)
    drop(3);
    args(path(), ctx_l(gc::fct_b), {3, dcw::run_length});
    BZ_CALL_PC(stagepc::dc_wrfi, b_decoded);
    BZ_LABEL(b_decoded, 4);       // a0 = +144, the line skip when +106 is 0
    drop(2);
    cpu.a[0] = ctx_l(gc::door_pictures);
    alu_logic<16>(ctx_w(gc::display_mode));
    if (cc_ne()) goto b_show;
    BZ_LINE_SKIP_(5, skip_b, skip_b_search, skip_b_length, skip_b_count, skip_b_test)
    BZ_LABEL(b_show, 6);          // dc_wrli(+0, +102, 2, 7, display start at a0)
    show_at_a0(gc::lct_b);
    BZ_CALL_PC(stagepc::dc_wrli, b_shown);
    BZ_LABEL(b_shown, 2);         // lea 12(a7),a7 ; bsr cd_wait
    drop(3);
    BZ_CALL_PC(flowpc::cd_wait, frames);
    BZ_LABEL(frames, 4);          // a0 = +112, the line skip when +106 is 0
    // A0 must survive set_up_clut and dc_wrfi until show_at_a0 uses it for plane A.
    cpu.a[0] = ctx_l(gc::display_buffer_2);
    alu_logic<16>(ctx_w(gc::display_mode));
    if (cc_ne()) goto a_clut;
    BZ_LINE_SKIP_(5, skip_a, skip_a_search, skip_a_length, skip_a_count, skip_a_test)
    BZ_LABEL(a_clut, 5);          // set_up_clut(+0, +90, +152): the animation's palette
    args(path(), ctx_l(gc::fct_a), {ctx_l(gc::palette_2)});
    BZ_CALL_PC(stagepc::set_up_clut, a_clut_in);
    BZ_LABEL(a_clut_in, 6);       // dc_wrfi(+0, +90, 3, run-length)
    drop(1);
    args(path(), ctx_l(gc::fct_a), {3, dcw::run_length});
    BZ_CALL_PC(stagepc::dc_wrfi, a_decoded);
    BZ_LABEL(a_decoded, 7);       // dc_wrli(+0, +98, 2, 7, display start at a0)
    drop(2);
    show_at_a0(gc::lct_a);
    BZ_CALL_PC(stagepc::dc_wrli, a_shown);
    BZ_LABEL(a_shown, 6);         // cd_anim(0, 14, +112, 0, 0)
    drop(3);
    args(0, 14, {ctx_l(gc::display_buffer_2), 0, 0});
    BZ_CALL_PC(flowpc::cd_anim, animating);
    BZ_LABEL(animating, 3);       // ds_dispatch_execute(3)
    drop(3);
    cpu.d[0] = alu_logic<32>(3);
    BZ_CALL_PC(stagepc::ds_dispatch_execute, anim_dispatched);
    BZ_LABEL(anim_dispatched, 3); // unfade(2, 2)
    args(2, 2);
    BZ_CALL_PC(stagepc::unfade, watch);
    // The same wait as in load_w_anim. No stacked arguments may be pending here, because the loop
    // drops exactly the two longs that it pushes itself for pt_coord.
    BZ_SKIPPABLE_WAIT_(stopped)
    BZ_LABEL(stopped, 3);         // fade(2, 2)
    args(2, 2);
    BZ_CALL_PC(stagepc::fade, restore_test);
    BZ_LABEL(restore_test, 2);    // tst.b d4 ; beq out: the animation alone
    alu_logic<8>(cpu.d[4]);
    if (cc_eq()) goto out;
    BZ_LABEL(background, 10);     // cd_av_v(1, 8 S + 3, +156, +116, +144)
    // Needed because the animation's background was loaded over door_pictures. The group is taken
    // from the current player's record; for S = 2 the item is 8 * 2 + 3 = 19, the one load_w_anim
    // uses.
    args(1, 8 * group_of(ctx_w(gc::current_player)) + 3,
         {ctx_l(gc::clut_rgb), ctx_l(gc::picture_b), ctx_l(gc::door_pictures)});
    BZ_CALL_PC(flowpc::cd_av_v, wait_background);
    BZ_LABEL(wait_background, 2);
    drop(3);
    BZ_CALL_PC(flowpc::cd_wait, extra_test);
    BZ_LABEL(extra_test, 3);      // stage 7 with +2094 0: the extra play
    // The test is for stage 7 exactly, whereas load_stage tests for 7 and above. Stage 8 therefore
    // goes straight to b_clut.
    alu_cmp<16>(guest_rw(current_record() + pr::stage), 7);
    if (cc_ne()) goto b_clut;
    BZ_LABEL(extra_late, 3);
    alu_logic<16>(guest_rw(cpu.a[2] + gc::top_exit_armed));
    if (cc_ne()) goto b_clut;
    BZ_LABEL(extra, 9);           // cd_play(1, 0x100, 8 S + 5, +116, 0, 0)
    // Both this call and cd_av_v are given picture_b, so the cd_wait before extra_test keeps the
    // two requests in order. For S = 2 the item is 21.
    args(1, 0x100, {8 * group_of(ctx_w(gc::current_player)) + 5, ctx_l(gc::picture_b), 0, 0});
    BZ_CALL_PC(flowpc::cd_play, extra_playing);
    BZ_LABEL(extra_playing, 2);
    drop(4);
    BZ_CALL_PC(flowpc::cd_wait, b_clut);
    BZ_LABEL(b_clut, 5);          // set_up_clut(+0, +94, +156)
    args(path(), ctx_l(gc::fct_b), {ctx_l(gc::clut_rgb)});
    BZ_CALL_PC(stagepc::set_up_clut, plain_a);
    BZ_LABEL(plain_a, 6);         // dc_wrfi(+0, +90, 3, plain)
    drop(1);
    // Coding goes back to plain only now, with both planes faded and the stage's data loaded.
    args(path(), ctx_l(gc::fct_a), {3, dcw::plain});
    BZ_CALL_PC(stagepc::dc_wrfi, plain_b);
    BZ_LABEL(plain_b, 6);         // dc_wrfi(+0, +94, 3, plain)
    drop(2);
    args(path(), ctx_l(gc::fct_b), {3, dcw::plain});
    BZ_CALL_PC(stagepc::dc_wrfi, background_start);
    BZ_LABEL(background_start, 11); // dc_wrli(+0, +102, 2, 7, display start of +116)
    drop(2);
    args(path(), ctx_l(gc::lct_b), {2, 7, start_word(gc::picture_b, skips_lines())});
    BZ_CALL_PC(stagepc::dc_wrli, started);
    BZ_LABEL(started, 4);         // -1: exit(errno)
    drop(3);
    alu_cmp<32>(cpu.d[0], FAILED);
    if (cc_ne()) goto clear_1;
    BZ_LABEL(start_failed, 2);
    cpu.d[0] = errno_value();
    BZ_CALL_PC(stagepc::exit, clear_1);
    BZ_LABEL(clear_1, 5);         // memset(+108, 0, 0x1a400)
    // The size 0x1a400 is 107520 bytes, or 280 lines of 384. Clearing both buffers removes the
    // frames left in display_buffer_2, which plane A would otherwise read as plain pixels.
    args(ctx_l(gc::display_buffer_1), 0, {gc::display_buffer_bytes});
    BZ_CALL_PC(stagepc::memset, clear_2);
    BZ_LABEL(clear_2, 6);         // memset(+112, 0, 0x1a400)
    drop(1);
    args(ctx_l(gc::display_buffer_2), 0, {gc::display_buffer_bytes});
    BZ_CALL_PC(stagepc::memset, cleared);
    BZ_LABEL(cleared, 6);         // set_up_clut(+0, +90, game_context + 160)
    drop(1);
    // The palette lies inside the context, so its address is passed, unlike clut_rgb and
    // palette_2, whose addresses are read from the context. This replaces the animation's colours
    // on plane A.
    args(path(), ctx_l(gc::fct_a), {cpu.a[2] + gc::palette});
    BZ_CALL_PC(stagepc::set_up_clut, stage_clut);
    BZ_LABEL(stage_clut, 6);      // +1324 = the stage time ; init_doors(game_context)
    drop(1);
    // The time is refilled from the stage layout, so a restored stage starts with its full time
    // and not with what was left before the animation.
    guest_wl(cpu.a[2] + gc::time_left, guest_rl(ctx_l(gc::stage_layout) + sl::time));
    cpu.d[0] = cpu.a[2];
    BZ_CALL_PC(stagepc::init_doors, doors);
    BZ_LABEL(doors, 6);           // cd_smap(0, +86, the sound map's buffer, 0, 0)
    // The music is requested before the unfade, and play is held at music_wait until the sound-map
    // start byte is clear.
    args(0, ctx_l(gc::music_item), {sound_map_buffer(), 0, 0});
    BZ_CALL_PC(flowpc::cd_smap, music);
    BZ_LABEL(music, 4);           // unfade(2, 2)
    drop(3);
    args(2, 2);
    BZ_CALL_PC(stagepc::unfade, music_wait);
    // The loop ends only when the byte becomes 0. Each turn calls ds_dispatch_execute(3) so that
    // deferred work can run while it waits.
    BZ_MUSIC_WAIT_(arm)
    BZ_LABEL(arm, 2);             // sigmask(1)
    // Signals are held from here until the sigmask(0) in the next step, so the field signal cannot
    // be handled before dc_ssig has returned and its stacked long is dropped. The two calls must
    // stay paired.
    cpu.d[0] = alu_logic<32>(1);
    BZ_CALL_PC(stagepc::sigmask, masked);
    BZ_ARM_PLAYER_SIGNAL_(unmasked)
    BZ_LABEL(unmasked, 2);        // +2098 = 1
    // Written last, once the data, the doors, the music and the signal are all set up. The path
    // with the flag at 0 skips this and leaves pause_state as it was.
    guest_ww(cpu.a[2] + gc::pause_state, 1);
    BZ_LABEL(out, 2);             // movem ; rts
    // Both paths arrive here with no stacked arguments left, which the pop depends on.
    bz::movem_pop(IN_STAGE_SAVES);
    BZ_RTS();
}

#undef BZ_LINE_SKIP_

}  // namespace game
