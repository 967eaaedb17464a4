// number_of_open_mdir_entries: how many 16-byte module-directory entries lie from the
// first open one (first long 0) to the directory's end; the system globals say where the
// directory lies. The entry at the start is never tested.
#include "recompiled/game/screens/screens.h"

namespace game {

namespace {
constexpr uint16_t D0_D1_A2_A4 = 0x1c03;
constexpr uint32_t FAILED = 0xffffffff;
constexpr uint32_t MDIR_START = 0x3c, MDIR_END = 0x40;
}  // namespace

#define NUMBER_OF_OPEN_MDIR_ENTRIES_LABELS(X)                                                        \
    X(start, 0x10f152) X(got_start, 0x10f162) X(no_start, 0x10f16a) X(ask_end, 0x10f16e)             \
    X(got_end, 0x10f176) X(no_end, 0x10f17e) X(head, 0x10f182) X(step, 0x10f186) X(count, 0x10f18e)  \
    X(round_1, 0x10f194) X(quarter, 0x10f196) X(round_2, 0x10f19a) X(sixteenth, 0x10f19c)            \
    X(exit, 0x10f19e)
BZ_ROUTINE(number_of_open_mdir_entries, "number_of_open_mdir_entries", NUMBER_OF_OPEN_MDIR_ENTRIES_LABELS) {
    BZ_ENTRY(NUMBER_OF_OPEN_MDIR_ENTRIES_LABELS);
    BZ_LABEL(start, 5);  // link ; movem ; moveq #4,d1 ; moveq #$3c,d0 ; jsr _getsys
    bz::open_frame(0, D0_D1_A2_A4);
    cpu.d[1] = alu_logic<32>(4);
    cpu.d[0] = alu_logic<32>(MDIR_START);
    BZ_FAR_CALL(guest_call, screens_lib::getsys, got_start);
    BZ_LABEL(got_start, 3);  // movea.l d0,a2 ; cmpa.w #-1,a2 ; bne.s ask_end
    cpu.a[2] = cpu.d[0];
    alu_cmp<32>(cpu.a[2], FAILED);
    if (cc_ne()) goto ask_end;
    BZ_LABEL(no_start, 2);  // moveq #-1,d0 ; bra.s exit
    cpu.d[0] = alu_logic<32>(FAILED);
    goto exit;
    BZ_LABEL(ask_end, 3);  // moveq #4,d1 ; moveq #$40,d0 ; jsr _getsys
    cpu.d[1] = alu_logic<32>(4);
    cpu.d[0] = alu_logic<32>(MDIR_END);
    BZ_FAR_CALL(guest_call, screens_lib::getsys, got_end);
    BZ_LABEL(got_end, 3);  // movea.l d0,a3 ; cmpa.w #-1,a3 ; bne.s head
    cpu.a[3] = cpu.d[0];
    alu_cmp<32>(cpu.a[3], FAILED);
    if (cc_ne()) goto head;
    BZ_LABEL(no_end, 2);  // moveq #-1,d0 ; bra.s exit
    cpu.d[0] = alu_logic<32>(FAILED);
    goto exit;
    BZ_LABEL(head, 2);  // cmpa.l a3,a2 ; bcc.s count
    alu_cmp<32>(cpu.a[2], cpu.a[3]);
    if (cc_cc()) goto count;
    BZ_LABEL(step, 3);  // lea 16(a2),a2 ; tst.l (a2) ; bne.s head
    cpu.a[2] += 16;
    alu_tst<32>(guest_rl(cpu.a[2]));
    if (cc_ne()) BZ_LOOP(head);
    BZ_LABEL(count, 3);  // move.l a3,d0 ; sub.l a2,d0 ; bpl.s quarter
    cpu.d[0] = alu_sub<32>(cpu.a[3], cpu.a[2]);
    if (cc_pl()) goto quarter;
    BZ_LABEL(round_1, 1);  // addq.l #3,d0
    cpu.d[0] = alu_add<32>(cpu.d[0], 3);
    BZ_LABEL(quarter, 2);  // asr.l #2,d0 ; bpl.s sixteenth
    cpu.d[0] = op_asr_l(cpu.d[0], 2);
    if (cc_pl()) goto sixteenth;
    BZ_LABEL(round_2, 1);  // addq.l #3,d0
    cpu.d[0] = alu_add<32>(cpu.d[0], 3);
    BZ_LABEL(sixteenth, 1);  // asr.l #2,d0
    cpu.d[0] = op_asr_l(cpu.d[0], 2);
    BZ_LABEL(exit, 3);  // movem.l -16(a5),d1/a2-a4 ; unlk a5 ; rts
    bz::movem_load(cpu.a[5] - 16, D0_D1_A2_A4 & ~1u);
    bz::unlk(5);
    BZ_RTS();
}

}  // namespace game
