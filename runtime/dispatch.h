// The pc-to-routine index, the calls into guest code and the run loops.
#pragma once
#include <cstddef>
#include <cstdint>

// A recompiled routine: entered at a guest pc, returns the pc at which execution continues.
using host_routine = uint32_t (*)(uint32_t pc);

struct dispatch_entry {
    uint64_t pc;
    host_routine routine;
};
struct dispatch_header {
    uint32_t entry_count;
    uint32_t name_count;
    uint32_t lowest_pc;  // [lowest_pc, end_pc) is the recompiled range
    uint32_t end_pc;
};
struct routine_name_entry {
    uint64_t pc;
    const char* name;
};

constexpr uint32_t RECOMP_LOWEST_PC = 0x0e0048;
constexpr uint32_t RECOMP_END_PC = 0x11b940;

// Guest modules with recompiled routines. Test routines live in a module of their own
// so that tests can build an index of just their routines.
enum guest_module : uint8_t { module_game = 0, module_bumper = 1, module_test = 2 };
constexpr unsigned MODULE_BIT(guest_module m) { return 1u << m; }
constexpr unsigned PROGRAM_MODULES = MODULE_BIT(module_game) | MODULE_BIT(module_bumper);

// One routine's declaration: every entry label (start first) feeds the dispatch table,
// the name feeds the routine name table (game module only).
struct routine_decl {
    guest_module module;
    const char* name;
    host_routine routine;
    const uint32_t* labels;
    size_t label_count;
};
// Registers a declaration (called from static initialisers of the recompiled files).
void register_routine(const routine_decl* decl);
// Registers the game module's routine names, sorted by pc (the routine manifest's, written
// or not); without them the name table comes from the game module's declarations.
void register_routine_names(const routine_name_entry* names, size_t count);
// Every registered declaration, in registration order.
const routine_decl* const* registered_routines(size_t* count);

// Builds the dispatch table, the name table and the index from the program modules.
void build_dispatch_index();
// The same from the given modules (tests use module_test).
void build_dispatch_index_for(unsigned module_mask);

const dispatch_entry* dispatch_table(size_t* count);
const routine_name_entry* routine_name_table(size_t* count);
const dispatch_header& dispatch_header_info();
inline bool in_recompiled_range(uint32_t pc) { return pc >= RECOMP_LOWEST_PC && pc < RECOMP_END_PC; }

// Finds the routine for pc, following up to four JMP abs.l stubs; may change pc.
host_routine lookup_host_routine(uint32_t& pc);

// The pc of the label at which the last recompiled block began (host-side, not part of the
// CPU block): the fatal report and the call trace name where inside a routine the guest was.
extern uint32_t guest_block_pc;

uint32_t guest_call(uint32_t pc);
uint32_t guest_call_indirect(uint32_t pc);

// One step of a run loop; with_pending also runs pending front-end actions after a field.
void run_guest_step(bool with_pending);
[[noreturn]] void run_guest();
void run_guest_frames(int n);
void run_guest_until(const volatile uint32_t* flag);

[[noreturn]] void bad_entry(uint32_t pc, uint32_t start);
[[noreturn]] void report_a6_changed(uint32_t pc);
[[noreturn]] void cpu_exception(int vector, uint32_t pc);
