// The door states of row 4: the walk into the door, the wait inside it and the way out.
// The player is not drawn while it is in the row; only door pictures are, 32 x 31 blocks
// from line 0 of the door picture at the player's x, one line above its standing box.
#include "recompiled/game/player/states.h"

namespace game {

// in_do_go_in: sub_state 22 waits for step 5, erases the player, snaps x onto the door's
// column and shows picture 204; sub_state 28 shows 238 at step 10 and 272 at step 15, then
// hands over to the wait.
#define IN_DO_GO_IN_LABELS(X) \
    X(start, 0x10c9d8) X(not_22, 0x10c9ee) X(s28, 0x10c9f6) X(s28_15, 0x10ca00) \
    X(s28_15_drawn, 0x10ca26) STATE_RUNG_LABELS(X, s28_10, 0x10ca36) X(s28_sparkle, 0x10ca6a) \
    X(s28_other, 0x10ca72) X(s22, 0x10ca98) X(s22_erase, 0x10caa2) \
    STATE_SNAP_LABELS(X, s22, 0x10cac8) X(s22_snapped, 0x10cb32) X(s22_drawn, 0x10cb58) \
    STATE_TAIL_LABELS(X, 0x10cb64)
BZ_ROUTINE(in_do_go_in, "in_do_go_in", IN_DO_GO_IN_LABELS) {
    BZ_ENTRY(IN_DO_GO_IN_LABELS);
    BZ_LABEL(start, states::ENTER + 4);  // addq.w #1,step ; move.w sub_state,d0 ; cmpi.w #22,d0 ; beq s22
    states::enter();
    states::count_step();
    set_word(cpu.d[0], alu_logic<16>(states::pw(po::sub_state)));
    alu_cmp<16>(cpu.d[0], 22);
    if (cc_eq()) goto s22;
    BZ_LABEL(not_22, 2);  // cmpi.w #28,d0 ; bne done
    alu_cmp<16>(cpu.d[0], 28);
    if (cc_ne()) goto done;
    BZ_LABEL(s28, 3);  // move.w step,d0 ; cmpi.w #15,d0 ; bne.s s28_10
    states::compare_step(15);
    if (cc_ne()) goto s28_10_test;
    BZ_LABEL(s28_15, states::PICTURE);
    states::picture_args(states::at_player, 272, 0);
    BZ_CALL_PC(plib::dm, s28_15_drawn);
    BZ_LABEL(s28_15_drawn, 4);  // lea ; clr.w state_column ; clr.w step ; bra done
    states::drop_dm_args();
    states::put_pw(po::state_column, 0);
    states::put_pw(po::step, 0);
    goto done;
    STATE_RUNG(s28_10, 10, s28_sparkle, at_player, 238, 0);
    BZ_LABEL(s28_sparkle, 2);
    if (!states::sparkle()) goto done;
    BZ_LABEL(s28_other, states::PICTURE);
    states::picture_args(states::at_player, 204, 0);
    goto draw_and_leave;
    BZ_LABEL(s22, 2);  // cmpi.w #5,step(a2) ; bne done
    alu_cmp<16>(states::pw(po::step), 5);
    if (cc_ne()) goto done;
    BZ_LABEL(s22_erase, states::PICTURE);
    states::erase_standing_args();
    BZ_CALL_PC(plib::dm, s22_erased);
    STATE_SNAP(s22);
    BZ_LABEL(s22_snapped, states::PICTURE);
    states::picture_args(states::at_player, 204, 0);
    BZ_CALL_PC(plib::dm, s22_drawn);
    BZ_LABEL(s22_drawn, 3);  // lea ; move.w #28,sub_state ; bra done
    states::drop_dm_args();
    states::put_pw(po::sub_state, 28);
    goto done;
    STATE_TAIL();
}

// in_do_wait: picture 272 again while the sparkle runs; from step 6 on, the pointer pulled
// down starts the way out. The count stops at 32767 so that a long wait never turns it
// negative and shuts the way out.
#define IN_DO_WAIT_LABELS(X) \
    X(start, 0x10cbb0) X(show, 0x10cbc0) X(shown, 0x10cbe6) X(count, 0x10cbea) X(advance, 0x10cbf4) \
    X(counted, 0x10cbfa) X(looks, 0x10cc04) X(leaves, 0x10cc0e) X(done, 0x10cc1e)
BZ_ROUTINE(in_do_wait, "in_do_wait", IN_DO_WAIT_LABELS) {
    BZ_ENTRY(IN_DO_WAIT_LABELS);
    BZ_LABEL(start, states::ENTER + 2);  // tst.w sparkle_on ; beq.s count
    states::enter();
    if (!states::sparkle()) goto count;
    BZ_LABEL(show, states::PICTURE);
    states::picture_args(states::at_player, 272, 0);
    BZ_CALL_PC(plib::dm, shown);
    BZ_LABEL(shown, 1);
    states::drop_dm_args();
    BZ_LABEL(count, 3);  // move.w step,d0 ; cmpi.w #$7fff,d0 ; beq.s counted
    states::compare_step(0x7fff);
    if (cc_eq()) goto counted;
    BZ_LABEL(advance, 2);  // addq.w #1,d0 ; move.w d0,step
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], 1));
    states::put_pw(po::step, cpu.d[0]);
    BZ_LABEL(counted, 3);  // moveq #1,d0 ; cmpi.w #5,step ; ble.s done
    cpu.d[0] = alu_logic<32>(1);
    alu_cmp<16>(states::pw(po::step), 5);
    if (cc_le()) goto done;
    BZ_LABEL(looks, 3);  // moveq #4,d0 ; cmp.l pointer_y(a3),d0 ; bne.s done
    cpu.d[0] = alu_logic<32>(4);
    alu_cmp<32>(cpu.d[0], states::cl(gc::pointer_y));
    if (cc_ne()) goto done;
    BZ_LABEL(leaves, 3);  // column 2, sub_state 29, step 0
    states::put_pw(po::state_column, 2);
    states::put_pw(po::sub_state, 29);
    states::put_pw(po::step, 0);
    BZ_LABEL(done, 2);
    states::leave();
    BZ_RTS();
}

// in_do_come: 306 at step 5, nothing at step 10, 340 at step 15 and the player stands in
// row 0, column 14 with the remembered buttons cleared; step is left at 15.
#define IN_DO_COME_LABELS(X) \
    X(start, 0x10cc28) X(not_29, 0x10cc3e) X(not_26, 0x10cc44) X(s24, 0x10cc4c) X(s24_15, 0x10cc56) \
    X(s24_15_drawn, 0x10cc76) X(s24_sparkle, 0x10cc8c) X(s24_other, 0x10cc94) X(s29, 0x10ccb4) \
    X(s29_5, 0x10ccbe) X(s29_5_drawn, 0x10ccde) X(s29_sparkle, 0x10ccea) X(s29_other, 0x10ccf2) \
    X(s26, 0x10cd12) X(s26_10, 0x10cd1c) X(s26_sparkle, 0x10cd24) X(s26_other, 0x10cd2c) \
    STATE_TAIL_LABELS(X, 0x10cd4c)
BZ_ROUTINE(in_do_come, "in_do_come", IN_DO_COME_LABELS) {
    BZ_ENTRY(IN_DO_COME_LABELS);
    BZ_LABEL(start, states::ENTER + 4);  // addq.w #1,step ; move.w sub_state,d0 ; cmpi.w #29,d0 ; beq s29
    states::enter();
    states::count_step();
    set_word(cpu.d[0], alu_logic<16>(states::pw(po::sub_state)));
    alu_cmp<16>(cpu.d[0], 29);
    if (cc_eq()) goto s29;
    BZ_LABEL(not_29, 2);  // cmpi.w #26,d0 ; beq.s s26
    alu_cmp<16>(cpu.d[0], 26);
    if (cc_eq()) goto s26;
    BZ_LABEL(not_26, 2);  // cmpi.w #24,d0 ; bne done
    alu_cmp<16>(cpu.d[0], 24);
    if (cc_ne()) goto done;
    BZ_LABEL(s24, 2);  // cmpi.w #15,step ; bne.s s24_sparkle
    alu_cmp<16>(states::pw(po::step), 15);
    if (cc_ne()) goto s24_sparkle;
    BZ_LABEL(s24_15, states::PICTURE);
    states::picture_args(states::at_player, 340, 0);
    BZ_CALL_PC(plib::dm, s24_15_drawn);
    BZ_LABEL(s24_15_drawn, 6);  // lea ; sub_state 2 ; row 0 ; column 14 ; clr.l button_memory ; bra done
    states::drop_dm_args();
    states::put_pw(po::sub_state, 2);
    states::put_pw(po::state_row, 0);
    states::put_pw(po::state_column, 14);
    guest_wl(cpu.a[3] + gc::button_memory, alu_logic<32>(0));
    goto done;
    BZ_LABEL(s24_sparkle, 2);
    if (!states::sparkle()) goto done;
    BZ_LABEL(s24_other, states::PICTURE);
    states::picture_args(states::at_player, 306, 0);
    goto draw_and_leave;
    BZ_LABEL(s29, 2);  // cmpi.w #5,step ; bne.s s29_sparkle
    alu_cmp<16>(states::pw(po::step), 5);
    if (cc_ne()) goto s29_sparkle;
    BZ_LABEL(s29_5, states::PICTURE);
    states::picture_args(states::at_player, 306, 0);
    BZ_CALL_PC(plib::dm, s29_5_drawn);
    BZ_LABEL(s29_5_drawn, 3);  // lea ; move.w #26,sub_state ; bra done
    states::drop_dm_args();
    states::put_pw(po::sub_state, 26);
    goto done;
    BZ_LABEL(s29_sparkle, 2);
    if (!states::sparkle()) goto done;
    BZ_LABEL(s29_other, states::PICTURE);
    states::picture_args(states::at_player, 272, 0);
    goto draw_and_leave;
    BZ_LABEL(s26, 2);  // cmpi.w #10,step ; bne.s s26_sparkle
    alu_cmp<16>(states::pw(po::step), 10);
    if (cc_ne()) goto s26_sparkle;
    BZ_LABEL(s26_10, 2);  // move.w #24,sub_state ; bra done
    states::put_pw(po::sub_state, 24);
    goto done;
    BZ_LABEL(s26_sparkle, 2);
    if (!states::sparkle()) goto done;
    BZ_LABEL(s26_other, states::PICTURE);
    states::picture_args(states::at_player, 306, 0);
    goto draw_and_leave;
    STATE_TAIL();
}

}  // namespace game
