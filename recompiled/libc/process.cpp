// Process and signal bindings: F$Send, F$Wait, F$SPrior, the fork family (one body for
// F$Fork and F$Chain), the C signal handler behind the library's intercept routine, and
// the signal mask.
#include "recompiled/libc/heap.h"

namespace libc {

struct game_signals : game_lib {
    static constexpr uint32_t handler = 0x1878;  // the C signal handler
    static constexpr bool own_exit = false;
};
struct bumper_signals : bumper_lib {
    static constexpr uint32_t handler = 0x04da;
    static constexpr bool own_exit = true;
};

// _sigint: D0 = a C signal handler, or 0. The handler goes to its static and F$Icpt gets
// intercept_stub, or 0 (no intercept routine at all) when there is no handler. D0 comes
// back as passed. The intro's copy runs the binding exit itself.
#define SIGINT_LABELS(X) X(start, 0x00) X(no_handler, 0x12) X(intercept, 0x14) X(after_intercept, 0x18)
BZ_SHARED_BODY(_sigint, SIGINT_LABELS) {
    BZ_ENTRY(SIGINT_LABELS);
    // link a5,#0 ; movem.l d1-d2/a0,-(a7) ; lea intercept_stub(pc),a0 ; move.l d0,handler(a6) ;
    // bne.s intercept
    BZ_LABEL(start, 5);
    bz::open_frame(0, 0x0106);
    cpu.a[0] = start_pc + 0x1c;
    guest_wl(bz::static_addr(L::handler), alu_logic<32>(cpu.d[0]));
    if (cc_ne()) goto intercept;
    BZ_LABEL(no_handler, 1);  // movea.l d0,a0
    cpu.a[0] = cpu.d[0];
    BZ_TRAP0(intercept, 0x09, after_intercept);  // F$Icpt
    BZ_LABEL(after_intercept, L::own_exit ? 4 : 1);  // bra _sysret  (the intro: its exit, inside)
    if constexpr (!L::own_exit) {
        return to_sysret();
    } else {
        if (cc_cs()) {
            guest_wl(bz::static_addr(L::errno_static), alu_logic<32>(cpu.d[1]));
            cpu.d[0] = alu_logic<32>(0xFFFFFFFFu);
        }
        bz::movem_load(cpu.a[5] - 12, 0x0106);
        bz::unlk(5);
        BZ_RTS();
    }
}

// intercept_stub: entered by the kernel with the signal in D1 and the program's A6. Calls
// the C handler through its code pointer with the signal as its argument, then F$RTE
// resumes the interrupted code.
#define INTERCEPT_STUB_LABELS(X) X(start, 0x00) X(rte, 0x08)
BZ_SHARED_BODY(intercept_stub, INTERCEPT_STUB_LABELS) {
    BZ_ENTRY(INTERCEPT_STUB_LABELS);
    BZ_LABEL(start, 3);  // move.l d1,d0 ; movea.l handler(a6),a0 ; jsr (a0)
    cpu.d[0] = alu_logic<32>(cpu.d[1]);
    cpu.a[0] = guest_rl(bz::static_addr(L::handler));
    BZ_CALL_INDIRECT(cpu.a[0], rte);
    BZ_TRAP0_LAST(rte, 0x1e);  // F$RTE
}

// sigmask: D0 = level (0 clears the mask, 1 raises it, -1 lowers it). D0 = 0, or -1. A
// signal waiting when the mask drops to 0 runs before the call returns.
#define SIGMASK_LABELS(X) X(start, 0x00) X(set_mask, 0x0a) X(after_set, 0x0e) X(ok, 0x10) X(exit, 0x12) X(fail, 0x18)
BZ_SHARED_BODY(sigmask, SIGMASK_LABELS) {
    BZ_ENTRY(SIGMASK_LABELS);
    BZ_LABEL(start, 4);  // link a5,#0 ; move.l d1,-(a7) ; move.l d0,d1 ; moveq #0,d0
    bz::link(5, 0);
    guest_push32(cpu.d[1]);
    cpu.d[1] = alu_logic<32>(cpu.d[0]);
    cpu.d[0] = alu_logic<32>(0);
    BZ_TRAP0(set_mask, 0x57, after_set);  // F$SigMask
    BZ_LABEL(after_set, 1);               // bcs.s fail
    if (cc_cs()) goto fail;
    BZ_LABEL(ok, 1);  // moveq #0,d0
    cpu.d[0] = alu_logic<32>(0);
    BZ_LABEL(exit, 3);  // move.l (a7)+,d1 ; unlk a5 ; rts
    cpu.d[1] = guest_pop32();
    bz::unlk(5);
    BZ_RTS();
    BZ_LABEL(fail, 3);  // move.l d1,errno(a6) ; moveq #-1,d0 ; bra.s exit
    guest_wl(bz::static_addr(L::errno_static), alu_logic<32>(cpu.d[1]));
    cpu.d[0] = alu_logic<32>(0xFFFFFFFFu);
    BZ_LOOP(exit);
}

// The bindings whose call takes the C arguments as they come: the frame, the trap, _sysret.
// kill: D0 = process id, D1 = signal; F$Send (a signal for the caller itself may run its
// handler inside the call). setpr: D0 = process id, D1 = priority; F$SPrior. D0 comes back
// as passed.
struct send_call { static constexpr uint16_t code = 0x08; };
struct priority_call { static constexpr uint16_t code = 0x0d; };
#define PLAIN_CALL_LABELS(X) X(start, 0x00) X(call, 0x08) X(after_call, 0x0c)
BZ_SHARED_BODY(plain_call, PLAIN_CALL_LABELS) {
    BZ_ENTRY(PLAIN_CALL_LABELS);
    BZ_LABEL(start, 2);  // link a5,#0 ; movem.l d1-d2/a0,-(a7)
    bz::open_frame(0, 0x0106);
    BZ_TRAP0(call, L::code, after_call);
    BZ_LABEL(after_call, 1);  // bra _sysret
    return to_sysret();
}

}  // namespace libc

namespace game {
BZ_SHARED_ROUTINE(kill, "kill", 0x11a6d4, libc::plain_call, libc::send_call)
BZ_SHARED_ROUTINE(setpr, "setpr", 0x11a706, libc::plain_call, libc::priority_call)


// wait: D0 = address of a status long, or 0; F$Wait runs the child to its end. D0 = the
// child's id; the long gets its 16-bit status, zero-extended.
#define WAIT_LABELS(X) X(start, 0x11a6e4) X(wait_child, 0x11a6f0) X(after_wait, 0x11a6f4) X(test_address, 0x11a6f8) \
    X(store_status, 0x11a6fe)
BZ_ROUTINE(wait, "wait", WAIT_LABELS) {
    BZ_ENTRY(WAIT_LABELS);
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l d1-d2/a0,-(a7) ; movea.l d0,a0 ; moveq #0,d0
    bz::open_frame(0, 0x0106);
    cpu.a[0] = cpu.d[0];
    cpu.d[0] = alu_logic<32>(0);
    BZ_TRAP0(wait_child, 0x04, after_wait);  // F$Wait
    BZ_LABEL(after_wait, 1);                 // bcs.w _os9err
    if (cc_cs()) return libc::to_os9err();
    BZ_LABEL(test_address, 2);  // move.l a0,d2 ; beq.w _sysret
    cpu.d[2] = alu_logic<32>(cpu.a[0]);
    if (cc_eq()) return libc::to_sysret();
    BZ_LABEL(store_status, 3);  // clr.w (a0)+ ; move.w d1,(a0) ; bra _sysret
    guest_ww(cpu.a[0], alu_logic<16>(0));
    cpu.a[0] += 2;
    guest_ww(cpu.a[0], alu_logic<16>(cpu.d[1]));
    return libc::to_sysret();
}

// chainc and the body the fork family shares: D0 = module name, D1 = parameter size,
// stacked parameter block, type, language, extra memory, priority and (chainc, os9forkc)
// the number of paths; D5 says which call and whether the paths are given (3 otherwise).
#define CHAINC_LABELS(X) X(start, 0x11a716) X(body, 0x11a754) X(given_paths, 0x11a772) X(priority, 0x11a776) \
    X(fork, 0x11a780) X(after_fork, 0x11a784) X(chain, 0x11a786) X(after_chain, 0x11a78a)
BZ_ROUTINE(chainc, "chainc", CHAINC_LABELS) {
    BZ_ENTRY(CHAINC_LABELS);
    // link a5,#0 ; movem.l d1-d2/a0,-(a7) ; movem.l d3-d5/a1,-(a7) ; moveq #3,d5 ; bra.s body
    BZ_LABEL(start, 5);
    bz::open_frame(0, 0x0106);
    bz::movem_push(0x0238);
    cpu.d[5] = alu_logic<32>(3);
    goto body;
    // move.l d1,d2 ; movea.l d0,a0 ; movea.l 8(a5),a1 ; move.w 18(a5),d0 ; swap d0 ; move.w 14(a5),d0 ;
    // move.l 20(a5),d1 ; moveq #3,d3 ; btst #1,d5 ; beq.s priority
    BZ_LABEL(body, 10);
    cpu.d[2] = alu_logic<32>(cpu.d[1]);
    cpu.a[0] = cpu.d[0];
    cpu.a[1] = guest_rl(cpu.a[5] + 8);
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[5] + 18)));
    cpu.d[0] = alu_logic<32>(cpu.d[0] >> 16 | cpu.d[0] << 16);
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[5] + 14)));
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[5] + 20));
    cpu.d[3] = alu_logic<32>(3);
    cpu.z = !(cpu.d[5] & 2);
    if (cc_eq()) goto priority;
    BZ_LABEL(given_paths, 1);  // move.l 28(a5),d3
    cpu.d[3] = alu_logic<32>(guest_rl(cpu.a[5] + 28));
    BZ_LABEL(priority, 3);  // move.l 24(a5),d4 ; btst #0,d5 ; bne.s chain
    cpu.d[4] = alu_logic<32>(guest_rl(cpu.a[5] + 24));
    cpu.z = !(cpu.d[5] & 1);
    if (cc_ne()) goto chain;
    BZ_TRAP0(fork, 0x03, after_fork);  // F$Fork
    BZ_LABEL(after_fork, 1);           // bra.s after_chain
    goto after_chain;
    BZ_TRAP0(chain, 0x05, after_chain);  // F$Chain
    BZ_LABEL(after_chain, 2);            // movem.l (a7)+,d3-d5/a1 ; bra _sysret
    bz::movem_pop(0x0238);
    return libc::to_sysret();
}

// chain, os9forkc and os9fork: the same frame and variant, then the shared body.
template <uint32_t variant> uint32_t fork_entry() {
    bz::open_frame(0, 0x0106);  // link a5,#0 ; movem.l d1-d2/a0,-(a7) ; movem.l d3-d5/a1,-(a7) ;
    bz::movem_push(0x0238);     // moveq #variant,d5 ; bra.s body (os9fork runs on into it)
    cpu.d[5] = alu_logic<32>(variant);
    return chainc(0x11a754);
}
#define CHAIN_LABELS(X) X(start, 0x11a726)
BZ_ROUTINE(chain, "chain", CHAIN_LABELS) {
    BZ_ENTRY(CHAIN_LABELS);
    BZ_LABEL(start, 5);
    return fork_entry<1>();
}
#define OS9FORKC_LABELS(X) X(start, 0x11a736)
BZ_ROUTINE(os9forkc, "os9forkc", OS9FORKC_LABELS) {
    BZ_ENTRY(OS9FORKC_LABELS);
    BZ_LABEL(start, 5);
    return fork_entry<2>();
}
#define OS9FORK_LABELS(X) X(start, 0x11a746)
BZ_ROUTINE(os9fork, "os9fork", OS9FORK_LABELS) {
    BZ_ENTRY(OS9FORK_LABELS);
    BZ_LABEL(start, 4);
    return fork_entry<0>();
}

BZ_SHARED_ROUTINE(_sigint, "_sigint", 0x11a792, libc::_sigint, libc::game_signals)
BZ_SHARED_ROUTINE(intercept_stub, "intercept_stub", 0x11a7ae, libc::intercept_stub, libc::game_signals)
BZ_SHARED_ROUTINE(sigmask, "sigmask", 0x11a83e, libc::sigmask, libc::game_signals)
}  // namespace game

namespace bumper {
BZ_SHARED_ROUTINE(_sigint, "_sigint", 0x0e2bc4, libc::_sigint, libc::bumper_signals)
BZ_SHARED_ROUTINE(intercept_stub, "intercept_stub", 0x0e2be0, libc::intercept_stub, libc::bumper_signals)
BZ_SHARED_ROUTINE(sigmask, "sigmask", 0x0e2bec, libc::sigmask, libc::bumper_signals)
}  // namespace bumper
