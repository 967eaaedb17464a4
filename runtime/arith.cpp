/*
 * Computes 68000 shifts, rotates, BCD sums and 16-bit divisions on host integers and leaves the
 * flags in the global cpu. The local functions take the width w in bits and mask the value to it;
 * the sized wrappers fix w, and shift_helpers lets a caller pick a wrapper by index. Shifts and
 * BCD return a zero-extended result for the caller to store, while the divisions write their data
 * register themselves.
 */
#include "runtime/arith.h"

#include "runtime/cpu.h"
#include "runtime/dispatch.h"

namespace {

// Width 32 is a separate case because shifting a 32-bit value by 32 is undefined in C++.
inline uint32_t width_mask(int w) { return w == 32 ? 0xFFFFFFFFu : (1u << w) - 1; }
inline uint32_t msb(uint32_t v, int w) { return (v >> (w - 1)) & 1; }
inline uint32_t bit(uint32_t v, int b) { return (v >> b) & 1; }

// Count 0: value unchanged, V and C cleared, N and Z from the value, X kept.
inline uint32_t shift_zero(uint32_t v, int w) {
    v &= width_mask(w);
    cpu.v = 0;
    cpu.c = 0;
    cpu.n = uint8_t(msb(v, w));
    cpu.z = v == 0;
    return v;
}

inline uint32_t set_nz(uint32_t r, int w) {
    r &= width_mask(w);
    cpu.n = uint8_t(msb(r, w));
    cpu.z = r == 0;
    return r;
}

uint32_t asr(uint32_t v, uint32_t count, int w) {
    if (count == 0) return shift_zero(v, w);
    v &= width_mask(w);
    uint32_t sign = msb(v, w);
    uint32_t r, out;
    // From w on only copies of the sign are left, and a host shift by 32 or more would be
    // undefined.
    if (count >= uint32_t(w)) {
        r = sign ? width_mask(w) : 0;
        out = sign;
    } else {
        out = bit(v, int(count) - 1);
        r = v >> count;
        // Fills the vacated top bits with the sign: byte 0x81 by 1 gives 0x40, then 0x80 is merged
        // in for 0xC0, with C and X set from the lost bit 0.
        if (sign) r |= width_mask(w) & ~(width_mask(w) >> count);
    }
    cpu.c = cpu.x = uint8_t(out);
    cpu.v = 0;
    return set_nz(r, w);
}

uint32_t lsr(uint32_t v, uint32_t count, int w) {
    if (count == 0) return shift_zero(v, w);
    v &= width_mask(w);
    uint32_t r, out;
    if (count < uint32_t(w)) {
        out = bit(v, int(count) - 1);
        r = v >> count;
    } else {
        // At exactly w the last bit out is the old top bit; past that, only zeros shifted in
        // behind it come out.
        out = count == uint32_t(w) ? msb(v, w) : 0;
        r = 0;
    }
    cpu.c = cpu.x = uint8_t(out);
    cpu.v = 0;
    return set_nz(r, w);
}

uint32_t lsl(uint32_t v, uint32_t count, int w) {
    if (count == 0) return shift_zero(v, w);
    v &= width_mask(w);
    uint32_t r, out;
    if (count < uint32_t(w)) {
        out = bit(v, w - int(count));
        r = (v << count) & width_mask(w);
    } else {
        out = count == uint32_t(w) ? bit(v, 0) : 0;
        r = 0;
    }
    cpu.c = cpu.x = uint8_t(out);
    cpu.v = 0;
    return set_nz(r, w);
}

uint32_t rol(uint32_t v, uint32_t count, int w) {
    if (count == 0) return shift_zero(v, w);
    v &= width_mask(w);
    // k = 0 must skip the host shift by w. A byte rotated by 8 keeps its value, yet C still takes
    // its bit 0; X is untouched.
    uint32_t k = count % uint32_t(w);
    uint32_t r = k ? ((v << k) | (v >> (w - int(k)))) & width_mask(w) : v;
    cpu.c = uint8_t(bit(r, 0));
    cpu.v = 0;
    return set_nz(r, w);
}

uint32_t ror(uint32_t v, uint32_t count, int w) {
    if (count == 0) return shift_zero(v, w);
    v &= width_mask(w);
    uint32_t k = count % uint32_t(w);
    uint32_t r = k ? ((v >> k) | (v << (w - int(k)))) & width_mask(w) : v;
    cpu.c = uint8_t(msb(r, w));
    cpu.v = 0;
    return set_nz(r, w);
}

// X is one more bit of the ring, so a byte is back at its start after 9 steps. Count 0 skips the
// loop and copies X into C, which is why shift_zero, with its cleared C, is not used here.
uint32_t roxl(uint32_t v, uint32_t count, int w) {
    v &= width_mask(w);
    uint32_t x = cpu.x;
    for (uint32_t i = count % uint32_t(w + 1); i > 0; i--) {
        uint32_t out = msb(v, w);
        v = ((v << 1) | x) & width_mask(w);
        x = out;
    }
    cpu.x = cpu.c = uint8_t(x);
    cpu.v = 0;
    return set_nz(v, w);
}

uint32_t roxr(uint32_t v, uint32_t count, int w) {
    v &= width_mask(w);
    uint32_t x = cpu.x;
    for (uint32_t i = count % uint32_t(w + 1); i > 0; i--) {
        uint32_t out = v & 1;
        v = (v >> 1) | (x << (w - 1));
        x = out;
    }
    cpu.x = cpu.c = uint8_t(x);
    cpu.v = 0;
    return set_nz(v, w);
}

}  // namespace

uint32_t op_asl(uint32_t value, uint32_t count, int w) {
    if (count == 0) return shift_zero(value, w);
    uint32_t v = value & width_mask(w);
    uint32_t r;
    if (count < uint32_t(w)) {
        r = (v << count) & width_mask(w);
        cpu.c = cpu.x = uint8_t(bit(v, w - int(count)));
        // The top count+1 bits must be all equal, or the sign changed during the shift.
        uint32_t top = v >> (w - 1 - int(count));
        // Count 31 on a long would need a shift by 32, hence the fixed mask. Byte 0x40 by 1 has
        // top = 1 against all = 3 and sets V; 0xC0 has top = 3 and clears it.
        uint32_t all = count + 1 >= 32 ? 0xFFFFFFFFu : (1u << (count + 1)) - 1;
        cpu.v = !(top == 0 || top == all);
    } else {
        r = 0;
        cpu.c = cpu.x = uint8_t(count == uint32_t(w) ? bit(v, 0) : 0);
        // Zeros have replaced the whole value, so a bit that was set must have changed the sign on
        // its way out.
        cpu.v = v != 0;
    }
    return set_nz(r, w);
}

uint32_t op_asr_b(uint32_t v, uint32_t c) { return asr(v, c, 8); }
uint32_t op_asr_w(uint32_t v, uint32_t c) { return asr(v, c, 16); }
uint32_t op_asr_l(uint32_t v, uint32_t c) { return asr(v, c, 32); }
uint32_t op_asl_b(uint32_t v, uint32_t c) { return op_asl(v, c, 8); }
uint32_t op_asl_w(uint32_t v, uint32_t c) { return op_asl(v, c, 16); }
uint32_t op_asl_l(uint32_t v, uint32_t c) { return op_asl(v, c, 32); }
uint32_t op_lsr_b(uint32_t v, uint32_t c) { return lsr(v, c, 8); }
uint32_t op_lsr_w(uint32_t v, uint32_t c) { return lsr(v, c, 16); }
uint32_t op_lsr_l(uint32_t v, uint32_t c) { return lsr(v, c, 32); }
uint32_t op_lsl_b(uint32_t v, uint32_t c) { return lsl(v, c, 8); }
uint32_t op_lsl_w(uint32_t v, uint32_t c) { return lsl(v, c, 16); }
uint32_t op_lsl_l(uint32_t v, uint32_t c) { return lsl(v, c, 32); }
uint32_t op_roxr_b(uint32_t v, uint32_t c) { return roxr(v, c, 8); }
uint32_t op_roxr_w(uint32_t v, uint32_t c) { return roxr(v, c, 16); }
uint32_t op_roxr_l(uint32_t v, uint32_t c) { return roxr(v, c, 32); }
uint32_t op_roxl_b(uint32_t v, uint32_t c) { return roxl(v, c, 8); }
uint32_t op_roxl_w(uint32_t v, uint32_t c) { return roxl(v, c, 16); }
uint32_t op_roxl_l(uint32_t v, uint32_t c) { return roxl(v, c, 32); }
uint32_t op_ror_b(uint32_t v, uint32_t c) { return ror(v, c, 8); }
uint32_t op_ror_w(uint32_t v, uint32_t c) { return ror(v, c, 16); }
uint32_t op_ror_l(uint32_t v, uint32_t c) { return ror(v, c, 32); }
uint32_t op_rol_b(uint32_t v, uint32_t c) { return rol(v, c, 8); }
uint32_t op_rol_w(uint32_t v, uint32_t c) { return rol(v, c, 16); }
uint32_t op_rol_l(uint32_t v, uint32_t c) { return rol(v, c, 32); }

// The order must match the index formula: type 1, direction 1, size 2 gives 6 + 3 + 2 = 11,
// op_lsl_l.
const shift_helper shift_helpers[24] = {
    op_asr_b,  op_asr_w,  op_asr_l,  op_asl_b,  op_asl_w,  op_asl_l,
    op_lsr_b,  op_lsr_w,  op_lsr_l,  op_lsl_b,  op_lsl_w,  op_lsl_l,
    op_roxr_b, op_roxr_w, op_roxr_l, op_roxl_b, op_roxl_w, op_roxl_l,
    op_ror_b,  op_ror_w,  op_ror_l,  op_rol_b,  op_rol_w,  op_rol_l,
};

uint32_t op_abcd(uint32_t d, uint32_t s) {
    int low = int(d & 0x0F) + int(s & 0x0F) + cpu.x;
    int sum = int(d & 0xF0) + int(s & 0xF0) + low;
    // Corrects the low digit: 0x19 + 0x28 has low = 17 and sum = 0x41, and adding 6 gives 0x47.
    if (low > 9) sum += 6;
    bool carry = sum > 0x99;
    if (carry) sum += 0x60;
    uint32_t r = uint32_t(sum) & 0xFF;
    cpu.x = cpu.c = carry;
    // Z is only ever cleared, so after a chain of bytes it tells whether the whole number was
    // zero, provided it was set beforehand.
    if (r) cpu.z = 0;
    cpu.v = 0;
    cpu.n = (r >> 7) & 1;
    return r;
}

uint32_t op_sbcd(uint32_t d, uint32_t s) {
    int low = int(d & 0x0F) - int(s & 0x0F) - cpu.x;
    int t = int(d & 0xF0) - int(s & 0xF0) + low;
    // 0x42 - 0x15 has low = -3 and t = 0x2D, corrected to 0x27. 0x00 - 0x01 reaches -7, borrows,
    // and wraps to 0x99.
    if (low < 0) t -= 6;
    bool borrow = t < 0;
    if (borrow) t -= 0x60;
    uint32_t r = uint32_t(t) & 0xFF;
    cpu.x = cpu.c = borrow;
    if (r) cpu.z = 0;
    cpu.v = 0;
    cpu.n = (r >> 7) & 1;
    return r;
}

void op_divs_w(int reg, uint32_t divisor, uint32_t pc) {
    int32_t dv = int16_t(divisor & 0xFFFF);
    if (dv == 0) cpu_exception(5, pc);
    cpu.c = 0;
    int32_t dividend = int32_t(cpu.d[reg]);
    // This quotient overflows even 32 bits and is undefined in C++, so it is caught before the
    // division. As in the range check below, the register keeps its dividend.
    if (dividend == INT32_MIN && dv == -1) {
        cpu.n = 1; cpu.z = 0; cpu.v = 1;
        return;
    }
    int32_t q = dividend / dv;
    int32_t rem = dividend % dv;
    if (q < -32768 || q > 32767) {
        cpu.n = 1; cpu.z = 0; cpu.v = 1;
        return;
    }
    // Remainder high, quotient low. C++ truncates toward zero and gives the remainder the
    // dividend's sign, as DIVS does: -7 / 2 stores 0xFFFFFFFD.
    cpu.d[reg] = (uint32_t(rem) << 16) | (uint32_t(q) & 0xFFFF);
    cpu.v = 0;
    cpu.z = (q & 0xFFFF) == 0;
    cpu.n = (uint32_t(q) >> 15) & 1;
}

void op_divu_w(int reg, uint32_t divisor, uint32_t pc) {
    uint32_t dv = divisor & 0xFFFF;
    if (dv == 0) cpu_exception(5, pc);
    cpu.c = 0;
    uint32_t q = cpu.d[reg] / dv;
    uint32_t rem = cpu.d[reg] % dv;
    if (q > 0xFFFF) {
        cpu.n = 1; cpu.z = 0; cpu.v = 1;
        return;
    }
    // 0x12345 / 0x10 stores 0x00051234: remainder 5, quotient 0x1234.
    cpu.d[reg] = (rem << 16) | q;
    cpu.v = 0;
    cpu.z = q == 0;
    cpu.n = (q >> 15) & 1;
}
