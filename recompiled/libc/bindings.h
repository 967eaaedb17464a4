// The OS-9 system-call bindings of the C library, its binding exits and the program's ends.
// The game module's bindings jump to three shared exits (`_sysret`, `_sysret0`, `_os9err`);
// the intro module's copies carry their exit inside each binding.
#pragma once
#include "recompiled/libc/libc.h"
#include "runtime/recomp_binding.h"

namespace game {
uint32_t _sysret(uint32_t pc);
uint32_t _os9err(uint32_t pc);
uint32_t _sysret0(uint32_t pc);
uint32_t read(uint32_t pc);
uint32_t _cmpnam(uint32_t pc);
uint32_t _prsnam(uint32_t pc);
}  // namespace game

namespace bumper {
uint32_t _tidyup_stub(uint32_t pc);
}  // namespace bumper

namespace libc {

inline constexpr uint32_t SYSRET_PC = 0x11a85e, OS9ERR_PC = 0x11a860, SYSRET0_PC = 0x11a868;
inline constexpr bz::binding_exits game_exits{game::_sysret, SYSRET_PC, game::_sysret0, SYSRET0_PC, game::_os9err,
                                              OS9ERR_PC};
// The intro module carries the same exits at its own pcs, but no binding enters them as a
// routine of their own: each binding runs them as part of its code.
uint32_t bumper_sysret(uint32_t pc);
uint32_t bumper_os9err(uint32_t pc);
uint32_t bumper_sysret0(uint32_t pc);
inline constexpr uint32_t BUMPER_SYSRET_PC = 0x0e2c0c, BUMPER_OS9ERR_PC = 0x0e2c0e, BUMPER_SYSRET0_PC = 0x0e2c16;
inline constexpr bz::binding_exits bumper_exits{bumper_sysret, BUMPER_SYSRET_PC, bumper_sysret0, BUMPER_SYSRET0_PC,
                                                bumper_os9err, BUMPER_OS9ERR_PC};
// The exits' common exit lies 14 bytes past the first.
inline constexpr uint32_t COMMON_EXIT = 0x0e;

// A row of the game module placed at the intro module's copy: every pc moved by the same
// distance, the intro's exits.
constexpr bz::binding_row intro_copy(bz::binding_row r, uint32_t start) {
    uint32_t d = start - r.start;
    r.start = start;
    if (r.mid_pc) r.mid_pc += d;
    if (r.trap_pc) r.trap_pc += d;
    if (r.join_pc) r.join_pc += d;
    r.exits = &bumper_exits;
    return r;
}

// OS-9 error numbers the bindings test.
inline constexpr uint16_t E_EOF = 211, E_CEF = 218;

// What the program's ends differ in: the game's `exit` closes every stream through
// `_tidyup`, the intro's calls an empty routine in its place.
struct game_sys : game_lib {
    static constexpr const bz::binding_exits* exits = &game_exits;
    static constexpr uint32_t dumprof_pc = 0x11a89c;
    static constexpr uint32_t tidyup_pc = 0x118cee;
    static uint32_t tidyup(uint32_t pc) { return guest_call(pc); }  // through the index
};
struct bumper_sys : bumper_lib {
    static constexpr const bz::binding_exits* exits = &bumper_exits;
    static constexpr uint32_t dumprof_pc = 0x0e2c4a;
    static constexpr uint32_t tidyup_pc = 0x0e2c4c;
    static uint32_t tidyup(uint32_t pc) { return bumper::_tidyup_stub(pc); }
};

// The common exit of the binding frame: MOVEM.L -12(A5),D1-D2/A0 ; UNLK A5 ; RTS.
inline uint32_t frame_return() {
    bz::movem_load(cpu.a[5] - 12, bz::frame_saves);
    bz::unlk(5);
    return guest_pop32();
}

// read's tail, which readln shares: the count transferred, then the exit that keeps D0.
inline uint32_t read_count(const bz::binding_exits& x) {
    cpu.d[0] = alu_logic<32>(cpu.d[1]);
    return x.ok(x.ok_pc);
}
// The failed read: 211 is the end of the file and returns 0 with errno untouched (the
// compare leaves C clear); any other error, at the block not_eof_pc, fails.
inline uint32_t read_failed(const bz::binding_exits& x, uint32_t not_eof_pc) {
    alu_cmp<16>(cpu.d[1], E_EOF);
    if (cc_eq()) return x.ok0(x.ok0_pc);
    bz::enter_block(not_eof_pc, 1);  // bra.w _os9err
    return x.err(x.err_pc);
}

}  // namespace libc
