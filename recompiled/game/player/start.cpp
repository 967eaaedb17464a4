// The player's start: placed at the stage's start cell, it arrives by elevator; and the
// shadow buffer, the background behind the player's floor that every erase copies from.
#include "recompiled/game/player/player.h"

namespace game {

using namespace player;

namespace {
constexpr uint16_t COPY_SAVES = 0x0f04;  // D2/A0-A3
constexpr uint32_t SHADOW_BYTES = 0x6c00;  // 72 lines
}  // namespace

// shadow_copy: D0 = game_context. Lines L - 72 to L - 1 of the drawing buffer, L the floor
// line of the player's floor, into the shadow buffer, a long at a time.
#define SHADOW_COPY_LABELS(X) X(start, 0x109668) X(multiplied, 0x109690) X(loop, 0x1096a4) X(test, 0x1096a6) X(done, 0x1096ac)
BZ_ROUTINE(shadow_copy, "shadow_copy", SHADOW_COPY_LABELS) {
    BZ_ENTRY(SHADOW_COPY_LABELS);
    BZ_LABEL(start, 9);           // movem ; a3 = ctx ; L of P's floor ; subi.l #72 ; move.l #384,d1 ; bsr _T$LMul
    bz::movem_push(COPY_SAVES);
    cpu.a[3] = cpu.d[0];
    cpu.a[2] = cl(gc::player_object);
    cpu.d[0] = alu_sub<32>(sext16(uint16_t(floor_line(pw(po::floor)))), 72);
    cpu.d[1] = alu_logic<32>(LINE);
    BZ_CALL_PC(plib::lmul, multiplied);
    BZ_LABEL(multiplied, 6);      // a0 = drawing + d0 ; a1 = shadow ; d2 = end ; bra.s test
    cpu.a[0] = cl(gc::drawing_buffer) + cpu.d[0];
    cpu.a[1] = cl(gc::shadow_buffer);
    cpu.d[2] = cpu.a[1] + SHADOW_BYTES;
    goto test;
    BZ_LABEL(loop, 1);            // move.l (a0)+,(a1)+
    guest_wl(cpu.a[1], alu_logic<32>(guest_rl(cpu.a[0])));
    cpu.a[0] += 4;
    cpu.a[1] += 4;
    BZ_LABEL(test, 2);            // cmpa.l d2,a1 ; bcs.s loop
    alu_cmp<32>(cpu.a[1], cpu.d[2]);
    if (cc_cs()) BZ_LOOP(loop);
    BZ_LABEL(done, 2);            // movem ; rts
    bz::movem_pop(COPY_SAVES);
    BZ_RTS();
}

// dead_init: D0 = player_object, D1 = game_context. Places the player at the start cell and
// selects the elevator ride into it; nothing is drawn until the ride's first field.
#define DEAD_INIT_LABELS(X) X(start, 0x10a438) X(placed, 0x10a4a6) X(copied, 0x10a522)
BZ_ROUTINE(dead_init, "dead_init", DEAD_INIT_LABELS) {
    BZ_ENTRY(DEAD_INIT_LABELS);
    BZ_LABEL(start, 24);          // movem ; the rate, floor, x and y with their old copies ; bsr is_door_elev
    bz::movem_push(SAVES);
    cpu.a[2] = cpu.d[0];
    cpu.a[3] = cpu.d[1];
    move_pw(po::anim_rate, stage() == 3 ? 3 : 5);
    {
        uint32_t layout = cl(gc::stage_layout);
        uint16_t floor = guest_rw(layout + sl::start_floor);
        set_pw(po::floor, floor);
        set_pw(po::old_floor, floor);
        uint16_t x = guest_rw(cpu.a[3] + gc::column_x + 2 * guest_rw(layout + sl::start_column));
        set_pw(po::x, x);
        set_pw(po::old_x, x);
        uint16_t y = uint16_t(floor_line(floor) - 30);
        set_pw(po::y, y);
        move_pw(po::old_y, y);
        cpu.d[0] = sext16(floor);
        cpu.d[1] = sext16(x);
    }
    BZ_CALL_PC(plib::is_door_elev, placed);
    BZ_LABEL(placed, 14);         // cell = d0 ; the ride by the start cell's kind ; the flags ; bsr shadow_copy
    guest_wl(cpu.a[2] + po::cell, cpu.d[0]);
    {
        uint32_t layout = cl(gc::stage_layout);
        uint32_t at = layout + sl::cells + 14 * guest_rw(layout + sl::start_floor) +
                      2 * guest_rw(layout + sl::start_column);
        bool down = (guest_rb(at) >> 4) == 0xf;
        set_pw(po::state_row, down ? 2 : 1);
        set_pw(po::state_column, down ? 4 : 3);
    }
    set_pw(po::step, 0);
    set_pw(po::saved_row, 0);
    set_pw(po::saved_column, 0);
    set_pw(po::sub_state, 1);
    set_pw(po::sparkle_on, 0);
    move_pw(po::throw_delay, 0);
    cpu.d[0] = cpu.a[3];
    BZ_CALL(shadow_copy, ppc::shadow_copy, copied);
    BZ_LABEL(copied, 3);          // move.w #1,352(a2) ; movem ; rts
    move_pw(po::frame_sync, 1);
    bz::movem_pop(SAVES);
    BZ_RTS();
}

// dead_bein: an empty state.
#define DEAD_BEIN_LABELS(X) X(start, 0x10a534)
BZ_ROUTINE(dead_bein, "dead_bein", DEAD_BEIN_LABELS) {
    BZ_ENTRY(DEAD_BEIN_LABELS);
    BZ_LABEL(start, 1);           // rts
    BZ_RTS();
}

}  // namespace game
