// 32-bit multiply and divide support against 64-bit host arithmetic, in both modules.
#include "tests/libc/libc_fixture.h"

namespace {
using namespace libctest;
using bztest::call_c;

// Fixed edge cases come first, then random pairs. No pair has a zero second operand, because the
// division tests also compute a / b and a % b on the host, where a zero divisor is undefined.
std::vector<std::pair<uint32_t, uint32_t>> operand_pairs() {
    std::vector<std::pair<uint32_t, uint32_t>> v = {
        {65536, 65536}, {0xffffffff, 0xffffffff}, {100, 7}, {7, 100}, {0xffffffff, 0x80000000}, {1000, 8},
        {0x80000000, 0xffffffff}, {0x80000000, 1}, {0, 5}, {5, 5}, {0xfffffffe, 0xffffffff}, {0x7fffffff, 2},
        {0xffffffff, 1}, {0xffffffff, 3}, {0x12345678, 0x10000}, {0x40000000, 0x40000000}, {1, 0x7fffffff},
        {0xfffffff9, 2}, {7, 0xfffffffe}, {0xfffffff9, 0xfffffffe}, {0x80000001, 0x40000000}};
    rng r{0x9e3779b97f4a7c15ull};
    int n = sanitized() ? 150 : 600;
    for (int i = 0; i < n; i++) {
        uint32_t b = r.any();
        // A random divisor of 0 becomes 3; the first operand may still be 0.
        v.push_back({r.any(), b ? b : 3});
    }
    return v;
}

// N and Z from D0, V and C clear.
void expect_result_flags(uint32_t d0) {
    // The shift leaves just bit 31, so 0x80000000 expects N = 1 and 0x7fffffff expects N = 0.
    EXPECT_EQ(cpu.n, d0 >> 31);
    EXPECT_EQ(cpu.z, d0 == 0);
    EXPECT_EQ(cpu.v, 0);
    EXPECT_EQ(cpu.c, 0);
}

TEST(IntegerArithmetic, MultiplyGivesTheWholeUnsignedProduct) {
    auto pairs = operand_pairs();
    for (const module_pcs* m : MODULES) {
        SCOPED_TRACE(m->module);
        both_ways(*m, [&](std::vector<uint64_t>& seen) {
            for (auto [a, b] : pairs) {
                int64_t before = cpu.counter;
                uint32_t lo = call_c(m->lmul, {a, b});
                // Widening a before multiplying keeps the high half: 65536 * 65536 gives
                // 0x100000000, so D0 must be 0 and D1 must be 1.
                uint64_t p = uint64_t(a) * b;
                ASSERT_EQ(lo, uint32_t(p)) << a << " * " << b;
                ASSERT_EQ(cpu.d[1], uint32_t(p >> 32)) << a << " * " << b;
                // The cost is the same 26 for every pair, so it must not depend on the operands.
                EXPECT_EQ(cpu.counter - before, 26);
                // The flags describe the low half alone: for 65536 * 65536, Z is set although the
                // product is not zero.
                expect_result_flags(lo);
                EXPECT_EQ(cpu.x, 0);  // the high half's last addition never carries
                expect_kept(*m);
                seen.push_back(uint64_t(cpu.d[1]) << 32 | lo);
                seen.push_back(flags());
            }
        });
    }
}

TEST(IntegerArithmetic, UnsignedDivideAndRemainder) {
    auto pairs = operand_pairs();
    for (const module_pcs* m : MODULES) {
        SCOPED_TRACE(m->module);
        long yields = both_ways(*m, [&](std::vector<uint64_t>& seen) {
            for (auto [a, b] : pairs) {
                uint32_t q = call_c(m->udiv, {a, b});
                ASSERT_EQ(q, a / b) << a << " / " << b;
                ASSERT_EQ(cpu.d[1], a % b) << a << " % " << b;
                expect_result_flags(q);
                expect_kept(*m);
                // Remainder in the high half, quotient in the low: 100 / 7 is recorded as 2 << 32
                // | 14.
                seen.push_back(uint64_t(cpu.d[1]) << 32 | q);
                seen.push_back(flags());
            }
        });
        EXPECT_GT(yields, 0);  // the shift-and-subtract loops were left and re-entered
    }
}

TEST(IntegerArithmetic, SignedDivisionTruncatesTowardZero) {
    auto pairs = operand_pairs();
    both_ways(GAME, [&](std::vector<uint64_t>& seen) {
        for (auto [ua, ub] : pairs) {
            // In 64 bits, -2^31 / -1 is a representable 2^31, which narrows to 0x80000000; the
            // same division in int32_t would be undefined on the host.
            int64_t a = int32_t(ua), b = int32_t(ub);
            uint32_t q = uint32_t(int64_t(a / b)), r = uint32_t(int64_t(a % b));  // -2^31 / -1 wraps
            struct {
                uint32_t pc, d0, d1;
            } calls[] = {{LDIV, q, r}, {LMOD, r, q}, {UMOD, ua % ub, ua / ub}};
            for (auto& c : calls) {
                uint32_t d0 = call_c(c.pc, {ua, ub});
                ASSERT_EQ(d0, c.d0) << std::hex << c.pc << ": " << a << ", " << b;
                ASSERT_EQ(cpu.d[1], c.d1) << std::hex << c.pc << ": " << a << ", " << b;
                expect_result_flags(d0);
                expect_kept(GAME);
                seen.push_back(uint64_t(cpu.d[1]) << 32 | d0);
            }
        }
    });
}

TEST(IntegerArithmetic, ZeroDivisorIsTheZeroDivideException) {
    for (const module_pcs* m : MODULES) {
        for (uint32_t pc : {m->udiv, LDIV, LMOD, UMOD}) {
            // For BUMPER just its own udiv entry is run.
            if (m == &BUMPER && pc != m->udiv) continue;
            // Each entry gets its own machine, since the exception abandons the call midway.
            bztest::fresh_machine fm;
            prepare(*m);
            char want[96];
            // The expected pc depends on the module, not the entry, so the signed and remainder
            // routines must stop at the same divide as udiv.
            std::snprintf(want, sizeof want, "CPU exception 5 at %06x (%s)", m->zero_divide_pc,
                          m == &GAME ? "_T$UDiv" : "?");
            try {
                call_c(pc, {1234, 0});
                ADD_FAILURE() << "no exception from " << std::hex << pc;
            } catch (const bztest::fatal_stop& e) {
                EXPECT_STREQ(e.what(), want);
            }
        }
    }
}

}  // namespace
