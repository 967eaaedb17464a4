// The intro's stack check and the start-up's small routines.
#include <string>

#include "tests/bumper/bumper_fixture.h"

namespace {
using namespace bumpertest;
using bztest::call_c;

constexpr uint32_t SET_LIMITS = 0x0e0156, STKCHEC = 0x0e0170, COPY_STRING = 0x0e028e;
constexpr uint32_t OVERFLOW_TEXT = 0x0e01f8;
// The lowest stack address a check has reached. The longs at STATICS + 0 and + 4 hold the stack's
// top and its limit.
constexpr uint32_t LOW_MARK = STATICS + 0x0008;

std::string guest_text(uint32_t at) {
    std::string s;
    while (char c = char(guest_rb(at++))) s += c;
    return s;
}

TEST(BumperStartup, TheStackCheckLowersTheMarkAndStopsAnOverflow) {
    both_ways([&](std::vector<uint64_t>& seen) {
        // A7 at the check is the caller's minus the return address.
        EXPECT_EQ(call_c(STKCHEC, {uint32_t(-100)}), bztest::STACK_TOP - 4 - 100);
        // The argument is a negative byte count added to A7, so -100 puts the mark at STACK_TOP -
        // 104. The later -20 gives STACK_TOP - 24, which is higher and leaves the mark alone.
        EXPECT_EQ(guest_rl(LOW_MARK), bztest::STACK_TOP - 104);
        EXPECT_EQ(call_c(STKCHEC, {uint32_t(-20)}), bztest::STACK_TOP - 24);
        EXPECT_EQ(guest_rl(LOW_MARK), bztest::STACK_TOP - 104);  // not raised
        expect_kept(0x0001);
        EXPECT_TRUE(hooks().traps.empty());
        // Below the limit: the message on path 2 and the end of the process with status 2.
        bztest::poke_string(OVERFLOW_TEXT, "**** STACK OVERFLOW ****\r");
        uint32_t status = 0xffff;
        std::string line;
        hooks().script = [&](uint16_t code, uint32_t pc_after) -> std::optional<uint32_t> {
            // Carry is cleared so that the routine sees a successful write and goes on to the
            // exit. The count of 100 is a maximum: a line write ends at the carriage return, here
            // the 25th character.
            if (code == 0x8c) {
                line = guest_text(cpu.a[0]);
                EXPECT_EQ(cpu.d[0], 2u);
                EXPECT_EQ(cpu.d[1], 100u);
                cpu.c = 0;
                return pc_after;
            }
            // F$Exit does not return to its caller, so the run is sent to the sentinel address
            // instead of the instruction after the trap.
            if (code == 0x06) {
                status = cpu.d[1] & 0xffff;
                return bztest::SENTINEL_PC;
            }
            return std::nullopt;
        };
        // With A7 at STACK_TOP - 4, this argument leads to STACK_LIMIT - 20, just under the limit.
        call_c(STKCHEC, {STACK_LIMIT - bztest::STACK_TOP - 16});
        EXPECT_EQ(line, "**** STACK OVERFLOW ****\r");
        EXPECT_EQ(status, 2u);
        EXPECT_EQ(guest_rl(LOW_MARK), bztest::STACK_TOP - 104);
        seen.push_back(status);
    });
}

TEST(BumperStartup, TheLimitsAreTheEndOfTheStaticsAndTheStackPointer) {
    both_ways([&](std::vector<uint64_t>&) {
        // Cleared first, so that a limit left by the fixture cannot satisfy the check below.
        guest_wl(STATICS + 4, 0);
        call_c(SET_LIMITS);
        EXPECT_EQ(guest_rl(STATICS + 4), STATICS + 0x05c8);
        EXPECT_EQ(guest_rl(STATICS + 0), bztest::STACK_TOP - 4);
        // The check of 252 bytes that follows lowers the mark at once.
        EXPECT_EQ(cpu.d[0], bztest::STACK_TOP - 4 - 252);
        EXPECT_EQ(guest_rl(LOW_MARK), bztest::STACK_TOP - 4 - 252);
        expect_kept(0x0001);
    });
}

TEST(BumperStartup, CopyStringCopiesThroughTheNul) {
    long yields = both_ways([&](std::vector<uint64_t>&) {
        bztest::poke_string(0x150000, "cdi_bumper");
        // Ten characters and the NUL fill offsets 0 to 10. The byte at 11 is a guard that a longer
        // copy would overwrite, and both pointers must end at that offset.
        guest_wb(0x150100 + 11, 0x77);
        cpu.a[0] = 0x150000;
        cpu.a[1] = 0x150100;
        call_c(COPY_STRING);
        EXPECT_EQ(guest_text(0x150100), "cdi_bumper");
        EXPECT_EQ(guest_rb(0x150100 + 11), 0x77u);
        EXPECT_EQ(cpu.a[0], 0x150000u + 11);
        EXPECT_EQ(cpu.a[1], 0x150100u + 11);
    });
    EXPECT_GT(yields, 0);
}

}  // namespace
