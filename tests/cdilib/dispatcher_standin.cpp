/*
 * Sends a system call to the real dispatcher or, while an answer is scripted, records the
 * registers it arrived with and plays that answer back.
 */
#include "os9/os9.h"
#include "runtime/alu.h"
#include "tests/cdilib/cdilib_fixture.h"

namespace cditest {

uint32_t standin_syscall(uint16_t code, uint32_t pc_after) {
    if (!scripted) return os9_dispatch(code, pc_after);
    trap_seen t{code, pc_after, {}, {}};
    for (int i = 0; i < 8; i++) {
        t.d[i] = cpu.d[i];
        t.a[i] = cpu.a[i];
    }
    traps.push_back(t);
    const answer& a = *scripted;
    // A failing answer returns here, so its d0, d2, a0 and redirect are ignored.
    if (a.fail) {
        set_word(cpu.d[1], a.error);
        cpu.c = 1;
        return pc_after;
    }
    if (a.d0) cpu.d[0] = *a.d0;
    if (a.d1) cpu.d[1] = *a.d1;
    if (a.d2) cpu.d[2] = *a.d2;
    if (a.a0) cpu.a[0] = *a.a0;
    cpu.c = 0;
    return a.redirect ? *a.redirect : pc_after;
}

void prepare(const libctest::module_pcs& m) {
    libctest::prepare(m);
    core_hooks.syscall = standin_syscall;
}

}  // namespace cditest
