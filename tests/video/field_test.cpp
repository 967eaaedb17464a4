// Whole fields: executed FCTs, the LCT walk, display signals and the display-table log.
#include "tests/video/video_fixture.h"

using namespace vt;

namespace {

constexpr uint32_t PIC = 0x300000;
// Studio-range primaries and what they become in the frame.
constexpr uint32_t RED = 0xEB1010, GREEN = 0x10EB10, BLUE = 0x1010EB;
constexpr uint32_t RED_OUT = 0xFF0000, GREEN_OUT = 0x00FF00, BLUE_OUT = 0x0000FF;

uint32_t link(int32_t lct, int32_t line) { return 0x20000000u | uint32_t(lct) << 12 | uint32_t(line); }

// Plane A in CLUT7 over a picture of colour index 1, plane B off, A never transparent.
int32_t clut7_fct() {
    std::memset(guest_ptr(PIC), 1, 384 * 300);
    return make_fct(0, {0xC0000003, 0xC1000008, 0x40000000 | PIC, 0x80000000 | BLUE, 0x81000000 | BLUE});
}

}  // namespace

using field = video_test;

TEST_F(field, lct_walk_follows_links_line_by_line) {
    int32_t f = clut7_fct();
    int32_t l = make_lct(2), m = make_lct(2);
    wrli(l, 0, 0, 0x81000000 | RED);
    wrli(l, 1, 0, 0x81000000 | GREEN);
    wrli(l, 1, 7, link(m, 1));
    wrli(m, 1, 0, 0x81000000 | BLUE);
    wrli(m, 1, 3, link(l, 0));
    wrli(m, 1, 5, link(m, 0));  // the later link of a line wins
    wrli(m, 0, 0, 0x81000000 | RED);
    ASSERT_EQ(dc(12, uint32_t(f), uint32_t(l), 0), 0u);
    ASSERT_EQ(dc(14, uint32_t(f), 0), 0u);
    video_field();
    // L0 red, L1 green, M1 blue, M0 red, M1 blue, ...
    EXPECT_EQ(px(0, 0), RED_OUT);
    EXPECT_EQ(px(767, 1), GREEN_OUT);
    EXPECT_EQ(px(5, 2), BLUE_OUT);
    EXPECT_EQ(px(5, 3), RED_OUT);   // M line 0
    EXPECT_EQ(px(5, 4), BLUE_OUT);  // M line 1 again
    EXPECT_EQ(px(5, 5), RED_OUT);
    EXPECT_EQ(video_registers.plane[0].vsr, PIC + 240 * 384);
    EXPECT_EQ(display_field_count, 1u);
    EXPECT_EQ(video_field_count, 1u);
}

TEST_F(field, walk_past_the_table_or_to_an_unused_id_executes_nothing_more) {
    int32_t f = clut7_fct();
    int32_t l = make_lct(2);
    wrli(l, 0, 0, 0x81000000 | RED);
    wrli(l, 1, 0, 0x81000000 | GREEN);
    ASSERT_EQ(dc(12, uint32_t(f), uint32_t(l), 0), 0u);
    ASSERT_EQ(dc(14, uint32_t(f), 0), 0u);
    video_field();
    EXPECT_EQ(px(0, 0), RED_OUT);
    EXPECT_EQ(px(0, 1), GREEN_OUT);
    EXPECT_EQ(px(0, 239), GREEN_OUT);

    wrli(l, 0, 7, link(40, 0));  // an unused id: the walk stops, decoding goes on
    video_field();
    EXPECT_EQ(px(0, 0), RED_OUT);
    EXPECT_EQ(px(0, 1), RED_OUT);
    EXPECT_EQ(px(0, 239), RED_OUT);
    EXPECT_EQ(video_registers.plane[0].vsr, PIC + 240 * 384);
}

TEST_F(field, exec_ids_decide_between_decoding_and_black) {
    int32_t f = clut7_fct();
    ASSERT_EQ(dc(14, uint32_t(f), 0), 0u);
    video_field();
    EXPECT_EQ(px(100, 100), BLUE_OUT);
    // The FCT goes away but the id stays: registers of the last field keep decoding.
    ASSERT_EQ(dc(5, uint32_t(f)), 0u);
    video_field();
    EXPECT_EQ(px(100, 100), BLUE_OUT);
    EXPECT_EQ(video_registers.plane[0].vsr, PIC + 2 * 240 * 384);
    ASSERT_EQ(dc(14, 0, 0), 0u);
    video_field();
    EXPECT_EQ(px(100, 100), 0u);
    EXPECT_EQ(video_registers.plane[0].vsr, PIC + 2 * 240 * 384);
    // A negative id counts as none; a positive invalid one on plane B keeps decoding.
    ASSERT_EQ(dc(14, 0xFFFF, 9), 0u);
    video_field();
    EXPECT_EQ(px(100, 100), BLUE_OUT);
}

TEST_F(field, display_signal_counts_interrupts_across_fields) {
    // Two interrupts a field.
    int32_t f = make_fct(0, {0x60000000, 0x6F123456});
    ASSERT_EQ(dc(14, uint32_t(f), 0), 0u);
    os9_current_pid = 3;
    ASSERT_EQ(dc(17, 0xABCD0077, 3), 0u);  // the 4th interrupt from now
    video_field();
    EXPECT_TRUE(signals.empty());
    EXPECT_EQ(video_registers.interrupt_count, 2u);
    video_field();
    ASSERT_EQ(signals.size(), 1u);
    EXPECT_EQ(signals[0], std::make_pair(3u, 0x77u));
    video_field();
    EXPECT_EQ(signals.size(), 1u);  // sent once

    // Count 0 waits for the next field that has an interrupt.
    ASSERT_EQ(dc(14, 0, 0), 0u);
    ASSERT_EQ(dc(17, 0x78, 0), 0u);
    video_field();
    EXPECT_EQ(signals.size(), 1u);
    ASSERT_EQ(dc(14, uint32_t(f), 0), 0u);
    video_field();
    ASSERT_EQ(signals.size(), 2u);
    EXPECT_EQ(signals[1].second, 0x78u);

    // Released before it fires, or negative: never.
    ASSERT_EQ(dc(17, 0x79, 1), 0u);
    ASSERT_EQ(dc(18), 0u);
    video_field();
    ASSERT_EQ(dc(17, 0x7A, 0xFFFF), 0u);
    video_field();
    video_field();
    EXPECT_EQ(signals.size(), 2u);
    os9_current_pid = 1;
}

TEST_F(field, plane_b_cannot_reach_plane_a_registers) {
    video_register_file before = video_registers;
    for (uint32_t op : {0xC0u, 0xC1u, 0xC2u, 0xC4u, 0xC7u, 0xCAu, 0xD0u, 0xD7u, 0xD8u, 0xD9u, 0xDBu})
        video_exec_instruction(1, op << 24 | 0x00FF0F);
    for (uint32_t op : {0xC6u, 0xC9u, 0xCBu, 0xDAu, 0xDCu}) video_exec_instruction(0, op << 24 | 0x00FF0F);
    EXPECT_EQ(std::memcmp(&before, &video_registers, sizeof before), 0);

    video_exec_instruction(1, 0xC3000006);  // bank 2 for plane B only
    EXPECT_EQ(video_registers.plane[1].bank, 2u);
    EXPECT_EQ(video_registers.plane[0].bank, 0u);
    video_exec_instruction(1, 0x85123456);
    video_exec_instruction(0, 0xBF654321);
    EXPECT_EQ(video_registers.clut[2 * 64 + 5], 0x123456u);
    EXPECT_EQ(video_registers.clut[63], 0x654321u);

    struct {
        int plane;
        uint32_t word;
        const uint32_t* reg;
        uint32_t want;
    } sets[] = {
        {0, 0xC0ABCDEF, &video_registers.icm, 0xABCDEF},
        {0, 0xC1123456, &video_registers.tcr, 0x123456},
        {0, 0xC2000001, &video_registers.plane_order, 1},
        {0, 0xD8FFFFFF, &video_registers.backdrop, 0xF},
        {0, 0xD3F00064, &video_registers.region[3], 0xF00064},
        {0, 0xC4111111, &video_registers.plane[0].transparent, 0x111111},
        {1, 0xC6222222, &video_registers.plane[1].transparent, 0x222222},
        {0, 0xC7333333, &video_registers.plane[0].mask, 0x333333},
        {1, 0xC9444444, &video_registers.plane[1].mask, 0x444444},
        {0, 0xCA108080, &video_registers.plane[0].dyuv_start, 0x108080},
        {1, 0xCB208080, &video_registers.plane[1].dyuv_start, 0x208080},
        {0, 0xDBFFFFC5, &video_registers.plane[0].weight, 5},
        {1, 0xDC00007F, &video_registers.plane[1].weight, 63},
        {0, 0xD9800004, &video_registers.plane[0].mosaic_factor, 4},
        {0, 0xD9800004, &video_registers.plane[0].mosaic_enable, 1},
        {1, 0xDA000103, &video_registers.plane[1].mosaic_factor, 3},
        {1, 0xDA000103, &video_registers.plane[1].mosaic_enable, 0},
        {1, 0x4F654321, &video_registers.plane[1].vsr, 0x654321},
        {1, 0x4F654321, &video_registers.plane[1].vsr_loaded, 1},
        {0, 0x7A000302, &video_registers.plane[0].ddr, 0x302},
        {0, 0x77000302, &video_registers.plane[0].ddr, 0x302},  // 0x70-0x77 do nothing
    };
    for (auto& s : sets) {
        video_exec_instruction(s.plane, s.word);
        EXPECT_EQ(*s.reg, s.want) << std::hex << s.word;
    }
}

TEST_F(field, mixed_scene_matches_its_stored_checksum) {
    // Plane A: CLUT7 sprite sheet with a key colour; plane B: a DYUV gradient; a region
    // switch half way across; plane B's weight falls line by line through the LCT.
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 384; x++) {
            guest_wb(PIC + y * 384 + x, ((x / 16 + y / 8) & 3) == 0 ? 0 : (x + y) & 0x7F);
            guest_wb(0x340000 + y * 384 + x, uint8_t(x * 7 + y));
        }
    std::vector<uint32_t> fa = {0xC0000503, 0xC1000301, 0x40000000 | PIC, 0xC4101010, 0xC2000000,
                                0xD0980180, 0xD8000009};
    for (int i = 0; i < 64; i++) fa.push_back(uint32_t(0x80 + i) << 24 | uint32_t(i * 0x030405 + 0x101010));
    int32_t a = make_fct(0, fa);
    int32_t b = make_fct(1, {0x40000000 | 0x340000, 0xCB108080});
    int32_t l = make_lct(240);
    for (int y = 0; y < 240; y++) wrli(l, y, 0, 0xDC000000 | uint32_t(63 - y / 4));
    ASSERT_EQ(dc(12, uint32_t(b), uint32_t(l), 0), 0u);
    ASSERT_EQ(dc(14, uint32_t(a), uint32_t(b)), 0u);
    video_field();
    EXPECT_EQ(px(390, 0), 0x0000FFu);  // key colour over the region where B is transparent: backdrop
    uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < FRAME_WIDTH * FRAME_HEIGHT; i++) h = (h ^ frame_buffer[i]) * 1099511628211ull;
    EXPECT_EQ(h, 0xcb30d996478f9c3bull) << std::hex << h;
}

TEST_F(field, ramdump_field_logs_the_tables_and_line_registers) {
    std::memset(guest_ptr(PIC), 1, 384 * 240);
    int32_t f = make_fct(0, {0xC0000003, 0xC1000008, 0x40000000 | PIC, 0x78000000, 0x801010EB});
    int32_t l = make_lct(3);
    wrli(l, 0, 1, 0x81000000 | RED);
    wrli(l, 2, 0, 0x78000002);
    ASSERT_EQ(dc(12, uint32_t(f), uint32_t(l), 0), 0u);
    ASSERT_EQ(dc(14, uint32_t(f), 0), 0u);
    ramdump_first = 2;
    testing::internal::CaptureStderr();
    video_field();
    std::string first = testing::internal::GetCapturedStderr();
    EXPECT_EQ(first.find("FCT"), std::string::npos);
    testing::internal::CaptureStderr();
    video_field();
    std::string err = testing::internal::GetCapturedStderr();
    for (const char* line :
         {"FCT 1 (plane 0, 5) -> LCT 1 line 0: c0000003 c1000008 40300000 78000000 801010eb",
          "  LCT 1 line 0: 10000000 81eb1010 10000000 10000000 10000000 10000000 10000000 10000000",
          "  LCT 1 line 2: 78000002 10000000",
          "line   0: icm 000003 tcr 000008 order 0 ddrA 000000 ddrB 000000 vsrA 300000 vsrB 000000 bd 0 clut0 1010eb",
          "line   1: icm 000003 tcr 000008 order 0 ddrA 000000 ddrB 000000 vsrA 300180",
          "line   2: icm 000003 tcr 000008 order 0 ddrA 000002"})
        EXPECT_NE(err.find(line), std::string::npos) << line << "\n" << err;
    EXPECT_EQ(err.find("LCT 1 line 3"), std::string::npos);
    // The VSR moves every line, so every line is logged.
    EXPECT_NE(err.find("line 239:"), std::string::npos);
}

TEST_F(field, register_trace_line_only_when_something_changed) {
    int32_t f = clut7_fct();
    ASSERT_EQ(dc(14, uint32_t(f), 0), 0u);
    log_level = 2;
    testing::internal::CaptureStderr();
    video_field();
    video_field();
    std::string err = testing::internal::GetCapturedStderr();
    std::string line = "video: icm 000003 tcr 000008 order 0 backdrop 0 | A vsr 300000 ddr 000000 | B vsr 000000 "
                       "ddr 000000 | fct 0100";
    size_t at = err.find(line);
    ASSERT_NE(at, std::string::npos) << err;
    EXPECT_EQ(err.find(line, at + 1), std::string::npos) << err;
}
