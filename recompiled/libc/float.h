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
