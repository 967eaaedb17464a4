// The play set-up on the real kernel, display device and CD file manager: the display
// programs and line instructions, and the play structures built around a header record
// played from a synthetic stream.
#include <string>

#include "os9/os9.h"
#include "runtime/alu.h"
#include "tests/bumper/bumper_fixture.h"

namespace {
using namespace bumpertest;
using bztest::call_c;

constexpr uint32_t SET_DISPLAY = 0x0e109c, START_PLAY = 0x0e0c10, ALLOC = 0x0e13d8, OPEN = 0x0e26e8,
                   INSTALL = 0x0e2bc4, HANDLER = 0x0e0eae;
constexpr uint32_t IDS = 0x0d1000, CALLERS_PCB = 0x0d2000;  // below the kernel's pool
constexpr uint32_t NOP = 0x10000000;
const uint32_t PROGRAM_A[12] = {0xC1000808, 0xC2000000, 0xC0001010, 0x78000402, 0xDB000000, NOP,
                                NOP,        NOP,        NOP,        0xD9000001, 0xD0000000, 0xD4000000};
const uint32_t PROGRAM_B[12] = {NOP, NOP, NOP, 0x78000400, 0xDC000000, NOP, NOP, 0xCB808080, NOP, 0xDA000001, NOP, NOP};

uint32_t st(uint32_t o) { return STATICS + o; }

std::string text_at(uint32_t at) {
    std::string s;
    while (char c = char(guest_rb(at++))) s += c;
    return s;
}
// The data of the named item of a table in memory (0 when it has none).
uint32_t item_data(uint32_t table, const std::string& key) {
    for (uint32_t r = 0; r < guest_rl(table + 4); r++)
        if (text_at(table + guest_rl(table + 16 + 12 * r)) == key) return table + guest_rl(table + 20 + 12 * r);
    return 0;
}

display_tables tables_in_ids() {
    display_tables t = make_display();
    const uint32_t ids[] = {t.fct_a, t.fct_b, t.lct_a, t.lct_b};
    for (uint32_t i = 0; i < 4; i++) guest_wl(IDS + 4 * i, ids[i]);
    return t;
}

TEST(BumperSetDisplay, BothProgramsTheBanksAndTheLineInstructions) {
    real_routines real;
    for (uint32_t offset : {0u, 40u}) {
        both_ways([&](std::vector<uint64_t>& seen) {
            display_tables t = tables_in_ids();
            EXPECT_EQ(call_c(SET_DISPLAY, {t.path, IDS, 480, offset ? 1u : 0u, offset}), 0u);
            expect_kept(0x0003);
            for (uint32_t i = 0; i < 12; i++) {
                EXPECT_EQ(fct_word(t.fct_a, i), PROGRAM_A[i]) << i;
                EXPECT_EQ(fct_word(t.fct_b, i), PROGRAM_B[i]) << i;
            }
            EXPECT_EQ(fct_word(t.fct_a, 20), 0xC3000000u);
            EXPECT_EQ(fct_word(t.fct_a, 85), 0xC3000001u);
            for (uint32_t i : {12u, 19u, 21u, 84u, 86u, 150u}) EXPECT_EQ(fct_word(t.fct_a, i), NOP) << i;
            EXPECT_EQ(fct_word(t.fct_b, 20), NOP);
            EXPECT_EQ(lct_cell(t.lct_a, 478, 1), 0xC0001010u);
            EXPECT_EQ(lct_cell(t.lct_a, offset, 1), 0xC0001513u);
            EXPECT_EQ(lct_cell(t.lct_a, offset, 0), NOP);
            EXPECT_EQ(lct_cell(t.lct_b, offset, 1), NOP);
            seen.push_back(fct_word(t.fct_a, 0));
        });
    }
}

// A refused write stops the routine there: what came before stays, nothing after is written.
TEST(BumperSetDisplay, AFailedTableWriteStopsThere) {
    real_routines real;
    struct row {
        const char* what;
        uint32_t bad_slot;      // an id of the array replaced by one with no table (4: none)
        int refused_word;       // the FCT A word whose write the device refuses (-1: none)
        bool a_program, bank_0, bank_1;
    };
    const row rows[] = {
        {"no FCT for plane A", 0, -1, false, false, false},
        {"word 20 refused", 4, 20, true, false, false},
        {"word 85 refused", 4, 85, true, true, false},
        {"no FCT for plane B", 1, -1, true, true, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        both_ways([&](std::vector<uint64_t>&) {
            display_tables t = tables_in_ids();
            if (r.bad_slot < 4) guest_wl(IDS + 4 * r.bad_slot, 30);
            display_control_call(4, t.fct_b, 3, 0x12345678);
            hooks().script = [&](uint16_t code, uint32_t pc_after) -> std::optional<uint32_t> {
                if (code == 0x8e && uint16_t(cpu.d[1]) == 0x56 && cpu.d[2] == 4 && int(uint16_t(cpu.d[4])) == r.refused_word) {
                    set_word(cpu.d[1], 188);
                    cpu.c = 1;
                    return pc_after;
                }
                return std::nullopt;
            };
            EXPECT_EQ(call_c(SET_DISPLAY, {t.path, IDS, 480, 0, 0}), 0xffffffffu);
            hooks().script = nullptr;
            EXPECT_EQ(guest_rl(ERRNO) & 0xffff, 188u);
            EXPECT_EQ(fct_word(t.fct_a, 0), r.a_program ? PROGRAM_A[0] : NOP);
            EXPECT_EQ(fct_word(t.fct_a, 20), r.bank_0 ? 0xC3000000u : NOP);
            EXPECT_EQ(fct_word(t.fct_a, 85), r.bank_1 ? 0xC3000001u : NOP);
            EXPECT_EQ(fct_word(t.fct_b, 3), 0x12345678u) << "plane B's program is not written";
            EXPECT_EQ(lct_cell(t.lct_a, 478, 1), NOP);
            EXPECT_EQ(lct_cell(t.lct_a, 0, 1), NOP);
        });
    }
}

// The machine as bumper_play leaves it for bumper_start_play: the tables, the statics, the
// handler installed, both blocks obtained and the stream open.
struct play_ready {
    display_tables t;
    uint32_t small, large, stream;
};
play_ready ready_to_start(const stream_spec& spec) {
    write_module_data();
    open_disc(stream_sectors(spec));
    play_ready p{};
    p.t = tables_in_ids();
    guest_wl(st(0x001e), p.t.path);
    guest_wl(st(0x0022), IDS);
    guest_wl(st(0x0042), 40);
    call_c(INSTALL, {HANDLER});
    p.small = call_c(ALLOC, {14352, 0x80});
    p.large = call_c(ALLOC, {95344, 0x81});
    p.stream = call_c(OPEN, {0x0e1070, 1});
    EXPECT_NE(p.stream, 0xffffffffu);
    return p;
}

TEST(BumperStartPlay, TheHeaderRecordSetsUpThePlay) {
    real_routines real;
    for (uint32_t n : {64u, 40u, 140u}) {
        SCOPED_TRACE(n);
        stream_spec spec;
        for (uint32_t i = 0; i < n; i++) spec.palette.push_back(0x800000 + i);
        spec.sizes = {2, 3, 1};
        spec.buffers = 3;
        long yields = both_ways([&](std::vector<uint64_t>& seen) {
            play_ready p = ready_to_start(spec);
            hooks().traps.clear();
            EXPECT_EQ(call_c(START_PLAY, {p.stream, 0, p.small, p.large, 0}), 0u);
            expect_kept(0x0003);
            // The PCB, carved first from the small block, and its CILs.
            const uint32_t pcb = guest_rl(st(0x0026));
            EXPECT_EQ(pcb, p.small);
            EXPECT_EQ(guest_rw(pcb + 2), 300u);
            EXPECT_EQ(guest_rl(pcb + 4), 1u);
            EXPECT_EQ(guest_rl(pcb + 8), 0x00018001u);
            EXPECT_EQ(guest_rw(pcb + 12), 0x8000u);
            EXPECT_EQ(guest_rb(pcb) & 0x81, 0x01u) << "the header play ended without an error";
            const uint32_t video = guest_rl(pcb + 14), data = guest_rl(pcb + 22);
            // Plane B's picture and the header, carved from the large block, have their sectors.
            const uint32_t picture = p.large, header = p.large + 28 + 92960;
            EXPECT_EQ(guest_rl(video + 64), picture);
            EXPECT_EQ(guest_rl(st(0x0032)), picture);
            EXPECT_EQ(guest_rl(data + 64), 0u) << "the header PCL filled and its slot took its next";
            EXPECT_EQ(guest_rb(header), 1u);
            EXPECT_EQ(guest_rl(st(0x002a)), header);
            EXPECT_EQ(guest_rl(picture + 10), picture + 28);
            EXPECT_EQ(guest_rb(picture + 28), PICTURE_B_BYTE);
            EXPECT_EQ(guest_rl(picture + 24), 2324u);
            EXPECT_EQ(guest_rl(header + 10), header + 28);
            EXPECT_EQ(guest_rl(header + 28), 0xCAFEBABEu);
            // The ring: two PCLs of 3 sectors after the PCB, closed, the first one on channel 15.
            const uint32_t ring_0 = p.small + 346, ring_1 = ring_0 + 28 + 6972;
            EXPECT_EQ(guest_rl(video + 60), ring_0);
            EXPECT_EQ(guest_rl(st(0x002e)), ring_0);
            EXPECT_EQ(guest_rl(ring_0 + 6), ring_1);
            EXPECT_EQ(guest_rl(ring_1 + 6), ring_0);
            EXPECT_EQ(guest_rl(ring_0 + 10), ring_0 + 28);
            EXPECT_EQ(guest_rl(ring_1 + 10), ring_1 + 28);
            EXPECT_EQ(guest_rw(ring_0 + 4), 302u);
            EXPECT_EQ(guest_rl(ring_0 + 14), 2u);
            EXPECT_EQ(guest_rl(ring_1 + 14), 3u);
            // The statics the play and the handler use.
            EXPECT_EQ(guest_rl(st(0x0036)), 3u);
            const uint32_t sizes = guest_rl(st(0x003a));
            EXPECT_EQ(guest_rl(sizes), 2u);
            EXPECT_EQ(guest_rl(sizes + 8), 1u);
            EXPECT_EQ(guest_rl(st(0x04f2)), 1u);
            EXPECT_EQ(guest_rl(st(0x04f6)), 1u) << "the header's end changes no state";
            EXPECT_EQ(guest_rl(st(0x04fe)), 0u);
            EXPECT_EQ(lct_cell(p.t.lct_b, 40, 0), 0x40000000 | (picture + 28));
            // Plane A's palette: 64 words after word 20 from item 2, the rest after word 85.
            const uint32_t palette = item_data(header + 28, "clut");
            EXPECT_EQ(guest_rl(palette), 0x800000u);
            for (uint32_t i = 0; i < 64; i++) EXPECT_EQ(fct_word(p.t.fct_a, 21 + i), guest_rl(palette + 4 * i)) << i;
            EXPECT_EQ(fct_word(p.t.fct_a, 85), NOP);
            for (uint32_t i = 64; i < 129; i++)
                EXPECT_EQ(fct_word(p.t.fct_a, 22 + i), i < n ? 0x800000 + i : NOP) << i;
            seen.push_back(pcb);
        });
        EXPECT_GT(yields, 0);
    }
}

// A header without one of its items fails after the header play; what was set before stays.
TEST(BumperStartPlay, AMissingItemFailsAfterThePlay) {
    real_routines real;
    for (int missing : {1, 3, 4}) {
        SCOPED_TRACE(missing);
        stream_spec spec;
        spec.palette = {1, 2, 3};
        spec.sizes = {1, 1};
        spec.buffers = 2;
        spec.missing = missing;
        both_ways([&](std::vector<uint64_t>&) {
            play_ready p = ready_to_start(spec);
            EXPECT_EQ(call_c(START_PLAY, {p.stream, 0, p.small, p.large, 0}), 0xffffffffu);
            EXPECT_EQ(guest_rl(st(0x04f2)), 1u);
            EXPECT_EQ(lct_cell(p.t.lct_b, 40, 0), 0x40000000 | (p.large + 28));
            EXPECT_EQ(guest_rl(st(0x003a)) != 0, missing == 4) << "static 0x3a is the lookup's result";
            EXPECT_EQ(guest_rl(st(0x0036)), 0u);
            EXPECT_EQ(fct_word(p.t.fct_a, 21), NOP) << "no palette without the whole header";
            EXPECT_EQ(guest_rl(st(0x002e)), 0u) << "no ring";
        });
    }
}

// A caller's PCB keeps its channels and its record count, with the intro's added; the small
// block then holds only the ring. Picture sizes above the ring buffer's 3 sectors (or
// negative ones) are clamped to 3.
TEST(BumperStartPlay, ACallersPcbKeepsItsChannelsAndRecords) {
    real_routines real;
    stream_spec spec;
    spec.palette = std::vector<uint32_t>(64, 7);
    spec.sizes = {4, 0xfffffffe};
    spec.buffers = 2;
    both_ways([&](std::vector<uint64_t>&) {
        play_ready p = ready_to_start(spec);
        for (uint32_t i = 0; i < 346; i++) guest_wb(CALLERS_PCB + i, 0);
        guest_ww(CALLERS_PCB + 2, 77);
        guest_wl(CALLERS_PCB + 4, 5);
        guest_wl(CALLERS_PCB + 8, 0x00000002);
        guest_wl(CALLERS_PCB + 14, CALLERS_PCB + 26);
        guest_wl(CALLERS_PCB + 18, CALLERS_PCB + 282);
        guest_wl(CALLERS_PCB + 22, CALLERS_PCB + 154);
        EXPECT_EQ(call_c(START_PLAY, {p.stream, CALLERS_PCB, p.small, p.large, 0}), 0u);
        EXPECT_EQ(guest_rl(st(0x0026)), CALLERS_PCB);
        EXPECT_EQ(guest_rw(CALLERS_PCB + 2), 300u);
        EXPECT_EQ(guest_rl(CALLERS_PCB + 4), 6u) << "the kept count + 1";
        EXPECT_EQ(guest_rl(CALLERS_PCB + 8), 0x00018003u);
        EXPECT_EQ(guest_rw(CALLERS_PCB + 12), 0x8000u);
        EXPECT_EQ(guest_rl(CALLERS_PCB + 26 + 60), p.small);
        EXPECT_EQ(guest_rl(CALLERS_PCB + 26 + 64), p.large);
        EXPECT_EQ(guest_rl(p.small + 6), p.small + 7000);
        EXPECT_EQ(guest_rl(p.small + 7000 + 6), p.small);
        EXPECT_EQ(guest_rl(p.small + 14), 3u);
        EXPECT_EQ(guest_rl(p.small + 7000 + 14), 3u);
    });
}

}  // namespace
