// 68000 operations whose flag rules are too long to inline: shifts and rotates by a
// count (0-63), BCD arithmetic and the 16-bit divisions. Shared by the recompiled
// routines and the interpreter; each sets the flags in the CPU state.
#pragma once
#include <cstdint>

uint32_t op_asr_b(uint32_t v, uint32_t count);
uint32_t op_asr_w(uint32_t v, uint32_t count);
uint32_t op_asr_l(uint32_t v, uint32_t count);
uint32_t op_asl_b(uint32_t v, uint32_t count);
uint32_t op_asl_w(uint32_t v, uint32_t count);
uint32_t op_asl_l(uint32_t v, uint32_t count);
uint32_t op_lsr_b(uint32_t v, uint32_t count);
uint32_t op_lsr_w(uint32_t v, uint32_t count);
uint32_t op_lsr_l(uint32_t v, uint32_t count);
uint32_t op_lsl_b(uint32_t v, uint32_t count);
uint32_t op_lsl_w(uint32_t v, uint32_t count);
uint32_t op_lsl_l(uint32_t v, uint32_t count);
uint32_t op_roxr_b(uint32_t v, uint32_t count);
uint32_t op_roxr_w(uint32_t v, uint32_t count);
uint32_t op_roxr_l(uint32_t v, uint32_t count);
uint32_t op_roxl_b(uint32_t v, uint32_t count);
uint32_t op_roxl_w(uint32_t v, uint32_t count);
uint32_t op_roxl_l(uint32_t v, uint32_t count);
uint32_t op_ror_b(uint32_t v, uint32_t count);
uint32_t op_ror_w(uint32_t v, uint32_t count);
uint32_t op_ror_l(uint32_t v, uint32_t count);
uint32_t op_rol_b(uint32_t v, uint32_t count);
uint32_t op_rol_w(uint32_t v, uint32_t count);
uint32_t op_rol_l(uint32_t v, uint32_t count);
uint32_t op_asl(uint32_t v, uint32_t count, int width);

uint32_t op_abcd(uint32_t dst, uint32_t src);
uint32_t op_sbcd(uint32_t dst, uint32_t src);  // NBCD is op_sbcd(0, operand)

// The dividend is the whole data register reg; the result goes back into it.
void op_divs_w(int reg, uint32_t divisor, uint32_t pc);
void op_divu_w(int reg, uint32_t divisor, uint32_t pc);

using shift_helper = uint32_t (*)(uint32_t, uint32_t);
// Index = type * 6 + direction * 3 + size (type 0 AS, 1 LS, 2 ROX, 3 RO; direction
// 0 right, 1 left; size 0 byte, 1 word, 2 long), as the 68000 encodes register shifts.
extern const shift_helper shift_helpers[24];
