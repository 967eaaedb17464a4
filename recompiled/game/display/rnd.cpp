// The game's pseudo-random generator: a rotate-and-toggle step on a state long in guest
// memory whose address comes in D0 (the puzzles pass game_context +2090).
#include "recompiled/module_game.h"

namespace game {

// rnd: D0 = the new state, also stored; A0 = the state's address (not restored).
#define RND_LABELS(X) X(start, 0x11464c) X(toggle, 0x114654) X(store, 0x11465e)
BZ_ROUTINE(rnd, "rnd", RND_LABELS) {
    BZ_ENTRY(RND_LABELS);
    BZ_LABEL(start, 4);                        // movea.l d0,a0 ; move.l (a0),d0 ; rol.l #1,d0 ; bcc.s store
    cpu.a[0] = cpu.d[0];
    cpu.d[0] = guest_rl(cpu.a[0]);
    cpu.d[0] = op_rol_l(cpu.d[0], 1);
    if (cc_cc()) goto store;
    BZ_LABEL(toggle, 2);                       // eori.w #$0020,d0 ; eori.l #$00020000,d0
    set_word(cpu.d[0], alu_logic<16>(cpu.d[0] ^ 0x0020));
    cpu.d[0] = alu_logic<32>(cpu.d[0] ^ 0x00020000);
    BZ_LABEL(store, 2);                        // move.l d0,(a0) ; rts
    guest_wl(cpu.a[0], alu_logic<32>(cpu.d[0]));
    BZ_RTS();
}

}  // namespace game
