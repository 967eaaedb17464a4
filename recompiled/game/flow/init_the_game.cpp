// init_the_game: the stage start. The set-up (buffers, room, object handlers, player
// object), the title screen with its gestures, the save screens, the stage-select menu,
// the level steps, and the start of play that arms the player routine's display signal.
// Everything that lives across a call or a loop is in the frame's locals or in D4-D7/A2-A4.
#include "recompiled/game/flow/stage.h"
#include "runtime/log.h"

namespace game {

using namespace stage;

namespace {
// Bit n stands for register n with D0 at bit 0 and A0 at bit 8, so the mask leaves out only D3 of
// the data registers and covers twelve registers, 48 bytes. A change to this set must be checked
// against RESUME, which is an offset into the pushed block.
constexpr uint16_t SAVES = 0x1ff7;  // D0-D2/D4-D7/A0-A4
// The handler table fills the low end of the frame: it starts at A5-278 and its 64 longs take 256
// bytes, so it ends at A5-22, exactly where LEVEL_INDEX lies. Another local or a larger table
// means moving the offsets and this size together.
constexpr uint32_t LOCALS = 278;
// The frame: resume is the low word of the saved D1; the locals below A5.
constexpr uint32_t RESUME = 10;
// The offsets are unsigned on purpose: A5 + -4u wraps round to A5-4. The two at the top are longs,
// the ones from BLINK_COUNT to LEVEL_INDEX are words. BLINK_COUNT has two uses, the ticks still to
// sleep on the title screen and the blink phase in the menu, so the menu clears it before its
// loop.
constexpr uint32_t IDLE_DEADLINE = -4u, TICK_MARK = -8u, BLINK_COUNT = -10u, MENU_CHOICE = -12u,
                   MENU_LAST_LEVEL = -14u, MENU_LAST_STAGE = -16u, LEVEL_CASE = -18u, LEVEL_FLAGS = -20u,
                   LEVEL_INDEX = -22u, HANDLER_BY_ID = -278u;
// Ids 0 to 63 have an entry. Without the bound, id 64 would land at A5-22 and its long would
// overwrite LEVEL_INDEX and LEVEL_FLAGS.
constexpr uint32_t HANDLER_IDS = 64;
// FAILED is -1 as a long. It is compared with D0 after the calls that are checked, and it also
// serves as the plain argument -1 for player_clut_change.
constexpr uint32_t FAILED = 0xffffffff, IDLE_TICKS = 90000;
// The title screen puts the pointer here on each pass, so the distance from this point is the
// movement made in one pass. The push limits 230, 238, 379 and 387 are this point plus or minus 4
// and must move with it.
constexpr int32_t CENTRE_X = 383, CENTRE_Y = 234;
// Used for both x and y. The menu's limits 10 and 90 are 40 to either side of it, so a step takes
// a movement of 41 or more.
constexpr uint32_t MENU_CENTRE = 50;
constexpr uint32_t MENU_FILE = 0x107bba, MENU_MAP = 0x107bc4, PASS_TABLE = 0x107a3c;

// This helper and the ones below read through A2, so they work only after start has moved the game
// context from D0 into A2, and only while A2 keeps it.
uint32_t path() { return guest_rl(cpu.a[2] + gc::video_path); }
uint32_t fct_a() { return guest_rl(cpu.a[2] + gc::fct_a); }
uint32_t fct_b() { return guest_rl(cpu.a[2] + gc::fct_b); }
uint32_t lct_a() { return guest_rl(cpu.a[2] + gc::lct_a); }
uint32_t lct_b() { return guest_rl(cpu.a[2] + gc::lct_b); }
// The low word alone is the index, since the counters and ids are kept with word operations and
// the upper half of the register may hold anything. Id 43 gives A5 - 278 + 172, that is A5-106.
// The range is not checked here: callers test against HANDLER_IDS first or pass a constant.
uint32_t handler_entry(uint32_t id) { return cpu.a[5] + HANDLER_BY_ID + 4 * (id & 0xffff); }
// The block pointer is read anew on each call and the index is cut to its low word, so a caller
// needs to keep nothing but the counter in D4 while a handler runs.
uint32_t eegg_record(uint32_t i) {
    return guest_rl(cpu.a[2] + gc::eegg_block) + eegg_block::records + eegg::size * (i & 0xffff);
}
// Stage data whose ids break the rules: logged once a set-up (bit 0 of D5).
void stage_data_fault(const char* what, uint32_t id) {
    // D5 bit 0 is the latch and restart clears it. The first fault of a set-up is logged and later
    // ones pass silently, so one log line can stand for several bad ids.
    if (cpu.d[5] & 1) return;
    cpu.d[5] |= 1;
    log_msg(1, "init_the_game: the stage data give %s %u, outside 0..63 or not defined: left without a handler",
            what, unsigned(id & 0xffff));
}
// What pt_coord read.
uint8_t buttons() { return guest_rb(cpu.a[2] + gc::pointer_buttons + 3); }
// Signed, because the gesture tests compare with limits on both sides and a coordinate may be
// below zero. The value is the one left by the latest pt_coord, so it stays the same through all
// the tests of a pass.
int32_t sx() { return int32_t(guest_rl(cpu.a[2] + gc::pointer_x)); }
int32_t sy() { return int32_t(guest_rl(cpu.a[2] + gc::pointer_y)); }
// Bit 3 of record +23 blocks the push gestures.
bool gestures_free() { return !(guest_rb(current_record() + pr::flags) & 8); }
// The comparison is signed and strict: at the very tick of the deadline the screen still counts as
// in use, one tick later it is idle.
bool idle_passed() { return int32_t(guest_rl(cpu.a[5] + IDLE_DEADLINE)) < int32_t(ticks()); }
// The sign matters: a step back from 1 passes through 0, and the test against 1 must see any value
// below it as smaller.
int16_t choice() { return int16_t(guest_rw(cpu.a[5] + MENU_CHOICE)); }
// Sign-extended to 32 bits, so the arithmetic on the level index and the comparisons with 7 work
// on a plain signed number.
int32_t stage_no() { return int16_t(guest_rw(current_record() + pr::stage)); }
// Left as an unsigned word: it is only added to a row start, and the sum is cut to 16 bits when it
// is stored.
uint16_t level_no() { return guest_rw(current_record() + pr::stage_in_level); }
// dc_wrfi(path, FCT A, 21 + n, the colour load of entry n) for the entry under the cursor.
void set_entry(uint32_t colour) {
    // The colour register follows the menu choice at the moment of the call, so a step has to
    // repaint the old entry before it changes MENU_CHOICE. For choice 1 and colour 0xFF0000 the
    // result is index 22 and the word 0x81FF0000, the same pair that menu_red writes out by hand.
    uint32_t n = sx16(guest_rw(cpu.a[5] + MENU_CHOICE));
    args(path(), fct_a(), {21 + n, 0x80000000 | ((n & 0x3f) << 24) | colour});
}
// cd_smap(0, +86, the sound map's buffer, 0, 0).
void music() {
    // Two values go in registers and three on the stack, so whoever calls cd_smap after this has
    // to drop three longs.
    args(0, guest_rl(cpu.a[2] + gc::music_item), {guest_rl(guest_rl(cpu.a[2] + gc::sound_map) + 10), 0, 0});
}
}  // namespace

// Each call in the routine names the label at which it goes on, and that label has to be in this
// list. Since control comes back in at a label, a C++ variable cannot carry a value over a call.
// The labels music_wait, music_poll, music_polled, masked and armed have no BZ_LABEL line below:
// the two macros near the end supply them.
#define INIT_THE_GAME_LABELS(X) \
    X(start, 0x106ada) X(restart, 0x106ae8) X(panels_skip, 0x106af4) X(panels_0, 0x106b00) \
    X(panels, 0x106b0c) X(layout, 0x106b18) X(layout_seed, 0x106b24) X(floor_map_done, 0x106b30) \
    X(doors_done, 0x106b3c) X(elevators_done, 0x106b48) X(clear_entry, 0x106b54) X(ids, 0x106b60) \
    X(ids_from, 0x106b6c) X(id_entry, 0x106b78) X(id_bind, 0x106b84) X(id_next, 0x106b90) \
    X(id_test, 0x106b9c) X(bind, 0x106ba8) X(bind_record, 0x106bb4) X(bind_outside, 0x106bc0) \
    X(bind_known, 0x106bcc) X(bind_store, 0x106bd8) X(bind_test, 0x106be4) X(eggs, 0x106bf0) \
    X(egg, 0x106bfc) X(egg_call, 0x106c08) X(egg_next, 0x106c14) X(egg_test, 0x106c20) \
    X(handlers, 0x106c2c) X(handler_43, 0x106c38) X(handler_4, 0x106c44) X(handler_7, 0x106c50) \
    X(star, 0x106c5c) X(star_next, 0x106c68) X(star_test, 0x106c74) X(fireballs, 0x106c80) \
    X(fireball, 0x106c8c) X(fireball_next, 0x106c98) X(fireball_test, 0x106ca4) X(player, 0x106cb0) \
    X(player_cleared, 0x106cbc) X(player_reader, 0x106cc8) X(player_routine, 0x106cd4) X(player_started, 0x106ce0) \
    X(set_up_done, 0x106cec) X(title, 0x106d3c) X(title_faded, 0x106d4a) X(title_clut, 0x106d58) \
    X(title_started, 0x106d66) X(title_exit, 0x106d74) X(title_shown, 0x106d82) X(release, 0x106d90) \
    X(release_read, 0x106d9e) X(release_seen, 0x106dac) X(release_test, 0x106dba) X(title_idle, 0x106dc8) \
    X(title_loop, 0x106de6) X(title_centre, 0x106dea) X(title_centred, 0x106dee) X(title_centre_exit, 0x106df2) \
    X(sleep, 0x106df6) X(sleep_call, 0x106dfa) X(slept, 0x106dfe) X(sleep_test, 0x106e02) \
    X(title_read, 0x106e06) X(push_down, 0x106e0a) X(down_button, 0x106e0e) X(down_free, 0x106e12) \
    X(push_up, 0x106e16) X(up_button, 0x106e1a) X(up_free, 0x106e1e) X(push_right, 0x106e22) \
    X(right_button, 0x106e26) X(right_free, 0x106e2a) X(push_left, 0x106e2e) X(left_button, 0x106e32) \
    X(left_free, 0x106e36) X(button_1, 0x106e3a) X(start_flag, 0x106e3e) X(moved, 0x106e42) \
    X(moved_y, 0x106e46) X(moved_buttons, 0x106e4a) X(awake, 0x106e4e) X(title_weight, 0x106e52) \
    X(title_dim, 0x106e56) X(title_full, 0x106e5a) X(title_weigh, 0x106e5e) X(title_pass, 0x106e62) \
    X(save_screens, 0x106e68) X(save_faded, 0x106e78) X(save_clut, 0x106e88) X(saved_2, 0x106e98) \
    X(saved_1, 0x106ea8) X(save_out, 0x106eb8) X(save_plain_a, 0x106ec8) X(save_plain_b, 0x106ed8) \
    X(save_started, 0x106ee8) X(save_decide, 0x106ef8) X(save_second, 0x106f08) X(save_player_0, 0x106f18) \
    X(save_open, 0x106f28) X(save_opened, 0x106f38) X(save_reload, 0x106f48) X(save_lives, 0x106f58) \
    X(save_min, 0x106f68) X(save_min_done, 0x106f78) X(save_end, 0x106f88) X(save_exit, 0x106f98) \
    X(menu, 0x106fb2) X(menu_opened, 0x106fc2) X(menu_linked, 0x106fd2) X(menu_top_level, 0x106fe2) \
    X(menu_level_0, 0x106ff2) X(menu_fade, 0x107002) X(menu_faded, 0x107012) X(menu_coded, 0x107022) \
    X(menu_plain, 0x107032) X(menu_started, 0x107042) X(menu_start_exit, 0x107052) X(menu_picture, 0x107062) \
    X(menu_playing, 0x107072) X(menu_played, 0x107082) X(menu_palette, 0x107092) X(menu_palette_in, 0x1070a2) \
    X(menu_clut, 0x1070b2) X(menu_centred, 0x1070c2) X(menu_centre_exit, 0x1070d2) X(menu_cursor, 0x1070e2) \
    X(menu_red, 0x1070f2) X(menu_entry_1, 0x107102) X(menu_sound, 0x107112) X(menu_shown, 0x107122) \
    X(menu_transparent, 0x107132) X(menu_weighted, 0x107142) X(menu_idle_set, 0x107152) X(menu_loop, 0x107174) \
    X(menu_read, 0x107186) X(menu_read_y, 0x107198) X(menu_read_x10, 0x1071aa) X(menu_read_y10, 0x1071bc) \
    X(menu_back, 0x1071ce) X(menu_back_left, 0x1071e0) X(menu_back_1, 0x1071f2) X(menu_back_6, 0x107204) \
    X(menu_back_5, 0x107216) X(menu_forward, 0x107228) X(menu_forward_left, 0x10723a) X(menu_forward_6, 0x10724c) \
    X(menu_forward_up, 0x10725e) X(menu_forward_top, 0x107270) X(menu_blink, 0x107282) X(menu_blinked, 0x107294) \
    X(menu_blink_off, 0x1072a6) X(menu_blink_white, 0x1072b8) X(menu_blink_reset, 0x1072ca) X(menu_stepped, 0x1072dc) \
    X(menu_lit, 0x1072ee) X(menu_recentred, 0x107300) X(menu_recentre_exit, 0x107312) X(menu_awake, 0x107324) \
    X(menu_awake_weight, 0x107336) X(menu_awake_a, 0x107348) X(menu_awake_b, 0x10735a) X(menu_tick, 0x10736c) \
    X(menu_tick_test, 0x10737e) X(menu_tick_over, 0x107390) X(menu_tick_read, 0x1073a2) X(menu_tick_seen, 0x1073b4) \
    X(menu_idle, 0x1073c6) X(menu_dim, 0x1073d8) X(menu_dim_a, 0x1073ea) X(menu_dim_b, 0x1073fc) \
    X(menu_buttons, 0x10740e) X(choice, 0x107426) X(choice_left, 0x10743a) X(choice_top, 0x10744e) \
    X(choice_other, 0x107462) X(choice_close, 0x107476) X(choice_closed, 0x10748a) X(choice_fade, 0x10749e) \
    X(choice_faded, 0x1074b2) X(choice_coded, 0x1074c6) X(choice_transparent, 0x1074da) X(choice_opened, 0x1074ee) \
    X(choice_loaded, 0x107502) X(forward, 0x107524) X(forward_top, 0x10753a) X(forward_level, 0x107550) \
    X(forward_late, 0x107566) X(forward_within, 0x10757c) X(forward_fade, 0x107592) X(forward_faded, 0x1075a8) \
    X(forward_clamp, 0x1075be) X(forward_stage, 0x1075d4) X(forward_next, 0x1075ea) X(forward_open, 0x107600) \
    X(forward_opened, 0x107616) X(forward_anim, 0x10762c) X(back, 0x107658) X(back_fade, 0x107666) \
    X(back_level_faded, 0x107674) X(back_stage, 0x107682) X(back_over_6, 0x107690) X(back_first_test, 0x10769e) \
    X(back_first, 0x1076ac) X(back_previous, 0x1076ba) X(back_faded, 0x1076c8) X(back_opened, 0x1076d6) \
    X(back_anim, 0x1076e4) X(finish, 0x107706) X(finish_clear, 0x10772e) X(reload, 0x107756) \
    X(reload_call, 0x10777e) X(reloaded, 0x1077a6) X(start_gesture, 0x1077d6) X(start_music, 0x1077e8) \
    X(start_order, 0x1077fa) X(start_cleared_1, 0x10780c) X(start_cleared_2, 0x10781e) X(start_clut, 0x107830) \
    X(start_shown, 0x107842) X(hat_level, 0x107854) X(hat_stage_1, 0x107866) X(hat_stage_2, 0x107878) \
    X(start_hat, 0x10788a) X(common, 0x1078aa) X(common_music, 0x1078b6) X(common_music_on, 0x1078c2) \
    X(common_late, 0x1078ce) X(common_late_1, 0x1078da) X(common_early, 0x1078e6) X(level, 0x1078f2) \
    X(level_early, 0x1078fe) X(level_7, 0x10790a) X(level_7_late, 0x107916) X(level_7_50, 0x107922) \
    X(level_7_early, 0x10792e) X(level_late, 0x10793a) X(level_late_70, 0x107946) X(level_late_early, 0x107952) \
    X(level_flags, 0x10795e) X(level_case, 0x10796a) X(level_switch, 0x107976) X(pass_plain, 0x10799e) \
    X(pass_sfb_flags, 0x1079a6) X(pass_sfb, 0x1079aa) X(pass_sfb_done, 0x1079ae) X(pass_jump_done, 0x1079b2) \
    X(pass_room_done, 0x1079b6) X(pass_jump_flags, 0x1079c2) X(pass_jf_sfb, 0x1079cc) X(pass_jf_jump, 0x1079d6) \
    X(pass_jf_room, 0x1079e0) X(pass_room_flags, 0x1079ee) X(pass_rf_sfb, 0x107a00) X(pass_rf_jump, 0x107a12) \
    X(pass_rf_room, 0x107a24) X(played_pass, 0x107a46) X(scored, 0x107a50) X(counters_shown, 0x107a5a) \
    X(counters_frame, 0x107a64) X(special, 0x107a6e) X(special_done, 0x107a78) X(dispatched, 0x107a82) \
    X(released_1, 0x107a8c) X(music_wait, 0x107a96) X(music_poll, 0x107aa0) X(music_polled, 0x107aaa) \
    X(music_on, 0x107ab4) X(ordered, 0x107abe) X(masked, 0x107ac8) X(armed, 0x107ad2) \
    X(unmasked, 0x107adc) X(done, 0x107ae6)
// On entry D0 is the game context and the low word of D1 the resume flag. With the flag zero, the
// routine stays on the title screen, and each step, save or menu choice runs the whole set-up
// again through restart until button 1 starts play. With the flag set, it goes from the set-up
// straight to common. It returns 0, and its other way out is exit.
BZ_ROUTINE(init_the_game, "init_the_game", INIT_THE_GAME_LABELS) {
    BZ_ENTRY(INIT_THE_GAME_LABELS);
    BZ_LABEL(start, 3);           // movem d0-d2/d4-d7/a0-a4 ; link a5,#-278 ; movea.l d0,a2
    // The push has to come before link. That puts the caller's A5 at A5+0, the saved D0 at A5+4
    // and the saved D1 at A5+8, which makes A5+10 the low word of D1 that RESUME reads.
    bz::movem_push(SAVES);
    bz::link(5, -int32_t(LOCALS));
    // A2 holds the game context from here to the end, and the helpers above and the later code all
    // depend on it.
    cpu.a[2] = cpu.d[0];
    BZ_LABEL(restart, 6);         // the stack back to the locals ; the drawing buffer 20 lines in
    // Title, save and menu paths jump back here from many places. Setting A7 from A5 gives each
    // round the same stack depth, whatever the path before it left there.
    cpu.a[7] = cpu.a[5] - LOCALS;
    cpu.d[5] = alu_logic<32>(0);  // no stage-data fault logged in this set-up yet
    guest_wl(cpu.a[2] + gc::drawing_buffer, guest_rl(cpu.a[2] + gc::picture_b) + dcw::skip_bytes);
    alu_logic<16>(guest_rw(cpu.a[2] + gc::display_mode));
    // Display mode 0 shows the buffers from their start, any other mode leaves out the first
    // lines. The drawing buffer above is moved in both cases, only the panels depend on the mode.
    if (cc_eq()) goto panels_0;
    BZ_LABEL(panels_skip, 2);     // the panels 7680 bytes into their display buffers
    cpu.d[0] = alu_logic<32>(dcw::skip_bytes);
    goto panels;
    BZ_LABEL(panels_0, 1);
    cpu.d[0] = alu_logic<32>(0);
    BZ_LABEL(panels, 6);
    guest_wl(cpu.a[2] + gc::panel_1, guest_rl(cpu.a[2] + gc::display_buffer_1) + cpu.d[0]);
    guest_wl(cpu.a[2] + gc::panel_2, guest_rl(cpu.a[2] + gc::display_buffer_2) + cpu.d[0]);
    BZ_LABEL(layout, 3);          // the stage time, the phase
    cpu.a[0] = guest_rl(cpu.a[2] + gc::stage_layout);
    guest_wl(cpu.a[2] + gc::time_left, guest_rl(cpu.a[0] + sl::time));
    // The phase stays at 0xffff through the set-up and the title screen as far as this routine is
    // concerned. It is set to 0 at counters_frame, just before play is armed.
    guest_ww(cpu.a[2] + gc::game_phase, 0xffff);
    BZ_LABEL(layout_seed, 3);     // the seed and the generator's state ; bsr init_floor_map
    cpu.a[0] = guest_rl(cpu.a[2] + gc::stage_layout);
    // Both fields get the same seed from the layout, and this happens on every restart, so a stage
    // loaded again begins with the same generator state as the first time.
    guest_wl(cpu.a[2] + gc::cycle_seed, guest_rl(cpu.a[0] + sl::seed));
    guest_wl(cpu.a[2] + gc::rnd_state, guest_rl(cpu.a[0] + sl::seed));
    BZ_CALL_PC(stagepc::init_floor_map, floor_map_done);
    BZ_LABEL(floor_map_done, 2);  // init_doors(game_context)
    cpu.d[0] = cpu.a[2];
    BZ_CALL_PC(stagepc::init_doors, doors_done);
    BZ_LABEL(doors_done, 3);      // elev_switch(game_context, 1)
    args(cpu.a[2], 1);
    BZ_CALL_PC(stagepc::elev_switch, elevators_done);
    BZ_LABEL(elevators_done, 2);  // every handler entry cleared first
    cpu.d[4] = alu_logic<32>(0);
    BZ_LABEL(clear_entry, 3);     // (a loop head)
    // The clearing is needed on the first round because link leaves old stack contents in the
    // frame, and on later rounds because the table still holds the routines of the stage before.
    // The test for 0 in bind_store relies on it to find ids that the list did not define.
    guest_wl(handler_entry(cpu.d[4]), 0);
    set_word(cpu.d[4], alu_add<16>(cpu.d[4], 1));
    alu_cmp<16>(cpu.d[4], HANDLER_IDS);
    if (cc_lt()) BZ_LOOP(clear_entry);
    BZ_LABEL(ids, 3);             // a3 = stage code block ; a4 = its routine table
    cpu.a[3] = guest_rl(cpu.a[2] + gc::block_b);
    // The long at +48 of the code block is an offset from the block's own start, not an address,
    // and so are the routine offsets in the table it leads to.
    cpu.a[4] = cpu.a[3] + guest_rl(cpu.a[3] + 48);
    BZ_LABEL(ids_from, 2);
    cpu.d[4] = alu_logic<32>(0);
    goto id_test;
    BZ_LABEL(id_entry, 4);        // an id outside the table is a stage-data fault: skipped
    // The compare is unsigned, so a word such as 0xffff is outside the range too and does not pass
    // as a negative number.
    alu_cmp<16>(cpu.d[6], HANDLER_IDS);
    if (cc_cs()) goto id_bind;
    stage_data_fault("the id list an id", cpu.d[6]);
    // The counter still goes up for a skipped id. It indexes the id list and the routine table
    // together, and leaving it would pair the following ids with the wrong routines.
    goto id_next;
    BZ_LABEL(id_bind, 4);         // handler_by_id[id] = B + the routine's offset
    // Entry i of the id list belongs to entry i of the routine table, whose entries are 8 bytes
    // with the offset in the second long. For i = 2 the id is the word at ids + 4 and the offset
    // the long at table + 20. If an id occurs twice, the later routine replaces the earlier one.
    guest_wl(handler_entry(cpu.d[6]), cpu.a[3] + guest_rl(cpu.a[4] + 8 * (cpu.d[4] & 0xffff) + 4));
    BZ_LABEL(id_next, 1);
    set_word(cpu.d[4], alu_add<16>(cpu.d[4], 1));
    BZ_LABEL(id_test, 4);         // the id list ends at a word 0
    cpu.a[0] = guest_rl(cpu.a[2] + gc::eegg_block);
    // The word 0 ends the list, so id 0 can never be given a routine and its table entry stays 0.
    // The zero test uses the flags that alu_logic sets on the word.
    set_word(cpu.d[6], alu_logic<16>(guest_rw(cpu.a[0] + eegg_block::ids + 2 * (cpu.d[4] & 0xffff))));
    if (cc_ne()) BZ_LOOP(id_entry);
    BZ_LABEL(bind, 2);            // i = 0 ; bra.s bind_test
    cpu.d[4] = alu_logic<32>(0);
    goto bind_test;
    // Binding is a pass of its own before the pass that calls the handlers, so when the first
    // handler runs, every record already has its handler long filled in.
    BZ_LABEL(bind_record, 4);     // r +0 = handler_by_id[r +4]
    cpu.a[1] = eegg_record(cpu.d[4]);
    set_word(cpu.d[6], alu_logic<16>(guest_rw(cpu.a[1] + eegg::kind)));
    alu_cmp<16>(cpu.d[6], HANDLER_IDS);
    if (cc_cs()) goto bind_known;
    BZ_LABEL(bind_outside, 2);    // an id outside the table: handler 0
    cpu.a[0] = alu_logic<32>(0);
    goto bind_store;
    BZ_LABEL(bind_known, 2);
    cpu.a[0] = alu_logic<32>(guest_rl(handler_entry(cpu.d[6])));
    BZ_LABEL(bind_store, 3);      // an id the list did not define is a fault too
    // This catches two cases at once: an id of 64 or more, for which A0 was set to 0, and an id
    // within the range that the list never named. The record is kept with handler 0, which the
    // next pass takes as the sign not to call it.
    if (!cpu.a[0]) stage_data_fault("an eegg record the id", cpu.d[6]);
    guest_wl(cpu.a[1] + eegg::handler, cpu.a[0]);
    set_word(cpu.d[4], alu_add<16>(cpu.d[4], 1));
    BZ_LABEL(bind_test, 3);       // cmp.w (eegg block),d4 ; blt.s bind_record
    // The count is read from the block on each turn and compared as a signed word, so a count of
    // zero or below gives no turns at all.
    alu_cmp<16>(cpu.d[4], guest_rw(guest_rl(cpu.a[2] + gc::eegg_block) + eegg_block::count));
    if (cc_lt()) BZ_LOOP(bind_record);
    BZ_LABEL(eggs, 2);            // i = 0 ; bra.s egg_test
    cpu.d[4] = alu_logic<32>(0);
    goto egg_test;
    BZ_LABEL(egg, 6);             // clr.w r +38 ; clr.w r +34 ; a record without a handler is not called
    // A1 is worked out again from D4 on each turn, because the handler called in the turn before
    // may have changed it.
    cpu.a[1] = eegg_record(cpu.d[4]);
    guest_ww(cpu.a[1] + eegg::status, 0);
    guest_ww(cpu.a[1] + eegg::pass, 0);
    cpu.a[0] = alu_logic<32>(guest_rl(cpu.a[1] + eegg::handler));
    // Status and pass are already cleared at this point, so a record without a handler is still
    // reset.
    if (cc_eq()) goto egg_next;
    BZ_LABEL(egg_call, 3);        // jsr (a0) with D0 = r, D1 = game_context
    args(cpu.a[1], cpu.a[2]);
    BZ_CALL_INDIRECT(cpu.a[0], egg_next);
    BZ_LABEL(egg_next, 1);
    set_word(cpu.d[4], alu_add<16>(cpu.d[4], 1));
    BZ_LABEL(egg_test, 3);
    alu_cmp<16>(cpu.d[4], guest_rw(guest_rl(cpu.a[2] + gc::eegg_block) + eegg_block::count));
    if (cc_lt()) BZ_LOOP(egg);
    BZ_LABEL(handlers, 3);        // +1352 = the routine of id 43 on stage 7, else of id 4
    // handler_by_id is part of the frame and is gone once the routine returns. A routine that is
    // wanted later has to be copied into the game context, as is done here for three ids.
    if (guest_rw(current_record() + pr::stage) != 7) goto handler_4;
    BZ_LABEL(handler_43, 2);
    guest_wl(cpu.a[2] + gc::transformed_handler, guest_rl(handler_entry(43)));
    goto handler_7;
    BZ_LABEL(handler_4, 2);
    guest_wl(cpu.a[2] + gc::transformed_handler, guest_rl(handler_entry(4)));
    BZ_LABEL(handler_7, 3);       // +1356 = the routine of id 7
    guest_wl(cpu.a[2] + gc::transformed_handler_12, guest_rl(handler_entry(7)));
    cpu.d[4] = alu_logic<32>(0);
    goto star_test;
    BZ_LABEL(star, 6);            // clr.w o +32 ; clr.w o +28 ; jsr (o +0) with D0 = o, D1 = game_context
    cpu.a[1] = cpu.a[2] + gc::stars + gc::object_size * (cpu.d[4] & 0xffff);
    guest_ww(cpu.a[1] + obj::status, 0);
    guest_ww(cpu.a[1] + obj::pass, 0);
    args(cpu.a[1], cpu.a[2]);
    // Stars and fireballs are called through the long at +0 of the object, which this routine does
    // not fill in. Unlike the eegg records there is no test for 0, so the five stars and two
    // fireballs need their routine set before this point.
    BZ_CALL_INDIRECT(guest_rl(cpu.a[1]), star_next);
    BZ_LABEL(star_next, 1);
    set_word(cpu.d[4], alu_add<16>(cpu.d[4], 1));
    BZ_LABEL(star_test, 2);
    // The bound is the number of stars laid out one after another in the game context, object_size
    // bytes apart. A change here has to match that layout.
    alu_cmp<16>(cpu.d[4], 5);
    if (cc_lt()) BZ_LOOP(star);
    BZ_LABEL(fireballs, 3);       // clr.w +976 ; i = 0
    guest_ww(cpu.a[2] + gc::next_star, 0);
    cpu.d[4] = alu_logic<32>(0);
    goto fireball_test;
    BZ_LABEL(fireball, 6);
    cpu.a[1] = cpu.a[2] + gc::fireballs + gc::object_size * (cpu.d[4] & 0xffff);
    guest_ww(cpu.a[1] + obj::status, 0);
    guest_ww(cpu.a[1] + obj::pass, 0);
    args(cpu.a[1], cpu.a[2]);
    BZ_CALL_INDIRECT(guest_rl(cpu.a[1]), fireball_next);
    BZ_LABEL(fireball_next, 1);
    set_word(cpu.d[4], alu_add<16>(cpu.d[4], 1));
    BZ_LABEL(fireball_test, 2);
    alu_cmp<16>(cpu.d[4], 2);
    if (cc_lt()) BZ_LOOP(fireball);
    BZ_LABEL(player, 5);          // memset(player object, 0, 360)
    // The clearing must come first, since it would wipe the start state and the pointer reader
    // that the next steps write into the object.
    args(guest_rl(cpu.a[2] + gc::player_object), 0, {po::size});
    BZ_CALL_PC(stagepc::memset, player_cleared);
    BZ_LABEL(player_cleared, 5);  // the start state (row 7, column 0) and the pointer-read routine
    drop(1);
    cpu.a[0] = guest_rl(cpu.a[2] + gc::player_object);
    guest_ww(cpu.a[0] + po::state_row, 7);
    guest_ww(cpu.a[0] + po::state_column, 0);
    BZ_LABEL(player_reader, 2);
    cpu.a[0] = guest_rl(cpu.a[2] + gc::player_object);
    // The reader is set before the player's routine is called below, so that routine finds the
    // object with its state, column and reader in place.
    guest_wl(cpu.a[0] + po::pointer_reader, guest_rl(bz::static_addr(statics::pointer_reader)));
    BZ_LABEL(player_routine, 6);  // routine 0 of the player code block, D0 = the object, D1 = game_context
    cpu.a[1] = guest_rl(cpu.a[2] + gc::block_a);
    // The block has the same form as the stage code: the offset of the table at +48, and the
    // routine's offset in the second long of an entry. For routine 0 that is the long at table +
    // 4, and the block's address is added to both offsets.
    cpu.a[0] = cpu.a[1] + guest_rl(cpu.a[1] + guest_rl(cpu.a[1] + 48) + 4);
    args(guest_rl(cpu.a[2] + gc::player_object), cpu.a[2]);
    BZ_CALL_INDIRECT(cpu.a[0], player_started);
    BZ_LABEL(player_started, 3);  // player_clut_change(game_context, -1)
    args(cpu.a[2], FAILED);
    BZ_CALL_PC(stagepc::player_clut_change, set_up_done);
    BZ_LABEL(set_up_done, 2);     // tst.w resume ; bne common
    alu_logic<16>(guest_rw(cpu.a[5] + RESUME));
    // A resumed stage needs the set-up but not the title screen or the start_ steps, so it leaves
    // here. The flag sits in the saved D1 and is not written by the routine, so common can test it
    // again.
    if (cc_ne()) goto common;
    // title screen
    BZ_LABEL(title, 3);           // fade(0, 2)
    args(0, 2);
    BZ_CALL_PC(stagepc::fade, title_faded);
    BZ_LABEL(title_faded, 5);     // set_up_clut(path, FCT A, +152)
    args(path(), fct_a(), {guest_rl(cpu.a[2] + gc::palette_2)});
    BZ_CALL_PC(stagepc::set_up_clut, title_clut);
    BZ_LABEL(title_clut, 8);      // dc_wrli(path, LCT A, 2, 7, display start of +108)
    drop(1);
    args(path(), lct_a(), {2, 7, start_word(gc::display_buffer_1, skips_lines())});
    BZ_CALL_PC(stagepc::dc_wrli, title_started);
    BZ_LABEL(title_started, 3);   // lea 12(a7),a7 ; cmpi.l #-1,d0 ; bne.s title_shown
    drop(3);
    // dc_wrli gives -1 on failure. There is no way to go on without a picture, so the program ends
    // with the error number as its exit code.
    alu_cmp<32>(cpu.d[0], FAILED);
    if (cc_ne()) goto title_shown;
    BZ_LABEL(title_exit, 2);      // exit(errno)
    cpu.d[0] = errno_value();
    BZ_CALL_PC(stagepc::exit, title_shown);
    BZ_LABEL(title_shown, 3);     // unfade(2, 2)
    args(2, 2);
    BZ_CALL_PC(stagepc::unfade, release);
    BZ_LABEL(release, 2);         // count = 0 ; bra.s release_test
    // The wait keeps a button held over from the screen before from acting on the title. A menu
    // choice is made with a button and comes back here through restart, and without the wait the
    // same press could start play at once.
    cpu.d[4] = alu_logic<32>(0);
    goto release_test;
    BZ_LABEL(release_read, 6);    // read the pointer
    pointer_args();
    BZ_CALL_PC(stagepc::pt_coord, release_seen);
    BZ_LABEL(release_seen, 3);    // a button down starts the count again
    drop(2);
    // The increment follows the reset, so a read with a button down leaves the count at 1, not 0.
    // After the last such read nine clear reads bring it to 10, while with no button at all it
    // takes ten.
    if (buttons() & 3) cpu.d[4] = alu_logic<32>(0);
    set_word(cpu.d[4], alu_add<16>(cpu.d[4], 1));
    BZ_LABEL(release_test, 2);    // cmpi.w #10,d4 ; blt.s release_read
    alu_cmp<16>(cpu.d[4], 10);
    if (cc_lt()) BZ_LOOP(release_read);
    BZ_LABEL(title_idle, 3);      // idle_deadline = ticks + 90000
    guest_wl(cpu.a[5] + IDLE_DEADLINE, ticks() + IDLE_TICKS);
    BZ_LABEL(title_loop, 1);      // no start yet
    // The start flag is cleared on each pass and tested at its end. It has to be in a register
    // that holds over the calls in between.
    cpu.d[6] = alu_logic<32>(0);
    BZ_LABEL(title_centre, 5);    // pt_pos(path, 383, 234)
    args(path(), CENTRE_X, {CENTRE_Y});
    BZ_CALL_PC(stagepc::pt_pos, title_centred);
    BZ_LABEL(title_centred, 3);   // addq.l #4,a7 ; cmpi.l #-1,d0 ; bne.s sleep
    drop(1);
    alu_cmp<32>(cpu.d[0], FAILED);
    if (cc_ne()) goto sleep;
    BZ_LABEL(title_centre_exit, 2);
    cpu.d[0] = errno_value();
    BZ_CALL_PC(stagepc::exit, sleep);
    BZ_LABEL(sleep, 2);           // blink_count = 1 ; bra.s sleep_test
    // The sleep gives the pointer time to move between being centred and being read. Without it
    // the read would mostly find the centre again and no push would be seen.
    guest_ww(cpu.a[5] + BLINK_COUNT, 1);
    goto sleep_test;
    BZ_LABEL(sleep_call, 2);      // tsleep(blink_count)
    cpu.d[0] = sx16(guest_rw(cpu.a[5] + BLINK_COUNT));
    BZ_CALL_PC(stagepc::tsleep, slept);
    BZ_LABEL(slept, 1);           // blink_count = what is left
    // tsleep returns the ticks that are left when a signal wakes it early, so the loop sleeps
    // again until the count is 0 and the pass has had its full tick.
    guest_ww(cpu.a[5] + BLINK_COUNT, uint16_t(cpu.d[0]));
    BZ_LABEL(sleep_test, 2);      // tst.w blink_count ; bne.s sleep_call
    alu_logic<16>(guest_rw(cpu.a[5] + BLINK_COUNT));
    if (cc_ne()) BZ_LOOP(sleep_call);
    BZ_LABEL(title_read, 6);
    pointer_args();
    BZ_CALL_PC(stagepc::pt_coord, push_down);
    BZ_LABEL(push_down, 4);       // y > 238 with button 2, free: the save screens
    drop(2);
    // Movements of up to 4 from the centre are ignored: y has to reach 239 here. Down and up are
    // tested before right and left, so a diagonal push counts as a vertical one. A push without
    // button 2, or one that is blocked, falls through to the next test.
    if (sy() <= 238) goto push_up;
    BZ_LABEL(down_button, 2);
    if (!(buttons() & 2)) goto push_up;
    BZ_LABEL(down_free, 4);
    if (gestures_free()) goto save_screens;
    BZ_LABEL(push_up, 2);         // y < 230: the stage-select menu
    if (sy() >= 230) goto push_right;
    BZ_LABEL(up_button, 2);
    if (!(buttons() & 2)) goto push_right;
    BZ_LABEL(up_free, 4);
    if (gestures_free()) goto menu;
    BZ_LABEL(push_right, 2);      // x > 387: a level forward
    if (sx() <= 387) goto push_left;
    BZ_LABEL(right_button, 2);
    if (!(buttons() & 2)) goto push_left;
    BZ_LABEL(right_free, 4);
    if (gestures_free()) goto forward;
    BZ_LABEL(push_left, 2);       // x < 379: a level back
    if (sx() >= 379) goto button_1;
    BZ_LABEL(left_button, 2);
    if (!(buttons() & 2)) goto button_1;
    BZ_LABEL(left_free, 4);
    if (gestures_free()) goto back;
    BZ_LABEL(button_1, 2);        // button 1 starts play at the end of the pass
    // Button 1 only sets the flag and lets the pass run to its end. A push with button 2 has
    // already left by this point, so with both buttons down the push wins.
    if (!(buttons() & 1)) goto moved;
    BZ_LABEL(start_flag, 1);
    cpu.d[6] = alu_logic<32>(1);
    BZ_LABEL(moved, 2);           // any movement or button puts the dimming off
    // Any distance from the centre counts here, even the small ones that the push tests ignore, so
    // a slight touch keeps the picture bright.
    if (sx() != CENTRE_X) goto awake;
    BZ_LABEL(moved_y, 2);
    if (sy() != CENTRE_Y) goto awake;
    BZ_LABEL(moved_buttons, 2);
    if (!(buttons() & 3)) goto title_weight;
    BZ_LABEL(awake, 3);
    guest_wl(cpu.a[5] + IDLE_DEADLINE, ticks() + IDLE_TICKS);
    BZ_LABEL(title_weight, 4);    // dimmed once idle_deadline has passed
    // The weight is written on every pass and not only when it changes. That is why the first pass
    // after a movement brings back the full value without a separate step.
    if (!idle_passed()) goto title_full;
    BZ_LABEL(title_dim, 2);
    cpu.d[0] = alu_logic<32>(0xDB00000A);
    goto title_weigh;
    BZ_LABEL(title_full, 1);
    cpu.d[0] = alu_logic<32>(0xDB00003F);
    BZ_LABEL(title_weigh, 5);     // dc_wrfi(path, FCT A, 4, the weight)
    // D0 carries the weight into this line and is also the first argument register. The list is
    // built before args runs, so the weight is read before the path takes its place.
    args(path(), fct_a(), {4, cpu.d[0]});
    BZ_CALL_PC(stagepc::dc_wrfi, title_pass);
    BZ_LABEL(title_pass, 3);      // addq.l #8,a7 ; tst.b d6 ; bne start_gesture ; bra title_loop
    drop(2);
    alu_logic<8>(cpu.d[6]);
    if (cc_ne()) goto start_gesture;
    BZ_LOOP(title_loop);
    // save screens
    BZ_LABEL(save_screens, 3);    // fade(2, 2)
    args(2, 2);
    BZ_CALL_PC(stagepc::fade, save_faded);
    BZ_LABEL(save_faded, 5);      // set_up_clut(path, FCT A, game_context + 160)
    args(path(), fct_a(), {cpu.a[2] + gc::palette});
    BZ_CALL_PC(stagepc::set_up_clut, save_clut);
    BZ_LABEL(save_clut, 3);       // gh_save(2)
    drop(1);
    // The two gh_save results are not tested: D0 is loaded with the next argument straight away
    // and the flow goes on the same way in each case.
    cpu.d[0] = alu_logic<32>(2);
    BZ_CALL_PC(stagepc::gh_save, saved_2);
    BZ_LABEL(saved_2, 2);         // gh_save(1)
    cpu.d[0] = alu_logic<32>(1);
    BZ_CALL_PC(stagepc::gh_save, saved_1);
    BZ_LABEL(saved_1, 3);         // fade(2, 2)
    args(2, 2);
    BZ_CALL_PC(stagepc::fade, save_out);
    BZ_LABEL(save_out, 5);        // dc_wrfi(path, FCT A, 3, plain)
    args(path(), fct_a(), {3, dcw::plain});
    BZ_CALL_PC(stagepc::dc_wrfi, save_plain_a);
    BZ_LABEL(save_plain_a, 6);    // dc_wrfi(path, FCT B, 3, plain)
    drop(2);
    args(path(), fct_b(), {3, dcw::plain});
    BZ_CALL_PC(stagepc::dc_wrfi, save_plain_b);
    BZ_LABEL(save_plain_b, 8);    // dc_wrli(path, LCT B, 2, 7, display start of +116)
    drop(2);
    args(path(), lct_b(), {2, 7, start_word(gc::picture_b, skips_lines())});
    BZ_CALL_PC(stagepc::dc_wrli, save_started);
    BZ_LABEL(save_started, 6);    // set_up_clut(path, FCT B, +156)
    drop(3);
    args(path(), fct_b(), {guest_rl(cpu.a[2] + gc::clut_rgb)});
    BZ_CALL_PC(stagepc::set_up_clut, save_decide);
    BZ_LABEL(save_decide, 3);     // a second player takes over from one without lives
    drop(1);
    alu_logic<16>(guest_rw(cpu.a[2] + gc::second_player));
    // Three outcomes follow. With lives left, the current player goes on through load_min. Without
    // lives but with second_player set, player 0 takes over. Without either, the game ends.
    if (cc_eq()) goto save_lives;
    BZ_LABEL(save_second, 3);
    alu_logic<16>(guest_rw(current_record() + pr::lives));
    if (cc_ne()) goto save_lives;
    BZ_LABEL(save_player_0, 1);   // clr.l +1430: player 0 alone
    // The long write covers two words, current_player at +1430 and second_player at +1432. Both
    // become 0 together, so after this there is no second player to switch to.
    guest_wl(cpu.a[2] + gc::current_player, 0);
    BZ_LABEL(save_open, 5);       // open_level(player 0's stage, 1, 1)
    // The stage comes from the record of player 0, not from that of the player who has just run
    // out of lives, so the level opened belongs to the one who takes over.
    args(sx16(guest_rw(record_of(0) + pr::stage)), 1, {1});
    BZ_CALL_PC(stagepc::open_level, save_opened);
    BZ_LABEL(save_opened, 3);     // load_all(0, 0)
    drop(1);
    args(0, 0);
    BZ_CALL_PC(stagepc::load_all, save_reload);
    BZ_LABEL(save_reload, 1);     // bra restart
    BZ_LOOP(restart);
    BZ_LABEL(save_lives, 2);      // lives left: load_min(+1430, 0)
    alu_logic<16>(guest_rw(current_record() + pr::lives));
    if (cc_eq()) goto save_end;
    BZ_LABEL(save_min, 3);
    args(sx16(guest_rw(cpu.a[2] + gc::current_player)), 0);
    BZ_CALL_PC(stagepc::load_min, save_min_done);
    BZ_LABEL(save_min_done, 1);
    BZ_LOOP(restart);
    BZ_LABEL(save_end, 2);        // exit_bz(0) ; exit(0)
    cpu.d[0] = alu_logic<32>(0);
    BZ_CALL_PC(stagepc::exit_bz, save_exit);
    BZ_LABEL(save_exit, 2);
    cpu.d[0] = alu_logic<32>(0);
    // exit does not return. The label menu is named only because a call needs a place to go on,
    // and it is the next one in the routine.
    BZ_CALL_PC(stagepc::exit, menu);
    // stage-select menu
    BZ_LABEL(menu, 5);            // ds_open(stream record 3, the menu's file)
    // The menu stream opened here is closed at choice_close. The loop's only way on is through
    // choice, so each opening has its close, and a new way out of the menu would need one too.
    args(bz::static_addr(statics::menu_stream), MENU_FILE);
    BZ_CALL_PC(stagepc::ds_open, menu_opened);
    BZ_LABEL(menu_opened, 3);     // ds_link_map_module(stream record 3, the menu's map)
    args(bz::static_addr(statics::menu_stream), MENU_MAP);
    BZ_CALL_PC(stagepc::ds_link_map_module, menu_linked);
    BZ_LABEL(menu_linked, 3);     // the highest stage and its level (not below 0)
    guest_ww(cpu.a[5] + MENU_LAST_STAGE, guest_rw(current_record() + pr::top_stage));
    BZ_LABEL(menu_top_level, 3);
    guest_ww(cpu.a[5] + MENU_LAST_LEVEL, guest_rw(current_record() + pr::top_level));
    alu_logic<16>(guest_rw(cpu.a[5] + MENU_LAST_LEVEL));
    // A record can hold a negative top level. It becomes 0 here, in the local copy only, so that a
    // choice of the highest stage never writes a level below 0.
    if (cc_ge()) goto menu_fade;
    BZ_LABEL(menu_level_0, 1);
    guest_ww(cpu.a[5] + MENU_LAST_LEVEL, 0);
    BZ_LABEL(menu_fade, 3);       // fade(2, 2)
    args(2, 2);
    BZ_CALL_PC(stagepc::fade, menu_faded);
    BZ_LABEL(menu_faded, 7);      // dc_wrli(path, LCT A, 2, 6, coding for the menu)
    args(path(), lct_a(), {2, 6, 0xC0081513});
    BZ_CALL_PC(stagepc::dc_wrli, menu_coded);
    BZ_LABEL(menu_coded, 6);      // dc_wrfi(path, FCT A, 3, plain)
    drop(3);
    args(path(), fct_a(), {3, dcw::plain});
    BZ_CALL_PC(stagepc::dc_wrfi, menu_plain);
    BZ_LABEL(menu_plain, 8);      // dc_wrli(path, LCT B, 2, 7, display start of +116)
    drop(2);
    args(path(), lct_b(), {2, 7, start_word(gc::picture_b, skips_lines())});
    BZ_CALL_PC(stagepc::dc_wrli, menu_started);
    BZ_LABEL(menu_started, 3);
    drop(3);
    alu_cmp<32>(cpu.d[0], FAILED);
    if (cc_ne()) goto menu_picture;
    BZ_LABEL(menu_start_exit, 2);
    cpu.d[0] = errno_value();
    BZ_CALL_PC(stagepc::exit, menu_picture);
    BZ_LABEL(menu_picture, 8);    // cd_play(3, 0x100, highest stage + 7, +116, 0, 0)
    // The picture number depends on how far the player has come: a highest stage of 5 gives 12. It
    // is loaded into picture_b, the buffer whose display start was put into LCT B just above.
    args(3, 0x100, {sx16(guest_rw(cpu.a[5] + MENU_LAST_STAGE)) + 7, guest_rl(cpu.a[2] + gc::picture_b), 0, 0});
    BZ_CALL_PC(flowpc::cd_play, menu_playing);
    BZ_LABEL(menu_playing, 2);    // lea 16(a7),a7 ; bsr cd_wait
    drop(4);
    BZ_CALL_PC(flowpc::cd_wait, menu_played);
    BZ_LABEL(menu_played, 6);     // cd_clut(3, 0x10, +152, +108, 0)
    args(3, 0x10, {guest_rl(cpu.a[2] + gc::palette_2), guest_rl(cpu.a[2] + gc::display_buffer_1), 0});
    BZ_CALL_PC(flowpc::cd_clut, menu_palette);
    BZ_LABEL(menu_palette, 2);    // lea 12(a7),a7 ; bsr cd_wait
    drop(3);
    // The wait has to come before set_up_clut, which reads palette_2, the buffer that cd_clut has
    // been told to fill.
    BZ_CALL_PC(flowpc::cd_wait, menu_palette_in);
    BZ_LABEL(menu_palette_in, 5); // set_up_clut(path, FCT A, +152)
    args(path(), fct_a(), {guest_rl(cpu.a[2] + gc::palette_2)});
    BZ_CALL_PC(stagepc::set_up_clut, menu_clut);
    BZ_LABEL(menu_clut, 6);       // pt_pos(path, 50, 50)
    drop(1);
    args(path(), MENU_CENTRE, {MENU_CENTRE});
    BZ_CALL_PC(stagepc::pt_pos, menu_centred);
    BZ_LABEL(menu_centred, 3);
    drop(1);
    alu_cmp<32>(cpu.d[0], FAILED);
    if (cc_ne()) goto menu_cursor;
    BZ_LABEL(menu_centre_exit, 2);
    cpu.d[0] = errno_value();
    BZ_CALL_PC(stagepc::exit, menu_cursor);
    BZ_LABEL(menu_cursor, 1);     // menu_choice = 1
    // The cursor starts at stage 1. The literal 22 in the next step is 21 plus this choice, so a
    // different start value would need that line changed as well.
    guest_ww(cpu.a[5] + MENU_CHOICE, 1);
    BZ_LABEL(menu_red, 5);        // entry 1 = 0xFF0000
    args(path(), fct_a(), {22, 0x81FF0000});
    BZ_CALL_PC(stagepc::dc_wrfi, menu_entry_1);
    BZ_LABEL(menu_entry_1, 6);    // cd_play(3, 0, 7, 0, 0, 0)
    drop(2);
    // No cd_wait follows this cd_play, unlike the one for the picture, so the routine goes on to
    // fade the menu in without waiting for it.
    args(3, 0, {7, 0, 0, 0});
    BZ_CALL_PC(flowpc::cd_play, menu_sound);
    BZ_LABEL(menu_sound, 4);      // unfade(1, 2)
    drop(4);
    args(1, 2);
    BZ_CALL_PC(stagepc::unfade, menu_shown);
    BZ_LABEL(menu_shown, 5);      // dc_wrfi(path, FCT A, 0, transparency for the menu)
    args(path(), fct_a(), {0, 0xC1000805});
    BZ_CALL_PC(stagepc::dc_wrfi, menu_transparent);
    BZ_LABEL(menu_transparent, 6); // dc_wrfi(path, FCT A, 4, weight 7)
    drop(2);
    args(path(), fct_a(), {4, 0xDB000007});
    BZ_CALL_PC(stagepc::dc_wrfi, menu_weighted);
    BZ_LABEL(menu_weighted, 2);   // blink_count = 0 ; idle_deadline = ticks + 90000
    drop(2);
    // The menu now uses this local as its blink phase, and starting from 0 shows the entry under
    // the cursor lit first.
    guest_ww(cpu.a[5] + BLINK_COUNT, 0);
    BZ_LABEL(menu_idle_set, 3);
    guest_wl(cpu.a[5] + IDLE_DEADLINE, ticks() + IDLE_TICKS);
    BZ_LABEL(menu_loop, 6);       // read the pointer
    pointer_args();
    BZ_CALL_PC(stagepc::pt_coord, menu_read);
    BZ_LABEL(menu_read, 3);       // x or y above 90: back ; below 10: forward ; else blink
    drop(2);
    // Right or down steps back, left or up steps forward, and back is tested first: x = 95 with y
    // = 5 is a step back. The pointer is put back to the middle only after a step, so small
    // movements add up from pass to pass until one limit is crossed.
    if (sx() > 90) goto menu_back;
    BZ_LABEL(menu_read_y, 2);
    if (sy() > 90) goto menu_back;
    BZ_LABEL(menu_read_x10, 2);
    if (sx() < 10) goto menu_forward;
    BZ_LABEL(menu_read_y10, 2);
    if (sy() < 10) goto menu_forward;
    goto menu_blink;
    BZ_LABEL(menu_back, 3);       // the entry left goes white
    set_entry(0xFFFFFF);
    BZ_CALL_PC(stagepc::dc_wrfi, menu_back_left);
    BZ_LABEL(menu_back_left, 4);  // one stage down, not below 1, over stage 6
    drop(2);
    // The decrement is stored first and then corrected. From 1 it goes to 0 and back to 1, from 7
    // to 6 and on to 5, since stage 6 cannot be chosen.
    guest_ww(cpu.a[5] + MENU_CHOICE, uint16_t(choice() - 1));
    if (choice() >= 1) goto menu_back_6;
    BZ_LABEL(menu_back_1, 1);
    guest_ww(cpu.a[5] + MENU_CHOICE, 1);
    BZ_LABEL(menu_back_6, 2);
    if (choice() != 6) goto menu_stepped;
    BZ_LABEL(menu_back_5, 2);
    guest_ww(cpu.a[5] + MENU_CHOICE, 5);
    goto menu_stepped;
    BZ_LABEL(menu_forward, 3);
    set_entry(0xFFFFFF);
    BZ_CALL_PC(stagepc::dc_wrfi, menu_forward_left);
    BZ_LABEL(menu_forward_left, 3); // one stage up, over stage 6, not above the highest stage
    drop(2);
    // Going up, the skip comes before the increment: 5 becomes 6 and then 7. The limit is tested
    // last, so if the highest stage is 5, the choice runs 5, 6, 7 and ends at 5 again.
    if (choice() != 5) goto menu_forward_up;
    BZ_LABEL(menu_forward_6, 1);
    guest_ww(cpu.a[5] + MENU_CHOICE, 6);
    BZ_LABEL(menu_forward_up, 4);
    guest_ww(cpu.a[5] + MENU_CHOICE, uint16_t(choice() + 1));
    if (choice() <= int16_t(guest_rw(cpu.a[5] + MENU_LAST_STAGE))) goto menu_stepped;
    BZ_LABEL(menu_forward_top, 2);
    guest_ww(cpu.a[5] + MENU_CHOICE, guest_rw(cpu.a[5] + MENU_LAST_STAGE));
    goto menu_stepped;
    BZ_LABEL(menu_blink, 5);      // t = blink_count++ ; t <= 10: the blink colour
    {
        // The inner block ends the life of t before the next label, as C++ does not allow a jump
        // to a label past an initialised variable in the same scope.
        int16_t t = int16_t(guest_rw(cpu.a[5] + BLINK_COUNT));
        guest_ww(cpu.a[5] + BLINK_COUNT, uint16_t(t + 1));
        // t runs from 0 to 10 for the lit colour, which is eleven passes, and from 11 to 20 for
        // white, which is ten.
        if (t > 10) goto menu_blink_off;
    }
    set_entry(0xEBEBEB);
    BZ_CALL_PC(stagepc::dc_wrfi, menu_blinked);
    BZ_LABEL(menu_blinked, 2);    // addq.l #8,a7 ; bra.s menu_tick
    drop(2);
    goto menu_tick;
    BZ_LABEL(menu_blink_off, 3);
    set_entry(0xFFFFFF);
    BZ_CALL_PC(stagepc::dc_wrfi, menu_blink_white);
    BZ_LABEL(menu_blink_white, 4); // after 20 the blink starts again
    drop(2);
    // The counter has already gone up in this pass. With t = 20 it stands at 21, is above the
    // limit and goes back to 0, so a full blink takes 21 passes.
    alu_cmp<16>(guest_rw(cpu.a[5] + BLINK_COUNT), 20);
    if (cc_le()) goto menu_tick;
    BZ_LABEL(menu_blink_reset, 2);
    guest_ww(cpu.a[5] + BLINK_COUNT, 0);
    goto menu_tick;
    BZ_LABEL(menu_stepped, 3);    // the entry under the cursor lights up
    // By now MENU_CHOICE holds the new entry. A step that was held at an end comes here as well
    // and lights the same entry again, after it had been painted white.
    set_entry(0xEBEBEB);
    BZ_CALL_PC(stagepc::dc_wrfi, menu_lit);
    BZ_LABEL(menu_lit, 6);        // pt_pos(path, 50, 50)
    drop(2);
    args(path(), MENU_CENTRE, {MENU_CENTRE});
    BZ_CALL_PC(stagepc::pt_pos, menu_recentred);
    BZ_LABEL(menu_recentred, 3);
    drop(1);
    alu_cmp<32>(cpu.d[0], FAILED);
    if (cc_ne()) goto menu_awake;
    BZ_LABEL(menu_recentre_exit, 2);
    cpu.d[0] = errno_value();
    BZ_CALL_PC(stagepc::exit, menu_awake);
    BZ_LABEL(menu_awake, 3);      // idle_deadline = ticks + 90000
    // Only a step puts off the dimming in the menu. Movements too small for a step do not, which
    // differs from the title screen.
    guest_wl(cpu.a[5] + IDLE_DEADLINE, ticks() + IDLE_TICKS);
    BZ_LABEL(menu_awake_weight, 5); // dc_wrfi(path, FCT A, 4, weight 7)
    // Both weights have to be written back here, because the menu writes them only when it dims.
    // The values undo those of menu_dim: 7 for 2 on plane A, 63 for 10 on plane B.
    args(path(), fct_a(), {4, 0xDB000007});
    BZ_CALL_PC(stagepc::dc_wrfi, menu_awake_a);
    BZ_LABEL(menu_awake_a, 6);    // dc_wrfi(path, FCT B, 4, weight 63)
    drop(2);
    args(path(), fct_b(), {4, 0xDC00003F});
    BZ_CALL_PC(stagepc::dc_wrfi, menu_awake_b);
    BZ_LABEL(menu_awake_b, 1);
    drop(2);
    BZ_LABEL(menu_tick, 3);       // tick_mark = ticks + 1
    // The wait holds the loop to about one pass per tick, and the blink, which counts passes, gets
    // its speed from this.
    guest_wl(cpu.a[5] + TICK_MARK, ticks() + 1);
    BZ_LABEL(menu_tick_test, 3);  // a button, or the tick over: on
    // The first test uses the read from the top of the loop, so a press seen there skips the wait.
    // Further reads in the wait let a short press be caught before the tick is over.
    if (buttons() & 3) goto menu_idle;
    BZ_LABEL(menu_tick_over, 4);
    if (int32_t(ticks()) >= int32_t(guest_rl(cpu.a[5] + TICK_MARK))) goto menu_idle;
    BZ_LABEL(menu_tick_read, 6);
    pointer_args();
    BZ_CALL_PC(stagepc::pt_coord, menu_tick_seen);
    BZ_LABEL(menu_tick_seen, 2);
    drop(2);
    BZ_LOOP(menu_tick_test);
    BZ_LABEL(menu_idle, 3);       // idle for 90000 ticks: both planes dimmed
    // Once the deadline has passed, each pass writes the dim weights again until a step sets a new
    // deadline.
    if (!idle_passed()) goto menu_buttons;
    BZ_LABEL(menu_dim, 5);
    args(path(), fct_a(), {4, 0xDB000002});
    BZ_CALL_PC(stagepc::dc_wrfi, menu_dim_a);
    BZ_LABEL(menu_dim_a, 6);
    drop(2);
    args(path(), fct_b(), {4, 0xDC00000A});
    BZ_CALL_PC(stagepc::dc_wrfi, menu_dim_b);
    BZ_LABEL(menu_dim_b, 1);
    drop(2);
    BZ_LABEL(menu_buttons, 3);    // either button: the choice is made
    if (buttons() & 3) goto choice;
    BZ_LOOP(menu_loop);
    // the choice
    BZ_LABEL(choice, 3);
    set_entry(0xFFFFFF);
    BZ_CALL_PC(stagepc::dc_wrfi, choice_left);
    BZ_LABEL(choice_left, 4);     // the highest stage starts at its level, any other at 0
    drop(2);
    // The highest stage is entered at the level the player has reached, lower stages from their
    // first level. With a highest stage of 7 and top level 4, choosing 7 gives level 4 and
    // choosing 3 gives level 0.
    if (guest_rw(cpu.a[5] + MENU_CHOICE) != guest_rw(cpu.a[5] + MENU_LAST_STAGE)) goto choice_other;
    BZ_LABEL(choice_top, 3);
    guest_ww(current_record() + pr::stage_in_level, guest_rw(cpu.a[5] + MENU_LAST_LEVEL));
    goto choice_close;
    BZ_LABEL(choice_other, 2);
    guest_ww(current_record() + pr::stage_in_level, 0);
    BZ_LABEL(choice_close, 2);    // ds_close(stream record 3)
    cpu.d[0] = bz::static_addr(statics::menu_stream);
    BZ_CALL_PC(stagepc::ds_close, choice_closed);
    BZ_LABEL(choice_closed, 6);   // record +0 = the choice ; record +12 = 0 ; fade(2, 2)
    // The stage is stored before open_level and load_all, because open_level takes its argument
    // from the record.
    guest_ww(current_record() + pr::stage, guest_rw(cpu.a[5] + MENU_CHOICE));
    guest_ww(current_record() + pr::puzzle_done, 0);
    BZ_LABEL(choice_fade, 3);
    args(2, 2);
    BZ_CALL_PC(stagepc::fade, choice_faded);
    BZ_LABEL(choice_faded, 7);    // dc_wrli(path, LCT A, 2, 6, coding for play)
    // This and the next write undo the menu's own coding and transparency words. They come after
    // the fade so that the change is not seen, and they are needed because restart does not write
    // either word.
    args(path(), lct_a(), {2, 6, 0xC0081313});
    BZ_CALL_PC(stagepc::dc_wrli, choice_coded);
    BZ_LABEL(choice_coded, 6);    // dc_wrfi(path, FCT A, 0, transparency for play)
    drop(3);
    args(path(), fct_a(), {0, 0xC1800805});
    BZ_CALL_PC(stagepc::dc_wrfi, choice_transparent);
    BZ_LABEL(choice_transparent, 6); // open_level(record +0, 1, 1)
    drop(2);
    args(sx16(guest_rw(current_record() + pr::stage)), 1, {1});
    BZ_CALL_PC(stagepc::open_level, choice_opened);
    BZ_LABEL(choice_opened, 4);   // load_all(+1430, 0)
    drop(1);
    args(sx16(guest_rw(cpu.a[2] + gc::current_player)), 0);
    BZ_CALL_PC(stagepc::load_all, choice_loaded);
    BZ_LABEL(choice_loaded, 1);
    BZ_LOOP(restart);
    // level step forward
    BZ_LABEL(forward, 4);         // only below the highest stage, or below its level
    // Below the highest stage every level is open. On the highest stage a step is allowed only
    // while the level is below top_level, so the gesture cannot lead past what the player has
    // reached.
    if (int16_t(guest_rw(current_record() + pr::stage)) < int16_t(guest_rw(current_record() + pr::top_stage)))
        goto forward_level;
    BZ_LABEL(forward_top, 4);
    if (int16_t(guest_rw(current_record() + pr::stage_in_level)) >= int16_t(guest_rw(current_record() + pr::top_level)))
        BZ_LOOP(push_left);
    BZ_LABEL(forward_level, 4);   // one level on; within the stage, or on stage 8 up to level 14
    // The level is raised in the record first and tested afterwards. Stage 3 level 4 becomes 5 and
    // is loaded. Stage 3 level 9 becomes 10 and leads to the next stage. Stage 8 level 9 becomes
    // 10 and stays in the stage, whose last level is 14.
    guest_ww(current_record() + pr::stage_in_level, uint16_t(guest_rw(current_record() + pr::stage_in_level) + 1));
    if (int16_t(guest_rw(current_record() + pr::stage_in_level)) <= 9) goto forward_within;
    BZ_LABEL(forward_late, 3);
    if (int16_t(guest_rw(current_record() + pr::stage)) < 8) goto forward_stage;
    BZ_LABEL(forward_within, 3);
    if (int16_t(guest_rw(current_record() + pr::stage_in_level)) > 14) goto forward_clamp;
    BZ_LABEL(forward_fade, 3);
    args(2, 2);
    BZ_CALL_PC(stagepc::fade, forward_faded);
    BZ_LABEL(forward_faded, 1);
    goto reload;
    BZ_LABEL(forward_clamp, 2);   // level 14 stays: no reload
    // The level had already gone up to 15 in the record, so it has to be set back before the title
    // pass goes on.
    guest_ww(current_record() + pr::stage_in_level, 14);
    BZ_LOOP(push_left);
    BZ_LABEL(forward_stage, 3);   // level 10 below stage 8: the next stage (over 6)
    args(2, 2);
    BZ_CALL_PC(stagepc::fade, forward_next);
    BZ_LABEL(forward_next, 6);
    {
        // The record is looked up after the fade and not before it, since no C++ variable lasts
        // over a call. The braces keep r and s out of the way of the labels that follow.
        uint32_t r = current_record();
        int16_t s = int16_t(guest_rw(r + pr::stage) + 1);
        // Stage 6 is passed over here as in the menu: from stage 5 the step goes to 7.
        if (s == 6) s = 7;
        guest_ww(r + pr::stage, uint16_t(s));
    }
    BZ_LABEL(forward_open, 5);
    args(sx16(guest_rw(current_record() + pr::stage)), 1, {1});
    BZ_CALL_PC(stagepc::open_level, forward_opened);
    BZ_LABEL(forward_opened, 4);  // level 0 ; the opening animation is due
    drop(1);
    // The level is set to 0 only after open_level, so during that call the record still holds 10.
    guest_ww(current_record() + pr::stage_in_level, 0);
    BZ_LABEL(forward_anim, 2);
    guest_wb(current_record() + pr::anim, 1);
    goto finish;
    // level step back
    BZ_LABEL(back, 4);            // one level back; still within the stage: reload
    {
        uint32_t r = current_record();
        int16_t l = int16_t(guest_rw(r + pr::stage_in_level) - 1);
        guest_ww(r + pr::stage_in_level, uint16_t(l));
        // Level 0 goes to -1 and that is the sign to leave the stage. The -1 is already in the
        // record, and each path from back_stage writes a proper level over it.
        if (l < 0) goto back_stage;
    }
    BZ_LABEL(back_fade, 3);
    args(2, 2);
    BZ_CALL_PC(stagepc::fade, back_level_faded);
    BZ_LABEL(back_level_faded, 1);
    goto reload;
    BZ_LABEL(back_stage, 4);      // the previous stage (over 6)
    guest_ww(current_record() + pr::stage, uint16_t(guest_rw(current_record() + pr::stage) - 1));
    // The step down from 7 gives 6 and goes on to 5. The test for stages below 1 comes after this.
    if (guest_rw(current_record() + pr::stage) != 6) goto back_first_test;
    BZ_LABEL(back_over_6, 2);
    guest_ww(current_record() + pr::stage, 5);
    BZ_LABEL(back_first_test, 3);
    if (int16_t(guest_rw(current_record() + pr::stage)) > 0) goto back_previous;
    BZ_LABEL(back_first, 3);      // nothing before stage 1: stage 1, level 0, no reload
    guest_ww(current_record() + pr::stage, 1);
    guest_ww(current_record() + pr::stage_in_level, 0);
    // Nothing was loaded and the screen was not faded, so the title pass goes on with its
    // remaining tests, after the left push that led here.
    BZ_LOOP(button_1);
    BZ_LABEL(back_previous, 3);
    args(2, 2);
    BZ_CALL_PC(stagepc::fade, back_faded);
    BZ_LABEL(back_faded, 4);      // open_level(record +0, 1, 1)
    args(sx16(guest_rw(current_record() + pr::stage)), 1, {1});
    BZ_CALL_PC(stagepc::open_level, back_opened);
    BZ_LABEL(back_opened, 4);     // level 9 ; no opening animation
    drop(1);
    // Going back enters the previous stage at its last level, 9. It is written after open_level
    // and replaces the -1 left by the decrement.
    guest_ww(current_record() + pr::stage_in_level, 9);
    BZ_LABEL(back_anim, 2);
    guest_wb(current_record() + pr::anim, 0);
    BZ_LABEL(finish, 3);          // record +12 cleared unless bit 2 of record +23
    // Only a change of stage comes through here. A step within a stage goes straight to reload and
    // leaves puzzle_done as it is.
    cpu.z = !(guest_rb(current_record() + pr::flags) & 4);
    if (!cc_eq()) goto reload;
    BZ_LABEL(finish_clear, 2);
    guest_ww(current_record() + pr::puzzle_done, 0);
    BZ_LABEL(reload, 6);          // the second player hidden from load_stage(0)
    // load_stage runs with second_player at 0 and the true value waits in D7. It has to be put
    // back before restart, as the save screens decide by it who plays on.
    cpu.d[7] = alu_ext_l(guest_rw(cpu.a[2] + gc::second_player));
    guest_ww(cpu.a[2] + gc::second_player, 0);
    guest_ww(cpu.a[2] + gc::open_door_count, 0);
    BZ_LABEL(reload_call, 2);
    cpu.d[0] = alu_logic<32>(0);
    BZ_CALL_PC(stagepc::load_stage, reloaded);
    BZ_LABEL(reloaded, 2);        // +1432 back ; bra restart
    guest_ww(cpu.a[2] + gc::second_player, uint16_t(cpu.d[7]));
    BZ_LOOP(restart);
    // start of play
    BZ_LABEL(start_gesture, 6);   // cd_smap(0, +86, the sound map's buffer, 0, 0)
    // Only a start from the title screen passes through these start_ steps. A resumed stage starts
    // its music at common_music, so the music is started once on each way.
    music();
    BZ_CALL_PC(flowpc::cd_smap, start_music);
    BZ_LABEL(start_music, 6);     // dc_wrfi(path, FCT A, 3, plane order 1)
    drop(3);
    args(path(), fct_a(), {3, 0xC2000001});
    BZ_CALL_PC(stagepc::dc_wrfi, start_order);
    BZ_LABEL(start_order, 5);     // memset(+108, 0, 107520)
    drop(2);
    // Both display buffers are blanked before the palette and the display start change, so what
    // the title screen left in them does not show up in the new colours.
    args(guest_rl(cpu.a[2] + gc::display_buffer_1), 0, {gc::display_buffer_bytes});
    BZ_CALL_PC(stagepc::memset, start_cleared_1);
    BZ_LABEL(start_cleared_1, 5); // memset(+112, 0, 107520)
    drop(1);
    args(guest_rl(cpu.a[2] + gc::display_buffer_2), 0, {gc::display_buffer_bytes});
    BZ_CALL_PC(stagepc::memset, start_cleared_2);
    BZ_LABEL(start_cleared_2, 6); // set_up_clut(path, FCT A, game_context + 160)
    drop(1);
    args(path(), fct_a(), {cpu.a[2] + gc::palette});
    BZ_CALL_PC(stagepc::set_up_clut, start_clut);
    BZ_LABEL(start_clut, 8);      // dc_wrli(path, LCT A, 2, 7, display start of +112 itself)
    drop(1);
    args(path(), lct_a(), {2, 7, start_word(gc::display_buffer_2, false)});
    BZ_CALL_PC(stagepc::dc_wrli, start_shown);
    BZ_LABEL(start_shown, 3);     // player 2 at level 9 of stage 1 or 2: the hat
    drop(3);
    // The hat needs three things together: current_player 1, level 9, and stage 1 or 2. If one
    // fails, the flow goes to common, and a resumed stage never reaches this test.
    if (guest_rw(cpu.a[2] + gc::current_player) != 1) goto common;
    BZ_LABEL(hat_level, 3);
    if (guest_rw(current_record() + pr::stage_in_level) != 9) goto common;
    BZ_LABEL(hat_stage_1, 3);
    if (guest_rw(current_record() + pr::stage) == 1) goto start_hat;
    BZ_LABEL(hat_stage_2, 2);
    if (guest_rw(current_record() + pr::stage) != 2) goto common;
    BZ_LABEL(start_hat, 2);
    cpu.d[0] = cpu.a[2];
    BZ_CALL_PC(stagepc::quenly_hat_spit, common);
    BZ_LABEL(common, 3);          // resume: the music ; else +2094 from the stage
    alu_logic<16>(guest_rw(cpu.a[5] + RESUME));
    // On resume top_exit_armed is left as it was, because it belongs to the stage under way. A
    // fresh start sets it from the stage number, to 1 from stage 7 on and to 0 below.
    if (cc_eq()) goto common_late;
    BZ_LABEL(common_music, 6);
    music();
    BZ_CALL_PC(flowpc::cd_smap, common_music_on);
    BZ_LABEL(common_music_on, 2);
    drop(3);
    goto level;
    BZ_LABEL(common_late, 3);     // +2094 = 1 from stage 7 on
    if (int16_t(guest_rw(current_record() + pr::stage)) < 7) goto common_early;
    BZ_LABEL(common_late_1, 2);
    guest_ww(cpu.a[2] + gc::top_exit_armed, 1);
    goto level;
    BZ_LABEL(common_early, 1);
    guest_ww(cpu.a[2] + gc::top_exit_armed, 0);
    BZ_LABEL(level, 3);           // level_index by the stage and +2094
    if (stage_no() >= 7) goto level_7;
    BZ_LABEL(level_early, 6);     // (s - 1) x 10 + l
    // Each stage below 7 has a row of ten entries: stage 1 level 0 is index 0, stage 3 level 4 is
    // 24, stage 5 level 9 is 49.
    guest_ww(cpu.a[5] + LEVEL_INDEX, uint16_t(uint32_t((stage_no() - 1) * 10) + level_no()));
    goto level_flags;
    BZ_LABEL(level_7, 2);
    if (stage_no() != 7) goto level_late;
    BZ_LABEL(level_7_late, 2);
    alu_logic<16>(guest_rw(cpu.a[2] + gc::top_exit_armed));
    // Stage 7 has two rows, 50 on when armed and 60 on when not. A fresh start always arms it, so
    // the row at 60 is reached only on resume.
    if (cc_eq()) goto level_7_early;
    BZ_LABEL(level_7_50, 3);
    guest_ww(cpu.a[5] + LEVEL_INDEX, uint16_t(50 + level_no()));
    goto level_flags;
    BZ_LABEL(level_7_early, 3);
    guest_ww(cpu.a[5] + LEVEL_INDEX, uint16_t(60 + level_no()));
    goto level_flags;
    BZ_LABEL(level_late, 2);
    alu_logic<16>(guest_rw(cpu.a[2] + gc::top_exit_armed));
    if (cc_eq()) goto level_late_early;
    BZ_LABEL(level_late_70, 3);
    // From stage 8 on, the rows hold fifteen levels: 0 to 14 give 70 to 84 when armed and 85 to 99
    // when not. As with stage 7, the unarmed row is reached only on resume.
    guest_ww(cpu.a[5] + LEVEL_INDEX, uint16_t(70 + level_no()));
    goto level_flags;
    BZ_LABEL(level_late_early, 3);
    guest_ww(cpu.a[5] + LEVEL_INDEX, uint16_t(85 + level_no()));
    BZ_LABEL(level_flags, 8);     // level_flags = the table's entry ; level_case = its low three bits
    {
        uint32_t index = sx16(guest_rw(cpu.a[5] + LEVEL_INDEX));
        // The table holds one word for each index, hence the factor 2. The flags are stored in the
        // frame because the pass routines need them after other calls.
        uint16_t flags = guest_rw(bz::static_addr(statics::level_flag_table) + 2 * index);
        guest_ww(cpu.a[5] + LEVEL_FLAGS, flags);
    }
    BZ_LABEL(level_case, 4);
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[5] + LEVEL_FLAGS) & 7));
    guest_ww(cpu.a[5] + LEVEL_CASE, uint16_t(cpu.d[0]));
    alu_cmp<16>(cpu.d[0], 4);
    // The case table is used for 0 to 4 only. The values 5 to 7, which the mask also lets through,
    // take the plain pass here and would otherwise read past those entries.
    if (cc_hi()) goto pass_plain;
    BZ_LABEL(level_switch, 3);    // the pass variant through the module's case table
    // The three variants that use the flags are entered only by this jump, and no goto names them.
    // Each variant calls the same three routines in the same order and gives level_flags to just
    // one of them.
    BZ_JUMP(bz::switch_target(PASS_TABLE, cpu.d[0] & 0xffff));
    BZ_LABEL(pass_plain, 2);      // sfb_eegg_det(game_context, 0; 0, 1)
    // Stack arguments are pushed last one first, so the 0 ends up on top as the first of them. The
    // two forms differ only in that value and share the call at pass_sfb.
    guest_push32(1);
    guest_push32(0);
    goto pass_sfb;
    BZ_LABEL(pass_sfb_flags, 3);  // sfb_eegg_det(game_context, 0; level_flags, 1)
    guest_push32(1);
    guest_push32(sx16(guest_rw(cpu.a[5] + LEVEL_FLAGS)));
    BZ_LABEL(pass_sfb, 3);
    cpu.d[1] = alu_logic<32>(0);
    cpu.d[0] = cpu.a[2];
    BZ_CALL_PC(stagepc::sfb_eegg_det, pass_sfb_done);
    BZ_LABEL(pass_sfb_done, 5);   // jump_coll_det(game_context, 0; 1)
    drop(2);
    args(cpu.a[2], 0, {1});
    BZ_CALL_PC(stagepc::jump_coll_det, pass_jump_done);
    BZ_LABEL(pass_jump_done, 5);  // room_coll_det(game_context, 0; 0, 1)
    drop(1);
    args(cpu.a[2], 0, {0, 1});
    BZ_CALL_PC(stagepc::room_coll_det, pass_room_done);
    BZ_LABEL(pass_room_done, 2);
    drop(2);
    goto played_pass;
    BZ_LABEL(pass_jump_flags, 5); // sfb_eegg_det(game_context, 0; 0, 1)
    args(cpu.a[2], 0, {0, 1});
    BZ_CALL_PC(stagepc::sfb_eegg_det, pass_jf_sfb);
    BZ_LABEL(pass_jf_sfb, 6);     // jump_coll_det(game_context, level_flags; 1)
    drop(2);
    args(cpu.a[2], sx16(guest_rw(cpu.a[5] + LEVEL_FLAGS)), {1});
    BZ_CALL_PC(stagepc::jump_coll_det, pass_jf_jump);
    BZ_LABEL(pass_jf_jump, 5);    // room_coll_det(game_context, 0; 0, 1)
    drop(1);
    args(cpu.a[2], 0, {0, 1});
    BZ_CALL_PC(stagepc::room_coll_det, pass_jf_room);
    BZ_LABEL(pass_jf_room, 2);
    drop(2);
    goto played_pass;
    BZ_LABEL(pass_room_flags, 5); // sfb_eegg_det(game_context, 0; 0, 1)
    args(cpu.a[2], 0, {0, 1});
    BZ_CALL_PC(stagepc::sfb_eegg_det, pass_rf_sfb);
    BZ_LABEL(pass_rf_sfb, 5);     // jump_coll_det(game_context, 0; 1)
    drop(2);
    args(cpu.a[2], 0, {1});
    BZ_CALL_PC(stagepc::jump_coll_det, pass_rf_jump);
    BZ_LABEL(pass_rf_jump, 7);    // room_coll_det(game_context, level_flags; level_case, 1)
    drop(1);
    // This variant passes the case number as well as the flags. The other calls of room_coll_det
    // in this routine give 0 in both places.
    args(cpu.a[2], sx16(guest_rw(cpu.a[5] + LEVEL_FLAGS)), {sx16(guest_rw(cpu.a[5] + LEVEL_CASE)), 1});
    BZ_CALL_PC(stagepc::room_coll_det, pass_rf_room);
    BZ_LABEL(pass_rf_room, 2);
    drop(2);
    goto played_pass;
    BZ_LABEL(played_pass, 4);     // scoring(1, 1; 0)
    args(1, 1, {0});
    BZ_CALL_PC(stagepc::scoring, scored);
    BZ_LABEL(scored, 5);         // the play counters and flags
    drop(1);
    guest_ww(cpu.a[2] + 1134, 0);
    guest_ww(cpu.a[2] + gc::switch_hold, 0);
    guest_wl(cpu.a[2] + gc::switch_pending, 0);
    guest_ww(cpu.a[2] + 1336, 1);
    BZ_LABEL(counters_shown, 3);
    guest_ww(cpu.a[2] + gc::shown_buffer, 1);
    guest_ww(cpu.a[2] + 1132, 1);
    guest_ww(cpu.a[2] + 1130, 0);
    BZ_LABEL(counters_frame, 3);
    guest_ww(cpu.a[2] + gc::frame_ready, 0);
    guest_ww(cpu.a[2] + gc::frame_due, 1);
    // This ends the value 0xffff set at layout. It comes after the first detection pass and the
    // scoring, which therefore run while the phase is still 0xffff.
    guest_ww(cpu.a[2] + gc::game_phase, 0);
    BZ_LABEL(special, 3);         // puzzle(game_context, 0)
    args(cpu.a[2], 0);
    BZ_CALL_PC(stagepc::puzzle, special_done);
    BZ_LABEL(special_done, 2);    // ds_dispatch_execute(8)
    cpu.d[0] = alu_logic<32>(8);
    BZ_CALL_PC(stagepc::ds_dispatch_execute, dispatched);
    BZ_LABEL(dispatched, 2);      // dc_relea(path), twice
    cpu.d[0] = path();
    BZ_CALL_PC(stagepc::dc_relea, released_1);
    BZ_LABEL(released_1, 2);
    cpu.d[0] = path();
    BZ_CALL_PC(stagepc::dc_relea, music_wait);
    // The macro brings the labels music_wait, music_poll and music_polled with it and goes on at
    // music_on. The plane order is changed only after that, so on a fresh start the order set at
    // start_order stays until then.
    BZ_MUSIC_WAIT_(music_on)
    BZ_LABEL(music_on, 5);        // dc_wrfi(path, FCT A, 3, plane order 0)
    args(path(), fct_a(), {3, 0xC2000000});
    BZ_CALL_PC(stagepc::dc_wrfi, ordered);
    BZ_LABEL(ordered, 3);         // sigmask(1)
    drop(2);
    // Signals are held back while the player's display signal is set up, so that it cannot come in
    // halfway through the arming. The macro that follows brings the labels masked and armed and
    // goes on at unmasked.
    cpu.d[0] = alu_logic<32>(1);
    BZ_CALL_PC(stagepc::sigmask, masked);
    BZ_ARM_PLAYER_SIGNAL_(unmasked)
    BZ_LABEL(unmasked, 1);        // +2098 = 1 (then unlk ; movem ; moveq #0,d0 ; rts)
    // Written last of all, after the arming has been completed.
    guest_ww(cpu.a[2] + gc::pause_state, 1);
    BZ_LABEL(done, 4);
    bz::unlk(5);
    bz::movem_pop(SAVES);
    // The result must be set after the registers are popped: D0 is among them, and the pop would
    // put the caller's game context back over the 0.
    cpu.d[0] = alu_logic<32>(0);
    BZ_RTS();
}

}  // namespace game
