// The small fireballs: two object records that fly along their floor 14 pixels a draw
// pass, bouncing on the floor line, until they reach a screen edge or hit an actor; then
// they are erased from both buffers and become free. A fireball overlapping a live actor
// kills it and starts a star; one that reaches the stage's edge object finds it.
#include "recompiled/game/rooms/reward_rule.h"

namespace game {

namespace {
constexpr uint16_t BALL_SAVES = 0x0f1c;  // D2-D4/A0-A3
constexpr uint32_t STATUS_TABLE = 0x112a4a, PASS_TABLE = 0x11297e;
constexpr uint32_t X = 6, Y = 8, FLOOR = 10, X2 = 12, X1 = 14, Y2 = 16, Y1 = 18;
constexpr uint32_t LEFT = 20, RIGHT = 22, TOP = 24, BOTTOM = 26, PASS = 28, DIRECTION = 30, STATUS = 32;
constexpr uint32_t STOPPED = 34, PHASE = 36, COUNT = 38, STEP = 40, PICTURE = 42, PICTURES = 44;
constexpr uint32_t DROP = 0x21d8;  // fireball_drop, six words
// The compiled sprites: the erase, then the six pictures.
constexpr uint32_t SPRITES[7] = {0x115de6, 0x1157d4, 0x1158dc, 0x1159ee, 0x115ad8, 0x115bee, 0x115d00};
constexpr int16_t RIGHT_EDGE = 346, LEFT_EDGE = 18, SPEED = 14, PANEL_LOW = 35, PANEL_HIGH = 20;
constexpr uint16_t HIT_SAVES = 0x1f7c;   // D2-D6/A0-A4
constexpr uint16_t EDGE_SAVES = 0x0f04;  // D2/A0-A3
constexpr uint32_t BOX2 = 60;            // eegg_record: box 2 present
constexpr uint32_t REACTION_ARG = 5;
constexpr uint16_t EDGE_HOLD = 2;

inline uint32_t ball(uint32_t field) { return cpu.a[2] + field; }
inline int16_t ball_word(uint32_t field) { return int16_t(guest_rw(ball(field))); }
inline void set_ball(uint32_t field, uint32_t v) { guest_ww(ball(field), alu_logic<16>(v)); }
inline void add_ball(uint32_t field, uint32_t v) { guest_ww(ball(field), alu_add<16>(guest_rw(ball(field)), v)); }
inline void selector_is(uint32_t v) { alu_cmp<16>(guest_rw(cpu.a[3] + gc::shown_buffer), v); }
inline void sub_ball(uint32_t field, uint32_t v) { guest_ww(ball(field), alu_sub<16>(guest_rw(ball(field)), v)); }
// One comparison of the fireball's box (field of a2) with the word at a1 + off: true when
// the fireball's side is beyond it (greater) or short of it (not greater), as an overlap needs.
inline bool box_edge(uint32_t field, uint32_t off, bool greater) {
    set_word(cpu.d[0], alu_logic<16>(guest_rw(ball(field))));
    alu_cmp<16>(cpu.d[0], guest_rw(cpu.a[1] + off));
    return greater ? cc_gt() : cc_lt();
}
// The same against a static of the edge object, the fireball at a3.
inline bool ball_inside(uint32_t field, uint32_t target, bool greater) {
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[3] + field)));
    alu_cmp<16>(cpu.d[0], guest_rw(rooms::st(target)));
    return greater ? cc_gt() : cc_lt();
}
// The stop: status 4, stop flag 1, countdown 1.
inline void stop_ball() {
    set_ball(STATUS, 4);
    set_ball(STOPPED, 1);
    set_ball(COUNT, 1);
}
// D0 = x, D1 = y from d2/d3 for xy384.
inline void place_args() {
    set_word(cpu.d[0], alu_logic<16>(cpu.d[2]));
    cpu.d[0] = alu_ext_l(cpu.d[0]);
    set_word(cpu.d[1], alu_logic<16>(cpu.d[3]));
}
}  // namespace

// Erasing the picture last drawn into the selected buffer (selector 1: +14/+18 and the
// buffer at +128; 2: +12/+16 and +124; other: on at `none`), then panel_redraw when it
// reached into the panel lines 6 to 35; then on at `end`. Labels named after `p`.
#define BZ_BALL_ERASE(p, none, end)                                                      \
    BZ_LABEL(p, 2); /* cmpi.w #1,1172(a3) ; bne.s sel2 */                               \
    selector_is(1);                                                                     \
    if (cc_ne()) goto p##_sel2;                                                         \
    BZ_LABEL(p##_1, 4); /* move.w 14(a2),d2 ; move.w 18(a2),d3 ; move.l 128(a3),d4 ; bra.s draw */ \
    set_word(cpu.d[2], alu_logic<16>(guest_rw(ball(X1))));                              \
    set_word(cpu.d[3], alu_logic<16>(guest_rw(ball(Y1))));                              \
    cpu.d[4] = alu_logic<32>(guest_rl(cpu.a[3] + gc::panel_2));                         \
    goto p##_draw;                                                                      \
    BZ_LABEL(p##_sel2, 2); /* cmpi.w #2,1172(a3) ; bne.w none */                        \
    selector_is(2);                                                                     \
    if (cc_ne()) goto none;                                                             \
    BZ_LABEL(p##_2, 3); /* move.w 12(a2),d2 ; move.w 16(a2),d3 ; move.l 124(a3),d4 */   \
    set_word(cpu.d[2], alu_logic<16>(guest_rw(ball(X2))));                              \
    set_word(cpu.d[3], alu_logic<16>(guest_rw(ball(Y2))));                              \
    cpu.d[4] = alu_logic<32>(guest_rl(cpu.a[3] + gc::panel_1));                         \
    BZ_LABEL(p##_draw, 4); /* move.w d2,d0 ; ext.l d0 ; move.w d3,d1 ; jsr xy384 */     \
    place_args();                                                                       \
    BZ_CALL_PC(rooms_pc::xy384, p##_at);                                                \
    BZ_LABEL(p##_at, 3); /* add.l d4,d0 ; movea.l 44(a2),a0 ; jsr (a0) */               \
    cpu.d[0] = alu_add<32>(cpu.d[0], cpu.d[4]);                                         \
    cpu.a[0] = guest_rl(ball(PICTURES));                                                \
    BZ_CALL_INDIRECT(cpu.a[0], p##_panel);                                              \
    BZ_LABEL(p##_panel, 2); /* cmpi.w #35,d3 ; bgt.w end */                             \
    alu_cmp<16>(cpu.d[3], PANEL_LOW);                                                   \
    if (cc_gt()) goto end;                                                              \
    BZ_LABEL(p##_panel2, 4); /* move.w d3,d0 ; addi.w #14,d0 ; cmpi.w #20,d0 ; blt.w end */ \
    set_word(cpu.d[0], alu_logic<16>(cpu.d[3]));                                        \
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], SPEED));                                   \
    alu_cmp<16>(cpu.d[0], PANEL_HIGH);                                                  \
    if (cc_lt()) goto end;                                                              \
    BZ_LABEL(p##_redraw, 2); /* move.w #1,1330(a3) ; bra.s end */                       \
    guest_ww(cpu.a[3] + gc::panel_redraw, alu_logic<16>(1));                            \
    goto end
#define BZ_BALL_ERASE_LABELS(X, p, at)                                                              \
    X(p, (at)) X(p##_1, (at) + 2) X(p##_sel2, (at) + 4) X(p##_2, (at) + 6) X(p##_draw, (at) + 8)    \
    X(p##_at, (at) + 10) X(p##_panel, (at) + 12) X(p##_panel2, (at) + 14) X(p##_redraw, (at) + 16)

// Drawing the picture of the picture index into the buffer at `buffer` and keeping the
// place in (xf, yf); then on at `end`.
#define BZ_BALL_DRAW(p, buffer, xf, yf, end)                                             \
    BZ_LABEL(p##_at, 6); /* move.l buffer(a3),d4 ; move.w 6(a2),d2 ; move.w 8(a2),d3 ; d0/d1 ; jsr xy384 */ \
    cpu.d[4] = alu_logic<32>(guest_rl(cpu.a[3] + (buffer)));                            \
    set_word(cpu.d[2], alu_logic<16>(guest_rw(ball(X))));                               \
    set_word(cpu.d[3], alu_logic<16>(guest_rw(ball(Y))));                               \
    place_args();                                                                       \
    BZ_CALL_PC(rooms_pc::xy384, p##_pic);                                               \
    BZ_LABEL(p##_pic, 5); /* add.l d4,d0 ; move.w 42(a2),d1 ; lsl.w #2,d1 ; movea.l 44(a2,d1.w),a0 ; jsr (a0) */ \
    cpu.d[0] = alu_add<32>(cpu.d[0], cpu.d[4]);                                         \
    set_word(cpu.d[1], alu_logic<16>(guest_rw(ball(PICTURE))));                         \
    set_word(cpu.d[1], op_lsl_w(cpu.d[1], 2));                                          \
    cpu.a[0] = guest_rl(ball(PICTURES) + sext16(cpu.d[1]));                             \
    BZ_CALL_INDIRECT(cpu.a[0], p##_keep);                                               \
    BZ_LABEL(p##_keep, 3); /* move.w d2,xf(a2) ; move.w d3,yf(a2) ; bra.w end */        \
    set_ball(xf, cpu.d[2]);                                                             \
    set_ball(yf, cpu.d[3]);                                                             \
    goto end
#define BZ_BALL_DRAW_LABELS(X, p, at) X(p##_at, (at)) X(p##_pic, (at) + 2) X(p##_keep, (at) + 4)

// sm_f_ball: D0 = the fireball's object_record, D1 = game_context. Acts by its status and,
// in flight, by the pass word, both through the program's tables.
//   a2 = the fireball, a3 = game_context, d2/d3 = a place, d4 = a buffer.
#define SM_F_BALL_LABELS(X)                                                                          \
    X(start, 0x11268e) X(dispatch, 0x1126a4) X(reset, 0x1126f2) X(reset_eraser, 0x1126f8)            \
    X(reset_pictures, 0x1126fe) X(idle, 0x112704) X(reset_2, 0x112708) X(reset_set, 0x112710)        \
    X(reset_flags, 0x112716) X(reset_phase, 0x11271c) X(reset_count, 0x112720) X(reset_step, 0x112726) \
    BZ_BALL_ERASE_LABELS(X, fly_erase, 0x11277a) X(move, 0x1128cc) X(anim, 0x1128d2)                 \
    X(anim_reset, 0x1128d6) X(anim_wrap, 0x1128e4) X(vert, 0x1128e8) X(vert_step, 0x1128ee)          \
    X(vert_ground, 0x1128f2) X(vert_3, 0x1128f8) X(vert_back, 0x1128fc) X(clamp_y, 0x112900)         \
    X(ground, 0x112904) X(step6, 0x112908) X(step_wrap, 0x11290c) X(horiz, 0x112910)                 \
    X(left, 0x112914) X(left_picture, 0x112918) X(right, 0x11291c) X(right_picture, 0x112920)        \
    X(edge, 0x112924) X(edge_right, 0x112928) X(edge_right_stop, 0x11292a) X(edge_left, 0x11292c)     \
    X(edge_left_clamp, 0x112930) X(edge_left_stop, 0x112932) X(box, 0x112934) X(box_y, 0x112938)     \
    X(draw, 0x11293a) BZ_BALL_DRAW_LABELS(X, draw_1, 0x11293e) X(draw_sel2, 0x112944)                \
    BZ_BALL_DRAW_LABELS(X, draw_2, 0x112948) X(hit_stop, 0x112950) X(hit_stopped, 0x11295e)          \
    X(flight, 0x112966) X(flight_jump, 0x112972) X(stopping, 0x112a2a) X(stop_flag, 0x112a30)        \
    BZ_BALL_ERASE_LABELS(X, stop_erase, 0x112a32) X(stop_count, 0x112a44) X(stop_free, 0x112a48)     \
    X(ret, 0x112a54)
BZ_ROUTINE(sm_f_ball, "sm_f_ball", SM_F_BALL_LABELS) {
    BZ_ENTRY(SM_F_BALL_LABELS);
    BZ_LABEL(start, 6);                // movem ; movea.l d0,a2 ; movea.l d1,a3 ; move.w 32(a2),d0 ; cmpi.w #4,d0 ; bhi.w ret
    bz::movem_push(BALL_SAVES);
    cpu.a[2] = cpu.d[0];
    cpu.a[3] = cpu.d[1];
    set_word(cpu.d[0], alu_logic<16>(guest_rw(ball(STATUS))));
    alu_cmp<16>(cpu.d[0], 4);
    if (cc_hi()) goto ret;
    BZ_LABEL(dispatch, 3);             // add.w d0,d0 ; move.w table(pc,d0.w),d0 ; jmp (pc,d0.w)
    BZ_JUMP(bz::switch_target(STATUS_TABLE, cpu.d[0] & 0xffff));

    BZ_LABEL(reset, 2);                // tst.w 28(a2) ; bne.s reset_2
    alu_tst<16>(guest_rw(ball(PASS)));
    if (cc_ne()) goto reset_2;
    BZ_LABEL(reset_eraser, 1);         // move.l #sm_f_ball_set_clear,44(a2)
    guest_wl(ball(PICTURES), alu_logic<32>(SPRITES[0]));
    BZ_LABEL(reset_pictures, 7);       // the six pictures into +48 to +68 ; bra.s reset_set
    for (uint32_t k = 1; k < 7; k++) guest_wl(ball(PICTURES + 4 * k), alu_logic<32>(SPRITES[k]));
    goto reset_set;
    BZ_LABEL(idle, 1);                 // bra.w ret
    goto ret;
    BZ_LABEL(reset_2, 2);              // cmpi.w #2,28(a2) ; bne.w ret
    alu_cmp<16>(guest_rw(ball(PASS)), 2);
    if (cc_ne()) goto ret;
    BZ_LABEL(reset_set, 1);            // move.w #1,32(a2)
    set_ball(STATUS, 1);
    BZ_LABEL(reset_flags, 1);          // clr.w 34(a2)
    set_ball(STOPPED, 0);
    BZ_LABEL(reset_phase, 1);          // clr.w 36(a2)
    set_ball(PHASE, 0);
    BZ_LABEL(reset_count, 1);          // move.w #1,38(a2)
    set_ball(COUNT, 1);
    BZ_LABEL(reset_step, 2);           // clr.w 40(a2) ; bra.w ret
    set_ball(STEP, 0);
    goto ret;

    BZ_BALL_ERASE(fly_erase, ret, ret);

    BZ_LABEL(move, 2);                 // tst.w 34(a2) ; bne.w draw
    alu_tst<16>(guest_rw(ball(STOPPED)));
    if (cc_ne()) goto draw;
    BZ_LABEL(anim, 2);                 // subq.w #1,38(a2) ; bgt.s vert
    sub_ball(COUNT, 1);
    if (cc_gt()) goto vert;
    BZ_LABEL(anim_reset, 4);           // move.w #1,38(a2) ; addq.w #1,36(a2) ; cmpi.w #3,36(a2) ; blt.s vert
    set_ball(COUNT, 1);
    add_ball(PHASE, 1);
    alu_cmp<16>(guest_rw(ball(PHASE)), 3);
    if (cc_lt()) goto vert;
    BZ_LABEL(anim_wrap, 1);            // clr.w 36(a2)
    set_ball(PHASE, 0);
    BZ_LABEL(vert, 4);                 // move.w 40(a2),d0 ; add.w d0,d0 ; move.w $21d8(a6,d0.w),d0 ; add.w d0,8(a2)
    set_word(cpu.d[0], alu_logic<16>(guest_rw(ball(STEP))));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[0]));
    set_word(cpu.d[0], alu_logic<16>(guest_rw(bz::static_addr(DROP) + sext16(cpu.d[0]))));
    add_ball(Y, cpu.d[0]);
    BZ_LABEL(vert_step, 1);            // addq.w #1,40(a2)
    add_ball(STEP, 1);
    BZ_LABEL(vert_ground, 5);          // d2 = floor_y[+10] - 14 ; cmpi.w #3,40(a2) ; bne.s clamp_y
    set_word(cpu.d[0], alu_logic<16>(guest_rw(ball(FLOOR))));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[0]));
    set_word(cpu.d[2], alu_logic<16>(guest_rw(cpu.a[3] + gc::floor_y + sext16(cpu.d[0]))));
    set_word(cpu.d[2], alu_sub<16>(cpu.d[2], SPEED));
    alu_cmp<16>(guest_rw(ball(STEP)), 3);
    if (cc_ne()) goto clamp_y;
    BZ_LABEL(vert_3, 2);               // cmp.w 8(a2),d2 ; ble.s clamp_y
    alu_cmp<16>(cpu.d[2], guest_rw(ball(Y)));
    if (cc_le()) goto clamp_y;
    BZ_LABEL(vert_back, 1);            // move.w #2,40(a2)
    set_ball(STEP, 2);
    BZ_LABEL(clamp_y, 2);              // cmp.w 8(a2),d2 ; bge.s step6
    alu_cmp<16>(cpu.d[2], guest_rw(ball(Y)));
    if (cc_ge()) goto step6;
    BZ_LABEL(ground, 2);               // move.w d2,8(a2) ; move.w #3,40(a2)
    set_ball(Y, cpu.d[2]);
    set_ball(STEP, 3);
    BZ_LABEL(step6, 2);                // cmpi.w #6,40(a2) ; bne.s horiz
    alu_cmp<16>(guest_rw(ball(STEP)), 6);
    if (cc_ne()) goto horiz;
    BZ_LABEL(step_wrap, 1);            // clr.w 40(a2)
    set_ball(STEP, 0);
    BZ_LABEL(horiz, 2);                // cmpi.w #1,30(a2) ; bne.s right
    alu_cmp<16>(guest_rw(ball(DIRECTION)), 1);
    if (cc_ne()) goto right;
    BZ_LABEL(left, 1);                 // subi.w #14,6(a2)
    sub_ball(X, SPEED);
    BZ_LABEL(left_picture, 4);         // move.w 36(a2),d0 ; addq.w #4,d0 ; move.w d0,42(a2) ; bra.s edge
    set_word(cpu.d[0], alu_logic<16>(guest_rw(ball(PHASE))));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], 4));
    set_ball(PICTURE, cpu.d[0]);
    goto edge;
    BZ_LABEL(right, 1);                // addi.w #14,6(a2)
    add_ball(X, SPEED);
    BZ_LABEL(right_picture, 3);        // move.w 36(a2),d0 ; addq.w #1,d0 ; move.w d0,42(a2)
    set_word(cpu.d[0], alu_logic<16>(guest_rw(ball(PHASE))));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], 1));
    set_ball(PICTURE, cpu.d[0]);
    BZ_LABEL(edge, 2);                 // cmpi.w #346,6(a2) ; ble.s edge_left
    alu_cmp<16>(guest_rw(ball(X)), uint16_t(RIGHT_EDGE));
    if (cc_le()) goto edge_left;
    BZ_LABEL(edge_right, 1);           // move.w #346,6(a2)
    set_ball(X, uint16_t(RIGHT_EDGE));
    BZ_LABEL(edge_right_stop, 3);      // the stop
    stop_ball();
    BZ_LABEL(edge_left, 2);            // cmpi.w #18,6(a2) ; bge.s box
    alu_cmp<16>(guest_rw(ball(X)), uint16_t(LEFT_EDGE));
    if (cc_ge()) goto box;
    BZ_LABEL(edge_left_clamp, 1);      // move.w #18,6(a2)
    set_ball(X, uint16_t(LEFT_EDGE));
    BZ_LABEL(edge_left_stop, 3);       // the stop
    stop_ball();
    BZ_LABEL(box, 6);                  // +20 = x + 1 ; +22 = x + 13
    set_word(cpu.d[0], alu_logic<16>(guest_rw(ball(X))));
    set_word(cpu.d[1], alu_add<16>(cpu.d[0], 1));
    set_ball(LEFT, cpu.d[1]);
    set_word(cpu.d[1], alu_add<16>(cpu.d[0], 13));
    set_ball(RIGHT, cpu.d[1]);
    BZ_LABEL(box_y, 5);                // +24 = y + 3 ; +26 = y + 9
    set_word(cpu.d[0], alu_logic<16>(guest_rw(ball(Y))));
    set_word(cpu.d[1], alu_add<16>(cpu.d[0], 3));
    set_ball(TOP, cpu.d[1]);
    set_word(cpu.d[1], alu_add<16>(cpu.d[0], 9));
    set_ball(BOTTOM, cpu.d[1]);
    BZ_LABEL(draw, 2);                 // cmpi.w #1,1172(a3) ; bne.s draw_sel2
    selector_is(1);
    if (cc_ne()) goto draw_sel2;
    BZ_BALL_DRAW(draw_1, gc::panel_2, X1, Y1, ret);
    BZ_LABEL(draw_sel2, 2);            // cmpi.w #2,1172(a3) ; bne.w ret
    selector_is(2);
    if (cc_ne()) goto ret;
    BZ_BALL_DRAW(draw_2, gc::panel_1, X2, Y2, ret);

    BZ_LABEL(hit_stop, 3);             // the stop
    stop_ball();
    BZ_LABEL(hit_stopped, 1);          // bra.w ret
    goto ret;
    BZ_LABEL(flight, 4);               // move.w 28(a2),d0 ; subq.w #1,d0 ; cmpi.w #3,d0 ; bhi.w ret
    set_word(cpu.d[0], alu_logic<16>(guest_rw(ball(PASS))));
    set_word(cpu.d[0], alu_sub<16>(cpu.d[0], 1));
    alu_cmp<16>(cpu.d[0], 3);
    if (cc_hi()) goto ret;
    BZ_LABEL(flight_jump, 3);          // add.w d0,d0 ; move.w table(pc,d0.w),d0 ; jmp (pc,d0.w)
    BZ_JUMP(bz::switch_target(PASS_TABLE, cpu.d[0] & 0xffff));

    BZ_LABEL(stopping, 2);             // cmpi.w #1,28(a2) ; bne.w ret
    alu_cmp<16>(guest_rw(ball(PASS)), 1);
    if (cc_ne()) goto ret;
    BZ_LABEL(stop_flag, 2);            // cmpi.w #1,34(a2) ; bne.w ret
    alu_cmp<16>(guest_rw(ball(STOPPED)), 1);
    if (cc_ne()) goto ret;
    BZ_BALL_ERASE(stop_erase, stop_count, stop_count);
    BZ_LABEL(stop_count, 4);           // move.w 38(a2),d0 ; subq.w #1,38(a2) ; tst.w d0 ; bne.s ret
    set_word(cpu.d[0], alu_logic<16>(guest_rw(ball(COUNT))));
    sub_ball(COUNT, 1);
    alu_tst<16>(cpu.d[0]);
    if (cc_ne()) goto ret;
    BZ_LABEL(stop_free, 5);            // clr.w 32(a2) ; clr.w 34(a2) ; move.w #2,28(a2) ; move.w #-1,30(a2) ; bra.s ret
    set_ball(STATUS, 0);
    set_ball(STOPPED, 0);
    set_ball(PASS, 2);
    set_ball(DIRECTION, 0xffff);
    goto ret;
    BZ_LABEL(ret, 2);                  // movem ; rts
    bz::movem_pop(BALL_SAVES);
    BZ_RTS();
}

// sfb_coll_det: D0 = a fireball's object_record, D1 = game_context. A fireball in flight
// or stopping kills every live actor whose box 1 (on its floor, in state 3) or box 2
// overlaps its own box, starting a star for each, then looks for the edge object.
//   a2 = the fireball, a3 = game_context, a4 = the eegg block, d2 = the record number,
//   d3 = the record.
#define SFB_COLL_DET_LABELS(X)                                                                      \
    X(start, 0x112264) X(go, 0x11227a) X(loop, 0x112282) X(b1_test, 0x11228e)   \
    X(b1_floor, 0x112296) X(b1_left, 0x1122a0) X(b1_right, 0x1122aa) X(b1_top, 0x1122b4)             \
    X(b1_bottom, 0x1122be) X(b2_test, 0x1122c8) X(b2_left, 0x1122d0) X(b2_right, 0x1122da)           \
    X(b2_top, 0x1122e4) X(b2_bottom, 0x1122ee) X(kill_test, 0x1122f8) X(kill, 0x112300)              \
    X(kill_actor, 0x112312) X(kill_mark, 0x112326) X(star, 0x11233c) X(star_start, 0x112350)         \
    X(star_wrap, 0x11238e) X(next, 0x112392) X(test, 0x112394) X(edge, 0x11239a) X(edge_done, 0x1123aa) X(ret, 0x1123ae)
BZ_ROUTINE(sfb_coll_det, "sfb_coll_det", SFB_COLL_DET_LABELS) {
    BZ_ENTRY(SFB_COLL_DET_LABELS);
    BZ_LABEL(start, 7);                // movem ; movea.l d0,a2 ; movea.l d1,a3 ; move.w 32(a2),d0 ; subq.w #3,d0 ; cmpi.w #1,d0 ; bhi.w ret
    bz::movem_push(HIT_SAVES);
    cpu.a[2] = cpu.d[0];
    cpu.a[3] = cpu.d[1];
    set_word(cpu.d[0], alu_logic<16>(guest_rw(ball(STATUS))));
    set_word(cpu.d[0], alu_sub<16>(cpu.d[0], 3));
    alu_cmp<16>(cpu.d[0], 1);
    if (cc_hi()) goto ret;
    BZ_LABEL(go, 3);                   // moveq #0,d2 ; movea.l 584(a3),a4 ; bra.w test
    cpu.d[2] = alu_logic<32>(0);
    cpu.a[4] = guest_rl(cpu.a[3] + gc::eegg_block);
    goto test;
    BZ_LABEL(loop, 4);                 // move.w d2,d0 ; muls #628,d0 ; lea 52(a4,d0.l),a1 ; move.l a1,d3
    set_word(cpu.d[0], alu_logic<16>(cpu.d[2]));
    cpu.d[0] = alu_muls(cpu.d[0], eegg::size);
    cpu.a[1] = cpu.a[4] + eegg_block::records + cpu.d[0];
    cpu.d[3] = alu_logic<32>(cpu.a[1]);
    BZ_LABEL(b1_test, 2);              // cmpi.w #3,38(a1) ; bne.s b2_test
    alu_cmp<16>(guest_rw(cpu.a[1] + eegg::status), 3);
    if (cc_ne()) goto b2_test;
    BZ_LABEL(b1_floor, 3);             // move.w 14(a1),d0 ; cmp.w 10(a2),d0 ; bne.s b2_test
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[1] + eegg::floor)));
    alu_cmp<16>(cpu.d[0], guest_rw(ball(FLOOR)));
    if (cc_ne()) goto b2_test;
    BZ_LABEL(b1_left, 3);              // move.w 20(a2),d0 ; cmp.w 28(a1),d0 ; bge.s b2_test
    if (!box_edge(LEFT, 28, false)) goto b2_test;
    BZ_LABEL(b1_right, 3);             // move.w 22(a2),d0 ; cmp.w 26(a1),d0 ; ble.s b2_test
    if (!box_edge(RIGHT, 26, true)) goto b2_test;
    BZ_LABEL(b1_top, 3);               // move.w 24(a2),d0 ; cmp.w 32(a1),d0 ; bge.s b2_test
    if (!box_edge(TOP, 32, false)) goto b2_test;
    BZ_LABEL(b1_bottom, 3);            // move.w 26(a2),d0 ; cmp.w 30(a1),d0 ; bgt.s kill_test
    if (box_edge(BOTTOM, 30, true)) goto kill_test;
    BZ_LABEL(b2_test, 2);              // tst.w 60(a1) ; beq.w next
    alu_tst<16>(guest_rw(cpu.a[1] + BOX2));
    if (cc_eq()) goto next;
    BZ_LABEL(b2_left, 3);              // move.w 20(a2),d0 ; cmp.w 64(a1),d0 ; bge.w next
    if (!box_edge(LEFT, 64, false)) goto next;
    BZ_LABEL(b2_right, 3);             // move.w 22(a2),d0 ; cmp.w 62(a1),d0 ; ble.w next
    if (!box_edge(RIGHT, 62, true)) goto next;
    BZ_LABEL(b2_top, 3);               // move.w 24(a2),d0 ; cmp.w 68(a1),d0 ; bge.w next
    if (!box_edge(TOP, 68, false)) goto next;
    BZ_LABEL(b2_bottom, 3);            // move.w 26(a2),d0 ; cmp.w 66(a1),d0 ; ble.w next
    if (!box_edge(BOTTOM, 66, true)) goto next;
    BZ_LABEL(kill_test, 2);            // cmpi.w #10,4(a1) ; blt.w next
    alu_cmp<16>(guest_rw(cpu.a[1] + eegg::kind), 10);
    if (cc_lt()) goto next;
    BZ_LABEL(kill, 5);                 // move.w #3,28(a2) ; move.l a3,d1 ; move.l a2,d0 ; movea.l (a2),a0 ; jsr (a0)
    set_ball(PASS, 3);
    cpu.d[1] = alu_logic<32>(cpu.a[3]);
    cpu.d[0] = alu_logic<32>(cpu.a[2]);
    cpu.a[0] = guest_rl(ball(0));
    BZ_CALL_INDIRECT(cpu.a[0], kill_actor);
    BZ_LABEL(kill_actor, 6);           // movea.l d3,a1 ; move.w #4,34(a1) ; move.l a3,d1 ; move.l a1,d0 ; movea.l (a1),a0 ; jsr (a0)
    cpu.a[1] = cpu.d[3];
    guest_ww(cpu.a[1] + eegg::pass, alu_logic<16>(4));
    cpu.d[1] = alu_logic<32>(cpu.a[3]);
    cpu.d[0] = alu_logic<32>(cpu.a[1]);
    cpu.a[0] = guest_rl(cpu.a[1]);
    BZ_CALL_INDIRECT(cpu.a[0], kill_mark);
    BZ_LABEL(kill_mark, 5);            // movea.l 592(a3),a0 ; move.w #1,358(a0) ; moveq #5,d1 ; move.l $2572(a6),d0 ; jsr ds_dispatch
    cpu.a[0] = guest_rl(cpu.a[3] + gc::player_object);
    guest_ww(cpu.a[0] + po::hit_mark, alu_logic<16>(1));
    cpu.d[1] = alu_logic<32>(REACTION_ARG);
    cpu.d[0] = alu_logic<32>(guest_rl(bz::static_addr(statics::reaction_routine)));
    BZ_CALL_PC(rooms_pc::ds_dispatch, star);
    BZ_LABEL(star, 5);                 // move.w 976(a3),d0 ; mulu #76,d0 ; lea 596(a3,d0.l),a0 ; cmpi.w #1,32(a0) ; bne.s next
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[3] + gc::next_star)));
    cpu.d[0] = alu_mulu(cpu.d[0], gc::object_size);
    cpu.a[0] = cpu.a[3] + gc::stars + cpu.d[0];
    alu_cmp<16>(guest_rw(cpu.a[0] + STATUS), 1);
    if (cc_ne()) goto next;
    BZ_LABEL(star_start, 18);          // status 3 ; x and y from box 1 ; addq.w #1,976(a3) ; cmpi.w #4,976(a3) ; ble.s next
    cpu.a[1] = cpu.d[3];
    guest_ww(cpu.a[0] + STATUS, alu_logic<16>(3));
    cpu.d[0] = alu_ext_l(guest_rw(cpu.a[1] + 26));
    cpu.d[1] = alu_ext_l(guest_rw(cpu.a[1] + 28));
    cpu.d[0] = alu_add<32>(cpu.d[0], cpu.d[1]);
    cpu.d[0] = op_asr_l(cpu.d[0], 2);
    cpu.d[0] = alu_add<32>(cpu.d[0], cpu.d[0]);
    cpu.d[0] = alu_sub<32>(cpu.d[0], 6);
    guest_ww(cpu.a[0] + X, alu_logic<16>(cpu.d[0]));
    cpu.d[0] = alu_ext_l(guest_rw(ball(BOTTOM)));
    cpu.d[1] = alu_ext_l(guest_rw(cpu.a[1] + 30));
    cpu.d[0] = alu_add<32>(cpu.d[0], cpu.d[1]);
    cpu.d[0] = op_asr_l(cpu.d[0], 1);
    cpu.d[0] = alu_add<32>(cpu.d[0], 6);
    guest_ww(cpu.a[0] + Y, alu_logic<16>(cpu.d[0]));
    guest_ww(cpu.a[3] + gc::next_star, alu_add<16>(guest_rw(cpu.a[3] + gc::next_star), 1));
    alu_cmp<16>(guest_rw(cpu.a[3] + gc::next_star), 4);
    if (cc_le()) goto next;
    BZ_LABEL(star_wrap, 1);            // clr.w 976(a3)
    guest_ww(cpu.a[3] + gc::next_star, alu_logic<16>(0));
    BZ_LABEL(next, 1);                 // addq.w #1,d2
    set_word(cpu.d[2], alu_add<16>(cpu.d[2], 1));
    BZ_LABEL(test, 2);                 // cmp.w (a4),d2 ; blt.w loop
    alu_cmp<16>(cpu.d[2], guest_rw(cpu.a[4]));
    if (cc_lt()) BZ_LOOP(loop);
    BZ_LABEL(edge, 5);                 // clr.l -(a7) ; clr.l -(a7) ; move.l a2,d1 ; move.l a3,d0 ; bsr sfb_eegg_det
    guest_push32(0);
    guest_push32(0);
    cpu.d[1] = alu_logic<32>(cpu.a[2]);
    cpu.d[0] = alu_logic<32>(cpu.a[3]);
    BZ_CALL(sfb_eegg_det, rooms_pc::sfb_eegg_det, edge_done);
    BZ_LABEL(edge_done, 1);            // addq.l #8,a7
    cpu.a[7] += 8;
    BZ_LABEL(ret, 2);                  // movem ; rts
    bz::movem_pop(HIT_SAVES);
    BZ_RTS();
}

// sfb_eegg_det: D0 = game_context, D1 = a fireball's object_record, stack longs = the
// descriptor and the set-up flag (its low word). Set-up arms the edge object at the left
// or right end of a floor; a test finds it when it lies strictly inside the fireball's box.
//   a2 = game_context, a3 = the fireball, d2 = the descriptor.
#define SFB_EEGG_DET_LABELS(X)                                                                       \
    X(start, 0x1123e4) X(setup, 0x1123fa) X(setup_off, 0x112410)                                   \
    X(setup_on, 0x112418) X(setup_column, 0x112444) X(setup_354, 0x112452) X(setup_x, 0x112456)     \
    X(test, 0x112468) X(test_hold, 0x11246e) X(test_left, 0x112474) X(test_right, 0x11247e)         \
    X(test_top, 0x112488) X(test_bottom, 0x112492) X(found, 0x11249c) X(edge_kind, 0x1124a2)        \
    X(edge_step, 0x1124aa) X(edge_half, 0x1124b0) X(edge_half_step, 0x1124b8) X(edge_left, 0x1124bc) \
    X(used_up, 0x1124c2) BZ_REWARD_RULE_LABELS(X, edge, 0x1124c6) X(ret0, 0x11254c) \
    X(done, 0x11254e)
BZ_ROUTINE(sfb_eegg_det, "sfb_eegg_det", SFB_EEGG_DET_LABELS) {
    BZ_ENTRY(SFB_EEGG_DET_LABELS);
    BZ_LABEL(start, 7);                // link a5,#0 ; movem ; movea.l d0,a2 ; movea.l d1,a3 ; subq.w #1,$b50 ; tst.w 14(a5) ; beq.s test
    bz::open_frame(0, EDGE_SAVES);
    cpu.a[2] = cpu.d[0];
    cpu.a[3] = cpu.d[1];
    rooms::dec_static(statics::edge_hold);
    alu_tst<16>(guest_rw(cpu.a[5] + 14));
    if (cc_eq()) goto test;
    BZ_LABEL(setup, 6);                // clr.w $b50 ; move.w 10(a5),d2 ; the kind ; move.w d0,$b44 ; bne.s setup_on
    guest_ww(rooms::st(statics::edge_hold), alu_logic<16>(0));
    set_word(cpu.d[2], alu_logic<16>(guest_rw(cpu.a[5] + 10)));
    rooms::descriptor_field(12, 15);
    guest_ww(rooms::st(statics::edge_kind), alu_logic<16>(cpu.d[0]));
    if (cc_ne()) goto setup_on;
    BZ_LABEL(setup_off, 2);            // clr.w $b42 ; bra.w ret0
    guest_ww(rooms::st(statics::edge_active), alu_logic<16>(0));
    goto ret0;
    BZ_LABEL(setup_on, 9);             // active ; the floor ; target y = floor_y[floor] - 36
    guest_ww(rooms::st(statics::edge_active), alu_logic<16>(1));
    rooms::descriptor_field(3, 7);
    guest_ww(rooms::st(statics::edge_floor), alu_logic<16>(cpu.d[0]));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[0]));
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[2] + gc::floor_y + (cpu.d[0] & 0xffff))));
    set_word(cpu.d[0], alu_sub<16>(cpu.d[0], 36));
    guest_ww(rooms::st(statics::edge_y), cpu.d[0]);
    BZ_LABEL(setup_column, 4);         // moveq #20,d1 ; the column ; beq.s setup_x
    cpu.d[1] = alu_logic<32>(20);
    rooms::descriptor_field(6, 7);
    if (cc_eq()) goto setup_x;
    BZ_LABEL(setup_354, 1);            // move.l #354,d1
    cpu.d[1] = alu_logic<32>(354);
    BZ_LABEL(setup_x, 6);              // move.w d1,$b4a ; the count ; move.w #1,$b4e ; bra.s ret0
    guest_ww(rooms::st(statics::edge_x), alu_logic<16>(cpu.d[1]));
    rooms::descriptor_field(9, 7);
    guest_ww(rooms::st(statics::edge_count), alu_logic<16>(cpu.d[0]));
    guest_ww(rooms::st(statics::edge_toggle), alu_logic<16>(1));
    goto ret0;
    BZ_LABEL(test, 2);                 // tst.w $b42 ; beq.s ret0
    alu_tst<16>(guest_rw(rooms::st(statics::edge_active)));
    if (cc_eq()) goto ret0;
    BZ_LABEL(test_hold, 2);            // tst.w $b50 ; bge.s ret0
    alu_tst<16>(guest_rw(rooms::st(statics::edge_hold)));
    if (cc_ge()) goto ret0;
    BZ_LABEL(test_left, 3);            // move.w 20(a3),d0 ; cmp.w $b4a,d0 ; bge.s ret0
    if (!ball_inside(LEFT, statics::edge_x, false)) goto ret0;
    BZ_LABEL(test_right, 3);           // move.w 22(a3),d0 ; cmp.w $b4a,d0 ; ble.s ret0
    if (!ball_inside(RIGHT, statics::edge_x, true)) goto ret0;
    BZ_LABEL(test_top, 3);             // move.w 24(a3),d0 ; cmp.w $b48,d0 ; bge.s ret0
    if (!ball_inside(TOP, statics::edge_y, false)) goto ret0;
    BZ_LABEL(test_bottom, 3);          // move.w 26(a3),d0 ; cmp.w $b48,d0 ; ble.s ret0
    if (!ball_inside(BOTTOM, statics::edge_y, true)) goto ret0;
    BZ_LABEL(found, 1);                // move.w #2,$b50
    guest_ww(rooms::st(statics::edge_hold), alu_logic<16>(EDGE_HOLD));
    BZ_FIND_COUNT(edge, rooms::st(statics::edge_kind), statics::edge_count, statics::edge_toggle);
    BZ_LABEL(used_up, 1);              // clr.w $b42
    guest_ww(rooms::st(statics::edge_active), alu_logic<16>(0));
    BZ_REWARD_RULE(edge, rooms::st(statics::edge_kind), done);
    BZ_LABEL(ret0, 1);                 // moveq #0,d0
    cpu.d[0] = alu_logic<32>(0);
    BZ_LABEL(done, 3);                 // movem ; unlk a5 ; rts
    bz::close_frame(EDGE_SAVES);
    BZ_RTS();
}

}  // namespace game
