// The routine toolkit and the run loop: entry labels, calls between routines, loops that
// yield and re-enter, JMP stubs, bad entries and the "yield at every backward branch" mode.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "runtime/recomp.h"
#include "tests/support/machine.h"

namespace toolkit_demo {
constexpr guest_module this_module = module_test;

// add_to_total: adds D1 to the long at 0x2000 (a leaf).
BZ_ROUTINE(add_to_total, "add_to_total", 0x0e1000) {
    BZ_ENTRY {
    case 0x0e1000: goto start;
    }
start:
    BZ_BLOCK(2);  // add.l d1,$2000 ; rts
    guest_wl(0x2000, alu_add<32>(guest_rl(0x2000), cpu.d[1]));
    BZ_RTS();
}

// sum_down: for d1 = d0 down to 1, add_to_total; returns the total in d0.
//   0e1100 movem.l d2,-(a7) ; move.l d0,d1 ; beq done
//   0e1106 loop: bsr add_to_total
//   0e110a subq.l #1,d1 ; bne loop
//   0e110e done: move.l $2000,d0 ; movem.l (a7)+,d2 ; rts
BZ_ROUTINE(sum_down, "sum_down", 0x0e1100, 0x0e1106, 0x0e110a, 0x0e110e) {
    BZ_ENTRY {
    case 0x0e1100: goto start;
    case 0x0e1106: goto loop;
    case 0x0e110a: goto after_call;
    case 0x0e110e: goto done;
    }
start:
    BZ_BLOCK(3);
    bz::movem_push(1u << 2);
    cpu.d[1] = alu_logic<32>(cpu.d[0]);
    if (cpu.z) goto done;
loop:
    BZ_BLOCK(1);
    BZ_CALL(add_to_total, 0x0e1000, 0x0e110a);
after_call:
    BZ_BLOCK(2);
    cpu.d[1] = alu_sub<32>(cpu.d[1], 1);
    if (!cpu.z) BZ_LOOP(0x0e1106, loop);
done:
    BZ_BLOCK(3);
    cpu.d[0] = alu_logic<32>(guest_rl(0x2000));
    bz::movem_pop(1u << 2);
    BZ_RTS();
}

// dispatch_on_d0: a C switch table at 0x0e1300 (word offsets from the table).
BZ_ROUTINE(dispatch_on_d0, "dispatch_on_d0", 0x0e1200, 0x0e1210, 0x0e1220) {
    BZ_ENTRY {
    case 0x0e1200: goto start;
    case 0x0e1210: goto case_a;
    case 0x0e1220: goto case_b;
    }
start:
    BZ_BLOCK(3);
    BZ_JUMP(bz::switch_target(0x0e1300, cpu.d[0]), 0x0e1208);
case_a:
    BZ_BLOCK(2);
    cpu.d[0] = 0xaa;
    BZ_RTS();
case_b:
    BZ_BLOCK(2);
    cpu.d[0] = 0xbb;
    BZ_RTS();
}
}  // namespace toolkit_demo

namespace {
using bztest::call_c;

TEST(Toolkit, CallsAndLoopsAgreeStraightAndYielding) {
    for (uint32_t n : {0u, 1u, 5u, 100u}) {
        bztest::yield_runs r = bztest::run_both_ways(
            [] { guest_wl(0x2000, 0); cpu.d[2] = 0x12345678; },
            [n] { EXPECT_EQ(call_c(0x0e1100, {n}), n * (n + 1) / 2); });
        EXPECT_EQ(r.straight, r.yielding) << bztest::describe(r.straight) << "\n" << bztest::describe(r.yielding);
        EXPECT_EQ(r.yields, n > 1 ? long(n - 1) : 0L) << n;
        EXPECT_EQ(r.straight.d[2], 0x12345678u);
        EXPECT_EQ(r.straight.a[7], bztest::STACK_TOP);
    }
}

TEST(Toolkit, DeadlineStopsTheLoopAndTheRunLoopReEnters) {
    bztest::fresh_machine m;
    guest_wl(0x2000, 0);
    cpu.deadline = 10;  // passes inside the loop
    EXPECT_EQ(call_c(0x0e1100, {50}), 1275u);
    EXPECT_GT(bztest::service_count(), 0);
}

TEST(Toolkit, LookupFollowsJumpStubsAndRefusesBadEntries) {
    bztest::fresh_machine m;
    // Two JMP abs.l stubs outside the recompiled range lead to sum_down.
    bztest::poke_words(0x4000, {0x4ef9, 0x0000, 0x4010});
    bztest::poke_words(0x4010, {0x4ef9, 0x000e, 0x1100});
    uint32_t pc = 0x4000;
    EXPECT_EQ(lookup_host_routine(pc), &toolkit_demo::sum_down);
    EXPECT_EQ(pc, 0x0e1100u);
    // Five hops is more than the lookup follows.
    bztest::poke_words(0x5000, {0x4ef9, 0x0000, 0x5008, 0, 0x4ef9, 0x0000, 0x5010});
    bztest::poke_words(0x5010, {0x4ef9, 0x0000, 0x5018, 0, 0x4ef9, 0x0000, 0x4000});
    pc = 0x5000;
    EXPECT_EQ(lookup_host_routine(pc), nullptr);

    EXPECT_THROW(toolkit_demo::sum_down(0x0e1102), bztest::fatal_stop);   // not a label
    EXPECT_THROW(guest_call(0x0e1400), bztest::fatal_stop);                // nothing there
    try {
        toolkit_demo::sum_down(0x0e1104);
    } catch (const bztest::fatal_stop& e) {
        EXPECT_STREQ(e.what(), "bad entry 0e1104 into function 0e1100 (sum_down)");
    }
}

TEST(Toolkit, SwitchTableJumpLeavesForForeignTargets) {
    bztest::fresh_machine m;
    guest_ww(0x0e1300, uint16_t(0x0e1210 - 0x0e1300));
    guest_ww(0x0e1302, uint16_t(0x0e1220 - 0x0e1300));
    EXPECT_EQ(call_c(0x0e1200, {0}), 0xaau);
    EXPECT_EQ(call_c(0x0e1200, {1}), 0xbbu);
    // An entry pointing outside the routine returns that pc to the run loop.
    guest_ww(0x0e1304, 0x0100);
    guest_push32(bztest::SENTINEL_PC);
    cpu.d[0] = 2;
    EXPECT_EQ(toolkit_demo::dispatch_on_d0(0x0e1200), 0x0e1400u);
}

TEST(Toolkit, NamesAndTrace) {
    bztest::fresh_machine m;
    EXPECT_STREQ(routine_name_at(0x0e1108), "sum_down");
    EXPECT_STREQ(routine_name_at(0x0e1000), "add_to_total");
    EXPECT_STREQ(routine_name_at(0x000100), "?");

    std::string path = std::string(BZ_BINARY_DIR) + "/toolkit_trace.log";
    log_open(path.c_str());
    trace_calls = 1;
    trace_filter[0] = 0x0e1000;
    trace_filter_count = 1;
    guest_wl(0x2000, 0);
    call_c(0x0e1100, {2});
    trace_calls = 0;
    trace_filter_count = 0;
    log_close();
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    std::string text = ss.str();
    EXPECT_NE(text.find("call 0e1000 add_to_total"), std::string::npos) << text;
    EXPECT_EQ(text.find("sum_down"), std::string::npos) << text;  // filtered out
}

TEST(Toolkit, CallsIntoInterpretedCodeReturnAtTheSentinel) {
    for (int interp : {0, 1}) {
        bztest::fresh_machine m;
        interpret_all = interp;
        bztest::poke_words(0x3000, {0x7005, 0x4e75});  // moveq #5,d0 ; rts
        EXPECT_EQ(call_c(0x3000), 5u) << interp;
        interpret_all = 0;
    }
}

TEST(Toolkit, MovemOrderMatchesTheProcessor) {
    bztest::fresh_machine m;
    cpu.d[0] = 0xd0; cpu.d[7] = 0xd7; cpu.a[0] = 0xa0;
    bz::movem_push(0x0181);  // d0, d7, a0
    EXPECT_EQ(guest_rl(cpu.a[7]), 0xd0u);
    EXPECT_EQ(guest_rl(cpu.a[7] + 4), 0xd7u);
    EXPECT_EQ(guest_rl(cpu.a[7] + 8), 0xa0u);
    cpu.d[0] = cpu.d[7] = cpu.a[0] = 0;
    bz::movem_pop(0x0181);
    EXPECT_EQ(cpu.d[0], 0xd0u);
    EXPECT_EQ(cpu.d[7], 0xd7u);
    EXPECT_EQ(cpu.a[0], 0xa0u);
    EXPECT_EQ(cpu.a[7], bztest::STACK_TOP);
}

TEST(FatalReport, LogsRegistersAndExitsWithOne) {
    EXPECT_EXIT(
        {
            settings_reset();
            headless = 1;
            guest_memory_init();
            guest_cpu_reset();
            std::snprintf(saves_dir, sizeof saves_dir, "%s", BZ_BINARY_DIR);
            cpu.d[3] = 0xdeadbeef;
            fatal_error("test stop %d", 42);
        },
        ::testing::ExitedWithCode(1), "FATAL: test stop 42(.|\n)*deadbeef");
}

}  // namespace
