// The end-of-stage check: a state machine over game_phase, called once per pass of the main
// loop after everything else. Its waits keep the deferred calls moving and yield.
#include "recompiled/game/display/display.h"

namespace game {

namespace {
constexpr uint32_t DS_DISPATCH_EXECUTE = 0x117018, PUZZLE = 0x10fc28, CD_SMQ = 0x1019a4, CD_PLAY = 0x101324,
                   ALPHABLIT = 0x100890, DDM = 0x1141d0, DM = 0x11423e, TOP = 0x1136f6;
constexpr uint16_t SAVES = 0x1df4;  // D2/D4-D7/A0/A2-A4
// The texts after the routine's code, one of each pair per display buffer.
constexpr uint32_t TIME_OUT_1 = 0x1135ec, TIME_OUT_2 = 0x1135f4, DOORS_OPEN_1 = 0x1135fc, DOORS_OPEN_2 = 0x11360b;
constexpr uint32_t TIME_OUT_AT = 0xB900, DOORS_OPEN_AT = 0xB8C0;  // line 123, x 128 and x 64
constexpr uint32_t WAIT_TICKS = 23;
constexpr uint32_t ITEM_LOST = 8, ITEM_WON = 9, ITEM_WON_LAST_LEVEL = 10;
constexpr uint16_t LAST_LEVEL = 10;
constexpr uint16_t KIND = 0xF000, CLOSED_DOOR = 0x1000, OPEN_DOOR = 0x2000, UP_ELEVATOR = 0xF000;
constexpr uint32_t CELLS = 18, CELL_COUNT = 35;
constexpr uint16_t BLINK_PASSES = 700;
constexpr uint32_t PICTURE_1_NO_COUNT = 0x0001FFFF;  // exit_picture 1 and exit_blink_count -1 at once
constexpr uint32_t OBJECT_STATUS = 32;

// A2 = ctx, A3 = the block the main loop keeps, A4 = the player_object.
inline uint32_t rec() {
    cpu.d[0] = alu_muls(alu_ext_l(guest_rw(cpu.a[2] + gc::current_player)), gc::player_record_size);
    return cpu.a[2] + gc::player_records + cpu.d[0];
}
inline uint16_t p_word(uint32_t off) { return guest_rw(cpu.a[4] + off); }
// rec +0 is 2 or 3: the stage with the puzzle.
inline bool puzzle_stage() {
    uint32_t v = alu_sub<16>(guest_rw(rec() + pr::stage), 2);
    alu_cmp<16>(v, 1);
    return !cc_hi();
}
// eegg_record i of the block at ctx+584, in A0.
inline uint32_t eegg_record(uint32_t i) {
    cpu.a[0] = guest_rl(cpu.a[2] + gc::eegg_block);
    cpu.a[0] = cpu.a[0] + eegg_block::records + eegg::size * i;
    return cpu.a[0];
}
// D7 < the count word of the kept block (signed, re-read).
inline bool eegg_more() {
    alu_cmp<16>(cpu.d[7], guest_rw(cpu.a[3]));
    return cc_lt();
}
inline uint32_t ticks() {
    cpu.a[0] = guest_rl(bz::static_addr(statics::sys_globals_ref));
    cpu.a[0] = guest_rl(cpu.a[0]);
    return alu_logic<32>(guest_rl(cpu.a[0] + SYS_TICKS));
}
// alphablit(font, buffer + at, text, 1).
inline void text_args(uint32_t buffer_field, uint32_t at, uint32_t text) {
    guest_push32(1);
    guest_push32(text);
    cpu.d[1] = alu_add<32>(guest_rl(cpu.a[2] + buffer_field), at);
    cpu.d[0] = guest_rl(cpu.a[2] + gc::font);
}
// The exit's position: x in D0, y in D1.
inline void exit_xy() {
    cpu.d[0] = alu_ext_l(guest_rw(cpu.a[2] + gc::column_x + 2 * uint32_t(int32_t(int16_t(guest_rw(cpu.a[2] + gc::blocked_elevator_column))))));
    cpu.d[1] = alu_sub<32>(alu_ext_l(guest_rw(cpu.a[2] + gc::floor_y)), 31);
}
// ddm(x, y, drawing buffer, shadow buffer, shadow line, px, pl, door picture).
inline void ddm_args(uint32_t line, uint32_t px, uint32_t pl) {
    guest_push32(guest_rl(cpu.a[2] + gc::door_pictures));
    guest_push32(pl);
    guest_push32(px);
    guest_push32(line);
    guest_push32(guest_rl(cpu.a[2] + gc::shadow_buffer));
    guest_push32(guest_rl(cpu.a[2] + gc::drawing_buffer));
    exit_xy();
}
// dm(x, y, drawing buffer, px, pl, door picture).
inline void dm_args(uint32_t px, uint32_t pl) {
    guest_push32(guest_rl(cpu.a[2] + gc::door_pictures));
    guest_push32(pl);
    guest_push32(px);
    guest_push32(guest_rl(cpu.a[2] + gc::drawing_buffer));
    exit_xy();
}
}  // namespace

// exit_check: D0 = ctx, D1 = the eegg_block the main loop keeps. 1 when play on the stage
// has ended, else 0.
#define EXIT_CHECK_LABELS(X) \
    X(start, 0x1130b4) X(phase_1, 0x1130c4) X(phase_m1, 0x1130ca) X(phase_3, 0x1130d0) \
    X(result_0, 0x1130d6) X(done, 0x1130da) X(play, 0x1130e2) X(play_died, 0x1130e8) \
    X(play_time, 0x1130ee) X(play_doors, 0x1130f4) X(play_on, 0x1130fc) X(lost, 0x113100) \
    X(lost_time, 0x11310a) X(lost_one, 0x113110) X(lost_puzzle, 0x113114) \
    X(lost_puzzle_call, 0x11311e) X(lost_texts, 0x113126) X(timeout_text_1, 0x11312c) \
    X(timeout_text_2, 0x11313a) X(after_timeout_texts, 0x11314a) X(doors_text, 0x11314e) \
    X(doors_text_1, 0x113156) X(doors_text_2, 0x113164) X(after_doors_texts, 0x113174) \
    X(dying_test, 0x113178) X(dying_test_column, 0x11317e) X(dying_call, 0x113184) \
    X(after_dying_call, 0x11318a) X(dying_done, 0x11318e) X(lost_smq_done, 0x113192) \
    X(lost_wait_set, 0x113198) X(lost_wait, 0x1131a4) X(lost_music, 0x1131b0) \
    X(after_lost_music, 0x1131c0) X(lost_busy, 0x1131c4) X(lost_busy_test, 0x1131ca) \
    X(lost_park, 0x1131d0) X(lost_park_row, 0x1131d6) X(lost_park_column, 0x1131dc) \
    X(lost_end, 0x1131e2) X(all_closed, 0x1131e8) X(won, 0x1131ee) X(won_puzzle, 0x1131fa) \
    X(won_eegg, 0x113202) X(won_eegg_body, 0x113208) X(won_eegg_handler, 0x11320e) \
    X(won_eegg_next, 0x11321c) X(won_eegg_test, 0x113220) X(won_smq, 0x113226) \
    X(won_smq_done, 0x11322a) X(won_wait_set, 0x113230) X(won_wait, 0x11323c) X(won_music, 0x113248) \
    X(won_ten, 0x113256) X(won_nine, 0x11325c) X(won_play, 0x113260) X(after_won_music, 0x113268) \
    X(won_end, 0x113270) X(music, 0x113274) X(music_busy, 0x11327a) X(music_busy_done, 0x113280) \
    X(music_over, 0x113284) X(music_ended, 0x11328a) X(parking, 0x113290) \
    X(parking_column, 0x113296) X(parked, 0x11329c) X(top_open, 0x1132a2) X(top_eegg, 0x1132a6) \
    X(top_eegg_body, 0x1132ac) X(top_eegg_handler, 0x1132b2) X(top_eegg_next, 0x1132c0) \
    X(top_eegg_test, 0x1132c4) X(top_cell, 0x1132ca) X(top_cell_store, 0x1132d0) \
    X(top_doors, 0x1132d4) X(door_cell, 0x1132dc) X(door_open_kind, 0x1132e6) \
    X(door_clear, 0x1132ec) X(door_next, 0x1132f0) X(top_opened, 0x1132f6) X(top_exit, 0x113300) \
    X(leave_row, 0x113308) X(leave_column, 0x11330e) X(leave_sub_state, 0x113314) \
    X(fireball_1, 0x11331a) X(fireball_2, 0x113322) X(leave_eegg, 0x11332a) \
    X(leave_eegg_body, 0x113330) X(leave_eegg_next, 0x11333c) X(leave_eegg_test, 0x113340) \
    X(leave, 0x113346) X(after_top, 0x11334a) X(give_up, 0x113352) X(give_up_row, 0x113358) \
    X(give_up_column, 0x11335e) X(give_up_now, 0x113364) X(blink, 0x113370) \
    X(blink_stopped, 0x113376) X(blink_restart, 0x11337c) X(blink_count, 0x113380) \
    X(blink_swap, 0x113386) X(blink_floor_0, 0x113390) X(blink_draw, 0x113394) \
    X(picture_1, 0x11339a) X(picture_1_floor_0, 0x1133a0) X(drawn_1_0, 0x1133ba) \
    X(picture_1_floor_1, 0x1133c0) X(picture_1_ddm, 0x1133c6) X(drawn_1_1, 0x1133e0) \
    X(picture_1_dm, 0x1133e6) X(drawn_1, 0x1133fc) X(picture_0, 0x113402) X(picture_0_ddm, 0x113408) \
    X(drawn_0_1, 0x113422) X(picture_0_dm, 0x113428) X(drawn_0, 0x11343e)
BZ_ROUTINE(exit_check, "exit_check", EXIT_CHECK_LABELS) {
    BZ_ENTRY(EXIT_CHECK_LABELS);
    BZ_LABEL(start, 7);                // link ; movem ; a2 = ctx ; a3 = block ; a4 = P ; phase 0: play
    bz::open_frame(0, SAVES);
    cpu.a[2] = cpu.d[0];
    cpu.a[3] = cpu.d[1];
    cpu.a[4] = guest_rl(cpu.a[2] + gc::player_object);
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[2] + gc::game_phase)));
    if (cc_eq()) goto play;
    BZ_LABEL(phase_1, 2);              // cmpi.w #1,d0 ; beq.w music
    alu_cmp<16>(cpu.d[0], 1);
    if (cc_eq()) goto music;
    BZ_LABEL(phase_m1, 2);             // cmpi.w #-1,d0 ; beq.w parking
    alu_cmp<16>(cpu.d[0], 0xFFFF);
    if (cc_eq()) goto parking;
    BZ_LABEL(phase_3, 2);              // cmpi.w #3,d0 ; beq.w top_exit
    alu_cmp<16>(cpu.d[0], 3);
    if (cc_eq()) goto top_exit;
    BZ_LABEL(result_0, 1);             // moveq #0,d0 (phase 2 and any other value)
    cpu.d[0] = alu_logic<32>(0);
    BZ_LABEL(done, 3);                 // movem ; unlk ; rts
    bz::close_frame(SAVES);
    BZ_RTS();

    // Play.
    BZ_LABEL(play, 2);                 // tst.w open_door_count ; beq.w all_closed
    alu_tst<16>(guest_rw(cpu.a[2] + gc::open_door_count));
    if (cc_eq()) goto all_closed;
    BZ_LABEL(play_died, 2);            // tst.w died(a4) ; bne.s lost
    alu_tst<16>(p_word(po::died));
    if (cc_ne()) goto lost;
    BZ_LABEL(play_time, 2);            // tst.l time_left ; beq.s lost
    alu_tst<32>(guest_rl(cpu.a[2] + gc::time_left));
    if (cc_eq()) goto lost;
    BZ_LABEL(play_doors, 3);           // door_count = open_door_count: lost
    set_word(cpu.d[0], guest_rw(cpu.a[2] + gc::door_count));
    alu_cmp<16>(cpu.d[0], guest_rw(cpu.a[2] + gc::open_door_count));
    if (cc_eq()) goto lost;
    BZ_LABEL(play_on, 1);              // bra.w result_0
    goto result_0;

    // Lost.
    BZ_LABEL(lost, 4);                 // game_phase = 2 ; power = 0 ; tst.w died ; bne.s lost_one
    guest_ww(cpu.a[2] + gc::game_phase, uint16_t(alu_logic<16>(2)));
    guest_ww(rec() + pr::power, uint16_t(alu_logic<16>(0)));
    alu_tst<16>(p_word(po::died));
    if (cc_ne()) goto lost_one;
    BZ_LABEL(lost_time, 2);            // tst.l time_left ; bne.s lost_puzzle
    alu_tst<32>(guest_rl(cpu.a[2] + gc::time_left));
    if (cc_ne()) goto lost_puzzle;
    BZ_LABEL(lost_one, 1);             // open_door_count = 1
    guest_ww(cpu.a[2] + gc::open_door_count, uint16_t(alu_logic<16>(1)));
    BZ_LABEL(lost_puzzle, 4);          // stage 2 or 3: the puzzle's last pass
    if (!puzzle_stage()) goto lost_texts;
    BZ_LABEL(lost_puzzle_call, 3);     // puzzle(ctx, 2)
    cpu.d[0] = cpu.a[2];
    cpu.d[1] = alu_logic<32>(2);
    BZ_CALL_PC(PUZZLE, lost_texts);
    BZ_LABEL(lost_texts, 2);           // tst.l time_left ; bne.s doors_text
    alu_tst<32>(guest_rl(cpu.a[2] + gc::time_left));
    if (cc_ne()) goto doors_text;
    BZ_LABEL(timeout_text_1, 6);       // alphablit(font, buffer +112 + 0xb900, text, 1)
    text_args(gc::display_buffer_2, TIME_OUT_AT, TIME_OUT_1);
    BZ_CALL_PC(ALPHABLIT, timeout_text_2);
    BZ_LABEL(timeout_text_2, 7);       // addq.l #8,a7 ; the same into buffer +108
    cpu.a[7] += 8;
    text_args(gc::display_buffer_1, TIME_OUT_AT, TIME_OUT_2);
    BZ_CALL_PC(ALPHABLIT, after_timeout_texts);
    BZ_LABEL(after_timeout_texts, 1);  // addq.l #8,a7
    cpu.a[7] += 8;
    BZ_LABEL(doors_text, 3);           // door_count = open_door_count: the doors text too
    set_word(cpu.d[0], guest_rw(cpu.a[2] + gc::door_count));
    alu_cmp<16>(cpu.d[0], guest_rw(cpu.a[2] + gc::open_door_count));
    if (cc_ne()) goto dying_test;
    BZ_LABEL(doors_text_1, 6);
    text_args(gc::display_buffer_2, DOORS_OPEN_AT, DOORS_OPEN_1);
    BZ_CALL_PC(ALPHABLIT, doors_text_2);
    BZ_LABEL(doors_text_2, 7);
    cpu.a[7] += 8;
    text_args(gc::display_buffer_1, DOORS_OPEN_AT, DOORS_OPEN_2);
    BZ_CALL_PC(ALPHABLIT, after_doors_texts);
    BZ_LABEL(after_doors_texts, 1);    // addq.l #8,a7
    cpu.a[7] += 8;
    BZ_LABEL(dying_test, 2);           // wait for the dying row (6) from column 2 on
    alu_cmp<16>(p_word(po::state_row), 6);
    if (cc_ne()) goto dying_call;
    BZ_LABEL(dying_test_column, 2);
    alu_cmp<16>(p_word(po::state_column), 2);
    if (cc_ge()) goto dying_done;
    BZ_LABEL(dying_call, 2);           // moveq #3,d0 ; bsr ds_dispatch_execute
    cpu.d[0] = alu_logic<32>(3);
    BZ_CALL_PC(DS_DISPATCH_EXECUTE, after_dying_call);
    BZ_LABEL(after_dying_call, 1);     // bra.s dying_test
    BZ_LOOP(dying_test);
    BZ_LABEL(dying_done, 1);           // bsr cd_smq
    BZ_CALL_PC(CD_SMQ, lost_smq_done);
    BZ_LABEL(lost_smq_done, 2);        // moveq #3,d0 ; bsr ds_dispatch_execute
    cpu.d[0] = alu_logic<32>(3);
    BZ_CALL_PC(DS_DISPATCH_EXECUTE, lost_wait_set);
    BZ_LABEL(lost_wait_set, 5);        // d5 = ticks + 23
    cpu.d[5] = alu_add<32>(ticks(), WAIT_TICKS);
    BZ_LABEL(lost_wait, 5);            // while d5 > ticks
    alu_cmp<32>(cpu.d[5], ticks());
    if (cc_gt()) BZ_LOOP(lost_wait);
    BZ_LABEL(lost_music, 7);           // cd_play(0, 0, 8, 0, 0, 0)
    guest_push32(0);
    guest_push32(0);
    guest_push32(0);
    guest_push32(ITEM_LOST);
    cpu.d[1] = alu_logic<32>(0);
    cpu.d[0] = alu_logic<32>(0);
    BZ_CALL_PC(CD_PLAY, after_lost_music);
    BZ_LABEL(after_lost_music, 1);     // lea 16(a7),a7
    cpu.a[7] += 16;
    BZ_LABEL(lost_busy, 2);            // moveq #3,d0 ; bsr ds_dispatch_execute
    cpu.d[0] = alu_logic<32>(3);
    BZ_CALL_PC(DS_DISPATCH_EXECUTE, lost_busy_test);
    BZ_LABEL(lost_busy_test, 2);       // tst.b cd_busy ; bne.s lost_busy
    alu_tst<8>(guest_rb(bz::static_addr(statics::cd_busy)));
    if (cc_ne()) BZ_LOOP(lost_busy);
    BZ_LABEL(lost_park, 2);            // moveq #3,d0 ; bsr ds_dispatch_execute
    cpu.d[0] = alu_logic<32>(3);
    BZ_CALL_PC(DS_DISPATCH_EXECUTE, lost_park_row);
    BZ_LABEL(lost_park_row, 2);        // until parked in row 6, column 5
    alu_cmp<16>(p_word(po::state_row), 6);
    if (cc_ne()) BZ_LOOP(lost_park);
    BZ_LABEL(lost_park_column, 2);
    alu_cmp<16>(p_word(po::state_column), 5);
    if (cc_ne()) BZ_LOOP(lost_park);
    BZ_LABEL(lost_end, 2);             // moveq #1,d0 ; bra.w done
    cpu.d[0] = alu_logic<32>(1);
    goto done;

    // Every door closed: won, or the top exit opens.
    BZ_LABEL(all_closed, 2);           // tst.w top_exit_armed ; bne.w top_open
    alu_tst<16>(guest_rw(cpu.a[2] + gc::top_exit_armed));
    if (cc_ne()) goto top_open;
    BZ_LABEL(won, 5);                  // game_phase = 1 ; stage 2 or 3: the puzzle's last pass
    guest_ww(cpu.a[2] + gc::game_phase, uint16_t(alu_logic<16>(1)));
    if (!puzzle_stage()) goto won_eegg;
    BZ_LABEL(won_puzzle, 3);
    cpu.d[0] = cpu.a[2];
    cpu.d[1] = alu_logic<32>(2);
    BZ_CALL_PC(PUZZLE, won_eegg);
    BZ_LABEL(won_eegg, 2);             // moveq #0,d7 ; bra.s won_eegg_test
    cpu.d[7] = alu_logic<32>(0);
    goto won_eegg_test;
    BZ_LABEL(won_eegg_body, 2);        // moveq #4,d0 ; bsr ds_dispatch_execute
    cpu.d[0] = alu_logic<32>(4);
    BZ_CALL_PC(DS_DISPATCH_EXECUTE, won_eegg_handler);
    BZ_LABEL(won_eegg_handler, 6);     // record +34 = 4 ; its handler (record, ctx)
    guest_ww(eegg_record(cpu.d[7]) + eegg::pass, uint16_t(alu_logic<16>(4)));
    cpu.d[1] = cpu.a[2];
    cpu.d[0] = cpu.a[0];
    BZ_CALL_INDIRECT(guest_rl(cpu.a[0] + eegg::handler), won_eegg_next);
    BZ_LABEL(won_eegg_next, 1);        // addq.l #1,d7
    cpu.d[7] = alu_add<32>(cpu.d[7], 1);
    BZ_LABEL(won_eegg_test, 2);        // cmp.w (a3),d7 ; blt.s won_eegg_body
    if (eegg_more()) BZ_LOOP(won_eegg_body);
    BZ_LABEL(won_smq, 1);              // bsr cd_smq
    BZ_CALL_PC(CD_SMQ, won_smq_done);
    BZ_LABEL(won_smq_done, 2);         // moveq #0,d0 ; bsr ds_dispatch_execute: the queue emptied
    cpu.d[0] = alu_logic<32>(0);
    BZ_CALL_PC(DS_DISPATCH_EXECUTE, won_wait_set);
    BZ_LABEL(won_wait_set, 5);         // d5 = ticks + 23
    cpu.d[5] = alu_add<32>(ticks(), WAIT_TICKS);
    BZ_LABEL(won_wait, 5);             // while d5 > ticks
    alu_cmp<32>(cpu.d[5], ticks());
    if (cc_gt()) BZ_LOOP(won_wait);
    BZ_LABEL(won_music, 6);            // three zeros ; level 10: item 10
    guest_push32(0);
    guest_push32(0);
    guest_push32(0);
    alu_cmp<16>(guest_rw(rec() + pr::stage_in_level), LAST_LEVEL);
    if (cc_ne()) goto won_nine;
    BZ_LABEL(won_ten, 2);              // pea 10.w ; bra.s won_play
    guest_push32(ITEM_WON_LAST_LEVEL);
    goto won_play;
    BZ_LABEL(won_nine, 1);             // pea 9.w
    guest_push32(ITEM_WON);
    BZ_LABEL(won_play, 3);             // cd_play(0, 0, item, 0, 0, 0)
    cpu.d[1] = alu_logic<32>(0);
    cpu.d[0] = alu_logic<32>(0);
    BZ_CALL_PC(CD_PLAY, after_won_music);
    BZ_LABEL(after_won_music, 3);      // lea 16(a7),a7 ; moveq #3,d0 ; bsr ds_dispatch_execute
    cpu.a[7] += 16;
    cpu.d[0] = alu_logic<32>(3);
    BZ_CALL_PC(DS_DISPATCH_EXECUTE, won_end);
    BZ_LABEL(won_end, 1);              // bra.w result_0
    goto result_0;

    // Music (phase 1): one step per call.
    BZ_LABEL(music, 2);                // tst.b cd_busy ; beq.s music_over
    alu_tst<8>(guest_rb(bz::static_addr(statics::cd_busy)));
    if (cc_eq()) goto music_over;
    BZ_LABEL(music_busy, 2);           // moveq #3,d0 ; bsr ds_dispatch_execute
    cpu.d[0] = alu_logic<32>(3);
    BZ_CALL_PC(DS_DISPATCH_EXECUTE, music_busy_done);
    BZ_LABEL(music_busy_done, 1);      // bra.w result_0
    goto result_0;
    BZ_LABEL(music_over, 2);
    cpu.d[0] = alu_logic<32>(3);
    BZ_CALL_PC(DS_DISPATCH_EXECUTE, music_ended);
    BZ_LABEL(music_ended, 2);          // game_phase = -1 ; bra.w result_0
    guest_ww(cpu.a[2] + gc::game_phase, uint16_t(alu_logic<16>(0xFFFF)));
    goto result_0;

    // Parking (phase -1): 1 once the player is parked in row 6, column 5.
    BZ_LABEL(parking, 2);
    alu_cmp<16>(p_word(po::state_row), 6);
    if (cc_ne()) goto result_0;
    BZ_LABEL(parking_column, 2);
    alu_cmp<16>(p_word(po::state_column), 5);
    if (cc_ne()) goto result_0;
    BZ_LABEL(parked, 2);               // moveq #1,d0 ; bra.w done
    cpu.d[0] = alu_logic<32>(1);
    goto done;

    // The top exit opens.
    BZ_LABEL(top_open, 1);             // game_phase = 3
    guest_ww(cpu.a[2] + gc::game_phase, uint16_t(alu_logic<16>(3)));
    BZ_LABEL(top_eegg, 2);             // moveq #0,d7 ; bra.s top_eegg_test
    cpu.d[7] = alu_logic<32>(0);
    goto top_eegg_test;
    BZ_LABEL(top_eegg_body, 2);
    cpu.d[0] = alu_logic<32>(4);
    BZ_CALL_PC(DS_DISPATCH_EXECUTE, top_eegg_handler);
    BZ_LABEL(top_eegg_handler, 6);
    guest_ww(eegg_record(cpu.d[7]) + eegg::pass, uint16_t(alu_logic<16>(4)));
    cpu.d[1] = cpu.a[2];
    cpu.d[0] = cpu.a[0];
    BZ_CALL_INDIRECT(guest_rl(cpu.a[0] + eegg::handler), top_eegg_next);
    BZ_LABEL(top_eegg_next, 1);
    cpu.d[7] = alu_add<32>(cpu.d[7], 1);
    BZ_LABEL(top_eegg_test, 2);
    if (eegg_more()) BZ_LOOP(top_eegg_body);
    // No exit cell known (0): the store would land on the system-globals pointer at guest 0.
    BZ_LABEL(top_cell, 2);             // movea.l blocked_elevator_cell,a0 ; move.l a0,d0 ; beq.s top_doors
    cpu.a[0] = guest_rl(cpu.a[2] + gc::blocked_elevator_cell);
    cpu.d[0] = alu_logic<32>(cpu.a[0]);
    if (cc_eq()) goto top_doors;
    BZ_LABEL(top_cell_store, 1);       // move.w #$f000,(a0)
    guest_ww(cpu.a[0], uint16_t(alu_logic<16>(UP_ELEVATOR)));
    BZ_LABEL(top_doors, 3);            // a0 = the first cell ; moveq #34,d7
    cpu.a[0] = guest_rl(cpu.a[2] + gc::stage_layout) + CELLS;
    cpu.d[7] = alu_logic<32>(CELL_COUNT - 1);
    BZ_LABEL(door_cell, 4);            // the kind of (a0) ; a closed door: clear it
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[0]) & KIND));
    alu_cmp<16>(cpu.d[0], CLOSED_DOOR);
    if (cc_eq()) goto door_clear;
    BZ_LABEL(door_open_kind, 2);       // an open door: clear it
    alu_cmp<16>(cpu.d[0], OPEN_DOOR);
    if (cc_ne()) goto door_next;
    BZ_LABEL(door_clear, 1);           // clr.w (a0)
    guest_ww(cpu.a[0], uint16_t(alu_logic<16>(0)));
    BZ_LABEL(door_next, 2);            // addq.l #2,a0 ; dbra d7,door_cell
    cpu.a[0] += 2;
    set_word(cpu.d[7], cpu.d[7] - 1);
    if (uint16_t(cpu.d[7]) != 0xFFFF) BZ_LOOP(door_cell);
    BZ_LABEL(top_opened, 4);           // top_exit_armed = 0 ; exit_blink_count = 1 ; exit_picture = 0
    guest_ww(cpu.a[2] + gc::top_exit_armed, uint16_t(alu_logic<16>(0)));
    guest_ww(bz::static_addr(statics::exit_blink_count), uint16_t(alu_logic<16>(1)));
    guest_ww(bz::static_addr(statics::exit_picture), uint16_t(alu_logic<16>(0)));
    goto result_0;

    // The top exit (phase 3).
    BZ_LABEL(top_exit, 3);             // P's cell is the exit cell, row 1, column 3, sub-state 11: leaving
    cpu.d[0] = guest_rl(cpu.a[4] + po::cell);
    alu_cmp<32>(cpu.d[0], guest_rl(cpu.a[2] + gc::blocked_elevator_cell));
    if (cc_ne()) goto give_up;
    BZ_LABEL(leave_row, 2);
    alu_cmp<16>(p_word(po::state_row), 1);
    if (cc_ne()) goto give_up;
    BZ_LABEL(leave_column, 2);
    alu_cmp<16>(p_word(po::state_column), 3);
    if (cc_ne()) goto give_up;
    BZ_LABEL(leave_sub_state, 2);
    alu_cmp<16>(p_word(po::sub_state), 11);
    if (cc_ne()) goto give_up;
    BZ_LABEL(fireball_1, 3);           // a fireball in flight (status not 0 or 1) holds the player
    set_word(cpu.d[0], guest_rw(cpu.a[2] + gc::fireballs + OBJECT_STATUS));
    alu_cmp<16>(cpu.d[0], 1);
    if (cc_hi()) goto result_0;
    BZ_LABEL(fireball_2, 3);
    set_word(cpu.d[0], guest_rw(cpu.a[2] + gc::fireballs + gc::object_size + OBJECT_STATUS));
    alu_cmp<16>(cpu.d[0], 1);
    if (cc_hi()) goto result_0;
    BZ_LABEL(leave_eegg, 2);           // moveq #0,d7 ; bra.s leave_eegg_test
    cpu.d[7] = alu_logic<32>(0);
    goto leave_eegg_test;
    BZ_LABEL(leave_eegg_body, 5);      // an eegg record whose +38 is not 0 or 1 holds the player
    set_word(cpu.d[0], guest_rw(eegg_record(cpu.d[7]) + eegg::status));
    alu_cmp<16>(cpu.d[0], 1);
    if (cc_hi()) goto result_0;
    BZ_LABEL(leave_eegg_next, 1);
    cpu.d[7] = alu_add<32>(cpu.d[7], 1);
    BZ_LABEL(leave_eegg_test, 2);
    if (eegg_more()) BZ_LOOP(leave_eegg_body);
    BZ_LABEL(leave, 1);                // bsr top
    BZ_CALL_PC(TOP, after_top);
    BZ_LABEL(after_top, 3);            // the kept block's count = that of the block at ctx+584
    cpu.a[0] = guest_rl(cpu.a[2] + gc::eegg_block);
    guest_ww(cpu.a[3], uint16_t(alu_logic<16>(guest_rw(cpu.a[0] + eegg_block::count))));
    goto result_0;
    BZ_LABEL(give_up, 2);              // the clock out, or parked in row 6, column 5: give up
    alu_tst<32>(guest_rl(cpu.a[2] + gc::time_left));
    if (cc_eq()) goto give_up_now;
    BZ_LABEL(give_up_row, 2);
    alu_cmp<16>(p_word(po::state_row), 6);
    if (cc_ne()) goto blink;
    BZ_LABEL(give_up_column, 2);
    alu_cmp<16>(p_word(po::state_column), 5);
    if (cc_ne()) goto blink;
    BZ_LABEL(give_up_now, 5);          // phase 0, frame_due 0, one door open, the kept count 0
    guest_ww(cpu.a[2] + gc::game_phase, uint16_t(alu_logic<16>(0)));
    guest_ww(cpu.a[2] + gc::frame_due, uint16_t(alu_logic<16>(0)));
    guest_ww(cpu.a[2] + gc::open_door_count, uint16_t(alu_logic<16>(1)));
    guest_ww(cpu.a[3], uint16_t(alu_logic<16>(0)));
    goto result_0;
    BZ_LABEL(blink, 2);                // away from floor 0 with the count stopped: swap at once
    alu_tst<16>(p_word(po::floor));
    if (cc_eq()) goto blink_count;
    BZ_LABEL(blink_stopped, 2);
    alu_tst<16>(guest_rw(bz::static_addr(statics::exit_blink_count)));
    if (cc_ge()) goto blink_count;
    BZ_LABEL(blink_restart, 1);
    guest_ww(bz::static_addr(statics::exit_blink_count), uint16_t(alu_logic<16>(1)));
    BZ_LABEL(blink_count, 2);          // subq.w #1,exit_blink_count ; bne.w result_0
    {
        uint32_t at = bz::static_addr(statics::exit_blink_count);
        guest_ww(at, uint16_t(alu_sub<16>(guest_rw(at), 1)));
    }
    if (cc_ne()) goto result_0;
    BZ_LABEL(blink_swap, 4);           // count 700 ; exit_picture ^= 1 ; on floor 0 the long store
    guest_ww(bz::static_addr(statics::exit_blink_count), uint16_t(alu_logic<16>(BLINK_PASSES)));
    {
        uint32_t at = bz::static_addr(statics::exit_picture);
        guest_ww(at, uint16_t(alu_logic<16>(guest_rw(at) ^ 1)));
    }
    alu_tst<16>(p_word(po::floor));
    if (cc_ne()) goto blink_draw;
    BZ_LABEL(blink_floor_0, 1);        // move.l #$1ffff,exit_picture: picture 1, count -1
    guest_wl(bz::static_addr(statics::exit_picture), alu_logic<32>(PICTURE_1_NO_COUNT));
    BZ_LABEL(blink_draw, 2);           // tst.w exit_picture ; beq.s picture_0
    alu_tst<16>(guest_rw(bz::static_addr(statics::exit_picture)));
    if (cc_eq()) goto picture_0;
    BZ_LABEL(picture_1, 2);            // floor 0: ddm with shadow line 41
    alu_tst<16>(p_word(po::floor));
    if (cc_ne()) goto picture_1_floor_1;
    BZ_LABEL(picture_1_floor_0, 12);
    ddm_args(41, 170, 0);
    BZ_CALL_PC(DDM, drawn_1_0);
    BZ_LABEL(drawn_1_0, 2);          // lea 24(a7),a7 ; bra.w result_0
    cpu.a[7] += 24;
    goto result_0;
    BZ_LABEL(picture_1_floor_1, 2);    // floor 1: ddm with shadow line 5
    alu_cmp<16>(p_word(po::floor), 1);
    if (cc_ne()) goto picture_1_dm;
    BZ_LABEL(picture_1_ddm, 12);
    ddm_args(5, 170, 0);
    BZ_CALL_PC(DDM, drawn_1_1);
    BZ_LABEL(drawn_1_1, 2);          // lea 24(a7),a7 ; bra.w result_0
    cpu.a[7] += 24;
    goto result_0;
    BZ_LABEL(picture_1_dm, 10);        // other floors: dm
    dm_args(170, 0);
    BZ_CALL_PC(DM, drawn_1);
    BZ_LABEL(drawn_1, 2);            // lea 16(a7),a7 ; bra.w result_0
    cpu.a[7] += 16;
    goto result_0;
    BZ_LABEL(picture_0, 2);            // floor 1: ddm with shadow line 5, other floors dm
    alu_cmp<16>(p_word(po::floor), 1);
    if (cc_ne()) goto picture_0_dm;
    BZ_LABEL(picture_0_ddm, 12);
    ddm_args(5, 0, 33);
    BZ_CALL_PC(DDM, drawn_0_1);
    BZ_LABEL(drawn_0_1, 2);          // lea 24(a7),a7 ; bra.w result_0
    cpu.a[7] += 24;
    goto result_0;
    BZ_LABEL(picture_0_dm, 10);
    dm_args(0, 33);
    BZ_CALL_PC(DM, drawn_0);
    BZ_LABEL(drawn_0, 2);            // lea 16(a7),a7 ; bra.w result_0
    cpu.a[7] += 16;
    goto result_0;
}

}  // namespace game
