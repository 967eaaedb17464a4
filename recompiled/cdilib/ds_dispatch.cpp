// The deferred-call ring: sixteen {routine, argument} slots through which signal-context
// code hands calls to the main flow. One slot always stays free; every pointer comparison
// is unsigned.
#include "recompiled/cdilib/ds.h"

namespace game {
using namespace ds;

// ds_dispatcher_init: D0 = memory type. Allocates the ring's 128 bytes. When the memory
// cannot be had, all four pointers are the same: the ring is empty and full at once, so every
// call is dropped and nothing is written through the failed address.
#define DS_DISPATCHER_INIT_LABELS(X) X(start, 0x116fde) X(after_alloc, 0x116ff4)
BZ_ROUTINE(ds_dispatcher_init, "ds_dispatcher_init", DS_DISPATCHER_INIT_LABELS) {
    BZ_ENTRY(DS_DISPATCHER_INIT_LABELS);
    // link a5,#0 ; movem.l d0-d1/d4,-(a7) ; move.l d0,d4 ; move.l d4,d1 ; move.l #128,d0 ; bsr srqcmem
    BZ_LABEL(start, 6);
    bz::open_frame(0, 0x0013);
    cpu.d[4] = alu_logic<32>(cpu.d[0]);
    cpu.d[1] = alu_logic<32>(cpu.d[4]);
    cpu.d[0] = alu_logic<32>(128);
    BZ_CALL(srqcmem, SRQCMEM_PC, after_alloc);
    // cmpi.l #-1,d0 ; bne.s ok ; moveq #0,d0 ; ok: move.l d0,start(a6) ; moveq #120,d0 ; add.l start(a6),d0 ;
    // (tst.l start(a6) ; bne.s set ; move.l start(a6),d0) set: move.l d0,end(a6) ; write ; read ;
    // movem.l -8(a5),d1/d4 ; unlk a5 ; rts
    BZ_LABEL(after_alloc, 16);
    if (cpu.d[0] == 0xFFFFFFFFu) cpu.d[0] = 0;
    st_wl(RING_START, cpu.d[0]);
    cpu.d[0] = alu_add<32>(120, st_l(RING_START));
    if (st_l(RING_START) == 0) cpu.d[0] = alu_logic<32>(0);
    st_wl(RING_END, cpu.d[0]);
    st_wl(RING_WRITE, st_l(RING_START));
    st_wl(RING_READ, st_l(RING_START));
    bz::movem_load(cpu.a[5] - 8, 0x0012);
    bz::unlk(5);
    BZ_RTS();
}

// ds_dispatch_execute: D0 = polls n (signed). Each poll runs the oldest queued call, if
// any; n = 0 empties the ring instead. A call queued while one runs is run by a later poll.
#define DS_DISPATCH_EXECUTE_LABELS(X)                                                                      \
    X(start, 0x117018) X(reset, 0x117020) X(polls, 0x117028) X(poll, 0x11702a) X(run, 0x117036)            \
    X(after_call, 0x117044) X(advance, 0x117046) X(wrap, 0x117058) X(count, 0x117060) X(test, 0x117062)    \
    X(exit, 0x11706c)
BZ_ROUTINE(ds_dispatch_execute, "ds_dispatch_execute", DS_DISPATCH_EXECUTE_LABELS) {
    BZ_ENTRY(DS_DISPATCH_EXECUTE_LABELS);
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l d0/d4-d5/a0,-(a7) ; move.l d0,d4 ; bne.s polls
    bz::open_frame(0, 0x0131);
    cpu.d[4] = alu_logic<32>(cpu.d[0]);
    if (cc_ne()) goto polls;
    BZ_LABEL(reset, 3);  // move.l start(a6),write(a6) ; move.l start(a6),read(a6) ; bra.s exit
    st_wl(RING_WRITE, st_l(RING_START));
    st_wl(RING_READ, st_l(RING_START));
    goto exit;
    BZ_LABEL(polls, 1);  // moveq #0,d5 ; bra.s test  (the loop head lies between)
    cpu.d[5] = alu_logic<32>(0);
    goto test;
    BZ_LABEL(poll, 3);  // move.l write(a6),d0 ; cmp.l read(a6),d0 ; beq.s count
    cpu.d[0] = alu_logic<32>(st_l(RING_WRITE));
    alu_cmp<32>(cpu.d[0], st_l(RING_READ));
    if (cc_eq()) goto count;
    BZ_LABEL(run, 4);  // movea.l read(a6),a0 ; move.l 4(a0),d0 ; movea.l (a0),a0 ; jsr (a0)
    cpu.a[0] = st_l(RING_READ);
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[0] + 4));
    cpu.a[0] = guest_rl(cpu.a[0]);
    BZ_CALL_INDIRECT(cpu.a[0], after_call);
    BZ_LABEL(after_call, 1);  // addq.l #8,read(a6)
    st_wl(RING_READ, st_l(RING_READ) + 8);
    BZ_LABEL(advance, 3);  // move.l read(a6),d0 ; cmp.l end(a6),d0 ; bls.s count
    alu_cmp<32>(st_l(RING_READ), st_l(RING_END));
    if (cc_ls()) goto count;
    BZ_LABEL(wrap, 1);  // move.l start(a6),read(a6)
    st_wl(RING_READ, st_l(RING_START));
    BZ_LABEL(count, 1);  // addq.l #1,d5
    cpu.d[5] = alu_add<32>(cpu.d[5], 1);
    BZ_LABEL(test, 2);  // cmp.l d4,d5 ; blt.s poll
    alu_cmp<32>(cpu.d[5], cpu.d[4]);
    if (cc_lt()) BZ_LOOP(poll);
    BZ_LABEL(exit, 3);  // movem.l -12(a5),d4-d5/a0 ; unlk a5 ; rts
    bz::movem_load(cpu.a[5] - 12, 0x0130);
    bz::unlk(5);
    BZ_RTS();
}

// ds_dispatch: D0 = routine, D1 = argument. Queues the call unless the ring is full; a full
// ring drops it. D0 comes back holding the read pointer. Saves at -4 A0, -8 D1, -12 D0; the
// local at -16 holds the next write slot.
#define DS_DISPATCH_LABELS(X) \
    X(start, 0x117076) X(last, 0x117096) X(store_wrap, 0x1170a2) X(not_last, 0x1170b4) X(store, 0x1170c0) \
    X(exit, 0x1170d2)
BZ_ROUTINE(ds_dispatch, "ds_dispatch", DS_DISPATCH_LABELS) {
    BZ_ENTRY(DS_DISPATCH_LABELS);
    // link a5,#0 ; movem.l d0-d1/a0,-(a7) ; subq.l #4,a7 ; move.l write(a6),d0 ; addq.l #8,d0 ;
    // move.l d0,-16(a5) ; cmp.l end(a6),d0 ; bls.s not_last
    BZ_LABEL(start, 8);
    bz::open_frame(0, 0x0103);
    cpu.a[7] -= 4;
    cpu.d[0] = alu_add<32>(st_l(RING_WRITE), 8);
    guest_wl(cpu.a[5] - 16, cpu.d[0]);
    alu_cmp<32>(cpu.d[0], st_l(RING_END));
    if (cc_ls()) goto not_last;
    BZ_LABEL(last, 3);  // move.l read(a6),d0 ; cmp.l start(a6),d0 ; beq.s exit
    cpu.d[0] = alu_logic<32>(st_l(RING_READ));
    alu_cmp<32>(cpu.d[0], st_l(RING_START));
    if (cc_eq()) goto exit;
    BZ_LABEL(store_wrap, 5);  // movea.l write(a6),a0 ; move.l -12(a5),(a0) ; move.l -8(a5),4(a0) ; start to write ; bra.s exit
    cpu.a[0] = st_l(RING_WRITE);
    guest_wl(cpu.a[0], guest_rl(cpu.a[5] - 12));
    guest_wl(cpu.a[0] + 4, guest_rl(cpu.a[5] - 8));
    st_wl(RING_WRITE, st_l(RING_START));
    goto exit;
    BZ_LABEL(not_last, 3);  // move.l read(a6),d0 ; cmp.l -16(a5),d0 ; beq.s exit
    cpu.d[0] = alu_logic<32>(st_l(RING_READ));
    alu_cmp<32>(cpu.d[0], guest_rl(cpu.a[5] - 16));
    if (cc_eq()) goto exit;
    BZ_LABEL(store, 4);  // movea.l write(a6),a0 ; move.l -12(a5),(a0) ; move.l -8(a5),4(a0) ; move.l -16(a5),write(a6)
    cpu.a[0] = st_l(RING_WRITE);
    guest_wl(cpu.a[0], guest_rl(cpu.a[5] - 12));
    guest_wl(cpu.a[0] + 4, guest_rl(cpu.a[5] - 8));
    st_wl(RING_WRITE, guest_rl(cpu.a[5] - 16));
    BZ_LABEL(exit, 3);  // movea.l -4(a5),a0 ; unlk a5 ; rts
    cpu.a[0] = guest_rl(cpu.a[5] - 4);
    bz::unlk(5);
    BZ_RTS();
}

}  // namespace game
