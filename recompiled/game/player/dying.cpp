// The dying states of row 6: the stars (frame 25, 40 fields, sound 7 on each), the eyes
// (frame 26, 29 fields), the fall through frames 27 to 29 until the player has left the
// picture below line 216, and the empty parking state. Each call works on the step + 1, y,
// x and column, held in D2 to D5 and stored back at its end; on fields whose count is a
// multiple of 6 no frame is drawn.
#include "recompiled/game/player/states.h"

namespace game {

namespace states {
namespace {
// movem ; movea ; movea ; d2 = step + 1 ; d3 = y ; d4 = x ; d5 = state_column
constexpr int LOAD = ENTER + 5;
void load() {
    enter();
    set_word(cpu.d[2], alu_add<16>(pw(po::step), 1));
    set_word(cpu.d[3], alu_logic<16>(pw(po::y)));
    set_word(cpu.d[4], alu_logic<16>(pw(po::x)));
    set_word(cpu.d[5], alu_logic<16>(pw(po::state_column)));
}
// move.w d2,step ; move.w d3,y ; move.w d4,x ; move.w d5,state_column (then movem ; rts)
constexpr int STORE = 6;
void store() {
    put_pw(po::step, cpu.d[2]);
    put_pw(po::y, cpu.d[3]);
    put_pw(po::x, cpu.d[4]);
    put_pw(po::state_column, cpu.d[5]);
    leave();
}
// The erase of a player that does not move sideways: the shadow row y - floor line + 71.
constexpr int ERASE = 16;
void erase_args() { player::push_erase_on_floor(int16_t(cpu.d[4])); }
// Frame 25 + column at (x, y).
void dying_frame_args() { frame_args(25 + (cpu.d[5] & 0xffff), cpu.d[4], cpu.d[3]); }
// The closed elevator at the place the ride left, from (px, 33) of the door picture.
void elevator_args(uint32_t px) {
    dm_args(pw(po::old_x), uint32_t(floor_line(pw(po::old_floor)) - 31), cl(gc::drawing_buffer), px, 33,
            cl(gc::door_pictures));
}
}  // namespace
}  // namespace states

// dyin_star: a death in the middle of a ride first closes the departure elevator again.
#define DYIN_STAR_LABELS(X) \
    X(start, 0x10dcd6) X(up_test, 0x10dcf8) X(up_picture, 0x10dd00) X(up_drawn, 0x10dd28) \
    X(not_up, 0x10dd2c) X(down_test, 0x10dd34) X(down_picture, 0x10dd3c) X(down_drawn, 0x10dd64) \
    X(erase, 0x10dd68) X(erased, 0x10dd94) X(draw, 0x10dda8) X(drawn, 0x10ddca) X(next, 0x10ddd0) \
    X(queue, 0x10ddd4) X(store, 0x10dde0)
BZ_ROUTINE(dyin_star, "dyin_star", DYIN_STAR_LABELS) {
    BZ_ENTRY(DYIN_STAR_LABELS);
    BZ_LABEL(start, states::LOAD + 2);  // ... ; cmpi.w #1,saved_row ; bne.s not_up
    states::load();
    alu_cmp<16>(states::pw(po::saved_row), 1);
    if (cc_ne()) goto not_up;
    BZ_LABEL(up_test, 2);  // cmpi.w #3,saved_column ; bne.s not_up
    alu_cmp<16>(states::pw(po::saved_column), 3);
    if (cc_ne()) goto not_up;
    BZ_LABEL(up_picture, states::PICTURE);
    states::elevator_args(0);
    BZ_CALL_PC(plib::dm, up_drawn);
    BZ_LABEL(up_drawn, 1);
    states::drop_dm_args();
    BZ_LABEL(not_up, 2);  // cmpi.w #2,saved_row ; bne.s erase
    alu_cmp<16>(states::pw(po::saved_row), 2);
    if (cc_ne()) goto erase;
    BZ_LABEL(down_test, 2);  // cmpi.w #4,saved_column ; bne.s erase
    alu_cmp<16>(states::pw(po::saved_column), 4);
    if (cc_ne()) goto erase;
    BZ_LABEL(down_picture, states::PICTURE);
    states::elevator_args(204);
    BZ_CALL_PC(plib::dm, down_drawn);
    BZ_LABEL(down_drawn, 1);
    states::drop_dm_args();
    BZ_LABEL(erase, states::ERASE);
    states::erase_args();
    BZ_CALL_PC(plib::dm, erased);
    BZ_LABEL(erased, 7);  // lea ; the field count divided by 6 ; beq.s drawn
    states::drop_dm_args();
    if (states::sixth_field(BZ_PC(erased) + 10)) goto drawn;
    BZ_LABEL(draw, states::FRAME);
    states::dying_frame_args();
    BZ_CALL_INDIRECT(cpu.a[0], drawn);
    BZ_LABEL(drawn, 2);  // cmpi.w #40,d2 ; blt.s queue
    alu_cmp<16>(cpu.d[2], 40);
    if (cc_lt()) goto queue;
    BZ_LABEL(next, 2);  // moveq #1,d5 ; moveq #0,d2
    cpu.d[5] = alu_logic<32>(1);
    cpu.d[2] = alu_logic<32>(0);
    BZ_LABEL(queue, 3);  // sound effect 7
    player::queue_sound(7);
    BZ_CALL_PC(plib::ds_dispatch, store);
    BZ_LABEL(store, states::STORE);
    states::store();
    BZ_RTS();
}

// dyin_eyes: its last call selects the fall before it draws (so frame 27) and saves the
// background under the player, just erased, for the fall.
#define DYIN_EYES_LABELS(X) \
    X(start, 0x10de28) X(erased, 0x10de6e) X(last, 0x10de78) X(saved, 0x10dea4) X(field, 0x10dea8) \
    X(draw, 0x10deb8) X(store, 0x10deda)
BZ_ROUTINE(dyin_eyes, "dyin_eyes", DYIN_EYES_LABELS) {
    BZ_ENTRY(DYIN_EYES_LABELS);
    BZ_LABEL(start, states::LOAD + states::ERASE);
    states::load();
    states::erase_args();
    BZ_CALL_PC(plib::dm, erased);
    BZ_LABEL(erased, 3);  // lea ; cmpi.w #29,d2 ; bne.s field
    states::drop_dm_args();
    alu_cmp<16>(cpu.d[2], 29);
    if (cc_ne()) goto field;
    BZ_LABEL(last, 2 + states::BLOCK);  // moveq #0,d2 ; moveq #2,d5 ; the save at (x, y)
    cpu.d[2] = alu_logic<32>(0);
    cpu.d[5] = alu_logic<32>(2);
    states::save_block_args(cpu.d[4], cpu.d[3]);
    BZ_CALL_PC(plib::rm_qn, saved);
    BZ_LABEL(saved, 1);
    states::drop_block_args();
    BZ_LABEL(field, 6);  // the field count divided by 6 ; beq.s store
    if (states::sixth_field(BZ_PC(field) + 6)) goto store;
    BZ_LABEL(draw, states::FRAME);
    states::dying_frame_args();
    BZ_CALL_INDIRECT(cpu.a[0], store);
    BZ_LABEL(store, states::STORE);
    states::store();
    BZ_RTS();
}

// The fall: the background put back, two lines lower, the background there saved and the
// frame drawn; each fall routine hands over to the next at its own step.
namespace states {
struct first_fall {
    static constexpr uint32_t last_step = 10, next_column = 3;
    static constexpr bool restarts = false;
};
struct second_fall {
    static constexpr uint32_t last_step = 20, next_column = 4;
    static constexpr bool restarts = false;
};
struct third_fall {
    static constexpr uint32_t last_step = 30, next_column = 2;
    static constexpr bool restarts = true;
};

#define FALL_LABELS(X) \
    X(start, 0x0) X(restored, 0x42) X(gone, 0x4e) X(save, 0x58) X(saved, 0x80) X(draw, 0x94) \
    X(turn, 0xb6) X(next, 0xbc) X(store, 0xc0)
BZ_SHARED_BODY(fall, FALL_LABELS) {
    BZ_ENTRY(FALL_LABELS);
    BZ_LABEL(start, LOAD + BLOCK);  // ... ; the restore at (x, y)
    load();
    restore_block_args(cpu.d[4], cpu.d[3]);
    BZ_CALL_PC(plib::rm_qn, restored);
    BZ_LABEL(restored, 4);  // lea ; addq.w #2,d3 ; cmpi.w #216,d3 ; ble.s save
    drop_block_args();
    set_word(cpu.d[3], alu_add<16>(cpu.d[3], 2));
    alu_cmp<16>(cpu.d[3], 216);
    if (cc_le()) goto save;
    BZ_LABEL(gone, 4);  // clr.w sparkle_on ; moveq #5,d5 ; moveq #1,d0 ; bra.s store
    put_pw(po::sparkle_on, 0);
    cpu.d[5] = alu_logic<32>(5);
    cpu.d[0] = alu_logic<32>(1);
    goto store;
    BZ_LABEL(save, BLOCK);
    save_block_args(cpu.d[4], cpu.d[3]);
    BZ_CALL_PC(plib::rm_qn, saved);
    BZ_LABEL(saved, 7);  // lea ; the field count divided by 6 ; beq.s turn
    drop_block_args();
    if (sixth_field(BZ_PC(saved) + 10)) goto turn;
    BZ_LABEL(draw, FRAME);
    dying_frame_args();
    BZ_CALL_INDIRECT(cpu.a[0], turn);
    BZ_LABEL(turn, 2);  // cmpi.w #last,d2 ; bne.s store
    alu_cmp<16>(cpu.d[2], L::last_step);
    if (cc_ne()) goto store;
    BZ_LABEL(next, L::restarts ? 2 : 1);  // moveq #next,d5 (; moveq #0,d2)
    cpu.d[5] = alu_logic<32>(L::next_column);
    if constexpr (L::restarts) cpu.d[2] = alu_logic<32>(0);
    BZ_LABEL(store, STORE);
    store();
    BZ_RTS();
}
}  // namespace states

BZ_SHARED_ROUTINE(dyin_fa_1, "dyin_fa_1", 0x10df04, states::fall, states::first_fall)
BZ_SHARED_ROUTINE(dyin_fa_2, "dyin_fa_2", 0x10dfee, states::fall, states::second_fall)
BZ_SHARED_ROUTINE(dyin_fa_3, "dyin_fa_3", 0x10e0d8, states::fall, states::third_fall)

// dyin_end: where the player stays after dying and after winning.
#define DYIN_END_LABELS(X) X(start, 0x10e1c4)
BZ_ROUTINE(dyin_end, "dyin_end", DYIN_END_LABELS) {
    BZ_ENTRY(DYIN_END_LABELS);
    BZ_LABEL(start, 1);  // rts
    BZ_RTS();
}

}  // namespace game
