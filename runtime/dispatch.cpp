/*
 * Finds the host routine for a guest pc and drives guest execution from one pc to the next.
 * Registered declarations are flattened into a sorted table and a direct index, which
 * lookup_host_routine reads. Calls and run loop steps use that routine, or the interpreter for
 * code outside the recompiled range; either returns the pc where the guest goes on. The index must
 * be built after the routines are registered.
 */
#include "runtime/dispatch.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "runtime/cpu.h"
#include "runtime/hooks.h"
#include "runtime/interp.h"
#include "runtime/log.h"
#include "runtime/options.h"
#include "runtime/run_state.h"

namespace {
// A function-local static is constructed on first use, so registration works even from static
// initialisers that run before this file's own.
std::vector<const routine_decl*>& registry() {
    static std::vector<const routine_decl*> r;
    return r;
}
std::vector<dispatch_entry> table;
std::vector<routine_name_entry> names;
dispatch_header header{0, 0, RECOMP_LOWEST_PC, RECOMP_END_PC};
std::vector<host_routine> index_slots;
const routine_name_entry* given_names;
size_t given_name_count;
}  // namespace

uint32_t guest_block_pc;

void register_routine(const routine_decl* decl) { registry().push_back(decl); }

// Only the pointer is kept, so the array must outlive later index builds.
void register_routine_names(const routine_name_entry* n, size_t count) {
    given_names = n;
    given_name_count = count;
}

const routine_decl* const* registered_routines(size_t* count) {
    *count = registry().size();
    // The pointer holds only until the next registration, which may move the vector's storage.
    return registry().data();
}

void build_dispatch_index() { build_dispatch_index_for(PROGRAM_MODULES); }

void build_dispatch_index_for(unsigned module_mask) {
    table.clear();
    names.clear();
    bool named = given_names && (module_mask & MODULE_BIT(module_game));
    if (named) names.assign(given_names, given_names + given_name_count);
    // Game module first, then the intro module, each in ascending pc order.
    for (int m : {module_game, module_bumper, module_test}) {
        if (!(module_mask & (1u << m))) continue;
        size_t first = table.size();
        for (const routine_decl* d : registry()) {
            if (d->module != m) continue;
            for (size_t i = 0; i < d->label_count; i++) table.push_back({d->labels[i], d->routine});
            // Declarations supply names for the test module, and for the game only when no name
            // table was given. The first label stands as the routine's start.
            if (m == module_test || (m == module_game && !named)) names.push_back({d->labels[0], d->name});
        }
        std::stable_sort(table.begin() + first, table.end(),
                         [](const dispatch_entry& a, const dispatch_entry& b) { return a.pc < b.pc; });
    }
    std::stable_sort(names.begin(), names.end(),
                     [](const routine_name_entry& a, const routine_name_entry& b) { return a.pc < b.pc; });
    header.entry_count = uint32_t(table.size());
    header.name_count = uint32_t(names.size());
    // One slot per even address, so a pc 6 bytes above the lowest uses slot 3. If two routines
    // share a label, the later table entry wins.
    index_slots.assign((header.end_pc - header.lowest_pc) / 2 + 1, nullptr);
    for (const dispatch_entry& e : table)
        if (e.pc >= header.lowest_pc && e.pc < header.end_pc) index_slots[(e.pc - header.lowest_pc) >> 1] = e.routine;
}

const dispatch_entry* dispatch_table(size_t* count) {
    *count = table.size();
    return table.data();
}
const routine_name_entry* routine_name_table(size_t* count) {
    *count = names.size();
    return names.data();
}
const dispatch_header& dispatch_header_info() { return header; }

host_routine lookup_host_routine(uint32_t& pc) {
    uint32_t p = pc;
    for (int hop = 0; hop < 4; hop++) {
        if (p >= header.lowest_pc && p < header.end_pc && !(p & 1)) {
            host_routine r = index_slots.empty() ? nullptr : index_slots[(p - header.lowest_pc) >> 1];
            if (r) pc = p;
            return r;
        }
        // 0x4EF9 is JMP with an absolute long address. Such stubs are followed for at most four
        // hops, which also ends a jump loop, and each counts as one guest instruction.
        if (guest_rw(p) != 0x4EF9) {
            pc = p;
            return nullptr;
        }
        p = guest_rl(p + 2);
        cpu.counter += 1;
    }
    pc = p;
    return nullptr;
}

uint32_t guest_call(uint32_t pc) {
    if (interpret_all) return interpret(pc);
    if (host_routine r = lookup_host_routine(pc)) return r(pc);
    // A gap inside the recompiled range is fatal rather than quietly interpreted.
    if (in_recompiled_range(pc)) fatal_error("call to unrecompiled code address %06x", pc);
    return interpret(pc);
}

uint32_t guest_call_indirect(uint32_t pc) {
    if (capture_armed && core_hooks.capture_begin()) {
        // The return address must be read before the call, which pops it. Comparing it with the
        // resulting pc tells the capture whether the call returned normally.
        uint32_t ret = guest_rl(cpu.a[7]);
        uint32_t r = guest_call(pc);
        core_hooks.capture_end(r == ret);
        return r;
    }
    return guest_call(pc);
}

void run_guest_step(bool with_pending) {
    uint32_t fields = video_field_count;
    uint32_t pc = cpu.pc;
    if (interpret_all) {
        cpu.pc = interpret(pc);
    } else if (host_routine r = lookup_host_routine(pc)) {
        cpu.pc = r(pc);
    } else {
        if (in_recompiled_range(pc)) fatal_error("jump to unrecompiled code address %06x", pc);
        cpu.pc = interpret(pc);
    }
    if (cpu.event_pending) {
        // Cleared before the service runs, so an event raised during it is kept for the next step.
        cpu.event_pending = 0;
        core_hooks.service();
    }
    // Pending actions run only between steps of the outermost loop, once a video field has passed,
    // and not during speculative execution.
    if (with_pending && video_field_count != fields && run_depth == 1 && !speculative) core_hooks.pending_actions();
}

void run_guest() {
    run_depth++;
    for (;;) run_guest_step(true);
}

// The flag is tested only between steps; if it is already set, no guest code runs. The raised
// depth keeps pending actions out of a nested run.
void run_guest_until(const volatile uint32_t* flag) {
    run_depth++;
    while (!*flag) run_guest_step(true);
    run_depth--;
}

void run_guest_frames(int n) {
    if (n <= 0) return;
    // The signed difference survives counter wrap: from 0xFFFFFFFE, 4 frames give target 2, and
    // the difference is still 4.
    uint32_t target = video_field_count + uint32_t(n);
    while (int32_t(target - video_field_count) > 0) run_guest_step(false);
}

// Reports a routine entered at a pc it has no label for, along with the last recorded block.
void bad_entry(uint32_t pc, uint32_t start) {
    fatal_error("bad entry %06x into function %06x (%s), last block %06x", pc, start, routine_name_at(start),
                guest_block_pc);
}

void report_a6_changed(uint32_t pc) {
    fatal_error("A6 changed (%08x, expected %08x) at %06x", cpu.a[6], cpu.expected_a6, pc);
}

void cpu_exception(int vector, uint32_t pc) {
    fatal_error("CPU exception %d at %06x (%s)", vector, pc, routine_name_at(pc));
}
