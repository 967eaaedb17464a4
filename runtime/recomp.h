// Toolkit for recompiled guest routines. A routine is a host function entered at one of
// its labels; the host stack may unwind at any backward branch, call or trap, so every
// value that lives across one is kept in guest registers or guest memory.
//
//   namespace game {
//   BZ_ROUTINE(count_down, "count_down", 0x100100, 0x100104)   // start first, then labels
//   {
//       BZ_ENTRY {
//       case 0x100100: goto start;
//       case 0x100104: goto loop;
//       }
//   start:
//       BZ_BLOCK(1);                       // moveq #0,d1
//       cpu.d[1] = alu_logic<32>(0);
//   loop:
//       BZ_BLOCK(2);                       // addq.l #1,d1 ; dbra d0,loop
//       ...
//       if (...) BZ_LOOP(0x100104, loop);
//       BZ_RTS();
//   }
//   }
//
// See docs/routines.md for the full guide.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "os9/os9.h"
#include "runtime/alu.h"
#include "runtime/arith.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/log.h"
#include "runtime/settings.h"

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

// True when pc is one of the routine's labels.
inline bool has_label(const uint32_t* labels, size_t n, uint32_t pc) {
    for (size_t i = 0; i < n; i++)
        if (labels[i] == pc) return true;
    return false;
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

// The labels of a module's copy of a shared body: its start plus each offset.
template <size_t N> constexpr std::array<uint32_t, N> place_labels(uint32_t start, const uint32_t (&offsets)[N]) {
    std::array<uint32_t, N> a{};
    for (size_t i = 0; i < N; i++) a[i] = start + offsets[i];
    return a;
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

// Declares and registers a routine of the enclosing namespace's module (each module's
// namespace defines `constexpr guest_module this_module`). The braces that follow are
// the body; inside it `pc` is the entered pc.
#define BZ_ROUTINE(ident, name_text, start_pc, ...)                                                \
    uint32_t ident(uint32_t pc);                                                                   \
    static const uint32_t ident##_labels_[] = {start_pc, ##__VA_ARGS__};                          \
    static const routine_decl ident##_decl_{this_module, name_text, ident, ident##_labels_,        \
                                            sizeof(ident##_labels_) / sizeof(uint32_t)};          \
    static const bz::routine_registrar ident##_reg_{&ident##_decl_};                               \
    static uint32_t ident##_body_(uint32_t pc, const uint32_t* bz_labels_, size_t bz_label_count_); \
    uint32_t ident(uint32_t pc) {                                                                  \
        if (pc == (start_pc) && __builtin_expect(trace_calls != 0, 0)) trace_call(pc);             \
        return ident##_body_(pc, ident##_labels_, sizeof(ident##_labels_) / sizeof(uint32_t));    \
    }                                                                                              \
    static uint32_t ident##_body_(uint32_t pc, [[maybe_unused]] const uint32_t* bz_labels_,         \
                                  [[maybe_unused]] size_t bz_label_count_)

// The entry switch: write `case LABEL: goto label;` for every label; any other pc is fatal.
#define BZ_ENTRY                                                                                   \
    bz_entry_: __attribute__((unused));                                                            \
    if (pc != bz_labels_[0] && !bz::has_label(bz_labels_, bz_label_count_, pc))                    \
        bad_entry(pc, bz_labels_[0]);                                                              \
    switch (pc)

// Straight-line block of n guest instructions, counted when it is entered.
#define BZ_BLOCK(n) (cpu.counter += (n))

// Taken branch back to a loop head: yield at the deadline, else continue there.
#define BZ_LOOP(target_pc, label)                                                                  \
    do {                                                                                           \
        if (bz::yield_due()) return (target_pc);                                                   \
        goto label;                                                                                \
    } while (0)

// BSR/JSR to a routine bound at build time; ret_pc must be a label of this routine.
#define BZ_CALL(callee, callee_pc, ret_pc)                                                         \
    do {                                                                                           \
        guest_push32(ret_pc);                                                                      \
        uint32_t bz_r_ = callee(callee_pc);                                                        \
        if (bz_r_ != uint32_t(ret_pc)) return bz_r_;                                               \
    } while (0)

// A call to a routine known only by its pc (through the index, or interpreted).
#define BZ_CALL_PC(callee_pc, ret_pc) BZ_CALL(guest_call, callee_pc, ret_pc)

// JSR d16(A6) through the static jump table: A6 must be the main process's.
#define BZ_FAR_CALL(jsr_pc, callee, callee_pc, ret_pc)                                             \
    do {                                                                                           \
        if (cpu.a[6] != cpu.expected_a6) report_a6_changed(jsr_pc);                                \
        cpu.counter += 1;                                                                          \
        BZ_CALL(callee, callee_pc, ret_pc);                                                        \
    } while (0)

// JSR (An) and other computed call targets.
#define BZ_CALL_INDIRECT(target, ret_pc) BZ_CALL(guest_call_indirect, target, ret_pc)

// TRAP #0 with its code word; pc_after is the pc after the code word (a label).
#define BZ_TRAP0(code, pc_after)                                                                   \
    do {                                                                                           \
        cpu.counter += 1;                                                                          \
        uint32_t bz_r_ = os9_syscall(code, pc_after);                                              \
        if (bz_r_ != uint32_t(pc_after)) return bz_r_;                                             \
    } while (0)

#define BZ_RTS() return guest_pop32()

// The routine's code runs on into the next routine: the run loop continues at its start.
#define BZ_FALL_INTO(next_start_pc) return (next_start_pc)

// A computed jump inside the routine (C switch tables): a label continues there, with the
// deadline test when it lies at or before the jump; any other target leaves the routine.
#define BZ_JUMP(target_expr, jump_pc)                                                              \
    do {                                                                                           \
        uint32_t bz_t_ = (target_expr);                                                            \
        if (!bz::has_label(bz_labels_, bz_label_count_, bz_t_)) return bz_t_;                      \
        if (bz_t_ <= uint32_t(jump_pc) && bz::yield_due()) return bz_t_;                           \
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
// statics. The body is written once as a template over the module's layout L (its statics,
// the pcs and host routines of the copies it calls); its labels are offsets from the start.
//
//   BZ_SHARED_BODY(strlen, 0x04, 0x0c) {     // offsets of the labels after the start
//       BZ_ENTRY_REL {
//       case 0x00: goto start;
//       case 0x04: goto loop;
//       case 0x0c: goto done;
//       }
//       ...  BZ_LOOP(BZ_AT(0x04), loop); ...  L::ctype ...
//   }
//   namespace game   { BZ_SHARED_ROUTINE(strlen, "strlen", 0x1190ac, libc::strlen_shared_, libc::game_lib) }
//   namespace bumper { BZ_SHARED_ROUTINE(strlen, "strlen", 0x0e1a0c, libc::strlen_shared_, libc::bumper_lib) }
#define BZ_SHARED_BODY(ident, ...)                                                                 \
    struct ident##_shared_ {                                                                       \
        static constexpr uint32_t offsets[] = {0, ##__VA_ARGS__};                                  \
        template <class L>                                                                         \
        static uint32_t body(uint32_t pc, const uint32_t* bz_labels_, size_t bz_label_count_);    \
    };                                                                                             \
    template <class L>                                                                             \
    uint32_t ident##_shared_::body(uint32_t pc, [[maybe_unused]] const uint32_t* bz_labels_,        \
                                   [[maybe_unused]] size_t bz_label_count_)

// One module's copy of a shared body, declared and registered in the module's namespace.
#define BZ_SHARED_ROUTINE(ident, name_text, start_pc, shared, layout)                              \
    uint32_t ident(uint32_t pc);                                                                   \
    static constexpr auto ident##_labels_ = bz::place_labels(start_pc, shared::offsets);           \
    static const routine_decl ident##_decl_{this_module, name_text, ident, ident##_labels_.data(), \
                                            ident##_labels_.size()};                               \
    static const bz::routine_registrar ident##_reg_{&ident##_decl_};                               \
    uint32_t ident(uint32_t pc) {                                                                  \
        if (pc == (start_pc) && __builtin_expect(trace_calls != 0, 0)) trace_call(pc);             \
        return shared::template body<layout>(pc, ident##_labels_.data(), ident##_labels_.size());  \
    }

// The entry switch of a shared body: cases are offsets from the routine's start.
#define BZ_ENTRY_REL                                                                               \
    bz_entry_: __attribute__((unused));                                                            \
    if (pc != bz_labels_[0] && !bz::has_label(bz_labels_, bz_label_count_, pc))                    \
        bad_entry(pc, bz_labels_[0]);                                                              \
    switch (pc - bz_labels_[0])

// The pc of the label at offset off in a shared body.
#define BZ_AT(off) (bz_labels_[0] + uint32_t(off))
