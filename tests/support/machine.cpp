/*
 * Runs guest routines for tests on the single global cpu, so the helpers share one machine and
 * fresh_machine objects must not overlap. Constructing one resets that state, after which the poke
 * functions place input in guest memory, call_c runs a routine to its return, and capture_state
 * reduces the outcome to a comparable value.
 */
#include "tests/support/machine.h"

#include <cstdio>

#include "app/machine.h"
#include "cdi/device_hooks.h"
#include "os9/os9.h"
#include "runtime/dispatch.h"
#include "runtime/hooks.h"
#include "runtime/interp.h"
#include "runtime/log.h"
#include "runtime/options.h"
#include "runtime/run_state.h"

namespace bztest {

static long services;

static void throw_fatal(const char* msg) { throw fatal_stop(msg); }

void draw_every_field() {
    device_front.field_shown = [] { return 1; };
}

fresh_machine::fresh_machine(unsigned module_mask) {
    machine_reset();
    cpu.a[7] = STACK_TOP;
    cpu.deadline = INT64_MAX;
    bz::yield_every_backward_branch = false;
    build_dispatch_index_for(module_mask);
    fatal_hook = throw_fatal;
    services = 0;
}

fresh_machine::~fresh_machine() {
    fatal_hook = nullptr;
    bz::yield_every_backward_branch = false;
}

long service_count() { return services; }

uint32_t call_c(uint32_t pc, std::initializer_list<uint32_t> args, long max_steps) {
    std::vector<uint32_t> a(args);
    if (a.size() > 0) cpu.d[0] = a[0];
    if (a.size() > 1) cpu.d[1] = a[1];
    // Pushed last to first, so the third argument lies just above the return address: for {1, 2,
    // 3, 4}, 4 goes first, then 3, and the routine finds 3 at A7+4 and 4 at A7+8.
    for (size_t i = a.size(); i > 2; i--) guest_push32(a[i - 1]);
    guest_push32(SENTINEL_PC);
    cpu.pc = pc;
    run_depth++;
    for (long step = 0; cpu.pc != SENTINEL_PC; step++) {
        // The budget counts passes of this loop, not guest instructions.
        if (step >= max_steps) {
            run_depth--;
            throw std::runtime_error("call_c: routine did not return");
        }
        if (interpret_all || !in_recompiled_range(cpu.pc)) {
            // The interpreter must stop at the sentinel, which holds no code.
            cpu.pc = interpret_until(cpu.pc, SENTINEL_PC);
            // The flag is cleared before the service call, so an event raised during it stays
            // pending for a later step.
            if (cpu.event_pending) {
                cpu.event_pending = 0;
                core_hooks.service();
            }
        } else {
            run_guest_step(false);
        }
        // A step that did not return to the sentinel went back to the run loop: a yield.
        if (cpu.pc != SENTINEL_PC) services++;
    }
    run_depth--;
    // Returning pops only the sentinel, so the caller drops the rest: 8 bytes for four arguments.
    if (a.size() > 2) cpu.a[7] += uint32_t(4 * (a.size() - 2));
    return cpu.d[0];
}

machine_state capture_state() {
    machine_state s{};
    for (int i = 0; i < 8; i++) { s.d[i] = cpu.d[i]; s.a[i] = cpu.a[i]; }
    s.x = cpu.x; s.n = cpu.n; s.z = cpu.z; s.v = cpu.v; s.c = cpu.c;
    s.counter = cpu.counter;
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < GUEST_RAM_SIZE; i += 8) {
        uint64_t w;
        std::memcpy(&w, cpu.mem + i, 8);
        // Every OS-9 service refreshes the tick count at 0x1054, so a run that goes back
        // to the run loop more often differs there and nowhere else.
        if (i == 0x1050) w &= 0x00000000FFFFFFFFull;
        // The multiplier is odd, so each step is reversible and memories differing in a single
        // unmasked 8-byte word always hash differently.
        h = (h ^ w) * 1099511628211ull;
    }
    s.ram_hash = h;
    return s;
}

std::string describe(const machine_state& s) {
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "d=%08x %08x %08x %08x %08x %08x %08x %08x a=%08x %08x %08x %08x %08x %08x %08x %08x "
                  "xnzvc=%d%d%d%d%d counter=%lld ram=%016llx",
                  s.d[0], s.d[1], s.d[2], s.d[3], s.d[4], s.d[5], s.d[6], s.d[7], s.a[0], s.a[1], s.a[2], s.a[3],
                  s.a[4], s.a[5], s.a[6], s.a[7], s.x, s.n, s.z, s.v, s.c, (long long)s.counter,
                  (unsigned long long)s.ram_hash);
    return buf;
}

void poke(uint32_t addr, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) guest_wb(addr++, b);
}
void poke_words(uint32_t addr, std::initializer_list<uint16_t> words) {
    for (uint16_t w : words) { guest_ww(addr, w); addr += 2; }
}
void poke_string(uint32_t addr, const std::string& s) {
    for (char ch : s) guest_wb(addr++, uint8_t(ch));
    // The terminator makes "abc" occupy four bytes.
    guest_wb(addr, 0);
}

}  // namespace bztest
