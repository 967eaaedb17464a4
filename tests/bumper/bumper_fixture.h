// A machine for the intro's routines: the program modules' index (the intro's library
// copies run for real), A6 at the intro's statics with stack limits that pass, the kernel
// and devices, and a system-call hook that records traps and answers the ones a test
// scripts (the others reach the kernel).
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "tests/libc/libc_fixture.h"
#include "tests/support/machine.h"
#include "tests/support/temp_dir.h"

namespace bumpertest {

constexpr uint32_t STATICS = 0x0f0000;  // A6 = STATICS + 0x8000
constexpr uint32_t ERRNO = STATICS + 0x000c;
constexpr uint32_t GAME_ERRNO = 0x200000 + 0x000c;
constexpr uint32_t STACK_LIMIT = 0x380000;

// Values the registers hold on entry, to see that routines keep them.
constexpr uint32_t KEEP[16] = {0xd0d0d0d0, 0xd1d1d1d1, 0xd2d2d2d2, 0xd3d3d3d3, 0xd4d4d4d4, 0xd5d5d5d5,
                               0xd6d6d6d6, 0xd7d7d7d7, 0xa0a0a0a0, 0xa1a1a1a1, 0xa2a2a2a2, 0xa3a3a3a3,
                               0xa4a4a4a4, 0xa5a5a5a5, 0,          0};

// One trap the hook saw.
struct trap_seen {
    uint16_t code;
    uint32_t d[8], a[8];
};
struct hook_state {
    std::vector<trap_seen> traps;
    // Answers a trap (returns the pc to continue at) or declines (nullopt: the kernel runs).
    std::function<std::optional<uint32_t>(uint16_t code, uint32_t pc_after)> script;
};
hook_state& hooks();

// A fresh kernel and devices, the index, A6, the stack statics, marked registers.
void prepare();
// D2-D7 and A0-A6 as prepare left them, but for the registers in scratch (bit 0 = D0,
// bit 8 = A0).
void expect_kept(unsigned scratch_mask = 0x0003);

// Runs body straight and yielding at every backward branch (setup after prepare); both
// runs must see the same and end in the same state. Returns the yields.
template <class Setup, class Body> long both_ways(Setup setup, Body body) {
    std::vector<uint64_t> seen[2];
    int run = 0;
    bztest::yield_runs r = bztest::run_both_ways(
        [&] {
            prepare();
            setup();
        },
        [&] {
            body(seen[run]);
            run++;
        });
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(r.straight, r.yielding) << bztest::describe(r.straight) << "\n" << bztest::describe(r.yielding);
    return r.yields;
}
template <class Body> long both_ways(Body body) {
    return both_ways([] {}, body);
}

// Random cases: the library tests' generator, and a number below n.
struct rng : libctest::rng {
    uint32_t below(uint32_t n) { return next() % n; }
};

}  // namespace bumpertest
