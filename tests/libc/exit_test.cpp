// The program's ends: exit closes the streams before F$Exit (the intro's exit does not),
// _exit goes at once, the status is cut to 16 bits, and abort is the fatal CPU exception.
#include <string>

#include "os9/kernel.h"
#include "runtime/recomp.h"
#include "tests/libc/libc_fixture.h"
#include "tests/os9/kernel_fixture.h"

namespace exit_children {
constexpr guest_module this_module = module_test;
constexpr uint32_t STATUS = 0x5100, ROUTINE = 0x5104, TIDY_RUNS = 0x5200, TIDY_D1 = 0x5204;

// The child's program: calls the routine at ROUTINE with the status at STATUS.
#define EXIT_KID_LABELS(X) X(start, 0x0e3200) X(back, 0x0e3208)
BZ_ROUTINE(exit_kid, "exit_kid", EXIT_KID_LABELS) {
    BZ_ENTRY(EXIT_KID_LABELS);
    BZ_LABEL(start, 2);  // move.l STATUS,d0 ; jsr (routine)
    cpu.d[0] = guest_rl(STATUS);
    BZ_CALL_PC(guest_rl(ROUTINE), back);
    BZ_LABEL(back, 0);
    return back_pc;
}

// A stand-in for the game's _tidyup: counts its runs and notes D1, which it keeps.
#define TIDYUP_LABELS(X) X(start, 0x118cee)
BZ_ROUTINE(tidyup_stand_in, "_tidyup", TIDYUP_LABELS) {
    BZ_ENTRY(TIDYUP_LABELS);
    BZ_LABEL(start, 1);
    guest_wl(TIDY_RUNS, guest_rl(TIDY_RUNS) + 1);
    guest_wl(TIDY_D1, cpu.d[1]);
    BZ_RTS();
}
}  // namespace exit_children

namespace {
using namespace exit_children;
using namespace libctest;

constexpr uint32_t KID_MODULE = 0x0e3100;  // its entry is exit_kid
constexpr uint32_t GAME_EXIT = 0x11a876, GAME_EXIT_NOW = 0x11a88c, BUMPER_EXIT = 0x0e2c24,
                   BUMPER_EXIT_NOW = 0x0e2c3a;

struct exit_machine : kt::kernel_machine {
    exit_machine() {
        build_dispatch_index_for(PROGRAM_MODULES | MODULE_BIT(module_test));
        kt::module_spec spec;
        spec.name = "kid";
        spec.mem = 0x200;
        spec.stack = 0x100;
        kt::build_module(KID_MODULE, spec);
        os9_register_module("kid", KID_MODULE, 0x400);
    }
    // Forks the child with the routine and the status and waits for it; the child's status.
    uint32_t run_child(uint32_t routine, uint32_t status) {
        guest_wl(ROUTINE, routine);
        guest_wl(STATUS, status);
        bztest::poke_string(0x4000, "kid");
        cpu.a[0] = 0x4000;
        cpu.d[1] = cpu.d[2] = cpu.d[3] = 0;
        EXPECT_EQ(kt::sys(0x03), kt::PC_AFTER);
        cpu.pc = kt::TRAP_PC;
        EXPECT_EQ(kt::sys(0x04), kt::PC_AFTER);
        return cpu.d[1];
    }
};

TEST(ProgramExit, ExitTidiesUpFirstAndTheStatusIsCutTo16Bits) {
    struct exit_case {
        uint32_t routine, status, tidy_runs;
    };
    const exit_case rows[] = {
        {GAME_EXIT, 0x10005, 1},       // exit: _tidyup with the status in D1, then F$Exit
        {GAME_EXIT_NOW, 0x10006, 0},   // _exit: at once
        {BUMPER_EXIT, 0x10007, 0},     // the intro's exit calls its empty stand-in instead
        {BUMPER_EXIT_NOW, 0x10008, 0},
    };
    for (const exit_case& r : rows) {
        for (bool yielding : {false, true}) {
            SCOPED_TRACE(std::to_string(r.routine) + (yielding ? " yielding" : ""));
            exit_machine m;
            bz::yield_every_backward_branch = yielding;
            EXPECT_EQ(m.run_child(r.routine, r.status), r.status & 0xFFFF);
            EXPECT_EQ(guest_rl(TIDY_RUNS), r.tidy_runs);
            if (r.tidy_runs) {
                EXPECT_EQ(guest_rl(TIDY_D1), r.status);
            }
            bz::yield_every_backward_branch = false;
        }
    }
}

TEST(ProgramExitDeathTest, TheMainProcessEndsTheProgramWithTheLowWordOfTheStatus) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            exit_machine m;
            cpu.a[6] = GAME.statics + 0x8000;
            bztest::call_c(GAME_EXIT, {0x10001});
        },
        testing::ExitedWithCode(1), "F\\$Exit\\(65537\\)");
}

TEST(ProgramExit, AbortIsTheFatalIllegalInstruction) {
    exit_machine m;
    try {
        bztest::call_c(0x11a886, {});
        FAIL() << "abort returned";
    } catch (const bztest::fatal_stop& e) {
        EXPECT_NE(std::string(e.what()).find("CPU exception 4 at 11a88a (abort)"), std::string::npos) << e.what();
    }
}

TEST(ProgramExit, UtinitSetsCarryAndKeepsTheRest) {
    for (const module_pcs* m : MODULES) {
        uint32_t pc = m == &GAME ? 0x11a896 : 0x0e2c44;
        both_ways(*m, [&](std::vector<uint64_t>& seen) {
            cpu.x = 1;
            cpu.n = 1;
            cpu.z = 0;
            cpu.v = 1;
            cpu.c = 0;
            seen.push_back(bztest::call_c(pc, {0x1234, 0x5678}));
            EXPECT_EQ(flags(), 0x1bu);  // X N . V C
            EXPECT_EQ(cpu.d[0], 0x1234u);
            EXPECT_EQ(cpu.d[1], 0x5678u);
            expect_kept(*m);
        });
    }
}

}  // namespace
