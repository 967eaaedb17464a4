// Number-to-text conversions: longs to ten digits, doubles to a digit string and the
// decimal-point position, with the power-of-ten tables written into guest memory.
#include <cstdlib>

#include "tests/libc/float_fixture.h"

namespace {
using namespace fptest;
using bztest::call_c;

constexpr uint32_t UTOA = 0x11a8b4, LTOA = 0x11a89e, DTOA = 0x11a906, FTOA = 0x11a8f8;
constexpr uint32_t COARSE = 0x11ab62, FINE = 0x11ac92;  // entry 0 of each table
constexpr uint32_t BUFFER = 0x300000;
constexpr uint32_t WHOLE_F = 0x7fff;  // no fraction-digit limit

uint64_t power_of_ten(int e) {
    char s[16];
    std::snprintf(s, sizeof s, "1e%d", e);
    return bits(std::strtod(s, nullptr));
}

// The module's tables, as the disc holds them: 10^(16k) and 10^k.
void write_tables() {
    for (int k = -20; k <= 20; k++) {
        guest_wl(COARSE + 8 * k, hi(power_of_ten(16 * k)));
        guest_wl(COARSE + 8 * k + 4, lo(power_of_ten(16 * k)));
    }
    for (int k = -17; k <= 17; k++) {
        guest_wl(FINE + 8 * k, hi(power_of_ten(k)));
        guest_wl(FINE + 8 * k + 4, lo(power_of_ten(k)));
    }
}

void prepare_text() {
    prepare(GAME);
    write_tables();
}

template <class Body> long text_both_ways(Body body) {
    return bztest::both_ways_seen(prepare_text, body);
}

std::string read_text(uint32_t at, size_t max = 80) {
    std::string s;
    for (size_t i = 0; i < max && guest_rb(at + i); i++) s += char(guest_rb(at + i));
    return s;
}

struct dtoa_result {
    std::string digits;
    int point;
    bool negative;
};

// _T$DtoA on v with the limits F and L; the bytes around the buffer are marked so that
// writes outside the string show.
dtoa_result dtoa(uint64_t v, uint32_t f, uint32_t l) {
    for (uint32_t i = 0; i < 64; i++) guest_wb(BUFFER - 8 + i, 0xee);
    cpu.a[0] = BUFFER;
    cpu.d[2] = f << 16 | (l & 0xffff);
    uint32_t p = call_c(DTOA, {hi(v), lo(v)});
    dtoa_result r{read_text(BUFFER), int32_t(p), cpu.n != 0};
    EXPECT_EQ(cpu.a[0], BUFFER);
    EXPECT_EQ(guest_rb(BUFFER - 1), 0xee);
    for (uint32_t i = uint32_t(r.digits.size()) + 1; i < 56; i++) EXPECT_EQ(guest_rb(BUFFER + i), 0xee) << i;
    EXPECT_EQ(cpu.z | cpu.v | cpu.c | cpu.x, 0);
    EXPECT_EQ(cpu.d[0], uint32_t(int32_t(int16_t(p))));
    expect_kept(GAME, 1u << 2 | 1u << 8);  // A0 is the buffer, kept
    return r;
}

TEST(LongToText, TenZeroPaddedDigits) {
    std::vector<uint32_t> values = {0, 4294967295u, 123, 9, 10, 99, 100, 1000000000, 999999999};
    rng r{0x8f1bbcdcbfa53e0aull};
    for (int i = 0; i < 200; i++) values.push_back(r.any());
    long yields = text_both_ways([&](std::vector<uint64_t>& seen) {
        for (uint32_t v : values) {
            char want[16];
            std::snprintf(want, sizeof want, "%010u", v);
            cpu.a[0] = BUFFER;
            cpu.d[1] = 0x5a5a5a5a;
            uint32_t d0 = call_c(UTOA, {v});
            ASSERT_EQ(read_text(BUFFER), want);
            EXPECT_EQ(d0, 0x5a5a5a5au);  // the saved D1 comes back in D0
            std::string plain = std::to_string(v);  // the last remainder is its second digit
            EXPECT_EQ(cpu.d[1], v < 10 ? 0x5a5a5a5au : uint32_t(plain[1]));
            EXPECT_EQ(cpu.a[0], BUFFER);
            expect_kept(GAME, 1u << 8);

            int32_t s = int32_t(v);
            std::snprintf(want, sizeof want, "%010u", uint32_t(s < 0 ? 0u - v : v));
            cpu.a[0] = BUFFER;
            call_c(LTOA, {v});
            ASSERT_EQ(read_text(BUFFER), want) << s;
            EXPECT_EQ(flags(), s < 0 ? 0x08u : 0u);
            expect_kept(GAME, 1u << 8);
            seen.push_back(v);
        }
    });
    EXPECT_GT(yields, 0);
}

TEST(DoubleToText, Cases) {
    struct case_row {
        double v;
        uint32_t f, l;
        const char* digits;
        int point;
    } cases[] = {
        {123.456, 3, 15, "123456", 3},
        {123.456, WHOLE_F, 4, "1235", 3},
        {0.0, 2, 15, "000", 1},
        {-0.0, 2, 15, "000", 1},
        {10.0, 2, 15, "1000", 2},
        {9.9999, WHOLE_F, 3, "1000", 2},  // rounds up through every digit
        {999.96, 1, 15, "10000", 4},
        {0.5, 0, 15, "1", 1},
        {0.4, 0, 15, "", 0},
        {2.5, 0, 15, "3", 1},  // half up
        {-2.5, 0, 15, "3", 1},
        {0.0001, 2, 15, "", -3},
        {0.125, WHOLE_F, 2, "13", 0},
        {1e20, 2, 15, "100000000000000", 21},
        {1e300, WHOLE_F, 6, "100000", 301},
        {1e11, WHOLE_F, 6, "100000", 12},    // scaled to just below 1
        {1e-11, WHOLE_F, 6, "100000", -10},
        {1.0, WHOLE_F, 1, "1", 1},
        {3.14159, 4, 15, "31416", 1},
        {1e-300, WHOLE_F, 3, "100", -299},
        {1.7976931348623157e308, WHOLE_F, 8, "17976931", 309},
        {2.2250738585072014e-308, WHOLE_F, 5, "22251", -307},
    };
    text_both_ways([&](std::vector<uint64_t>& seen) {
        for (const case_row& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.v << " F=" << c.f << " L=" << c.l);
            dtoa_result r = dtoa(bits(c.v), c.f, c.l);
            EXPECT_EQ(r.digits, c.digits);
            EXPECT_EQ(r.point, c.point);
            EXPECT_EQ(r.negative, std::signbit(c.v));
            seen.push_back(uint64_t(uint32_t(r.point)) << 32 | r.digits.size());
        }
    });
}

// Random values in every decade: the digit string read as a number lies within half a unit
// of its last digit of the value (plus the scaling's rounding), as the printf engine's
// three requests ask for it.
TEST(DoubleToText, RandomValuesGiveTheirDigits) {
    rng r{0x452821e638d01377ull};
    struct request {
        uint64_t v;
        uint32_t f, l;
    };
    std::vector<request> requests;
    for (int i = 0; i < (sanitized() ? 150 : 600); i++) {
        uint64_t v = random_double(r, 1023 - 900, 1023 + 900);
        uint32_t p = r.next() % 12;
        switch (i % 3) {
        case 0: requests.push_back({v, WHOLE_F, p + 1}); break;
        case 1: requests.push_back({v & 0x7fffffffffffffffull, p, 15}); break;
        default: requests.push_back({v, WHOLE_F, p + 1}); break;
        }
    }
    long yields = text_both_ways([&](std::vector<uint64_t>& seen) {
        for (const request& q : requests) {
            double x = std::fabs(value(q.v));
            SCOPED_TRACE(::testing::Message() << x << " F=" << q.f << " L=" << q.l);
            dtoa_result res = dtoa(q.v, q.f, q.l);
            ASSERT_EQ(res.negative, std::signbit(value(q.v)));
            int count = int(res.digits.size());
            for (char ch : res.digits) ASSERT_TRUE(ch >= '0' && ch <= '9') << res.digits;
            ASSERT_LE(count, int(q.l) + 1);
            if (q.f != WHOLE_F) {
                ASSERT_LE(count, std::max(0, res.point + int(q.f)) + 1);
            }
            double unit = std::pow(10.0, count ? res.point - count : -int(q.f));
            double got = count ? std::strtod(("0." + res.digits + "e" + std::to_string(res.point)).c_str(), nullptr) : 0;
            ASSERT_LE(std::fabs(got - x), 0.5 * unit * (1 + 1e-9) + x * 6e-16) << res.digits << " p=" << res.point;
            if (count) {
                ASSERT_NE(res.digits[0], '0') << res.digits;
            }
            seen.push_back(uint64_t(uint32_t(res.point)) << 32 | uint32_t(count));
        }
    });
    EXPECT_GT(yields, 0);
}

// _T$FtoA widens the single first and keeps D1.
TEST(DoubleToText, SinglesThroughTheDouble) {
    text_both_ways([&](std::vector<uint64_t>& seen) {
        struct {
            float v;
            const char* digits;
            int point;
        } cases[] = {{123.456f, "123456", 3}, {-0.1f, "100000", 0}, {3e-20f, "300000", -19}};
        for (auto& c : cases) {
            cpu.a[0] = BUFFER;
            cpu.d[2] = WHOLE_F << 16 | 6;
            uint32_t p = call_c(FTOA, {fbits(c.v), 0x77777777});
            EXPECT_EQ(read_text(BUFFER), c.digits) << c.v;
            EXPECT_EQ(int32_t(p), c.point);
            EXPECT_EQ(cpu.n, c.v < 0);
            EXPECT_EQ(cpu.d[1], 0x77777777u);
            seen.push_back(p);
        }
    });
}

// A digit count of 0 or less gives an empty string, and a zero whose low long is not 0 still
// gives zeros.
TEST(DoubleToText, NoDigitsAskedForAndZeroWithLowBits) {
    text_both_ways([&](std::vector<uint64_t>& seen) {
        for (uint32_t l : {0u, 0xffffu, 0x8000u}) {
            dtoa_result r = dtoa(bits(123.456), WHOLE_F, l);
            EXPECT_EQ(r.digits, "") << l;
            EXPECT_EQ(r.point, 3);
            seen.push_back(uint32_t(r.point));
        }
        dtoa_result z = dtoa(0x00000000ffffffffull, 6, 15);
        EXPECT_EQ(z.digits, "0000000");
        EXPECT_EQ(z.point, 1);
        seen.push_back(z.digits.size());
    });
}

// Infinities, NaNs and the smallest values stop at the ends of the tables.
TEST(DoubleToText, SearchesStopAtTheTableEnds) {
    text_both_ways([&](std::vector<uint64_t>& seen) {
        for (uint64_t v : {0x7ff0000000000000ull, 0x7ff8000000000000ull, 0xfff0000000000001ull}) {
            dtoa_result r = dtoa(v, WHOLE_F, 6);
            EXPECT_EQ(r.digits, "179769") << std::hex << v;  // 2^1024 in the package's model
            EXPECT_EQ(r.point, 309);
            seen.push_back(uint32_t(r.point));
        }
        for (uint64_t v : {0x0001000000000000ull, 0x000fffffffffffffull, 0x8008000000000000ull}) {
            dtoa_result r = dtoa(v, WHOLE_F, 4);
            EXPECT_EQ(r.digits.size(), 4u) << std::hex << v;
            EXPECT_EQ(r.point, -307);
            seen.push_back(uint32_t(r.point));
        }
        // The multiplication takes a top word of 0 for zero: the digits mean little, but they
        // stay within the request and the buffer.
        for (uint64_t v : {0x0000000100000000ull, 0x0000ffff12345678ull}) {
            dtoa_result r = dtoa(v, WHOLE_F, 4);
            EXPECT_LE(r.digits.size(), 5u) << std::hex << v;
            seen.push_back(r.digits.size());
        }
    });
}

}  // namespace
