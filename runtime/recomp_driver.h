// CD-RTOS driver bindings built from rows of data. Every driver binding is the same few
// guest instructions around one TRAP #0: a MOVEM of its save list to the stack, register
// loads (the status code into D1.w, the function code into D2, arguments from D1 and from
// the stacked C arguments by word or by long), the trap, and a tail. A row says which; one
// engine runs every row, so a row reads like the routine it stands for.
//
// A family is one run of bindings in a module. Members of a group push the head's save
// list, load what differs and continue in the head's code (its body stages, its trap site
// and its tails), whose labels belong to the head. A family copy in another module lies at
// other pcs (a fixed distance) and may lack rows; a row that is present there can take over
// the code of its absent head, and one row can own the shared tails.
//
//   {.start = 0x11750c, .saves = D1_D4_A0, .entry = {moveq(D2, 1), movea_sp(A0, 24)},
//    .stages = {{0x117516, {move_w(D3, D1), move_w_imm(D1, 0x3b)}}}, .nstages = 1,
//    .trap = 0x11751c, .code = I_SETSTT, .tail = tail_kind::inline_, .ok = ok_kind::zero,
//    .restore = 0x117524, .fail = 0x11752a},
//
// Rows hold the game module's pcs; a copy subtracts its distance. The set-up instructions
// are the C library's binding ops (recomp_binding.h); the frame, the staged group bodies,
// the tails and the module copies are this engine's.
#pragma once
#include <array>

#include "runtime/recomp_binding.h"

namespace bz::drv {

using bz::A0;
using bz::A1;
using bz::A7;
using bz::bop;
using bz::D0;
using bz::D1;
using bz::D2;
using bz::D3;
using bz::D4;
using bz::D5;
using bz::D6;
using bz::D7;
using bz::move_l;
using bz::move_l_sp;
using bz::move_w;
using bz::move_w_imm;
using bz::move_w_sp;
using bz::movea;
using bz::movea_sp;
using bz::moveq;
using bz::swap;
constexpr uint16_t I_GETSTT = 0x8d, I_SETSTT = 0x8e;

// A block of a head's code between its set-up and its trap, where members join.
struct stage {
    uint32_t pc = 0;
    bop ops[6] = {};
    bool bra = false;  // ends in a BRA to the next stage
};

enum class tail_kind : uint8_t {
    shared,   // BCS __os9err; then [MOVE.L result,D0; BRA __sysret] or BRA __sysret0
    eof,      // BCC __sysret0; CMP.W #$D3,D1; BNE __os9err; MOVEQ #1,D0; BRA __sysret
    inline_,  // BCS fail; [ok]; restore: MOVEM (A7)+ [UNLK A5]; RTS; fail: two moves, BRA restore
};
enum class ok_kind : uint8_t {
    none,      // the BCS is followed by the restore: D0 as the device left it
    zero,      // D0 := 0
    reg,       // MOVE.L ok_reg,D0
    store_a0,  // MOVE.L A0,(A1): the buffer address through the caller's pointer
    hook,      // results written through the caller's pointers (hook, ok_count instructions)
};

struct row {
    uint32_t start = 0;
    uint16_t saves = 0;  // MOVEM.L saves,-(A7) (bit 0 = D0 ... bit 8 = A0)
    bool link = false;   // LINK A5,#0 first
    bop entry[10] = {};
    bool entry_bra = false;  // the entry block ends in a BRA to where it continues
    int8_t head = -1;        // the row whose code this one continues in; -1: its own
    int8_t join = 0;         // the head's stage where it continues (nstages: the trap)
    // The code of a head:
    stage stages[3] = {};
    int8_t nstages = 0;
    uint32_t trap = 0;
    uint16_t code = 0;
    tail_kind tail = tail_kind::shared;
    // shared: the block after the BCS, with the register it returns (-1: BRA __sysret0)
    uint32_t next = 0;
    int8_t result = -1;
    // inline_:
    ok_kind ok = ok_kind::none;
    uint8_t ok_reg = D0;
    bool ok_bra = false;  // the ok block branches over the failure tail
    void (*hook)() = nullptr;
    int8_t ok_count = 0;
    uint32_t restore = 0;
    uint32_t fail = 0;
    bool errno_first = false;  // errno := D1 before D0 := fail_value (else after)
    int32_t fail_value = -1;
    bool fail_falls = false;  // the failure tail runs on into the restore
    int8_t fail_of = -1;      // the BCS goes to this row's failure tail
};

// The shared tails of the CD bindings.
struct shared_tails {
    uint32_t os9err, sysret0, sysret;  // __sysret's pop follows its BCS at sysret + 2
    uint16_t saves;
};

struct family {
    const row* rows;
    int count;
    uint32_t distance = 0;      // game pc - this copy's pc
    uint64_t present = ~0ull;   // rows that are routines of this module
    uint64_t takes_over = 0;    // present rows that own their absent head's code from their join on
    const shared_tails* tails = nullptr;
    int8_t tails_owner = -1;    // the row that owns the shared tails; -1: routines of their own
    uint32_t errno_static = 0x000c;
};

// A row's bit in a family's masks.
constexpr uint64_t row_bit(int index) { return 1ull << index; }

// The pc of a game pc in this copy.
constexpr uint32_t at(const family& f, uint32_t gpc) { return gpc - f.distance; }

// The routine whose code runs from a row's join on.
constexpr const row& code_row(const family& f, const row& r) { return r.head < 0 ? r : f.rows[r.head]; }

// Labels of a routine: at most its start, three stages, the trap and five after it, the
// four shared tail pcs.
struct label_list {
    std::array<uint32_t, 16> pcs{};
    size_t n = 0;
    constexpr void add(uint32_t pc) { pcs[n++] = pc; }
};

constexpr void add_code_labels(label_list& l, const family& f, const row& c, int from_stage) {
    for (int i = from_stage; i < c.nstages; i++) l.add(at(f, c.stages[i].pc));
    l.add(at(f, c.trap));
    l.add(at(f, c.trap + 4));
    switch (c.tail) {
    case tail_kind::shared: l.add(at(f, c.next)); break;
    case tail_kind::eof:
        l.add(at(f, c.trap + 6));
        l.add(at(f, c.trap + 12));
        break;
    case tail_kind::inline_:
        if (c.ok != ok_kind::none) l.add(at(f, c.trap + 6));
        l.add(at(f, c.restore));
        if (c.fail_of < 0) l.add(at(f, c.fail));
        break;
    }
}

constexpr label_list labels_of(const family& f, int index) {
    label_list l;
    const row& r = f.rows[index];
    l.add(at(f, r.start));
    if (r.head < 0) {
        add_code_labels(l, f, r, 0);
    } else if (f.takes_over >> index & 1) {
        add_code_labels(l, f, f.rows[r.head], r.join);
    }
    if (index == f.tails_owner) {
        l.add(at(f, f.tails->os9err));
        l.add(at(f, f.tails->sysret0));
        l.add(at(f, f.tails->sysret));
        l.add(at(f, f.tails->sysret + 2));
    }
    return l;
}

// Labels of one shared tail routine (the game module's: __os9err, __sysret0, __sysret).
enum class tail_id : uint8_t { os9err, sysret0, sysret };
constexpr label_list tail_labels(const family& f, tail_id t) {
    label_list l;
    if (t == tail_id::os9err) l.add(at(f, f.tails->os9err));
    if (t == tail_id::sysret0) l.add(at(f, f.tails->sysret0));
    if (t == tail_id::sysret) {
        l.add(at(f, f.tails->sysret));
        l.add(at(f, f.tails->sysret + 2));
    }
    return l;
}

uint32_t run_code(const family& f, const row& c, uint32_t gpc);
uint32_t run_tail(const family& f, uint32_t gpc);

// A branch from the block at `from` to `to` (game pcs): the deadline test when it goes back.
inline bool yields(uint32_t from, uint32_t to) { return to <= from && yield_due(); }

inline uint32_t goto_tail(const family& f, uint32_t from, uint32_t to) {
    if (yields(from, to)) return at(f, to);
    return run_tail(f, to);
}

inline uint32_t restore_block(const family& f, const row& c) {
    enter_block(at(f, c.restore), c.link ? 3 : 2);
    movem_pop(c.saves);
    if (c.link) unlk(5);
    return guest_pop32();
}

inline uint32_t fail_block(const family& f, const row& c) {
    enter_block(at(f, c.fail), c.fail_falls ? 2 : 3);
    uint32_t errno_addr = static_addr(f.errno_static);
    if (c.errno_first) {
        guest_wl(errno_addr, alu_logic<32>(cpu.d[1]));
        cpu.d[0] = alu_logic<32>(uint32_t(c.fail_value));
    } else {
        cpu.d[0] = alu_logic<32>(uint32_t(c.fail_value));
        guest_wl(errno_addr, alu_logic<32>(cpu.d[1]));
    }
    if (!c.fail_falls && yields(c.fail, c.restore)) return at(f, c.restore);
    return restore_block(f, c);
}

inline uint32_t ok_block(const family& f, const row& c) {
    switch (c.ok) {
    case ok_kind::none: break;
    case ok_kind::zero:
        enter_block(at(f, c.trap + 6), c.ok_bra ? 2 : 1);
        cpu.d[0] = alu_logic<32>(0);
        break;
    case ok_kind::reg:
        enter_block(at(f, c.trap + 6), 1);
        cpu.d[0] = alu_logic<32>(reg_ref(c.ok_reg));
        break;
    case ok_kind::store_a0:
        enter_block(at(f, c.trap + 6), 1);
        guest_wl(cpu.a[1], alu_logic<32>(cpu.a[0]));
        break;
    case ok_kind::hook:
        enter_block(at(f, c.trap + 6), c.ok_count);
        c.hook();
        break;
    }
    return restore_block(f, c);
}

// From the return point of the trap on.
inline uint32_t after_trap(const family& f, const row& c, uint32_t gpc) {
    uint32_t ret = c.trap + 4;
    switch (c.tail) {
    case tail_kind::shared:
        if (gpc == ret) {
            enter_block(at(f, ret), 1);  // bcs __os9err
            if (cc_cs()) return goto_tail(f, ret, f.tails->os9err);
        }
        enter_block(at(f, c.next), c.result >= 0 ? 2 : 1);  // [move.l result,d0] bra __sysret(0)
        if (c.result >= 0) {
            cpu.d[0] = alu_logic<32>(reg_ref(c.result));
            return goto_tail(f, c.next, f.tails->sysret);
        }
        return goto_tail(f, c.next, f.tails->sysret0);
    case tail_kind::eof:
        if (gpc == ret) {
            enter_block(at(f, ret), 1);  // bcc __sysret0: not at the end
            if (cc_cc()) return goto_tail(f, ret, f.tails->sysret0);
            gpc = ret + 2;
        }
        if (gpc == ret + 2) {
            enter_block(at(f, ret + 2), 2);  // cmp.w #$d3,d1 ; bne __os9err
            alu_cmp<16>(cpu.d[1], 0xD3);
            if (cc_ne()) return goto_tail(f, ret + 2, f.tails->os9err);
        }
        enter_block(at(f, ret + 8), 2);  // moveq #1,d0 ; bra __sysret
        cpu.d[0] = alu_logic<32>(1);
        return goto_tail(f, ret + 8, f.tails->sysret);
    case tail_kind::inline_:
        if (gpc == ret) {
            enter_block(at(f, ret), 1);  // bcs fail
            if (cc_cs()) {
                const row& owner = c.fail_of < 0 ? c : f.rows[c.fail_of];
                if (yields(ret, owner.fail)) return at(f, owner.fail);
                return fail_block(f, owner);
            }
            gpc = c.ok == ok_kind::none ? c.restore : c.trap + 6;
        }
        if (gpc == c.restore) return restore_block(f, c);
        if (gpc == c.fail) return fail_block(f, c);
        return ok_block(f, c);
    }
    return 0;
}

inline uint32_t trap_site(const family& f, const row& c) {
    uint32_t r = trap0(at(f, c.trap), c.code);
    if (r != at(f, c.trap + 4)) return r;
    return after_trap(f, c, c.trap + 4);
}

// The head's code from stage i on.
inline uint32_t from_stage(const family& f, const row& c, int i) {
    for (; i < c.nstages; i++) {
        const stage& s = c.stages[i];
        enter_block(at(f, s.pc), op_count(s.ops, 6) + s.bra);
        run_ops(s.ops);
    }
    return trap_site(f, c);
}

// Entered at a label of a head's code (game pc).
inline uint32_t run_code(const family& f, const row& c, uint32_t gpc) {
    for (int i = 0; i < c.nstages; i++)
        if (gpc == c.stages[i].pc) return from_stage(f, c, i);
    if (gpc == c.trap) return trap_site(f, c);
    return after_trap(f, c, gpc);
}

inline uint32_t run_start(const family& f, const row& r) {
    int n = (r.link ? 1 : 0) + 1 + op_count(r.entry, 10) + r.entry_bra;
    enter_block(at(f, r.start), n);
    if (r.link) link(5, 0);
    movem_push(r.saves);
    run_ops(r.entry);
    const row& c = code_row(f, r);
    uint32_t to = r.join < c.nstages ? c.stages[r.join].pc : c.trap;
    if (r.entry_bra && yields(r.start, to)) return at(f, to);
    return from_stage(f, c, r.join);
}

// The shared tails, entered at one of their pcs (game pc).
inline uint32_t run_tail(const family& f, uint32_t gpc) {
    const shared_tails& t = *f.tails;
    if (gpc == t.os9err) {
        enter_block(at(f, t.os9err), 4);  // move.l d1,errno(a6) ; movem.l (a7)+ ; moveq #-1,d0 ; rts
        guest_wl(static_addr(f.errno_static), alu_logic<32>(cpu.d[1]));
        movem_pop(t.saves);
        cpu.d[0] = alu_logic<32>(0xFFFFFFFFu);
        return guest_pop32();
    }
    if (gpc == t.sysret0) {
        enter_block(at(f, t.sysret0), 1);  // move.l #0,d0, then on into __sysret
        cpu.d[0] = alu_logic<32>(0);
        gpc = t.sysret;
    }
    if (gpc == t.sysret) {
        enter_block(at(f, t.sysret), 1);  // bcs __os9err
        if (cc_cs()) return goto_tail(f, t.sysret, t.os9err);
    }
    enter_block(at(f, t.sysret + 2), 2);  // movem.l (a7)+ ; rts
    movem_pop(t.saves);
    return guest_pop32();
}

// The routine of row `index`, entered at pc.
inline uint32_t run(const family& f, int index, uint32_t pc) {
    const row& r = f.rows[index];
    uint32_t gpc = pc + f.distance;
    if (gpc == r.start) return run_start(f, r);
    label_list l = labels_of(f, index);
    if (has_label(l.pcs.data(), l.n, pc)) {
        if (index == f.tails_owner &&
            (gpc == f.tails->os9err || gpc == f.tails->sysret0 || gpc == f.tails->sysret || gpc == f.tails->sysret + 2))
            return run_tail(f, gpc);
        return run_code(f, code_row(f, r), gpc);
    }
    bad_entry(pc, at(f, r.start));
}

}  // namespace bz::drv

// Declares and registers the routine of row `index` of a constexpr bz::drv::family in the
// enclosing namespace's module.
#define BZ_DRIVER_BINDING(ident, name_text, fam, index)                                            \
    uint32_t ident(uint32_t pc);                                                                   \
    static constexpr bz::drv::label_list ident##_labels_ = bz::drv::labels_of(fam, index);         \
    static const routine_decl ident##_decl_{this_module, name_text, ident, ident##_labels_.pcs.data(), \
                                            ident##_labels_.n};                                    \
    static const bz::routine_registrar ident##_reg_{&ident##_decl_};                               \
    uint32_t ident(uint32_t pc) {                                                                  \
        if (pc == ident##_labels_.pcs[0] && __builtin_expect(trace_calls != 0, 0)) trace_call(pc); \
        return bz::drv::run(fam, index, pc);                                                       \
    }

// One of the shared tails of a family as a routine of its own.
#define BZ_DRIVER_TAIL(ident, name_text, fam, which)                                               \
    uint32_t ident(uint32_t pc);                                                                   \
    static constexpr bz::drv::label_list ident##_labels_ = bz::drv::tail_labels(fam, which);       \
    static const routine_decl ident##_decl_{this_module, name_text, ident, ident##_labels_.pcs.data(), \
                                            ident##_labels_.n};                                    \
    static const bz::routine_registrar ident##_reg_{&ident##_decl_};                               \
    uint32_t ident(uint32_t pc) {                                                                  \
        if (pc == ident##_labels_.pcs[0] && __builtin_expect(trace_calls != 0, 0)) trace_call(pc); \
        if (!bz::has_label(ident##_labels_.pcs.data(), ident##_labels_.n, pc)) bad_entry(pc, ident##_labels_.pcs[0]); \
        return bz::drv::run_tail(fam, pc + (fam).distance);                                        \
    }
