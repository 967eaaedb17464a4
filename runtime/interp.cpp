// The 68000 interpreter: a loop over a 65536-entry table of opcode handlers built once.
// Handlers are templates over the operand size (and, for the common instructions, the
// addressing mode) so that the hot paths carry no run-time decoding.
#include "runtime/interp.h"

#include <utility>

#include "runtime/alu.h"
#include "runtime/arith.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/hooks.h"
#include "runtime/log.h"
#include "runtime/recomp.h"
#include "runtime/options.h"
#include "runtime/run_state.h"

// Address of the next instruction word to fetch. A handler starts with it already past the opcode,
// and each extension word it fetches moves it on, so words must be fetched in the order in which
// they stand in the instruction.
uint32_t interp_pc;
uint64_t interp_stop_pc = INTERP_NO_STOP;
// Set by a handler when interpret_until has to return, with interp_pc holding the pc to continue
// at. It is cleared on entry to interpret_until and not between instructions.
uint32_t interp_leave;
// Set by taken Bcc and DBcc and by PC-relative JMP, the instructions that can close a loop.
// interpret_until clears it before each instruction and looks for a deadline when it is set.
uint32_t interp_branched;

namespace {

using handler = void (*)(uint32_t op);

// Size index 0 byte, 1 word, 2 long.
template <int S> constexpr int BITS = 8 << S;
template <int S> constexpr uint32_t MASK = alu_mask<BITS<S>>;
template <int S> constexpr uint32_t BYTES = 1u << S;

inline uint32_t fetch16() {
    uint32_t w = guest_rw(interp_pc);
    interp_pc += 2;
    return w;
}
inline uint32_t fetch32() {
    uint32_t v = guest_rl(interp_pc);
    interp_pc += 4;
    return v;
}
// An immediate: a long reads two words, a byte or word one word masked to the size.
template <int S> inline uint32_t fetch_imm() {
    if constexpr (S == 2) return fetch32();
    else return fetch16() & MASK<S>;
}

template <int S> inline uint32_t mem_read(uint32_t a) {
    if constexpr (S == 0) return guest_rb(a);
    else if constexpr (S == 1) return guest_rw(a);
    else return guest_rl(a);
}
template <int S> inline void mem_write(uint32_t a, uint32_t v) {
    if constexpr (S == 0) guest_wb(a, v);
    else if constexpr (S == 1) guest_ww(a, v);
    else guest_wl(a, v);
}
// Writing a byte or word to a data register keeps the other bits.
template <int S> inline void set_dreg(uint32_t r, uint32_t v) {
    if constexpr (S == 0) set_byte(cpu.d[r], v);
    else if constexpr (S == 1) set_word(cpu.d[r], v);
    else cpu.d[r] = v;
}
inline uint32_t read_sized(int size, uint32_t a) {
    return size == 0 ? guest_rb(a) : size == 1 ? guest_rw(a) : guest_rl(a);
}
constexpr uint32_t size_mask(int size) { return size == 0 ? 0xFFu : size == 1 ? 0xFFFFu : 0xFFFFFFFFu; }

// The address of a memory operand (modes 2-6 and 7.0-7.3); (An)+ and -(An) step by the
// operand's byte count, by 2 for a byte on A7 so that the stack stays even.
inline uint32_t ea_address(uint32_t mode, uint32_t reg, uint32_t bytes) {
    switch (mode) {
    case 2: return cpu.a[reg];
    case 3: {
        // The address used is the one before the step: a byte read through (A7)+ at 0x1000 returns
        // 0x1000 and leaves A7 at 0x1002.
        uint32_t a = cpu.a[reg];
        cpu.a[reg] = a + (bytes == 1 && reg == 7 ? 2 : bytes);
        return a;
    }
    case 4: return cpu.a[reg] -= (bytes == 1 && reg == 7 ? 2 : bytes);
    case 5: return cpu.a[reg] + sext16(fetch16());
    case 6: return interp_index_ea(cpu.a[reg]);
    default:
        switch (reg) {
        case 0: return sext16(fetch16());
        case 1: return fetch32();
        case 2: {
            // The displacement counts from the address of its own extension word, so the base is
            // taken before the fetch. With that word at 0x1002 holding 0x0010 the operand is at
            // 0x1012.
            uint32_t base = interp_pc;
            return base + sext16(fetch16());
        }
        // The argument is the address of the extension word, which interp_index_ea has yet to
        // fetch; that address is the base of the PC-relative form.
        default: return interp_index_ea(interp_pc);
        }
    }
}

// Source operands with a mode known when compiling (M) or only at run time.
template <int S, int M> inline uint32_t read_m(uint32_t reg) {
    if constexpr (M == 0) return cpu.d[reg] & MASK<S>;
    else if constexpr (M == 1) return cpu.a[reg] & MASK<S>;
    else {
        // Mode 7 covers several operand kinds told apart by the register field, so the immediate
        // is still recognised at run time.
        if (M == 7 && reg == 4) return fetch_imm<S>();
        return mem_read<S>(ea_address(M, reg, BYTES<S>));
    }
}
template <int S> inline uint32_t read_ea(uint32_t mode, uint32_t reg) {
    if (mode == 0) return cpu.d[reg] & MASK<S>;
    if (mode == 1) return cpu.a[reg] & MASK<S>;
    if (mode == 7 && reg == 4) return fetch_imm<S>();
    return mem_read<S>(ea_address(mode, reg, BYTES<S>));
}
// Destinations (data alterable: a data register or memory).
template <int S, int M> inline void write_m(uint32_t reg, uint32_t v) {
    if constexpr (M == 0) set_dreg<S>(reg, v);
    else mem_write<S>(ea_address(M, reg, BYTES<S>), v);
}
template <int S> inline void write_ea(uint32_t mode, uint32_t reg, uint32_t v) {
    if (mode == 0) set_dreg<S>(reg, v);
    else mem_write<S>(ea_address(mode, reg, BYTES<S>), v);
}
// Read-modify-write of a data alterable operand.
template <int S, class F> inline void modify_ea(uint32_t mode, uint32_t reg, F f) {
    if (mode == 0) {
        set_dreg<S>(reg, f(cpu.d[reg] & MASK<S>));
    } else {
        // The address is worked out once for both the read and the write. A second ea_address call
        // would step (An)+ or -(An) again and fetch further extension words.
        uint32_t a = ea_address(mode, reg, BYTES<S>);
        mem_write<S>(a, f(mem_read<S>(a)));
    }
}

inline uint32_t sr_value() { return uint32_t(cpu.sr_high) << 8 | ccr_pack(); }
inline void sr_store(uint32_t v) {
    ccr_unpack(v & 0x1F);
    // Only the bits a 68000 has in the upper half are kept: trace, supervisor and the three
    // interrupt mask bits. Storing 0xFFFF leaves 0xA7 here.
    cpu.sr_high = uint8_t((v >> 8) & 0xA7);
}

// ---- the binary operations -------------------------------------------------------------

enum alu_kind { K_OR, K_AND, K_EOR, K_ADD, K_SUB, K_CMP };

template <int K, int B> inline uint32_t alu_apply(uint32_t d, uint32_t s) {
    if constexpr (K == K_OR) return alu_logic<B>(d | s);
    else if constexpr (K == K_AND) return alu_logic<B>(d & s);
    else if constexpr (K == K_EOR) return alu_logic<B>(d ^ s);
    else if constexpr (K == K_ADD) return alu_add<B>(d, s);
    else if constexpr (K == K_SUB) return alu_sub<B>(d, s);
    else {
        // A compare sets flags alone; d comes back unchanged, so a caller that writes the result
        // stores the old value.
        alu_cmp<B>(d, s);
        return d;
    }
}

// OP <ea>,Dn.
template <int K, int S, int M> void h_alu_to_d(uint32_t op) {
    uint32_t s = read_m<S, M>(op & 7);
    uint32_t r = (op >> 9) & 7;
    uint32_t res = alu_apply<K, BITS<S>>(cpu.d[r] & MASK<S>, s);
    if constexpr (K != K_CMP) set_dreg<S>(r, res);
}
// OP Dn,<ea>.
template <int K, int S> void h_alu_to_ea(uint32_t op) {
    uint32_t s = cpu.d[(op >> 9) & 7] & MASK<S>;
    modify_ea<S>((op >> 3) & 7, op & 7, [s](uint32_t d) { return alu_apply<K, BITS<S>>(d, s); });
}
// OPI #imm,<ea>.
template <int K, int S> void h_alu_imm(uint32_t op) {
    // The immediate's words come before those of the operand address, so they are fetched first;
    // the other order would take the immediate for a displacement.
    uint32_t s = fetch_imm<S>();
    // CMPI reads its operand and writes nothing back, hence the path apart from modify_ea.
    if constexpr (K == K_CMP) {
        alu_cmp<BITS<S>>(read_ea<S>((op >> 3) & 7, op & 7), s);
    } else {
        modify_ea<S>((op >> 3) & 7, op & 7, [s](uint32_t d) { return alu_apply<K, BITS<S>>(d, s); });
    }
}
// ADDA, SUBA, CMPA: a word source is sign-extended; only CMPA sets flags.
template <int K, int S, int M> void h_alu_addr(uint32_t op) {
    uint32_t s = read_m<S, M>(op & 7);
    // A word of 0xFFFE becomes 0xFFFFFFFE, so ADDA.W with it lowers the register by 2.
    if constexpr (S == 1) s = sext16(s);
    // The register is used after the source read has stepped it. ADDA.L (A0)+,A0 with A0 at 0x1000
    // and 5 stored there gives 0x1004 + 5 = 0x1009.
    uint32_t& a = cpu.a[(op >> 9) & 7];
    if constexpr (K == K_ADD) a += s;
    else if constexpr (K == K_SUB) a -= s;
    else alu_cmp<32>(a, s);
}
// ADDQ, SUBQ: to an address register the whole register changes and no flag.
template <int K, int S> void h_quick(uint32_t op) {
    uint32_t data = (op >> 9) & 7;
    // The three-bit field holds 1 to 7 as they are, and 0 stands for 8.
    if (!data) data = 8;
    uint32_t mode = (op >> 3) & 7, reg = op & 7;
    if (mode == 1) {
        if constexpr (K == K_ADD) cpu.a[reg] += data;
        else cpu.a[reg] -= data;
        return;
    }
    modify_ea<S>(mode, reg, [data](uint32_t d) { return alu_apply<K, BITS<S>>(d, data); });
}
// ADDX, SUBX: registers or -(Ay),-(Ax).
template <int K, int S> void h_extended(uint32_t op) {
    uint32_t rx = (op >> 9) & 7, ry = op & 7;
    auto f = [](uint32_t d, uint32_t s) {
        if constexpr (K == K_ADD) return alu_addx<BITS<S>>(d, s);
        else return alu_subx<BITS<S>>(d, s);
    };
    // Bit 3 clear picks the register form, set the predecrement memory form.
    if (!(op & 8)) {
        set_dreg<S>(rx, f(cpu.d[rx] & MASK<S>, cpu.d[ry] & MASK<S>));
        return;
    }
    // The source register steps and is read before the destination's. With the same register twice
    // the operands are neighbours: ADDX.B -(A0),-(A0) with A0 at 0x1002 takes the source from
    // 0x1001, then the destination from 0x1000, where the sum goes.
    uint32_t s = mem_read<S>(ea_address(4, ry, BYTES<S>));
    uint32_t a = ea_address(4, rx, BYTES<S>);
    mem_write<S>(a, f(mem_read<S>(a), s));
}
// ABCD, SBCD: registers or -(Ay),-(Ax).
template <bool ADD> void h_bcd(uint32_t op) {
    uint32_t rx = (op >> 9) & 7, ry = op & 7;
    auto f = [](uint32_t d, uint32_t s) { return ADD ? op_abcd(d, s) : op_sbcd(d, s); };
    if (!(op & 8)) {
        set_byte(cpu.d[rx], f(cpu.d[rx] & 0xFF, cpu.d[ry] & 0xFF));
        return;
    }
    // Source first, as in h_extended, which matters when both fields name one register.
    uint32_t s = guest_rb(ea_address(4, ry, 1));
    uint32_t a = ea_address(4, rx, 1);
    guest_wb(a, f(guest_rb(a), s));
}
// CMPM (Ay)+,(Ax)+ reads the source first, so with one register in both fields it compares two
// neighbouring items. Both registers step past what was read.
template <int S> void h_cmpm(uint32_t op) {
    uint32_t s = mem_read<S>(ea_address(3, op & 7, BYTES<S>));
    uint32_t d = mem_read<S>(ea_address(3, (op >> 9) & 7, BYTES<S>));
    alu_cmp<BITS<S>>(d, s);
}

// ---- moves -----------------------------------------------------------------------------

template <int S, int SM, int DM> void h_move(uint32_t op) {
    // The source is complete, with its extension words fetched and its register stepped, before
    // the destination address is formed. MOVE.L (A0)+,(A0)+ therefore copies a long to the one
    // after it.
    uint32_t v = read_m<S, SM>(op & 7);
    uint32_t dr = (op >> 9) & 7;
    // MOVEA writes the whole register and leaves the flags alone; every other destination sets
    // them from the moved value.
    if constexpr (DM == 1) {
        cpu.a[dr] = S == 1 ? sext16(v) : v;
    } else {
        alu_logic<BITS<S>>(v);
        write_m<S, DM>(dr, v);
    }
}
// The low opcode byte is the value, sign-extended to the whole register: 0x70FF puts 0xFFFFFFFF in
// D0.
void h_moveq(uint32_t op) { cpu.d[(op >> 9) & 7] = alu_logic<32>(sext8(op)); }

// ---- single-operand instructions -------------------------------------------------------

template <int S> void h_negx(uint32_t op) {
    modify_ea<S>((op >> 3) & 7, op & 7, [](uint32_t v) { return alu_negx<BITS<S>>(v); });
}
template <int S> void h_neg(uint32_t op) {
    modify_ea<S>((op >> 3) & 7, op & 7, [](uint32_t v) { return alu_neg<BITS<S>>(v); });
}
template <int S> void h_not(uint32_t op) {
    modify_ea<S>((op >> 3) & 7, op & 7, [](uint32_t v) { return alu_logic<BITS<S>>(~v); });
}
template <int S> void h_clr(uint32_t op) { write_ea<S>((op >> 3) & 7, op & 7, alu_logic<BITS<S>>(0)); }
template <int S> void h_tst(uint32_t op) { alu_tst<BITS<S>>(read_ea<S>((op >> 3) & 7, op & 7)); }
void h_tas(uint32_t op) {
    // The flags describe the byte as it was read, before bit 7 is set: a zero byte sets Z and
    // becomes 0x80.
    modify_ea<0>((op >> 3) & 7, op & 7, [](uint32_t v) { return alu_logic<8>(v) | 0x80; });
}
void h_nbcd(uint32_t op) {
    // NBCD is a decimal subtraction of the operand from zero, so it shares SBCD's helper.
    modify_ea<0>((op >> 3) & 7, op & 7, [](uint32_t v) { return op_sbcd(0, v); });
}
template <int CC> void h_scc(uint32_t op) { write_ea<0>((op >> 3) & 7, op & 7, cc_test(CC) ? 0xFF : 0x00); }
void h_ext_w(uint32_t op) { set_word(cpu.d[op & 7], alu_ext_w(cpu.d[op & 7])); }
void h_ext_l(uint32_t op) { cpu.d[op & 7] = alu_ext_l(cpu.d[op & 7]); }
void h_swap(uint32_t op) {
    uint32_t v = cpu.d[op & 7];
    // The halves change places, 0x12345678 to 0x56781234, and the flags come from the full new
    // value.
    cpu.d[op & 7] = alu_logic<32>(v << 16 | v >> 16);
}
void h_move_from_sr(uint32_t op) { write_ea<1>((op >> 3) & 7, op & 7, sr_value()); }
// The source is a word even though five bits of it are used, so (An)+ steps by 2 here.
void h_move_to_ccr(uint32_t op) { ccr_unpack(read_ea<1>((op >> 3) & 7, op & 7) & 0x1F); }
void h_move_to_sr(uint32_t op) { sr_store(read_ea<1>((op >> 3) & 7, op & 7)); }
// ORI, ANDI, EORI to CCR (byte) and to SR (word).
template <int K, bool SR> void h_logic_sr(uint32_t) {
    // The CCR forms also carry their byte in a full extension word, so a word is fetched in both
    // cases.
    uint32_t imm = fetch16();
    uint32_t cur = SR ? sr_value() : ccr_pack();
    uint32_t v = K == K_OR ? cur | imm : K == K_AND ? cur & imm : cur ^ imm;
    if (SR) sr_store(v);
    else ccr_unpack(v & 0x1F);
}

// ---- multiply, divide, CHK, EXG --------------------------------------------------------

template <bool SIGNED> void h_mul(uint32_t op) {
    uint32_t s = read_ea<1>((op >> 3) & 7, op & 7);
    // The source value was copied before this register is written, so MULU D0,D0 squares the low
    // word of D0.
    uint32_t& d = cpu.d[(op >> 9) & 7];
    d = SIGNED ? alu_muls(d, s) : alu_mulu(d, s);
}
template <bool SIGNED> void h_div(uint32_t op) {
    uint32_t s = read_ea<1>((op >> 3) & 7, op & 7);
    // By now the source's extension words are consumed, so the pc handed over is that of the next
    // instruction.
    if (SIGNED) op_divs_w(int((op >> 9) & 7), s, interp_pc);
    else op_divu_w(int((op >> 9) & 7), s, interp_pc);
}
void h_chk(uint32_t op) {
    int32_t bound = int16_t(read_ea<1>((op >> 3) & 7, op & 7));
    int32_t v = int16_t(cpu.d[(op >> 9) & 7]);
    // Both ends are allowed: with a bound of 10, the values 0 and 10 pass while -1 and 11 raise
    // vector 6. The exception call does not return, so the flags below are set for a passing value
    // alone.
    if (v < 0 || v > bound) cpu_exception(6, interp_pc);
    // Within bounds the 68000 leaves N, V and C clear and Z telling a zero register.
    cpu.n = 0;
    cpu.z = v == 0;
    cpu.v = 0;
    cpu.c = 0;
}
void h_exg_dd(uint32_t op) { std::swap(cpu.d[(op >> 9) & 7], cpu.d[op & 7]); }
void h_exg_aa(uint32_t op) { std::swap(cpu.a[(op >> 9) & 7], cpu.a[op & 7]); }
void h_exg_da(uint32_t op) { std::swap(cpu.d[(op >> 9) & 7], cpu.a[op & 7]); }

// ---- bits ------------------------------------------------------------------------------

// T: 0 BTST, 1 BCHG, 2 BCLR, 3 BSET. On a data register the bit number is taken modulo
// 32, in memory (a byte) modulo 8; Z is the inverse of the bit before the change.
template <int T> inline void bit_op(uint32_t op, uint32_t bit) {
    uint32_t mode = (op >> 3) & 7, reg = op & 7;
    auto apply = [](uint32_t v, uint32_t m) {
        cpu.z = !(v & m);
        // For BTST the last branch is computed and then dropped, since the callers below store the
        // result only when T is not 0.
        return T == 1 ? v ^ m : T == 2 ? v & ~m : v | m;
    };
    if (mode == 0) {
        // Bit number 10 means bit 10 of a data register, but bit 2 of a byte in memory.
        uint32_t m = 1u << (bit & 31);
        uint32_t r = apply(cpu.d[reg], m);
        if (T) cpu.d[reg] = r;
        return;
    }
    uint32_t m = 1u << (bit & 7);
    if (mode == 7 && reg == 4) {  // BTST Dn,#imm
        apply(fetch_imm<0>(), m);
        return;
    }
    uint32_t a = ea_address(mode, reg, 1);
    uint32_t r = apply(guest_rb(a), m);
    if (T) guest_wb(a, r);
}
template <int T> void h_bit_dyn(uint32_t op) { bit_op<T>(op, cpu.d[(op >> 9) & 7]); }
// The word with the bit number is fetched before bit_op runs, because it precedes any extension
// words of the operand address.
template <int T> void h_bit_imm(uint32_t op) { bit_op<T>(op, fetch16() & 0xFF); }

// MOVEP: the bytes of a register at every other address from d16(An).
void h_movep(uint32_t op) {
    uint32_t& d = cpu.d[(op >> 9) & 7];
    uint32_t a = cpu.a[op & 7] + sext16(fetch16());
    // Bit 6 picks four bytes or two, and bit 7 the direction from register to memory.
    int n = (op & 0x40) ? 4 : 2;
    if (op & 0x80) {
        // The highest byte goes to the lowest address. A long 0x11223344 at 0x2000 is written as
        // 0x11 at 0x2000, 0x22 at 0x2002, 0x33 at 0x2004 and 0x44 at 0x2006.
        for (int i = 0; i < n; i++) guest_wb(a + 2 * uint32_t(i), d >> (8 * (n - 1 - i)));
    } else {
        uint32_t v = 0;
        for (int i = 0; i < n; i++) v = v << 8 | guest_rb(a + 2 * uint32_t(i));
        // The word form replaces the low half of the register and keeps the upper half.
        if (n == 4) d = v;
        else set_word(d, v);
    }
}

// ---- MOVEM -----------------------------------------------------------------------------

// Registers to memory. With -(An) the list is reversed (bit 0 = A7) and the registers are
// stored downwards; An itself is stored with its value before the instruction.
template <int S> void h_movem_store(uint32_t op) {
    // The register list comes before the extension words of the address and must be fetched first.
    uint32_t list = fetch16();
    uint32_t mode = (op >> 3) & 7, reg = op & 7;
    if (mode == 4) {
        // The address is counted in a local so that An keeps its old value while it may itself be
        // stored. Storing D0 and A7 as longs with A7 at 0x1000 puts 0x1000 at 0xFFC and D0 at
        // 0xFF8, and then A7 becomes 0xFF8.
        uint32_t a = cpu.a[reg];
        for (int i = 0; i < 16; i++) {
            if (!(list & (1u << i))) continue;
            a -= BYTES<S>;
            mem_write<S>(a, bz::reg_ref(15 - i));
        }
        cpu.a[reg] = a;
        return;
    }
    uint32_t a = ea_address(mode, reg, BYTES<S>);
    for (int i = 0; i < 16; i++) {
        if (!(list & (1u << i))) continue;
        mem_write<S>(a, bz::reg_ref(i));
        a += BYTES<S>;
    }
}
// Memory to registers; words are sign-extended into the whole register. With (An)+, An
// ends past the last long or word read, whatever was loaded into it.
template <int S> void h_movem_load(uint32_t op) {
    uint32_t list = fetch16();
    uint32_t mode = (op >> 3) & 7, reg = op & 7;
    // For (An)+ the register is read directly, since ea_address would step it by one operand
    // whatever the length of the list. The register is set after the loop.
    uint32_t a = mode == 3 ? cpu.a[reg] : ea_address(mode, reg, BYTES<S>);
    for (int i = 0; i < 16; i++) {
        if (!(list & (1u << i))) continue;
        bz::reg_ref(i) = S == 1 ? sext16(guest_rw(a)) : guest_rl(a);
        a += BYTES<S>;
    }
    if (mode == 3) cpu.a[reg] = a;
}

// ---- shifts and rotates ----------------------------------------------------------------

// Register forms: index = type * 6 + direction * 3 + size into the shared helper table;
// a count from a register is taken modulo 64, an immediate count 0 means 8.
template <int S> void h_shift_reg(uint32_t op) {
    uint32_t c = (op >> 9) & 7;
    // Bit 5 tells a count held in a register from one in the opcode. A register holding 65 shifts
    // by 1, and one holding 64 shifts by 0.
    uint32_t count = (op & 0x20) ? cpu.d[c] & 63 : (c ? c : 8);
    // LSL.W #1,D0 is 0xE348: type 1, direction 1 and size 1 give 1 * 6 + 1 * 3 + 1 = 10.
    uint32_t idx = ((op >> 3) & 3) * 6 + ((op >> 8) & 1) * 3 + S;
    uint32_t r = op & 7;
    set_dreg<S>(r, shift_helpers[idx](cpu.d[r] & MASK<S>, count));
}
// Memory forms: a word shifted by one.
void h_shift_mem(uint32_t op) {
    // The type sits in bits 10-9 here and the size is fixed to word, so LSL.W on memory also
    // reaches entry 10.
    uint32_t idx = ((op >> 9) & 3) * 6 + ((op >> 8) & 1) * 3 + 1;
    uint32_t a = ea_address((op >> 3) & 7, op & 7, 2);
    guest_ww(a, shift_helpers[idx](guest_rw(a), 1));
}

// ---- control ---------------------------------------------------------------------------

template <int CC> void h_bcc(uint32_t op) {
    // Displacements count from the address after the opcode, before a displacement word is
    // fetched. A branch at 0x1000 with byte 0xFE goes to 0x1002 - 2 = 0x1000, itself.
    uint32_t base = interp_pc;
    uint32_t disp = sext8(op);
    // A zero byte means that a word displacement follows. It is fetched before the condition is
    // tested, so an untaken branch continues past it.
    if (!(op & 0xFF)) disp = sext16(fetch16());
    // Condition 1 is "false" for Scc and DBcc, but in the branch group its encoding is BSR.
    // interp_pc is past the displacement by now, which makes it the return address interp_jsr
    // pushes.
    if constexpr (CC == 1) {  // BSR
        interp_jsr(base + disp);
    } else if (cc_test(CC)) {
        interp_branched = 1;
        interp_jump(base + disp);
    }
}
template <int CC> void h_dbcc(uint32_t op) {
    uint32_t base = interp_pc;
    // Fetched before the condition is tested, so that leaving the loop continues after the
    // displacement word.
    uint32_t disp = sext16(fetch16());
    if (cc_test(CC)) return;
    uint32_t& d = cpu.d[op & 7];
    // The low word alone counts, and the loop ends when it passes zero. A count of 2 runs the body
    // three times; 0x00010000 becomes 0x0001FFFF and falls through.
    uint32_t w = (d - 1) & 0xFFFF;
    set_word(d, w);
    if (w != 0xFFFF) {
        interp_branched = 1;
        interp_jump(base + disp);
    }
}
// The address is formed before interp_jsr reads interp_pc, so the return address lies after the
// extension words.
void h_jsr(uint32_t op) { interp_jsr(ea_address((op >> 3) & 7, op & 7, 4)); }
void h_jmp(uint32_t op) {
    uint32_t mode = (op >> 3) & 7, reg = op & 7;
    uint32_t target = ea_address(mode, reg, 4);
    if (mode == 7 && reg >= 2) interp_branched = 1;  // PC-relative: a loop can stop here
    interp_jump(target);
}
// A return is a plain jump to the popped pc. Going back to a recompiled caller sets interp_leave
// in interp_jump, and going back to a nested run's stop pc ends that run at the top of its loop.
void h_rts(uint32_t) { interp_jump(guest_pop32()); }
void h_rtr(uint32_t) {
    // The condition codes lie on top of the stack as a word, with the return pc below them, so the
    // order of the two pops is fixed.
    ccr_unpack(guest_pop16() & 0x1F);
    interp_jump(guest_pop32());
}
void h_lea(uint32_t op) { cpu.a[(op >> 9) & 7] = ea_address((op >> 3) & 7, op & 7, 4); }
// The address is formed before the push moves A7, so PEA (A7) pushes the value A7 had before.
void h_pea(uint32_t op) { guest_push32(ea_address((op >> 3) & 7, op & 7, 4)); }
void h_link(uint32_t op) {
    int32_t disp = int16_t(fetch16());
    bz::link(int(op & 7), disp);
}
void h_unlk(uint32_t op) { bz::unlk(int(op & 7)); }
void h_nop(uint32_t) {}
void h_trap0(uint32_t) {
    // The word after the opcode is the system-call code. Fetching it moves interp_pc to where the
    // guest continues after an ordinary call.
    uint16_t code = uint16_t(fetch16());
    uint32_t after = interp_pc;
    uint32_t r = os9_syscall(code, after);
    // Any other pc from the kernel ends the interpretation, and the caller of interpret_until gets
    // that pc to continue at.
    if (r != after) {
        interp_pc = r;
        interp_leave = 1;
    }
}
void h_trapv(uint32_t) {
    // TRAPV has no extension words, so 2 back from interp_pc is the instruction itself.
    if (cpu.v) cpu_exception(7, interp_pc - 2);
}
void h_illegal(uint32_t) { cpu_exception(4, interp_pc - 2); }
// Fills every table entry that decode refuses, so running such an opcode stops with its value and
// address.
void h_unsupported(uint32_t op) {
    fatal_error("interpreter: unsupported opcode %04x at %06x", op, interp_pc - 2);
}

// ---- the decode table ------------------------------------------------------------------

// Addressing-mode classes of the 68000.
bool ea_valid(uint32_t m, uint32_t r) { return m < 7 || r <= 4; }
bool ea_data(uint32_t m, uint32_t r) { return m != 1 && ea_valid(m, r); }
// Mode 7 is alterable for the two absolute forms; PC-relative operands and immediates cannot be
// written.
bool ea_alterable(uint32_t m, uint32_t r) { return m < 7 || r <= 1; }
bool ea_data_alt(uint32_t m, uint32_t r) { return m != 1 && ea_alterable(m, r); }
bool ea_mem_alt(uint32_t m, uint32_t r) { return m >= 2 && ea_alterable(m, r); }
// Control operands name an address without stepping a register, so the byte count passed to
// ea_address has no effect for them.
bool ea_control(uint32_t m, uint32_t r) { return m == 2 || m == 5 || m == 6 || (m == 7 && r <= 3); }
bool ea_control_alt(uint32_t m, uint32_t r) { return ea_control(m, r) && (m != 7 || r <= 1); }

// The mode is the last template argument and runs from 0 to 7 in order, so a mode field can index
// the row directly.
#define BZ_MODES(f, ...) \
    { f<__VA_ARGS__, 0>, f<__VA_ARGS__, 1>, f<__VA_ARGS__, 2>, f<__VA_ARGS__, 3>, \
      f<__VA_ARGS__, 4>, f<__VA_ARGS__, 5>, f<__VA_ARGS__, 6>, f<__VA_ARGS__, 7> }
#define BZ_SIZES(f, K) { f<K, 0>, f<K, 1>, f<K, 2> }
#define BZ_CONDS(f) \
    { f<0>, f<1>, f<2>, f<3>, f<4>, f<5>, f<6>, f<7>, f<8>, f<9>, f<10>, f<11>, f<12>, f<13>, f<14>, f<15> }
#define BZ_MOVE_DST(S, SM) BZ_MODES(h_move, S, SM)
#define BZ_MOVE_SRC(S) \
    { BZ_MOVE_DST(S, 0), BZ_MOVE_DST(S, 1), BZ_MOVE_DST(S, 2), BZ_MOVE_DST(S, 3), \
      BZ_MOVE_DST(S, 4), BZ_MOVE_DST(S, 5), BZ_MOVE_DST(S, 6), BZ_MOVE_DST(S, 7) }
#define BZ_ALU_D(K) { BZ_MODES(h_alu_to_d, K, 0), BZ_MODES(h_alu_to_d, K, 1), BZ_MODES(h_alu_to_d, K, 2) }
#define BZ_ALU_A(K) { BZ_MODES(h_alu_addr, K, 1), BZ_MODES(h_alu_addr, K, 2) }

// Indexed by size, source mode and destination mode. It also holds combinations a 68000 lacks,
// such as a byte move to an address register, which decode_move refuses before it looks here.
const handler move_tab[3][8][8] = {BZ_MOVE_SRC(0), BZ_MOVE_SRC(1), BZ_MOVE_SRC(2)};
// The rows of this table and the next ones by operation must follow the order of alu_kind, whose
// values are the index.
const handler alu_d_tab[6][3][8] = {BZ_ALU_D(K_OR),  BZ_ALU_D(K_AND), BZ_ALU_D(K_EOR),
                                    BZ_ALU_D(K_ADD), BZ_ALU_D(K_SUB), BZ_ALU_D(K_CMP)};
// OR, AND and EOR have no address-register form, so their rows stay null. The second index is 0
// for word and 1 for long.
const handler alu_a_tab[6][2][8] = {{}, {}, {}, BZ_ALU_A(K_ADD), BZ_ALU_A(K_SUB), BZ_ALU_A(K_CMP)};
const handler alu_ea_tab[6][3] = {BZ_SIZES(h_alu_to_ea, K_OR),  BZ_SIZES(h_alu_to_ea, K_AND),
                                  BZ_SIZES(h_alu_to_ea, K_EOR), BZ_SIZES(h_alu_to_ea, K_ADD),
                                  BZ_SIZES(h_alu_to_ea, K_SUB), BZ_SIZES(h_alu_to_ea, K_CMP)};
const handler alu_imm_tab[6][3] = {BZ_SIZES(h_alu_imm, K_OR),  BZ_SIZES(h_alu_imm, K_AND),
                                   BZ_SIZES(h_alu_imm, K_EOR), BZ_SIZES(h_alu_imm, K_ADD),
                                   BZ_SIZES(h_alu_imm, K_SUB), BZ_SIZES(h_alu_imm, K_CMP)};
const handler quick_tab[2][3] = {BZ_SIZES(h_quick, K_ADD), BZ_SIZES(h_quick, K_SUB)};
const handler extended_tab[2][3] = {BZ_SIZES(h_extended, K_ADD), BZ_SIZES(h_extended, K_SUB)};
const handler bcc_tab[16] = BZ_CONDS(h_bcc);
const handler dbcc_tab[16] = BZ_CONDS(h_dbcc);
const handler scc_tab[16] = BZ_CONDS(h_scc);
const handler bit_dyn_tab[4] = {h_bit_dyn<0>, h_bit_dyn<1>, h_bit_dyn<2>, h_bit_dyn<3>};
const handler bit_imm_tab[4] = {h_bit_imm<0>, h_bit_imm<1>, h_bit_imm<2>, h_bit_imm<3>};

// Sizes in the two-bit field of most instructions (0 byte, 1 word, 2 long, 3 none).
handler by_size(uint32_t size, handler b, handler w, handler l) {
    return size == 0 ? b : size == 1 ? w : size == 2 ? l : nullptr;
}

handler decode_line0(uint32_t op, uint32_t m, uint32_t r) {
    uint32_t size = (op >> 6) & 3;
    if (op & 0x100) {
        // An address register is no operand for the bit instructions; its encoding belongs to
        // MOVEP and must be taken out first.
        if (m == 1) return h_movep;  // 0000 ddd 1oo 001 aaa
        uint32_t t = size;
        // BTST only reads, so it also takes PC-relative operands and an immediate; the three that
        // change the bit need a place to write.
        if (t == 0 ? ea_data(m, r) : ea_data_alt(m, r)) return bit_dyn_tab[t];
        return nullptr;
    }
    uint32_t kind = (op >> 9) & 7;
    if (kind == 4) {  // static bit number
        // With a static bit number an immediate operand is refused even for BTST.
        if (size == 0 ? ea_data(m, r) && !(m == 7 && r == 4) : ea_data_alt(m, r)) return bit_imm_tab[size];
        return nullptr;
    }
    // Indexed by opcode bits 11-9. Entry 4, the static bit group, was handled above, and entry 7
    // has no operation here.
    static const int kinds[8] = {K_OR, K_AND, K_SUB, K_ADD, -1, K_EOR, K_CMP, -1};
    int k = kinds[kind];
    if (k < 0 || size == 3) return nullptr;
    // An immediate as destination encodes the status register: 0x003C is ORI to CCR, with size
    // byte, and 0x027C is ANDI to SR, with size word.
    if (m == 7 && r == 4) {  // to CCR or SR
        if (k == K_OR) return size == 0 ? h_logic_sr<K_OR, false> : size == 1 ? h_logic_sr<K_OR, true> : nullptr;
        if (k == K_AND) return size == 0 ? h_logic_sr<K_AND, false> : size == 1 ? h_logic_sr<K_AND, true> : nullptr;
        if (k == K_EOR) return size == 0 ? h_logic_sr<K_EOR, false> : size == 1 ? h_logic_sr<K_EOR, true> : nullptr;
        return nullptr;
    }
    if (!ea_data_alt(m, r)) return nullptr;
    return alu_imm_tab[k][size];
}

handler decode_move(uint32_t op, uint32_t m, uint32_t r) {
    // MOVE codes its size differently from the other instructions: 1 is byte, 3 is word and 2 is
    // long.
    static const int sizes[4] = {-1, 0, 2, 1};
    int s = sizes[(op >> 12) & 3];
    // The destination has its register above its mode, the reverse of the source. 0x2200 is MOVE.L
    // D0,D1: register 1 in bits 11-9, mode 0 in bits 8-6.
    uint32_t dm = (op >> 6) & 7, dr = (op >> 9) & 7;
    if (!ea_valid(m, r) || (s == 0 && m == 1)) return nullptr;
    // A byte move to an address register does not exist; word and long become MOVEA.
    if (dm == 1 ? s == 0 : !ea_data_alt(dm, dr)) return nullptr;
    return move_tab[s][m][dm];
}

handler decode_line4(uint32_t op, uint32_t m, uint32_t r) {
    if (op & 0x100) {
        uint32_t opm = (op >> 6) & 7;
        if (opm == 6 && ea_data(m, r)) return h_chk;
        if (opm == 7 && ea_control(m, r)) return h_lea;
        return nullptr;
    }
    uint32_t size = (op >> 6) & 3;
    switch ((op >> 9) & 7) {
    case 0:
        if (!ea_data_alt(m, r)) return nullptr;
        return size == 3 ? h_move_from_sr : by_size(size, h_negx<0>, h_negx<1>, h_negx<2>);
    case 1:
        if (size == 3 || !ea_data_alt(m, r)) return nullptr;
        return by_size(size, h_clr<0>, h_clr<1>, h_clr<2>);
    case 2:
        if (size == 3) return ea_data(m, r) ? h_move_to_ccr : nullptr;
        return ea_data_alt(m, r) ? by_size(size, h_neg<0>, h_neg<1>, h_neg<2>) : nullptr;
    case 3:
        if (size == 3) return ea_data(m, r) ? h_move_to_sr : nullptr;
        return ea_data_alt(m, r) ? by_size(size, h_not<0>, h_not<1>, h_not<2>) : nullptr;
    case 4:
        switch (size) {
        case 0: return ea_data_alt(m, r) ? h_nbcd : nullptr;
        case 1:
            // PEA has no data-register form, and SWAP takes that encoding. EXT does the same in
            // the MOVEM group below.
            if (m == 0) return h_swap;
            return ea_control(m, r) ? h_pea : nullptr;
        default:
            if (m == 0) return size == 2 ? h_ext_w : h_ext_l;
            // Bit 6 gives the size of a MOVEM: field value 2 means words and 3 means longs. -(An)
            // is accepted for storing, and (An)+ for loading in case 6.
            if (m == 4 || ea_control_alt(m, r)) return size == 2 ? h_movem_store<1> : h_movem_store<2>;
            return nullptr;
        }
    case 5:
        // Its address bits read as an immediate, which the next test refuses. Checked first, it
        // raises vector 4 and does not end as an unsupported opcode.
        if (op == 0x4AFC) return h_illegal;
        if (!ea_data_alt(m, r)) return nullptr;
        return size == 3 ? h_tas : by_size(size, h_tst<0>, h_tst<1>, h_tst<2>);
    case 6:
        if (size < 2) return nullptr;  // long multiply and divide
        if (m == 3 || ea_control(m, r)) return size == 2 ? h_movem_load<1> : h_movem_load<2>;
        return nullptr;
    default:
        if (size == 2) return ea_control(m, r) ? h_jsr : nullptr;
        if (size == 3) return ea_control(m, r) ? h_jmp : nullptr;
        if (size == 0) return nullptr;
        // The low six bits now tell the instructions apart: 0x4E71 leaves 0x31, NOP. Of the TRAP
        // instructions number 0 alone has a handler.
        switch (op & 0x3F) {
        case 0x00: return h_trap0;
        case 0x31: return h_nop;
        case 0x35: return h_rts;
        case 0x36: return h_trapv;
        case 0x37: return h_rtr;
        default:
            if ((op & 0x38) == 0x10) return h_link;
            if ((op & 0x38) == 0x18) return h_unlk;
            return nullptr;
        }
    }
}

handler decode_line5(uint32_t op, uint32_t m, uint32_t r) {
    uint32_t size = (op >> 6) & 3;
    uint32_t cc = (op >> 8) & 15;
    if (size == 3) {
        // Scc cannot write an address register, so that mode encodes DBcc.
        if (m == 1) return dbcc_tab[cc];
        return ea_data_alt(m, r) ? scc_tab[cc] : nullptr;
    }
    // ADDQ and SUBQ accept an address register, but not with byte size.
    if (!ea_alterable(m, r) || (m == 1 && size == 0)) return nullptr;
    return quick_tab[(op >> 8) & 1][size];
}

// Lines 8, 9, 11, 12 and 13: the two-operand groups.
handler decode_pair(uint32_t op, uint32_t m, uint32_t r) {
    uint32_t line = op >> 12;
    uint32_t opm = (op >> 6) & 7;
    uint32_t size = opm & 3;
    // Bit 8 gives the direction, from Dn to the operand. With size field 3 it means something
    // else: signed for multiply and divide, long for the address-register forms.
    bool to_ea = opm & 4;
    int k = line == 8 ? K_OR : line == 12 ? K_AND : line == 9 ? K_SUB : line == 13 ? K_ADD : K_CMP;
    bool arith = line == 9 || line == 13;
    if (size == 3) {
        if (line == 8) return ea_data(m, r) ? (to_ea ? h_div<true> : h_div<false>) : nullptr;
        if (line == 12) return ea_data(m, r) ? (to_ea ? h_mul<true> : h_mul<false>) : nullptr;
        if (!ea_valid(m, r)) return nullptr;
        return alu_a_tab[k][to_ea ? 1 : 0][m];
    }
    if (!to_ea) {
        // OR and AND take no address register as source; ADD, SUB and CMP do, for words and longs.
        if (k == K_OR || k == K_AND ? !ea_data(m, r) : !ea_valid(m, r) || (m == 1 && size == 0)) return nullptr;
        return alu_d_tab[k][size][m];
    }
    if (line == 11) {
        if (m == 1) return by_size(size, h_cmpm<0>, h_cmpm<1>, h_cmpm<2>);
        return ea_data_alt(m, r) ? alu_ea_tab[K_EOR][size] : nullptr;
    }
    // An operation from Dn to a register would double the opposite direction, so these modes
    // encode other instructions: ADDX and SUBX, the decimal pair, and EXG.
    if (m <= 1) {
        if (arith) return extended_tab[k == K_ADD ? 0 : 1][size];
        if (size == 0) return line == 8 ? h_bcd<false> : h_bcd<true>;
        if (line == 12 && size == 1) return m == 0 ? h_exg_dd : h_exg_aa;
        if (line == 12 && size == 2 && m == 1) return h_exg_da;
        return nullptr;
    }
    return ea_mem_alt(m, r) ? alu_ea_tab[k][size] : nullptr;
}

handler decode_line14(uint32_t op, uint32_t m, uint32_t r) {
    uint32_t size = (op >> 6) & 3;
    if (size != 3) return by_size(size, h_shift_reg<0>, h_shift_reg<1>, h_shift_reg<2>);
    // Size field 3 means a memory shift, and the 68000 defines those with bit 11 clear.
    if (op & 0x800) return nullptr;  // bit fields
    return ea_mem_alt(m, r) ? h_shift_mem : nullptr;
}

handler decode(uint32_t op) {
    uint32_t m = (op >> 3) & 7, r = op & 7;
    switch (op >> 12) {
    case 0: return decode_line0(op, m, r);
    case 1: case 2: case 3: return decode_move(op, m, r);
    case 4: return decode_line4(op, m, r);
    case 5: return decode_line5(op, m, r);
    case 6: return bcc_tab[(op >> 8) & 15];
    case 7: return (op & 0x100) ? nullptr : h_moveq;
    case 8: case 9: case 11: case 12: case 13: return decode_pair(op, m, r);
    case 14: return decode_line14(op, m, r);
    default: return nullptr;  // A-line and F-line
    }
}

struct decode_table {
    handler at[65536];
    decode_table() {
        // Every one of the 65536 entries gets a handler, so the loop can call through the table
        // without testing for null.
        for (uint32_t op = 0; op < 65536; op++) {
            handler h = decode(op);
            at[op] = h ? h : h_unsupported;
        }
    }
};
// Built on first use, so that interpreting during another file's start-up finds it ready.
const handler* table() {
    static const decode_table t;
    return t.at;
}

// Restores the outer interpretation's globals, also when a fatal stop unwinds.
struct saved_globals {
    uint32_t pc = interp_pc, leave = interp_leave, branched = interp_branched;
    uint64_t stop = interp_stop_pc;
    // A JSR handler can start a nested interpret_until while the outer loop is in the middle of an
    // instruction. Without this the outer loop would find the inner run's leave flag and stop
    // after a normal return.
    ~saved_globals() {
        interp_pc = pc;
        interp_stop_pc = stop;
        interp_leave = leave;
        interp_branched = branched;
    }
};

}  // namespace

// Runs the one instruction at interp_pc, which the caller has set. The address checks, the
// instruction count and the deadline belong to interpret_until and are not applied here.
void interp_step() {
    uint32_t op = guest_rw(interp_pc);
    interp_pc += 2;
    table()[op](op);
}

[[noreturn]] static void bad_pc(uint32_t pc) {
    if (pc & 1) fatal_error("interpreter: odd pc %08x", pc);
    fatal_error("interpreter: pc %08x lies past the top of guest memory", pc);
}

// Interprets from pc until it reaches recompiled code or stop_pc, a handler asks to leave, or a
// loop passes the deadline, and returns the pc at which to continue. The stops for recompiled code
// and stop_pc are tested before an instruction, so a pc that already meets one returns at once
// with nothing run.
uint32_t interpret_until(uint32_t pc, uint64_t stop_pc) {
    saved_globals saved;
    interp_pc = pc;
    interp_stop_pc = stop_pc;
    interp_leave = 0;
    const bool all = interpret_all != 0;
    const handler* const t = table();
    for (;;) {
        uint32_t at = interp_pc;
        // With interpret_all set, the recompiled range is interpreted like any other code.
        if (!all && in_recompiled_range(at)) break;
        // Compared in 64 bits, so a stop_pc above 0xFFFFFFFF matches no guest pc.
        if (at == stop_pc) break;
        // One test catches an odd pc and one with bits above the guest address range; bad_pc then
        // tells the two apart.
        if (at & ~(GUEST_ADDR_MASK & ~1u)) bad_pc(at);
        cpu.counter += 1;
        interp_branched = 0;
        uint32_t op = guest_rw(at);
        interp_pc = at + 2;
        t[op](op);
        // The deadline counts at a taken branch to the same or a lower address, with that
        // instruction complete. Straight-line code runs past the deadline until its next such
        // branch.
        if (interp_branched && interp_pc <= at && cpu.counter >= cpu.deadline) {
            cpu.event_pending = 1;
            break;
        }
        if (interp_leave) break;
    }
    // The value is copied before saved puts the outer interp_pc back, so the caller gets this
    // run's pc.
    return interp_pc;
}

uint32_t interpret(uint32_t pc) { return interpret_until(pc, INTERP_NO_STOP); }

void interp_jump(uint32_t target) {
    interp_pc = target;
    // Tells the loop to hand the target over to its recompiled routine. A jump elsewhere goes on
    // in the same loop.
    if (!interpret_all && in_recompiled_range(target)) interp_leave = 1;
}

// Calls a subroutine in one of three ways: a nested interpretation for a sprite capture, the
// recompiled routine, or a plain jump within the current loop. interp_pc must already be past the
// whole calling instruction, because it is what gets pushed.
void interp_jsr(uint32_t target) {
    uint32_t ret = interp_pc;
    guest_push32(ret);
    bool recompiled = !interpret_all && in_recompiled_range(target);
    // A recompiled target takes the path below without asking the hook, and capture_begin
    // returning 0 also falls through to the ordinary paths.
    if (capture_armed && !recompiled && core_hooks.capture_begin()) {
        // Running to the return address in a nested loop is what lets capture_end be called right
        // after the subroutine.
        uint32_t r = interpret_until(target, ret);
        core_hooks.capture_end(r == ret);
        interp_pc = r;
        // Stopping elsewhere means the callee did not come back, for instance at a deadline. The
        // outer loop must then end too, handing on the pc reached.
        if (r != ret) interp_leave = 1;
        return;
    }
    if (recompiled) {
        // The routine returns the pc at which the guest continues. If it equals the pushed return
        // address, interpretation goes on after the call; any other pc goes to the caller of the
        // loop.
        uint32_t r = guest_call_indirect(target);
        interp_pc = ret;
        if (r != ret) {
            interp_pc = r;
            interp_leave = 1;
        }
        return;
    }
    // An interpreted callee runs in the same loop, so guest calls of this kind use no host stack;
    // its RTS jumps back to the pushed address.
    interp_pc = target;
}

// Resolves an operand once, fetching its extension words and stepping (An)+ or -(An).
// interp_read_ea and interp_write_ea can then both use the result without moving anything again.
void interp_decode_ea(uint32_t mode, uint32_t reg, int size, interp_operand* out) {
    *out = interp_operand{};
    out->reg = reg;
    if (mode == 0) {
        out->kind = operand_dreg;
    } else if (mode == 1) {
        out->kind = operand_areg;
    } else if (mode == 7 && reg == 4) {
        out->kind = operand_imm;
        out->imm = size == 2 ? fetch32() : fetch16() & size_mask(size);
    } else {
        out->kind = operand_mem;
        // Sizes 0, 1 and 2 give 1, 2 and 4 bytes.
        out->addr = ea_address(mode, reg, 1u << size);
    }
}

uint32_t interp_read_ea(const interp_operand& op, int size) {
    switch (op.kind) {
    case operand_dreg: return cpu.d[op.reg] & size_mask(size);
    case operand_areg: return cpu.a[op.reg] & size_mask(size);
    case operand_mem: return read_sized(size, op.addr);
    default: return op.imm;
    }
}

void interp_write_ea(const interp_operand& op, int size, uint32_t value) {
    switch (op.kind) {
    case operand_dreg:
        if (size == 0) set_byte(cpu.d[op.reg], value);
        else if (size == 1) set_word(cpu.d[op.reg], value);
        else cpu.d[op.reg] = value;
        break;
    // A word written to an address register is sign-extended over all of it, while a data register
    // keeps its other bits.
    case operand_areg: cpu.a[op.reg] = size == 1 ? sext16(value) : value; break;
    case operand_mem:
        if (size == 0) guest_wb(op.addr, value);
        else if (size == 1) guest_ww(op.addr, value);
        else guest_wl(op.addr, value);
        break;
    default: break;  // an immediate is not written
    }
}

// Fetches the index extension word: bit 15 picks An or Dn, bits 14-12 its number, bit 11 a long
// index, and the low byte is a signed displacement. With base 0x2000 and D1 at 0x10000, the word
// 0x1804 gives 0x12004, while 0x1004 uses the low word of D1 and gives 0x2004.
uint32_t interp_index_ea(uint32_t base) {
    uint32_t ext = fetch16();
    uint32_t n = (ext >> 12) & 7;
    uint32_t index = (ext & 0x8000) ? cpu.a[n] : cpu.d[n];
    if (!(ext & 0x800)) index = sext16(index);
    return base + sext8(ext) + index;
}

// Turns a run-time size into the width the shared helper needs as a template argument; a size
// other than 0 or 1 is taken as long.
uint32_t interp_add(uint32_t a, uint32_t b, int size, uint32_t x_in, int set_x) {
    if (size == 0) return alu_add_core<8>(a, b, x_in, set_x, false);
    if (size == 1) return alu_add_core<16>(a, b, x_in, set_x, false);
    return alu_add_core<32>(a, b, x_in, set_x, false);
}

uint32_t interp_sub(uint32_t d, uint32_t s, int size, uint32_t x_in, int set_x) {
    if (size == 0) return alu_sub_core<8>(d, s, x_in, set_x, false);
    if (size == 1) return alu_sub_core<16>(d, s, x_in, set_x, false);
    return alu_sub_core<32>(d, s, x_in, set_x, false);
}

// Gives exactly 1 or 0 for a condition code numbered as in the opcodes.
int interp_condition(int code) { return cc_test(code) ? 1 : 0; }
