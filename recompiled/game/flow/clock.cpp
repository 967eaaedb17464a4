// The stage clock and the coin trade, once per frame pass of the main loop.
#include "recompiled/game/display/display.h"

namespace game {

namespace {
constexpr uint32_t DS_DISPATCH = 0x117076, PLAY_AFX = 0x108bf4;
constexpr uint16_t D1_A0 = 0x0102;
constexpr uint32_t EXTRA_LIFE_SOUND = 8;
constexpr int16_t COINS_PER_LIFE = 30, MOST_LIVES = 99;

// The current player_record, recomputed from current_player in A0's context; D0 = its offset.
inline uint32_t current_record() {
    cpu.d[0] = alu_muls(alu_ext_l(guest_rw(cpu.a[0] + gc::current_player)), gc::player_record_size);
    return cpu.a[0] + gc::player_records + cpu.d[0];
}
}  // namespace

// power_check: lowers time_left every sixth call (fifth in the other video mode) and trades
// 30 coins for a life, while the stage is in play or its top exit is open.
#define POWER_CHECK_LABELS(X)                                                                    \
    X(start, 0x10fb42) X(phase_3, 0x10fb52) X(run, 0x10fb5a) X(five, 0x10fb60) X(six, 0x10fb64) \
    X(tick, 0x10fb66) X(step, 0x10fb7a) X(lower, 0x10fb86) X(zero, 0x10fb8c) X(coins, 0x10fb90) \
    X(trade, 0x10fba4) X(after_dispatch, 0x10fbc2) X(cap, 0x10fbda) X(done, 0x10fbe2)
BZ_ROUTINE(power_check, "power_check", POWER_CHECK_LABELS) {
    BZ_ENTRY(POWER_CHECK_LABELS);
    BZ_LABEL(start, 4);                // movem.l d1/a0,-(a7) ; movea.l ctx,a0 ; move.w 1338(a0),d0 ; beq.s run
    bz::movem_push(D1_A0);
    cpu.a[0] = context();
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[0] + gc::game_phase)));
    if (cc_eq()) goto run;
    BZ_LABEL(phase_3, 2);              // cmpi.w #3,d0 ; bne.w done
    alu_cmp<16>(cpu.d[0], 3);
    if (cc_ne()) goto done;
    BZ_LABEL(run, 2);                  // tst.w 106(a0) ; beq.s six
    alu_tst<16>(guest_rw(cpu.a[0] + gc::display_mode));
    if (cc_eq()) goto six;
    BZ_LABEL(five, 2);                 // moveq #5,d0 ; bra.s tick
    cpu.d[0] = alu_logic<32>(5);
    goto tick;
    BZ_LABEL(six, 1);                  // moveq #6,d0
    cpu.d[0] = alu_logic<32>(6);
    BZ_LABEL(tick, 5);                 // addq.w #1,power_tick ; movea.w power_tick,a1 ... cmp.l d0,d1 ; bne.s coins
    {
        uint32_t at = bz::static_addr(statics::power_tick);
        uint16_t t = uint16_t(alu_add<16>(guest_rw(at), 1));
        guest_ww(at, t);
        cpu.d[1] = alu_ext_l(t);
        alu_cmp<32>(cpu.d[1], cpu.d[0]);
    }
    if (cc_ne()) goto coins;
    BZ_LABEL(step, 3);                 // clr.w power_tick ; tst.l 1324(a0) ; ble.s zero
    guest_ww(bz::static_addr(statics::power_tick), uint16_t(alu_logic<16>(0)));
    alu_tst<32>(guest_rl(cpu.a[0] + gc::time_left));
    if (cc_le()) goto zero;
    BZ_LABEL(lower, 2);                // subq.l #1,1324(a0) ; bra.s coins
    guest_wl(cpu.a[0] + gc::time_left, alu_sub<32>(guest_rl(cpu.a[0] + gc::time_left), 1));
    goto coins;
    BZ_LABEL(zero, 1);                 // clr.l 1324(a0)
    guest_wl(cpu.a[0] + gc::time_left, alu_logic<32>(0));
    BZ_LABEL(coins, 4);                // the record's coins below 30: done
    alu_cmp<16>(guest_rw(current_record() + pr::coins), uint16_t(COINS_PER_LIFE));
    if (cc_lt()) goto done;
    BZ_LABEL(trade, 6);                // coins -= 30 ; lives += 1 ; ds_dispatch(playAFX, 8)
    {
        uint32_t rec = current_record();
        guest_ww(rec + pr::coins, uint16_t(alu_sub<16>(guest_rw(rec + pr::coins), uint16_t(COINS_PER_LIFE))));
        guest_ww(rec + pr::lives, uint16_t(alu_add<16>(guest_rw(rec + pr::lives), 1)));
    }
    cpu.d[1] = alu_logic<32>(EXTRA_LIFE_SOUND);
    cpu.d[0] = alu_logic<32>(PLAY_AFX);
    BZ_CALL_PC(DS_DISPATCH, after_dispatch);
    BZ_LABEL(after_dispatch, 5);       // movea.l ctx,a0 ; the record's lives above 99: cap
    cpu.a[0] = context();
    alu_cmp<16>(guest_rw(current_record() + pr::lives), uint16_t(MOST_LIVES));
    if (cc_le()) goto done;
    BZ_LABEL(cap, 1);                  // move.w #99,lives
    guest_ww(current_record() + pr::lives, uint16_t(alu_logic<16>(uint16_t(MOST_LIVES))));
    BZ_LABEL(done, 2);                 // movem.l (a7)+,d1/a0 ; rts
    bz::movem_pop(D1_A0);
    BZ_RTS();
}

}  // namespace game
