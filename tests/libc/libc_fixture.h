// A machine for the library routines of both program modules: the program modules' index,
// A6 at the module's statics, a character class table, and the comparison of a straight
// run with one that yields at every backward branch.
#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <vector>

#include "runtime/dispatch.h"
#include "tests/support/both_ways.h"
#include "tests/support/machine.h"

namespace libctest {

// Where one module keeps its copy of a routine and its statics.
struct module_pcs {
    const char* module;
    uint32_t statics;  // static base; A6 = statics + 0x8000
    uint32_t ctype;    // static offset of the character class table
    uint32_t memset, lmul, udiv, strcmp, strlen, strcpy, atoi, strtol, strtoul;
    uint32_t zero_divide_pc;
};
inline constexpr module_pcs GAME{"game", 0x200000, 0x2299, 0x119c26, 0x119cdc, 0x119d4e, 0x119038, 0x1190ac,
                                 0x1190ca, 0x119204, 0x119226, 0x1192cc, 0x119d56};
inline constexpr module_pcs BUMPER{"bumper", 0x0f0000, 0x0543, 0x0e249c, 0x0e2552, 0x0e25c4, 0x0e1998, 0x0e1a0c,
                                   0x0e1a2a, 0x0e1a7a, 0x0e1a9c, 0x0e1b42, 0x0e25cc};
inline const module_pcs* const MODULES[] = {&GAME, &BUMPER};

// Game module routines that the intro module has no copy of.
constexpr uint32_t MEMCPY = 0x119b14, TOUPPER = 0x119bcc, TOLOWER = 0x119bfa;
constexpr uint32_t LDIV = 0x119d14, LMOD = 0x119d3e, UMOD = 0x119d46;
constexpr uint32_t STRCAT = 0x1190e6, STRHCPY = 0x119104, STRNCPY = 0x11911a, STRNCMP = 0x119148,
                   STRNCAT = 0x11918a, INDEX = 0x1191bc, RINDEX = 0x1191e0;

constexpr uint32_t ERRNO = 0x000c;
// Values the registers hold on entry, to see that routines keep them.
constexpr uint32_t KEEP[16] = {0, 0, 0xd2d2d2d2, 0xd3d3d3d3, 0xd4d4d4d4, 0xd5d5d5d5, 0xd6d6d6d6, 0xd7d7d7d7,
                               0xa0a0a0a0, 0xa1a1a1a1, 0xa2a2a2a2, 0xa3a3a3a3, 0xa4a4a4a4, 0xa5a5a5a5, 0, 0};

inline uint32_t static_at(const module_pcs& m, uint32_t o) { return m.statics + o; }

// The character classes of the module's table as the library reads them: white space,
// digits and both cases of letters; the 128 bytes below the table (reached by negative
// characters) hold other values on purpose.
inline void write_ctype(const module_pcs& m) {
    uint32_t t = static_at(m, m.ctype);
    for (int c = 0; c < 256; c++) {
        uint8_t f = 0;
        if (c < 128) {
            if (c == ' ' || (c >= 9 && c <= 13)) f |= 0x10;
            if (c >= '0' && c <= '9') f |= 0x08;
            if (c >= 'A' && c <= 'Z') f |= 0x02;
            if (c >= 'a' && c <= 'z') f |= 0x04;
        }
        guest_wb(t + uint32_t(c), f);
    }
    for (int c = 1; c <= 128; c++) guest_wb(t - uint32_t(c), 0x10);  // "white space" below the table
}

inline void prepare(const module_pcs& m) {
    build_dispatch_index_for(PROGRAM_MODULES);
    for (int i = 2; i < 8; i++) cpu.d[i] = KEEP[i];
    for (int i = 0; i < 6; i++) cpu.a[i] = KEEP[8 + i];
    cpu.a[6] = m.statics + 0x8000;
    write_ctype(m);
}

// Registers D2-D7 and A0-A6 as prepare left them (what a routine that keeps them returns).
inline void expect_kept(const module_pcs& m, unsigned scratch_mask = 0) {
    for (int i = 2; i < 8; i++)
        if (!(scratch_mask & (1u << i))) {
            EXPECT_EQ(cpu.d[i], KEEP[i]) << "d" << i;
        }
    for (int i = 0; i < 6; i++)
        if (!(scratch_mask & (1u << (8 + i)))) {
            EXPECT_EQ(cpu.a[i], KEEP[8 + i]) << "a" << i;
        }
    EXPECT_EQ(cpu.a[6], m.statics + 0x8000);
    EXPECT_EQ(cpu.a[7], bztest::STACK_TOP);
}

// Runs body straight and yielding at every backward branch; body appends what it saw to
// the vector, and both runs must see the same and end in the same machine state.
// Returns the number of yields.
template <class Body> long both_ways(const module_pcs& m, Body body) {
    return bztest::both_ways_seen([&] { prepare(m); }, body);
}

inline uint64_t flags() { return uint64_t(cpu.x) << 4 | cpu.n << 3 | cpu.z << 2 | cpu.v << 1 | cpu.c; }

// A small deterministic generator for the random cases.
struct rng {
    uint64_t s;
    uint32_t next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return uint32_t(s >> 11);
    }
    // Values of every magnitude: a random number shifted right by 0 to 31 bits.
    uint32_t any() {
        uint32_t v = next();
        return v >> (next() % 32);
    }
};

inline bool sanitized() { return std::getenv("BZ_SANITIZED") != nullptr; }

}  // namespace libctest
