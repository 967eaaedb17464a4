// Test support: a fresh guest machine, fatal errors as exceptions, C-convention calls
// through the real run loop, and the "yield at every backward branch" comparison.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/cpu.h"

namespace bztest {

// Thrown by fatal_error while a fresh_machine is alive.
struct fatal_stop : std::runtime_error {
    using std::runtime_error::runtime_error;
};

constexpr uint32_t STACK_TOP = 0x3ffff0;
// The return address that ends a call_c; never executed.
constexpr uint32_t SENTINEL_PC = 0x00fff000;

// Zeroed memory and registers, A7 = STACK_TOP, a far deadline, settings at their defaults,
// an index of the routines of the given modules (module_test by default), fatal errors
// thrown as fatal_stop. The destructor restores the default fatal path.
struct fresh_machine {
    explicit fresh_machine(unsigned module_mask = 1u << 2);
    ~fresh_machine();
};

// Calls the routine at pc with the guest C convention (first argument in D0, second in
// D1, the rest on the stack), runs the real run loop until it returns to the sentinel,
// removes the stacked arguments and returns D0. Throws when max_steps run out.
uint32_t call_c(uint32_t pc, std::initializer_list<uint32_t> args = {}, long max_steps = 10'000'000);

// Registers, flags, counter and a hash of guest memory, for comparing two runs.
struct machine_state {
    uint32_t d[8], a[8];
    uint8_t x, n, z, v, c;
    int64_t counter;
    uint64_t ram_hash;
    bool operator==(const machine_state&) const = default;
};
machine_state capture_state();
std::string describe(const machine_state& s);

// Runs body twice on a fresh machine built by setup, once straight and once yielding at
// every backward branch, and returns both end states (the caller compares them).
struct yield_runs {
    machine_state straight, yielding;
    long yields;  // how many times the yielding run went back to the run loop
};
template <class Setup, class Body> yield_runs run_both_ways(Setup setup, Body body);

// For tests that read frame_buffer after video fields: every field is drawn, whatever the
// front end would show (a headless run draws only the fields it dumps).
void draw_every_field();

// Counts run-loop services (event-pending stops) since the machine was made.
long service_count();

// Writes bytes into guest memory.
void poke(uint32_t addr, std::initializer_list<uint8_t> bytes);
void poke_words(uint32_t addr, std::initializer_list<uint16_t> words);
void poke_string(uint32_t addr, const std::string& s);

}  // namespace bztest

namespace bz { extern bool yield_every_backward_branch; }

template <class Setup, class Body> bztest::yield_runs bztest::run_both_ways(Setup setup, Body body) {
    yield_runs r{};
    {
        fresh_machine m;
        setup();
        body();
        r.straight = capture_state();
    }
    {
        fresh_machine m;
        setup();
        long before = service_count();
        bz::yield_every_backward_branch = true;
        try {
            body();
        } catch (...) {
            bz::yield_every_backward_branch = false;
            throw;
        }
        bz::yield_every_backward_branch = false;
        r.yields = service_count() - before;
        r.yielding = capture_state();
    }
    return r;
}
