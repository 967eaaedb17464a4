// The 68000 interpreter for guest code without a recompiled routine (and for all code
// with "--interp"). It shares the CPU state, the instruction counter and the flag helpers
// of alu.h and arith.h with the recompiled routines, so both always agree.
#pragma once
#include <cstdint>

// Runs from pc until execution reaches the recompiled range (unless interpret_all),
// a jump or call leaves the interpreter, a system call redirects, or a taken backward
// branch finds the deadline passed (event pending is then set). Returns the next pc.
uint32_t interpret(uint32_t pc);
// The same, also stopping (without executing it) at stop_pc; INTERP_NO_STOP means none.
// The four interpreter globals are saved and restored, so calls nest.
// A pc that is odd or lies above guest memory is the fatal report: code that ran off the
// end of memory or jumped to nowhere would otherwise spin without guest time moving.
uint32_t interpret_until(uint32_t pc, uint64_t stop_pc);

// No stop: a value beyond 32 bits, so no guest jump can reach it.
constexpr uint64_t INTERP_NO_STOP = uint64_t(1) << 32;

extern uint32_t interp_pc;        // next instruction; moves past each word as it is read
extern uint64_t interp_stop_pc;   // where the current interpret_until stops
extern uint32_t interp_leave;     // set when execution must go back to the caller
extern uint32_t interp_branched;  // a taken Bcc/BRA/DBcc or PC-relative JMP this instruction

// Executes the one instruction at interp_pc (does not count it).
void interp_step();

// Operand sizes: 0 byte, 1 word, 2 long.
enum interp_operand_kind : uint32_t { operand_dreg = 0, operand_areg = 1, operand_mem = 2, operand_imm = 3 };
struct interp_operand {
    uint32_t kind;
    uint32_t reg;
    uint32_t addr;  // memory operands
    uint32_t imm;   // immediates
};
// Decodes an effective address, reading its extension words and applying (An)+ / -(An).
// Mode 7 with register 5 to 7 is not an address this machine decodes.
void interp_decode_ea(uint32_t mode, uint32_t reg, int size, interp_operand* out);
uint32_t interp_read_ea(const interp_operand& op, int size);
void interp_write_ea(const interp_operand& op, int size, uint32_t value);
// d8(base,Xn): reads the brief extension word at interp_pc.
uint32_t interp_index_ea(uint32_t base);

// Masked a + b + x_in and d - s - x_in with all flags set (X only when set_x).
uint32_t interp_add(uint32_t a, uint32_t b, int size, uint32_t x_in, int set_x);
uint32_t interp_sub(uint32_t d, uint32_t s, int size, uint32_t x_in, int set_x);
// 1 when the 68000 condition 0-15 holds.
int interp_condition(int code);

// JSR/BSR (interp_pc holds the return address) and jumps: a target in the recompiled
// range is handed over to the recompiled code.
void interp_jsr(uint32_t target);
void interp_jump(uint32_t target);
