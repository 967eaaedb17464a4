// The sparkle over the player, with its flicker before it runs out, and the demo's
// stand-in for the pointer read.
#include "recompiled/game/player/player.h"

namespace game {

using namespace player;

namespace {
// The fields before the end in which the sparkle is not drawn: lowest and highest.
constexpr int16_t HIDDEN[5][2] = {{243, 259}, {185, 201}, {127, 143}, {79, 95}, {31, 47}};
constexpr uint32_t FIRST_SPARKLE_FRAME = 43;
}  // namespace

// sparkle_anim: D0 = player_object, D1 = game_context. One field of the sparkle.
#define SPARKLE_ANIM_LABELS(X) X(start, 0x10e1d0) X(windows, 0x10e1ea) X(hidden, 0x10e23a) X(draw, 0x10e242) X(drawn, 0x10e282)
BZ_ROUTINE(sparkle_anim, "sparkle_anim", SPARKLE_ANIM_LABELS) {
    BZ_ENTRY(SPARKLE_ANIM_LABELS);
    BZ_LABEL(start, 6);           // movem ; subq.w #1,318(a2) ; bne.s windows ; clr.w 320(a2)
    bz::movem_push(SAVES);
    cpu.a[2] = cpu.d[0];
    cpu.a[3] = cpu.d[1];
    set_word(cpu.d[0], alu_sub<16>(pw(po::sparkle_time), 1));
    set_pw(po::sparkle_time, cpu.d[0]);
    if (!cc_eq()) goto windows;
    set_pw(po::sparkle_on, 0);
    BZ_LABEL(windows, 20);        // the ten compares against the windows' ends
    {
        int16_t t = ps(po::sparkle_time);
        for (const auto& w : HIDDEN) {
            alu_cmp<16>(uint16_t(t), uint16_t(w[1] + 1));
            if (cc_ge()) goto draw;
            alu_cmp<16>(uint16_t(t), uint16_t(w[0] - 1));
            if (cc_gt()) goto hidden;
        }
    }
    goto draw;
    BZ_LABEL(hidden, 3);          // moveq #0,d0 ; movem ; rts
    cpu.d[0] = alu_logic<32>(0);
    bz::movem_pop(SAVES);
    BZ_RTS();
    BZ_LABEL(draw, 16);           // the delay and picture ; the position ; the frame routine
    set_word(cpu.d[0], alu_sub<16>(pw(po::sparkle_delay), 1));
    set_pw(po::sparkle_delay, cpu.d[0]);
    if (cc_le()) {
        set_pw(po::sparkle_delay, 4);
        uint16_t f = uint16_t(pw(po::sparkle_frame) + 1);
        alu_cmp<16>(f, 6);
        set_pw(po::sparkle_frame, cc_eq() ? 0 : f);
    }
    {
        bool at_old = pw(po::sparkle_at_old) != 0;
        int16_t px = ps(at_old ? po::old_x : po::x), py = ps(at_old ? po::old_y : po::y);
        uint32_t target = frame_call(FIRST_SPARKLE_FRAME + sext16(pw(po::sparkle_frame)), px, py);
        BZ_CALL_INDIRECT(target, drawn);
    }
    BZ_LABEL(drawn, 2);           // movem ; rts
    bz::movem_pop(SAVES);
    BZ_RTS();
}

// demoHelp_pt_coord: D0 = path (kept), D1 = address of the buttons long, stacked the
// addresses of the x and y longs. Hands out the next recorded reading, three words.
#define DEMOHELP_PT_COORD_LABELS(X) X(start, 0x10e290)
BZ_ROUTINE(demoHelp_pt_coord, "demoHelp_pt_coord", DEMOHELP_PT_COORD_LABELS) {
    BZ_ENTRY(DEMOHELP_PT_COORD_LABELS);
    BZ_LABEL(start, 16);          // movem ; a0 = context ; three times: a1 = stream ; addq.l #2 ; move.w (a1),d ; ext.l ; store
    bz::movem_push(0x0304);       // D2/A0-A1
    cpu.a[0] = guest_rl(bz::static_addr(statics::game_context));
    for (uint32_t dest : {cpu.d[1], guest_rl(cpu.a[7] + 16), guest_rl(cpu.a[7] + 20)}) {
        cpu.a[1] = guest_rl(cpu.a[0] + gc::demo_stream);
        guest_wl(cpu.a[0] + gc::demo_stream, cpu.a[1] + 2);
        cpu.d[2] = alu_ext_l(guest_rw(cpu.a[1]));
        guest_wl(dest, cpu.d[2]);
    }
    bz::movem_pop(0x0304);
    BZ_RTS();
}

}  // namespace game
