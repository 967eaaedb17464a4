// The pointer-signal requests of the intro: arm (sub-function 1, the signal in D3) or
// release (sub-function 2) the display device's pointer signal with one set-status call.
#include "recompiled/bumper/bumper.h"

namespace bumper {

namespace {
constexpr uint16_t D1_D3 = 0x000e;
constexpr uint16_t I_SETSTT = 0x8e, SS_PT = 0x59;
}  // namespace

// pt_set_fn1: D0 = path, D1 = signal code; D0 = 0, or -1 with errno = D1 from the kernel.
// Its second half is shared with pt_set_fn2, which enters it at set_code.
#define PT_SET_FN1_LABELS(X)                                                                       \
    X(start, 0x0e18ee) X(set_code, 0x0e18fe) X(request, 0x0e1902) X(requested, 0x0e1906)          \
    X(ok, 0x0e1908) X(done, 0x0e190a) X(failed, 0x0e1910)
BZ_ROUTINE(pt_set_fn1, "pt_set_fn1", PT_SET_FN1_LABELS) {
    BZ_ENTRY(PT_SET_FN1_LABELS);
    BZ_LABEL(start, 4);  // movem.l d1-d3,-(a7) ; move.l d1,d3 ; moveq #1,d2 ; bra.s set_code
    bz::movem_push(D1_D3);
    cpu.d[3] = alu_logic<32>(cpu.d[1]);
    cpu.d[2] = alu_logic<32>(1);
    goto set_code;
    BZ_LABEL(set_code, 1);  // move.w #$59,d1
    set_word(cpu.d[1], alu_logic<16>(SS_PT));
    BZ_TRAP0(request, I_SETSTT, requested);  // trap #0 ; dc.w I$SetStt
    BZ_LABEL(requested, 1);                  // bcs.s failed
    if (cc_cs()) goto failed;
    BZ_LABEL(ok, 1);  // moveq #0,d0
    cpu.d[0] = alu_logic<32>(0);
    BZ_LABEL(done, 2);  // movem.l (a7)+,d1-d3 ; rts
    bz::movem_pop(D1_D3);
    BZ_RTS();
    BZ_LABEL(failed, 3);  // move.l d1,errno(a6) ; moveq #-1,d0 ; bra.s done
    guest_wl(bz::static_addr(st::errno_), alu_logic<32>(cpu.d[1]));
    cpu.d[0] = alu_logic<32>(0xffffffff);
    BZ_LOOP(done);
}

// pt_set_fn2: D0 = path; the release, D3 passed on as the caller had it.
#define PT_SET_FN2_LABELS(X) X(start, 0x0e18f8)
BZ_ROUTINE(pt_set_fn2, "pt_set_fn2", PT_SET_FN2_LABELS) {
    BZ_ENTRY(PT_SET_FN2_LABELS);
    BZ_LABEL(start, 2);  // movem.l d1-d3,-(a7) ; moveq #2,d2
    bz::movem_push(D1_D3);
    cpu.d[2] = alu_logic<32>(2);
    return pt_set_fn1(0x0e18fe);
}

}  // namespace bumper
