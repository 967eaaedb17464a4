// The hidden objects: the jump object (a point above a floor line that the player's box
// takes in) and the door object (a door the player enters), each found a set number of
// times with a hold-off after every find, and the grant of the reward they post: coins,
// power, lives, the sparkle, a hit on every actor or the transformation of actors.
#include "recompiled/game/rooms/reward_rule.h"

namespace game {

namespace {
constexpr uint16_t DETECT_SAVES = 0x0704;  // D2/A0-A2
constexpr uint16_t GRANT_SAVES = 0x1ffc;   // D2-D7/A0-A4
constexpr uint32_t EEGG_TABLE = 0x102de8;  // the grant's switch table, 13 entries
constexpr uint16_t LAST_REWARD = 12;
constexpr uint16_t JUMP_HOLD = 6, DOOR_HOLD = 4;
constexpr uint32_t AFX_COIN = 6, AFX_LIFE = 8, AFX_POWER = 11;
constexpr uint32_t DOOR_ROW = 4, ACTOR = 10, HIT = 4, ERASE = 1;
constexpr int16_t MAX_LIVES = 99;
constexpr uint16_t SPARKLE_SHORT = 1000, SPARKLE_LONG = 7200, FLASH = 36;

using rooms::dec_static;
using rooms::descriptor_field;
using rooms::st;
// d0 := the layout cell address of the descriptor's floor and column.
inline void descriptor_cell() {
    descriptor_field(3, 7);
    cpu.d[0] = alu_mulu(cpu.d[0], 14);
    cpu.a[0] = guest_rl(cpu.a[2] + gc::stage_layout) + sl::cells + cpu.d[0];
    descriptor_field(6, 7);
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[0]));
    cpu.d[0] = alu_logic<32>(cpu.a[0] + (cpu.d[0] & 0xffff));
}
// A detector's start: its frame, a2 = game_context, d2 = the descriptor, the hold-off
// lowered, the set-up flag (the low word of the stack long at flag(a5)) tested.
inline void detector_start(uint32_t hold, uint32_t flag) {
    bz::open_frame(0, DETECT_SAVES);
    cpu.a[2] = cpu.d[0];
    set_word(cpu.d[2], alu_logic<16>(cpu.d[1]));
    dec_static(hold);
    alu_tst<16>(guest_rw(cpu.a[5] + flag));
}
// a3 := record d2 of the eegg block.
inline void actor_record() {
    set_word(cpu.d[0], alu_logic<16>(cpu.d[2]));
    cpu.d[0] = alu_muls(cpu.d[0], eegg::size);
    cpu.a[3] = guest_rl(cpu.a[2] + gc::eegg_block) + eegg_block::records + cpu.d[0];
}
// The handler of the record at a3 with command c: D0 = the record, D1 = game_context.
inline void command_args(uint32_t c) {
    guest_ww(cpu.a[3] + eegg::pass, alu_logic<16>(c));
    cpu.d[1] = alu_logic<32>(cpu.a[2]);
    cpu.d[0] = alu_logic<32>(cpu.a[3]);
    cpu.a[0] = guest_rl(cpu.a[3] + eegg::handler);
}
// The buffer selector, 1 or 2: cmpi.w #1,1172(a2).
inline void selector_is_1() { alu_cmp<16>(guest_rw(cpu.a[2] + gc::shown_buffer), 1); }
inline void set_selector(uint32_t v) { guest_ww(cpu.a[2] + gc::shown_buffer, alu_logic<16>(v)); }
// ds_dispatch_execute(n).
inline void polls(uint32_t n) { cpu.d[0] = alu_logic<32>(n); }
inline void sound(uint32_t afx) { cpu.d[0] = alu_logic<32>(afx); }
}  // namespace

// jump_coll_det: D0 = game_context, D1 = descriptor, stack long = set-up flag (its low
// word). Set-up arms the jump object; a test finds it when the target lies strictly inside
// the player's box, and posts its reward.
#define JUMP_COLL_DET_LABELS(X)                                                                     \
    X(start, 0x102e0c) X(setup, 0x102e20) X(setup_off, 0x102e36) X(setup_on, 0x102e40)           \
    X(test, 0x102e98) X(test_hold, 0x102e9e) X(test_x1, 0x102ea4) X(test_x2, 0x102eb4)               \
    X(test_y1, 0x102ec2) X(test_y2, 0x102ed0) X(found, 0x102ede) X(jump_kind, 0x102ee4)               \
    X(jump_step, 0x102eec) X(jump_half, 0x102ef2) X(jump_half_step, 0x102efa) X(jump_left, 0x102efe) \
    X(used_up, 0x102f04)                                                                             \
    BZ_REWARD_RULE_LABELS(X, jump, 0x102f08)                                                         \
    X(ret0, 0x102f98) X(done, 0x102f9c)
BZ_ROUTINE(jump_coll_det, "jump_coll_det", JUMP_COLL_DET_LABELS) {
    BZ_ENTRY(JUMP_COLL_DET_LABELS);
    BZ_LABEL(start, 6);                // link a5,#0 ; movem ; movea.l d0,a2 ; move.w d1,d2 ; subq.w #1,$2c8 ; tst.w 10(a5) ; beq.s test
    detector_start(statics::jump_hold, 10);
    if (cc_eq()) goto test;
    BZ_LABEL(setup, 5);                // clr.w $2c8 ; the kind ; move.w d0,$2be ; bne.s setup_on
    guest_ww(st(statics::jump_hold), alu_logic<16>(0));
    descriptor_field(12, 15);
    guest_ww(st(statics::jump_kind), alu_logic<16>(cpu.d[0]));
    if (cc_ne()) goto setup_on;
    BZ_LABEL(setup_off, 2);            // clr.w $2bc ; bra.w ret0
    guest_ww(st(statics::jump_active), alu_logic<16>(0));
    goto ret0;
    BZ_LABEL(setup_on, 19);            // active, target x and y, count, toggle ; bra.s ret0
    guest_ww(st(statics::jump_active), alu_logic<16>(1));
    descriptor_field(6, 7);
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[0]));
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[2] + gc::column_x + (cpu.d[0] & 0xffff))));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], 16));
    guest_ww(st(statics::jump_x), cpu.d[0]);
    descriptor_field(3, 7);
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[0]));
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[2] + gc::floor_y + (cpu.d[0] & 0xffff))));
    set_word(cpu.d[0], alu_sub<16>(cpu.d[0], 33));
    guest_ww(st(statics::jump_y), cpu.d[0]);
    descriptor_field(9, 7);
    guest_ww(st(statics::jump_count), alu_logic<16>(cpu.d[0]));
    guest_ww(st(statics::jump_toggle), alu_logic<16>(1));
    goto ret0;
    BZ_LABEL(test, 2);                 // tst.w $2bc ; beq.s ret0
    alu_tst<16>(guest_rw(st(statics::jump_active)));
    if (cc_eq()) goto ret0;
    BZ_LABEL(test_hold, 2);            // tst.w $2c8 ; bge.s ret0
    alu_tst<16>(guest_rw(st(statics::jump_hold)));
    if (cc_ge()) goto ret0;
    BZ_LABEL(test_x1, 5);              // movea.l 592(a2),a0 ; move.w 270(a0),d0 ; addq.w #7,d0 ; cmp.w $2c0,d0 ; bge.s ret0
    cpu.a[0] = guest_rl(cpu.a[2] + gc::player_object);
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[0] + po::x)));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], 7));
    alu_cmp<16>(cpu.d[0], guest_rw(st(statics::jump_x)));
    if (cc_ge()) goto ret0;
    BZ_LABEL(test_x2, 4);              // move.w 270(a0),d0 ; addi.w #25,d0 ; cmp.w $2c0,d0 ; ble.s ret0
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[0] + po::x)));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], 25));
    alu_cmp<16>(cpu.d[0], guest_rw(st(statics::jump_x)));
    if (cc_le()) goto ret0;
    BZ_LABEL(test_y1, 4);              // move.w 272(a0),d0 ; addq.w #5,d0 ; cmp.w $2c2,d0 ; bge.s ret0
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[0] + po::y)));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], 5));
    alu_cmp<16>(cpu.d[0], guest_rw(st(statics::jump_y)));
    if (cc_ge()) goto ret0;
    BZ_LABEL(test_y2, 4);              // move.w 272(a0),d0 ; addi.w #28,d0 ; cmp.w $2c2,d0 ; ble.s ret0
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[0] + po::y)));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], 28));
    alu_cmp<16>(cpu.d[0], guest_rw(st(statics::jump_y)));
    if (cc_le()) goto ret0;
    BZ_LABEL(found, 1);                // move.w #6,$2c8
    guest_ww(st(statics::jump_hold), alu_logic<16>(JUMP_HOLD));
    BZ_FIND_COUNT(jump, st(statics::jump_kind), statics::jump_count, statics::jump_toggle);
    BZ_LABEL(used_up, 1);              // clr.w $2bc
    guest_ww(st(statics::jump_active), alu_logic<16>(0));
    BZ_REWARD_RULE(jump, st(statics::jump_kind), done);
    BZ_LABEL(ret0, 1);                 // moveq #0,d0
    cpu.d[0] = alu_logic<32>(0);
    BZ_LABEL(done, 3);                 // movem ; unlk a5 ; rts
    bz::close_frame(DETECT_SAVES);
    BZ_RTS();
}

// room_coll_det: D0 = game_context, D1 = descriptor, stack longs = mode (3 the easter-egg
// position, 4 the door object) and the set-up flag (its low word). A test finds the door
// object when the player starts into its door.
#define ROOM_COLL_DET_LABELS(X)                                                                     \
    X(start, 0x102fa8) X(setup, 0x102fbc) X(setup_3, 0x102fc8)            \
    X(setup_3_door, 0x102fea) X(setup_4, 0x102ff0) X(setup_door, 0x102ff8) X(setup_door_cell, 0x102ffc) \
    X(setup_door_kind, 0x10301a) X(setup_none, 0x103030) X(setup_count, 0x103038)                    \
    X(setup_toggle, 0x103048) X(test, 0x103054) X(test_row, 0x10305a) X(test_column, 0x103066)       \
    X(test_cell, 0x10306c) X(test_door, 0x103070) X(found, 0x103078) X(door_kind, 0x10307e)          \
    X(door_step, 0x103086) X(door_half, 0x10308c) X(door_half_step, 0x103094) X(door_left, 0x103098) \
    X(used_up, 0x10309e)                                                                             \
    BZ_REWARD_RULE_LABELS(X, door, 0x1030a2)                                                         \
    X(ret0, 0x103144) X(done, 0x103146)
BZ_ROUTINE(room_coll_det, "room_coll_det", ROOM_COLL_DET_LABELS) {
    BZ_ENTRY(ROOM_COLL_DET_LABELS);
    BZ_LABEL(start, 6);                // link a5,#0 ; movem ; movea.l d0,a2 ; move.w d1,d2 ; subq.w #1,$2ce ; tst.w 14(a5) ; beq.s test
    detector_start(statics::door_hold, 14);
    if (cc_eq()) goto test;
    BZ_LABEL(setup, 3);                // clr.w $2ce ; move.l 8(a5),d1 ; moveq #3,d0 ; cmp.l d0,d1 ; bne.s setup_4
    guest_ww(st(statics::door_hold), alu_logic<16>(0));
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[5] + 8));
    alu_cmp<32>(cpu.d[1], 3);
    if (cc_ne()) goto setup_4;
    BZ_LABEL(setup_3, 1);              // the cell of the descriptor into 1348(a2)
    descriptor_cell();
    guest_wl(cpu.a[2] + gc::eegg_cell, alu_logic<32>(cpu.d[0]));
    BZ_LABEL(setup_3_door, 2);         // clr.l 1344(a2) ; bra.s setup_count
    guest_wl(cpu.a[2] + gc::door_eegg_cell, alu_logic<32>(0));
    goto setup_count;
    BZ_LABEL(setup_4, 2);              // cmpi.l #4,d1 ; bne.s setup_none
    alu_cmp<32>(cpu.d[1], 4);
    if (cc_ne()) goto setup_none;
    BZ_LABEL(setup_door, 1);           // clr.l 1348(a2)
    guest_wl(cpu.a[2] + gc::eegg_cell, alu_logic<32>(0));
    BZ_LABEL(setup_door_cell, 1);      // the cell into 1344(a2)
    descriptor_cell();
    guest_wl(cpu.a[2] + gc::door_eegg_cell, alu_logic<32>(cpu.d[0]));
    BZ_LABEL(setup_door_kind, 2);      // the kind into 1342(a2) ; bra.s setup_count
    descriptor_field(12, 15);
    guest_ww(cpu.a[2] + gc::door_eegg_kind, alu_logic<16>(cpu.d[0]));
    goto setup_count;
    BZ_LABEL(setup_none, 2);           // clr.l 1348(a2) ; clr.l 1344(a2)
    guest_wl(cpu.a[2] + gc::eegg_cell, alu_logic<32>(0));
    guest_wl(cpu.a[2] + gc::door_eegg_cell, alu_logic<32>(0));
    BZ_LABEL(setup_count, 2);          // the count into $2ca
    descriptor_field(9, 7);
    guest_ww(st(statics::door_count), alu_logic<16>(cpu.d[0]));
    BZ_LABEL(setup_toggle, 2);         // move.w #1,$2cc ; bra.s ret0
    guest_ww(st(statics::door_toggle), alu_logic<16>(1));
    goto ret0;
    BZ_LABEL(test, 2);                 // tst.w $2ce ; bge.s ret0
    alu_tst<16>(guest_rw(st(statics::door_hold)));
    if (cc_ge()) goto ret0;
    BZ_LABEL(test_row, 3);             // movea.l 592(a2),a0 ; cmpi.w #4,282(a0) ; bne.s done
    cpu.a[0] = guest_rl(cpu.a[2] + gc::player_object);
    alu_cmp<16>(guest_rw(cpu.a[0] + po::state_row), DOOR_ROW);
    if (cc_ne()) goto done;
    BZ_LABEL(test_column, 2);          // tst.w 286(a0) ; bne.s done
    alu_tst<16>(guest_rw(cpu.a[0] + po::state_column));
    if (cc_ne()) goto done;
    BZ_LABEL(test_cell, 1);            // move.l 260(a0),d0
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[0] + po::cell));
    BZ_LABEL(test_door, 2);            // cmp.l 1344(a2),d0 ; bne.s done
    alu_cmp<32>(cpu.d[0], guest_rl(cpu.a[2] + gc::door_eegg_cell));
    if (cc_ne()) goto done;
    BZ_LABEL(found, 1);                // move.w #4,$2ce
    guest_ww(st(statics::door_hold), alu_logic<16>(DOOR_HOLD));
    BZ_FIND_COUNT(door, cpu.a[2] + gc::door_eegg_kind, statics::door_count, statics::door_toggle);
    BZ_LABEL(used_up, 1);              // clr.l 1344(a2)
    guest_wl(cpu.a[2] + gc::door_eegg_cell, alu_logic<32>(0));
    BZ_REWARD_RULE(door, cpu.a[2] + gc::door_eegg_kind, done);
    BZ_LABEL(ret0, 1);                 // moveq #0,d0
    cpu.d[0] = alu_logic<32>(0);
    BZ_LABEL(done, 3);                 // movem ; unlk a5 ; rts
    bz::close_frame(DETECT_SAVES);
    BZ_RTS();
}

// The selector flip at `p`: 1 becomes 2, anything else 1; then on at `next`.
#define BZ_SELECTOR_FLIP(p, next)                                                        \
    BZ_LABEL(p, 2); /* cmpi.w #1,1172(a2) ; bne.s one */                                \
    selector_is_1();                                                                    \
    if (cc_ne()) goto p##_one;                                                          \
    BZ_LABEL(p##_two, 2); /* move.w #2,1172(a2) ; bra.s next */                         \
    set_selector(2);                                                                    \
    goto next;                                                                          \
    BZ_LABEL(p##_one, 1); /* move.w #1,1172(a2) */                                      \
    set_selector(1)
#define BZ_SELECTOR_FLIP_LABELS(X, p, at) X(p, (at)) X(p##_two, (at) + 8) X(p##_one, (at) + 0x10)

// eegg_coll_det: D0 = game_context, D1 = the number of eegg_records. Runs both detectors,
// then grants the reward waiting in eegg_reward through the program's switch table.
//   a2 = game_context, a4 = the player record, d3 = the reward, d7 = the records,
//   d2 = the record number, a3 = the record, d4/d5 = its placement words.
#define EEGG_COLL_DET_LABELS(X)                                                                      \
    X(start, 0x102af6) X(after_jump, 0x102b08) X(after_room, 0x102b12)         \
    X(dispatch, 0x102b1c) X(coin, 0x102b24) X(coin_sound, 0x102b34) X(power, 0x102b38)               \
    X(power_changed, 0x102b5a) X(power_sound, 0x102b60) X(life, 0x102b64) X(life_add, 0x102b6e)      \
    X(life_sound, 0x102b72) X(life_done, 0x102b84) X(sparkle, 0x102b88) X(sparkle_short, 0x102b92)   \
    X(sparkle_long, 0x102b9a) X(sparkle_on, 0x102ba0)                      \
    X(sparkled, 0x102bb2) X(sparkle_done, 0x102bb8) X(hit, 0x102bba) X(hit_loop, 0x102bbe)           \
    X(hit_polled, 0x102bc4) X(hit_call, 0x102bda) X(hit_next, 0x102bea) X(hit_test, 0x102bec)         \
    X(hit_done, 0x102bf0) X(hit_sound, 0x102bfa) X(transform, 0x102bfe) X(tr_loop, 0x102c02)          \
    X(tr_polled, 0x102c08) X(tr_k47, 0x102c22) X(tr_k42, 0x102c28) X(tr_k50, 0x102c2e)                \
    X(tr_k29, 0x102c34) X(tr_busy, 0x102c3a) X(tr_busy3, 0x102c40) X(tr_k41, 0x102c48)                \
    X(tr_k21, 0x102c4e) X(tr_k32, 0x102c54) X(tr_k32_3, 0x102c5a) X(tr_sub, 0x102c62)                 \
    X(tr_sub5, 0x102c6a) X(tr_sub3, 0x102c70) X(tr_hit, 0x102c76) X(tr_hit_called, 0x102c90)          \
    X(tr_hit_polled, 0x102c96) X(tr_state, 0x102c98) X(tr_erase, 0x102ca0) X(tr_erase_polled, 0x102ca6) \
    BZ_SELECTOR_FLIP_LABELS(X, tr_flip, 0x102cb8) X(tr_flipped, 0x102cce)                            \
    X(tr_other_polled, 0x102cd4) BZ_SELECTOR_FLIP_LABELS(X, tr_back, 0x102ce6) X(tr_keep, 0x102cfc)  \
    X(tr_reset, 0x102d0a) X(tr_cleared, 0x102d18) X(tr_kind_2, 0x102d2e) X(tr_kind_4, 0x102d3a)       \
    X(tr_new, 0x102d44) X(tr_new_polled, 0x102d4a) X(tr_next, 0x102d5c) X(tr_test, 0x102d5e)          \
    X(tr_done, 0x102d66) X(tr_panel, 0x102d6c) BZ_SELECTOR_FLIP_LABELS(X, tr_p, 0x102d78)            \
    X(tr_p_flipped, 0x102d8e) X(tr_score, 0x102d94) X(tr_scored, 0x102da0)                           \
    BZ_SELECTOR_FLIP_LABELS(X, tr_q, 0x102da8) X(tr_q_flipped, 0x102dbe) X(tr_score2, 0x102dc4)      \
    X(tr_scored2, 0x102dd0) X(clear, 0x102de2) X(nothing, 0x102e02)
BZ_ROUTINE(eegg_coll_det, "eegg_coll_det", EEGG_COLL_DET_LABELS) {
    BZ_ENTRY(EEGG_COLL_DET_LABELS);
    BZ_LABEL(start, 7);                // movem ; movea.l d0,a2 ; move.w d1,d7 ; clr.l -(a7) ; moveq #0,d1 ; move.l a2,d0 ; bsr jump_coll_det
    bz::movem_push(GRANT_SAVES);
    cpu.a[2] = cpu.d[0];
    set_word(cpu.d[7], alu_logic<16>(cpu.d[1]));
    guest_push32(0);
    cpu.d[1] = alu_logic<32>(0);
    cpu.d[0] = alu_logic<32>(cpu.a[2]);
    BZ_CALL(jump_coll_det, rooms_pc::jump_coll_det, after_jump);
    BZ_LABEL(after_jump, 6);           // addq.l #4,a7 ; clr.l -(a7) ; clr.l -(a7) ; moveq #0,d1 ; move.l a2,d0 ; bsr room_coll_det
    cpu.a[7] += 4;
    guest_push32(0);
    guest_push32(0);
    cpu.d[1] = alu_logic<32>(0);
    cpu.d[0] = alu_logic<32>(cpu.a[2]);
    BZ_CALL(room_coll_det, rooms_pc::room_coll_det, after_room);
    BZ_LABEL(after_room, 7);           // addq.l #8,a7 ; a4 = the player record ; move.w 1340(a2),d3 ; cmpi.w #12,d3 ; bhi.w nothing
    cpu.a[7] += 8;
    rooms::current_player_record();
    cpu.a[4] = cpu.a[1];
    set_word(cpu.d[3], alu_logic<16>(guest_rw(cpu.a[2] + gc::eegg_reward)));
    alu_cmp<16>(cpu.d[3], LAST_REWARD);
    if (cc_hi()) goto nothing;
    BZ_LABEL(dispatch, 3);             // move.w d3,d0 ; add.w d0,d0 ; move.w table(pc,d0.w),d0 ; jmp (pc,d0.w)
    BZ_JUMP(bz::switch_target(EEGG_TABLE, cpu.d[3] & 0xffff));

    BZ_LABEL(coin, 3);                 // addq.w #1,6(a4) ; moveq #6,d0 ; jsr playAFX
    guest_ww(cpu.a[4] + pr::coins, alu_add<16>(guest_rw(cpu.a[4] + pr::coins), 1));
    sound(AFX_COIN);
    BZ_CALL_PC(rooms_pc::playAFX, coin_sound);
    BZ_LABEL(coin_sound, 1);           // bra.w clear
    goto clear;

    BZ_LABEL(power, 10);               // +336 = 36 ; d0 = 1 for reward 7, else 2 (seq) ; into +10 ; player_clut_change(ctx, -1)
    cpu.a[0] = guest_rl(cpu.a[2] + gc::player_object);
    guest_ww(cpu.a[0] + po::blink_time, alu_logic<16>(FLASH));
    alu_cmp<16>(cpu.d[3], 7);
    set_byte(cpu.d[0], cc_eq() ? 0xff : 0);                          // seq d0
    set_word(cpu.d[0], alu_ext_w(cpu.d[0]));                         // ext.w d0
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], 2));                    // addq.w #2,d0
    guest_ww(cpu.a[4] + pr::power, alu_logic<16>(cpu.d[0]));
    cpu.d[1] = alu_logic<32>(0xffffffff);
    cpu.d[0] = alu_logic<32>(cpu.a[2]);
    BZ_CALL(player_clut_change, rooms_pc::player_clut_change, power_changed);
    BZ_LABEL(power_changed, 2);        // moveq #11,d0 ; jsr playAFX
    sound(AFX_POWER);
    BZ_CALL_PC(rooms_pc::playAFX, power_sound);
    BZ_LABEL(power_sound, 1);          // bra.w clear
    goto clear;

    BZ_LABEL(life, 2);                 // cmpi.w #99,4(a4) ; bge.s life_sound
    alu_cmp<16>(guest_rw(cpu.a[4] + pr::lives), uint16_t(MAX_LIVES));
    if (cc_ge()) goto life_sound;
    BZ_LABEL(life_add, 1);             // addq.w #1,4(a4)
    guest_ww(cpu.a[4] + pr::lives, alu_add<16>(guest_rw(cpu.a[4] + pr::lives), 1));
    BZ_LABEL(life_sound, 2);           // moveq #8,d0 ; jsr playAFX
    sound(AFX_LIFE);
    BZ_CALL_PC(rooms_pc::playAFX, life_done);
    BZ_LABEL(life_done, 1);            // bra.w clear
    goto clear;

    BZ_LABEL(sparkle, 3);              // movea.l 592(a2),a0 ; cmpi.w #1,d3 ; bne.s sparkle_long
    cpu.a[0] = guest_rl(cpu.a[2] + gc::player_object);
    alu_cmp<16>(cpu.d[3], 1);
    if (cc_ne()) goto sparkle_long;
    BZ_LABEL(sparkle_short, 2);        // move.w #1000,318(a0) ; bra.s sparkle_on
    guest_ww(cpu.a[0] + po::sparkle_time, alu_logic<16>(SPARKLE_SHORT));
    goto sparkle_on;
    BZ_LABEL(sparkle_long, 1);         // move.w #7200,318(a0)
    guest_ww(cpu.a[0] + po::sparkle_time, alu_logic<16>(SPARKLE_LONG));
    BZ_LABEL(sparkle_on, 6);           // move.w #36,336(a0) ; move.w #1,320(a0) ; clr.w 326(a0) ; moveq #0,d1 ; move.l a2,d0 ; bsr sparkle_color_cycle
    guest_ww(cpu.a[0] + po::blink_time, alu_logic<16>(FLASH));
    guest_ww(cpu.a[0] + po::sparkle_on, alu_logic<16>(1));
    guest_ww(cpu.a[0] + po::sparkle_at_old, alu_logic<16>(0));
    cpu.d[1] = alu_logic<32>(0);
    cpu.d[0] = alu_logic<32>(cpu.a[2]);
    BZ_CALL(sparkle_color_cycle, rooms_pc::sparkle_color_cycle, sparkled);
    BZ_LABEL(sparkled, 2);             // moveq #11,d0 ; jsr playAFX
    sound(AFX_POWER);
    BZ_CALL_PC(rooms_pc::playAFX, sparkle_done);
    BZ_LABEL(sparkle_done, 1);         // bra.w clear
    goto clear;

    BZ_LABEL(hit, 2);                  // moveq #0,d2 ; bra.s hit_test
    cpu.d[2] = alu_logic<32>(0);
    goto hit_test;
    BZ_LABEL(hit_loop, 2);             // moveq #4,d0 ; jsr ds_dispatch_execute
    polls(4);
    BZ_CALL_PC(rooms_pc::ds_dispatch_execute, hit_polled);
    BZ_LABEL(hit_polled, 6);           // a3 = the record ; cmpi.w #10,4(a3) ; blt.s hit_next
    actor_record();
    alu_cmp<16>(guest_rw(cpu.a[3] + eegg::kind), ACTOR);
    if (cc_lt()) goto hit_next;
    BZ_LABEL(hit_call, 5);             // move.w #4,34(a3) ; move.l a2,d1 ; move.l a3,d0 ; movea.l (a3),a0 ; jsr (a0)
    command_args(HIT);
    BZ_CALL_INDIRECT(cpu.a[0], hit_next);
    BZ_LABEL(hit_next, 1);             // addq.w #1,d2
    set_word(cpu.d[2], alu_add<16>(cpu.d[2], 1));
    BZ_LABEL(hit_test, 2);             // cmp.w d7,d2 ; blt.s hit_loop
    alu_cmp<16>(cpu.d[2], cpu.d[7]);
    if (cc_lt()) BZ_LOOP(hit_loop);
    BZ_LABEL(hit_done, 2);             // moveq #8,d0 ; jsr playAFX
    sound(AFX_LIFE);
    BZ_CALL_PC(rooms_pc::playAFX, hit_sound);
    BZ_LABEL(hit_sound, 1);            // bra.w clear
    goto clear;

    BZ_LABEL(transform, 2);            // moveq #0,d2 ; bra.w tr_test
    cpu.d[2] = alu_logic<32>(0);
    goto tr_test;
    BZ_LABEL(tr_loop, 2);              // moveq #4,d0 ; jsr ds_dispatch_execute
    polls(4);
    BZ_CALL_PC(rooms_pc::ds_dispatch_execute, tr_polled);
    BZ_LABEL(tr_polled, 7);            // a3 = the record ; move.w 4(a3),d0 ; cmpi.w #10,d0 ; blt.w tr_next
    actor_record();
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[3] + eegg::kind)));
    alu_cmp<16>(cpu.d[0], ACTOR);
    if (cc_lt()) goto tr_next;
    BZ_LABEL(tr_k47, 2);               // cmpi.w #47,d0 ; beq.w tr_next
    alu_cmp<16>(cpu.d[0], 47);
    if (cc_eq()) goto tr_next;
    BZ_LABEL(tr_k42, 2);               // cmpi.w #42,d0 ; beq.w tr_next
    alu_cmp<16>(cpu.d[0], 42);
    if (cc_eq()) goto tr_next;
    BZ_LABEL(tr_k50, 2);               // cmpi.w #50,d0 ; beq.w tr_next
    alu_cmp<16>(cpu.d[0], 50);
    if (cc_eq()) goto tr_next;
    BZ_LABEL(tr_k29, 2);               // cmpi.w #29,d0 ; beq.w tr_next
    alu_cmp<16>(cpu.d[0], 29);
    if (cc_eq()) goto tr_next;
    BZ_LABEL(tr_busy, 2);              // tst.w 24(a3) ; beq.s tr_k41
    alu_tst<16>(guest_rw(cpu.a[3] + eegg::stompable));
    if (cc_eq()) goto tr_k41;
    BZ_LABEL(tr_busy3, 2);             // cmpi.w #3,38(a3) ; beq.s tr_hit
    alu_cmp<16>(guest_rw(cpu.a[3] + eegg::status), 3);
    if (cc_eq()) goto tr_hit;
    BZ_LABEL(tr_k41, 2);               // cmpi.w #41,d0 ; beq.s tr_hit
    alu_cmp<16>(cpu.d[0], 41);
    if (cc_eq()) goto tr_hit;
    BZ_LABEL(tr_k21, 2);               // cmpi.w #21,d0 ; beq.s tr_hit
    alu_cmp<16>(cpu.d[0], 21);
    if (cc_eq()) goto tr_hit;
    BZ_LABEL(tr_k32, 2);               // cmpi.w #32,d0 ; bne.s tr_state
    alu_cmp<16>(cpu.d[0], 32);
    if (cc_ne()) goto tr_state;
    BZ_LABEL(tr_k32_3, 2);             // cmpi.w #3,38(a3) ; bne.s tr_state
    alu_cmp<16>(guest_rw(cpu.a[3] + eegg::status), 3);
    if (cc_ne()) goto tr_state;
    BZ_LABEL(tr_sub, 3);               // move.w 40(a3),d1 ; cmpi.w #4,d1 ; beq.s tr_hit
    set_word(cpu.d[1], alu_logic<16>(guest_rw(cpu.a[3] + eegg::sub_state)));
    alu_cmp<16>(cpu.d[1], 4);
    if (cc_eq()) goto tr_hit;
    BZ_LABEL(tr_sub5, 2);              // cmpi.w #5,d1 ; beq.s tr_hit
    alu_cmp<16>(cpu.d[1], 5);
    if (cc_eq()) goto tr_hit;
    BZ_LABEL(tr_sub3, 2);              // cmpi.w #3,d1 ; bne.s tr_state
    alu_cmp<16>(cpu.d[1], 3);
    if (cc_ne()) goto tr_state;
    BZ_LABEL(tr_hit, 6);               // clr.w 48(a3) ; move.w #4,34(a3) ; d1/d0/a0 ; jsr (a0)
    guest_ww(cpu.a[3] + eegg::cleared, alu_logic<16>(0));
    command_args(HIT);
    BZ_CALL_INDIRECT(cpu.a[0], tr_hit_called);
    BZ_LABEL(tr_hit_called, 2);        // moveq #1,d0 ; jsr ds_dispatch_execute
    polls(1);
    BZ_CALL_PC(rooms_pc::ds_dispatch_execute, tr_hit_polled);
    BZ_LABEL(tr_hit_polled, 1);        // bra.w tr_next
    goto tr_next;
    BZ_LABEL(tr_state, 2);             // cmpi.w #3,38(a3) ; bne.w tr_next
    alu_cmp<16>(guest_rw(cpu.a[3] + eegg::status), 3);
    if (cc_ne()) goto tr_next;
    BZ_LABEL(tr_erase, 2);             // moveq #2,d0 ; jsr ds_dispatch_execute
    polls(2);
    BZ_CALL_PC(rooms_pc::ds_dispatch_execute, tr_erase_polled);
    BZ_LABEL(tr_erase_polled, 5);      // move.w #1,34(a3) ; d1/d0/a0 ; jsr (a0)
    command_args(ERASE);
    BZ_CALL_INDIRECT(cpu.a[0], tr_flip);
    BZ_SELECTOR_FLIP(tr_flip, tr_flipped);
    BZ_LABEL(tr_flipped, 2);           // moveq #2,d0 ; jsr ds_dispatch_execute
    polls(2);
    BZ_CALL_PC(rooms_pc::ds_dispatch_execute, tr_other_polled);
    BZ_LABEL(tr_other_polled, 5);      // move.w #1,34(a3) ; d1/d0/a0 ; jsr (a0)
    command_args(ERASE);
    BZ_CALL_INDIRECT(cpu.a[0], tr_back);
    BZ_SELECTOR_FLIP(tr_back, tr_keep);
    BZ_LABEL(tr_keep, 4);              // move.w 10(a3),d4 ; move.w 14(a3),d5 ; moveq #2,d0 ; jsr ds_dispatch_execute
    set_word(cpu.d[4], alu_logic<16>(guest_rw(cpu.a[3] + eegg::place)));
    set_word(cpu.d[5], alu_logic<16>(guest_rw(cpu.a[3] + eegg::floor)));
    polls(2);
    BZ_CALL_PC(rooms_pc::ds_dispatch_execute, tr_reset);
    BZ_LABEL(tr_reset, 4);             // pea 628 ; moveq #0,d1 ; move.l a3,d0 ; jsr memset
    guest_push32(eegg::size);
    cpu.d[1] = alu_logic<32>(0);
    cpu.d[0] = alu_logic<32>(cpu.a[3]);
    BZ_CALL_PC(rooms_pc::memset, tr_cleared);
    BZ_LABEL(tr_cleared, 5);           // addq.l #4,a7 ; move.w d4,10(a3) ; move.w d5,14(a3) ; cmpi.w #12,d3 ; bne.s tr_kind_4
    cpu.a[7] += 4;
    guest_ww(cpu.a[3] + eegg::place, alu_logic<16>(cpu.d[4]));
    guest_ww(cpu.a[3] + eegg::floor, alu_logic<16>(cpu.d[5]));
    alu_cmp<16>(cpu.d[3], LAST_REWARD);
    if (cc_ne()) goto tr_kind_4;
    BZ_LABEL(tr_kind_2, 3);            // move.w #2,4(a3) ; move.l 1356(a2),(a3) ; bra.s tr_new
    guest_ww(cpu.a[3] + eegg::kind, alu_logic<16>(2));
    guest_wl(cpu.a[3] + eegg::handler, alu_logic<32>(guest_rl(cpu.a[2] + gc::transformed_handler_12)));
    goto tr_new;
    BZ_LABEL(tr_kind_4, 2);            // move.w #4,4(a3) ; move.l 1352(a2),(a3)
    guest_ww(cpu.a[3] + eegg::kind, alu_logic<16>(4));
    guest_wl(cpu.a[3] + eegg::handler, alu_logic<32>(guest_rl(cpu.a[2] + gc::transformed_handler)));
    BZ_LABEL(tr_new, 2);               // moveq #2,d0 ; jsr ds_dispatch_execute
    polls(2);
    BZ_CALL_PC(rooms_pc::ds_dispatch_execute, tr_new_polled);
    BZ_LABEL(tr_new_polled, 6);        // clr.w 38(a3) ; clr.w 34(a3) ; d1/d0/a0 ; jsr (a0)
    guest_ww(cpu.a[3] + eegg::status, alu_logic<16>(0));
    command_args(0);
    BZ_CALL_INDIRECT(cpu.a[0], tr_next);
    BZ_LABEL(tr_next, 1);              // addq.w #1,d2
    set_word(cpu.d[2], alu_add<16>(cpu.d[2], 1));
    BZ_LABEL(tr_test, 2);              // cmp.w d7,d2 ; blt.w tr_loop
    alu_cmp<16>(cpu.d[2], cpu.d[7]);
    if (cc_lt()) BZ_LOOP(tr_loop);
    BZ_LABEL(tr_done, 2);              // moveq #8,d0 ; jsr playAFX
    sound(AFX_LIFE);
    BZ_CALL_PC(rooms_pc::playAFX, tr_panel);
    BZ_LABEL(tr_panel, 2);             // clr.w 1340(a2) ; move.w #1,1330(a2)
    guest_ww(cpu.a[2] + gc::eegg_reward, alu_logic<16>(0));
    guest_ww(cpu.a[2] + gc::panel_redraw, alu_logic<16>(1));
    BZ_SELECTOR_FLIP(tr_p, tr_p_flipped);
    BZ_LABEL(tr_p_flipped, 2);         // moveq #2,d0 ; jsr ds_dispatch_execute
    polls(2);
    BZ_CALL_PC(rooms_pc::ds_dispatch_execute, tr_score);
    BZ_LABEL(tr_score, 4);             // clr.l -(a7) ; moveq #0,d1 ; moveq #0,d0 ; jsr scoring
    guest_push32(0);
    cpu.d[1] = alu_logic<32>(0);
    cpu.d[0] = alu_logic<32>(0);
    BZ_CALL_PC(rooms_pc::scoring, tr_scored);
    BZ_LABEL(tr_scored, 2);            // addq.l #4,a7 ; move.w #1,1330(a2)
    cpu.a[7] += 4;
    guest_ww(cpu.a[2] + gc::panel_redraw, alu_logic<16>(1));
    BZ_SELECTOR_FLIP(tr_q, tr_q_flipped);
    BZ_LABEL(tr_q_flipped, 2);         // moveq #2,d0 ; jsr ds_dispatch_execute
    polls(2);
    BZ_CALL_PC(rooms_pc::ds_dispatch_execute, tr_score2);
    BZ_LABEL(tr_score2, 4);            // clr.l -(a7) ; moveq #0,d1 ; moveq #0,d0 ; jsr scoring
    guest_push32(0);
    cpu.d[1] = alu_logic<32>(0);
    cpu.d[0] = alu_logic<32>(0);
    BZ_CALL_PC(rooms_pc::scoring, tr_scored2);
    BZ_LABEL(tr_scored2, 2);           // addq.l #4,a7 ; bra.s nothing
    cpu.a[7] += 4;
    goto nothing;
    BZ_LABEL(clear, 2);                // clr.w 1340(a2) ; bra.s nothing
    guest_ww(cpu.a[2] + gc::eegg_reward, alu_logic<16>(0));
    goto nothing;
    BZ_LABEL(nothing, 2);              // movem ; rts
    bz::movem_pop(GRANT_SAVES);
    BZ_RTS();
}

}  // namespace game
