// The winning states of row 5: the dance on the spot, the pose and the spin up and out of
// the picture, which ends in the parking state of row 6, column 5. The spin leaves the 72
// lines that the shadow buffer holds, so the pose saves the background under the player
// into the 32 x 30 corner of the shadow buffer and the spin carries it along.
#include "recompiled/game/player/states.h"

namespace game {

namespace {
using states::pw;
using states::put_pw;

// The erase of a standing player at x (old_x or x): shadow row 41 back to y - 1.
void erase_args(uint32_t x) { player::push_erase(int16_t(x), states::ps(po::y), player::STANDING_SHADOW_ROW); }
}  // namespace

// winn_danc: frames 36 and 37 in turn, every anim_rate fields, two pixels apart; at the
// 150th call the pose follows. D2 = the step, D3 = the countdown.
#define WINN_DANC_LABELS(X) \
    X(start, 0x10da86) X(erased, 0x10dab8) X(reload, 0x10dac4) X(to_37, 0x10dad0) \
    X(to_36, 0x10dadc) X(draw, 0x10dae6) X(drawn, 0x10db08) X(ends, 0x10db14) X(store, 0x10db22)
BZ_ROUTINE(winn_danc, "winn_danc", WINN_DANC_LABELS) {
    BZ_ENTRY(WINN_DANC_LABELS);
    BZ_LABEL(start, states::ENTER + 2 + states::PICTURE - 2);  // d2 = step + 1 ; the erase at old_x ; bsr dm
    states::enter();
    set_word(cpu.d[2], alu_add<16>(pw(po::step), 1));
    erase_args(pw(po::old_x));
    BZ_CALL_PC(plib::dm, erased);
    BZ_LABEL(erased, 4);  // lea ; move.w anim_count,d3 ; subq.w #1,d3 ; bgt.s draw
    states::drop_dm_args();
    set_word(cpu.d[3], alu_sub<16>(pw(po::anim_count), 1));
    if (cc_gt()) goto draw;
    BZ_LABEL(reload, 3);  // move.w anim_rate,d3 ; cmpi.w #36,anim_phase ; bne.s to_36
    set_word(cpu.d[3], alu_logic<16>(pw(po::anim_rate)));
    alu_cmp<16>(pw(po::anim_phase), 36);
    if (cc_ne()) goto to_36;
    BZ_LABEL(to_37, 3);  // move.w #37,anim_phase ; addq.w #2,x ; bra.s draw
    put_pw(po::anim_phase, 37);
    put_pw(po::x, alu_add<16>(pw(po::x), 2));
    goto draw;
    BZ_LABEL(to_36, 2);  // move.w #36,anim_phase ; subq.w #2,x
    put_pw(po::anim_phase, 36);
    put_pw(po::x, alu_sub<16>(pw(po::x), 2));
    BZ_LABEL(draw, states::FRAME);
    states::frame_args(pw(po::anim_phase), pw(po::x), pw(po::y));
    BZ_CALL_INDIRECT(cpu.a[0], drawn);
    BZ_LABEL(drawn, 3);  // move.w x,old_x ; cmpi.w #150,d2 ; bne.s store
    put_pw(po::old_x, pw(po::x));
    alu_cmp<16>(cpu.d[2], 150);
    if (cc_ne()) goto store;
    BZ_LABEL(ends, 3);  // move.w #1,state_column ; moveq #0,d2 ; move.w #38,anim_phase
    put_pw(po::state_column, 1);
    cpu.d[2] = alu_logic<32>(0);
    put_pw(po::anim_phase, 38);
    BZ_LABEL(store, 4);  // move.w d2,step ; move.w d3,anim_count ; movem ; rts
    put_pw(po::step, cpu.d[2]);
    put_pw(po::anim_count, cpu.d[3]);
    states::leave();
    BZ_RTS();
}

// winn_prep: the pose (frame anim_phase, 38) for 30 calls; the last one saves the
// background under the player, just erased, before it draws, and starts the spin.
#define WINN_PREP_LABELS(X) \
    X(start, 0x10db34) X(erased, 0x10db66) X(save, 0x10db70) X(saved, 0x10db98) X(draw, 0x10db9c) \
    X(drawn, 0x10dbbe) X(ends, 0x10dbc4) X(store, 0x10dbd0)
BZ_ROUTINE(winn_prep, "winn_prep", WINN_PREP_LABELS) {
    BZ_ENTRY(WINN_PREP_LABELS);
    BZ_LABEL(start, states::ENTER + 2 + states::PICTURE - 2);  // d2 = step + 1 ; the erase at x ; bsr dm
    states::enter();
    set_word(cpu.d[2], alu_add<16>(pw(po::step), 1));
    erase_args(pw(po::x));
    BZ_CALL_PC(plib::dm, erased);
    BZ_LABEL(erased, 3);  // lea ; cmpi.w #30,d2 ; blt.s draw
    states::drop_dm_args();
    alu_cmp<16>(cpu.d[2], 30);
    if (cc_lt()) goto draw;
    BZ_LABEL(save, states::BLOCK);
    states::save_block_args(pw(po::x), pw(po::y));
    BZ_CALL_PC(plib::rm_qn, saved);
    BZ_LABEL(saved, 1);
    states::drop_block_args();
    BZ_LABEL(draw, states::FRAME);
    states::frame_args(pw(po::anim_phase), pw(po::x), pw(po::y));
    BZ_CALL_INDIRECT(cpu.a[0], drawn);
    BZ_LABEL(drawn, 2);  // cmpi.w #30,d2 ; blt.s store
    alu_cmp<16>(cpu.d[2], 30);
    if (cc_lt()) goto store;
    BZ_LABEL(ends, 3);  // move.w #2,state_column ; moveq #0,d2 ; clr.w anim_phase
    put_pw(po::state_column, 2);
    cpu.d[2] = alu_logic<32>(0);
    put_pw(po::anim_phase, 0);
    BZ_LABEL(store, 3);  // move.w d2,step ; movem ; rts
    put_pw(po::step, cpu.d[2]);
    states::leave();
    BZ_RTS();
}

// winn_spin: frames 39 to 42, five calls each, two lines higher every call, the saved
// background put back and taken again at each new place. At the top the sparkle stops and
// the player parks in row 6, column 5 without being drawn. D2 = the step, D3 = the new y.
#define WINN_SPIN_LABELS(X) \
    X(start, 0x10dbe6) X(next_picture, 0x10dbfa) X(wrap, 0x10dc08) X(restore, 0x10dc0c) \
    X(restored, 0x10dc34) X(gone, 0x10dc40) X(rises, 0x10dc5a) X(saved, 0x10dc82) \
    X(drawn, 0x10dcaa) X(done, 0x10dcb2)
BZ_ROUTINE(winn_spin, "winn_spin", WINN_SPIN_LABELS) {
    BZ_ENTRY(WINN_SPIN_LABELS);
    BZ_LABEL(start, states::ENTER + 4);  // move.w step,d2 ; addq.w #1,d2 ; cmpi.w #5,d2 ; blt.s restore
    states::enter();
    set_word(cpu.d[2], alu_add<16>(pw(po::step), 1));
    alu_cmp<16>(cpu.d[2], 5);
    if (cc_lt()) goto restore;
    BZ_LABEL(next_picture, 4);  // moveq #0,d2 ; addq.w #1,anim_phase ; cmpi.w #4,anim_phase ; bne.s restore
    cpu.d[2] = alu_logic<32>(0);
    put_pw(po::anim_phase, alu_add<16>(pw(po::anim_phase), 1));
    alu_cmp<16>(pw(po::anim_phase), 4);
    if (cc_ne()) goto restore;
    BZ_LABEL(wrap, 1);
    put_pw(po::anim_phase, 0);
    BZ_LABEL(restore, states::BLOCK);
    states::restore_block_args(pw(po::x), pw(po::y));
    BZ_CALL_PC(plib::rm_qn, restored);
    BZ_LABEL(restored, 4);  // lea ; move.w y,d3 ; subq.w #2,d3 ; bgt.s rises
    states::drop_block_args();
    set_word(cpu.d[3], alu_sub<16>(pw(po::y), 2));
    if (cc_gt()) goto rises;
    BZ_LABEL(gone, 6);  // clr.w sparkle_on ; row 6 ; column 5 ; step ; y ; bra.s done
    put_pw(po::sparkle_on, 0);
    put_pw(po::state_row, 6);
    put_pw(po::state_column, 5);
    put_pw(po::step, cpu.d[2]);
    put_pw(po::y, cpu.d[3]);
    goto done;
    BZ_LABEL(rises, states::BLOCK);
    states::save_block_args(pw(po::x), cpu.d[3]);
    BZ_CALL_PC(plib::rm_qn, saved);
    BZ_LABEL(saved, 1 + states::FRAME);
    states::drop_block_args();
    states::frame_args(39 + pw(po::anim_phase), pw(po::x), cpu.d[3]);
    BZ_CALL_INDIRECT(cpu.a[0], drawn);
    BZ_LABEL(drawn, 2);  // move.w d2,step ; move.w d3,y
    put_pw(po::step, cpu.d[2]);
    put_pw(po::y, cpu.d[3]);
    BZ_LABEL(done, 2);
    states::leave();
    BZ_RTS();
}

}  // namespace game
