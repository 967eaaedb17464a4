// Display control tables built, read and linked through the driver calls.
#include "tests/video/video_fixture.h"

using namespace vt;

namespace {
constexpr uint32_t BUF = 0x200000;
}

using tables = video_test;

TEST_F(tables, fct_ids_are_lowest_free_first_and_the_table_fills_up) {
    for (int i = 1; i <= 31; i++) {
        ASSERT_EQ(dc(0, 0, 2), 0u);
        EXPECT_EQ(cpu.d[0], uint32_t(i));
    }
    cpu.d[0] = 0x1234;
    EXPECT_EQ(dc(0, 0, 2), 189u);
    EXPECT_EQ(cpu.d[0], 0x1234u);
    EXPECT_EQ(dc(5, 7), 0u);
    EXPECT_EQ(dc(0, 1, 4), 0u);
    EXPECT_EQ(cpu.d[0], 7u);
    EXPECT_EQ(dc(5, 40), 0u);  // unknown id: ignored
}

TEST_F(tables, negative_lengths_are_refused_without_a_table) {
    // 0xFFFF in D4.w is -1 once sign-extended.
    EXPECT_EQ(dc(0, 0, 0xFFFF), 56u);
    EXPECT_EQ(dc(0, 0, 0x8000), 56u);
    EXPECT_EQ(dc(6, 0, 0xFFFF, 1), 56u);
    EXPECT_EQ(dc(6, 0, 0xFFFE, 0), 56u);
    // Nothing was taken: the first table is still id 1.
    ASSERT_EQ(dc(0, 0, 0), 0u);
    EXPECT_EQ(cpu.d[0], 1u);
    ASSERT_EQ(dc(6, 0, 0, 1), 0u);
    EXPECT_EQ(cpu.d[0], 1u);
}

TEST_F(tables, fct_words_start_as_filler_and_copy_only_inside_the_table) {
    int32_t id = make_fct(0, {});
    ASSERT_EQ(dc(5, uint32_t(id)), 0u);
    ASSERT_EQ(dc(0, 0, 4), 0u);
    id = int32_t(cpu.d[0]);
    EXPECT_EQ(dc(3, uint32_t(id), 3), 0u);
    EXPECT_EQ(cpu.d[0], 0x10000000u);
    // Write indices -1..4 from the buffer: only 0..3 land.
    for (int i = 0; i < 6; i++) guest_wl(BUF + 4 * i, 0xA0 + i);
    EXPECT_EQ(dc(2, uint32_t(id), 0xFFFF, 6, 0, 0, BUF), 0u);
    for (int i = 0; i < 4; i++) {
        dc(3, uint32_t(id), uint32_t(i));
        EXPECT_EQ(cpu.d[0], 0xA1u + i) << i;
    }
    dc(3, uint32_t(id), 4);
    EXPECT_EQ(cpu.d[0], 0u);
    // Read 2..5: two words copied, the rest of the buffer untouched.
    for (int i = 0; i < 4; i++) guest_wl(BUF + 0x100 + 4 * i, 0xEEEEEEEE);
    EXPECT_EQ(dc(1, uint32_t(id), 2, 4, 0, 0, BUF + 0x100), 0u);
    EXPECT_EQ(guest_rl(BUF + 0x100), 0xA3u);
    EXPECT_EQ(guest_rl(BUF + 0x104), 0xA4u);
    EXPECT_EQ(guest_rl(BUF + 0x108), 0xEEEEEEEEu);
    // A count below 1 copies nothing.
    EXPECT_EQ(dc(1, uint32_t(id), 0, 0, 0, 0, BUF + 0x200), 0u);
    EXPECT_EQ(guest_rl(BUF + 0x200), 0u);
    // wrfi outside the table changes nothing.
    EXPECT_EQ(dc(4, uint32_t(id), 4, 0x55), 0u);
    EXPECT_EQ(dc(4, uint32_t(id), 0xFFFF, 0x55), 0u);
    dc(3, uint32_t(id), 0);
    EXPECT_EQ(cpu.d[0], 0xA1u);
}

TEST_F(tables, bad_ids_give_188) {
    int32_t f = make_fct(0, {0});
    ASSERT_EQ(dc(6, 0, 4, 1), 0u);
    int32_t l = int32_t(cpu.d[0]);
    struct {
        uint32_t fn, d3, d4, d5;
    } cases[] = {
        {1, 0, 0, 1}, {2, 32, 0, 1}, {3, 2, 0, 0}, {4, 0xFFFF, 0, 0},  // FCT ids
        {7, 0, 0, 0}, {8, 64, 0, 0}, {9, 2, 0, 0}, {10, 0, 0, 0},        // LCT ids
        {27, 5, 0, 0}, {28, 0xFFFF, 0, 0},
        {12, 9, uint32_t(l), 0}, {12, uint32_t(f), 9, 0},                // either id of a link
        {13, 9, 0, uint32_t(l)}, {13, uint32_t(l), 0, 9},
    };
    for (auto& c : cases) EXPECT_EQ(dc(c.fn, c.d3, c.d4, c.d5), 188u) << "fn " << c.fn << " d3 " << c.d3;
}

TEST_F(tables, frame_unit_lcts_halve_their_lines) {
    ASSERT_EQ(dc(6, 0, 480, 0), 0u);
    int32_t half = int32_t(cpu.d[0]);
    ASSERT_EQ(dc(6, 0, 7, 0), 0u);
    int32_t odd = int32_t(cpu.d[0]);
    ASSERT_EQ(dc(6, 0, 240, 1), 0u);
    int32_t plain = int32_t(cpu.d[0]);

    // DC_WrLI to line 479 lands on line 239.
    EXPECT_EQ(dc(10, uint32_t(half), 479, 2, 0xC0000005), 0u);
    EXPECT_EQ(dc(9, uint32_t(half), 478, 2), 0u);
    EXPECT_EQ(cpu.d[0], 0xC0000005u);
    // fn 27 takes line numbers as they are: 239 is there, 479 is not.
    guest_wl(BUF, 0xEEEEEEEE);
    EXPECT_EQ(dc(27, uint32_t(half), 479, 2, 1, 1, BUF), 0u);
    EXPECT_EQ(cpu.d[0], 0u);
    EXPECT_EQ(guest_rl(BUF), 0xEEEEEEEEu);
    EXPECT_EQ(dc(27, uint32_t(half), 239, 2, 1, 1, BUF), 0u);
    EXPECT_EQ(cpu.d[0], 1u);
    EXPECT_EQ(guest_rl(BUF), 0xC0000005u);
    // 7 frame lines become 4 display lines: line 7 (halved 3) is there, 8 is not.
    EXPECT_EQ(dc(10, uint32_t(odd), 7, 0, 1), 0u);
    EXPECT_EQ(dc(9, uint32_t(odd), 6, 0), 0u);
    EXPECT_EQ(cpu.d[0], 1u);
    EXPECT_EQ(dc(28, uint32_t(odd), 4, 0, 1, 1, BUF), 0u);  // direct line 4: outside
    EXPECT_EQ(dc(9, uint32_t(plain), 239, 0), 0u);
    EXPECT_EQ(cpu.d[0], 0x10000000u);
    // Columns above 7, taken unsigned, read as 0 and are not written.
    EXPECT_EQ(dc(10, uint32_t(plain), 0, 0xFFFF, 9), 0u);
    EXPECT_EQ(dc(10, uint32_t(plain), 0, 8, 9), 0u);
    EXPECT_EQ(dc(9, uint32_t(plain), 0, 0xFFFF), 0u);
    EXPECT_EQ(cpu.d[0], 0u);
    EXPECT_EQ(dc(9, uint32_t(plain), 0, 7), 0u);
    EXPECT_EQ(cpu.d[0], 0x10000000u);
}

TEST_F(tables, lct_rectangles_clip_to_the_table) {
    ASSERT_EQ(dc(6, 0, 3, 1), 0u);
    int32_t l = int32_t(cpu.d[0]);
    // Write lines 1..3 (3 is outside), columns 6..9 (8, 9 outside), 4 columns a row.
    for (int i = 0; i < 12; i++) guest_wl(BUF + 4 * i, 0x100 + i);
    cpu.d[0] = 0x77;
    EXPECT_EQ(dc(8, uint32_t(l), 1, 6, 3, 4, BUF), 0u);
    EXPECT_EQ(cpu.d[0], 0x77u);  // writes leave D0
    dc(9, uint32_t(l), 1, 6);
    EXPECT_EQ(cpu.d[0], 0x100u);
    dc(9, uint32_t(l), 1, 7);
    EXPECT_EQ(cpu.d[0], 0x101u);
    dc(9, uint32_t(l), 2, 7);
    EXPECT_EQ(cpu.d[0], 0x105u);
    dc(9, uint32_t(l), 0, 6);
    EXPECT_EQ(cpu.d[0], 0x10000000u);
    // Read back from line -1 and column 5: the copied words land in their rectangle places.
    for (int i = 0; i < 16; i++) guest_wl(BUF + 0x100 + 4 * i, 0xEEEEEEEE);
    EXPECT_EQ(dc(7, uint32_t(l), 0xFFFF, 5, 4, 4, BUF + 0x100), 0u);
    EXPECT_EQ(cpu.d[0], 9u);  // lines 0-2, columns 5-7
    EXPECT_EQ(guest_rl(BUF + 0x100), 0xEEEEEEEEu);                // line -1
    EXPECT_EQ(guest_rl(BUF + 0x100 + (2 * 4 + 1) * 4), 0x100u);   // line 1 column 6
    EXPECT_EQ(guest_rl(BUF + 0x100 + (3 * 4 + 2) * 4), 0x105u);   // line 2 column 7
    EXPECT_EQ(guest_rl(BUF + 0x100 + (3 * 4 + 3) * 4), 0xEEEEEEEEu);  // column 8
    // A huge rectangle ends quickly and copies only what exists.
    EXPECT_EQ(dc(7, uint32_t(l), 0x8000, 0x8000, 0x7FFF, 0x7FFF, BUF + 0x100), 0u);
    EXPECT_EQ(cpu.d[0], 0u);
}

TEST_F(tables, links_store_halved_lines) {
    int32_t f = make_fct(0, {0x10000000});
    ASSERT_EQ(dc(6, 0, 20, 0), 0u);
    int32_t half = int32_t(cpu.d[0]);
    ASSERT_EQ(dc(6, 0, 20, 1), 0u);
    int32_t plain = int32_t(cpu.d[0]);
    // LLnk from a halved line to a plain LCT's line: column 7 = link word.
    EXPECT_EQ(dc(13, uint32_t(half), 9, uint32_t(plain), 9), 0u);
    dc(9, uint32_t(half), 8, 7);
    EXPECT_EQ(cpu.d[0], 0x20000000u | uint32_t(plain) << 12 | 9);
    EXPECT_EQ(dc(13, uint32_t(plain), 3, uint32_t(half), 9), 0u);
    dc(9, uint32_t(plain), 3, 7);
    EXPECT_EQ(cpu.d[0], 0x20000000u | uint32_t(half) << 12 | 4);
    // Outside the own table: nothing written, still success.
    EXPECT_EQ(dc(13, uint32_t(plain), 30, uint32_t(half), 0), 0u);
    EXPECT_EQ(dc(12, uint32_t(f), uint32_t(half), 5), 0u);
}

TEST_F(tables, status_codes_and_unknown_functions) {
    struct {
        uint32_t code, fn, result;
    } cases[] = {
        {0x56, 15, 0}, {0x56, 16, 0}, {0x56, 20, 0}, {0x56, 26, 0}, {0x56, 29, 0}, {0x56, 0xFFFF, 0},
        {0x52, 99, 0}, {0x59, 4, 0},  {0x59, 9, 208}, {0x57, 0, 208}, {0x00, 0, 208},
    };
    for (auto& c : cases) {
        cpu.d[2] = c.fn;
        EXPECT_EQ(video_setstat(c.code), c.result) << std::hex << c.code << " fn " << c.fn;
    }
    cpu.d[0] = 5;
    EXPECT_EQ(dc(19), 0u);
    EXPECT_EQ(cpu.d[0], 0u);
    // Get-status: only the pointer and one FCT word answer.
    int32_t f = make_fct(1, {0xC3000002});
    cpu.d[2] = 3;
    cpu.d[3] = uint32_t(f);
    cpu.d[4] = 0;
    EXPECT_EQ(ucm_getstat(0x56), 0u);
    EXPECT_EQ(cpu.d[0], 0xC3000002u);
    cpu.d[2] = 1;
    EXPECT_EQ(ucm_getstat(0x56), 208u);
    cpu.d[2] = 0;
    EXPECT_EQ(ucm_getstat(0x59), 0u);
    EXPECT_EQ(cpu.d[0], 0x8000u);
    cpu.d[2] = 1;
    EXPECT_EQ(ucm_getstat(0x59), 208u);
    cpu.d[2] = 0;
    EXPECT_EQ(ucm_getstat(0x52), 208u);
}

TEST_F(tables, trace_lines_name_the_driver_calls) {
    log_level = 2;
    testing::internal::CaptureStderr();
    dc(0, 1, 3, 0x1FF);
    dc(6, 0, 480, 0);
    dc(10, 1, 479, 2, 0xC0000005);
    dc(12, 1, 1, 5);
    dc(13, 1, 5, 1, 9);
    dc(14, 1, 0);
    dc(16, 0xFFFE);
    cpu.d[2] = 3;
    cpu.d[3] = 0x00100020;
    video_setstat(0x52);
    dc(25, 1, 2, 3, 4, 0xFFFF);
    std::string err = testing::internal::GetCapturedStderr();
    for (const char* line : {"DC_CrFCT plane 1 len 3 -> 1", "DC_CrLCT plane 0 lines 240 -> 1",
                             "DC_WrLI lct 1 line 479 col 2 ins c0000005", "DC_FLnk fct 1 -> lct 1 line 5",
                             "DC_LLnk lct 1 line 5 -> lct 1 line 9", "DC_Exec 1 0", "DC fn 10 (-2) ignored",
                             "GC fn 3 d3=00100020",
                             "DC function 19 not implemented (d3=1 d4=2 d5=3 d6=4 d7=-1)"})
        EXPECT_NE(err.find(line), std::string::npos) << line << "\n" << err;
}
