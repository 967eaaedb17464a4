// Toolkit for recompiled guest routines. A routine is a host function entered at one of
// its labels; the host stack may unwind at any backward branch, call or trap, so every
// value that lives across one is kept in guest registers or guest memory.
//
// A routine's labels are written once, as an X-macro list, start first:
//
//   #define COUNT_DOWN_LABELS(X) X(start, 0x100100) X(loop, 0x100104)
//   BZ_ROUTINE(count_down, "count_down", COUNT_DOWN_LABELS) {
//       BZ_ENTRY(COUNT_DOWN_LABELS);
//       BZ_LABEL(start, 1);               // moveq #0,d1
//       ...
//       BZ_LABEL(loop, 2);                // addq.l #1,d1 ; dbra d0,loop
//       ...
//       if (...) BZ_LOOP(loop);
//       BZ_RTS();
//   }
//
// A row without its BZ_LABEL, or a BZ_LABEL of a name not in the list, does not compile.
// See docs/routines.md for the full guide.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "runtime/alu.h"
#include "runtime/arith.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/hooks.h"
#include "runtime/log.h"
#include "runtime/options.h"

namespace bz {

// Test mode: every backward branch yields to the run loop, as if the deadline had passed.
extern bool yield_every_backward_branch;

struct routine_registrar {
    explicit routine_registrar(const routine_decl* d) { register_routine(d); }
};

// Rule of time: checked at a taken backward branch after its block was counted.
inline bool yield_due() {
    if (__builtin_expect(cpu.counter >= cpu.deadline || yield_every_backward_branch, 0)) {
        cpu.event_pending = 1;
        return true;
    }
    return false;
}

// True when pc is one of the given pcs.
inline bool has_label(const uint32_t* labels, size_t n, uint32_t pc) {
    for (size_t i = 0; i < n; i++)
        if (labels[i] == pc) return true;
    return false;
}

// The pc of a label that a module's copy of a shared body does not have (odd: never a label).
constexpr uint32_t no_pc = 0xffffffff;
// The offset that marks such a label in a copy's offset list.
constexpr int32_t absent = INT32_MIN;

// Index of pc among a routine's label pcs, or -1.
template <size_t N> inline int label_index(const std::array<uint32_t, N>& pcs, uint32_t pc) {
    for (size_t i = 0; i < N; i++)
        if (pcs[i] == pc) return int(i);
    return -1;
}

// Compile-time checks of label lists.
constexpr bool is_sequence(std::initializer_list<int> ids, int count) {
    int i = 0;
    for (int id : ids)
        if (id != i++) return false;
    return i == count;
}
// A copy's offset rows name every label of the body exactly once.
template <size_t N> struct offset_row { size_t index; int32_t offset; };
template <size_t N> constexpr bool rows_cover(std::initializer_list<offset_row<N>> rows) {
    std::array<int, N> seen{};
    for (const offset_row<N>& r : rows)
        if (r.index >= N || seen[r.index]++) return false;
    for (int s : seen)
        if (s != 1) return false;
    return true;
}
template <size_t N> constexpr std::array<int32_t, N> rows_offsets(std::initializer_list<offset_row<N>> rows) {
    std::array<int32_t, N> a{};
    for (const offset_row<N>& r : rows)
        if (r.index < N) a[r.index] = r.offset;
    return a;
}
// The pcs of a copy's labels: its start plus each offset (no_pc where the copy lacks one).
template <size_t N> constexpr std::array<uint32_t, N> place_labels(uint32_t start, const std::array<int32_t, N>& off) {
    std::array<uint32_t, N> a{};
    for (size_t i = 0; i < N; i++) a[i] = off[i] == absent ? no_pc : uint32_t(int64_t(start) + off[i]);
    return a;
}
template <size_t N> constexpr size_t present_count(const std::array<uint32_t, N>& pcs) {
    size_t n = 0;
    for (uint32_t p : pcs) n += p != no_pc;
    return n;
}
// The labels a copy registers: its pcs without the absent ones, start first.
template <size_t M, size_t N> constexpr std::array<uint32_t, M> present_labels(const std::array<uint32_t, N>& pcs) {
    std::array<uint32_t, M> a{};
    size_t k = 0;
    for (uint32_t p : pcs)
        if (p != no_pc) a[k++] = p;
    return a;
}

// Enters the block that starts at a label: records its pc and counts its instructions.
inline void enter_block(uint32_t pc, int n) {
    guest_block_pc = pc;
    cpu.counter += n;
}

// TRAP #0 at site: the trap is a block of its own, counted here.
inline uint32_t trap0(uint32_t site, uint16_t code) {
    guest_block_pc = site;
    cpu.counter += 1;
    return os9_syscall(code, site + 4);
}

// JSR d16(A6) through the static jump table: A6 must be the main process's; the JMP there
// counts one instruction.
inline void far_call_check(uint32_t jsr_pc) {
    if (cpu.a[6] != cpu.expected_a6) report_a6_changed(jsr_pc);
    cpu.counter += 1;
}
// The same with the target read from the table entry at run time, called through the index.
inline uint32_t far_call_table(int16_t d16, uint32_t ret_pc) {
    far_call_check(ret_pc - 4);
    uint32_t entry = cpu.a[6] + int32_t(d16);
    uint32_t target = guest_rw(entry) == 0x4EF9 ? guest_rl(entry + 2) : entry;
    guest_push32(ret_pc);
    return guest_call(target);
}

// Address of the static at offset o of the module whose A6 is live (A6 = base + 0x8000).
inline uint32_t static_addr(uint32_t o) { return cpu.a[6] + o - 0x8000; }

// LINK An,#disp and UNLK An.
inline void link(int an, int32_t disp) {
    guest_push32(cpu.a[an]);
    cpu.a[an] = cpu.a[7];
    cpu.a[7] += uint32_t(disp);
}
inline void unlk(int an) {
    cpu.a[7] = cpu.a[an];
    cpu.a[an] = guest_pop32();
}

// MOVEM register lists: bit 0 = D0 ... bit 7 = D7, bit 8 = A0 ... bit 15 = A7,
// whatever the instruction's own encoding order.
inline uint32_t& reg_ref(int i) { return i < 8 ? cpu.d[i] : cpu.a[i - 8]; }
// MOVEM.L list,-(A7): the lowest register ends at the lowest address.
inline void movem_push(uint16_t list) {
    for (int i = 15; i >= 0; i--)
        if (list & (1u << i)) guest_push32(reg_ref(i));
}
// MOVEM.L (A7)+,list.
inline void movem_pop(uint16_t list) {
    for (int i = 0; i < 16; i++)
        if (list & (1u << i)) reg_ref(i) = guest_pop32();
}
// MOVEM.L list,addr and MOVEM.L addr,list (control addressing modes).
inline void movem_store(uint32_t addr, uint16_t list) {
    for (int i = 0; i < 16; i++)
        if (list & (1u << i)) { guest_wl(addr, reg_ref(i)); addr += 4; }
}
inline void movem_load(uint32_t addr, uint16_t list) {
    for (int i = 0; i < 16; i++)
        if (list & (1u << i)) { reg_ref(i) = guest_rl(addr); addr += 4; }
}

// The guest C frame: LINK A5,#-locals then MOVEM.L saves,-(A7); and its close before RTS.
inline void open_frame(uint32_t locals, uint16_t saves) {
    link(5, -int32_t(locals));
    movem_push(saves);
}
inline void close_frame(uint16_t saves) {
    movem_pop(saves);
    unlk(5);
}

// A C switch table of word offsets relative to the table's address.
inline uint32_t switch_target(uint32_t table, uint32_t index) {
    return table + sext16(guest_rw(table + 2 * index));
}

}  // namespace bz

// Pieces of the label lists.
#define BZ_ENUM_(name, v) name##_i,
#define BZ_PC_CONST_(name, v) static constexpr uint32_t name##_pc = (v);
#define BZ_PC_ROW_(name, v) uint32_t(v),
#define BZ_INDEX_CASE_(name, v) case uint32_t(v): return name##_i;
#define BZ_ID_(name, v) name##_i,
#define BZ_CASE_(name, v) case name##_i: goto name;
#define BZ_OFF_ROW_(name, v) int32_t(v),
#define BZ_COPY_PC_(name, v) static constexpr uint32_t name##_pc = L::bz_pcs[name##_i];
#define BZ_COPY_ROW_(name, v) {body::name##_i, int32_t(v)},

// Declares and registers a routine of the enclosing namespace's module (each module's
// namespace defines `constexpr guest_module this_module`) from its label list, start
// first. The braces that follow are the body; inside it `pc` is the entered pc, and each
// label `name` has the constant `name_pc`.
#define BZ_ROUTINE(ident, name_text, LIST)                                                         \
    uint32_t ident(uint32_t pc);                                                                   \
    struct ident##_r_ {                                                                            \
        enum : int { LIST(BZ_ENUM_) bz_count };                                                    \
        LIST(BZ_PC_CONST_)                                                                         \
        static constexpr std::array<uint32_t, bz_count> bz_pcs{{LIST(BZ_PC_ROW_)}};                \
        static constexpr uint32_t bz_start = bz_pcs[0];                                            \
        static int bz_index(uint32_t pc) {                                                         \
            switch (pc) {                                                                          \
                LIST(BZ_INDEX_CASE_)                                                               \
            default: return -1;                                                                    \
            }                                                                                      \
        }                                                                                          \
        static uint32_t body(uint32_t pc);                                                         \
    };                                                                                             \
    static const routine_decl ident##_decl_{this_module, name_text, ident, ident##_r_::bz_pcs.data(), \
                                            ident##_r_::bz_count};                                 \
    static const bz::routine_registrar ident##_reg_{&ident##_decl_};                               \
    uint32_t ident(uint32_t pc) {                                                                  \
        if (pc == ident##_r_::bz_start && __builtin_expect(trace_calls != 0, 0)) trace_call(pc);   \
        return ident##_r_::body(pc);                                                               \
    }                                                                                              \
    uint32_t ident##_r_::body(uint32_t pc)

// The entry switch, first in the body, over the routine's own list: a label's pc continues
// at its block; any other pc is the fatal bad entry.
#define BZ_ENTRY(LIST)                                                                             \
    static_assert(bz::is_sequence({LIST(BZ_ID_)}, bz_count), "BZ_ENTRY takes the routine's own list"); \
    bz_entry_: __attribute__((unused));                                                            \
    switch (bz_index(pc)) {                                                                        \
        LIST(BZ_CASE_)                                                                             \
    default: bad_entry(pc, bz_start);                                                              \
    }

// The block that starts at label `name`: n guest instructions, a BSR/JSR that ends it included,
// counted when it is entered; its pc is recorded for the fatal report and the call trace.
#define BZ_LABEL(name, n)                                                                          \
    name:                                                                                          \
    bz::enter_block(name##_pc, (n))

// The pc of a label (also for a shared body's copy).
#define BZ_PC(name) (name##_pc)

// Taken branch back to a loop head: yield at the deadline, else continue there.
#define BZ_LOOP(label)                                                                             \
    do {                                                                                           \
        if (bz::yield_due()) return label##_pc;                                                    \
        goto label;                                                                                \
    } while (0)

// BSR/JSR to a routine bound at build time; ret is the label of the return point.
#define BZ_CALL(callee, callee_pc, ret)                                                            \
    do {                                                                                           \
        guest_push32(ret##_pc);                                                                    \
        uint32_t bz_r_ = callee(callee_pc);                                                        \
        if (bz_r_ != uint32_t(ret##_pc)) return bz_r_;                                             \
    } while (0)

// A call to a routine known only by its pc (through the index, or interpreted).
#define BZ_CALL_PC(callee_pc, ret) BZ_CALL(guest_call, callee_pc, ret)

// JSR (An) and other computed call targets.
#define BZ_CALL_INDIRECT(target, ret) BZ_CALL(guest_call_indirect, target, ret)

// JSR d16(A6) through the static jump table to a routine bound at build time.
#define BZ_FAR_CALL(callee, callee_pc, ret)                                                        \
    do {                                                                                           \
        bz::far_call_check(ret##_pc - 4);                                                          \
        BZ_CALL(callee, callee_pc, ret);                                                           \
    } while (0)

// JSR d16(A6) through the static jump table, the target read from the table at run time.
#define BZ_FAR_CALL_TABLE(d16, ret)                                                                \
    do {                                                                                           \
        uint32_t bz_r_ = bz::far_call_table(int16_t(d16), ret##_pc);                               \
        if (bz_r_ != uint32_t(ret##_pc)) return bz_r_;                                             \
    } while (0)

// TRAP #0 and its code word at label `site`, a block of its own; `after` is the label of
// the pc after the code word.
#define BZ_TRAP0(site, code, after)                                                                \
    site:                                                                                          \
    do {                                                                                           \
        static_assert(after##_pc == site##_pc + 4 || site##_pc == bz::no_pc,                       \
                      "the label after a trap is 4 bytes on");                                     \
        uint32_t bz_r_ = bz::trap0(site##_pc, (code));                                             \
        if (bz_r_ != uint32_t(after##_pc)) return bz_r_;                                           \
    } while (0)

// A TRAP #0 that is the routine's last instruction: its result is the routine's.
#define BZ_TRAP0_LAST(site, code)                                                                  \
    site:                                                                                          \
    return bz::trap0(site##_pc, (code))

#define BZ_RTS() return guest_pop32()

// The routine's code runs on into the next routine: the run loop continues at its start.
#define BZ_FALL_INTO(next_start_pc) return (next_start_pc)

// A computed jump inside the routine (C switch tables): a label continues there, with the
// deadline test when it lies at or before the jump's block; any other target leaves the
// routine.
#define BZ_JUMP(target_expr)                                                                       \
    do {                                                                                           \
        uint32_t bz_t_ = (target_expr);                                                            \
        if (bz_index(bz_t_) < 0) return bz_t_;                                                     \
        if (bz_t_ <= guest_block_pc && bz::yield_due()) return bz_t_;                              \
        pc = bz_t_;                                                                                \
        goto bz_entry_;                                                                            \
    } while (0)

// ILLEGAL and TRAPV.
#define BZ_ILLEGAL(insn_pc) cpu_exception(4, insn_pc)
#define BZ_TRAPV(insn_pc)                                                                          \
    do {                                                                                           \
        if (cpu.v) cpu_exception(7, insn_pc);                                                      \
    } while (0)

// Library code that several modules carry, each copy at its own pcs and against its own
// statics. The body is written once as a template over the copy's layout L (its statics,
// the pcs and host routines of the copies it calls, constexpr switches for what differs);
// its label list gives each label's default offset from the start.
//
//   #define STRLEN_LABELS(X) X(start, 0x00) X(loop, 0x04) X(found, 0x14)
//   BZ_SHARED_BODY(strlen, STRLEN_LABELS) {
//       BZ_ENTRY(STRLEN_LABELS);
//       ...  BZ_LOOP(loop); ...  L::ctype_static ...
//   }
//   namespace game   { BZ_SHARED_ROUTINE(strlen, "strlen", 0x1190ac, libc::strlen, libc::game_lib) }
//   namespace bumper { BZ_SHARED_ROUTINE(strlen, "strlen", 0x0e1a0c, libc::strlen, libc::bumper_lib) }
#define BZ_SHARED_BODY(ident, LIST)                                                                \
    struct ident##_labels_ {                                                                       \
        enum : int { LIST(BZ_ENUM_) bz_count };                                                    \
        static constexpr std::array<int32_t, bz_count> bz_offsets{{LIST(BZ_OFF_ROW_)}};            \
    };                                                                                             \
    template <class L>                                                                             \
    struct ident##_shared_ : ident##_labels_ {                                                     \
        LIST(BZ_COPY_PC_)                                                                          \
        static constexpr uint32_t bz_start = L::bz_pcs[0];                                         \
        static int bz_index(uint32_t pc) { return bz::label_index(L::bz_pcs, pc); }                \
        static uint32_t body(uint32_t pc);                                                         \
    };                                                                                             \
    template <class L>                                                                             \
    uint32_t ident##_shared_<L>::body(uint32_t pc)

// One module's copy of a shared body at start_pc with the body's default offsets,
// declared and registered in the module's namespace. `shared` is the body's name with its
// namespace (libc::strlen).
#define BZ_SHARED_ROUTINE(ident, name_text, start_pc, shared, layout)                              \
    BZ_COPY_(ident, name_text, start_pc, shared, layout, shared##_labels_::bz_offsets)

// A copy with its own offsets: OFFSETS(X) names every label of the body once, X(name, off);
// an offset may be negative (a label before the start) or bz::absent (the copy lacks it).
#define BZ_SHARED_ROUTINE_AT(ident, name_text, start_pc, shared, layout, OFFSETS)                  \
    struct ident##_offsets_ {                                                                      \
        using body = shared##_labels_;                                                             \
        static constexpr bool ok = bz::rows_cover<body::bz_count>({OFFSETS(BZ_COPY_ROW_)});         \
        static_assert(ok, "a copy's offsets name every label of the body once");                   \
        static constexpr auto offsets = bz::rows_offsets<body::bz_count>({OFFSETS(BZ_COPY_ROW_)}); \
        static_assert(offsets[0] == 0, "the first label is the copy's start");                     \
    };                                                                                             \
    BZ_COPY_(ident, name_text, start_pc, shared, layout, ident##_offsets_::offsets)

#define BZ_COPY_(ident, name_text, start_pc, shared, layout, offsets_expr)                         \
    uint32_t ident(uint32_t pc);                                                                   \
    struct ident##_copy_ : layout {                                                                \
        static constexpr auto bz_pcs = bz::place_labels(start_pc, offsets_expr);                   \
        static constexpr auto bz_entries =                                                         \
            bz::present_labels<bz::present_count(bz_pcs), bz_pcs.size()>(bz_pcs);                  \
    };                                                                                             \
    static const routine_decl ident##_decl_{this_module, name_text, ident,                         \
                                            ident##_copy_::bz_entries.data(),                      \
                                            ident##_copy_::bz_entries.size()};                     \
    static const bz::routine_registrar ident##_reg_{&ident##_decl_};                               \
    uint32_t ident(uint32_t pc) {                                                                  \
        if (pc == (start_pc) && __builtin_expect(trace_calls != 0, 0)) trace_call(pc);             \
        return shared##_shared_<ident##_copy_>::body(pc);                                          \
    }
