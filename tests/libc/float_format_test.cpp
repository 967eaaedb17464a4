// Unpacking, normalising and packing of singles and doubles.
#include "tests/libc/float_fixture.h"

namespace {
using namespace fptest;
using bztest::call_c;

// Sets D0, D1, D2, D4, D5 and D7 and calls the routine at pc.
void call_unpacked(uint32_t pc, uint32_t d0, uint32_t d1, uint32_t d2, uint32_t d4, uint32_t d5, uint32_t d7) {
    cpu.d[2] = d2;
    cpu.d[4] = d4;
    cpu.d[5] = d5;
    cpu.d[7] = d7;
    call_c(pc, {d0, d1});
}

TEST(FloatFormats, UnpackingCases) {
    struct unpack_case {
        uint32_t pc, d0, d1;
        uint32_t want_d0, want_d7;
        bool toggles_sign;
        uint64_t ccr;
    } cases[] = {
        {UPACKF, 0x80000000, 0, 0x80000000, 0, false, 0x04},        // negative zero stays as it came
        {UPACKF, 0xbf800000, 0, 0x00800000, 0, true, 0x08},         // -1.0
        {UPACKF, 0x00000001, 0, 0x00800001, uint32_t(-127), false, 0},  // a denormal gets the hidden bit
        {UPACKF, 0x7f800000, 0, 0x00800000, 128, false, 0},         // an infinity is a large number
        {UPACKD, 0x00000000, 5, 0x00000000, 0, false, 0x04},        // zero by the high long alone
        {UPACKD, 0x7ff80000, 0, 0x00180000, 1024, false, 0},        // a NaN
        {UPACKD, 0xc0000000, 7, 0x00100000, 1, true, 0x08},         // -2.0
        {UPACKD, 0x00000001, 0, 0x00100001, uint32_t(-1023), false, 0},
    };
    both_ways(GAME, [&](std::vector<uint64_t>& seen) {
        for (const unpack_case& c : cases) {
            SCOPED_TRACE(::testing::Message() << std::hex << c.pc << " " << c.d0);
            cpu.d[4] = 0x40000000;
            cpu.x = 1;  // the unpackers clear X on every path
            call_c(c.pc, {c.d0, c.d1});
            EXPECT_EQ(cpu.d[0], c.want_d0);
            EXPECT_EQ(cpu.d[1], c.d1);
            EXPECT_EQ(cpu.d[7], c.want_d7);
            EXPECT_EQ(cpu.d[4], c.toggles_sign ? 0xc0000000u : 0x40000000u);
            EXPECT_EQ(flags(), c.ccr);
            seen.push_back(uint64_t(cpu.d[0]) << 32 | cpu.d[7]);
        }
    });
}

TEST(FloatFormats, NormaliseCases) {
    struct norm_case {
        uint32_t d0, d1, d2;
        uint32_t want_d0, want_d1;
        int exponent_step;
    } cases[] = {
        {0x00100000, 0x00000001, 0x80000000, 0x00100000, 0x00000002, 0},   // a tie with odd D1 goes up
        {0x00100000, 0x00000000, 0x80000000, 0x00100000, 0x00000000, 0},   // and with even D1 stays
        {0x00100000, 0x00000000, 0x80000001, 0x00100000, 0x00000001, 0},   // above the tie
        {0x001fffff, 0xffffffff, 0x80000000, 0x00100000, 0x00000000, 1},   // the carry reaches bit 21
        {0x00000000, 0x00000000, 0x00000005, 0x00140000, 0x00000000, -82}, // from the guard long up
        {0x80000000, 0x00000000, 0x00000000, 0x00100000, 0x00000000, 11},  // a right shift by 11
        {0x00000000, 0x00000001, 0x00000000, 0x00100000, 0x00000000, -52},
        {0x00000003, 0xffffffff, 0xffffffff, 0x00100000, 0x00000000, -18}, // D2's bits shifted in round up
        {0x00000002, 0x00000001, 0x7fffefff, 0x00100000, 0x000bffff, -19}, // and below the tie do not
    };
    both_ways(GAME, [&](std::vector<uint64_t>& seen) {
        for (const norm_case& c : cases) {
            SCOPED_TRACE(::testing::Message() << std::hex << c.d0 << ":" << c.d1 << ":" << c.d2);
            call_unpacked(NORMD, c.d0, c.d1, c.d2, KEEP[4], KEEP[5], 0x12340100);
            EXPECT_EQ(cpu.d[0], c.want_d0);
            EXPECT_EQ(cpu.d[1], c.want_d1);
            EXPECT_EQ(cpu.d[7], 0x12340000u | uint16_t(0x0100 + c.exponent_step));
            EXPECT_EQ(cpu.n | cpu.z | cpu.v | cpu.c, 0);
            expect_kept(GAME, 1u << 2 | 1u << 7);
            seen.push_back(d01());
        }
        // A zero mantissa: D7 cleared as a whole, Z.
        call_unpacked(NORMD, 0, 0, 0, KEEP[4], KEEP[5], 0x12340100);
        EXPECT_EQ(cpu.d[7], 0u);
        EXPECT_EQ(cpu.z, 1);
        seen.push_back(flags());
    });
}

// With D2 = 0, as both callers pass it, NormD rounds the 64-bit integer D0:D1 to 53 bits
// as the host's conversion to double does.
TEST(FloatFormats, NormaliseRoundsLikeTheHostConversion) {
    rng r{0x2545f4914f6cdd1dull};
    std::vector<uint64_t> mantissas;
    for (int i = 0; i < (sanitized() ? 200 : 1000); i++) {
        uint64_t m = (uint64_t(r.next()) << 32 | r.next()) >> r.next() % 64;
        if (m) mantissas.push_back(m);
    }
    both_ways(GAME, [&](std::vector<uint64_t>& seen) {
        for (uint64_t m : mantissas) {
            call_unpacked(NORMD, hi(m), lo(m), 0, 0, 0, 52);
            uint64_t want = bits(double(m));
            int64_t exponent = int64_t(int16_t(cpu.d[7]));
            uint64_t got = uint64_t(exponent + 1023) << 52 | (d01() & 0x000fffffffffffffull);
            ASSERT_EQ(cpu.d[0] >> 20, 1u) << std::hex << m;
            ASSERT_EQ(got, want) << std::hex << m;
            seen.push_back(got);
        }
    });
}

TEST(FloatFormats, PackingCases) {
    struct pack_case {
        uint32_t pc, d0, d1, d4, d7;
        uint32_t want_d0, want_d1, status;
    } cases[] = {
        {PACKF, 0x00800000, 0x11111111, 0, uint32_t(-127), 0, 0, 0x06},          // underflow
        {PACKF, 0x00800000, 0x11111111, 0x80000000, 128, 0xff800000, 0, 0x02},    // overflow, signed
        {PACKF, 0x00800000, 0x11111111, 0, uint32_t(-126), 0x00800000, 0x11111111, 0},  // smallest normal
        {PACKF, 0x00ffffff, 0x11111111, 0, 127, 0x7f7fffff, 0x11111111, 0},       // largest
        {PACKD, 0x001fffff, 0xffffffff, 0x80000000, 1023, 0xffefffff, 0xffffffff, 0},
        {PACKD, 0x00100000, 0x00000001, 0, 1024, 0x7ff00000, 0, 0x02},
        {PACKD, 0x00100000, 0x00000001, 0, uint32_t(-1023), 0, 0, 0x06},
        {PACKD, 0x00100000, 0x00000001, 0, uint32_t(-1022), 0x00100000, 0x00000001, 0},
    };
    both_ways(GAME, [&](std::vector<uint64_t>& seen) {
        for (const pack_case& c : cases) {
            SCOPED_TRACE(::testing::Message() << std::hex << c.pc << " " << c.d0 << " " << c.d7);
            call_unpacked(c.pc, c.d0, c.d1, KEEP[2], c.d4, 0x40, c.d7);
            EXPECT_EQ(cpu.d[0], c.want_d0);
            EXPECT_EQ(cpu.d[1], c.want_d1);
            EXPECT_EQ(cpu.d[5], 0x40u | c.status);
            EXPECT_EQ(cpu.v, 0);
            EXPECT_EQ(cpu.z, 0);
            EXPECT_EQ(cpu.n, c.status ? 0 : c.want_d0 >> 31);
            expect_kept(GAME, 1u << 4 | 1u << 5 | 1u << 7);
            seen.push_back(d01());
        }
        // No hidden bit: the mantissa counts as zero and comes back as it was, with Z.
        cpu.x = 1;
        call_unpacked(PACKF, 0x007fffff, 9, KEEP[2], 0, 0, 5);
        EXPECT_EQ(cpu.d[0], 0x007fffffu);
        EXPECT_EQ(cpu.d[7], 5u);
        EXPECT_EQ(flags(), 0x14u);
        seen.push_back(d01());
    });
}

// Unpacking and packing again gives every normal value back.
TEST(FloatFormats, UnpackThenPackIsTheIdentity) {
    rng r{0x9e3779b97f4a7c15ull};
    std::vector<std::pair<uint64_t, uint32_t>> values;
    for (int i = 0; i < 300; i++) {
        uint64_t v = random_double(r, 1, 2046);
        values.push_back({v, uint32_t(v >> 32 & 0x807fffff) | uint32_t(1 + r.next() % 254) << 23});
    }
    both_ways(GAME, [&](std::vector<uint64_t>& seen) {
        for (auto [v, f] : values) {
            cpu.d[4] = 0;
            call_c(UPACKD, {hi(v), lo(v)});
            cpu.d[5] = 0;
            call_c(PACKD);
            ASSERT_EQ(d01(), v);
            cpu.d[4] = 0;
            call_c(UPACKF, {f, 0});
            call_c(PACKF);
            ASSERT_EQ(cpu.d[0], f);
            seen.push_back(v);
        }
    });
}

}  // namespace
