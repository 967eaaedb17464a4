// Flag-setting operations with 68000 rules, shared by recompiled routines and the
// interpreter. B is the operand width in bits (8, 16 or 32); operands and results are
// zero-extended to 32 bits, and the caller merges a byte or word into its register.
#pragma once
#include <cstdint>

#include "runtime/cpu.h"

template <int B> constexpr uint32_t alu_mask = B == 32 ? 0xFFFFFFFFu : (1u << B) - 1;
template <int B> constexpr uint32_t alu_sign = 1u << (B - 1);

template <int B> inline uint32_t sign_bit(uint32_t v) { return (v >> (B - 1)) & 1; }

// MOVE, TST, CLR, NOT, AND, OR, EOR, SWAP, MOVEQ: N and Z from the result, V and C cleared, X kept.
template <int B> inline uint32_t alu_logic(uint32_t r) {
    r &= alu_mask<B>;
    cpu.n = uint8_t(sign_bit<B>(r));
    cpu.z = r == 0;
    cpu.v = 0;
    cpu.c = 0;
    return r;
}
template <int B> inline void alu_tst(uint32_t r) { alu_logic<B>(r); }

// a + b + xin; set_x also writes X; extended forms only clear Z.
template <int B> inline uint32_t alu_add_core(uint32_t a, uint32_t b, uint32_t xin, bool set_x, bool extended) {
    a &= alu_mask<B>;
    b &= alu_mask<B>;
    uint32_t r = (a + b + xin) & alu_mask<B>;
    cpu.c = uint8_t(sign_bit<B>(((a | b) & ~r) | (a & b)));
    cpu.v = uint8_t(sign_bit<B>((r ^ a) & (r ^ b)));
    if (set_x) cpu.x = cpu.c;
    cpu.n = uint8_t(sign_bit<B>(r));
    if (extended) {
        if (r) cpu.z = 0;
    } else {
        cpu.z = r == 0;
    }
    return r;
}
// d - s - xin.
template <int B> inline uint32_t alu_sub_core(uint32_t d, uint32_t s, uint32_t xin, bool set_x, bool extended) {
    d &= alu_mask<B>;
    s &= alu_mask<B>;
    uint32_t r = (d - s - xin) & alu_mask<B>;
    cpu.c = uint8_t(sign_bit<B>(((r | s) & ~d) | (s & r)));
    cpu.v = uint8_t(sign_bit<B>((r ^ d) & (d ^ s)));
    if (set_x) cpu.x = cpu.c;
    cpu.n = uint8_t(sign_bit<B>(r));
    if (extended) {
        if (r) cpu.z = 0;
    } else {
        cpu.z = r == 0;
    }
    return r;
}

template <int B> inline uint32_t alu_add(uint32_t d, uint32_t s) { return alu_add_core<B>(d, s, 0, true, false); }
template <int B> inline uint32_t alu_addx(uint32_t d, uint32_t s) { return alu_add_core<B>(d, s, cpu.x, true, true); }
template <int B> inline uint32_t alu_sub(uint32_t d, uint32_t s) { return alu_sub_core<B>(d, s, 0, true, false); }
template <int B> inline uint32_t alu_subx(uint32_t d, uint32_t s) { return alu_sub_core<B>(d, s, cpu.x, true, true); }
// CMP, CMPA (B = 32 with a sign-extended source), CMPI, CMPM: X is kept.
template <int B> inline void alu_cmp(uint32_t d, uint32_t s) { alu_sub_core<B>(d, s, 0, false, false); }
template <int B> inline uint32_t alu_neg(uint32_t s) { return alu_sub_core<B>(0, s, 0, true, false); }
template <int B> inline uint32_t alu_negx(uint32_t s) { return alu_sub_core<B>(0, s, cpu.x, true, true); }

// EXT.W (byte to word, returns the new low word) and EXT.L (word to long).
inline uint32_t alu_ext_w(uint32_t v) { return alu_logic<16>(uint32_t(int32_t(int8_t(v)))); }
inline uint32_t alu_ext_l(uint32_t v) { return alu_logic<32>(uint32_t(int32_t(int16_t(v)))); }
// MULU.W and MULS.W: 16 x 16 to 32 bits.
inline uint32_t alu_mulu(uint32_t d, uint32_t s) { return alu_logic<32>((d & 0xFFFF) * (s & 0xFFFF)); }
inline uint32_t alu_muls(uint32_t d, uint32_t s) {
    return alu_logic<32>(uint32_t(int32_t(int16_t(d)) * int32_t(int16_t(s))));
}

// Sign extension without flags (MOVEA.W, ADDA.W, address arithmetic).
inline uint32_t sext8(uint32_t v) { return uint32_t(int32_t(int8_t(v))); }
inline uint32_t sext16(uint32_t v) { return uint32_t(int32_t(int16_t(v))); }
// Merging a byte or word result into a data register.
inline void set_byte(uint32_t& reg, uint32_t v) { reg = (reg & 0xFFFFFF00u) | (v & 0xFF); }
inline void set_word(uint32_t& reg, uint32_t v) { reg = (reg & 0xFFFF0000u) | (v & 0xFFFF); }

// The 68000 conditions, 0 (T) to 15 (LE).
inline bool cc_hi() { return !cpu.c && !cpu.z; }
inline bool cc_ls() { return cpu.c || cpu.z; }
inline bool cc_cc() { return !cpu.c; }
inline bool cc_cs() { return cpu.c; }
inline bool cc_ne() { return !cpu.z; }
inline bool cc_eq() { return cpu.z; }
inline bool cc_vc() { return !cpu.v; }
inline bool cc_vs() { return cpu.v; }
inline bool cc_pl() { return !cpu.n; }
inline bool cc_mi() { return cpu.n; }
inline bool cc_ge() { return cpu.n == cpu.v; }
inline bool cc_lt() { return cpu.n != cpu.v; }
inline bool cc_gt() { return !cpu.z && cpu.n == cpu.v; }
inline bool cc_le() { return cpu.z || cpu.n != cpu.v; }
inline bool cc_test(int code) {
    switch (code & 15) {
    case 0: return true;
    case 1: return false;
    case 2: return cc_hi();
    case 3: return cc_ls();
    case 4: return cc_cc();
    case 5: return cc_cs();
    case 6: return cc_ne();
    case 7: return cc_eq();
    case 8: return cc_vc();
    case 9: return cc_vs();
    case 10: return cc_pl();
    case 11: return cc_mi();
    case 12: return cc_ge();
    case 13: return cc_lt();
    case 14: return cc_gt();
    default: return cc_le();
    }
}
