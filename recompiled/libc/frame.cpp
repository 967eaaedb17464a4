// The binding exits and the program's ends. A binding jumps to an exit with its frame in
// place (LINK A5,#0 ; MOVEM.L D1-D2/A0,-(A7)); the exit restores those three registers,
// unlinks and returns to the binding's caller.
#include "recompiled/libc/bindings.h"

namespace libc {

// The two ends of the exits, after the block that enters them: errno := D1 and -1, or 0;
// then the common exit.
inline uint32_t failure_end(uint32_t sysret_pc) {
    guest_wl(bz::static_addr(game_lib::errno_static), alu_logic<32>(cpu.d[1]));
    cpu.d[0] = alu_logic<32>(0xFFFFFFFFu);
    bz::enter_block(sysret_pc + COMMON_EXIT, 3);  // movem.l -12(a5),d1-d2/a0 ; unlk a5 ; rts
    return frame_return();
}
inline uint32_t zero_end(uint32_t sysret_pc) {
    cpu.d[0] = alu_logic<32>(0);
    bz::enter_block(sysret_pc + COMMON_EXIT, 3);
    return frame_return();
}

}  // namespace libc

namespace game {

// _sysret: C clear returns D0 and the flags as the binding left them; C set runs on into
// _os9err.
#define SYSRET_LABELS(X) X(start, 0x11a85e) X(common_exit, 0x11a86c)
BZ_ROUTINE(_sysret, "_sysret", SYSRET_LABELS) {
    BZ_ENTRY(SYSRET_LABELS);
    BZ_LABEL(start, 1);  // bcc.s common_exit
    if (cc_cc()) goto common_exit;
    BZ_FALL_INTO(libc::OS9ERR_PC);
    BZ_LABEL(common_exit, 3);  // movem.l -12(a5),d1-d2/a0 ; unlk a5 ; rts
    return libc::frame_return();
}

// _os9err: errno := D1, all 32 bits; the result is -1.
#define OS9ERR_LABELS(X) X(start, 0x11a860)
BZ_ROUTINE(_os9err, "_os9err", OS9ERR_LABELS) {
    BZ_ENTRY(OS9ERR_LABELS);
    BZ_LABEL(start, 3);  // move.l d1,errno(a6) ; moveq #-1,d0 ; bra.s common_exit
    return libc::failure_end(libc::SYSRET_PC);
}

// _sysret0: C set goes back to _os9err; otherwise the result is 0.
#define SYSRET0_LABELS(X) X(start, 0x11a868) X(zero, 0x11a86a)
BZ_ROUTINE(_sysret0, "_sysret0", SYSRET0_LABELS) {
    BZ_ENTRY(SYSRET0_LABELS);
    BZ_LABEL(start, 1);  // bcs.s _os9err
    if (cc_cs()) {
        if (bz::yield_due()) return libc::OS9ERR_PC;
        return _os9err(libc::OS9ERR_PC);
    }
    BZ_LABEL(zero, 1);  // moveq #0,d0
    return libc::zero_end(libc::SYSRET_PC);
}

// abort: an illegal instruction ends the run.
#define ABORT_LABELS(X) X(start, 0x11a886)
BZ_ROUTINE(abort, "abort", ABORT_LABELS) {
    BZ_ENTRY(ABORT_LABELS);
    BZ_LABEL(start, 2);  // link a5,#0 ; illegal
    bz::link(5, 0);
    BZ_ILLEGAL(0x11a88a);
}

}  // namespace game

namespace libc {

// The intro's exits, run inside its bindings.
uint32_t bumper_sysret(uint32_t) {
    bz::enter_block(BUMPER_SYSRET_PC, 1);  // bcc.s common exit
    if (cc_cs()) return bumper_os9err(BUMPER_OS9ERR_PC);
    bz::enter_block(BUMPER_SYSRET_PC + COMMON_EXIT, 3);
    return frame_return();
}
uint32_t bumper_os9err(uint32_t) {
    bz::enter_block(BUMPER_OS9ERR_PC, 3);
    return failure_end(BUMPER_SYSRET_PC);
}
// The branch back to the failure exit is part of the binding that runs it, so it has no
// label to stop at; no intro binding comes here with C set.
uint32_t bumper_sysret0(uint32_t) {
    bz::enter_block(BUMPER_SYSRET0_PC, 1);  // bcs.s _os9err
    if (cc_cs()) return bumper_os9err(BUMPER_OS9ERR_PC);
    bz::enter_block(BUMPER_SYSRET0_PC + 2, 1);  // moveq #0,d0
    return zero_end(BUMPER_SYSRET_PC);
}

// exit: the status goes to D1, where F$Exit takes it; _dumprof (its one RTS run here) and
// the module's stream clean-up come first. The frame is never unlinked.
#define EXIT_LABELS(X) X(start, 0x00) X(tidy, 0x0a) X(to_trap, 0x0e) X(exit_trap, 0x18)
BZ_SHARED_BODY(exit, EXIT_LABELS) {
    BZ_ENTRY(EXIT_LABELS);
    BZ_LABEL(start, 3);  // link a5,#0 ; move.l d0,d1 ; bsr.w _dumprof
    bz::link(5, 0);
    cpu.d[1] = alu_logic<32>(cpu.d[0]);
    guest_push32(tidy_pc);
    bz::enter_block(L::dumprof_pc, 1);  // rts
    if (uint32_t r = guest_pop32(); r != tidy_pc) return r;
    BZ_LABEL(tidy, 1);  // bsr.w _tidyup (the intro: its empty stand-in)
    BZ_CALL(L::tidyup, L::tidyup_pc, to_trap);
    BZ_LABEL(to_trap, 1);  // bra.s exit_trap
    goto exit_trap;
    BZ_TRAP0_LAST(exit_trap, 0x06);  // F$Exit: does not come back
}

// _exit: F$Exit with the status at once, through exit's trap site.
#define EXIT_NOW_LABELS(X) X(start, 0x00)
BZ_SHARED_BODY(exit_now, EXIT_NOW_LABELS) {
    BZ_ENTRY(EXIT_NOW_LABELS);
    BZ_LABEL(start, 1);  // move.l d0,d1
    cpu.d[1] = alu_logic<32>(cpu.d[0]);
    return bz::trap0(start_pc + 2, 0x06);  // exit's trap site, run here
}

// _utinit: no user trap handler; C set, everything else kept.
#define UTINIT_LABELS(X) X(start, 0x00)
BZ_SHARED_BODY(utinit, UTINIT_LABELS) {
    BZ_ENTRY(UTINIT_LABELS);
    BZ_LABEL(start, 2);  // ori #1,ccr ; rts
    cpu.c = 1;
    BZ_RTS();
}

// _dumprof, and the intro's empty routine in the place of _tidyup.
#define RTS_ONLY_LABELS(X) X(start, 0x00)
BZ_SHARED_BODY(rts_only, RTS_ONLY_LABELS) {
    BZ_ENTRY(RTS_ONLY_LABELS);
    BZ_LABEL(start, 1);  // rts
    BZ_RTS();
}

}  // namespace libc

namespace game {
BZ_SHARED_ROUTINE(exit, "exit", 0x11a876, libc::exit, libc::game_sys)
BZ_SHARED_ROUTINE(_exit, "_exit", 0x11a88c, libc::exit_now, libc::game_sys)
BZ_SHARED_ROUTINE(_utinit, "_utinit", 0x11a896, libc::utinit, libc::game_sys)
BZ_SHARED_ROUTINE(_dumprof, "_dumprof", 0x11a89c, libc::rts_only, libc::game_sys)
}  // namespace game

namespace bumper {
BZ_SHARED_ROUTINE(exit, "exit", 0x0e2c24, libc::exit, libc::bumper_sys)
BZ_SHARED_ROUTINE(_exit, "_exit", 0x0e2c3a, libc::exit_now, libc::bumper_sys)
BZ_SHARED_ROUTINE(_utinit, "_utinit", 0x0e2c44, libc::utinit, libc::bumper_sys)
BZ_SHARED_ROUTINE(_dumprof, "_dumprof", 0x0e2c4a, libc::rts_only, libc::bumper_sys)
BZ_SHARED_ROUTINE(_tidyup_stub, "_tidyup_stub", 0x0e2c4c, libc::rts_only, libc::bumper_sys)
}  // namespace bumper
