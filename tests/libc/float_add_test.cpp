// Double addition, subtraction, increment and decrement: the package's cases, random
// operands against host IEEE arithmetic, and the range errors.
#include "tests/libc/float_fixture.h"

namespace {
using namespace fptest;
using bztest::call_c;

constexpr uint32_t DSUB = 0x11ae76, DADD = 0x11ae7e, DDEC = 0x11affa, DINC = 0x11b154;
constexpr uint64_t ONE = 0x3ff0000000000000ull, NEG_ZERO = 0x8000000000000000ull;

uint64_t pow2(int e) { return uint64_t(1023 + e) << 52; }

// N and Z of the high long, V and C clear (X is not looked at).
void expect_codes_of(uint32_t high) {
    EXPECT_EQ(cpu.n, high >> 31);
    EXPECT_EQ(cpu.z, high == 0);
    EXPECT_EQ(cpu.v | cpu.c, 0);
}

TEST(DoubleAdd, Cases) {
    struct add_case {
        uint32_t pc;
        uint64_t a, b, want;
    } cases[] = {
        {DADD, ONE, 0x4000000000000000, 0x4008000000000000},
        {DADD, 0x3fb999999999999a, 0x3fc999999999999a, 0x3fd3333333333334},  // 0.1 + 0.2
        {DADD, ONE, 0xbff0000000000000, 0},
        {DADD, 0x7ff0000000000000, 0xfff0000000000000, 0},                  // the mantissas cancel
        {DADD, 0x4008000000000000, 0x0000000000000005, 0x4008000000000000},  // b counts as zero
        {DADD, 0, NEG_ZERO, NEG_ZERO},                                       // a counts as zero
        {DADD, NEG_ZERO, NEG_ZERO, 0x8010000000000000},                      // -0 is -2^-1023
        {DADD, ONE, 0x3ca0000000000001, ONE},  // the bit that breaks the tie lies below the guard long
        {DADD, ONE, 0xbca0000000000000, 0x3fefffffffffffff},
        {DADD, ONE, 0x3c80000000000001, ONE},  // difference 55: dropped
        {DADD, ONE, 0x3c90000000000001, ONE},  // difference 54: aligned into the guard long only
        {DADD, 0xc014000000000000, 0x4000000000000000, 0xc008000000000000},  // -5 + 2
        {DADD, 0x4000000000000000, 0xc014000000000000, 0xc008000000000000},
        {DADD, 0x4340000000000000, 0xbff0000000000000, 0x433fffffffffffff},  // 2^53 - 1
        {DSUB, ONE, ONE, 0},
        {DSUB, 0x4014000000000000, 0x0000000000000007, 0x4014000000000000},
        {DSUB, 0x4014000000000000, NEG_ZERO, 0x4014000000000000},
        {DSUB, 0x4014000000000000, 0x4000000000000000, 0x4008000000000000},
    };
    both_ways(GAME, [&](std::vector<uint64_t>& seen) {
        for (const add_case& c : cases) {
            SCOPED_TRACE(::testing::Message() << std::hex << c.pc << ": " << c.a << ", " << c.b);
            uint64_t got = call_d(c.pc, c.a, c.b);
            EXPECT_EQ(got, c.want) << std::hex << got;
            expect_codes_of(hi(got));
            expect_kept(GAME, 1u << 2 | 1u << 3);
            seen.push_back(got);
        }
    });
}

// With exponents less than 32 apart every bit the alignment moves fits in the guard long, so
// sums and differences are the host's; further apart they may differ only in the last bit.
TEST(DoubleAdd, RandomOperandsAgreeWithTheHost) {
    rng r{0xa4093822299f31d0ull};
    struct op {
        uint64_t a, b;
        bool exact;
    };
    std::vector<op> ops;
    for (int i = 0; i < (sanitized() ? 200 : 1000); i++) {
        uint64_t a = random_double(r, 900, 1100);
        int spread = i % 4 == 3 ? 54 : 31;
        int ea = int(a >> 52 & 0x7ff), eb = ea - spread + int(r.next() % uint32_t(2 * spread + 1));
        uint64_t b = (random_double(r, 1, 1) & ~(0x7ffull << 52)) | uint64_t(eb) << 52;
        ops.push_back({a, b, std::abs(ea - eb) < 32});
    }
    long yields = both_ways(GAME, [&](std::vector<uint64_t>& seen) {
        for (const op& o : ops) {
            for (uint32_t pc : {DADD, DSUB}) {
                double want = pc == DADD ? value(o.a) + value(o.b) : value(o.a) - value(o.b);
                uint64_t got = call_d(pc, o.a, o.b);
                if (want == 0) {
                    ASSERT_EQ(got, 0u);
                } else if (o.exact) {
                    ASSERT_EQ(got, bits(want)) << std::hex << pc << ": " << o.a << ", " << o.b;
                } else {
                    ASSERT_LE(std::max(got, bits(want)) - std::min(got, bits(want)), 1u) << std::hex << o.a << ", " << o.b;
                }
                expect_codes_of(hi(got));
                seen.push_back(got);
            }
        }
    });
    EXPECT_GT(yields, 100);  // the alignment's and the normaliser's bit loops
}

TEST(DoubleAdd, RangeErrorsEndInTrapv) {
    struct trap_case {
        uint32_t pc;
        uint64_t a, b;
    } cases[] = {
        {DADD, 0x7fefffffffffffff, 0x7fefffffffffffff},  // overflow
        {DADD, ONE, 0x7ff0000000000000},
        {DADD, NEG_ZERO, 0x0000000100000000},          // underflow
        {DSUB, 0xffefffffffffffff, 0x7fefffffffffffff},
    };
    for (const trap_case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.a << ", " << c.b);
        expect_fatal(trapv_report(0x11af96, "_T$DAdd"), [&] { call_d(c.pc, c.a, c.b); });
    }
}

TEST(DoubleIncrementDecrement, Cases) {
    struct step_case {
        uint32_t pc;
        uint64_t x, want;
    } cases[] = {
        {DINC, 0, ONE}, {DINC, 0xbff0000000000000, 0}, {DINC, bits(0.5), bits(1.5)}, {DINC, bits(-0.5), bits(0.5)},
        {DDEC, 0, 0xbff0000000000000}, {DDEC, ONE, 0}, {DDEC, bits(-0.5), bits(-1.5)},
        {DINC, pow2(20), 0x4130000100000000}, {DDEC, pow2(20), 0x412ffffe00000000},
        {DINC, bits(1e20), bits(1e20)}, {DDEC, bits(1e20), bits(1e20)},
        {DINC, 0x7ff0000000000000, 0x7ff0000000000000}, {DDEC, 0x7ff0000000000000, 0x7ff0000000000000},
        {DINC, 0x3fc0000000000007, 0x3ff2000000000000},  // the magnitude increment truncates
        {DDEC, 0x3fc0000000000007, 0xbfebfffffffffffe},  // the magnitude decrement rounds
        {DINC, NEG_ZERO, ONE}, {DINC, pow2(-60) | NEG_ZERO, ONE},
        {DDEC, pow2(-60), 0xbff0000000000000}, {DDEC, pow2(-60) | NEG_ZERO, 0xbff0000000000000},
        {DINC, pow2(53), pow2(53)}, {DINC, pow2(53) | 1, pow2(53) | 2},  // 1.0 is half a unit: ties to even
        {DDEC, pow2(53) | 1, pow2(53)}, {DDEC, pow2(53) | 2, pow2(53) | 2},
        {DINC, 0x434fffffffffffff, pow2(54)},
        {DINC, pow2(52) | 0x000fffffffffffff, pow2(53)},  // the sum reaches the next power of two
        {DDEC, pow2(1), ONE}, {DDEC, bits(-3.0), bits(-4.0)}, {DINC, bits(-3.0), bits(-2.0)},
    };
    both_ways(GAME, [&](std::vector<uint64_t>& seen) {
        for (const step_case& c : cases) {
            SCOPED_TRACE(::testing::Message() << std::hex << c.pc << ": " << c.x);
            uint64_t got = call_d(c.pc, c.x);
            EXPECT_EQ(got, c.want) << std::hex << got;
            expect_kept(GAME);
            seen.push_back(got);
        }
    });
}

// Random values: from 1 up the result is the host's; below 1 the magnitude increment
// truncates and the magnitude decrement rounds on its guard long.
TEST(DoubleIncrementDecrement, RandomValuesAgreeWithTheHost) {
    rng r{0x082efa98ec4e6c89ull};
    std::vector<uint64_t> xs;
    for (int i = 0; i < (sanitized() ? 200 : 800); i++) xs.push_back(random_double(r, 1023 - 60, 1023 + 56));
    long yields = both_ways(GAME, [&](std::vector<uint64_t>& seen) {
        for (uint64_t v : xs) {
            double x = value(v);
            SCOPED_TRACE(x);
            for (uint32_t pc : {DINC, DDEC}) {
                bool up = pc == DINC;
                uint64_t got = call_d(pc, v);
                double want = up ? x + 1 : x - 1;
                bool toward_one = (x < 0) == up;  // the magnitude decrement
                if (std::fabs(x) >= 1 || want == 0) {
                    ASSERT_EQ(got, plus_zero_bits(want)) << std::hex << pc << " " << v;
                } else if (!toward_one) {
                    double m = 1 + std::fabs(x);
                    if (m - 1 > std::fabs(x)) m = std::nextafter(m, 0.0);
                    ASSERT_EQ(got, bits(std::copysign(m, x))) << std::hex << pc << " " << v;
                } else if (std::fabs(x) >= 0x1p-32) {
                    ASSERT_EQ(got, bits(want)) << std::hex << pc << " " << v;
                } else {
                    ASSERT_LE(std::max(got, bits(want)) - std::min(got, bits(want)), 1u) << std::hex << pc << " " << v;
                }
                expect_kept(GAME);
                seen.push_back(got);
            }
        }
    });
    EXPECT_GT(yields, 100);
}

}  // namespace
