// The game module's software floating point and number-to-text support. Values travel in
// registers: a double in D0:D1 (high long first), a second double in D2:D3, a single or an
// integer in D0. Between unpack and pack the routines compute on a 64-bit mantissa in D0:D1
// (hidden bit at bit 20 of D0), a guard long below it, the unbiased exponent in D7, the sign
// in bit 31 of D4 and a status byte in D5 that ends in the condition codes before TRAPV.
#pragma once
#include "recompiled/module_game.h"

namespace game {
uint32_t _T$DtoL(uint32_t pc);
uint32_t UPackF(uint32_t pc);
uint32_t UPackD(uint32_t pc);
uint32_t NormD(uint32_t pc);
uint32_t PackF(uint32_t pc);
uint32_t PackD(uint32_t pc);
uint32_t _T$LtoD(uint32_t pc);
uint32_t _T$UtoD(uint32_t pc);
uint32_t _T$DtoU(uint32_t pc);
uint32_t _T$DtoL(uint32_t pc);
uint32_t _T$FtoD(uint32_t pc);
uint32_t _T$DtoF(uint32_t pc);
uint32_t _T$DTrn(uint32_t pc);
uint32_t _T$DInt(uint32_t pc);
uint32_t _T$DAdd(uint32_t pc);
uint32_t AddNormD(uint32_t pc);
uint32_t _T$DMul(uint32_t pc);
uint32_t _T$DtoA(uint32_t pc);
uint32_t _T$FtoA(uint32_t pc);
uint32_t _T$UDiv(uint32_t pc);
}  // namespace game

namespace fp {

// Entry pcs of the routines that others call.
constexpr uint32_t UPACKF = 0x11b88c, UPACKD = 0x11b8a8, NORMD = 0x11b7ac, PACKF = 0x11b8de, PACKD = 0x11b8f8;
constexpr uint32_t LTOD = 0x11b662, UTOD = 0x11b692, DTOU = 0x11b6d2, DTOL = 0x11b69e, FTOD = 0x11ae14,
                   DTOF = 0x11ae34, DTRN = 0x11b734, DINT = 0x11ad98, DADD = 0x11ae7e, ADDNORMD = 0x11af9a,
                   DMUL = 0x11b294, DTOA = 0x11a906, UTOA = 0x11a8b4, UDIV = 0x119d4e;

inline uint32_t swap(uint32_t v) { return v << 16 | v >> 16; }

// MOVE to CCR, ANDI to CCR and ORI to CCR with the five condition bits X N Z V C.
inline void move_ccr(uint32_t v) { ccr_unpack(v & 0x1f); }
inline void and_ccr(uint32_t v) { ccr_unpack(ccr_pack() & v); }

// BSET, BCLR, BCHG and BTST on a data register: Z is the bit as it was.
inline uint32_t bset(uint32_t v, unsigned bit) {
    cpu.z = !((v >> (bit & 31)) & 1);
    return v | 1u << (bit & 31);
}
inline uint32_t bclr(uint32_t v, unsigned bit) {
    cpu.z = !((v >> (bit & 31)) & 1);
    return v & ~(1u << (bit & 31));
}
inline uint32_t bchg(uint32_t v, unsigned bit) {
    cpu.z = !((v >> (bit & 31)) & 1);
    return v ^ 1u << (bit & 31);
}
inline void btst(uint32_t v, unsigned bit) { cpu.z = !((v >> (bit & 31)) & 1); }

// The mantissa pairs shifted one bit through X: lsr.l #1,d0 ; roxr.l #1,d1 (; roxr.l #1,d2)
// and lsl.l #1,d2 ; roxl.l #1,d1 ; roxl.l #1,d0, D2 the guard long below D0:D1.
inline void shift_right_2() {
    cpu.d[0] = op_lsr_l(cpu.d[0], 1);
    cpu.d[1] = op_roxr_l(cpu.d[1], 1);
}
inline void shift_right_3() {
    shift_right_2();
    cpu.d[2] = op_roxr_l(cpu.d[2], 1);
}
inline void shift_left_3() {
    cpu.d[2] = op_lsl_l(cpu.d[2], 1);
    cpu.d[1] = op_roxl_l(cpu.d[1], 1);
    cpu.d[0] = op_roxl_l(cpu.d[0], 1);
}

// DBcc's decrement: the low word counts down, and false at -1 ends the loop.
inline bool dbra(uint32_t& reg) {
    set_word(reg, reg - 1);
    return uint16_t(reg) != 0xFFFF;
}

// The end of the adder's, the multiplier's and the divider's frames: Z and N of the result
// into the status byte, the status to the condition codes, the saved registers restored,
// TRAPV, RTS. `from` is the pc of the block entered.
struct status_end_pcs {
    uint32_t clear, test, zero, sign, negative, end, trapv;
    uint16_t saves;
};
constexpr status_end_pcs DADD_END{0, 0x11af82, 0x11af86, 0x11af8a, 0x11af8c, 0x11af90, 0x11af96, 0x00f0};
constexpr status_end_pcs DMUL_END{0x11b44a, 0x11b44c, 0x11b450, 0x11b454, 0x11b456, 0x11b45a, 0x11b460, 0x00fc};
constexpr status_end_pcs DDIV_END{0x11b5fc, 0x11b5fe, 0x11b602, 0x11b606, 0x11b608, 0x11b612, 0x11b618, 0x00fc};

inline uint32_t status_end(const status_end_pcs& at, uint32_t from) {
    auto& d = cpu.d;
    if (from == at.test) goto test;
    if (from == at.zero) goto zero;
    if (from == at.sign) goto sign;
    if (from == at.negative) goto negative;
    if (from == at.end) goto end;
    bz::enter_block(at.clear, 1);              // moveq #0,d5
    d[5] = alu_logic<32>(0);
test:
    bz::enter_block(at.test, 2);               // tst.l d0 ; bne.s sign
    alu_tst<32>(d[0]);
    if (cc_ne()) goto sign;
zero:
    bz::enter_block(at.zero, 1);               // bset #2,d5
    d[5] = fp::bset(d[5], 2);
sign:
    bz::enter_block(at.sign, 1);               // bpl.s end
    if (cc_pl()) goto end;
negative:
    bz::enter_block(at.negative, 1);           // bset #3,d5
    d[5] = fp::bset(d[5], 3);
end:
    bz::enter_block(at.end, 4);                // move d5,ccr ; movem.l (a7)+,saves ; trapv ; rts
    fp::move_ccr(d[5]);
    bz::movem_pop(at.saves);
    BZ_TRAPV(at.trapv);
    BZ_RTS();
}

// Rounding to nearest, ties to even, on the guard long D2, of which NormD, AddNormD and the
// decrement each carry a copy: D1 + 1 when the round bit is set, the carry into D0, a carry
// out of the hidden bit shifting back with the exponent word stepped, a tie clearing bit 0.
// `from` is the block entered; the routine goes on at its own next block.
struct guard_round_pcs {
    uint32_t test, round_up, carry, carry_out, no_carry, tie;
    int test_count;  // the test's block: tst.l d2 ; bpl.s (NormD sets the hidden bit first)
    int exponent;    // the data register of the exponent word
};
constexpr guard_round_pcs NORMD_ROUND{0x11b84a, 0x11b852, 0x11b856, 0x11b860, 0x11b868, 0x11b870, 3, 7};
constexpr guard_round_pcs ADDNORMD_ROUND{0x11afce, 0x11afd2, 0x11afd6, 0x11afe0, 0x11afe8, 0x11aff0, 2, 7};
constexpr guard_round_pcs DEC_ROUND{0x11b0c6, 0x11b0d6, 0x11b0e6, 0x11b0f6, 0x11b104, 0x11b114, 2, 3};

inline void round_on_guard(const guard_round_pcs& at, uint32_t from) {
    auto& d = cpu.d;
    if (from == at.round_up) goto round_up;
    if (from == at.carry) goto carry;
    if (from == at.carry_out) goto carry_out;
    if (from == at.no_carry) goto no_carry;
    if (from == at.tie) goto tie;
    bz::enter_block(at.test, at.test_count);   // tst.l d2 ; bpl.s (the next block)
    alu_tst<32>(d[2]);
    if (cc_pl()) return;
round_up:
    bz::enter_block(at.round_up, 2);           // addq.l #1,d1 ; bcc.s no_carry
    d[1] = alu_add<32>(d[1], 1);
    if (cc_cc()) goto no_carry;
carry:
    bz::enter_block(at.carry, 3);              // addq.l #1,d0 ; cmpi.l #$200000,d0 ; bne.s (the next block)
    d[0] = alu_add<32>(d[0], 1);
    alu_cmp<32>(d[0], 0x00200000);
    if (cc_ne()) return;
carry_out:
    bz::enter_block(at.carry_out, 4);          // lsr.l #1,d0 ; roxr.l #1,d1 ; addq.w #1,exponent ; bra.s (the next block)
    d[0] = op_lsr_l(d[0], 1);
    d[1] = op_roxr_l(d[1], 1);
    set_word(d[at.exponent], alu_add<16>(d[at.exponent], 1));
    return;
no_carry:
    bz::enter_block(at.no_carry, 2);           // cmpi.l #$80000000,d2 ; bne.s (the next block)
    alu_cmp<32>(d[2], 0x80000000);
    if (cc_ne()) return;
tie:
    bz::enter_block(at.tie, 1);                // andi.b #$fe,d1
    set_byte(d[1], alu_logic<8>(d[1] & 0xfe));
}

// The single routines that widen or convert with one double routine and finish with
// another, keeping D1: _T$LtoF, _T$UtoF, _T$FtoL, _T$FtoU and _T$FtoA. A layout names the
// two routines and whether D1 comes back with MOVE (N and Z of D1) or MOVEM (the second
// routine's codes).
#define WIDEN_LABELS(X) X(start, 0x00) X(first_done, 0x06) X(second_done, 0x0a)
BZ_SHARED_BODY(two_steps, WIDEN_LABELS) {
    BZ_ENTRY(WIDEN_LABELS);
    BZ_LABEL(start, 2);                        // move.l d1,-(a7) (or movem.l) ; bsr.w first
    guest_push32(cpu.d[1]);
    BZ_CALL(L::first, L::first_pc, first_done);
    BZ_LABEL(first_done, 1);                   // bsr second
    BZ_CALL(L::second, L::second_pc, second_done);
    BZ_LABEL(second_done, 2);                  // move.l (a7)+,d1 (or movem.l) ; rts
    cpu.d[1] = guest_pop32();
    if constexpr (L::restore_with_move) alu_tst<32>(cpu.d[1]);
    BZ_RTS();
}

template <uint32_t (*First)(uint32_t), uint32_t FirstPc, uint32_t (*Second)(uint32_t), uint32_t SecondPc,
          bool RestoreWithMove>
struct steps {
    static constexpr uint32_t first_pc = FirstPc, second_pc = SecondPc;
    static constexpr bool restore_with_move = RestoreWithMove;
    static uint32_t first(uint32_t pc) { return First(pc); }
    static uint32_t second(uint32_t pc) { return Second(pc); }
};

}  // namespace fp
