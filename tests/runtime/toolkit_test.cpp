// The routine toolkit and the run loop: entry labels, calls between routines, loops that
// yield and re-enter, JMP stubs, bad entries and the "yield at every backward branch" mode.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "runtime/folders.h"
#include "runtime/recomp.h"
#include "tests/support/machine.h"

namespace toolkit_demo {
constexpr guest_module this_module = module_test;

// add_to_total: adds D1 to the long at 0x2000 (a leaf).
#define ADD_TO_TOTAL_LABELS(X) X(start, 0x0e1000)
BZ_ROUTINE(add_to_total, "add_to_total", ADD_TO_TOTAL_LABELS) {
    BZ_ENTRY(ADD_TO_TOTAL_LABELS);
    BZ_LABEL(start, 2);  // add.l d1,$2000 ; rts
    guest_wl(0x2000, alu_add<32>(guest_rl(0x2000), cpu.d[1]));
    BZ_RTS();
}

// sum_down: for d1 = d0 down to 1, add_to_total; returns the total in d0.
//   0e1100 movem.l d2,-(a7) ; move.l d0,d1 ; beq done
//   0e1106 loop: bsr add_to_total
//   0e110a subq.l #1,d1 ; bne loop
//   0e110e done: move.l $2000,d0 ; movem.l (a7)+,d2 ; rts
#define SUM_DOWN_LABELS(X) X(start, 0x0e1100) X(loop, 0x0e1106) X(after_call, 0x0e110a) X(done, 0x0e110e)
BZ_ROUTINE(sum_down, "sum_down", SUM_DOWN_LABELS) {
    BZ_ENTRY(SUM_DOWN_LABELS);
    BZ_LABEL(start, 3);
    bz::movem_push(1u << 2);
    cpu.d[1] = alu_logic<32>(cpu.d[0]);
    if (cpu.z) goto done;
    BZ_LABEL(loop, 1);
    BZ_CALL(add_to_total, 0x0e1000, after_call);
    BZ_LABEL(after_call, 2);
    cpu.d[1] = alu_sub<32>(cpu.d[1], 1);
    if (!cpu.z) BZ_LOOP(loop);
    BZ_LABEL(done, 3);
    cpu.d[0] = alu_logic<32>(guest_rl(0x2000));
    bz::movem_pop(1u << 2);
    BZ_RTS();
}

// dispatch_on_d0: a C switch table at 0x0e1300 (word offsets from the table).
#define DISPATCH_ON_D0_LABELS(X) X(start, 0x0e1200) X(case_a, 0x0e1210) X(case_b, 0x0e1220)
BZ_ROUTINE(dispatch_on_d0, "dispatch_on_d0", DISPATCH_ON_D0_LABELS) {
    BZ_ENTRY(DISPATCH_ON_D0_LABELS);
    BZ_LABEL(start, 3);
    BZ_JUMP(bz::switch_target(0x0e1300, cpu.d[0]));
    BZ_LABEL(case_a, 2);
    cpu.d[0] = 0xaa;
    BZ_RTS();
    BZ_LABEL(case_b, 2);
    cpu.d[0] = 0xbb;
    BZ_RTS();
}

// bump: adds D1 to the long at 0x2000 D0 times. Two copies of one body in different shapes:
// the plain copy adds in line; the calling copy calls add_to_total and has a return point
// the plain copy lacks, and its exit lies before its entry.
struct plain_bump { static constexpr bool calls = false; };
struct calling_bump { static constexpr bool calls = true; };
#define BUMP_LABELS(X) X(start, 0x00) X(loop, 0x04) X(after_call, 0x08) X(done, 0x0c)
BZ_SHARED_BODY(bump, BUMP_LABELS) {
    BZ_ENTRY(BUMP_LABELS);
    BZ_LABEL(start, 2);  // tst.l d0 ; beq.s done
    alu_tst<32>(cpu.d[0]);
    if (cc_eq()) goto done;
    BZ_LABEL(loop, L::calls ? 1 : 3);  // bsr add_to_total   (plain: add.l d1,$2000 ; subq.l #1,d0 ; bne.s loop)
    if constexpr (L::calls) {
        BZ_CALL(add_to_total, 0x0e1000, after_call);
    } else {
        guest_wl(0x2000, alu_add<32>(guest_rl(0x2000), cpu.d[1]));
        goto count;
    }
    BZ_LABEL(after_call, 2);  // subq.l #1,d0 ; bne.s loop
count: __attribute__((unused));
    cpu.d[0] = alu_sub<32>(cpu.d[0], 1);
    if (!cpu.z) BZ_LOOP(loop);
    BZ_LABEL(done, 1);  // rts
    BZ_RTS();
}
#define CALLING_BUMP_OFFSETS(X) X(start, 0) X(loop, 4) X(after_call, 8) X(done, -0x10)
#define PLAIN_BUMP_OFFSETS(X) X(start, 0) X(loop, 4) X(after_call, bz::absent) X(done, 0x0e)
BZ_SHARED_ROUTINE(bump_default, "bump_default", 0x0e1800, bump, plain_bump)
BZ_SHARED_ROUTINE_AT(bump_plain, "bump_plain", 0x0e1900, bump, plain_bump, PLAIN_BUMP_OFFSETS)
BZ_SHARED_ROUTINE_AT(bump_calling, "bump_calling", 0x0e1a00, bump, calling_bump, CALLING_BUMP_OFFSETS)

// far_caller: jsr -$7ff0(a6) through the static jump table ; addq.l #1,d0 ; rts
#define FAR_CALLER_LABELS(X) X(start, 0x0e1b00) X(back, 0x0e1b04)
BZ_ROUTINE(far_caller, "far_caller", FAR_CALLER_LABELS) {
    BZ_ENTRY(FAR_CALLER_LABELS);
    BZ_LABEL(start, 1);
    BZ_FAR_CALL_TABLE(-0x7ff0, back);
    BZ_LABEL(back, 2);
    cpu.d[0] = alu_add<32>(cpu.d[0], 1);
    BZ_RTS();
}

// far_bound: jsr -$7ff0(a6), the table's target bound at build time to add_to_total ; rts
#define FAR_BOUND_LABELS(X) X(start, 0x0e1d00) X(back, 0x0e1d04)
BZ_ROUTINE(far_bound, "far_bound", FAR_BOUND_LABELS) {
    BZ_ENTRY(FAR_BOUND_LABELS);
    BZ_LABEL(start, 1);
    BZ_FAR_CALL(add_to_total, 0x0e1000, back);
    BZ_LABEL(back, 1);
    BZ_RTS();
}

// sleeper: moveq #1,d0 ; trap #0 F$Sleep ; addq.l #1,d0 ; rts
#define SLEEPER_LABELS(X) X(start, 0x0e1c00) X(sleep, 0x0e1c02) X(after, 0x0e1c06)
BZ_ROUTINE(sleeper, "sleeper", SLEEPER_LABELS) {
    BZ_ENTRY(SLEEPER_LABELS);
    BZ_LABEL(start, 1);
    cpu.d[0] = alu_logic<32>(1);
    BZ_TRAP0(sleep, 0x0a, after);
    BZ_LABEL(after, 2);
    cpu.d[0] = alu_add<32>(cpu.d[0], 1);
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
    guest_wl(0x2000, 0);
    call_c(0x0e1000);  // the last block run before the bad entry
    try {
        toolkit_demo::sum_down(0x0e1104);
        ADD_FAILURE() << "no bad entry";
    } catch (const bztest::fatal_stop& e) {
        EXPECT_STREQ(e.what(), "bad entry 0e1104 into function 0e1100 (sum_down), last block 0e1000");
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

TEST(Toolkit, SharedBodyCopiesOfDifferentShapesAgree) {
    size_t n;
    const routine_decl* const* all = registered_routines(&n);
    auto labels_of = [&](const char* name) {
        std::vector<uint32_t> v;
        for (size_t i = 0; i < n; i++)
            if (std::string(all[i]->name) == name) v.assign(all[i]->labels, all[i]->labels + all[i]->label_count);
        return v;
    };
    EXPECT_EQ(labels_of("bump_default"), (std::vector<uint32_t>{0x0e1800, 0x0e1804, 0x0e1808, 0x0e180c}));
    EXPECT_EQ(labels_of("bump_plain"), (std::vector<uint32_t>{0x0e1900, 0x0e1904, 0x0e190e}));
    EXPECT_EQ(labels_of("bump_calling"), (std::vector<uint32_t>{0x0e1a00, 0x0e1a04, 0x0e1a08, 0x0e19f0}));

    for (uint32_t start : {0x0e1800u, 0x0e1900u, 0x0e1a00u}) {
        for (uint32_t times : {0u, 1u, 4u}) {
            bztest::yield_runs r = bztest::run_both_ways([] { guest_wl(0x2000, 10); },
                                                         [&] {
                                                             cpu.d[1] = 3;
                                                             call_c(start, {times});
                                                             EXPECT_EQ(guest_rl(0x2000), 10 + 3 * times);
                                                         });
            EXPECT_EQ(r.straight, r.yielding) << std::hex << start << " " << times;
            // Every pass but the last goes back to the loop head: one yield each.
            EXPECT_EQ(r.yields, times > 1 ? long(times - 1) : 0L) << std::hex << start;
            // Plain: 2 + 3 per pass + 1; calling: 2 + (1 + 2 + add_to_total's 2) per pass + 1.
            EXPECT_EQ(r.straight.counter, 3 + (start == 0x0e1a00 ? 5 : 3) * int64_t(times)) << std::hex << start;
        }
    }
    bztest::fresh_machine m;
    // The calling copy is entered at its exit before its start; a label only the other
    // copy has is a bad entry.
    guest_push32(bztest::SENTINEL_PC);
    EXPECT_EQ(toolkit_demo::bump_calling(0x0e19f0), bztest::SENTINEL_PC);
    EXPECT_THROW(toolkit_demo::bump_plain(0x0e1908), bztest::fatal_stop);
    EXPECT_THROW(toolkit_demo::bump_calling(0x0e1a0c), bztest::fatal_stop);
}

TEST(Toolkit, FarCallReadsTheJumpTableAndCountsItsJump) {
    bztest::fresh_machine m;
    cpu.a[6] = cpu.expected_a6 = 0x20000 + 0x8000;
    // The table entry at A6-$7ff0 jumps to interpreted code: moveq #5,d0 ; rts.
    bztest::poke_words(0x20010, {0x4ef9, 0x0000, 0x3000});
    bztest::poke_words(0x3000, {0x7005, 0x4e75});
    int64_t before = cpu.counter;
    EXPECT_EQ(call_c(0x0e1b00), 6u);
    EXPECT_EQ(cpu.counter - before, 1 + 1 + 2 + 2);  // JSR, the table's JMP, moveq and rts, addq and rts
    // Another table entry: the recompiled add_to_total, found through the index.
    bztest::poke_words(0x20010, {0x4ef9, 0x000e, 0x1000});
    guest_wl(0x2000, 0);
    cpu.d[1] = 7;
    call_c(0x0e1b00);
    EXPECT_EQ(guest_rl(0x2000), 7u);
    // Bound at build time: the same count.
    before = cpu.counter;
    call_c(0x0e1d00);
    EXPECT_EQ(guest_rl(0x2000), 14u);
    EXPECT_EQ(cpu.counter - before, 1 + 1 + 2 + 1);  // JSR, JMP, add_to_total, rts
    cpu.a[6] += 4;
    EXPECT_THROW(call_c(0x0e1d00), bztest::fatal_stop);
    try {
        call_c(0x0e1b00);
        ADD_FAILURE() << "no A6 check";
    } catch (const bztest::fatal_stop& e) {
        EXPECT_STREQ(e.what(), "A6 changed (00028004, expected 00028000) at 0e1b00");
    }
}

// A stand-in for the system-call dispatcher: records the calls; blocks the first one (the
// trap runs again after the service) when asked.
struct trap_record {
    std::vector<uint32_t> block_pcs;
    int blocks = 0;
} traps;
uint32_t recording_syscall(uint16_t code, uint32_t pc_after) {
    EXPECT_EQ(code, 0x0a);
    traps.block_pcs.push_back(guest_block_pc);
    if (traps.blocks > 0) {
        traps.blocks--;
        cpu.event_pending = 1;
        return pc_after - 4;
    }
    return pc_after;
}

TEST(Toolkit, TrapIsABlockOfItsOwnCountedOnce) {
    for (int blocks : {0, 1}) {
        bztest::fresh_machine m;
        core_hooks.syscall = recording_syscall;
        traps = {};
        traps.blocks = blocks;
        int64_t before = cpu.counter;
        EXPECT_EQ(call_c(0x0e1c00), 2u);
        // moveq; the trap (once per time it runs); addq and rts.
        EXPECT_EQ(cpu.counter - before, 1 + (1 + blocks) + 2) << blocks;
        EXPECT_EQ(traps.block_pcs, std::vector<uint32_t>(1 + blocks, 0x0e1c02u)) << blocks;
    }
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
    EXPECT_NE(text.find("from 0e1106"), std::string::npos) << text;  // the calling block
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
            options_reset();
            headless = 1;
            guest_memory_init();
            guest_cpu_reset();
            std::snprintf(saves_dir, sizeof saves_dir, "%s", BZ_BINARY_DIR);
            cpu.d[3] = 0xdeadbeef;
            guest_block_pc = 0x0e1106;
            fatal_error("test stop %d", 42);
        },
        ::testing::ExitedWithCode(1), "FATAL: test stop 42(.|\n)*deadbeef(.|\n)*last block 0e1106");
}

}  // namespace
