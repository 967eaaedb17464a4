// The module-directory count over system globals that _getsys answers from.
#include <gtest/gtest.h>

#include "tests/game/screens_fixture.h"

namespace {

using namespace screenstest;
using bztest::call_c;

constexpr uint32_t COUNT = 0x10f152;

// The count is (end - p) / 16, where p starts at start, steps by 16 before each test and stops on
// a zero first long. With an open entry at 0x1330, p passes 0x1310 and 0x1320 (two branches back)
// and stops, giving (0x1340 - 0x1330) / 16 = 1. Division truncates toward zero, so -24 bytes give
// -1 and -1 byte gives 0.
struct count_case {
    const char* what;
    uint32_t start, end;
    std::vector<uint32_t> open;  // entries whose first long is 0; the others hold 1
    uint32_t result;
    long back_branches;  // taken branches back to the loop head
};

struct count_test : screens_test {};

TEST_F(count_test, counts_from_the_first_open_entry_after_the_start) {
    const count_case cases[] = {
        {"the kernel's empty directory", 0x1300, 0x1300, {}, 0, 0},
        {"no open entry", 0x1300, 0x1340, {}, 0, 4},
        {"an open second entry", 0x1300, 0x1340, {0x1310}, 3, 0},
        {"the start entry is never tested", 0x1300, 0x1340, {0x1300}, 0, 4},
        {"an open last entry", 0x1300, 0x1340, {0x1330}, 1, 2},
        {"a start above the end", 0x1340, 0x1300, {}, uint32_t(-4), 0},
        {"a start 15 bytes below the end", 0x1301, 0x1310, {}, 0, 1},
        {"a start above the end by 24 bytes", 0x1318, 0x1300, {}, uint32_t(-1), 0},
    };
    for (const count_case& c : cases) {
        SCOPED_TRACE(c.what);
        long yields = gametest::both_ways(
            [&] {
                // This resets the whole record, so the getsys answers have to be set after it.
                use_stand_ins();
                rec().getsys = {{0x3c, c.start}, {0x40, c.end}};
                // The fill runs past the highest end, 0x1340, so a step that lands on the end
                // itself still reads a non-zero long.
                for (uint32_t a = 0x1300; a < 0x1360; a += 16) guest_wl(a, 1);
                for (uint32_t a : c.open) guest_wl(a, 0);
            },
            [&](std::vector<uint64_t>& seen) {
                uint32_t d0 = call_c(COUNT);
                EXPECT_EQ(d0, c.result);
                auto calls = w().calls;
                ASSERT_EQ(calls.size(), 2u);
                // The start is asked for before the end.
                EXPECT_EQ(calls[0].d0, 0x3cu);
                EXPECT_EQ(calls[1].d0, 0x40u);
                EXPECT_EQ(calls[0].d1, 4u);
                gametest::expect_kept(0x0001);
                seen.push_back(d0);
            });
        // The yields reported by both_ways stand for the loop's taken back branches, so a wrong
        // number of passes fails even when the count is right.
        EXPECT_EQ(yields, c.back_branches);
    }
}

TEST_F(count_test, a_failing_getsys_gives_minus_1) {
    for (int fail_first : {1, 0}) {
        SCOPED_TRACE(fail_first);
        gametest::both_ways(
            [&] {
                use_stand_ins();
                if (fail_first)
                    rec().getsys = {{0x40, 0x1300}};
                else
                    rec().getsys = {{0x3c, 0x1300}};
            },
            [&](std::vector<uint64_t>& seen) {
                uint32_t d0 = call_c(COUNT);
                EXPECT_EQ(d0, 0xffffffffu);
                // A failed first call prevents the second.
                EXPECT_EQ(w().calls.size(), fail_first ? 1u : 2u);
                gametest::expect_kept(0x0001);
                seen.push_back(d0);
            });
    }
}

}  // namespace
