// What the stage puzzle variants share at their start: the frame, the line offset and the
// choice of the mode, and the clearing of the work area at the stage start.
#pragma once
#include "recompiled/game/rooms/rooms.h"

// The frame (with `setup`, `setup_count` instructions, after a2 = game_context), d7 = 40
// when game_context +106 is 0 and 0 otherwise, then on by the low word of D1 to mode0,
// mode1 or mode2; any other mode goes to done.
#define BZ_PUZZLE_ENTRY(locals, saves, setup_count, setup)                                  \
    BZ_LABEL(start, 3 + (setup_count)); /* link a5 ; movem.l saves,-(a7) ; movea.l d0,a2 */ \
    bz::open_frame(locals, saves);                                                          \
    cpu.a[2] = cpu.d[0];                                                                    \
    setup;                                                                                  \
    BZ_LABEL(frame, 2); /* tst.w 106(a2) ; bne.s no_offset */                               \
    alu_tst<16>(guest_rw(cpu.a[2] + gc::display_mode));                                     \
    if (cc_ne()) goto no_offset;                                                            \
    BZ_LABEL(offset, 2); /* moveq #40,d7 ; bra.s modes */                                   \
    cpu.d[7] = alu_logic<32>(40);                                                           \
    goto modes;                                                                             \
    BZ_LABEL(no_offset, 1); /* moveq #0,d7 */                                               \
    cpu.d[7] = alu_logic<32>(0);                                                            \
    BZ_LABEL(modes, 2); /* move.w d1,d0 ; beq.w mode0 */                                    \
    set_word(cpu.d[0], alu_logic<16>(cpu.d[1]));                                            \
    if (cc_eq()) goto mode0;                                                                \
    BZ_LABEL(test1, 2); /* subq.w #1,d0 ; beq.w mode1 */                                    \
    set_word(cpu.d[0], alu_sub<16>(cpu.d[0], 1));                                           \
    if (cc_eq()) goto mode1;                                                                \
    BZ_LABEL(test2, 2); /* subq.w #1,d0 ; beq.w mode2 */                                    \
    set_word(cpu.d[0], alu_sub<16>(cpu.d[0], 1));                                           \
    if (cc_eq()) goto mode2;                                                                \
    BZ_LABEL(other, 1); /* bra.w done */                                                    \
    goto done
#define BZ_PUZZLE_ENTRY_LABELS(X, at, setup_count)                                                   \
    X(start, (at)) X(frame, (at) + 12 + 4 * (setup_count)) X(offset, (at) + 20 + 4 * (setup_count))   \
    X(no_offset, (at) + 28 + 4 * (setup_count)) X(modes, (at) + 32 + 4 * (setup_count))              \
    X(test1, (at) + 40 + 4 * (setup_count)) X(test2, (at) + 48 + 4 * (setup_count))                  \
    X(other, (at) + 56 + 4 * (setup_count))

// memset(puzzle_state, 0, 64); on at ret.
#define BZ_PUZZLE_CLEAR(p, ret)                                                                   \
    BZ_LABEL(p, 5); /* pea 64.w ; moveq #0,d1 ; lea 2010(a2),a0 ; move.l a0,d0 ; jsr memset */    \
    guest_push32(64);                                                                             \
    cpu.d[1] = alu_logic<32>(0);                                                                  \
    cpu.a[0] = cpu.a[2] + gc::puzzle_state;                                                       \
    cpu.d[0] = alu_logic<32>(cpu.a[0]);                                                           \
    BZ_CALL_PC(rooms_pc::memset, ret)
