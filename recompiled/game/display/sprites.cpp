// Compiled sprites: each picture is the code of its routine, a run of immediate stores
// through A1. The code comes with the program module, so each call reads its routine's
// instructions from guest memory and makes their stores; the guest clock grows by the
// routine's fixed instruction count at entry. No loop, no yield.
#include "recompiled/game/display/display.h"

namespace game {

namespace {

// A store of `bytes` bytes at a: each byte's address wraps at 24 bits on its own, so a
// picture at the top of memory goes on at the bottom.
inline void store(uint32_t a, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; i++) guest_wb(a + uint32_t(i), v >> (8 * (bytes - 1 - i)));
}

// Runs the stores of the compiled sprite whose code lies at [start, end).
uint32_t draw_compiled(const char* name, uint32_t start, uint32_t end) {
    uint32_t at = start;
    auto fail = [&](const char* why) {
        fatal_error("compiled sprite %s: %s at %06x (%04x)", name, why, at, guest_rw(at));
    };
    if (guest_rw(at) != 0x2F09) fail("no save of A1");  // move.l a1,-(a7)
    at += 2;
    if (guest_rw(at) != 0x2240) fail("no load of A1");  // movea.l d0,a1
    at += 2;
    guest_wl(cpu.a[7] - 4, cpu.a[1]);  // the saved A1, just below the return address
    uint32_t a1 = cpu.d[0];
    for (;;) {
        if (at >= end) fail("runs past its end");
        uint16_t op = guest_rw(at);
        if (op == 0x225F) break;  // movea.l (a7)+,a1
        switch (op) {
        case 0x12FC:  // move.b #imm,(a1)+
            store(a1, alu_logic<8>(guest_rw(at + 2)), 1);
            a1 += 1, at += 4;
            continue;
        case 0x32FC:  // move.w #imm,(a1)+
            store(a1, alu_logic<16>(guest_rw(at + 2)), 2);
            a1 += 2, at += 4;
            continue;
        case 0x22FC:  // move.l #imm,(a1)+
            store(a1, alu_logic<32>(guest_rl(at + 2)), 4);
            a1 += 4, at += 6;
            continue;
        case 0xD2FC:  // adda.w #imm,a1
            a1 += sext16(guest_rw(at + 2)), at += 4;
            continue;
        case 0xD3FC:  // adda.l #imm,a1
            a1 += guest_rl(at + 2), at += 6;
            continue;
        case 0x43E9:  // lea d16(a1),a1
            a1 += sext16(guest_rw(at + 2)), at += 4;
            continue;
        default:
            break;
        }
        if ((op & 0xF1FF) == 0x5049 || (op & 0xF1FF) == 0x5089) {  // addq.w/addq.l #n,a1
            uint32_t n = (op >> 9) & 7;
            a1 += n ? n : 8, at += 2;
            continue;
        }
        fail("unknown instruction");
    }
    if (guest_rw(at + 2) != 0x4E75) {  // rts
        at += 2;
        fail("no return after the restore of A1");
    }
    // N and Z of the last store stand; the restore of A1 leaves them.
    cpu.v = cpu.c = 0;
    BZ_RTS();
}

}  // namespace

// One routine per member: its one label, its instruction count, the end of its code.
#define BZ_SPRITE(ident, start_pc, count, end_pc)                          \
    BZ_ROUTINE(ident, #ident, ident##_LABELS) {                            \
        BZ_ENTRY(ident##_LABELS);                                          \
        BZ_LABEL(start, count);                                            \
        return draw_compiled(#ident, start_pc, end_pc);                    \
    }

#define kill_star_set_0_LABELS(X) X(start, 0x11428e)
#define kill_star_set_clear_LABELS(X) X(start, 0x114446)
#define scoring_number_y_0_LABELS(X) X(start, 0x114662)
#define scoring_number_y_1_LABELS(X) X(start, 0x1146fe)
#define scoring_number_y_2_LABELS(X) X(start, 0x11479a)
#define scoring_number_y_3_LABELS(X) X(start, 0x114836)
#define scoring_number_y_4_LABELS(X) X(start, 0x1148d2)
#define scoring_number_y_5_LABELS(X) X(start, 0x11496e)
#define scoring_number_y_6_LABELS(X) X(start, 0x114a0a)
#define scoring_number_y_7_LABELS(X) X(start, 0x114aa6)
#define scoring_number_y_8_LABELS(X) X(start, 0x114b42)
#define scoring_number_y_9_LABELS(X) X(start, 0x114bde)
#define scoring_number_y_clear_LABELS(X) X(start, 0x114c7a)
#define scoring_zorbo_0_LABELS(X) X(start, 0x114d16)
#define scoring_quenly_0_LABELS(X) X(start, 0x114f10)
#define scoring_x_y_0_LABELS(X) X(start, 0x1150b6)
#define scoring_time_0_LABELS(X) X(start, 0x115152)
#define scoring_coin_0_LABELS(X) X(start, 0x1152ea)
#define scoring_big_clock_0_LABELS(X) X(start, 0x1153c4)
#define scoring_stage_0_LABELS(X) X(start, 0x1155be)
#define sm_f_ball_set_0_LABELS(X) X(start, 0x1157d4)
#define sm_f_ball_set_1_LABELS(X) X(start, 0x1158dc)
#define sm_f_ball_set_2_LABELS(X) X(start, 0x1159ee)
#define sm_f_ball_set_3_LABELS(X) X(start, 0x115ad8)
#define sm_f_ball_set_4_LABELS(X) X(start, 0x115bee)
#define sm_f_ball_set_5_LABELS(X) X(start, 0x115d00)
#define sm_f_ball_set_clear_LABELS(X) X(start, 0x115de6)

BZ_SPRITE(kill_star_set_0, 0x11428e, 88, 0x114446)
BZ_SPRITE(kill_star_set_clear, 0x114446, 88, 0x1145fe)
BZ_SPRITE(scoring_number_y_0, 0x114662, 31, 0x1146fe)
BZ_SPRITE(scoring_number_y_1, 0x1146fe, 31, 0x11479a)
BZ_SPRITE(scoring_number_y_2, 0x11479a, 31, 0x114836)
BZ_SPRITE(scoring_number_y_3, 0x114836, 31, 0x1148d2)
BZ_SPRITE(scoring_number_y_4, 0x1148d2, 31, 0x11496e)
BZ_SPRITE(scoring_number_y_5, 0x11496e, 31, 0x114a0a)
BZ_SPRITE(scoring_number_y_6, 0x114a0a, 31, 0x114aa6)
BZ_SPRITE(scoring_number_y_7, 0x114aa6, 31, 0x114b42)
BZ_SPRITE(scoring_number_y_8, 0x114b42, 31, 0x114bde)
BZ_SPRITE(scoring_number_y_9, 0x114bde, 31, 0x114c7a)
BZ_SPRITE(scoring_number_y_clear, 0x114c7a, 31, 0x114d16)
BZ_SPRITE(scoring_zorbo_0, 0x114d16, 87, 0x114f10)
BZ_SPRITE(scoring_quenly_0, 0x114f10, 73, 0x1150b6)
BZ_SPRITE(scoring_x_y_0, 0x1150b6, 31, 0x115152)
BZ_SPRITE(scoring_time_0, 0x115152, 73, 0x1152ea)
BZ_SPRITE(scoring_coin_0, 0x1152ea, 39, 0x1153c4)
BZ_SPRITE(scoring_big_clock_0, 0x1153c4, 87, 0x1155be)
BZ_SPRITE(scoring_stage_0, 0x1155be, 94, 0x1157d4)
BZ_SPRITE(sm_f_ball_set_0, 0x1157d4, 58, 0x1158dc)
BZ_SPRITE(sm_f_ball_set_1, 0x1158dc, 60, 0x1159ee)
BZ_SPRITE(sm_f_ball_set_2, 0x1159ee, 51, 0x115ad8)
BZ_SPRITE(sm_f_ball_set_3, 0x115ad8, 63, 0x115bee)
BZ_SPRITE(sm_f_ball_set_4, 0x115bee, 60, 0x115d00)
BZ_SPRITE(sm_f_ball_set_5, 0x115d00, 49, 0x115de6)
BZ_SPRITE(sm_f_ball_set_clear, 0x115de6, 86, 0x115f68)

}  // namespace game
