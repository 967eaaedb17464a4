// Conversions between longs, singles and doubles and the integral parts of doubles and
// singles: the package's cases, random values against the host, and the range errors.
#include "tests/libc/float_fixture.h"

namespace {
using namespace fptest;
using bztest::call_c;

// A double goes in as D0:D1, a long or single in D0 alone. DTRN and FTRN give two results:
// integral part and fraction in D0:D1 and D2:D3 for doubles, in D0 and D1 for singles.
constexpr uint32_t LTOD = 0x11b662, UTOD = 0x11b692, DTOU = 0x11b6d2, DTOL = 0x11b69e, FTOD = 0x11ae14,
                   DTOF = 0x11ae34, DTRN = 0x11b734, DINT = 0x11ad98, LTOF = 0x11ad22, UTOF = 0x11ad30,
                   FTOL = 0x11ad3e, FTOU = 0x11ad50, FTRN = 0x11ad62, FINT = 0x11ad84;

// The package's integral value: ties to even from 1 up, +-1.0 from 0.5 up, +0 below.
double package_int(double x) {
    // Negative inputs end as +0 too, so -0.25 gives 0 and not the -0.0 that nearbyint would
    // return.
    if (std::fabs(x) < 0.5) return 0.0;
    // This range needs its own branch because nearbyint takes the tie at 0.5 to the even 0, where
    // the package gives 1.0.
    if (std::fabs(x) < 1) return std::copysign(1.0, x);
    // Relies on the host's default rounding mode, nearest even: 2.5 gives 2.0 and 3.5 gives 4.0.
    return std::nearbyint(x);
}

TEST(FloatConversions, Cases) {
    struct conv_case {
        uint32_t pc;
        uint64_t in, want;  // doubles as bits; longs and singles in the high long
    } cases[] = {
        {LTOD, 0x8000000000000000, 0xc1e0000000000000},
        {LTOD, 0x0000000100000000, 0x3ff0000000000000},
        {LTOD, 0, 0},
        {UTOD, 0xffffffff00000000, 0x41efffffffe00000},
        {UTOD, 0, 0},
        {DTOU, bits(-1.0), 0xffffffff00000000},
        {DTOU, bits(-2147483649.0), 0x7fffffff00000000},
        {DTOU, bits(4294967295.0), 0xffffffff00000000},
        {DTOU, bits(0.99), 0}, {DTOU, bits(-0.5), 0}, {DTOU, bits(-0.0), 0},
        {DTOL, bits(2147483647.9), 0x7fffffff00000000},
        {DTOL, bits(-2147483648.9), 0x8000000000000000},
        {DTOL, bits(0.99), 0}, {DTOL, bits(-0.5), 0}, {DTOL, 0, 0}, {DTOL, bits(-0.0), 0},
        {DTOL, bits(-7.9), 0xfffffff900000000},
        {FTOD, 0x42c8b33300000000, 0x4059166660000000},
        {FTOD, 0x8000000000000000, 0},
        {FTOD, 0x7f80000000000000, 0x47f0000000000000},  // an infinity is a large number
        {FTOD, 0x0000000100000000, 0x3800000020000000},  // a denormal gets the hidden bit
        {DTOF, bits(1.0000000596046448), 0x3f80000000000000},  // a tie goes to even
        {DTOF, bits(1.0000001788139343), 0x3f80000200000000},
        {DTOF, bits(-0.0), 0},
        {DINT, bits(0.49999), 0}, {DINT, bits(0.5), bits(1.0)}, {DINT, bits(-0.5), bits(-1.0)},
        {DINT, bits(1.5), bits(2.0)}, {DINT, bits(2.5), bits(2.0)}, {DINT, bits(3.5), bits(4.0)},
        {DINT, bits(-2.5), bits(-2.0)}, {DINT, bits(-0.25), 0}, {DINT, bits(-0.0), 0},
        {DINT, bits(4503599627370495.5), bits(4503599627370496.0)},
        {DINT, bits(1e300), bits(1e300)},
        {LTOF, 0x0100000100000000, 0x4b80000000000000},  // a tie to even
        {LTOF, 0x0100000300000000, 0x4b80000200000000},
        {LTOF, 0x7fffffff00000000, 0x4f00000000000000},
        {UTOF, 0xffffffff00000000, 0x4f80000000000000},
        {FTOL, uint64_t(fbits(-3.75f)) << 32, 0xfffffffd00000000},
        {FTOU, uint64_t(fbits(4e9f)) << 32, uint64_t(4000000000u) << 32},
        {FINT, uint64_t(fbits(2.5f)) << 32, uint64_t(fbits(2.0f)) << 32},
        {FINT, uint64_t(fbits(-0.75f)) << 32, uint64_t(fbits(-1.0f)) << 32},
    };
    both_ways(GAME, [&](std::vector<uint64_t>& seen) {
        for (const conv_case& c : cases) {
            SCOPED_TRACE(::testing::Message() << std::hex << c.pc << " " << c.in);
            uint64_t got = call_d(c.pc, c.in);
            // These four return a double, so both longs of the result count. The others leave a
            // long or a single in D0, and D1 is not compared.
            bool to_double = c.pc == LTOD || c.pc == UTOD || c.pc == FTOD || c.pc == DINT;
            if (to_double) {
                EXPECT_EQ(got, c.want) << std::hex << got;
            } else {
                EXPECT_EQ(cpu.d[0], hi(c.want)) << std::hex << cpu.d[0];
            }
            // TRAPV traps on V, so a conversion that is in range must come back with V clear.
            EXPECT_EQ(cpu.v, 0);
            expect_kept(GAME);
            seen.push_back(got);
        }
    });
}

// Both parts carry the sign of the input: -3.75 splits into -3.0 and -0.75.
TEST(FloatConversions, SplittingIntoIntegralPartAndFraction) {
    struct trn_case {
        double in, integral, fraction;
    } cases[] = {
        {-3.75, -3.0, -0.75}, {0.25, 0.0, 0.25}, {-0.25, 0.0, -0.25}, {-0.0, -0.0, 0.0}, {7.0, 7.0, 0.0},
        {4503599627370495.5, 4503599627370495.0, 0.5}, {1e20, 1e20, 0.0}, {-1.0000000000000002, -1.0, -2.220446049250313e-16},
    };
    both_ways(GAME, [&](std::vector<uint64_t>& seen) {
        for (const trn_case& c : cases) {
            SCOPED_TRACE(c.in);
            // Compared as raw bits, so the sign of a zero matters: -0.25 has the integral part +0,
            // while -0.0 keeps its sign.
            EXPECT_EQ(call_d(DTRN, bits(c.in)), bits(c.integral));
            EXPECT_EQ(d23(), bits(c.fraction));
            // The mask names D2 and D3, which hold the fraction after DTRN and so cannot have
            // their old contents.
            expect_kept(GAME, 1u << 2 | 1u << 3);
            seen.push_back(d01());
        }
        // An infinity: the infinity with its sign and no fraction.
        EXPECT_EQ(call_d(DTRN, 0xfff8000000000000), 0xfff0000000000000u);
        EXPECT_EQ(d23(), 0u);
        // Singles: 100.35 and the smallest normal; D2 and D3 are kept.
        cpu.d[2] = KEEP[2];
        // The DTRN calls above left a fraction in D2 and D3. Both must hold their KEEP values
        // again before the expect_kept without a mask below.
        cpu.d[3] = KEEP[3];
        // The 0x11111111 in D1 is filler that the fraction has to overwrite. The integer 100 uses
        // seven of the 24 significant bits of the single, so the fraction is the exact rest, about
        // 0.3499985, and its low byte is zero.
        call_c(FTRN, {0x42c8b333, 0x11111111});
        EXPECT_EQ(cpu.d[0], 0x42c80000u);
        EXPECT_EQ(cpu.d[1], 0x3eb33300u);
        // A value below 1 passes whole into the fraction, here without underflow since it is still
        // a normal number.
        call_c(FTRN, {0x00800000, 0});
        EXPECT_EQ(cpu.d[0], 0u);
        EXPECT_EQ(cpu.d[1], 0x00800000u);
        expect_kept(GAME);
        seen.push_back(d01());
    });
}

// Random values agree with the host's conversions (truncation toward zero into integers,
// rounding to nearest even into singles), the integral values with the package's rule.
TEST(FloatConversions, RandomValuesAgreeWithTheHost) {
    rng r{0x3c6ef372fe94f82bull};
    std::vector<uint64_t> values;
    // Exponent fields 983 to 1083 give magnitudes from 2^-40 to just below 2^61. That covers
    // values below 0.5, both integer ranges and doubles too large to have a fraction, yet stays
    // inside the range of singles, so DTOF cannot trap.
    for (int i = 0; i < (sanitized() ? 150 : 600); i++) values.push_back(random_double(r, 1023 - 40, 1023 + 60));
    std::vector<uint32_t> longs;
    // Flipping the top bit about half the time gives LTOD and LTOF both signs, and UTOD and UTOF
    // values on both sides of 2^31.
    for (int i = 0; i < 300; i++) longs.push_back(r.any() ^ (r.next() & 1 ? 0x80000000u : 0));
    long yields = both_ways(GAME, [&](std::vector<uint64_t>& seen) {
        for (uint64_t v : values) {
            double x = value(v);
            SCOPED_TRACE(x);
            // Outside this range DTOL can trap and the host's cast to int32_t is undefined.
            if (std::fabs(x) < 2147483648.0) {
                ASSERT_EQ(call_d(DTOL, v) >> 32, uint32_t(int32_t(x)));
            }
            if (x > -4294967296.0 && x < 4294967296.0) {
                // Casting a negative double to uint32_t is undefined in C++, so the magnitude is
                // truncated first and then negated modulo 2^32. For -2147483649.0 that is
                // 0x80000001, negated to 0x7fffffff.
                uint32_t mag = uint32_t(std::fabs(x));
                ASSERT_EQ(call_d(DTOU, v) >> 32, x < 0 ? 0u - mag : mag);
            }
            ASSERT_EQ(call_d(DTOF, v) >> 32, fbits(float(x)));
            ASSERT_EQ(call_d(DINT, v), plus_zero_bits(package_int(x)));
            double ip = std::trunc(x);
            // std::trunc(-0.3) is -0.0 where DTRN gives +0, hence plus_zero_bits.
            ASSERT_EQ(call_d(DTRN, v), plus_zero_bits(ip));
            // The host's subtraction is exact, so the fraction can be compared bit for bit. It
            // must be read before another routine is called.
            ASSERT_EQ(d23(), plus_zero_bits(x - ip));
            float f = float(x);
            ASSERT_EQ(call_d(FTOD, uint64_t(fbits(f)) << 32), bits(double(f)));
            ASSERT_EQ(call_d(FINT, uint64_t(fbits(f)) << 32) >> 32, fbits(float(package_int(f))));
            expect_kept(GAME, 1u << 2 | 1u << 3);
            seen.push_back(d01());
        }
        // The loop above ends with a fraction in D2 and D3; the next one checks them as kept.
        cpu.d[2] = KEEP[2];
        cpu.d[3] = KEEP[3];
        for (uint32_t l : longs) {
            // The same bits are read as signed and as unsigned: 0x80000000 is -2147483648.0 here
            // and 2147483648.0 for UTOD. Doubles hold either exactly, while the single conversions
            // below may round.
            ASSERT_EQ(call_d(LTOD, uint64_t(l) << 32), bits(double(int32_t(l))));
            ASSERT_EQ(call_d(UTOD, uint64_t(l) << 32), bits(double(l)));
            ASSERT_EQ(call_d(LTOF, uint64_t(l) << 32) >> 32, fbits(float(int32_t(l))));
            ASSERT_EQ(call_d(UTOF, uint64_t(l) << 32) >> 32, fbits(float(l)));
            float f = float(int32_t(l));
            // Rounding to a single can leave the range of a long: 0x7fffffff becomes
            // 2147483648.0f, which FTOL cannot convert.
            if (std::fabs(f) < 2147483648.0f) {
                ASSERT_EQ(call_d(FTOL, uint64_t(fbits(f)) << 32) >> 32, uint32_t(int32_t(f)));
            }
            expect_kept(GAME);
            seen.push_back(d01());
        }
    });
    EXPECT_GT(yields, 1000);  // the bit-by-bit shift loops left and re-entered
}

TEST(FloatConversions, RangeErrorsEndInTrapv) {
    // The report names the routine whose TRAPV fires, which need not be the one called. DTOL stops
    // in _T$DtoU for 1e10, beyond 2^32, but in its own TRAPV for 2147483648.0, which still fits an
    // unsigned long.
    struct trap_case {
        uint32_t pc;
        uint64_t in;
        uint32_t trapv_pc;
        const char* name;
    } cases[] = {
        {DTOU, bits(4294967296.0), 0x11b730, "_T$DtoU"},
        {DTOU, bits(-1e300), 0x11b730, "_T$DtoU"},
        {DTOU, 0x7ff0000000000000, 0x11b730, "_T$DtoU"},
        {DTOU, 0x7ff8000000000000, 0x11b730, "_T$DtoU"},
        {DTOL, bits(2147483648.0), 0x11b6ce, "_T$DtoL"},
        {DTOL, bits(-2147483649.0), 0x11b6ce, "_T$DtoL"},
        {DTOL, bits(1e10), 0x11b730, "_T$DtoU"},
        {DTOF, bits(3.4028235677973366e38), 0x11ae72, "_T$DtoF"},
        {DTOF, bits(1e-40), 0x11ae72, "_T$DtoF"},
        {DTOF, 0x7ff0000000000000, 0x11ae72, "_T$DtoF"},
        {FTOL, uint64_t(fbits(3e9f)) << 32, 0x11b6ce, "_T$DtoL"},
        {FTRN, 0x0000000100000000, 0x11ae72, "_T$DtoF"},  // a denormal's fraction underflows
        {FTRN, 0x7f80000000000000, 0x11ae72, "_T$DtoF"},  // an infinity's integral part overflows
    };
    for (const trap_case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.pc << " " << c.in);
        // A trap ends the run, so expect_fatal sets up a fresh machine for every case. Comparing
        // the whole report makes a trap at another pc fail as well.
        expect_fatal(trapv_report(c.trapv_pc, c.name), [&] { call_d(c.pc, c.in); });
    }
}

}  // namespace
