// The floor-to-floor transition: the next level's picture read in above the stage picture,
// scrolled into view one line per display field, put in place, and the level restarted.
#include "recompiled/game/display/display.h"
#include "runtime/arith.h"

namespace game {

namespace {
constexpr uint32_t CD_SMQ = 0x1019a4, DC_RELEA = 0x11761e, CD_WAIT = 0x10130a, CD_PLAY = 0x101324,
                   CD_DAT = 0x101be8, DS_DISPATCH_EXECUTE = 0x117018, INIT_THE_GAME = 0x106ada,
                   SIGMASK = 0x11a83e, DC_SSIG = 0x117690, COLOR_CYCLE = 0x102068, TSLEEP = 0x11a1f6,
                   DC_WRLI = 0x11767c;
constexpr uint32_t MOVE_SCREEN = 0x11361a, SCROLL_SCREEN = 0x113648;
constexpr uint32_t PICTURE_BYTES = 0x1A400;  // 280 lines of 384 bytes
constexpr uint32_t ITEM_BYTES = 0x1AAAC;     // 47 sectors of 2,324 bytes: the picture first
constexpr uint32_t LINE_BYTES = 384, PICTURE_LONGS = 0x6900;
constexpr uint32_t PICTURES = 1, STAGE_DATA = 2, PICTURE_KIND = 0x100;
constexpr uint32_t DISPLAY_START = 0x40000000, ADDRESS_BITS = 0xFFFFFF, HIDDEN_LINES = 0x1E00;
constexpr uint32_t START_LINE = 2, START_COLUMN = 7;
constexpr uint32_t WAKE = 0x200;
// The scroll sleeps until the field's signal; a signal lost or taken before the sleep costs
// one second (100 ticks) instead of the rest of the game.
constexpr uint32_t STEP_SLEEP_TICKS = 100;
constexpr uint16_t D1_A0 = 0x0102, D4_A2_A3 = 0x0c10, D1_A0_A2 = 0x0502;

// The current player's level (rec +2) in D0, with A0 = ctx.
inline uint32_t level() {
    cpu.a[0] = context();
    cpu.d[0] = alu_muls(alu_ext_l(guest_rw(cpu.a[0] + gc::current_player)), gc::player_record_size);
    cpu.d[0] = alu_ext_l(guest_rw(cpu.a[0] + gc::player_records + cpu.d[0] + pr::stage_in_level));
    return cpu.d[0];
}
// cd_play(1, 0x100, item, buffer, 0, 0).
inline void picture_args(uint32_t item, uint32_t buffer) {
    guest_push32(0);
    guest_push32(0);
    guest_push32(buffer);
    guest_push32(item);
    cpu.d[1] = alu_logic<32>(PICTURE_KIND);
    cpu.d[0] = alu_logic<32>(PICTURES);
}
// dc_wrli(path, plane B's LCT, 2, 7, the display start at `at`); A0 = ctx.
inline void display_start_args(uint32_t at) {
    cpu.a[0] = context();
    cpu.d[0] = alu_logic<32>((at & ADDRESS_BITS) | DISPLAY_START);
    alu_tst<16>(guest_rw(cpu.a[0] + gc::display_mode));
    if (cc_eq()) cpu.d[0] = alu_add<32>(cpu.d[0], HIDDEN_LINES);
    guest_push32(cpu.d[0]);
    guest_push32(START_COLUMN);
    guest_push32(START_LINE);
    cpu.d[1] = guest_rl(cpu.a[0] + gc::lct_b);
    cpu.d[0] = guest_rl(cpu.a[0] + gc::video_path);
}
inline uint32_t stage_picture() { return guest_rl(context() + gc::picture_b); }
}  // namespace

// move_screen: D0 = source, D1 = end of the destination. Copies one picture from its last
// long to its first, so a destination above an overlapping source comes out whole. Keeps D4,
// A2 and A3.
#define MOVE_SCREEN_LABELS(X) X(start, 0x11361a) X(copy, 0x113630) X(test, 0x113636) X(done, 0x113640)
BZ_ROUTINE(move_screen, "move_screen", MOVE_SCREEN_LABELS) {
    BZ_ENTRY(MOVE_SCREEN_LABELS);
    BZ_LABEL(start, 6);                // movem ; movea.l d0,a2 ; adda.l #$1a400,a2 ; movea.l d1,a3 ; moveq #0,d4 ; bra.s test
    bz::movem_push(D4_A2_A3);
    cpu.a[2] = cpu.d[0] + PICTURE_BYTES;
    cpu.a[3] = cpu.d[1];
    cpu.d[4] = alu_logic<32>(0);
    goto test;
    BZ_LABEL(copy, 2);                 // move.l -(a2),-(a3) ; addq.w #1,d4
    cpu.a[2] -= 4;
    cpu.a[3] -= 4;
    guest_wl(cpu.a[3], alu_logic<32>(guest_rl(cpu.a[2])));
    set_word(cpu.d[4], alu_add<16>(cpu.d[4], 1));
    BZ_LABEL(test, 2);                 // cmpi.w #$6900,d4 ; blt.s copy
    alu_cmp<16>(cpu.d[4], PICTURE_LONGS);
    if (cc_lt()) BZ_LOOP(copy);
    BZ_LABEL(done, 2);                 // movem ; rts
    bz::movem_pop(D4_A2_A3);
    BZ_RTS();
}

// scroll_screen: plane B's start moves up one line per display field until the picture above
// the stage picture fills the screen. Keeps D1, A0 and A2; the signal mask stays as the
// sleeps left it.
#define SCROLL_SCREEN_LABELS(X)                                                                     \
    X(start, 0x113648) X(after_mask, 0x113650) X(step, 0x113660) X(after_ssig, 0x113674)            \
    X(after_cycle, 0x113684) X(after_sleep, 0x11368c) X(after_wrli, 0x1136bc) X(test, 0x1136c4)    \
    X(done, 0x1136dc)
BZ_ROUTINE(scroll_screen, "scroll_screen", SCROLL_SCREEN_LABELS) {
    BZ_ENTRY(SCROLL_SCREEN_LABELS);
    BZ_LABEL(start, 3);                // movem ; moveq #1,d0 ; bsr sigmask: signals held until the first sleep
    bz::movem_push(D1_A0_A2);
    cpu.d[0] = alu_logic<32>(1);
    BZ_CALL_PC(SIGMASK, after_mask);
    BZ_LABEL(after_mask, 4);           // movea.l ctx,a0 ; movea.l 116(a0),a2 ; lea -384(a2),a2 ; bra.s test
    cpu.a[2] = stage_picture() - LINE_BYTES;
    goto test;
    BZ_LABEL(step, 5);                 // dc_ssig(path, 0x200, 0)
    guest_push32(0);
    cpu.d[1] = alu_logic<32>(WAKE);
    cpu.a[0] = context();
    cpu.d[0] = guest_rl(cpu.a[0] + gc::video_path);
    BZ_CALL_PC(DC_SSIG, after_ssig);
    BZ_LABEL(after_ssig, 5);           // addq.l #4,a7 ; color_cycle(ctx, -1)
    cpu.a[7] += 4;
    cpu.d[1] = alu_logic<32>(0xFFFFFFFF);
    cpu.a[0] = context();
    cpu.d[0] = cpu.a[0];
    BZ_CALL_PC(COLOR_CYCLE, after_cycle);
    BZ_LABEL(after_cycle, 2);          // moveq #100,d0 ; bsr tsleep: until the signal, one second at most
    cpu.d[0] = alu_logic<32>(STEP_SLEEP_TICKS);
    BZ_CALL_PC(TSLEEP, after_sleep);
    BZ_LABEL(after_sleep, 12);         // dc_wrli(path, plane B's LCT, 2, 7, the display start at A2)
    display_start_args(cpu.a[2]);
    BZ_CALL_PC(DC_WRLI, after_wrli);
    BZ_LABEL(after_wrli, 2);           // lea 12(a7),a7 ; lea -384(a2),a2
    cpu.a[7] += 12;
    cpu.a[2] -= LINE_BYTES;
    BZ_LABEL(test, 5);                 // while the stage picture - 0x1a400 <= A2 (unsigned)
    cpu.d[0] = alu_sub<32>(stage_picture(), PICTURE_BYTES);
    alu_cmp<32>(cpu.a[2], cpu.d[0]);
    if (cc_cc()) BZ_LOOP(step);
    BZ_LABEL(done, 2);                 // movem ; rts
    bz::movem_pop(D1_A0_A2);
    BZ_RTS();
}

// top: the move to the level above, from the top exit to the restart of play. Keeps D1 and A0.
#define TOP_LABELS(X)                                                                               \
    X(start, 0x1136f6) X(after_smq, 0x1136fc) X(after_relea_1, 0x113708) X(after_relea_2, 0x113714) \
    X(after_wait_1, 0x113718) X(after_picture, 0x113752) X(after_wait_2, 0x113758)                 \
    X(after_move_1, 0x113770) X(after_poll, 0x113776) X(after_scroll, 0x11377a)                     \
    X(after_move_2, 0x11379a) X(after_wrli, 0x1137c6) X(after_doors, 0x1137fe)                      \
    X(after_wait_3, 0x113804) X(after_dat, 0x113838) X(after_wait_4, 0x11383e) X(done, 0x11384c)
BZ_ROUTINE(top, "top", TOP_LABELS) {
    BZ_ENTRY(TOP_LABELS);
    BZ_LABEL(start, 2);                // movem.l d1/a0,-(a7) ; bsr cd_smq
    bz::movem_push(D1_A0);
    BZ_CALL_PC(CD_SMQ, after_smq);
    BZ_LABEL(after_smq, 3);            // dc_relea(path), twice: zorbo is no longer called
    cpu.a[0] = context();
    cpu.d[0] = guest_rl(cpu.a[0] + gc::video_path);
    BZ_CALL_PC(DC_RELEA, after_relea_1);
    BZ_LABEL(after_relea_1, 3);
    cpu.a[0] = context();
    cpu.d[0] = guest_rl(cpu.a[0] + gc::video_path);
    BZ_CALL_PC(DC_RELEA, after_relea_2);
    BZ_LABEL(after_relea_2, 1);        // bsr cd_wait
    BZ_CALL_PC(CD_WAIT, after_wait_1);
    BZ_LABEL(after_wait_1, 15);        // cd_play(1, 0x100, 8 * level + 5, the stage picture - 0x1aaac, 0, 0)
    {
        uint32_t item = alu_add<32>(op_lsl_l(level(), 3), 5);
        picture_args(item, alu_sub<32>(stage_picture(), ITEM_BYTES));
    }
    BZ_CALL_PC(CD_PLAY, after_picture);
    BZ_LABEL(after_picture, 2);        // lea 16(a7),a7 ; bsr cd_wait
    cpu.a[7] += 16;
    BZ_CALL_PC(CD_WAIT, after_wait_2);
    BZ_LABEL(after_wait_2, 5);         // move_screen(the stage picture - 0x1aaac, the stage picture)
    cpu.d[1] = stage_picture();
    cpu.d[0] = alu_sub<32>(cpu.d[1], ITEM_BYTES);
    BZ_CALL_PC(MOVE_SCREEN, after_move_1);
    BZ_LABEL(after_move_1, 2);         // moveq #4,d0 ; bsr ds_dispatch_execute
    cpu.d[0] = alu_logic<32>(4);
    BZ_CALL_PC(DS_DISPATCH_EXECUTE, after_poll);
    BZ_LABEL(after_poll, 1);           // bsr scroll_screen
    BZ_CALL_PC(SCROLL_SCREEN, after_scroll);
    BZ_LABEL(after_scroll, 6);         // move_screen(the stage picture - 0x1a400, the stage picture + 0x1a400)
    cpu.d[1] = stage_picture();
    cpu.d[0] = alu_sub<32>(cpu.d[1], PICTURE_BYTES);
    cpu.d[1] = alu_add<32>(cpu.d[1], PICTURE_BYTES);
    BZ_CALL_PC(MOVE_SCREEN, after_move_2);
    BZ_LABEL(after_move_2, 12);        // dc_wrli(path, plane B's LCT, 2, 7, the display start at the stage picture)
    display_start_args(stage_picture());
    BZ_CALL_PC(DC_WRLI, after_wrli);
    BZ_LABEL(after_wrli, 15);          // lea 12(a7),a7 ; cd_play(1, 0x100, 8 * level + 4, the door picture, 0, 0)
    cpu.a[7] += 12;
    {
        uint32_t item = alu_add<32>(op_lsl_l(level(), 3), 4);
        picture_args(item, guest_rl(cpu.a[0] + gc::door_pictures));
    }
    BZ_CALL_PC(CD_PLAY, after_doors);
    BZ_LABEL(after_doors, 2);          // lea 16(a7),a7 ; bsr cd_wait
    cpu.a[7] += 16;
    BZ_CALL_PC(CD_WAIT, after_wait_3);
    BZ_LABEL(after_wait_3, 12);        // cd_dat(2, 4 * level + 2, the stage data area, the second one)
    {
        uint32_t item = alu_add<32>(op_lsl_l(level(), 2), 2);
        guest_push32(guest_rl(cpu.a[0] + gc::effect_ends));
        guest_push32(guest_rl(cpu.a[0] + gc::block_b));
        cpu.d[1] = item;
        cpu.d[0] = alu_logic<32>(STAGE_DATA);
    }
    BZ_CALL_PC(CD_DAT, after_dat);
    BZ_LABEL(after_dat, 2);            // addq.l #8,a7 ; bsr cd_wait
    cpu.a[7] += 8;
    BZ_CALL_PC(CD_WAIT, after_wait_4);
    BZ_LABEL(after_wait_4, 4);         // init_the_game(ctx, 1)
    cpu.d[1] = alu_logic<32>(1);
    cpu.a[0] = context();
    cpu.d[0] = cpu.a[0];
    BZ_CALL_PC(INIT_THE_GAME, done);
    BZ_LABEL(done, 2);                 // movem.l (a7)+,d1/a0 ; rts
    bz::movem_pop(D1_A0);
    BZ_RTS();
}

}  // namespace game
