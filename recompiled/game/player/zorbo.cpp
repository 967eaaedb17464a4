// zorbo, the player's field routine: the field counters and the buffer flip, the entry into
// the won and dying rows, the pointer read every third field with its direction codes and
// new presses, the transitions they cause, the state routine of the table, the blinking,
// the sparkle, the collision and the next display signal.
#include "recompiled/game/player/player.h"

namespace game {

using namespace player;

namespace {

constexpr uint16_t ZORBO_SAVES = 0x1c00;  // A2-A4
constexpr uint32_t FIREBALLS[2] = {978, 1054};
constexpr uint32_t SWITCH_RIGHT = 0x109da2, SWITCH_LEFT = 0x109e18, SWITCH_NONE = 0x109ee6,
                   SWITCH_DUCK = 0x109ff4;
constexpr uint32_t LAST_COLUMN = 14;
constexpr int32_t CENTRE_X = 383, CENTRE_Y = 234;

inline int32_t cli(uint32_t o) { return int32_t(cl(o)); }
inline void set_cl(uint32_t o, uint32_t v) { guest_wl(cpu.a[3] + o, v); }
inline uint32_t facing() { return guest_rb(cpu.a[2] + po::facing_byte) & 1; }
inline uint32_t column() { return pw(po::state_column); }

// The first free small fireball, or 0.
inline uint32_t free_fireball() {
    for (uint32_t f : FIREBALLS)
        if (guest_rw(cpu.a[3] + f + obj::status) == 1) return cpu.a[3] + f;
    return 0;
}
// A throw is asked for and the player has the power to throw.
inline bool throw_asked() {
    return pw(po::throw_request) != 0 && guest_rw(record() + pr::power) == 2;
}
// Restarts of the animation when the direction changes the column.
inline void restart() {
    set_pw(po::anim_count, pw(po::anim_rate));
    move_pw(po::anim_phase, 0);
}
inline void long_restart() {
    set_pw(po::anim_count, stage() == 3 ? 18 : pw(po::anim_rate));
    move_pw(po::anim_phase, 0);
}
// The erase that makes the player invisible for a field (rows 0 and 3, every seventh field).
inline bool blink_field() {
    cpu.d[0] = alu_ext_l(guest_rw(cpu.a[3] + gc::field_count));
    op_divs_w(0, 7, ppc::zorbo);
    uint32_t row = pw(po::state_row);
    return uint16_t(cpu.d[0] >> 16) == 0 && (row == 0 || row == 3);
}
// ddm's arguments for a door picture at the player's door cell: D0 = the column's x,
// D1 = floor line - 31; stacked the drawing buffer, the shadow buffer, 41, the source x,
// line 0 and the door pictures. The caller pops 24 bytes.
inline void push_door_picture(uint32_t source_x) {
    guest_push32(cl(gc::door_pictures));
    guest_push32(0);
    guest_push32(source_x);
    guest_push32(STANDING_SHADOW_ROW);
    guest_push32(cl(gc::shadow_buffer));
    guest_push32(cl(gc::drawing_buffer));
    cpu.d[0] = alu_ext_l(guest_rw(cpu.a[3] + gc::column_x + 2 * pw(po::cell_column)));
    cpu.d[1] = sext16(uint16_t(floor_line(pw(po::floor)) - 31));
}
inline uint32_t cell_kind() { return guest_rb(guest_rl(cpu.a[2] + po::cell)) >> 4; }
inline void enter(uint32_t row, uint32_t col, uint32_t sub) {
    set_pw(po::state_row, row);
    set_pw(po::state_column, col);
    set_pw(po::sub_state, sub);
    move_pw(po::step, 0);
}
// A fireball thrown: its x, floor and y.
inline void place_fireball(int32_t x, uint32_t y) {
    guest_ww(cpu.a[4] + obj::x, uint16_t(x));
    guest_ww(cpu.a[4] + obj::floor, pw(po::floor));
    guest_ww(cpu.a[4] + obj::y, uint16_t(y));
    move_pw(po::throw_time, 9);
}

}  // namespace

// zorbo: D0 = game_context. Runs once per display field.
#define ZORBO_LABELS(X)                                                                            \
    X(start, 0x1096be) X(flip_due, 0x1096e4) X(flip, 0x1096ec) X(flipped, 0x109730) X(late, 0x109740) \
    X(rows, 0x109758) X(dying, 0x109768) X(won, 0x10979a) X(divide, 0x1097dc) X(read, 0x1097ec)    \
    X(read_done, 0x109814) X(recentre, 0x1098c0) X(recentred, 0x1098d0) X(fail, 0x1098d8)          \
    X(exited, 0x1098e2) X(centred, 0x1098e4) X(transitions, 0x1098f4) X(air, 0x109908)             \
    X(air_thrown, 0x1099c0) X(ground, 0x109a20) X(ground_thrown, 0x109a80) X(direction, 0x109b20)  \
    X(right_long, 0x109d50) X(right_restart, 0x109d6e) X(right_run, 0x109d7a) X(right_switch, 0x109d90) \
    X(left_long, 0x109dc4) X(left_restart, 0x109de2) X(left_run, 0x109dee) X(left_switch, 0x109e04) \
    X(none_skid_left, 0x109e3a) X(none_skid_right, 0x109e68) X(none_stop_right, 0x109e96)          \
    X(stand_right, 0x109eac) X(none_stop_left, 0x109eb6) X(stand_left, 0x109eca)                   \
    X(none_switch, 0x109ed2) X(duck, 0x109f28) X(duck_right, 0x109f4a) X(duck_left, 0x109f52)      \
    X(duck_from_right, 0x109f62) X(duck_from_left, 0x109f96) X(crouch_left, 0x109fca)              \
    X(crouch_right, 0x109fd2) X(duck_switch, 0x109fe0) X(button2, 0x10a018) X(door_cell, 0x10a03c) \
    X(kind1, 0x10a080) X(kind1_sounded, 0x10a08c) X(kind1_drawn, 0x10a0c0) X(kind2, 0x10a0c8)      \
    X(kind2_sounded, 0x10a0d4) X(kind2_drawn, 0x10a120) X(kind4, 0x10a140) X(kind4_sounded, 0x10a14c) \
    X(kind4_drawn, 0x10a180) X(door_done, 0x10a1a0) X(button1, 0x10a1ac) X(jumped, 0x10a1d4)       \
    X(pointer_up, 0x10a240) X(up_cell, 0x10a25a) X(dispatch, 0x10a306) X(dispatched, 0x10a31e)     \
    X(blink_erased, 0x10a360) X(safe, 0x10a368) X(safe_erased, 0x10a3a8) X(sparkle, 0x10a3b0)      \
    X(sparkled, 0x10a3c0) X(collided, 0x10a3cc) X(masked, 0x10a3d6) X(asked, 0x10a3ec)
BZ_ROUTINE(zorbo, "zorbo", ZORBO_LABELS) {
    BZ_ENTRY(ZORBO_LABELS);
    BZ_LABEL(start, 8);           // movem ; a3 = ctx ; a2 = P ; the three counters ; cmpi.w #6 ; bne.s rows
    bz::movem_push(ZORBO_SAVES);
    cpu.a[3] = cpu.d[0];
    cpu.a[2] = cl(gc::player_object);
    set_cw(gc::field_count, cs(gc::field_count) + 1);
    set_pw(po::tick, pw(po::tick) + 1);
    set_cw(gc::flip_count, cs(gc::flip_count) + 1);
    alu_cmp<16>(uint16_t(cs(gc::flip_count)), 6);
    if (!cc_eq()) goto rows;
    BZ_LABEL(flip_due, 2);        // tst.w frame_ready ; beq.s late
    alu_tst<16>(uint16_t(cs(gc::frame_ready)));
    if (cc_eq()) goto late;
    BZ_LABEL(flip, 14);           // clr flip_count ; the other buffer ; dc_wrli(path, LCT A, 2, 7, 0x40000000 | v)
    set_cw(gc::flip_count, 0);
    {
        bool second = cs(gc::shown_buffer) == 1;
        set_cw(gc::shown_buffer, second ? 2 : 1);
        uint32_t v = cl(second ? gc::display_buffer_2 : gc::display_buffer_1);
        guest_push32(0x40000000u | (v & 0xffffff));
        guest_push32(7);
        guest_push32(2);
        cpu.d[1] = cl(gc::lct_a);
        cpu.d[0] = cl(gc::video_path);
    }
    BZ_CALL_PC(plib::dc_wrli, flipped);
    BZ_LABEL(flipped, 4);         // lea 12(a7),a7 ; clr frame_ready ; move.w #1,frame_due ; bra.s rows
    cpu.a[7] += 12;
    set_cw(gc::frame_ready, 0);
    set_cw(gc::frame_due, 1);
    goto rows;
    BZ_LABEL(late, 4);            // move.w #5,flip_count ; tst.w game_phase ; bne.s rows ; addq late_count
    set_cw(gc::flip_count, 5);
    alu_tst<16>(uint16_t(cs(gc::game_phase)));
    if (cc_eq()) set_cw(gc::late_count, cs(gc::late_count) + 1);
    BZ_LABEL(rows, 4);            // rows 6 and 7: straight to the state
    if (pw(po::state_row) == 6 || pw(po::state_row) == 7) goto dispatch;
    BZ_LABEL(dying, 9);           // game phase 2: into the dying row
    alu_cmp<16>(uint16_t(cs(gc::game_phase)), 2);
    if (!cc_eq()) goto won;
    set_pw(po::saved_row, pw(po::state_row));
    set_pw(po::saved_column, pw(po::state_column));
    set_pw(po::state_row, 6);
    set_pw(po::state_column, 0);
    set_pw(po::died, 1);
    move_pw(po::step, 0);
    goto dispatch;
    BZ_LABEL(won, 12);            // game phase 1: into the won row, once
    alu_cmp<16>(uint16_t(cs(gc::game_phase)), 1);
    if (!cc_eq()) goto divide;
    if (pw(po::state_row) == 5) goto dispatch;
    set_pw(po::saved_row, pw(po::state_row));
    set_pw(po::saved_column, pw(po::state_column));
    set_pw(po::state_row, 5);
    set_pw(po::state_column, 0);
    set_pw(po::anim_rate, 10);
    set_pw(po::anim_count, 10);
    set_pw(po::anim_phase, 36);
    move_pw(po::step, 0);
    goto dispatch;
    BZ_LABEL(divide, 5);          // field_count / 3 ; swap ; tst.w ; bne dispatch
    cpu.d[0] = alu_ext_l(uint16_t(cs(gc::field_count)));
    op_divs_w(0, 3, divide_pc);
    if (uint16_t(cpu.d[0] >> 16) != 0) goto dispatch;
    BZ_LABEL(read, 10);           // clr tick ; the read counts ; pointer_reader(path, &buttons, &x, &y)
    set_pw(po::tick, 0);
    set_cl(gc::jump_reads, cl(gc::jump_reads) + 1);
    set_cl(gc::door_reads, cl(gc::door_reads) + 1);
    guest_push32(cpu.a[3] + gc::pointer_y);
    guest_push32(cpu.a[3] + gc::pointer_x);
    cpu.d[1] = cpu.a[3] + gc::pointer_buttons;
    cpu.d[0] = cl(gc::video_path);
    BZ_CALL_INDIRECT(guest_rl(cpu.a[2] + po::pointer_reader), read_done);
    BZ_LABEL(read_done, 60);      // addq.l #8,a7 ; the codes, both buttons, the throw, new presses ; the box
    cpu.a[7] += 8;
    {
        int32_t x = cli(gc::pointer_x), y = cli(gc::pointer_y);
        int32_t lx = cli(gc::last_x), ly = cli(gc::last_y);
        uint32_t row = pw(po::state_row);
        bool near = lx - 12 <= x && x <= lx + 12;
        uint32_t v = 0;
        if (y > ly + 3 && (near || row == 1 || row == 2)) v = 4;
        else if (y < ly - 4 && near) v = 3;
        set_cl(gc::last_y, uint32_t(y));
        set_cl(gc::pointer_y, v);
        set_cl(gc::pointer_x, x == lx ? 0 : x < lx ? 1 : 2);
        set_cl(gc::last_x, uint32_t(x));
    }
    {
        uint32_t b = cl(gc::pointer_buttons);
        set_pw(po::both_buttons, 0);
        set_pw(po::throw_request, 0);
        count_down(cpu.a[2] + po::throw_delay);
        if ((b & 3) == 3) {
            set_pw(po::both_buttons, 1);
            if (ps(po::throw_delay) <= 0) {
                set_pw(po::throw_request, 1);
                set_pw(po::throw_delay, 4);
            }
        }
        if (pw(po::jump_held) != 0 && !(b & 1)) set_pw(po::jump_held, 0);
        uint32_t memory = cl(gc::button_memory);
        for (uint32_t mask : {1u, 2u}) {
            if ((memory & mask) == (b & mask)) b &= ~mask;
            else memory ^= mask;
        }
        set_cl(gc::pointer_buttons, b);
        set_cl(gc::button_memory, memory);
    }
    {
        int32_t lx = cli(gc::last_x), ly = cli(gc::last_y);
        if (!(lx > 700 || lx < 50 || ly > 400 || ly < 50)) goto transitions;
    }
    BZ_LABEL(recentre, 4);        // pt_pos(path, 383, 234)
    guest_push32(CENTRE_Y);
    cpu.d[1] = alu_logic<32>(CENTRE_X);
    cpu.d[0] = cl(gc::video_path);
    BZ_CALL_PC(plib::pt_pos, recentred);
    BZ_LABEL(recentred, 3);       // addq.l #4,a7 ; moveq #-1,d1 ; cmp.l d0,d1 ; bne.s centred
    cpu.a[7] += 4;
    alu_cmp<32>(cpu.d[0], 0xffffffff);
    if (!cc_eq()) goto centred;
    BZ_LABEL(fail, 2);            // move.l errno,d0 ; bsr exit
    cpu.d[0] = guest_rl(bz::static_addr(statics::errno_));
    BZ_CALL_PC(plib::exit, exited);
    BZ_LABEL(exited, 1);          // bra.s transitions
    goto transitions;
    BZ_LABEL(centred, 2);         // the pointer is back in the middle
    set_cl(gc::last_x, CENTRE_X);
    set_cl(gc::last_y, CENTRE_Y);
    BZ_LABEL(transitions, 5);     // by the row: 3 in the air, 0 on the ground, any other: the state
    if (pw(po::state_row) == 3) goto air;
    if (pw(po::state_row) != 0) goto dispatch;
    goto ground;

    BZ_LABEL(air, 30);            // steering in the air, then a throw
    {
        uint32_t code = cl(gc::pointer_x);
        if (code == 1 || code == 2) {
            uint32_t against = code == 1 ? 0 : 1;
            set_pw(po::air_brake, facing() == against ? 1 : pw(po::air_push) != 0 ? 0 : 1);
            set_pw(po::saved_column, code == 1 ? 7 : 6);
            set_pw(po::air_push, 1);
        } else if (code == 0) {
            if (pw(po::air_push) == 1) set_pw(po::air_brake, 1);
            set_pw(po::saved_column, 6 | facing());
            set_pw(po::air_push, 0);
        }
    }
    if (!throw_asked()) goto dispatch;
    cpu.a[4] = free_fireball();
    if (cpu.a[4] == 0) goto dispatch;
    guest_ww(cpu.a[4] + obj::status, 3);
    queue_sound(9);
    BZ_CALL_PC(plib::ds_dispatch, air_thrown);
    BZ_LABEL(air_thrown, 14);     // the fireball beside the player, by the facing
    {
        int32_t x = ps(po::x);
        bool push = pw(po::air_push) == 1;
        bool left = facing() != 0;
        guest_ww(cpu.a[4] + obj::direction, left ? 1 : 0);
        place_fireball(left ? (push ? x - 14 : x + 4) : (push ? x + 32 : x + 14), uint32_t(ps(po::y) + 20));
    }
    goto dispatch;

    BZ_LABEL(ground, 12);         // a throw on the ground takes the field
    if (!throw_asked() || column() == LAST_COLUMN) goto direction;
    cpu.a[4] = free_fireball();
    if (cpu.a[4] == 0) goto direction;
    guest_ww(cpu.a[4] + obj::status, 3);
    queue_sound(9);
    BZ_CALL_PC(plib::ds_dispatch, ground_thrown);
    BZ_LABEL(ground_thrown, 24);  // the throwing column and the fireball, by the horizontal code
    {
        int32_t x = ps(po::x);
        uint32_t code = cl(gc::pointer_x);
        uint32_t col, dir;
        if (code == 1) col = 3, dir = 1, x -= 16;
        else if (code == 2) col = 2, dir = 0, x += 34;
        else if (!(column() & 1)) col = 8, dir = 0, x += 12;
        else col = 9, dir = 1, x += 6;
        set_pw(po::state_column, col);
        guest_ww(cpu.a[4] + obj::direction, dir);
        place_fireball(x, uint32_t(floor_line(pw(po::floor)) - 28));
    }
    goto dispatch;

    BZ_LABEL(direction, 8);       // saved_column = state_column ; the switch of the horizontal code
    set_pw(po::saved_column, column());
    cpu.d[0] = column();
    switch (cl(gc::pointer_x)) {
    case 2: goto right_switch;
    case 1: goto left_switch;
    case 0: goto none_switch;
    default: goto duck;
    }

    BZ_LABEL(right_long, 5);      // long restart ; column 11
    long_restart();
    set_pw(po::state_column, 11);
    goto duck;
    BZ_LABEL(right_restart, 1);   // move.w anim_rate,anim_count
    set_pw(po::anim_count, pw(po::anim_rate));
    BZ_LABEL(right_run, 4);       // restart ; column 0
    restart();
    set_pw(po::state_column, 0);
    goto duck;
    BZ_LABEL(right_switch, 5);    // cmpi.w #14,d0 ; bhi duck ; the table
    alu_cmp<16>(cpu.d[0], LAST_COLUMN);
    if (cc_hi()) goto duck;
    BZ_JUMP(bz::switch_target(SWITCH_RIGHT, cpu.d[0] & 0xffff));

    BZ_LABEL(left_long, 5);       // long restart ; column 10
    long_restart();
    set_pw(po::state_column, 10);
    goto duck;
    BZ_LABEL(left_restart, 1);    // move.w anim_rate,anim_count
    set_pw(po::anim_count, pw(po::anim_rate));
    BZ_LABEL(left_run, 4);        // restart ; column 1
    restart();
    set_pw(po::state_column, 1);
    goto duck;
    BZ_LABEL(left_switch, 5);     // cmpi.w #14,d0 ; bhi duck ; the table
    alu_cmp<16>(cpu.d[0], LAST_COLUMN);
    if (cc_hi()) goto duck;
    BZ_JUMP(bz::switch_target(SWITCH_LEFT, cpu.d[0] & 0xffff));

    BZ_LABEL(none_skid_left, 5);  // long restart ; column 10
    long_restart();
    set_pw(po::state_column, 10);
    goto duck;
    BZ_LABEL(none_skid_right, 5); // long restart ; column 11
    long_restart();
    set_pw(po::state_column, 11);
    goto duck;
    BZ_LABEL(none_stop_right, 4); // down: nothing ; else restart and on into column 6
    if (cl(gc::pointer_y) == 4) goto duck;
    restart();
    BZ_LABEL(stand_right, 2);     // column 6
    set_pw(po::state_column, 6);
    goto duck;
    BZ_LABEL(none_stop_left, 4);  // down: nothing ; else restart and on into column 7
    if (cl(gc::pointer_y) == 4) goto duck;
    restart();
    BZ_LABEL(stand_left, 2);      // column 7
    set_pw(po::state_column, 7);
    goto duck;
    BZ_LABEL(none_switch, 5);     // cmpi.w #14,d0 ; bhi duck ; the table
    alu_cmp<16>(cpu.d[0], LAST_COLUMN);
    if (cc_hi()) goto duck;
    BZ_JUMP(bz::switch_target(SWITCH_NONE, cpu.d[0] & 0xffff));

    BZ_LABEL(duck, 8);            // two down reads in a row: the duck switch on the new column
    if (cl(gc::pointer_y) != 4) {
        set_pw(po::down_count, 0);
        goto button2;
    }
    set_pw(po::down_count, alu_add<16>(pw(po::down_count), 1));
    if (ps(po::down_count) <= 1) goto button2;
    set_pw(po::down_count, pw(po::down_count) - 1);
    goto duck_switch;
    BZ_LABEL(duck_right, 3);      // column 12, 27 fields of slide
    set_pw(po::state_column, 12);
    set_pw(po::anim_count, 27);
    goto dispatch;
    BZ_LABEL(duck_left, 3);       // column 13, 27 fields of slide
    set_pw(po::state_column, 13);
    set_pw(po::anim_count, 27);
    goto dispatch;
    BZ_LABEL(duck_from_right, 6); // from column 0 a skid, from any other a duck
    if (pw(po::saved_column) != 0) {
        set_pw(po::state_column, 12);
        set_pw(po::anim_count, 0);
        goto dispatch;
    }
    long_restart();
    set_pw(po::state_column, 10);
    goto button2;
    BZ_LABEL(duck_from_left, 6);  // from column 1 a skid, from any other a duck
    if (pw(po::saved_column) != 1) {
        set_pw(po::state_column, 13);
        set_pw(po::anim_count, 0);
        goto dispatch;
    }
    long_restart();
    set_pw(po::state_column, 11);
    goto button2;
    BZ_LABEL(crouch_left, 3);     // column 13
    set_pw(po::state_column, 13);
    set_pw(po::anim_count, 0);
    goto dispatch;
    BZ_LABEL(crouch_right, 3);    // column 12
    set_pw(po::state_column, 12);
    set_pw(po::anim_count, 0);
    goto dispatch;
    BZ_LABEL(duck_switch, 6);     // move.w 286(a2),d0 ; cmpi.w #14 ; bhi button2 ; the table
    cpu.d[0] = column();
    alu_cmp<16>(cpu.d[0], LAST_COLUMN);
    if (cc_hi()) goto button2;
    BZ_JUMP(bz::switch_target(SWITCH_DUCK, cpu.d[0] & 0xffff));

    BZ_LABEL(button2, 8);         // a new press of button 2 at a door
    if (!(cl(gc::pointer_buttons) & 2) || cli(gc::door_reads) <= 3 || pw(po::both_buttons) != 0) goto button1;
    cpu.d[0] = sext16(pw(po::floor));
    cpu.d[1] = sext16(pw(po::x));
    BZ_CALL_PC(plib::is_door_elev, door_cell);
    BZ_LABEL(door_cell, 10);      // cell = d0 ; none or worked: the state ; by the kind
    guest_wl(cpu.a[2] + po::cell, cpu.d[0]);
    alu_tst<32>(cpu.d[0]);
    if (cc_eq() || (guest_rb(cpu.d[0] + 1) & 1)) goto dispatch;
    switch (cell_kind()) {
    case 0x1: goto kind1;
    case 0x2: goto kind2;
    case 0x4: goto kind4;
    default: goto door_done;
    }
    BZ_LABEL(kind1, 3);           // a door of kind 0x1_: sound 2
    queue_sound(2);
    BZ_CALL_PC(plib::ds_dispatch, kind1_sounded);
    BZ_LABEL(kind1_sounded, 12);  // kind 0x2_, worked ; the door picture at 102
    {
        uint32_t c = guest_rl(cpu.a[2] + po::cell);
        guest_ww(c, uint16_t((guest_rw(c) & ~0x1000u) | 0x2000u | 1u));
    }
    push_door_picture(102);
    BZ_CALL_PC(plib::ddm, kind1_drawn);
    BZ_LABEL(kind1_drawn, 2);     // lea 24(a7),a7 ; bra door_done
    cpu.a[7] += 24;
    goto door_done;
    BZ_LABEL(kind2, 3);           // a door of kind 0x2_: sound 1
    queue_sound(1);
    BZ_CALL_PC(plib::ds_dispatch, kind2_sounded);
    BZ_LABEL(kind2_sounded, 16);  // kind 0x1_, worked, its 50 points once ; the door picture at 0
    {
        uint32_t c = guest_rl(cpu.a[2] + po::cell);
        uint16_t v = uint16_t((guest_rw(c) & ~0x2000u) | 0x1000u | 1u);
        if (v & 8) {
            uint32_t score = cpu.a[3] + gc::scores + gc::player_record_size * guest_rw(cpu.a[3] + gc::current_player);
            guest_wl(score, guest_rl(score) + 50);
            v &= ~8u;
        }
        guest_ww(c, v);
    }
    push_door_picture(0);
    BZ_CALL_PC(plib::ddm, kind2_drawn);
    BZ_LABEL(kind2_drawn, 8);     // lea 24(a7),a7 ; door_table[floor][column] = 1 ; the last door's protection
    cpu.a[7] += 24;
    guest_ww(cpu.a[3] + gc::door_table + 14 * pw(po::floor) + 2 * pw(po::cell_column), 1);
    if (cs(gc::open_door_count) == 1) set_pw(po::safe_time, 12);
    goto door_done;
    BZ_LABEL(kind4, 3);           // a door of kind 0x4_: sound 2
    queue_sound(2);
    BZ_CALL_PC(plib::ds_dispatch, kind4_sounded);
    BZ_LABEL(kind4_sounded, 10);  // the door picture at 102
    push_door_picture(102);
    BZ_CALL_PC(plib::ddm, kind4_drawn);
    BZ_LABEL(kind4_drawn, 6);     // lea 24(a7),a7 ; through the door
    cpu.a[7] += 24;
    enter(4, 1, 22);
    BZ_LABEL(door_done, 2);       // clr.l door_reads ; bra dispatch
    set_cl(gc::door_reads, 0);
    goto dispatch;

    BZ_LABEL(button1, 8);         // a new press of button 1: the jump
    if (!(cl(gc::pointer_buttons) & 1) || cli(gc::jump_reads) <= 3 || pw(po::both_buttons) != 0) goto pointer_up;
    queue_sound(0);
    BZ_CALL_PC(plib::ds_dispatch, jumped);
    BZ_LABEL(jumped, 14);         // the jump's flags ; row 3 column 0 with step -1
    set_pw(po::air_push, ps(po::state_column) < 6 ? 1 : 0);
    set_pw(po::jump_held, 1);
    set_pw(po::hover_done, 0);
    set_pw(po::short_jump, 0);
    set_pw(po::air_brake, 0);
    set_pw(po::anim_count, 0);
    set_pw(po::saved_column, column());
    set_pw(po::state_row, 3);
    set_pw(po::state_column, 0);
    set_pw(po::step, 0xffff);
    set_cl(gc::jump_reads, 0);
    goto dispatch;

    BZ_LABEL(pointer_up, 6);      // pointer up at a door or an elevator
    if (cl(gc::pointer_y) != 3) goto dispatch;
    cpu.d[0] = sext16(pw(po::floor));
    cpu.d[1] = sext16(pw(po::x));
    BZ_CALL_PC(plib::is_door_elev, up_cell);
    BZ_LABEL(up_cell, 10);        // cell = d0 ; by the kind
    guest_wl(cpu.a[2] + po::cell, cpu.d[0]);
    alu_tst<32>(cpu.d[0]);
    if (cc_eq()) goto dispatch;
    switch (cell_kind()) {
    case 0x2: enter(4, 1, 22); break;
    case 0xe: enter(2, 1, 1); break;
    case 0xf: enter(1, 1, 1); break;
    default: break;
    }

    BZ_LABEL(dispatch, 8);        // the state routine of (state_row, state_column)
    {
        uint32_t entry = bz::static_addr(statics::player_state_table) + 60 * pw(po::state_row) +
                         4 * pw(po::state_column);
        cpu.d[0] = cpu.a[2];
        cpu.d[1] = cpu.a[3];
        BZ_CALL_INDIRECT(guest_rl(entry), dispatched);
    }
    BZ_LABEL(dispatched, 10);     // blinking while blink_time runs
    if (pw(po::blink_time) == 0) goto safe;
    set_pw(po::blink_time, pw(po::blink_time) - 1);
    if (!blink_field()) goto safe;
    push_erase_on_floor(ps(po::x));
    BZ_CALL_PC(plib::dm, blink_erased);
    BZ_LABEL(blink_erased, 1);    // lea 16(a7),a7
    cpu.a[7] += 16;
    BZ_LABEL(safe, 10);           // the protection runs down; blinking while it was above 30
    {
        int16_t old = ps(po::safe_time);
        count_down(cpu.a[2] + po::safe_time);
        if (old <= 30 || !blink_field()) goto sparkle;
    }
    push_erase_on_floor(ps(po::x));
    BZ_CALL_PC(plib::dm, safe_erased);
    BZ_LABEL(safe_erased, 1);     // lea 16(a7),a7
    cpu.a[7] += 16;
    BZ_LABEL(sparkle, 4);         // tst.w sparkle_on ; beq.s sparkled ; sparkle_anim(P, ctx)
    alu_tst<16>(pw(po::sparkle_on));
    if (cc_eq()) goto sparkled;
    cpu.d[0] = cpu.a[2];
    cpu.d[1] = cpu.a[3];
    BZ_CALL_PC(ppc::sparkle_anim, sparkled);
    BZ_LABEL(sparkled, 3);        // zorbo_coll_det(P, ctx)
    cpu.d[0] = cpu.a[2];
    cpu.d[1] = cpu.a[3];
    BZ_CALL_PC(ppc::zorbo_coll_det, collided);
    BZ_LABEL(collided, 2);        // sigmask(0)
    cpu.d[0] = alu_logic<32>(0);
    BZ_CALL_PC(plib::sigmask, masked);
    BZ_LABEL(masked, 5);          // dc_ssig(path, 0x100, 0)
    guest_push32(0);
    cpu.d[1] = alu_logic<32>(0x100);
    cpu.d[0] = cl(gc::video_path);
    BZ_CALL_PC(plib::dc_ssig, asked);
    BZ_LABEL(asked, 3);           // addq.l #4,a7 ; movem ; rts
    cpu.a[7] += 4;
    bz::movem_pop(ZORBO_SAVES);
    BZ_RTS();
}

}  // namespace game
