// Calls into the software floating point with values in registers, host IEEE doubles as
// the reference, and the fatal TRAPV report.
#pragma once
#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "tests/libc/libc_fixture.h"

namespace fptest {
using namespace libctest;

// Entry pcs of the game module's floating-point routines.
constexpr uint32_t UPACKF = 0x11b88c, UPACKD = 0x11b8a8, NORMD = 0x11b7ac, PACKF = 0x11b8de, PACKD = 0x11b8f8;
constexpr uint32_t DMUL = 0x11b294, DDIV = 0x11b46a, DCMP = 0x11b61c, DNEG = 0x11b656;

inline uint64_t bits(double v) { return std::bit_cast<uint64_t>(v); }
inline double value(uint64_t b) { return std::bit_cast<double>(b); }
// A zero of either sign is +0 in the package.
inline uint64_t plus_zero_bits(double v) { return v == 0 ? 0 : bits(v); }
inline uint32_t fbits(float v) { return std::bit_cast<uint32_t>(v); }
inline float fvalue(uint32_t b) { return std::bit_cast<float>(b); }
constexpr uint32_t hi(uint64_t v) { return uint32_t(v >> 32); }
constexpr uint32_t lo(uint64_t v) { return uint32_t(v); }
inline uint64_t d01() { return uint64_t(cpu.d[0]) << 32 | cpu.d[1]; }
inline uint64_t d23() { return uint64_t(cpu.d[2]) << 32 | cpu.d[3]; }

// Calls the routine at pc with a in D0:D1 and b in D2:D3 (the other registers as they
// are) and returns D0:D1.
inline uint64_t call_d(uint32_t pc, uint64_t a, uint64_t b) {
    cpu.d[2] = hi(b);
    cpu.d[3] = lo(b);
    bztest::call_c(pc, {hi(a), lo(a)});
    return d01();
}
inline uint64_t call_d(uint32_t pc, uint64_t a) {
    bztest::call_c(pc, {hi(a), lo(a)});
    return d01();
}

// The fatal report of the TRAPV at pc inside the named routine.
inline std::string trapv_report(uint32_t pc, const char* name) {
    char s[80];
    std::snprintf(s, sizeof s, "CPU exception 7 at %06x (%s)", pc, name);
    return s;
}

// Runs call on a fresh machine and expects it to end in the given fatal report.
template <class Call> void expect_fatal(const std::string& want, Call call) {
    bztest::fresh_machine fm;
    prepare(GAME);
    try {
        call();
        ADD_FAILURE() << "no fatal stop, expected " << want;
    } catch (const bztest::fatal_stop& e) {
        EXPECT_EQ(std::string(e.what()), want);
    }
}

// A double with a random fraction, a random sign and an exponent field in [elo, ehi].
inline uint64_t random_double(rng& r, int elo, int ehi) {
    uint64_t sign = uint64_t(r.next() & 1) << 63;
    uint64_t field = uint64_t(elo + int(r.next() % uint32_t(ehi - elo + 1)));
    uint64_t frac = (uint64_t(r.next()) << 32 | r.next()) & 0x000fffffffffffffull;
    return sign | field << 52 | frac;
}

// N and Z describe the high long of the result; X, V and C are clear.
inline void expect_result_flags(uint32_t high) {
    EXPECT_EQ(cpu.n, high >> 31);
    EXPECT_EQ(cpu.z, high == 0);
    EXPECT_EQ(cpu.v, 0);
    EXPECT_EQ(cpu.c, 0);
    EXPECT_EQ(cpu.x, 0);
}

}  // namespace fptest
