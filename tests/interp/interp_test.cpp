// The interpreter on assembled guest snippets: hand-over to and from recompiled routines,
// nesting, TRAP #0, deadline stops and the instructions that stop the program. The
// per-instruction semantics are checked against the public vectors by m68k-vectors.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "runtime/dispatch.h"
#include "runtime/interp.h"
#include "runtime/recomp.h"
#include "runtime/options.h"
#include "runtime/run_state.h"
#include "tests/support/machine.h"

using bztest::fatal_stop;
using bztest::fresh_machine;
using bztest::SENTINEL_PC;

// The stand-in kernel and sprite capture, set in the core's hooks.
static std::function<uint32_t(uint16_t, uint32_t)> syscall_hook;
static int capture_begins, capture_ends, capture_last_normal;
static uint32_t stand_in_syscall(uint16_t code, uint32_t pc_after) {
    return syscall_hook ? syscall_hook(code, pc_after) : pc_after;
}
// The service only sets the next deadline, a short way on.
static long services_run;
static void stand_in_service() {
    services_run++;
    cpu.deadline = cpu.counter + 1000;
}
static int stand_in_capture_begin() { return ++capture_begins, 1; }
static void stand_in_capture_end(int normal) { capture_ends++, capture_last_normal = normal; }
static void stand_in_kernel() {
    core_hooks.syscall = stand_in_syscall;
    core_hooks.service = stand_in_service;
    core_hooks.capture_begin = stand_in_capture_begin;
    core_hooks.capture_end = stand_in_capture_end;
}

namespace interp_test {
constexpr guest_module this_module = module_test;

int doubled_calls;
// double_d0: d0 += d0; rts.
#define DOUBLE_D0_LABELS(X) X(start, 0x0e1000)
BZ_ROUTINE(double_d0, "double_d0", DOUBLE_D0_LABELS) {
    BZ_ENTRY(DOUBLE_D0_LABELS);
    BZ_LABEL(start, 2);
    doubled_calls++;
    cpu.d[0] = alu_add<32>(cpu.d[0], cpu.d[0]);
    BZ_RTS();
}

// leave_elsewhere: drops its return address and continues at 0x0e1234 (as after a yield).
#define LEAVE_ELSEWHERE_LABELS(X) X(start, 0x0e1100)
BZ_ROUTINE(leave_elsewhere, "leave_elsewhere", LEAVE_ELSEWHERE_LABELS) {
    BZ_ENTRY(LEAVE_ELSEWHERE_LABELS);
    BZ_LABEL(start, 1);
    cpu.a[7] += 4;
    return 0x0e1234;
}

uint32_t interpreted_callee;
// call_interpreted: bsr to interpreted code (interpreted_callee), then d0 += 100.
//   0e1200 jsr callee ; 0e1206 add.l #100,d0 ; rts
#define CALL_INTERPRETED_LABELS(X) X(start, 0x0e1200) X(after, 0x0e1206)
BZ_ROUTINE(call_interpreted, "call_interpreted", CALL_INTERPRETED_LABELS) {
    BZ_ENTRY(CALL_INTERPRETED_LABELS);
    BZ_LABEL(start, 1);
    BZ_CALL_PC(interpreted_callee, after);
    BZ_LABEL(after, 2);
    cpu.d[0] = alu_add<32>(cpu.d[0], 100);
    BZ_RTS();
}
}  // namespace interp_test

namespace {

std::map<std::string, uint32_t> symbols;

// Loads the assembled snippets at 0x200000 and reads their labels.
void load_snippets() {
    std::string base = std::string(BZ_BINARY_DIR) + "/tests/interp/snippets";
    std::FILE* f = std::fopen((base + ".bin").c_str(), "rb");
    ASSERT_NE(f, nullptr) << base << ".bin";
    uint8_t buf[4096];
    size_t n = std::fread(buf, 1, sizeof buf, f);
    std::fclose(f);
    guest_write_block(0x200000, buf, n);
    if (!symbols.empty()) return;
    f = std::fopen((base + ".sym").c_str(), "r");
    ASSERT_NE(f, nullptr) << base << ".sym";
    unsigned addr;
    char type, name[128];
    while (std::fscanf(f, "%x %c %127s", &addr, &type, name) == 3) symbols[name] = addr;
    std::fclose(f);
}

uint32_t sym(const char* name) {
    auto it = symbols.find(name);
    if (it == symbols.end()) throw std::runtime_error(std::string("no snippet label ") + name);
    return it->second;
}

struct interp : ::testing::Test {
    fresh_machine m;
    void SetUp() override {
        stand_in_kernel();
        load_snippets();
        syscall_hook = nullptr;
        capture_begins = capture_ends = 0;
        capture_last_normal = -1;
        interp_test::doubled_calls = 0;
    }
    void TearDown() override { syscall_hook = nullptr; }
    // Calls a snippet with the sentinel as its return address, interpreting until it
    // returns there or stops on its own; returns the pc reached.
    uint32_t call(const char* name) {
        guest_push32(SENTINEL_PC);
        return interpret_until(sym(name), SENTINEL_PC);
    }
};

TEST_F(interp, byte_steps_on_a7_are_two_and_counted_per_instruction) {
    cpu.d[0] = 0x11223344;
    cpu.a[0] = 0x300001;
    cpu.d[2] = 0x8000;
    cpu.z = 1;
    int64_t before = cpu.counter;
    EXPECT_EQ(call("a7_bytes"), SENTINEL_PC);
    EXPECT_EQ(cpu.counter - before, 5);
    EXPECT_EQ(cpu.a[7], bztest::STACK_TOP);       // down 2 and up 2, then the RTS pop
    EXPECT_EQ(guest_rb(bztest::STACK_TOP - 6), 0x44);  // the byte sits at the even address
    EXPECT_EQ(cpu.a[0], 0x300000u);
    EXPECT_EQ(cpu.d[1] & 0xFF, 0x44u);
    EXPECT_EQ(cpu.a[1], 0xFFFF8000u);  // MOVEA.W sign-extends
    EXPECT_EQ(cpu.z, 0);               // from the MOVE.B, not the MOVEA
}

TEST_F(interp, bsr_to_interpreted_code_runs_in_the_same_loop) {
    EXPECT_EQ(call("bsr_local"), SENTINEL_PC);
    EXPECT_EQ(cpu.d[0], 7u);
}

// A taken backward DBcc, Bcc or PC-relative JMP past the deadline stops at its target with
// event pending; an absolute JMP and forward branches never stop.
TEST_F(interp, deadline_stops_only_at_taken_backward_branches) {
    struct stop_case {
        const char* snippet;
        const char* head;  // where it stops, nullptr when it runs to the end
    };
    const stop_case cases[] = {
        {"dbcc_loop", "dbcc_head"},
        {"bcc_loop", "bcc_head"},
        {"jmp_pc_loop", "jmp_pc_loop"},
        {"jmp_abs_loop", nullptr},
        {"forward_only", nullptr},
    };
    for (const stop_case& c : cases) {
        SCOPED_TRACE(c.snippet);
        cpu.a[7] = bztest::STACK_TOP;
        cpu.d[0] = 10;
        cpu.d[1] = 0;
        cpu.event_pending = 0;
        cpu.deadline = cpu.counter;  // already due
        uint32_t pc = call(c.snippet);
        if (!c.head) {
            EXPECT_EQ(pc, SENTINEL_PC);
            EXPECT_EQ(cpu.event_pending, 0u);
            continue;
        }
        EXPECT_EQ(pc, sym(c.head));
        EXPECT_EQ(cpu.event_pending, 1u);
        // After the service the loop head is re-entered and the loop runs on.
        cpu.event_pending = 0;
        cpu.deadline = INT64_MAX;
        EXPECT_EQ(interpret_until(pc, SENTINEL_PC), SENTINEL_PC);
    }
}

TEST_F(interp, a_dbcc_loop_that_yields_ends_like_one_that_does_not) {
    cpu.d[0] = 20;
    call("dbcc_loop");
    uint32_t straight = cpu.d[1];
    int64_t straight_count = cpu.counter;

    cpu.counter = 0;
    cpu.a[7] = bztest::STACK_TOP;
    cpu.d[0] = 20;
    cpu.d[1] = 0;
    guest_push32(SENTINEL_PC);
    uint32_t pc = sym("dbcc_loop");
    int stops = 0;
    while (pc != SENTINEL_PC) {
        cpu.deadline = cpu.counter + 7;
        pc = interpret_until(pc, SENTINEL_PC);
        stops += cpu.event_pending;
        cpu.event_pending = 0;
    }
    EXPECT_GT(stops, 2);
    EXPECT_EQ(cpu.d[1], straight);
    EXPECT_EQ(cpu.counter, straight_count);
}

TEST_F(interp, trap0_goes_to_the_kernel_and_may_redirect) {
    uint16_t seen_code = 0;
    uint32_t seen_after = 0;
    syscall_hook = [&](uint16_t code, uint32_t after) {
        seen_code = code;
        seen_after = after;
        return after;
    };
    EXPECT_EQ(call("trap_call"), SENTINEL_PC);
    EXPECT_EQ(seen_code, 0x0123);
    EXPECT_EQ(seen_after, sym("trap_after"));
    EXPECT_EQ(cpu.d[0], 2u);

    cpu.a[7] = bztest::STACK_TOP;
    syscall_hook = [](uint16_t, uint32_t) { return 0x201234u; };
    EXPECT_EQ(call("trap_call"), 0x201234u);  // left at once, the MOVEQ after it not run
    EXPECT_EQ(cpu.d[0], 1u);
}

TEST_F(interp, nested_interpretation_restores_the_outer_state) {
    uint32_t inner_pc_seen = 0, outer_pc = 0;
    uint64_t inner_stop_seen = 0, outer_stop = 0;
    syscall_hook = [&](uint16_t, uint32_t after) {
        outer_pc = interp_pc;
        outer_stop = interp_stop_pc;
        // As a nested run loop would: interpret another routine to its return.
        guest_push32(0x00fff100);
        uint32_t r = interpret_until(sym("nested_body"), 0x00fff100);
        inner_pc_seen = r;
        inner_stop_seen = interp_stop_pc;
        EXPECT_EQ(interp_pc, outer_pc);
        return after;
    };
    EXPECT_EQ(call("trap_nested"), SENTINEL_PC);
    EXPECT_EQ(inner_pc_seen, 0x00fff100u);
    EXPECT_EQ(inner_stop_seen, outer_stop);
    EXPECT_EQ(outer_stop, SENTINEL_PC);
    EXPECT_EQ(cpu.d[3], 106u);  // 100 + 5 passes, then the outer ADDQ after the trap
}

TEST_F(interp, jsr_into_the_recompiled_range_calls_the_routine_natively) {
    cpu.d[0] = 20;
    cpu.a[0] = 0x0e1000;
    EXPECT_EQ(call("jsr_recompiled"), SENTINEL_PC);
    EXPECT_EQ(interp_test::doubled_calls, 1);
    EXPECT_EQ(cpu.d[0], 41u);
    EXPECT_EQ(cpu.a[7], bztest::STACK_TOP);

    // A routine that continues elsewhere makes the interpreter leave with that pc.
    cpu.a[0] = 0x0e1100;
    EXPECT_EQ(call("jsr_recompiled"), 0x0e1234u);
}

TEST_F(interp, reaching_the_recompiled_range_returns_without_executing) {
    cpu.a[0] = 0x0e1000;
    cpu.d[0] = 1;
    EXPECT_EQ(call("jmp_recompiled"), 0x0e1000u);
    EXPECT_EQ(cpu.d[0], 7u);
    EXPECT_EQ(interp_test::doubled_calls, 0);
    int64_t before = cpu.counter;
    EXPECT_EQ(interpret(0x0e1000), 0x0e1000u);
    EXPECT_EQ(cpu.counter, before);
}

TEST_F(interp, recompiled_code_calling_interpreted_code_gets_control_back) {
    interp_test::interpreted_callee = sym("add_three");
    EXPECT_EQ(bztest::call_c(0x0e1200, {10}), 113u);
}

// The interpreted callee stops for the deadline several times; each time the run loop runs
// the service and re-enters the loop head, and the routine still gets its return.
TEST_F(interp, a_yielding_interpreted_callee_returns_to_its_recompiled_caller) {
    interp_test::interpreted_callee = sym("dbcc_loop");
    services_run = 0;
    cpu.deadline = 1000;
    EXPECT_EQ(bztest::call_c(0x0e1200, {5000}), 0xFFFFu + 100);
    EXPECT_EQ(cpu.d[1], 5001u);
    EXPECT_GE(services_run, 9);  // about 10,000 instructions, a deadline every 1,000
}

TEST_F(interp, interp_all_interprets_calls_into_the_range_too) {
    // With "--interp" the JSR target is interpreted: put add_three's code at 0x0e3000.
    for (uint32_t i = 0; i < 4; i++) guest_wb(0x0e3000 + i, guest_rb(sym("add_three") + i));
    interpret_all = 1;
    cpu.a[0] = 0x0e3000;
    cpu.d[0] = 1;
    EXPECT_EQ(call("jsr_recompiled"), SENTINEL_PC);
    EXPECT_EQ(cpu.d[0], 5u);
}

TEST_F(interp, captured_calls_run_nested_and_report_their_return) {
    capture_armed = 1;
    cpu.d[0] = 1;
    EXPECT_EQ(call("jsr_interpreted"), SENTINEL_PC);
    EXPECT_EQ(cpu.d[0], 5u);
    EXPECT_EQ(capture_begins, 1);
    EXPECT_EQ(capture_ends, 1);
    EXPECT_EQ(capture_last_normal, 1);
}

TEST_F(interp, trapv_does_nothing_while_v_is_clear) {
    cpu.v = 0;
    EXPECT_EQ(call("trapv_insn"), SENTINEL_PC);
    EXPECT_EQ(cpu.d[0], 5u);
}

// Instructions that stop the program, with the report each one gives.
TEST_F(interp, stopping_instructions_report_their_cause) {
    struct stop_case {
        const char* snippet;
        std::function<void()> setup;
        std::string message;
    };
    auto at = [](const char* s, uint32_t off) {
        char b[16];
        std::snprintf(b, sizeof b, "%06x", sym(s) + off);
        return std::string(b);
    };
    const stop_case cases[] = {
        {"trapv_insn", [] { cpu.v = 1; }, "CPU exception 7 at " + at("trapv_insn", 0)},
        {"illegal_insn", [] {}, "CPU exception 4 at " + at("illegal_insn", 0)},
        {"chk_insn", [] { cpu.d[0] = 0xFFFF; cpu.d[1] = 5; }, "CPU exception 6 at " + at("chk_insn", 2)},
        {"chk_insn", [] { cpu.d[0] = 6; cpu.d[1] = 5; }, "CPU exception 6 at " + at("chk_insn", 2)},
        {"divu_zero", [] { cpu.d[1] = 0x10000; }, "CPU exception 5 at " + at("divu_zero", 2)},
        {"divs_zero", [] { cpu.d[1] = 0; }, "CPU exception 5 at " + at("divs_zero", 2)},
        {"rte_insn", [] {}, "interpreter: unsupported opcode 4e73 at " + at("rte_insn", 0)},
        {"aline_insn", [] {}, "interpreter: unsupported opcode a123 at " + at("aline_insn", 0)},
        {"trap1_insn", [] {}, "interpreter: unsupported opcode 4e41 at " + at("trap1_insn", 0)},
        {"muls_long", [] {}, "interpreter: unsupported opcode 4c01 at " + at("muls_long", 0)},
    };
    for (const stop_case& c : cases) {
        SCOPED_TRACE(c.snippet);
        cpu.a[7] = bztest::STACK_TOP;
        c.setup();
        try {
            call(c.snippet);
            ADD_FAILURE() << "did not stop";
        } catch (const fatal_stop& e) {
            // CPU exceptions end with the routine name, which depends on the index.
            EXPECT_EQ(std::string(e.what()).substr(0, c.message.size()), c.message);
        }
    }
}

// Guest code that would go on without guest time moving: a jump to the all-ones address,
// to an odd one, or into zeroed memory (ORI.B #0,D0 without end, no backward branch) that
// runs past the top. Through the run loop, where no stop pc is set.
TEST_F(interp, code_that_makes_no_progress_ends_in_the_fatal_report) {
    struct case_row {
        uint32_t target;
        const char* message;
    };
    const case_row cases[] = {
        {0xFFFFFFFF, "interpreter: odd pc ffffffff"},
        {0x200001, "interpreter: odd pc 00200001"},
        {0xFF0000, "interpreter: pc 01000000 lies past the top of guest memory"},
    };
    for (const case_row& c : cases) {
        SCOPED_TRACE(c.message);
        cpu.a[0] = c.target;
        cpu.pc = sym("jmp_recompiled");
        try {
            run_guest_step(false);
            ADD_FAILURE() << "returned with pc " << std::hex << cpu.pc;
        } catch (const fatal_stop& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST_F(interp, the_chk_bound_holds_inclusive) {
    cpu.d[0] = 5;
    cpu.d[1] = 5;
    EXPECT_EQ(call("chk_insn"), SENTINEL_PC);
}

}  // namespace

namespace {

// Privileged, 68010/68020 and other opcodes outside the interpreter's table stop the
// program with the opcode and its pc, as do the mode 7 addresses above immediate.
TEST(interp_table, opcodes_outside_the_table_are_fatal) {
    const uint16_t opcodes[] = {
        0x4E70, 0x4E72, 0x4E73, 0x4E74, 0x4E7A, 0x4E60, 0x4E68,  // RESET STOP RTE RTD MOVEC MOVE USP
        0x4E41, 0x4E4F,                                          // TRAP #1, #15
        0x0E10, 0x00D0, 0x06C0, 0x0CFC,                          // MOVES CMP2 RTM CAS2
        0x4100, 0x4C00, 0x4C40, 0x42C0, 0x4808, 0x49C0,          // CHK.L MULL DIVL MOVE CCR LINK.L EXTB
        0xE8C0, 0xEFC0,                                          // bit fields
        0x8140, 0x8180,                                          // PACK UNPK
        0x7100, 0xA000, 0xF000,                                  // MOVEQ with bit 8, A-line, F-line
        0x303D, 0x303E, 0x303F, 0x4A3C,                          // mode 7 registers 5-7, TST #imm
        0x1008, 0x5208, 0x4EC0, 0x4E98,                          // MOVE.B An, ADDQ.B An, JMP Dn, JSR (An)+
    };
    fresh_machine m;
    stand_in_kernel();
    for (uint16_t op : opcodes) {
        guest_ww(0x280000, op);
        char want[64];
        std::snprintf(want, sizeof want, "interpreter: unsupported opcode %04x at 280000", op);
        try {
            interpret(0x280000);
            ADD_FAILURE() << std::hex << op << " ran";
        } catch (const fatal_stop& e) {
            EXPECT_EQ(std::string(e.what()), want);
        }
    }
}

}  // namespace
