// The game's random generator against its rotate-and-toggle formula.
#include <gtest/gtest.h>

#include "runtime/dispatch.h"
#include "tests/support/machine.h"

namespace {

constexpr uint32_t RND = 0x11464c, STATE = 0x300000;

// Rotates left by one; if the bit that came round was set, bits 5 and 17 are toggled. 0x80000000
// rotates to 1 and becomes 0x00020021. Zero stays zero for good.
uint32_t step(uint32_t x) {
    uint32_t t = x >> 31;
    x = x << 1 | t;
    return t ? x ^ 0x00020020 : x;
}

TEST(RandomGenerator, FollowsTheFormulaAndCountsItsInstructions) {
    struct {
        uint32_t seed;
        std::vector<uint32_t> want;
    } cases[] = {
        {0, {0, 0, 0}},
        {1, {2, 4, 8}},
        {0x80000000, {0x00020021, 0x00040042}},
        {0xffffffff, {0xfffdffdf}},
        {0x12345678, {step(0x12345678), step(step(0x12345678))}},
    };
    bztest::fresh_machine m;
    build_dispatch_index_for(PROGRAM_MODULES);
    for (auto& c : cases) {
        guest_wl(STATE, c.seed);
        for (uint32_t w : c.want) {
            // Read before the call, which overwrites it: the top bit of the old state decides
            // between 8 instructions, with the toggle, and 6 without.
            uint32_t old = guest_rl(STATE);
            cpu.d[1] = 0xd1d1d1d1;
            int64_t before = cpu.counter;
            EXPECT_EQ(bztest::call_c(RND, {STATE}), w) << std::hex << old;
            EXPECT_EQ(guest_rl(STATE), w);
            EXPECT_EQ(cpu.a[0], STATE);
            EXPECT_EQ(cpu.d[1], 0xd1d1d1d1u);
            EXPECT_EQ(cpu.counter - before, old >> 31 ? 8 : 6);
            // The flags must describe the returned value, with overflow and carry clear.
            EXPECT_EQ(cpu.n, w >> 31);
            EXPECT_EQ(cpu.z, w == 0);
            EXPECT_EQ(cpu.v | cpu.c, 0);
        }
    }
}

TEST(RandomGenerator, LongRunAgreesStraightAndYielding) {
    bztest::yield_runs r = bztest::run_both_ways(
        [] {
            build_dispatch_index_for(PROGRAM_MODULES);
            guest_wl(STATE, 0x0badcafe);
        },
        [] {
            // Set inside the body so that the straight and the yielding run both start from the
            // seed stored by the setup.
            uint32_t x = 0x0badcafe;
            for (int i = 0; i < 1000; i++) {
                x = step(x);
                ASSERT_EQ(bztest::call_c(RND, {STATE}), x);
            }
        });
    EXPECT_EQ(r.straight, r.yielding);
}

}  // namespace
