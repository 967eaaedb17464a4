// The early fade-out after a pointer press (with the module's switch table written as the
// disc has it) and the release of the sequence's video blocks.
#include "tests/bumper/bumper_fixture.h"

namespace bumper {
uint32_t _srtmem(uint32_t pc);
}

namespace {
using namespace bumpertest;
using bztest::call_c;

constexpr uint32_t SKIP_FADE = 0x0e0ae2, RELEASE = 0x0e103e, ALLOC = 0x0e13d8;
constexpr uint32_t DC_WRFI = 0x0e1826, SRTMEM = 0x0e2bae;
constexpr uint32_t TABLE = 0x0e0b6e, IDS = 0x151000, PCB = 0x152000;
constexpr uint32_t FCT_A = 0xa1, FCT_B = 0xb1, PATH = 7;

uint32_t st(uint32_t o) { return STATICS + o; }

// Path and fct arrive in D0 and D1, index and instruction on the stack above the return address.
struct wrfi {
    uint32_t path, fct, index, instruction;
    bool operator==(const wrfi&) const = default;
};
struct watch {
    std::vector<wrfi> writes;
    std::vector<uint32_t> freed;
};
watch& seen_calls() {
    static watch w;
    return w;
}
uint32_t dc_wrfi_stand_in(uint32_t) {
    seen_calls().writes.push_back({cpu.d[0], cpu.d[1], guest_rl(cpu.a[7] + 4), guest_rl(cpu.a[7] + 8)});
    cpu.d[0] = 0;
    return guest_pop32();
}
uint32_t srtmem_watch(uint32_t pc) {
    // The address in D1 is four below the one that ALLOC returned, so adding 4 makes the log
    // comparable with the test's own pointers.
    seen_calls().freed.push_back(cpu.d[1] + 4);
    return bumper::_srtmem(pc);
}
const uint32_t WRFI_PC[] = {DC_WRFI}, SRTMEM_PC[] = {SRTMEM};
const routine_decl WRFI{module_test, "dc_wrfi", dc_wrfi_stand_in, WRFI_PC, 1};
const routine_decl SRT{module_test, "_srtmem_watch", srtmem_watch, SRTMEM_PC, 1};
// The comma expression registers both routines during static initialisation. The two declarations
// stand above it because they have to be initialised first.
const bool registered = (register_routine(&WRFI), register_routine(&SRT), true);

// The statics as a press finds them: the first-call flag set, both planes marked faded,
// weights 0; the switch table for states 2 to 5.
void setup() {
    seen_calls() = watch{};
    guest_wl(st(0x001e), PATH);
    guest_wl(st(0x0022), IDS);
    guest_wl(IDS, FCT_A);
    guest_wl(IDS + 4, FCT_B);
    guest_wl(st(0x0026), PCB);
    // A non-zero start value makes the clearing by the first call visible.
    guest_ww(PCB + 12, 0xffff);
    guest_wl(st(0x050a), 1);
    guest_wl(st(0x050e), 1);
    guest_wl(st(0x0512), 1);
    const uint32_t targets[] = {0x0e0b0a, 0x0e0b1c, 0x0e0b4c, 0x0e0b4c};
    // Entries are 16-bit distances from the table. The targets lie before it, so they are
    // negative: 0x0e0b0a is 0x64 below and is stored as 0xff9c.
    for (uint32_t i = 0; i < 4; i++) guest_ww(TABLE + 2 * i, uint16_t(targets[i] - TABLE));
}

wrfi a(uint32_t w) { return {PATH, FCT_A, 4, 0xDB000000 + w}; }
wrfi b(uint32_t w) { return {PATH, FCT_B, 4, 0xDC000000 + w}; }

TEST(BumperSkipFade, TheFirstCallLoadsTheWeightsOfItsState) {
    struct row {
        uint32_t state, buffers, level;
        std::vector<wrfi> writes;
        uint32_t a_weight, b_weight, a_faded, b_faded, done;
    };
    // In state 3 plane B starts from the level and plane A from 63 minus the level, each less 6:
    // level 20 gives 14 and 63 - 20 - 6 = 37. A plane already at 0 is not written and stays marked
    // as faded. In state 5, level 3 is below one step, so B goes straight to 0 and the fade is
    // done. States 1 and 6 are outside the table and finish at once.
    const row rows[] = {
        {2, 3, 0, {a(57)}, 57, 0, 0, 1, 0},
        {2, 0, 0, {}, 0, 0, 1, 1, 1},  // no buffer yet: nothing to fade
        {3, 1, 20, {a(37), b(14)}, 37, 14, 0, 0, 0},
        {3, 1, 0, {a(57)}, 57, 0, 0, 1, 0},
        {3, 1, 63, {b(57)}, 0, 57, 1, 0, 0},
        {4, 9, 63, {b(57)}, 0, 57, 1, 0, 0},
        {5, 9, 3, {b(0)}, 0, 0, 1, 1, 1},
        {6, 9, 30, {}, 0, 0, 1, 1, 1},
        {1, 9, 30, {}, 0, 0, 1, 1, 1},
    };
    for (const row& r : rows) {
        long yields = both_ways(setup, [&](std::vector<uint64_t>&) {
            guest_wl(st(0x04f6), r.state);
            guest_wl(st(0x003e), r.buffers);
            // The routine has to hand D1 back unchanged, which this marker checks.
            cpu.d[1] = 0x1111;
            call_c(SKIP_FADE, {r.level});
            EXPECT_EQ(seen_calls().writes, r.writes) << r.state << " " << r.level;
            EXPECT_EQ(guest_rl(st(0x051a)), r.a_weight) << r.state << " " << r.level;
            EXPECT_EQ(guest_rl(st(0x051e)), r.b_weight) << r.state << " " << r.level;
            EXPECT_EQ(guest_rl(st(0x050e)), r.a_faded) << r.state << " " << r.level;
            EXPECT_EQ(guest_rl(st(0x0512)), r.b_faded) << r.state << " " << r.level;
            EXPECT_EQ(guest_rl(st(0x04ea)), r.done) << r.state << " " << r.level;
            EXPECT_EQ(guest_rl(st(0x050a)), 0u);
            EXPECT_EQ(guest_rw(PCB + 12), 0u);
            EXPECT_EQ(cpu.d[1], 0x1111u);
            expect_kept(0x0003);
        });
        if (r.state >= 2 && r.state <= 5) {
            EXPECT_GT(yields, 0) << r.state;  // the switch jumps back to its cases
        }
    }
}

TEST(BumperSkipFade, LaterCallsStepTheWeightsDownToTheEnd) {
    both_ways(setup, [&](std::vector<uint64_t>& seen) {
        guest_wl(st(0x04f6), 2);
        guest_wl(st(0x003e), 1);
        std::vector<wrfi> want;
        // The weight is unsigned, so 3 - 6 wraps to a huge number and the upper bound ends the
        // loop. That gives ten writes from 57 to 3, and the final 0 makes eleven calls.
        for (uint32_t w = 57; w >= 3 && w <= 57; w -= 6) want.push_back(a(w));
        want.push_back(a(0));
        int calls = 0;
        // The limit of 20 keeps the test finite if the done flag is never set.
        while (guest_rl(st(0x04ea)) == 0 && calls < 20) {
            guest_ww(PCB + 12, 0x8001);
            call_c(SKIP_FADE, {0});
            calls++;
        }
        EXPECT_EQ(calls, 11);
        EXPECT_EQ(seen_calls().writes, want);
        EXPECT_EQ(guest_rw(PCB + 12), 0x8001u);  // cleared by the first call only
        seen.push_back(uint64_t(calls));
    });
}

// The table comes from the disc: an entry that names another label of the routine goes
// there, here past the loading.
TEST(BumperSkipFade, TheSwitchTableIsReadFromMemory) {
    both_ways(setup, [&](std::vector<uint64_t>&) {
        // The second entry belongs to state 3, as the table starts at state 2. The new distance is
        // 8, a label after the table. With no weights loaded, both planes still count as faded and
        // the fade is done at once.
        guest_ww(TABLE + 2, uint16_t(0x0e0b76 - TABLE));
        guest_wl(st(0x04f6), 3);
        call_c(SKIP_FADE, {20});
        EXPECT_TRUE(seen_calls().writes.empty());
        EXPECT_EQ(guest_rl(st(0x04ea)), 1u);
    });
}

TEST(BumperReleaseVideo, OnlyTheBlocksTheSequenceObtainedAreFreed) {
    struct row {
        bool caller_small, caller_large;
    };
    for (row r : {row{false, false}, row{true, false}, row{false, true}, row{true, true}}) {
        both_ways(setup, [&](std::vector<uint64_t>&) {
            uint32_t small = call_c(ALLOC, {14352, 0x80});
            uint32_t large = call_c(ALLOC, {95344, 0x81});
            // A non-zero caller pointer marks a block that belongs to the caller and must survive
            // the release.
            uint32_t caller_small = r.caller_small ? small : 0, caller_large = r.caller_large ? large : 0;
            cpu.d[0] = 0x12345678;
            call_c(RELEASE, {0x12345678, caller_small, caller_large, small, large});
            std::vector<uint32_t> want;
            // The large block is freed before the small one, and the comparison depends on that
            // order.
            if (!r.caller_large) want.push_back(large);
            if (!r.caller_small) want.push_back(small);
            EXPECT_EQ(seen_calls().freed, want);
            EXPECT_EQ(cpu.d[1], caller_small);
            expect_kept(0x0003);
        });
    }
}

}  // namespace
