// The player's colours, the power colour cycle, the hat colours and the sparkle's reset.
// Each builds a run of CLUT-load words on its stack from a colour table in the statics and
// writes it into one plane's field control table with one dc_wrfct.
#include "recompiled/game/rooms/rooms.h"

namespace game {

namespace {
constexpr uint16_t D2_D3_A0_A2 = 0x070c;
// dc_wrfct(path, the plane's FCT, first, count, the buffer at -size(a5)), a2 = game_context.
inline void wrfct_args(uint32_t fct_field, uint32_t first, uint32_t count) {
    guest_push32(cpu.a[5] - 4 * count);
    guest_push32(count);
    guest_push32(first);
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[2] + fct_field));
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[2] + gc::video_path));
}
// One word of the run: entry d2 + base from the colour at a0, stored at (a1)+; a0 += 6.
inline void build_word(uint32_t base) {
    set_word(cpu.d[0], alu_add<16>(cpu.d[2], base));
    cpu.d[0] = alu_logic<32>(rooms::clut_load_colour(cpu.d[0], cpu.a[0]));
    guest_wl(cpu.a[1], cpu.d[0]);
    cpu.a[1] += 4;
    cpu.a[0] += 6;
    set_word(cpu.d[2], alu_add<16>(cpu.d[2], 1));
}
// The current player's record.
inline uint32_t current_record() {
    uint32_t p = alu_muls(guest_rw(cpu.a[2] + gc::current_player), gc::player_record_size);
    return cpu.a[2] + gc::player_records + p;
}
}  // namespace

// player_clut_change: D0 = game_context, D1 = set (word; negative: the current player's
// own, the second of the pair in power state 2). Writes the ten player colours, entries 11
// to 20, into plane B; returns dc_wrfct's result.
#define PLAYER_CLUT_CHANGE_LABELS(X)                                                                \
    X(start, 0x101d42) X(choose, 0x101d5e) X(power_2, 0x101d72) X(power_other, 0x101d76)              \
    X(add_player, 0x101d78) X(have_set, 0x101d80) X(loop, 0x101d94) X(write, 0x101dd0) X(call, 0x101ddc) \
    X(written, 0x101dea)
BZ_ROUTINE(player_clut_change, "player_clut_change", PLAYER_CLUT_CHANGE_LABELS) {
    BZ_ENTRY(PLAYER_CLUT_CHANGE_LABELS);
    BZ_LABEL(start, 7);                // link a5,#-40 ; movem ; movea.l d0,a2 ; move.w d1,d3 ; clr.w 1434(a2) ; clr.w power_step ; tst.w d3 ; bge.s have_set
    bz::open_frame(40, D2_D3_A0_A2);
    cpu.a[2] = cpu.d[0];
    set_word(cpu.d[3], alu_logic<16>(cpu.d[1]));
    guest_ww(cpu.a[2] + gc::clut_cleared, alu_logic<16>(0));
    guest_ww(bz::static_addr(statics::power_step), alu_logic<16>(0));
    alu_tst<16>(cpu.d[3]);
    if (cc_ge()) goto have_set;
    BZ_LABEL(choose, 5);               // a0 = the current record ; cmpi.w #2,10(a0) ; bne.s power_other
    cpu.a[0] = current_record();
    alu_cmp<16>(guest_rw(cpu.a[0] + pr::power), 2);
    if (cc_ne()) goto power_other;
    BZ_LABEL(power_2, 2);              // moveq #1,d3 ; bra.s add_player
    cpu.d[3] = alu_logic<32>(1);
    goto add_player;
    BZ_LABEL(power_other, 1);          // moveq #0,d3
    cpu.d[3] = alu_logic<32>(0);
    BZ_LABEL(add_player, 3);           // move.w 1430(a2),d0 ; add.w d0,d0 ; add.w d0,d3
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[2] + gc::current_player)));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[0]));
    set_word(cpu.d[3], alu_add<16>(cpu.d[3], cpu.d[0]));
    BZ_LABEL(have_set, 5);             // a0 = player_palettes + set * 60 ; lea -40(a5),a1 ; moveq #0,d2
    set_word(cpu.d[0], alu_logic<16>(cpu.d[3]));
    cpu.d[0] = alu_muls(cpu.d[0], 60);
    cpu.a[0] = bz::static_addr(statics::player_palettes) + cpu.d[0];
    cpu.a[1] = cpu.a[5] - 40;
    cpu.d[2] = alu_logic<32>(0);
    BZ_LABEL(loop, 5);                 // the word of entry 11 + d2 ; cmpi.w #10,d2 ; blt.s loop
    build_word(11);
    alu_cmp<16>(cpu.d[2], 10);
    if (cc_lt()) BZ_LOOP(loop);
    BZ_LABEL(write, 4);                // pea -40(a5) ; pea 10 ; pea 32 ; move.l 94(a2),d1
    wrfct_args(gc::fct_b, 32, 10);
    BZ_LABEL(call, 2);                 // move.l (a2),d0 ; jsr dc_wrfct
    BZ_CALL_PC(rooms_pc::dc_wrfct, written);
    BZ_LABEL(written, 4);              // lea 12(a7),a7 ; movem ; unlk ; rts
    cpu.a[7] += 12;
    bz::close_frame(D2_D3_A0_A2);
    BZ_RTS();
}

// sparkle_color_cycle: D0 = game_context, D1 = mode (word). Mode 0 (every caller's) resets
// the sparkle's set to 0 and its tick to -1; other modes change nothing. Returns 0.
#define SPARKLE_COLOR_CYCLE_LABELS(X)                                                              \
    X(start, 0x101e34) X(mode, 0x101e38) X(reset, 0x101e3c) X(set, 0x101e40) X(tick, 0x101e44)     \
    X(ticked, 0x101e4a) X(reset_done, 0x101e4e) X(other, 0x101e52) X(other_done, 0x101e56)         \
    X(result, 0x101e5a) X(close, 0x101e5c) X(unlink, 0x101e60) X(ret, 0x101e62)
BZ_ROUTINE(sparkle_color_cycle, "sparkle_color_cycle", SPARKLE_COLOR_CYCLE_LABELS) {
    BZ_ENTRY(SPARKLE_COLOR_CYCLE_LABELS);
    BZ_LABEL(start, 1);                // link a5,#0
    bz::link(5, 0);
    BZ_LABEL(mode, 2);                 // tst.w d1 ; bne.s other
    alu_tst<16>(cpu.d[1]);
    if (cc_ne()) goto other;
    BZ_LABEL(reset, 1);                // nop: the mode-0 case
    BZ_LABEL(set, 1);                  // clr.w sparkle_set(a6)
    guest_ww(bz::static_addr(statics::sparkle_set), alu_logic<16>(0));
    BZ_LABEL(tick, 1);                 // move.w #-1,sparkle_tick(a6)
    guest_ww(bz::static_addr(statics::sparkle_tick), alu_logic<16>(0xffff));
    BZ_LABEL(ticked, 1);               // nop
    BZ_LABEL(reset_done, 1);           // bra.s result
    goto result;
    BZ_LABEL(other, 1);                // nop: other modes change nothing
    BZ_LABEL(other_done, 1);           // bra.s result
    goto result;
    BZ_LABEL(result, 1);               // moveq #0,d0
    cpu.d[0] = alu_logic<32>(0);
    BZ_LABEL(close, 1);                // nop
    BZ_LABEL(unlink, 1);               // unlk a5
    bz::unlk(5);
    BZ_LABEL(ret, 1);                  // rts
    BZ_RTS();
}

// power_cycle: D0 = game_context. One step of the power colours, entries 16 to 20 of
// plane B: 12 steps in power state 1, 10 per player otherwise. Returns dc_wrfct's result.
#define POWER_CYCLE_LABELS(X)                                                                      \
    X(start, 0x101ebc) X(state, 0x101ec8) X(state_1, 0x101ed8) X(wrap_1, 0x101ee8) X(step_1, 0x101eec) \
    X(other, 0x101efa) X(wrap_2, 0x101f0a) X(step_2, 0x101f0e) X(player_2, 0x101f1c) X(build, 0x101f2a) \
    X(loop, 0x101f32) X(write, 0x101f6c) X(call, 0x101f78) X(written, 0x101f84)
BZ_ROUTINE(power_cycle, "power_cycle", POWER_CYCLE_LABELS) {
    BZ_ENTRY(POWER_CYCLE_LABELS);
    BZ_LABEL(start, 3);                // link a5,#-20 ; movem ; movea.l d0,a2
    bz::open_frame(20, D2_D3_A0_A2);
    cpu.a[2] = cpu.d[0];
    BZ_LABEL(state, 4);                // a0 = the current record ; cmpi.w #1,10(a0) ; bne.s other
    cpu.a[0] = current_record();
    alu_cmp<16>(guest_rw(cpu.a[0] + pr::power), 1);
    if (cc_ne()) goto other;
    BZ_LABEL(state_1, 3);              // addq.w #1,power_step(a6) ; cmpi.w #12,power_step(a6) ; blt.s step_1
    {
        uint32_t at = bz::static_addr(statics::power_step);
        guest_ww(at, alu_add<16>(guest_rw(at), 1));
        alu_cmp<16>(guest_rw(at), 12);
    }
    if (cc_lt()) goto step_1;
    BZ_LABEL(wrap_1, 1);               // clr.w power_step(a6)
    guest_ww(bz::static_addr(statics::power_step), alu_logic<16>(0));
    BZ_LABEL(step_1, 4);               // a0 = power1_colours + step * 30 ; bra.s build
    set_word(cpu.d[0], alu_logic<16>(guest_rw(bz::static_addr(statics::power_step))));
    cpu.d[0] = alu_muls(cpu.d[0], 30);
    cpu.a[0] = bz::static_addr(statics::power1_colours) + cpu.d[0];
    goto build;
    BZ_LABEL(other, 3);                // addq.w #1,power_step(a6) ; cmpi.w #10,power_step(a6) ; blt.s step_2
    {
        uint32_t at = bz::static_addr(statics::power_step);
        guest_ww(at, alu_add<16>(guest_rw(at), 1));
        alu_cmp<16>(guest_rw(at), 10);
    }
    if (cc_lt()) goto step_2;
    BZ_LABEL(wrap_2, 1);               // clr.w power_step(a6)
    guest_ww(bz::static_addr(statics::power_step), alu_logic<16>(0));
    BZ_LABEL(step_2, 3);               // a0 = power2_colours + step * 30
    set_word(cpu.d[0], alu_logic<16>(guest_rw(bz::static_addr(statics::power_step))));
    cpu.d[0] = alu_muls(cpu.d[0], 30);
    cpu.a[0] = bz::static_addr(statics::power2_colours) + cpu.d[0];
    BZ_LABEL(player_2, 3);             // move.w 1430(a2),d0 ; muls #300,d0 ; adda.l d0,a0
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[2] + gc::current_player)));
    cpu.d[0] = alu_muls(cpu.d[0], 300);
    cpu.a[0] += cpu.d[0];
    BZ_LABEL(build, 2);                // lea -20(a5),a1 ; moveq #0,d2
    cpu.a[1] = cpu.a[5] - 20;
    cpu.d[2] = alu_logic<32>(0);
    BZ_LABEL(loop, 5);                 // the word of entry 16 + d2 ; cmpi.w #5,d2 ; blt.s loop
    build_word(16);
    alu_cmp<16>(cpu.d[2], 5);
    if (cc_lt()) BZ_LOOP(loop);
    BZ_LABEL(write, 4);                // pea -20(a5) ; pea 5 ; pea 37 ; move.l 94(a2),d1
    wrfct_args(gc::fct_b, 37, 5);
    BZ_LABEL(call, 2);                 // move.l (a2),d0 ; jsr dc_wrfct
    BZ_CALL_PC(rooms_pc::dc_wrfct, written);
    BZ_LABEL(written, 4);              // lea 12(a7),a7 ; movem ; unlk ; rts
    cpu.a[7] += 12;
    bz::close_frame(D2_D3_A0_A2);
    BZ_RTS();
}

// quenly_hat_spit: D0 = game_context. Writes the five hat colours, entries 80 to 84 (bank
// 1), into plane A; returns dc_wrfct's result.
#define QUENLY_HAT_SPIT_LABELS(X) \
    X(start, 0x1023ce) X(build, 0x1023d6) X(loop, 0x1023e2) X(write, 0x10241c) X(written, 0x10242e)
BZ_ROUTINE(quenly_hat_spit, "quenly_hat_spit", QUENLY_HAT_SPIT_LABELS) {
    BZ_ENTRY(QUENLY_HAT_SPIT_LABELS);
    BZ_LABEL(start, 3);                // link a5,#-20 ; movem ; movea.l d0,a2
    bz::open_frame(20, D2_D3_A0_A2);
    cpu.a[2] = cpu.d[0];
    BZ_LABEL(build, 3);                // lea hat_palette(a6),a0 ; lea -20(a5),a1 ; moveq #0,d2
    cpu.a[0] = bz::static_addr(statics::hat_palette);
    cpu.a[1] = cpu.a[5] - 20;
    cpu.d[2] = alu_logic<32>(0);
    BZ_LABEL(loop, 5);                 // the word of entry 80 + d2 ; cmpi.w #5,d2 ; blt.s loop
    build_word(80);
    alu_cmp<16>(cpu.d[2], 5);
    if (cc_lt()) BZ_LOOP(loop);
    BZ_LABEL(write, 6);                // pea -20(a5) ; pea 5 ; pea 102 ; move.l 90(a2),d1 ; move.l (a2),d0 ; jsr dc_wrfct
    wrfct_args(gc::fct_a, 102, 5);
    BZ_CALL_PC(rooms_pc::dc_wrfct, written);
    BZ_LABEL(written, 4);              // lea 12(a7),a7 ; movem ; unlk ; rts
    cpu.a[7] += 12;
    bz::close_frame(D2_D3_A0_A2);
    BZ_RTS();
}

}  // namespace game
