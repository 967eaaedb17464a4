// The end of a level or a game: after_the_game tears the play display down, moves the
// current player on (next row, next stage, the ending) or takes a life, hands the level
// bonus to the stage loader, runs the save screen when a player has no lives left and
// passes the turn; get_the_fxxxxxx_bonus rates the level for the tally.
#include "recompiled/game/screens/screens.h"

namespace game {

namespace {
constexpr uint32_t FAILED = 0xffffffff;
constexpr uint32_t CLEAR_BYTES = 109228;
constexpr uint32_t SHOW_WORD = 0x40000000, ADDRESS_BITS = 0x00ffffff;
constexpr uint32_t IMMORTAL_SCORE = 0x0FFFFFFF;

// A3 = the current player's record.
inline void current_record() {
    cpu.a[3] = cpu.a[4] + gc::player_records +
               uint32_t(int32_t(int16_t(guest_rw(cpu.a[4] + gc::current_player)))) * gc::player_record_size;
}
inline uint32_t rec_w(uint32_t o) { return guest_rw(cpu.a[3] + o); }
}  // namespace

// get_the_fxxxxxx_bonus: D0 = game_context; D0.w = 1, 25, 50, 75 or 100. A4 = game_context,
// D7 = the door part (25 when no door_table entry is 0), D5/D6 = floor and column, then the
// record index and "a word was set"; A3 = the eegg block, D4 = its record count.
constexpr uint16_t BONUS_VALUE_SAVES = 0x19f0;  // D4-D7, A0, A3, A4
#define GET_THE_FXXXXXX_BONUS_LABELS(X)                                                              \
    X(start, 0x1007bc) X(scan_start, 0x1007c6) X(col_init, 0x1007cc) X(cell, 0x1007d0)              \
    X(cell_test, 0x1007dc) X(found, 0x1007e6) X(col_next, 0x1007ea) X(col_test, 0x1007ec)            \
    X(floor_next, 0x1007f2) X(floor_test, 0x1007f4) X(scanned, 0x1007fa) X(kill_test, 0x1007fe)      \
    X(no_kill, 0x100804) X(kills, 0x10080c) X(kills_first, 0x100812) X(w72_rec, 0x100818)            \
    X(w72_word, 0x100824) X(w72_set, 0x10082a) X(w72_next, 0x10082c) X(w72_test, 0x10082e)           \
    X(w72_done, 0x100832) X(no_72, 0x100836) X(any_72, 0x10083c) X(w74_rec, 0x100842)                \
    X(w74_word, 0x10084e) X(w74_set, 0x100854) X(w74_next, 0x100856) X(w74_test, 0x100858)           \
    X(w74_done, 0x10085c) X(no_74, 0x100860) X(any_74, 0x100866) X(b_only, 0x10086a) X(one, 0x10086e) \
    X(exit, 0x100870) X(unlink, 0x100876)
// One scan of the eegg records for a non-zero word at `word`: D6 = 1 when one has it.
#define EEGG_SCAN(w, word)                                                                            \
    BZ_LABEL(w##_rec, 4); /* move.w d5,d0 ; muls.w #628,d0 ; lea 52(a3),a0 ; adda.l d0,a0 */          \
    cpu.d[0] = alu_muls(cpu.d[5], eegg::size);                                                         \
    cpu.a[0] = cpu.a[3] + eegg_block::records + cpu.d[0];                                                      \
    BZ_LABEL(w##_word, 2); /* tst.w word(a0) ; beq.s next */                                          \
    alu_tst<16>(guest_rw(cpu.a[0] + (word)));                                                         \
    if (cc_eq()) goto w##_next;                                                                       \
    BZ_LABEL(w##_set, 1); /* moveq #1,d6 */                                                           \
    cpu.d[6] = alu_logic<32>(1);                                                                      \
    BZ_LABEL(w##_next, 1); /* addq.w #1,d5 */                                                         \
    set_word(cpu.d[5], alu_add<16>(cpu.d[5], 1));                                                     \
    BZ_LABEL(w##_test, 2); /* cmp.w d4,d5 ; blt.s rec */                                              \
    alu_cmp<16>(cpu.d[5], cpu.d[4]);                                                                  \
    if (cc_lt()) BZ_LOOP(w##_rec);                                                                    \
    BZ_LABEL(w##_done, 2); /* tst.b d6 ; bne.s any */                                                 \
    alu_tst<8>(cpu.d[6]);                                                                             \
    if (cc_ne()) goto any_##word
BZ_ROUTINE(get_the_fxxxxxx_bonus, "get_the_fxxxxxx_bonus", GET_THE_FXXXXXX_BONUS_LABELS) {
    BZ_ENTRY(GET_THE_FXXXXXX_BONUS_LABELS);
    BZ_LABEL(start, 3);  // link a5,#0 ; movem ; movea.l d0,a4
    bz::open_frame(0, BONUS_VALUE_SAVES);
    cpu.a[4] = cpu.d[0];
    BZ_LABEL(scan_start, 3);  // moveq #25,d7 ; moveq #0,d5 ; bra.s floor_test
    cpu.d[7] = alu_logic<32>(25);
    cpu.d[5] = alu_logic<32>(0);
    goto floor_test;
    BZ_LABEL(col_init, 2);  // moveq #0,d6 ; bra.s col_test
    cpu.d[6] = alu_logic<32>(0);
    goto col_test;
    BZ_LABEL(cell, 4);  // move.w d5,d0 ; muls.w #14,d0 ; lea 1360(a4),a0 ; adda.l d0,a0
    cpu.d[0] = alu_muls(cpu.d[5], 14);
    cpu.a[0] = cpu.a[4] + gc::door_table + cpu.d[0];
    BZ_LABEL(cell_test, 4);  // move.w d6,d0 ; add.w d0,d0 ; tst.w (a0,d0.w) ; bne.s col_next
    set_word(cpu.d[0], alu_logic<16>(cpu.d[6]));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[0]));
    alu_tst<16>(guest_rw(cpu.a[0] + sext16(cpu.d[0])));
    if (cc_ne()) goto col_next;
    BZ_LABEL(found, 2);  // moveq #0,d7 ; bra.s scanned
    cpu.d[7] = alu_logic<32>(0);
    goto scanned;
    BZ_LABEL(col_next, 1);  // addq.w #1,d6
    set_word(cpu.d[6], alu_add<16>(cpu.d[6], 1));
    BZ_LABEL(col_test, 2);  // cmpi.w #7,d6 ; blt.s cell
    alu_cmp<16>(cpu.d[6], 7);
    if (cc_lt()) BZ_LOOP(cell);
    BZ_LABEL(floor_next, 1);  // addq.w #1,d5
    set_word(cpu.d[5], alu_add<16>(cpu.d[5], 1));
    BZ_LABEL(floor_test, 2);  // cmpi.w #5,d5 ; blt.s col_init
    alu_cmp<16>(cpu.d[5], 5);
    if (cc_lt()) BZ_LOOP(col_init);
    BZ_LABEL(scanned, 1);  // movea.l 592(a4),a0
    cpu.a[0] = guest_rl(cpu.a[4] + gc::player_object);
    BZ_LABEL(kill_test, 2);  // tst.w 358(a0) ; bne.s kills
    alu_tst<16>(guest_rw(cpu.a[0] + po::hit_mark));
    if (cc_ne()) goto kills;
    BZ_LABEL(no_kill, 3);  // moveq #75,d0 ; add.w d7,d0 ; bra.w exit
    cpu.d[0] = alu_logic<32>(75);
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[7]));
    goto exit;
    BZ_LABEL(kills, 2);  // movea.l 584(a4),a3 ; move.w (a3),d4
    cpu.a[3] = guest_rl(cpu.a[4] + gc::eegg_block);
    set_word(cpu.d[4], alu_logic<16>(guest_rw(cpu.a[3])));
    BZ_LABEL(kills_first, 3);  // moveq #0,d5 ; moveq #0,d6 ; bra.s w72_test
    cpu.d[5] = alu_logic<32>(0);
    cpu.d[6] = alu_logic<32>(0);
    goto w72_test;
    EEGG_SCAN(w72, 72);
    BZ_LABEL(no_72, 3);  // moveq #50,d0 ; add.w d7,d0 ; bra.s exit
    cpu.d[0] = alu_logic<32>(50);
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[7]));
    goto exit;
    BZ_LABEL(any_72, 3);  // moveq #0,d5 ; moveq #0,d6 ; bra.s w74_test
    cpu.d[5] = alu_logic<32>(0);
    cpu.d[6] = alu_logic<32>(0);
    goto w74_test;
    EEGG_SCAN(w74, 74);
    BZ_LABEL(no_74, 3);  // moveq #25,d0 ; add.w d7,d0 ; bra.s exit
    cpu.d[0] = alu_logic<32>(25);
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[7]));
    goto exit;
    BZ_LABEL(any_74, 2);  // tst.w d7 ; beq.s one
    alu_tst<16>(cpu.d[7]);
    if (cc_eq()) goto one;
    BZ_LABEL(b_only, 2);  // move.w d7,d0 ; bra.s exit
    set_word(cpu.d[0], alu_logic<16>(cpu.d[7]));
    goto exit;
    BZ_LABEL(one, 1);  // moveq #1,d0
    cpu.d[0] = alu_logic<32>(1);
    BZ_LABEL(exit, 1);  // movem.l -28(a5),d4-d7/a0/a3/a4
    bz::movem_load(cpu.a[5] - 28, BONUS_VALUE_SAVES);
    BZ_LABEL(unlink, 2);  // unlk a5 ; rts
    bz::unlk(5);
    BZ_RTS();
}
#undef EEGG_SCAN

// after_the_game: D0 = game_context; D0 = 1 when the player current on return has lives.
// A4 = game_context, A3 = the current player's record, D4 = the level bonus.
constexpr uint16_t AFTER_SAVES = 0x1910;  // D4, A0, A3, A4
#define AFTER_THE_GAME_LABELS(X)                                                                     \
    X(start, 0x10036a) X(released_1, 0x10037a) X(released_2, 0x100380) X(puzzled, 0x10038c)         \
    X(emptied, 0x100392) X(shown_1, 0x1003b4) X(show_1_failed, 0x1003c0) X(sleep_1, 0x1003c8)       \
    X(slept_1, 0x1003ce) X(cleared_1, 0x1003de) X(panel_2, 0x1003fc) X(shown_2, 0x100422)           \
    X(show_2_failed, 0x10042e) X(sleep_2, 0x100436) X(slept_2, 0x10043c) X(cleared_2, 0x10044c)     \
    X(panel_1, 0x10046a) X(got_bonus, 0x100472) X(completed, 0x100484) X(completed_panel, 0x100492) \
    X(completed_run, 0x10049a) X(item_wrap, 0x1004a8) X(item_ok, 0x1004ae) X(load_early, 0x1004b4)  \
    X(stage_test, 0x1004bc) X(last_stage, 0x1004c2) X(last_row, 0x1004ca) X(last_past, 0x1004d6)    \
    X(won, 0x1004de) X(ended, 0x1004ea) X(immortal, 0x1004fc) X(other_stage, 0x100508)              \
    X(other_row, 0x100510) X(other_past, 0x100518) X(stage_done, 0x10051e) X(clear_puzzle, 0x100526) \
    X(keep_puzzle, 0x10052a) X(first_row, 0x100532) X(last_rows, 0x100538) X(row_14, 0x10053e)      \
    X(row_9, 0x100546) X(next_stage, 0x10054c) X(skip_6, 0x100556) X(stage_set, 0x10055a)           \
    X(no_second, 0x100560) X(load_late, 0x100566) X(furthest, 0x10056e) X(further, 0x100578)        \
    X(furthest_row, 0x100584) X(same_stage, 0x10058e) X(further_row, 0x100598) X(lost, 0x1005a2)    \
    X(lost_panel, 0x1005b8) X(lost_save, 0x1005c0) X(save, 0x1005c6) X(saved, 0x1005cc)             \
    X(switch_test, 0x1005d0) X(second_lives, 0x1005d6) X(player_switch, 0x1005dc)                  \
    X(opened, 0x100600) X(load_test, 0x100602) X(load_lost, 0x100608) X(turn, 0x10060e)             \
    X(pass_turn, 0x100614) X(result, 0x100622) X(lives_left, 0x100636) X(none, 0x10063a)           \
    X(exit, 0x10063c)
// Shows display buffer `buffer` on plane A and ends the game with exit(errno) when the
// write fails; then a 4-tick sleep, the other buffer cleared and the panel drawn anew for
// shown_buffer `shown`.
#define SHOW_AND_CLEAR(k, buffer, other, shown, next_label)                                          \
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[4] + (buffer)));                                          \
    cpu.d[0] = alu_logic<32>(cpu.d[0] & ADDRESS_BITS);                                                \
    cpu.d[0] = alu_logic<32>(cpu.d[0] | SHOW_WORD);                                                   \
    screens::wrli_args(cpu.a[4], gc::lct_a, 2, 7, cpu.d[0]);                                                    \
    BZ_CALL_PC(screens_lib::dc_wrli, shown_##k);                                                      \
    BZ_LABEL(shown_##k, 4); /* lea 12(a7),a7 ; moveq #-1,d1 ; cmp.l d0,d1 ; bne.s sleep */            \
    cpu.a[7] += 12;                                                                                   \
    cpu.d[1] = alu_logic<32>(FAILED);                                                                 \
    alu_cmp<32>(cpu.d[1], cpu.d[0]);                                                                  \
    if (cc_ne()) goto sleep_##k;                                                                      \
    BZ_LABEL(show_##k##_failed, 2); /* move.l errno(a6),d0 ; jsr exit */                              \
    cpu.d[0] = alu_logic<32>(guest_rl(bz::static_addr(statics::errno_)));                             \
    BZ_FAR_CALL(guest_call, screens_lib::exit, sleep_##k);                                            \
    BZ_LABEL(sleep_##k, 2); /* moveq #4,d0 ; jsr tsleep */                                            \
    cpu.d[0] = alu_logic<32>(4);                                                                      \
    BZ_FAR_CALL(guest_call, screens_lib::tsleep, slept_##k);                                          \
    BZ_LABEL(slept_##k, 4); /* memset(other, 0, 109228) */                                            \
    guest_push32(CLEAR_BYTES);                                                                        \
    cpu.d[1] = alu_logic<32>(0);                                                                      \
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[4] + (other)));                                           \
    BZ_FAR_CALL(guest_call, screens_lib::memset, cleared_##k);                                        \
    BZ_LABEL(cleared_##k, 7); /* addq.l #4,a7 ; panel_redraw = 1 ; shown_buffer = shown ; scoring(0, 1, 0) */ \
    cpu.a[7] += 4;                                                                                    \
    guest_ww(cpu.a[4] + gc::panel_redraw, alu_logic<16>(1));                                          \
    guest_ww(cpu.a[4] + gc::shown_buffer, alu_logic<16>(shown));                                      \
    guest_push32(0);                                                                                  \
    cpu.d[1] = alu_logic<32>(1);                                                                      \
    cpu.d[0] = alu_logic<32>(0);                                                                      \
    BZ_CALL_PC(screens_lib::scoring, next_label)
BZ_ROUTINE(after_the_game, "after_the_game", AFTER_THE_GAME_LABELS) {
    BZ_ENTRY(AFTER_THE_GAME_LABELS);
    BZ_LABEL(start, 4);  // link ; movem ; movea.l d0,a4 ; move.l (a4),d0 ; bsr dc_relea (D1 as the caller left it)
    bz::open_frame(0, AFTER_SAVES);
    cpu.a[4] = cpu.d[0];
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[4] + gc::video_path));
    BZ_CALL_PC(screens_lib::dc_relea, released_1);
    BZ_LABEL(released_1, 2);  // move.l (a4),d0 ; bsr dc_relea
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[4] + gc::video_path));
    BZ_CALL_PC(screens_lib::dc_relea, released_2);
    BZ_LABEL(released_2, 3);  // moveq #2,d1 ; move.l a4,d0 ; bsr puzzle
    cpu.d[1] = alu_logic<32>(2);
    cpu.d[0] = alu_logic<32>(cpu.a[4]);
    BZ_CALL_PC(screens_lib::puzzle, puzzled);
    BZ_LABEL(puzzled, 2);  // moveq #0,d0 ; bsr ds_dispatch_execute
    cpu.d[0] = alu_logic<32>(0);
    BZ_CALL_PC(screens_lib::ds_dispatch_execute, emptied);
    BZ_LABEL(emptied, 9);  // buffer 1 on plane A, then buffer 2 cleared
    SHOW_AND_CLEAR(1, gc::display_buffer_1, gc::display_buffer_2, 1, panel_2);
    BZ_LABEL(panel_2, 10);  // addq.l #4,a7 ; buffer 2 on plane A, then buffer 1 cleared
    cpu.a[7] += 4;
    SHOW_AND_CLEAR(2, gc::display_buffer_2, gc::display_buffer_1, 2, panel_1);
    BZ_LABEL(panel_1, 3);  // addq.l #4,a7 ; move.l a4,d0 ; bsr get_the_fxxxxxx_bonus
    cpu.a[7] += 4;
    cpu.d[0] = alu_logic<32>(cpu.a[4]);
    BZ_CALL_PC(screens_lib::get_the_fxxxxxx_bonus, got_bonus);
    BZ_LABEL(got_bonus, 5);  // move.w d0,d4 ; the record into a3 ; tst.w 1322(a4) ; bne.w lost
    set_word(cpu.d[4], alu_logic<16>(cpu.d[0]));
    current_record();
    alu_tst<16>(guest_rw(cpu.a[4] + gc::open_door_count));
    if (cc_ne()) goto lost;
    BZ_LABEL(completed, 5);  // addq.w #1,2(a3) ; scoring(0, 0, 1)
    guest_ww(cpu.a[3] + pr::stage_in_level, alu_add<16>(rec_w(pr::stage_in_level), 1));
    guest_push32(1);
    cpu.d[1] = alu_logic<32>(0);
    cpu.d[0] = alu_logic<32>(0);
    BZ_CALL_PC(screens_lib::scoring, completed_panel);
    BZ_LABEL(completed_panel, 3);  // addq.l #4,a7 ; moveq #3,d0 ; bsr ds_dispatch_execute
    cpu.a[7] += 4;
    cpu.d[0] = alu_logic<32>(3);
    BZ_CALL_PC(screens_lib::ds_dispatch_execute, completed_run);
    BZ_LABEL(completed_run, 4);  // addq.l #1,86(a4) ; moveq #7,d0 ; cmp.l 86(a4),d0 ; bge.s item_ok
    guest_wl(cpu.a[4] + gc::music_item, alu_add<32>(guest_rl(cpu.a[4] + gc::music_item), 1));
    cpu.d[0] = alu_logic<32>(7);
    alu_cmp<32>(cpu.d[0], guest_rl(cpu.a[4] + gc::music_item));
    if (cc_ge()) goto item_ok;
    BZ_LABEL(item_wrap, 2);  // moveq #5,d0 ; move.l d0,86(a4)
    cpu.d[0] = alu_logic<32>(5);
    guest_wl(cpu.a[4] + gc::music_item, alu_logic<32>(cpu.d[0]));
    BZ_LABEL(item_ok, 2);  // tst.w 1432(a4) ; beq.s stage_test
    alu_tst<16>(guest_rw(cpu.a[4] + gc::second_player));
    if (cc_eq()) goto stage_test;
    BZ_LABEL(load_early, 3);  // move.w d4,d0 ; ext.l d0 ; bsr load_stage
    set_word(cpu.d[0], alu_logic<16>(cpu.d[4]));
    cpu.d[0] = alu_ext_l(cpu.d[0]);
    BZ_CALL_PC(screens_lib::load_stage, stage_test);
    BZ_LABEL(stage_test, 2);  // cmpi.w #8,(a3) ; bne.s other_stage
    alu_cmp<16>(rec_w(pr::stage), 8);
    if (cc_ne()) goto other_stage;
    BZ_LABEL(last_stage, 2);  // cmpi.w #14,2(a3) ; bne.s last_past
    alu_cmp<16>(rec_w(pr::stage_in_level), 14);
    if (cc_ne()) goto last_past;
    BZ_LABEL(last_row, 3);  // moveq #4,d0 ; move.l d0,86(a4) ; bra.w no_second
    cpu.d[0] = alu_logic<32>(4);
    guest_wl(cpu.a[4] + gc::music_item, alu_logic<32>(cpu.d[0]));
    goto no_second;
    BZ_LABEL(last_past, 2);  // cmpi.w #14,2(a3) ; ble.w no_second
    alu_cmp<16>(rec_w(pr::stage_in_level), 14);
    if (cc_le()) goto no_second;
    BZ_LABEL(won, 3);  // move.w #14,2(a3) ; moveq #1,d0 ; bsr exit_bz
    guest_ww(cpu.a[3] + pr::stage_in_level, alu_logic<16>(14));
    cpu.d[0] = alu_logic<32>(1);
    BZ_CALL_PC(screens_lib::exit_bz, ended);
    BZ_LABEL(ended, 4);  // clr.w 4(a3) ; move.w #15,2(a3) ; btst #3,23(a3) ; beq.w lost_save
    guest_ww(cpu.a[3] + pr::lives, alu_logic<16>(0));
    guest_ww(cpu.a[3] + pr::stage_in_level, alu_logic<16>(15));
    cpu.z = !(guest_rb(cpu.a[3] + pr::flags) & 0x08);
    if (cc_eq()) goto lost_save;
    BZ_LABEL(immortal, 2);  // move.l #$0fffffff,-4(a3) ; bra.w lost_save
    guest_wl(cpu.a[3] - 4, alu_logic<32>(IMMORTAL_SCORE));
    goto lost_save;
    BZ_LABEL(other_stage, 2);  // cmpi.w #9,2(a3) ; bne.s other_past
    alu_cmp<16>(rec_w(pr::stage_in_level), 9);
    if (cc_ne()) goto other_past;
    BZ_LABEL(other_row, 3);  // moveq #4,d0 ; move.l d0,86(a4) ; bra.s no_second
    cpu.d[0] = alu_logic<32>(4);
    guest_wl(cpu.a[4] + gc::music_item, alu_logic<32>(cpu.d[0]));
    goto no_second;
    BZ_LABEL(other_past, 2);  // cmpi.w #9,2(a3) ; ble.s no_second
    alu_cmp<16>(rec_w(pr::stage_in_level), 9);
    if (cc_le()) goto no_second;
    BZ_LABEL(stage_done, 2);  // btst #2,23(a3) ; bne.s keep_puzzle
    cpu.z = !(guest_rb(cpu.a[3] + pr::flags) & 0x04);
    if (cc_ne()) goto keep_puzzle;
    BZ_LABEL(clear_puzzle, 1);  // clr.w 12(a3)
    guest_ww(cpu.a[3] + pr::puzzle_done, alu_logic<16>(0));
    BZ_LABEL(keep_puzzle, 2);  // btst #3,23(a3) ; bne.s last_rows
    cpu.z = !(guest_rb(cpu.a[3] + pr::flags) & 0x08);
    if (cc_ne()) goto last_rows;
    BZ_LABEL(first_row, 2);  // clr.w 2(a3) ; bra.s next_stage
    guest_ww(cpu.a[3] + pr::stage_in_level, alu_logic<16>(0));
    goto next_stage;
    BZ_LABEL(last_rows, 2);  // cmpi.w #7,(a3) ; bne.s row_9
    alu_cmp<16>(rec_w(pr::stage), 7);
    if (cc_ne()) goto row_9;
    BZ_LABEL(row_14, 2);  // move.w #14,2(a3) ; bra.s next_stage
    guest_ww(cpu.a[3] + pr::stage_in_level, alu_logic<16>(14));
    goto next_stage;
    BZ_LABEL(row_9, 1);  // move.w #9,2(a3)
    guest_ww(cpu.a[3] + pr::stage_in_level, alu_logic<16>(9));
    BZ_LABEL(next_stage, 3);  // addq.w #1,(a3) ; cmpi.w #6,(a3) ; bne.s stage_set
    guest_ww(cpu.a[3] + pr::stage, alu_add<16>(rec_w(pr::stage), 1));
    alu_cmp<16>(rec_w(pr::stage), 6);
    if (cc_ne()) goto stage_set;
    BZ_LABEL(skip_6, 1);  // move.w #7,(a3)
    guest_ww(cpu.a[3] + pr::stage, alu_logic<16>(7));
    BZ_LABEL(stage_set, 1);  // move.b #1,14(a3)
    guest_wb(cpu.a[3] + pr::anim, alu_logic<8>(1));
    BZ_LABEL(no_second, 2);  // tst.w 1432(a4) ; bne.s furthest
    alu_tst<16>(guest_rw(cpu.a[4] + gc::second_player));
    if (cc_ne()) goto furthest;
    BZ_LABEL(load_late, 3);  // move.w d4,d0 ; ext.l d0 ; bsr load_stage
    set_word(cpu.d[0], alu_logic<16>(cpu.d[4]));
    cpu.d[0] = alu_ext_l(cpu.d[0]);
    BZ_CALL_PC(screens_lib::load_stage, furthest);
    BZ_LABEL(furthest, 3);  // move.w (a3),d0 ; cmp.w 18(a3),d0 ; ble.s furthest_row
    set_word(cpu.d[0], alu_logic<16>(rec_w(pr::stage)));
    alu_cmp<16>(cpu.d[0], rec_w(pr::top_stage));
    if (cc_le()) goto furthest_row;
    BZ_LABEL(further, 2);  // move.w (a3),18(a3) ; move.w 2(a3),20(a3)
    guest_ww(cpu.a[3] + pr::top_stage, alu_logic<16>(rec_w(pr::stage)));
    guest_ww(cpu.a[3] + pr::top_level, alu_logic<16>(rec_w(pr::stage_in_level)));
    BZ_LABEL(furthest_row, 3);  // move.w (a3),d0 ; cmp.w 18(a3),d0 ; bne.w turn
    set_word(cpu.d[0], alu_logic<16>(rec_w(pr::stage)));
    alu_cmp<16>(cpu.d[0], rec_w(pr::top_stage));
    if (cc_ne()) goto turn;
    BZ_LABEL(same_stage, 3);  // move.w 20(a3),d0 ; cmp.w 2(a3),d0 ; bge.w turn
    set_word(cpu.d[0], alu_logic<16>(rec_w(pr::top_level)));
    alu_cmp<16>(cpu.d[0], rec_w(pr::stage_in_level));
    if (cc_ge()) goto turn;
    BZ_LABEL(further_row, 2);  // move.w 2(a3),20(a3) ; bra.w turn
    guest_ww(cpu.a[3] + pr::top_level, alu_logic<16>(rec_w(pr::stage_in_level)));
    goto turn;
    BZ_LABEL(lost, 6);  // subq.w #1,4(a3) ; move.w #1,1330(a4) ; scoring(0, 0, 1)
    guest_ww(cpu.a[3] + pr::lives, alu_sub<16>(rec_w(pr::lives), 1));
    guest_ww(cpu.a[4] + gc::panel_redraw, alu_logic<16>(1));
    guest_push32(1);
    cpu.d[1] = alu_logic<32>(0);
    cpu.d[0] = alu_logic<32>(0);
    BZ_CALL_PC(screens_lib::scoring, lost_panel);
    BZ_LABEL(lost_panel, 3);  // addq.l #4,a7 ; moveq #3,d0 ; bsr ds_dispatch_execute
    cpu.a[7] += 4;
    cpu.d[0] = alu_logic<32>(3);
    BZ_CALL_PC(screens_lib::ds_dispatch_execute, lost_save);
    BZ_LABEL(lost_save, 2);  // tst.w 4(a3) ; bne.s switch_test
    alu_tst<16>(rec_w(pr::lives));
    if (cc_ne()) goto switch_test;
    BZ_LABEL(save, 2);  // moveq #0,d0 ; bsr gh_save
    cpu.d[0] = alu_logic<32>(0);
    BZ_CALL_PC(screens_lib::gh_save, saved);
    BZ_LABEL(saved, 1);  // clr.w 1322(a4)
    guest_ww(cpu.a[4] + gc::open_door_count, alu_logic<16>(0));
    BZ_LABEL(switch_test, 2);  // tst.w 1432(a4) ; beq.s load_test
    alu_tst<16>(guest_rw(cpu.a[4] + gc::second_player));
    if (cc_eq()) goto load_test;
    BZ_LABEL(second_lives, 2);  // tst.w 4(a3) ; bne.s load_test
    alu_tst<16>(rec_w(pr::lives));
    if (cc_ne()) goto load_test;
    BZ_LABEL(player_switch, 9);  // eori.w #1,1430(a4) ; clr.w 1432(a4) ; the record into a3 ; open_level(stage, 1, 1)
    guest_ww(cpu.a[4] + gc::current_player, alu_logic<16>(guest_rw(cpu.a[4] + gc::current_player) ^ 1));
    guest_ww(cpu.a[4] + gc::second_player, alu_logic<16>(0));
    current_record();
    guest_push32(1);
    cpu.d[1] = alu_logic<32>(1);
    set_word(cpu.d[0], alu_logic<16>(rec_w(pr::stage)));
    cpu.d[0] = alu_ext_l(cpu.d[0]);
    BZ_CALL_PC(screens_lib::open_level, opened);
    BZ_LABEL(opened, 1);  // addq.l #4,a7
    cpu.a[7] += 4;
    BZ_LABEL(load_test, 2);  // tst.w 4(a3) ; beq.s turn
    alu_tst<16>(rec_w(pr::lives));
    if (cc_eq()) goto turn;
    BZ_LABEL(load_lost, 2);  // moveq #0,d0 ; bsr load_stage
    cpu.d[0] = alu_logic<32>(0);
    BZ_CALL_PC(screens_lib::load_stage, turn);
    BZ_LABEL(turn, 2);  // tst.w 1432(a4) ; beq.s result
    alu_tst<16>(guest_rw(cpu.a[4] + gc::second_player));
    if (cc_eq()) goto result;
    BZ_LABEL(pass_turn, 1);  // eori.w #1,1430(a4)
    guest_ww(cpu.a[4] + gc::current_player, alu_logic<16>(guest_rw(cpu.a[4] + gc::current_player) ^ 1));
    BZ_LABEL(result, 5);  // the record into a3 ; tst.w 4(a3) ; beq.s none
    current_record();
    alu_tst<16>(rec_w(pr::lives));
    if (cc_eq()) goto none;
    BZ_LABEL(lives_left, 2);  // moveq #1,d0 ; bra.s exit
    cpu.d[0] = alu_logic<32>(1);
    goto exit;
    BZ_LABEL(none, 1);  // moveq #0,d0
    cpu.d[0] = alu_logic<32>(0);
    BZ_LABEL(exit, 3);  // movem.l -16(a5),d4/a0/a3/a4 ; unlk a5 ; rts
    bz::movem_load(cpu.a[5] - 16, AFTER_SAVES);
    bz::unlk(5);
    BZ_RTS();
}
#undef SHOW_AND_CLEAR

}  // namespace game
