// The elevator states of rows 1 (the up family, at bottom stops of kind 0xF_) and 2 (the
// down family, at top stops of kind 0xE_): the walk in, the wait, the ride to the other
// stop and the way out. No player frame is drawn in these rows; the routines draw 32 x 31
// blocks of the door picture one line above the standing box of the place. The twins of
// the two families share one body each, over the values of their family.
#include "recompiled/game/player/states.h"

namespace game {
namespace states {

struct up_family {
    static constexpr uint32_t own = 0, other = 204;  // x of the family's pictures, and of the other's
    static constexpr uint32_t other_row = 2;         // the wait's hand-over and the row after the ride
    static constexpr uint32_t handover_kind = 0xE000;
    static constexpr uint32_t ride_column = 3;
    static constexpr uint32_t third = 11, fourth = 12;  // the ride's third and fourth phases
    static constexpr bool holds_at_exit = true, patches_shadow = false;
    // Lines of the pictures at x 170: the departure at the end of the third phase, the
    // arrival at the end of the fourth, the departure and the arrival at its step 5.
    static constexpr uint32_t leave_line = 33, arrive_line = 99, lift_line = 66, land_line = 132;
};
struct down_family {
    static constexpr uint32_t own = 204, other = 0;
    static constexpr uint32_t other_row = 1;
    static constexpr uint32_t handover_kind = 0xF000;
    static constexpr uint32_t ride_column = 4;
    static constexpr uint32_t third = 13, fourth = 14;
    static constexpr bool holds_at_exit = false, patches_shadow = true;
    static constexpr uint32_t leave_line = 99, arrive_line = 33, lift_line = 132, land_line = 66;
};

// Walk-in (column 1): from step 5 on, pictures along lines 66, 99 and 132 until the
// inside picture at step 35, then the wait with the ride pending.
#define GO_IN_LABELS(X) \
    X(start, 0x0) X(not_1, 0x16) X(not_2, 0x1e) X(g3, 0x26) X(g3_35, 0x30) X(g3_35_drawn, 0x56) \
    STATE_RUNG_LABELS(X, g3_30, 0x6c) STATE_RUNG_LABELS(X, g3_25, 0xa0) X(g3_sparkle, 0xd4) \
    X(g3_other, 0xdc) X(g1, 0x102) X(g1_10, 0x10c) X(g1_10_drawn, 0x132) X(g1_not_10, 0x140) \
    X(g1_5, 0x146) STATE_SNAP_LABELS(X, g1, 0x16c) X(g1_snapped, 0x1d6) X(g1_not_5, 0x1fc) \
    X(g1_sparkle, 0x200) X(g1_after, 0x208) X(g2, 0x22e) X(g2_20, 0x238) X(g2_20_drawn, 0x25e) \
    STATE_RUNG_LABELS(X, g2_15, 0x26c) X(g2_sparkle, 0x2a0) X(g2_other, 0x2a8) \
    STATE_TAIL_LABELS(X, 0x2ce)
BZ_SHARED_BODY(go_in, GO_IN_LABELS) {
    BZ_ENTRY(GO_IN_LABELS);
    BZ_LABEL(start, ENTER + 4);  // addq.w #1,step ; move.w sub_state,d0 ; cmpi.w #1,d0 ; beq g1
    enter();
    count_step();
    set_word(cpu.d[0], alu_logic<16>(pw(po::sub_state)));
    alu_cmp<16>(cpu.d[0], 1);
    if (cc_eq()) goto g1;
    BZ_LABEL(not_1, 2);  // cmpi.w #2,d0 ; beq g2
    alu_cmp<16>(cpu.d[0], 2);
    if (cc_eq()) goto g2;
    BZ_LABEL(not_2, 2);  // cmpi.w #3,d0 ; bne done
    alu_cmp<16>(cpu.d[0], 3);
    if (cc_ne()) goto done;
    BZ_LABEL(g3, 3);
    compare_step(35);
    if (cc_ne()) goto g3_30_test;
    BZ_LABEL(g3_35, PICTURE);
    picture_args(at_player, L::own + 102, 132);
    BZ_CALL_PC(plib::dm, g3_35_drawn);
    BZ_LABEL(g3_35_drawn, 5);  // lea ; clr.w state_column ; clr.w step ; move.w #1,ride_pending ; bra done
    drop_dm_args();
    put_pw(po::state_column, 0);
    put_pw(po::step, 0);
    put_pw(po::ride_pending, 1);
    goto done;
    STATE_RUNG(g3_30, 30, g3_25_test, at_player, L::own + 136, 99);
    STATE_RUNG(g3_25, 25, g3_sparkle, at_player, L::own + 136, 66);
    BZ_LABEL(g3_sparkle, 2);
    if (!sparkle()) goto done;
    BZ_LABEL(g3_other, PICTURE);
    picture_args(at_player, L::own + 102, 66);
    goto draw_and_leave;
    BZ_LABEL(g1, 3);
    compare_step(10);
    if (cc_ne()) goto g1_not_10;
    BZ_LABEL(g1_10, PICTURE);
    picture_args(at_player, L::own + 34, 66);
    BZ_CALL_PC(plib::dm, g1_10_drawn);
    BZ_LABEL(g1_10_drawn, 3);  // lea ; move.w #2,sub_state ; bra done
    drop_dm_args();
    put_pw(po::sub_state, 2);
    goto done;
    BZ_LABEL(g1_not_10, 2);  // cmpi.w #5,d0 ; bne.s g1_not_5
    alu_cmp<16>(cpu.d[0], 5);
    if (cc_ne()) goto g1_not_5;
    BZ_LABEL(g1_5, PICTURE);
    erase_standing_args();
    BZ_CALL_PC(plib::dm, g1_erased);
    STATE_SNAP(g1);
    BZ_LABEL(g1_snapped, PICTURE);
    picture_args(at_player, L::own + 0, 66);
    goto draw_and_leave;
    BZ_LABEL(g1_not_5, 1);  // ble done
    if (cc_le()) goto done;
    BZ_LABEL(g1_sparkle, 2);
    if (!sparkle()) goto done;
    BZ_LABEL(g1_after, PICTURE);
    picture_args(at_player, L::own + 0, 66);
    goto draw_and_leave;
    BZ_LABEL(g2, 3);
    compare_step(20);
    if (cc_ne()) goto g2_15_test;
    BZ_LABEL(g2_20, PICTURE);
    picture_args(at_player, L::own + 102, 66);
    BZ_CALL_PC(plib::dm, g2_20_drawn);
    BZ_LABEL(g2_20_drawn, 3);  // lea ; move.w #3,sub_state ; bra done
    drop_dm_args();
    put_pw(po::sub_state, 3);
    goto done;
    STATE_RUNG(g2_15, 15, g2_sparkle, at_player, L::own + 68, 66);
    BZ_LABEL(g2_sparkle, 2);
    if (!sparkle()) goto done;
    BZ_LABEL(g2_other, PICTURE);
    picture_args(at_player, L::own + 34, 66);
    goto draw_and_leave;
    STATE_TAIL();
}

// Wait (column 0); step is left alone. A cell of the other family's kind hands the player
// to that family's wait; button 1 or a pending ride starts the ride (sound 3); the pointer
// pulled down starts the way out.
#define WAIT_LABELS(X) \
    X(start, 0x0) X(inside, 0xe) X(inside_drawn, 0x34) X(kind, 0x38) X(hand_over, 0x48) \
    X(buttons, 0x58) X(pending, 0x60) X(ride, 0x66) X(ride_queued, 0x86) X(come_out_test, 0x8c) \
    X(come_out, 0x94) X(done, 0xa8)
BZ_SHARED_BODY(wait, WAIT_LABELS) {
    BZ_ENTRY(WAIT_LABELS);
    BZ_LABEL(start, ENTER + 2);  // tst.w sparkle_on ; beq.s kind
    enter();
    if (!sparkle()) goto kind;
    BZ_LABEL(inside, PICTURE);
    picture_args(at_player, L::own + 102, 132);
    BZ_CALL_PC(plib::dm, inside_drawn);
    BZ_LABEL(inside_drawn, 1);
    drop_dm_args();
    BZ_LABEL(kind, 5);  // movea.l cell,a0 ; move.w (a0),d0 ; andi.w #$f000,d0 ; cmpi.w #kind,d0 ; bne.s buttons
    cpu.a[0] = guest_rl(cpu.a[2] + po::cell);
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[0]) & 0xf000));
    alu_cmp<16>(cpu.d[0], L::handover_kind);
    if (cc_ne()) goto buttons;
    BZ_LABEL(hand_over, 4);
    put_pw(po::state_row, L::other_row);
    put_pw(po::state_column, 0);
    put_pw(po::step, 0);
    goto done;
    BZ_LABEL(buttons, 2);  // btst #0,1139(a3) ; bne.s ride
    cpu.z = !(guest_rb(cpu.a[3] + gc::pointer_buttons + 3) & 1);
    if (cc_ne()) goto ride;
    BZ_LABEL(pending, 2);  // tst.w ride_pending ; beq.s come_out_test
    alu_tst<16>(pw(po::ride_pending));
    if (cc_eq()) goto come_out_test;
    BZ_LABEL(ride, 7);
    put_pw(po::ride_pending, 0);
    put_pw(po::state_column, L::ride_column);
    put_pw(po::sub_state, 31);
    put_pw(po::step, 0);
    player::queue_sound(3);
    BZ_CALL_PC(plib::ds_dispatch, ride_queued);
    BZ_LABEL(ride_queued, 2);  // clr.w frame_sync ; bra.s done
    put_pw(po::frame_sync, 0);
    goto done;
    BZ_LABEL(come_out_test, 3);  // moveq #4,d0 ; cmp.l pointer_y(a3),d0 ; bne.s done
    cpu.d[0] = alu_logic<32>(4);
    alu_cmp<32>(cpu.d[0], cl(gc::pointer_y));
    if (cc_ne()) goto done;
    BZ_LABEL(come_out, 4);
    put_pw(po::state_column, 2);
    put_pw(po::sub_state, 5);
    put_pw(po::step, 0);
    put_pw(po::frame_sync, 0);
    BZ_LABEL(done, 2);
    leave();
    BZ_RTS();
}

// Way out (column 2): pictures along lines 132 and 99 to the closed door at step 30; the
// player then stands in row 0, column 14 with step 30 and sub_state 2.
#define COME_LABELS(X) \
    X(start, 0x0) X(not_5, 0x16) X(not_6, 0x1e) X(c7, 0x26) X(c7_30, 0x30) X(c7_30_drawn, 0x52) \
    STATE_RUNG_LABELS(X, c7_25, 0x6e) STATE_RUNG_LABELS(X, c7_20, 0xa2) X(c7_sparkle, 0xd6) \
    X(c7_other, 0xde) X(c5, 0x100) X(c5_10, 0x10a) X(c5_10_drawn, 0x12c) X(c5_sparkle, 0x13a) \
    X(c5_other, 0x142) X(c6, 0x164) X(c6_15, 0x16e) X(c6_15_drawn, 0x190) X(c6_sparkle, 0x19e) \
    X(c6_other, 0x1a6) STATE_TAIL_LABELS(X, 0x1c8)
BZ_SHARED_BODY(come, COME_LABELS) {
    BZ_ENTRY(COME_LABELS);
    BZ_LABEL(start, ENTER + 4);  // addq.w #1,step ; move.w sub_state,d0 ; cmpi.w #5,d0 ; beq c5
    enter();
    count_step();
    set_word(cpu.d[0], alu_logic<16>(pw(po::sub_state)));
    alu_cmp<16>(cpu.d[0], 5);
    if (cc_eq()) goto c5;
    BZ_LABEL(not_5, 2);
    alu_cmp<16>(cpu.d[0], 6);
    if (cc_eq()) goto c6;
    BZ_LABEL(not_6, 2);
    alu_cmp<16>(cpu.d[0], 7);
    if (cc_ne()) goto done;
    BZ_LABEL(c7, 3);
    compare_step(30);
    if (cc_ne()) goto c7_25_test;
    BZ_LABEL(c7_30, PICTURE);
    picture_args(at_player, L::own + 0, 99);
    BZ_CALL_PC(plib::dm, c7_30_drawn);
    BZ_LABEL(c7_30_drawn, 6);  // lea ; sub_state 2 ; row 0 ; column 14 ; clr.l button_memory ; bra done
    drop_dm_args();
    put_pw(po::sub_state, 2);
    put_pw(po::state_row, 0);
    put_pw(po::state_column, 14);
    guest_wl(cpu.a[3] + gc::button_memory, alu_logic<32>(0));
    goto done;
    STATE_RUNG(c7_25, 25, c7_20_test, at_player, L::own + 34, 99);
    STATE_RUNG(c7_20, 20, c7_sparkle, at_player, L::own + 68, 99);
    BZ_LABEL(c7_sparkle, 2);
    if (!sparkle()) goto done;
    BZ_LABEL(c7_other, PICTURE);
    picture_args(at_player, L::own + 102, 99);
    goto draw_and_leave;
    BZ_LABEL(c5, 3);
    compare_step(10);
    if (cc_ne()) goto c5_sparkle;
    BZ_LABEL(c5_10, PICTURE);
    picture_args(at_player, L::own + 136, 132);
    BZ_CALL_PC(plib::dm, c5_10_drawn);
    BZ_LABEL(c5_10_drawn, 3);
    drop_dm_args();
    put_pw(po::sub_state, 6);
    goto done;
    BZ_LABEL(c5_sparkle, 2);
    if (!sparkle()) goto done;
    BZ_LABEL(c5_other, PICTURE);
    picture_args(at_player, L::own + 102, 132);
    goto draw_and_leave;
    BZ_LABEL(c6, 3);
    compare_step(15);
    if (cc_ne()) goto c6_sparkle;
    BZ_LABEL(c6_15, PICTURE);
    picture_args(at_player, L::own + 102, 99);
    BZ_CALL_PC(plib::dm, c6_15_drawn);
    BZ_LABEL(c6_15_drawn, 3);
    drop_dm_args();
    put_pw(po::sub_state, 7);
    goto done;
    BZ_LABEL(c6_sparkle, 2);
    if (!sparkle()) goto done;
    BZ_LABEL(c6_other, PICTURE);
    picture_args(at_player, L::own + 136, 132);
    goto draw_and_leave;
    STATE_TAIL();
}

// Ride (up: row 1 column 3; down: row 2 column 4). Phase 31 takes the target floor and
// column from the cell word on a call at which no door is being drawn into the shadow
// buffer, and refills that buffer; phase 7 closes the departure elevator; the third phase
// (where the ride up holds while the cell is the blocked elevator's) and the fourth move the
// cabin; phase 1 opens the arrival elevator and hands over to the other family's wait.
#define RIDE_ROWS(X, PATCH, HOLD) \
    X(start, 0x0) X(not_31, 0x16) X(not_7, 0x1e) X(not_third, 0x26) X(not_fourth, 0x2e) \
    X(arriving, 0x36) X(arr_25, 0x40) X(arr_25_drawn, 0x60) X(arr_cell, 0x74) \
    STATE_RUNG_LABELS(X, arr_20, 0x8a) STATE_RUNG_LABELS(X, arr_15, 0xbe) X(arr_sparkle, 0xf2) \
    X(arr_other, 0xfa) X(leaving, 0x11a) X(lv_5, 0x124) X(lv_5_inside, 0x12a) X(lv_5_drawn, 0x14a) \
    X(lv_5_patch_test, PATCH(0x14e)) X(lv_5_patch, PATCH(0x15a)) X(lv_5_patched, PATCH(0x176)) X(lv_5_next, 0x17a) \
    X(lv_not_5, 0x18c) X(lv_take_test, 0x190) X(lv_take_test2, 0x196) X(lv_take, 0x19c) \
    X(lv_taken, 0x1e8) X(lv_show, 0x1ee) X(lv_show_where, 0x1f6) X(lv_show_dep, 0x1fe) \
    X(lv_show_player, 0x21e) X(lv_below, 0x23e) X(lv_below_draw, 0x246) X(going, 0x266) \
    X(go_15, 0x270) X(go_15_drawn, 0x290) STATE_RUNG_LABELS(X, go_10, 0x29e) \
    STATE_RUNG_LABELS(X, go_5, 0x2d2) X(go_sparkle, 0x306) X(go_other, 0x30e) X(third, 0x32e) \
    X(third_step, HOLD(0x33a)) X(th_20, 0x344) X(th_20_drawn, 0x364) X(th_sparkle, 0x37a) \
    X(th_other, 0x382) X(fourth, 0x3a2) X(fo_10, 0x3ac) X(fo_10_drawn, 0x3cc) \
    X(fo_10_arrived, 0x3f0) X(fo_not_10, 0x3fe) X(fo_5, 0x404) X(fo_5_drawn, 0x424) \
    X(fo_not_5, 0x448) X(fo_high, 0x44a) X(fo_high_draw, 0x452) X(fo_low, 0x472) \
    X(fo_low_draw, 0x47a) X(fo_low_drawn, 0x49a) STATE_TAIL_LABELS(X, 0x4be)
#define KEEP_LABEL_(v) v
#define DROP_LABEL_(v) bz::absent
#define RIDE_LABELS(X) RIDE_ROWS(X, KEEP_LABEL_, KEEP_LABEL_)
#define UP_RIDE_OFFSETS(X) RIDE_ROWS(X, DROP_LABEL_, KEEP_LABEL_)
#define DOWN_RIDE_OFFSETS(X) RIDE_ROWS(X, KEEP_LABEL_, DROP_LABEL_)
BZ_SHARED_BODY(ride, RIDE_LABELS) {
    BZ_ENTRY(RIDE_LABELS);
    BZ_LABEL(start, ENTER + 4);  // addq.w #1,step ; move.w sub_state,d0 ; cmpi.w #31,d0 ; beq leaving
    enter();
    count_step();
    set_word(cpu.d[0], alu_logic<16>(pw(po::sub_state)));
    alu_cmp<16>(cpu.d[0], 31);
    if (cc_eq()) goto leaving;
    BZ_LABEL(not_31, 2);
    alu_cmp<16>(cpu.d[0], 7);
    if (cc_eq()) goto going;
    BZ_LABEL(not_7, 2);
    alu_cmp<16>(cpu.d[0], L::third);
    if (cc_eq()) goto third;
    BZ_LABEL(not_third, 2);
    alu_cmp<16>(cpu.d[0], L::fourth);
    if (cc_eq()) goto fourth;
    BZ_LABEL(not_fourth, 2);
    alu_cmp<16>(cpu.d[0], 1);
    if (cc_ne()) goto done;

    // Phase 1: the arrival, at the player.
    BZ_LABEL(arriving, 3);
    compare_step(25);
    if (cc_ne()) goto arr_20_test;
    BZ_LABEL(arr_25, PICTURE);
    picture_args(at_player, L::other + 102, 132);
    BZ_CALL_PC(plib::dm, arr_25_drawn);
    BZ_LABEL(arr_25_drawn, 6);  // lea ; D0 = floor, D1 = x ; bsr is_door_elev
    drop_dm_args();
    cpu.d[0] = alu_ext_l(pw(po::floor));
    cpu.d[1] = alu_ext_l(pw(po::x));
    BZ_CALL_PC(plib::is_door_elev, arr_cell);
    BZ_LABEL(arr_cell, 5);  // move.l d0,cell ; row ; clr.w state_column ; clr.w step ; bra done
    guest_wl(cpu.a[2] + po::cell, alu_logic<32>(cpu.d[0]));
    put_pw(po::state_row, L::other_row);
    put_pw(po::state_column, 0);
    put_pw(po::step, 0);
    goto done;
    STATE_RUNG(arr_20, 20, arr_15_test, at_player, L::other + 68, 132);
    STATE_RUNG(arr_15, 15, arr_sparkle, at_player, L::other + 34, 132);
    BZ_LABEL(arr_sparkle, 2);
    if (!sparkle()) goto done;
    BZ_LABEL(arr_other, PICTURE);
    picture_args(at_player, 170, L::arrive_line);
    goto draw_and_leave;

    // Phase 31: leaving.
    BZ_LABEL(leaving, 3);
    compare_step(5);
    if (cc_ne()) goto lv_not_5;
    BZ_LABEL(lv_5, 2);  // tst.w sparkle_on ; beq.s on
    if (!sparkle()) {
        if constexpr (L::patches_shadow) goto lv_5_patch_test;
        else goto lv_5_next;
    }
    BZ_LABEL(lv_5_inside, PICTURE);
    picture_args(at_departure, L::own + 102, 132);
    BZ_CALL_PC(plib::dm, lv_5_drawn);
    BZ_LABEL(lv_5_drawn, 1);
    drop_dm_args();
    if constexpr (!L::patches_shadow) goto lv_5_next;
    // A ride down by one floor leaves the departure elevator's top line in shadow line 5.
    BZ_LABEL(lv_5_patch_test, 4);  // move.w old_floor,d0 ; addq.w #1,d0 ; cmp.w floor,d0 ; bne.s lv_5_next
    set_word(cpu.d[0], alu_add<16>(pw(po::old_floor), 1));
    alu_cmp<16>(pw(po::floor), cpu.d[0]);
    if (cc_ne()) goto lv_5_next;
    BZ_LABEL(lv_5_patch, 8);
    dm_args(pw(po::old_x), 5, cl(gc::shadow_buffer), 204, 33, cl(gc::door_pictures));
    BZ_CALL_PC(plib::dm, lv_5_patched);
    BZ_LABEL(lv_5_patched, 1);
    drop_dm_args();
    BZ_LABEL(lv_5_next, 4);  // move.w #7,sub_state ; clr.w step ; clr.w ride_ready ; bra done
    put_pw(po::sub_state, 7);
    put_pw(po::step, 0);
    put_pw(po::ride_ready, 0);
    goto done;
    BZ_LABEL(lv_not_5, 2);  // tst.w d0 ; ble.s lv_below
    alu_tst<16>(cpu.d[0]);
    if (cc_le()) goto lv_below;
    BZ_LABEL(lv_take_test, 2);  // tst.w shadow_busy(a3) ; bne.s lv_show
    alu_tst<16>(cw(gc::shadow_busy));
    if (cc_ne()) goto lv_show;
    BZ_LABEL(lv_take_test2, 2);  // tst.w ride_ready ; bne.s lv_show
    alu_tst<16>(pw(po::ride_ready));
    if (cc_ne()) goto lv_show;
    BZ_LABEL(lv_take, 22);  // the target from the cell word, the new place, bsr shadow_copy
    put_pw(po::old_floor, pw(po::floor));
    put_pw(po::old_x, pw(po::x));
    cpu.a[0] = guest_rl(cpu.a[2] + po::cell);
    set_word(cpu.d[1], guest_rw(cpu.a[0]));
    set_word(cpu.d[1], op_lsr_w(cpu.d[1], 4));
    set_word(cpu.d[1], alu_logic<16>(cpu.d[1] & 15));
    set_word(cpu.d[1], alu_add<16>(cpu.d[1], cpu.d[1]));
    put_pw(po::x, guest_rw(cpu.a[3] + gc::column_x + sext16(cpu.d[1])));
    set_word(cpu.d[1], guest_rw(cpu.a[0]));
    set_word(cpu.d[1], op_lsr_w(cpu.d[1], 8));
    set_word(cpu.d[1], alu_logic<16>(cpu.d[1] & 15));
    put_pw(po::floor, cpu.d[1]);
    put_pw(po::old_y, pw(po::y));
    set_word(cpu.d[0], uint32_t(floor_line(cpu.d[1])));
    set_word(cpu.d[0], alu_sub<16>(cpu.d[0], 30));
    put_pw(po::y, cpu.d[0]);
    put_pw(po::sparkle_at_old, 1);
    cpu.d[0] = cpu.a[3];
    BZ_CALL_PC(ppc::shadow_copy, lv_taken);
    BZ_LABEL(lv_taken, 1);
    put_pw(po::ride_ready, 1);
    BZ_LABEL(lv_show, 2);
    if (!sparkle()) goto done;
    BZ_LABEL(lv_show_where, 2);  // cmpi.w #1,ride_ready ; bne.s lv_show_player
    alu_cmp<16>(pw(po::ride_ready), 1);
    if (cc_ne()) goto lv_show_player;
    BZ_LABEL(lv_show_dep, PICTURE);
    picture_args(at_departure, L::own + 102, 132);
    goto draw_and_leave;
    BZ_LABEL(lv_show_player, PICTURE);
    picture_args(at_player, L::own + 102, 132);
    goto draw_and_leave;
    BZ_LABEL(lv_below, 2);
    if (!sparkle()) goto done;
    BZ_LABEL(lv_below_draw, PICTURE);
    picture_args(at_player, L::own + 102, 132);
    goto draw_and_leave;

    // Phase 7: the departure elevator closes.
    BZ_LABEL(going, 3);
    compare_step(15);
    if (cc_ne()) goto go_10_test;
    BZ_LABEL(go_15, PICTURE);
    picture_args(at_departure, L::own + 0, 132);
    BZ_CALL_PC(plib::dm, go_15_drawn);
    BZ_LABEL(go_15_drawn, 3);  // lea ; move.w #third,sub_state ; bra done
    drop_dm_args();
    put_pw(po::sub_state, L::third);
    goto done;
    STATE_RUNG(go_10, 10, go_5_test, at_departure, L::own + 34, 132);
    STATE_RUNG(go_5, 5, go_sparkle, at_departure, L::own + 68, 132);
    BZ_LABEL(go_sparkle, 2);
    if (!sparkle()) goto done;
    BZ_LABEL(go_other, PICTURE);
    picture_args(at_departure, L::own + 102, 132);
    goto draw_and_leave;

    // The third phase.
    BZ_LABEL(third, 3);
    if constexpr (L::holds_at_exit) {
        // move.l cell,d0 ; cmp.l blocked_elevator_cell(a3),d0 ; beq done
        cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[2] + po::cell));
        alu_cmp<32>(cpu.d[0], cl(gc::blocked_elevator_cell));
        if (cc_eq()) goto done;
        goto third_step;
    } else {
        goto third_steps;
    }
    BZ_LABEL(third_step, 3);
third_steps: __attribute__((unused));
    compare_step(20);
    if (cc_ne()) goto th_sparkle;
    BZ_LABEL(th_20, PICTURE);
    picture_args(at_departure, 170, L::leave_line);
    BZ_CALL_PC(plib::dm, th_20_drawn);
    BZ_LABEL(th_20_drawn, 5);  // lea ; fourth phase ; clr.w step ; clr.w sparkle_at_old ; bra done
    drop_dm_args();
    put_pw(po::sub_state, L::fourth);
    put_pw(po::step, 0);
    put_pw(po::sparkle_at_old, 0);
    goto done;
    BZ_LABEL(th_sparkle, 2);
    if (!sparkle()) goto done;
    BZ_LABEL(th_other, PICTURE);
    picture_args(at_departure, L::own + 0, 132);
    goto draw_and_leave;

    // The fourth phase: the cabin between the two stops.
    BZ_LABEL(fourth, 3);
    compare_step(10);
    if (cc_ne()) goto fo_not_10;
    BZ_LABEL(fo_10, PICTURE);
    picture_args(at_departure, L::own + 0, 33);
    BZ_CALL_PC(plib::dm, fo_10_drawn);
    BZ_LABEL(fo_10_drawn, 1 + PICTURE);
    drop_dm_args();
    picture_args(at_player, 170, L::arrive_line);
    BZ_CALL_PC(plib::dm, fo_10_arrived);
    BZ_LABEL(fo_10_arrived, 3);  // lea ; move.w #1,sub_state ; bra done
    drop_dm_args();
    put_pw(po::sub_state, 1);
    goto done;
    BZ_LABEL(fo_not_10, 2);  // cmpi.w #5,d0 ; bne.s fo_not_5
    alu_cmp<16>(cpu.d[0], 5);
    if (cc_ne()) goto fo_not_5;
    BZ_LABEL(fo_5, PICTURE);
    picture_args(at_departure, 170, L::lift_line);
    BZ_CALL_PC(plib::dm, fo_5_drawn);
    BZ_LABEL(fo_5_drawn, 1 + PICTURE);
    drop_dm_args();
    picture_args(at_player, 170, L::land_line);
    goto draw_and_leave;
    BZ_LABEL(fo_not_5, 1);  // ble.s fo_low
    if (cc_le()) goto fo_low;
    BZ_LABEL(fo_high, 2);
    if (!sparkle()) goto done;
    BZ_LABEL(fo_high_draw, PICTURE);
    picture_args(at_player, 170, L::land_line);
    goto draw_and_leave;
    BZ_LABEL(fo_low, 2);
    if (!sparkle()) goto done;
    BZ_LABEL(fo_low_draw, PICTURE);
    picture_args(at_departure, 170, L::leave_line);
    BZ_CALL_PC(plib::dm, fo_low_drawn);
    BZ_LABEL(fo_low_drawn, 1 + PICTURE);
    drop_dm_args();
    picture_args(at_player, L::other + 0, 33);
    goto draw_and_leave;
    STATE_TAIL();
}

}  // namespace states

BZ_SHARED_ROUTINE(in_u_e_go_in, "in_u_e_go_in", 0x10b48e, states::go_in, states::up_family)
BZ_SHARED_ROUTINE(in_u_e_wait, "in_u_e_wait", 0x10b784, states::wait, states::up_family)
BZ_SHARED_ROUTINE_AT(in_u_e_go_up, "in_u_e_go_up", 0x10b844, states::ride, states::up_family, UP_RIDE_OFFSETS)
BZ_SHARED_ROUTINE(in_u_e_come, "in_u_e_come", 0x10bd44, states::come, states::up_family)
BZ_SHARED_ROUTINE(in_d_e_go_in, "in_d_e_go_in", 0x10bf1a, states::go_in, states::down_family)
BZ_SHARED_ROUTINE(in_d_e_wait, "in_d_e_wait", 0x10c214, states::wait, states::down_family)
BZ_SHARED_ROUTINE_AT(in_d_e_go_do, "in_d_e_go_do", 0x10c2d4, states::ride, states::down_family, DOWN_RIDE_OFFSETS)
BZ_SHARED_ROUTINE(in_d_e_come, "in_d_e_come", 0x10c800, states::come, states::down_family)

}  // namespace game
