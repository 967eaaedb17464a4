// bumper_play's returns before its loop, and the blocks it gives back, on the real kernel
// and devices with the intro's own routines.
#include "runtime/alu.h"
#include "tests/bumper/bumper_fixture.h"

namespace {
using namespace bumpertest;
using bztest::call_c;

constexpr uint32_t PLAY = 0x0e06a4;
constexpr uint32_t CALLERS_SMALL = 0x0d4000;  // below the kernel's pool

uint32_t st(uint32_t o) { return STATICS + o; }

struct row {
    const char* what;
    uint32_t lines = 480;
    bool bad_fct_a = false, refuse_small = false, no_stream = false;
    int missing_item = -1;
    uint32_t result;
    size_t requests;  // F$SRqCMem calls
};
// Both the FCT failure and the missing header item return 0x999, so the code alone cannot tell
// them apart. The request count does: 0 when the play stops before asking for memory, 2 when it
// got as far as the header.
const row ROWS[] = {
    {.what = "479 lines", .lines = 479, .result = 0x998, .requests = 0},
    {.what = "no FCT for plane A", .bad_fct_a = true, .result = 0x999, .requests = 0},
    {.what = "no small block", .refuse_small = true, .result = 0x994, .requests = 2},
    {.what = "no stream file", .no_stream = true, .result = 0x995, .requests = 2},
    {.what = "a header without its item 2", .missing_item = 2, .result = 0x999, .requests = 2},
};

TEST(BumperPlay, SetUpFailuresReturnTheirCodes) {
    real_routines real;
    for (const row& r : ROWS) {
        SCOPED_TRACE(r.what);
        both_ways([&](std::vector<uint64_t>& seen) {
            write_module_data();
            // setup_test.cpp opens the stream by the string at 0x0e1070, so a name absent from the
            // disc makes that open fail.
            if (r.no_stream) bztest::poke_string(0x0e1070, "/cd/none");
            stream_spec spec;
            spec.palette = {1, 2};
            spec.sizes = {1, 1};
            spec.buffers = 2;
            spec.missing = r.missing_item;
            open_disc(stream_sectors(spec));
            display_tables t = make_display();
            hooks().traps.clear();
            hooks().script = [&](uint16_t code, uint32_t pc_after) -> std::optional<uint32_t> {
                // Only a request with 0x80 in D1 is refused; nullopt leaves other traps to their
                // usual handling, so the large block's 0x81 request is not affected.
                if (code != 0x5c || !r.refuse_small || cpu.d[1] != 0x80) return std::nullopt;
                // The refusal takes the form OS-9 gives an error: carry set and the number in the
                // low word of D1, with execution resumed after the trap.
                set_word(cpu.d[1], 207);
                cpu.c = 1;
                return pc_after;
            };
            // Id 30 has no table behind it. The last two arguments, the caller's own blocks, are
            // 0, so the play has to obtain both.
            uint32_t result = call_c(PLAY, {t.path, r.bad_fct_a ? 30 : t.fct_a, t.fct_b, t.lct_a, t.lct_b, r.lines, 1,
                                            0, 0, 0, 0});
            hooks().script = nullptr;
            EXPECT_EQ(result, r.result);
            EXPECT_EQ(cpu.a[0], KEEP[8]);
            // These two statics are expected in every row, even the 479-line one, so they must be
            // stored ahead of the checks that fail.
            EXPECT_EQ(guest_rl(st(0x001e)), t.path);
            EXPECT_EQ(guest_rl(st(0x0042)), 40u);
            size_t requests = 0, display_writes = 0;
            for (const trap_seen& tr : hooks().traps) {
                requests += tr.code == 0x5c;
                display_writes += tr.code == 0x8e && uint16_t(tr.d[1]) == 0x56;
            }
            EXPECT_EQ(requests, r.requests);
            if (r.lines < 480) {
                EXPECT_EQ(display_writes, 0u);
            }
            seen.push_back(result);
        });
    }
}

// A small block from the caller is used as it is and kept; the large one that the play
// obtained goes back.
TEST(BumperPlay, OnlyTheBlockThePlayObtainedGoesBack) {
    real_routines real;
    both_ways([&](std::vector<uint64_t>&) {
        write_module_data();
        stream_spec spec;
        spec.palette = {1, 2};
        spec.sizes = {1, 2};
        spec.buffers = 2;
        spec.end_sector = 40;
        open_disc(stream_sectors(spec));
        display_tables t = make_display();
        // 14352 bytes is the small block's size in setup_test.cpp: a 346-byte PCB and two ring
        // entries of 7000 bytes take 14346 of it.
        for (uint32_t i = 0; i < 14352; i++) guest_wb(CALLERS_SMALL + i, 0);
        hooks().traps.clear();
        EXPECT_EQ(call_c(PLAY, {t.path, t.fct_a, t.fct_b, t.lct_a, t.lct_b, 480, 0, 0, 0, CALLERS_SMALL, 0}), 0u);
        EXPECT_EQ(guest_rl(st(0x0026)), CALLERS_SMALL) << "the PCB carved from the caller's block";
        // Sizes are collected in call order, so requesting or returning the small block as well
        // would show up as a second entry.
        std::vector<uint32_t> requested, freed;
        for (const trap_seen& tr : hooks().traps) {
            if (tr.code == 0x5c) requested.push_back(tr.d[0]);
            if (tr.code == 0x29) freed.push_back(tr.d[0]);
        }
        EXPECT_EQ(requested, std::vector<uint32_t>{95360});
        EXPECT_EQ(freed, std::vector<uint32_t>{95360});
        EXPECT_EQ(lct_cell(t.lct_a, 0, 0), 0x10000000u);
        // The display set-up writes 0xC0001010 to this cell, so finding the no-operation here
        // shows that the play puts it back before returning.
        EXPECT_EQ(lct_cell(t.lct_a, 478, 1), 0x10000000u);
    });
}

}  // namespace
