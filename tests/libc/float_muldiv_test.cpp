// Double multiplication, division, comparison and negation: the cases of the package's
// number model, random operands against host IEEE arithmetic, and the range errors.
#include "tests/libc/float_fixture.h"

namespace {
using namespace fptest;
using bztest::call_c;

constexpr uint64_t ONE = 0x3ff0000000000000ull, TWO = 0x4000000000000000ull, NEG_ZERO = 0x8000000000000000ull;

struct binary_case {
    uint64_t a, b, want;
};

void run_binary_cases(uint32_t pc, const std::vector<binary_case>& cases) {
    both_ways(GAME, [&](std::vector<uint64_t>& seen) {
        for (const binary_case& c : cases) {
            SCOPED_TRACE(::testing::Message() << std::hex << c.a << " op " << c.b);
            uint64_t got = call_d(pc, c.a, c.b);
            EXPECT_EQ(got, c.want) << std::hex << got;
            expect_result_flags(hi(got));
            EXPECT_EQ(d23(), c.b);
            expect_kept(GAME, 1u << 2 | 1u << 3);
            seen.push_back(got);
        }
    });
}

TEST(DoubleMultiply, Cases) {
    run_binary_cases(DMUL, {
        {0x3ff8000000000000, 0x4004000000000000, 0x400e000000000000},  // 1.5 x 2.5
        // The tie is decided on the guard long: the 2^-104 below it does not count.
        {0x3ff0000000000001, 0x3ff8000000000001, 0x3ff8000000000002},
        {TWO, 0x7fefffffffffffff, 0x7fffffffffffffff},                 // biased exponent 2047, no trap
        {0x3ff8000000000000, 0x7ff0000000000000, 0x7ff8000000000000},  // an infinity is a number
        {0x0018000000000000, 0x3fe8000000000000, 0},                   // exponent sum 0 before normalising
        {0xbff0000000000000, 0, 0},                                    // -1.0 x 0 is +0
        {0x0000ffff00000000, TWO, 0},                                  // zero by the top word
        {NEG_ZERO, TWO, 0x8010000000000000},                           // -0 is -2^-1023
        {0xc008000000000000, 0x3fe0000000000000, 0xbff8000000000000},  // -3 x 0.5 (a power of two)
        {0x3fe0000000000000, 0xc008000000000000, 0xbff8000000000000},
    });
}

TEST(DoubleDivide, Cases) {
    run_binary_cases(DDIV, {
        {ONE, 0x4008000000000000, 0x3fd5555555555555},                 // 1 / 3
        {0x4008000000000000, 0xbff8000000000000, 0xc000000000000000},  // 3 / -1.5
        {0, ONE, 0},
        {NEG_ZERO, ONE, 0},                                            // -0 / 1 is +0 (top word)
        {ONE, NEG_ZERO, 0xffe0000000000000},                           // 1 / -2^-1023
        {NEG_ZERO, NEG_ZERO, ONE},
        {0x7fe0000000000000, 0x3fe8000000000000, 0x7fe5555555555555},  // 2^1023 / 0.75
        {0x0020000000000000, 0x4008000000000000, 0x0005555555555555},  // exponent field 0, no underflow
        // The developed quotient bits read as an exact tie, which goes to even.
        {0x3ff7c19342adcbd2, 0x3ff6711de32de445, 0x3ff0efe112c9ab98},
        {0x3ff0000000000001, 0x3ff0000000000001, ONE},
        {0x0010000000000000, 0x7fe0000000000000, 0},                   // underflow gives +0
    });
}

// Random operands whose results stay in the normal range agree with the host's IEEE
// arithmetic bit for bit, with N and Z of the result and D2-D7 and A0 kept.
TEST(DoubleMultiplyAndDivide, RandomOperandsAgreeWithTheHost) {
    rng r{0xd1b54a32d192ed03ull};
    std::vector<std::pair<uint64_t, uint64_t>> ops;
    for (int i = 0; i < (sanitized() ? 150 : 800); i++) ops.push_back({random_double(r, 600, 1400), random_double(r, 600, 1400)});
    long yields = both_ways(GAME, [&](std::vector<uint64_t>& seen) {
        for (auto [a, b] : ops) {
            uint64_t p = call_d(DMUL, a, b);
            ASSERT_EQ(p, bits(value(a) * value(b))) << std::hex << a << " x " << b;
            expect_result_flags(hi(p));
            EXPECT_EQ(d23(), b);
            expect_kept(GAME, 1u << 2 | 1u << 3);
            uint64_t q = call_d(DDIV, a, b);
            ASSERT_EQ(q, bits(value(a) / value(b))) << std::hex << a << " / " << b;
            expect_result_flags(hi(q));
            EXPECT_EQ(d23(), b);
            expect_kept(GAME, 1u << 2 | 1u << 3);
            seen.push_back(p);
            seen.push_back(q);
        }
    });
    EXPECT_GT(yields, 64);  // the quotient loop left and re-entered at its labels
}

TEST(DoubleMultiplyAndDivide, RangeErrorsEndInTrapv) {
    struct trap_case {
        uint32_t pc;
        uint64_t a, b;
        uint32_t trapv_pc;
        const char* name;
    } cases[] = {
        {DMUL, 0x7fe8000000000000, 0x4008000000000000, 0x11b460, "_T$DMul"},  // 2047 reaches 2048
        {DMUL, 0x7fe0000000000000, 0x7fe0000000000000, 0x11b460, "_T$DMul"},
        {DMUL, 0xffe0000000000000, 0x4010000000000000, 0x11b460, "_T$DMul"},
        {DDIV, ONE, 0, 0x11b618, "_T$DDiv"},                                       // division by zero
        {DDIV, 0xbff0000000000000, 0x0000ffff00000000, 0x11b618, "_T$DDiv"},
        {DDIV, 0x7fe0000000000000, 0x3fe0000000000000, 0x11b618, "_T$DDiv"},       // 2^1023 / 0.5
        {DDIV, 0x7fe0000000000000, 0x0010000000000000, 0x11b618, "_T$DDiv"},       // before the division
    };
    for (const trap_case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.a << " " << c.b);
        expect_fatal(trapv_report(c.trapv_pc, c.name), [&] { call_d(c.pc, c.a, c.b); });
    }
}

TEST(DoubleCompare, OrdersTheBitPatterns) {
    struct cmp_case {
        uint64_t a, b;
        uint64_t ccr;
    } cases[] = {
        {ONE, TWO, 0x08}, {TWO, ONE, 0}, {0x3ff8000000000000, 0x3ff8000000000000, 0x04},
        {0xc000000000000000, 0xbff0000000000000, 0x08}, {0xbff0000000000000, 0xc000000000000000, 0},
        {0x3ff0000000000001, ONE, 0}, {ONE, 0x3ff0000000000001, 0x08}, {NEG_ZERO, 0, 0x08}, {0, NEG_ZERO, 0},
        {0xbff0000000000001, 0xbff0000000000001, 0x04}, {0xbff0000000000001, 0xbff0000000000000, 0x08},
        {0xbff0000000000000, 0x3ff0000000000000, 0x08}, {0x7ff8000000000000, 0x7ff0000000000000, 0},
    };
    rng r{0x243f6a8885a308d3ull};
    std::vector<cmp_case> all(std::begin(cases), std::end(cases));
    for (int i = 0; i < 300; i++) {
        uint64_t a = random_double(r, 1, 2046), b = i % 3 ? random_double(r, 1, 2046) : a ^ (r.next() & 3);
        all.push_back({a, b, uint64_t(value(a) < value(b) ? 0x08 : value(a) == value(b) ? 0x04 : 0)});
    }
    both_ways(GAME, [&](std::vector<uint64_t>& seen) {
        for (const cmp_case& c : all) {
            SCOPED_TRACE(::testing::Message() << std::hex << c.a << " vs " << c.b);
            cpu.x = 1;
            call_d(DCMP, c.a, c.b);
            EXPECT_EQ(flags(), c.ccr);
            EXPECT_EQ(d01(), c.a);
            EXPECT_EQ(d23(), c.b);
            expect_kept(GAME, 1u << 2 | 1u << 3);
            seen.push_back(flags());
        }
    });
}

TEST(DoubleNegate, TogglesTheSignOfNonZeroHighLongs) {
    struct neg_case {
        uint64_t a, want;
    } cases[] = {
        {0x3ff8000000000000, 0xbff8000000000000}, {0xc000000000000000, 0x4000000000000000},
        {0, 0}, {NEG_ZERO, 0}, {0x0000000000000007, 0x0000000000000007},
    };
    both_ways(GAME, [&](std::vector<uint64_t>& seen) {
        for (const neg_case& c : cases) {
            cpu.x = 1;
            uint64_t got = call_d(DNEG, c.a);
            EXPECT_EQ(got, c.want) << std::hex << c.a;
            EXPECT_EQ(flags(), uint64_t(0x10 | (hi(got) >> 31) << 3 | (hi(got) == 0) << 2));
            expect_kept(GAME);
            seen.push_back(got);
        }
    });
}

}  // namespace
