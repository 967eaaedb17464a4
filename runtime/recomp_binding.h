// System-call bindings built from rows of data. Most bindings are the same few guest
// instructions around one TRAP #0: LINK A5,#0, a save list, a handful of register loads,
// the trap, and a tail (a jump to a shared exit, a result register copied into D0, or an
// exit of its own). A row says which; one engine runs every row, so a row reads like the
// routine it stands for.
//
//   inline constexpr bz::binding_row gs_size_row{
//       .start = 0x119ecc, .saves = bz::frame_saves, .entry = {bz::move_w_imm(bz::D1, 0x02)},
//       .trap_pc = 0x119ed8, .code = 0x8d, .tail = bz::tail_kind::result, .result = bz::D2,
//       .exits = &game_exits};
//   BZ_BINDING(_gs_size, "_gs_size", gs_size_row)
//
// A row that continues in another row's code (a branch to its trap, or to a join point
// before it) names that row and pc; its own labels are then only its start, and the
// shared code's labels belong to the row that owns them.
#pragma once
#include "runtime/recomp.h"

namespace bz {

// Register numbers as in the MOVEM lists: D0-D7 are 0-7, A0-A7 are 8-15.
enum : uint8_t { D0, D1, D2, D3, D4, D5, D6, D7, A0, A1, A2, A3, A4, A5, A6, A7 };
constexpr uint16_t reg_bit(uint8_t r) { return uint16_t(1u << r); }
// The library's binding frame: MOVEM.L D1-D2/A0,-(A7) after LINK A5,#0.
constexpr uint16_t frame_saves = 0x0106;

constexpr int reg_count(uint16_t list) {
    int n = 0;
    for (int i = 0; i < 16; i++) n += (list >> i) & 1;
    return n;
}

// One set-up instruction of a binding.
enum class op_kind : uint8_t { none, move_l, move_w, movea_l, moveq, exg, or_w, bset, movem_args, swap };
enum class src_kind : uint8_t { reg, imm, arg, sp };  // a register, #imm, d(A5), d(A7)
struct bop {
    op_kind kind = op_kind::none;
    uint8_t dst = 0;
    src_kind src = src_kind::reg;
    int32_t v = 0;  // register, immediate, displacement, bit number
    uint16_t list = 0;  // MOVEM register list
};
constexpr bop move_l(uint8_t d, uint8_t from) { return {op_kind::move_l, d, src_kind::reg, from}; }
constexpr bop move_l_arg(uint8_t d, int32_t disp) { return {op_kind::move_l, d, src_kind::arg, disp}; }
constexpr bop move_l_sp(uint8_t d, int32_t disp) { return {op_kind::move_l, d, src_kind::sp, disp}; }
constexpr bop move_w(uint8_t d, uint8_t from) { return {op_kind::move_w, d, src_kind::reg, from}; }
constexpr bop move_w_imm(uint8_t d, int32_t imm) { return {op_kind::move_w, d, src_kind::imm, imm}; }
constexpr bop move_w_arg(uint8_t d, int32_t disp) { return {op_kind::move_w, d, src_kind::arg, disp}; }
constexpr bop movea(uint8_t a, uint8_t from) { return {op_kind::movea_l, a, src_kind::reg, from}; }
constexpr bop movea_arg(uint8_t a, int32_t disp) { return {op_kind::movea_l, a, src_kind::arg, disp}; }
constexpr bop moveq(uint8_t d, int32_t imm) { return {op_kind::moveq, d, src_kind::imm, imm}; }
constexpr bop exg(uint8_t r, uint8_t s) { return {op_kind::exg, r, src_kind::reg, s}; }
constexpr bop or_w_imm(uint8_t d, int32_t imm) { return {op_kind::or_w, d, src_kind::imm, imm}; }
constexpr bop or_w_sp(uint8_t d, int32_t disp) { return {op_kind::or_w, d, src_kind::sp, disp}; }
constexpr bop bset(uint8_t d, int32_t bit) { return {op_kind::bset, d, src_kind::imm, bit}; }
constexpr bop movem_args(uint16_t list, int32_t disp) { return {op_kind::movem_args, 0, src_kind::arg, disp, list}; }
// Forms the CD-i library's driver bindings use (runtime/recomp_driver.h).
constexpr bop move_w_sp(uint8_t d, int32_t disp) { return {op_kind::move_w, d, src_kind::sp, disp}; }
constexpr bop movea_sp(uint8_t a, int32_t disp) { return {op_kind::movea_l, a, src_kind::sp, disp}; }
constexpr bop swap(uint8_t d) { return {op_kind::swap, d, src_kind::reg, d}; }

// The shared exits a library's bindings jump to: success with D0 as left, success with 0,
// and the failure tail that stores D1 into errno.
struct binding_exits {
    host_routine ok;
    uint32_t ok_pc;
    host_routine ok0;
    uint32_t ok0_pc;
    host_routine err;
    uint32_t err_pc;
};

// What follows the trap.
enum class tail_kind : uint8_t {
    ok,       // BRA to the exit that leaves D0 as the call left it
    ok0,      // BRA to the exit that returns 0
    result,   // BCS.W to the failure exit; MOVE.L result,D0; BRA to the exit that leaves D0
    inline_,  // BCC.S exit; errno := D1; MOVEQ #-1,result; exit: [MOVE.L D1,D0] restore; [UNLK;] RTS
};

struct binding_row {
    uint32_t start = 0;
    bool link = true;     // the frame begins with LINK A5,#0 (without it, stacked arguments are d(A7))
    uint16_t saves = 0;   // then MOVEM.L saves,-(A7) (a single register: MOVE.L)
    uint16_t saves2 = 0;  // a second save below the first, taken back right after the trap
    bop entry[6] = {};    // the set-up, in order
    bool entry_bra = false;  // the set-up ends in a BRA to where the code continues
    // A block that other rows branch into, between the set-up and the trap (0: none).
    uint32_t mid_pc = 0;
    bop mid[2] = {};
    bool mid_bra = false;  // the block ends in a BRA to where the code continues
    // Where the code continues when it is not this row's own trap: another row's mid block
    // or trap site (join_pc 0: its own trap).
    const binding_row* joins = nullptr;
    uint32_t join_pc = 0;
    uint32_t trap_pc = 0;
    uint16_t code = 0;
    tail_kind tail = tail_kind::ok;
    uint8_t result = D0;  // result: the register copied into D0; inline_: the register set to -1
    bool result_d1 = false;  // inline_: the exit begins with MOVE.L D1,D0
    const binding_exits* exits = nullptr;
    uint32_t errno_static = 0x000c;
};

constexpr int op_count(const bop* ops, int n) {
    int c = 0;
    for (int i = 0; i < n; i++) c += ops[i].kind != op_kind::none;
    return c;
}
// A row whose trap is its own: the trap site and the pc after it are its labels.
constexpr bool has_trap(const binding_row& r) { return r.trap_pc != 0; }

constexpr size_t binding_label_count(const binding_row& r) {
    size_t n = 1 + (r.mid_pc ? 1 : 0);
    if (has_trap(r)) {
        n += 2;
        if (r.tail == tail_kind::result) n += 1;
        if (r.tail == tail_kind::inline_) n += 2;
    }
    return n;
}

template <const binding_row* R> constexpr auto binding_labels() {
    std::array<uint32_t, binding_label_count(*R)> a{};
    size_t k = 0;
    a[k++] = R->start;
    if (R->mid_pc) a[k++] = R->mid_pc;
    if (has_trap(*R)) {
        a[k++] = R->trap_pc;
        a[k++] = R->trap_pc + 4;
        if (R->tail == tail_kind::result) a[k++] = R->trap_pc + 8;
        if (R->tail == tail_kind::inline_) {
            a[k++] = R->trap_pc + 6;
            a[k++] = R->trap_pc + 12;
        }
    }
    return a;
}

inline uint32_t op_source(const bop& o) {
    switch (o.src) {
    case src_kind::reg: return reg_ref(int(o.v));
    case src_kind::imm: return uint32_t(o.v);
    case src_kind::arg: return cpu.a[5] + uint32_t(o.v);
    case src_kind::sp: return cpu.a[7] + uint32_t(o.v);
    }
    return 0;
}

// One set-up instruction, with its flags.
inline void run_op(const bop& o) {
    bool mem = o.src == src_kind::arg || o.src == src_kind::sp;
    switch (o.kind) {
    case op_kind::none: break;
    case op_kind::move_l: cpu.d[o.dst] = alu_logic<32>(mem ? guest_rl(op_source(o)) : op_source(o)); break;
    case op_kind::move_w: set_word(cpu.d[o.dst], alu_logic<16>(mem ? guest_rw(op_source(o)) : op_source(o))); break;
    case op_kind::movea_l: reg_ref(o.dst) = mem ? guest_rl(op_source(o)) : op_source(o); break;
    case op_kind::moveq: cpu.d[o.dst] = alu_logic<32>(uint32_t(o.v)); break;
    case op_kind::exg: std::swap(reg_ref(o.dst), reg_ref(int(o.v))); break;
    case op_kind::or_w:
        set_word(cpu.d[o.dst], alu_logic<16>(cpu.d[o.dst] | (mem ? guest_rw(op_source(o)) : op_source(o))));
        break;
    case op_kind::bset:
        cpu.z = !((cpu.d[o.dst] >> o.v) & 1);
        cpu.d[o.dst] |= 1u << o.v;
        break;
    case op_kind::movem_args: movem_load(op_source(o), o.list); break;
    case op_kind::swap: cpu.d[o.dst] = alu_logic<32>(cpu.d[o.dst] << 16 | cpu.d[o.dst] >> 16); break;
    }
}
template <size_t N> inline void run_ops(const bop (&ops)[N]) {
    for (const bop& o : ops) run_op(o);
}

template <const binding_row* R> uint32_t binding_mid();
template <const binding_row* R> uint32_t binding_trap();
template <const binding_row* R> uint32_t binding_after();

// Where the code goes after the row's last own block: another row's code (with the deadline
// test when the branch goes back), or this row's trap.
template <const binding_row* R> inline uint32_t binding_continue(uint32_t branch_block) {
    // Tested by join_pc: a pointer compare is no constant expression under the sanitizers.
    if constexpr (R->join_pc != 0) {
        if (R->join_pc < branch_block && yield_due()) return R->join_pc;
        if constexpr (R->join_pc == R->joins->mid_pc) {
            return binding_mid<R->joins>();
        } else {
            static_assert(R->join_pc == R->joins->trap_pc, "a row joins another row's mid block or trap");
            return binding_trap<R->joins>();
        }
    } else {
        return binding_trap<R>();
    }
}

template <const binding_row* R> uint32_t binding_mid() {
    enter_block(R->mid_pc, op_count(R->mid, 2) + R->mid_bra);
    run_ops(R->mid);
    return binding_continue<R>(R->mid_pc);
}

template <const binding_row* R> uint32_t binding_trap() {
    uint32_t r = trap0(R->trap_pc, R->code);
    if (r != R->trap_pc + 4) return r;
    return binding_after<R>();
}

template <const binding_row* R> uint32_t binding_inline_exit() {
    constexpr int n = reg_count(R->saves);
    enter_block(R->trap_pc + 12, R->result_d1 + (n ? 1 : 0) + R->link + 1);
    if (R->result_d1) cpu.d[0] = alu_logic<32>(cpu.d[1]);
    if constexpr (R->link) {
        movem_load(cpu.a[5] - 4 * n, R->saves);  // MOVEM.L -4n(A5),saves ; UNLK A5
        unlk(5);
    } else {
        movem_pop(R->saves);
    }
    return guest_pop32();
}

template <const binding_row* R> uint32_t binding_inline_fail() {
    enter_block(R->trap_pc + 6, 2);
    guest_wl(static_addr(R->errno_static), alu_logic<32>(cpu.d[1]));
    cpu.d[R->result] = alu_logic<32>(0xFFFFFFFFu);
    return binding_inline_exit<R>();
}

template <const binding_row* R> uint32_t binding_result() {
    enter_block(R->trap_pc + 8, 2);
    cpu.d[0] = alu_logic<32>(reg_ref(R->result));
    return R->exits->ok(R->exits->ok_pc);
}

template <const binding_row* R> uint32_t binding_after() {
    constexpr int pops = R->saves2 ? 1 : 0;
    enter_block(R->trap_pc + 4, pops + 1);
    movem_pop(R->saves2);
    if constexpr (R->tail == tail_kind::ok) {
        return R->exits->ok(R->exits->ok_pc);
    } else if constexpr (R->tail == tail_kind::ok0) {
        return R->exits->ok0(R->exits->ok0_pc);
    } else if constexpr (R->tail == tail_kind::result) {
        if (cc_cs()) return R->exits->err(R->exits->err_pc);
        return binding_result<R>();
    } else {
        if (cc_cc()) return binding_inline_exit<R>();
        return binding_inline_fail<R>();
    }
}

template <const binding_row* R> uint32_t binding_start() {
    constexpr int n = R->link + (R->saves ? 1 : 0) + (R->saves2 ? 1 : 0) + op_count(R->entry, 6) + R->entry_bra;
    enter_block(R->start, n);
    if constexpr (R->link) link(5, 0);
    movem_push(R->saves);
    movem_push(R->saves2);
    run_ops(R->entry);
    if constexpr (R->mid_pc != 0) {
        return binding_mid<R>();
    } else {
        return binding_continue<R>(R->start);
    }
}

// The routine of a row: its start, and the labels of the code it owns.
template <const binding_row* R> uint32_t run_binding(uint32_t pc) {
    if (pc == R->start) return binding_start<R>();
    if constexpr (R->mid_pc != 0) {
        if (pc == R->mid_pc) return binding_mid<R>();
    }
    if constexpr (has_trap(*R)) {
        if (pc == R->trap_pc) return binding_trap<R>();
        if (pc == R->trap_pc + 4) return binding_after<R>();
        if constexpr (R->tail == tail_kind::result) {
            if (pc == R->trap_pc + 8) return binding_result<R>();
        }
        if constexpr (R->tail == tail_kind::inline_) {
            if (pc == R->trap_pc + 6) return binding_inline_fail<R>();
            if (pc == R->trap_pc + 12) return binding_inline_exit<R>();
        }
    }
    bad_entry(pc, R->start);
}

}  // namespace bz

// Declares and registers the routine of a row (a constexpr bz::binding_row) in the
// enclosing namespace's module.
#define BZ_BINDING(ident, name_text, row)                                                          \
    uint32_t ident(uint32_t pc);                                                                   \
    static constexpr auto ident##_labels_ = bz::binding_labels<&(row)>();                          \
    static const routine_decl ident##_decl_{this_module, name_text, ident, ident##_labels_.data(), \
                                            ident##_labels_.size()};                               \
    static const bz::routine_registrar ident##_reg_{&ident##_decl_};                               \
    uint32_t ident(uint32_t pc) {                                                                  \
        if (pc == (row).start && __builtin_expect(trace_calls != 0, 0)) trace_call(pc);            \
        return bz::run_binding<&(row)>(pc);                                                        \
    }
