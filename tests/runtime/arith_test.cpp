// The shift, rotate, BCD and division helpers against a one-bit-at-a-time model and
// against the recorded register-to-register cases of the per-instruction vectors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/arith.h"
#include "runtime/cpu.h"
#include "tests/support/machine.h"
#include "tests/support/vector_file.h"

namespace {

// Field order matters: the expected flags in the tests are brace-initialised as x, n, z, v, c.
struct flags { uint8_t x, n, z, v, c; };
flags now() { return {cpu.x, cpu.n, cpu.z, cpu.v, cpu.c}; }
bool same(flags a, flags b) { return a.x == b.x && a.n == b.n && a.z == b.z && a.v == b.v && a.c == b.c; }

// One-bit-at-a-time model of the 68000 register shifts; type 0 AS, 1 LS, 2 ROX, 3 RO.
uint32_t model(int type, bool left, int bits, uint32_t v, uint32_t count, flags& f) {
    // Shifting a 32-bit one by 32 is undefined in C++, so the long width gets its mask directly.
    uint32_t mask = bits == 32 ? 0xffffffffu : (1u << bits) - 1;
    uint32_t msb = 1u << (bits - 1);
    v &= mask;
    bool vflag = false, carry = false;
    for (uint32_t i = 0; i < count; i++) {
        if (left) {
            bool out = v & msb;
            // ROX feeds in the X left by the previous step, so f.x may change only after this line
            // has read it. RO feeds back the bit that just fell out.
            uint32_t in = type == 2 ? f.x : type == 3 ? out : 0;
            uint32_t nv = ((v << 1) | in) & mask;
            // V is sticky: one sign change at any step sets it, even if later steps undo it. Byte
            // 0x40 shifted left twice ends as 0, yet V stays set from the 0x40 to 0x80 step.
            if (type == 0 && ((nv & msb) != 0) != ((v & msb) != 0)) vflag = true;
            v = nv;
            carry = out;
        } else {
            bool out = v & 1;
            uint32_t in = type == 0 ? (v & msb) : type == 2 ? (f.x ? msb : 0) : type == 3 ? (out ? msb : 0) : 0;
            v = (v >> 1) | in;
            carry = out;
        }
        // Plain rotates never touch X; with a count of 0 the loop doesn't run, so X survives for
        // every type.
        if (type != 3) f.x = carry;
    }
    f.n = (v & msb) != 0;
    f.z = v == 0;
    f.v = vflag;
    // With nothing shifted out there is no carry to report: ROX copies X into C, the others clear
    // it.
    if (count == 0) f.c = type == 2 ? f.x : 0;
    else f.c = carry;
    return v;
}

TEST(Arith, ShiftsAndRotatesMatchTheBitModel) {
    bztest::fresh_machine m;
    const int widths[3] = {8, 16, 32};
    std::vector<uint32_t> samples;
    // Multiplying repeats the byte in all four lanes, so each width sees every pattern; the XOR
    // makes the lanes differ. For b = 1 this gives 0x01010181.
    for (uint32_t b = 0; b < 256; b++) samples.push_back(b * 0x01010101u ^ (b << 7));
    for (uint32_t s : {0u, 1u, 0x80u, 0x8000u, 0x80000000u, 0x7fffffffu, 0xffffffffu, 0x40000000u, 0xc0000001u})
        samples.push_back(s);
    for (int type = 0; type < 4; type++)
        for (int dir = 0; dir < 2; dir++)
            for (int size = 0; size < 3; size++) {
                // The table runs by type, then direction (0 right, 1 left), then size: ROXL.w is 2
                // * 6 + 3 + 1 = 16.
                shift_helper h = shift_helpers[type * 6 + dir * 3 + size];
                int bits = widths[size];
                for (uint32_t v : samples)
                    for (uint32_t count = 0; count < 64; count++)
                        for (uint8_t xin = 0; xin < 2; xin++) {
                            flags f{xin, 1, 1, 1, 1};
                            uint32_t want = model(type, dir == 1, bits, v, count, f);
                            // Starting the flags at 1 exposes a helper that forgets to clear one.
                            // X gets the same value the model started from.
                            cpu.x = xin; cpu.n = cpu.z = cpu.v = cpu.c = 1;
                            // v is passed uncut even for byte and word, so its high bits must not
                            // affect the low part of the result or the flags.
                            uint32_t got = h(v, count);
                            uint32_t mask = bits == 32 ? 0xffffffffu : (1u << bits) - 1;
                            ASSERT_EQ(got & mask, want) << "type " << type << " dir " << dir << " size " << size
                                                        << " v " << std::hex << v << " count " << std::dec << count;
                            ASSERT_TRUE(same(now(), f)) << "flags: type " << type << " dir " << dir << " size " << size
                                                        << " v " << std::hex << v << " count " << std::dec << count
                                                        << " x " << int(xin);
                        }
            }
}

TEST(Arith, EdgeCases) {
    bztest::fresh_machine m;
    struct row { const char* what; uint32_t (*fn)(uint32_t, uint32_t); uint32_t v, count; uint8_t xin;
                 uint32_t result; flags f; };
    const row rows[] = {
        {"asl.l by 32 clears and sets V from any lost bit", op_asl_l, 1, 32, 0, 0, {1, 0, 1, 1, 1}},
        {"asl.b overflow when the sign changes", op_asl_b, 0x40, 1, 0, 0x80, {0, 1, 0, 1, 0}},
        {"asr.w keeps the sign", op_asr_w, 0x8000, 15, 0, 0xffff, {0, 1, 0, 0, 0}},
        {"lsr.l by 0 keeps X, clears C", op_lsr_l, 0x80000000u, 0, 1, 0x80000000u, {1, 1, 0, 0, 0}},
        {"roxl.b by 0 copies X into C", op_roxl_b, 0, 0, 1, 0, {1, 0, 1, 0, 1}},
        {"roxr.b by 9 is the identity", op_roxr_b, 0x5a, 9, 0, 0x5a, {0, 0, 0, 0, 0}},
        {"rol.w by 16 keeps value, C = bit 0", op_rol_w, 0x8001, 16, 0, 0x8001, {0, 1, 0, 0, 1}},
        {"ror.b by 0 leaves X alone", op_ror_b, 0x01, 0, 1, 0x01, {1, 0, 0, 0, 0}},
    };
    for (const row& r : rows) {
        // The flags other than X start at 0 here, the reverse of the sweep above, so a flag that
        // should be set but isn't written shows up.
        cpu.x = r.xin; cpu.n = cpu.z = cpu.v = cpu.c = 0;
        // There is no mask on the result: for these rows the byte and word helpers must return
        // clear high bits, as in 0xffff for asr.w.
        EXPECT_EQ(r.fn(r.v, r.count), r.result) << r.what;
        EXPECT_TRUE(same(now(), r.f)) << r.what;
    }
}

TEST(Arith, DivisionsFatalOnZeroDivisor) {
    bztest::fresh_machine m;
    cpu.d[0] = 100;
    EXPECT_THROW(op_divu_w(0, 0, 0x100), bztest::fatal_stop);
    EXPECT_THROW(op_divs_w(0, 0x10000, 0x100), bztest::fatal_stop);  // only the low word counts
    // The divisor word 0xffff is -1 when signed, so the quotient would be 2147483648, far beyond a
    // signed 16-bit result.
    cpu.d[1] = 0x80000000u;
    op_divs_w(1, 0xffff, 0x100);  // overflow leaves the register alone
    EXPECT_EQ(cpu.d[1], 0x80000000u);
    EXPECT_EQ(cpu.v, 1);
}

// Register-to-register instruction cases of the vector files.
std::string vector_dir() { return std::string(BZ_M68K_VECTORS) + "/"; }

// Callers take false as a missing file and skip, which ends the whole test, including files not
// yet reached.
bool load(const std::string& file, std::vector<vec68k::test_case>& cases) {
    return vec68k::load_file(vector_dir() + file, cases);
}

// Only the data registers and the five condition bits are set, so just the register forms of an
// instruction can be replayed from this state.
void start_from(const vec68k::cpu_snapshot& s) {
    for (int i = 0; i < 8; i++) cpu.d[i] = s.d[i];
    ccr_unpack(s.sr & 0x1f);
}

// ccr_mask picks the flags to compare, with X in bit 4, then N, Z, V, and C in bit 0.
void expect_final(const vec68k::test_case& t, uint8_t ccr_mask = 0x1f) {
    for (int i = 0; i < 8; i++) EXPECT_EQ(cpu.d[i], t.final.d[i]) << t.name << " d" << i;
    EXPECT_EQ(ccr_pack() & ccr_mask, t.final.sr & ccr_mask) << t.name;
}

// Looks at the low byte alone: 0x99 passes, 0x9a and 0xa0 fail.
bool valid_bcd(uint32_t b) { return (b & 0x0f) <= 9 && (b & 0xf0) <= 0x90; }

TEST(ArithVectors, RegisterShiftsAndRotates) {
    const char* names[] = {"ASL", "ASR", "LSL", "LSR", "ROXL", "ROXR", "ROL", "ROR"};
    const char* sizes[] = {"b", "w", "l"};
    bztest::fresh_machine m;
    int checked = 0;
    for (const char* n : names)
        for (const char* sz : sizes) {
            std::vector<vec68k::test_case> cases;
            std::string file = std::string(n) + "." + sz + ".json.bin";
            if (!load(file, cases)) GTEST_SKIP() << "vector files not present: " << file;
            for (const auto& t : cases) {
                uint16_t op = uint16_t(t.initial.prefetch[0]);
                if ((op & 0xf000) != 0xe000 || ((op >> 6) & 3) == 3) continue;  // memory form
                // The opcode picks the helper, not the file name. 0xe34a gives type 1, dir 1, size
                // 1, register 2 and count field 1: LSL.W #1,D2, table entry 10.
                int type = (op >> 3) & 3, dir = (op >> 8) & 1, size = (op >> 6) & 3;
                int reg = op & 7, cnt = (op >> 9) & 7;
                start_from(t.initial);
                // Bit 5 set means the count is in a register, taken modulo 64; otherwise it is in
                // the opcode, where 0 stands for 8. It is read before the write-back because both
                // fields may name one register.
                uint32_t count = (op & 0x20) ? (cpu.d[cnt] & 63) : (cnt ? cnt : 8);
                uint32_t mask = size == 0 ? 0xff : size == 1 ? 0xffff : 0xffffffffu;
                uint32_t r = shift_helpers[type * 6 + dir * 3 + size](cpu.d[reg] & mask, count);
                // Byte and word forms leave the rest of the register as it was.
                cpu.d[reg] = (cpu.d[reg] & ~mask) | (r & mask);
                expect_final(t);
                checked++;
            }
        }
    // Files that load but hold no register form would otherwise pass with nothing checked.
    EXPECT_GT(checked, 0);
}

TEST(ArithVectors, BcdRegisterForms) {
    bztest::fresh_machine m;
    for (const char* file : {"ABCD.json.bin", "SBCD.json.bin", "NBCD.json.bin"}) {
        std::vector<vec68k::test_case> cases;
        if (!load(file, cases)) GTEST_SKIP() << "vector files not present";
        bool nbcd = file[0] == 'N', sub = file[0] != 'A';
        for (const auto& t : cases) {
            uint16_t op = uint16_t(t.initial.prefetch[0]);
            start_from(t.initial);
            // Only valid BCD operands have a defined result; V is undefined (we clear it).
            if (nbcd) {
                if ((op & 0x38) != 0) continue;  // Dn only
                int r = op & 7;
                if (!valid_bcd(cpu.d[r])) continue;
                // NBCD is a decimal subtraction from zero, so it shares the SBCD helper with 0 as
                // the first operand.
                uint32_t v = op_sbcd(0, cpu.d[r] & 0xff);
                cpu.d[r] = (cpu.d[r] & ~0xffu) | (v & 0xff);
            } else {
                if (op & 8) continue;  // -(An),-(An)
                int rx = (op >> 9) & 7, ry = op & 7;
                if (!valid_bcd(cpu.d[rx]) || !valid_bcd(cpu.d[ry])) continue;
                // The destination rx goes first: SBCD subtracts ry from rx, so swapping them would
                // break it.
                uint32_t v = sub ? op_sbcd(cpu.d[rx] & 0xff, cpu.d[ry] & 0xff)
                                 : op_abcd(cpu.d[rx] & 0xff, cpu.d[ry] & 0xff);
                cpu.d[rx] = (cpu.d[rx] & ~0xffu) | (v & 0xff);
            }
            // 0x1d is all five flags without V.
            expect_final(t, 0x1d);
        }
    }
}

TEST(ArithVectors, DivisionsByRegister) {
    bztest::fresh_machine m;
    for (const char* file : {"DIVU.json.bin", "DIVS.json.bin"}) {
        std::vector<vec68k::test_case> cases;
        if (!load(file, cases)) GTEST_SKIP() << "vector files not present";
        bool sign = file[3] == 'S';
        for (const auto& t : cases) {
            uint16_t op = uint16_t(t.initial.prefetch[0]);
            if ((op & 0x38) != 0) continue;  // divisor in Dn only
            start_from(t.initial);
            uint32_t divisor = cpu.d[op & 7] & 0xffff;
            if (divisor == 0) continue;      // exception frame: not modelled here
            int reg = (op >> 9) & 7;
            if (sign) op_divs_w(reg, divisor, 0); else op_divu_w(reg, divisor, 0);
            for (int i = 0; i < 8; i++) EXPECT_EQ(cpu.d[i], t.final.d[i]) << t.name;
            // After an overflow N and Z are not defined by the processor's manual.
            uint8_t mask = cpu.v ? 0x13 : 0x1f;
            // The mask depends on our own V, but both masks include V, so a wrong overflow
            // decision still fails here. 0x13 keeps X, V and C.
            EXPECT_EQ(ccr_pack() & mask, t.final.sr & mask) << t.name;
        }
    }
}

}  // namespace
