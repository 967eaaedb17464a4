// One-line fixtures per coding method and transparency code, checked pixel by pixel.
#include <functional>

#include "tests/video/video_fixture.h"

using namespace vt;

namespace {

constexpr uint32_t LA = 0x300000, LB = 0x310000;

void bytes_at(uint32_t addr, std::initializer_list<uint8_t> b) {
    for (uint8_t v : b) guest_wb(addr++, v);
}

// Sets the coding methods (plane A bits 0-3, plane B bits 8-11 and the flag bits).
void icm(uint32_t v) { video_registers.icm = v; }

uint32_t pix(int plane, int x) { return plane_lines[plane].pixel[x]; }

void clut_ramp() {
    for (int i = 0; i < 256; i++) video_registers.clut[i] = 0x010101u * uint32_t(i);
}

// Decodes and mixes one line (line 0 of the frame).
void mix_line() {
    video_decode_line(0);
    video_decode_line(1);
    video_mix_line(0);
}

}  // namespace

using line = video_test;

TEST_F(line, clut_codings_double_every_source_pixel) {
    clut_ramp();
    struct {
        int plane;
        uint32_t icm, ddr;
        std::vector<uint8_t> src;
        std::vector<uint32_t> want;  // output pixels from 0
        uint32_t advance;
    } cases[] = {
        {0, 0x000001, 0, {0x05, 0x85}, {0x050505, 0x050505, 0x858585, 0x858585}, 384},            // CLUT8
        {0, 0x000003, 0, {0x85, 0x05}, {0x050505, 0x050505, 0x050505, 0x050505}, 384},            // CLUT7 on A
        {1, 0x000300, 0, {0x85, 0x05}, {0x858585, 0x858585, 0x858585, 0x858585}, 384},            // CLUT7 on B: +128
        {0, 0x000004, 0, {0x85}, {0x050505, 0x050505}, 384},                                     // CLUT77
        {1, 0x400400, 0, {0x05}, {0x858585, 0x858585}, 384},                                     // CLUT77 upper half
        {0, 0x000B00 | 0xB, 0, {0x3C}, {0x030303, 0x030303, 0x0C0C0C, 0x0C0C0C}, 192},           // CLUT4
        {1, 0x000B00, 0, {0x3C}, {0x838383, 0x838383, 0x8C8C8C, 0x8C8C8C}, 192},                 // CLUT4 on B
        {0, 0x00000B, 0x100, {0x3C, 0x21}, {0x030303, 0x0C0C0C, 0x020202, 0x010101}, 384},       // CLUT4 full width
        {0, 0x000002, 0, {0x3C}, {0, 0, 0, 0}, 0},                                               // no such coding
        {1, 0x000F00, 0, {0x3C}, {0, 0, 0, 0}, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "plane " << c.plane << " icm " << std::hex << c.icm);
        uint32_t at = c.plane ? LB : LA;
        for (size_t i = 0; i < c.src.size(); i++) guest_wb(at + uint32_t(i), c.src[i]);
        plane_registers& r = video_registers.plane[c.plane];
        r.vsr = at;
        r.ddr = c.ddr;
        icm(c.icm);
        std::fill(std::begin(plane_lines[c.plane].pixel), std::end(plane_lines[c.plane].pixel), 0xDEAD);
        video_decode_line(c.plane);
        for (size_t x = 0; x < c.want.size(); x++) EXPECT_EQ(pix(c.plane, int(x)), c.want[x]) << "x " << x;
        EXPECT_EQ(r.vsr, at + c.advance);
        EXPECT_EQ(plane_lines[c.plane].coding, c.plane ? (c.icm >> 8) & 15 : c.icm & 15);
    }
}

TEST_F(line, an_off_plane_keeps_its_pixels_and_its_vsr) {
    clut_ramp();
    video_registers.plane[0].vsr = LA;
    guest_wb(LA, 7);
    icm(1);
    video_decode_line(0);
    icm(0);
    video_registers.plane[0].vsr = LA + 10;
    video_decode_line(0);
    EXPECT_EQ(pix(0, 0), 0x070707u);
    EXPECT_EQ(video_registers.plane[0].vsr, LA + 10);
    EXPECT_EQ(plane_lines[0].coding, 0u);
}

TEST_F(line, rgb555_takes_high_bytes_from_plane_a_memory) {
    // Plane A in CLUT8 at LA, plane B RGB555 low bytes at LB.
    bytes_at(LA, {0x7C, 0x83, 0x00});
    bytes_at(LB, {0x00, 0xE0, 0x1F});
    video_registers.plane[0].vsr = LA;
    video_registers.plane[1].vsr = LB;
    icm(0x000101);
    video_decode_line(0);
    video_decode_line(1);
    const plane_line& b = plane_lines[1];
    EXPECT_EQ(b.pixel[0], 0xF80000u);
    EXPECT_EQ(b.pixel[1], 0xF80000u);
    EXPECT_EQ(b.pixel[2], 0x00F800u);  // hi 0x83 lo 0xE0: green 0x1F, bit 7 set
    EXPECT_EQ(b.transparency[2], 1);
    EXPECT_EQ(b.transparency[3], 1);
    EXPECT_EQ(b.transparency[0], 0);
    EXPECT_EQ(b.pixel[4], 0x0000F8u);
    // Only plane B's address moved for the RGB555 part; plane A moved for its own CLUT8.
    EXPECT_EQ(video_registers.plane[1].vsr, LB + 384);
    EXPECT_EQ(video_registers.plane[0].vsr, LA + 384);

    // Plane A off: its VSR does not move and is read again.
    icm(0x000100);
    video_registers.plane[0].vsr = LA;
    video_registers.plane[1].vsr = LB;
    video_decode_line(0);
    video_decode_line(1);
    EXPECT_EQ(plane_lines[1].pixel[0], 0xF80000u);
    EXPECT_EQ(video_registers.plane[0].vsr, LA);
}

TEST_F(line, run_length_lines) {
    clut_ramp();
    struct {
        uint32_t icm;
        std::vector<uint8_t> src;
        int filled_pairs;                   // pairs with the run colour
        uint32_t c0, c1;                    // the pair colours
        uint32_t advance;
    } cases[] = {
        {0x03, {0x85, 0x00}, 384, 0x050505, 0x050505, 2},          // rest of the line
        {0x03, {0x85, 0x03, 0x80, 0x00}, 3, 0x050505, 0x050505, 4},  // three pairs, then colour 0
        {0x03, {0x05, 0x80, 0x00}, 1, 0x050505, 0x050505, 3},      // one pair
        {0x0B, {0xB5, 0x02, 0x80, 0x00}, 2, 0x030303, 0x050505, 4},  // RL3: two colours a pair
        {0x300, {0x85, 0x00}, 384, 0x858585, 0x858585, 2},         // CLUT7 on plane B: upper half
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "icm " << std::hex << c.icm);
        int plane = c.icm >= 0x100;
        uint32_t at = plane ? LB : LA;
        for (size_t i = 0; i < c.src.size(); i++) guest_wb(at + uint32_t(i), c.src[i]);
        plane_registers& r = video_registers.plane[plane];
        r.vsr = at;
        r.ddr = 2;
        icm(c.icm);
        video_decode_line(plane);
        for (int p = 0; p < 384; p++) {
            bool in = p < c.filled_pairs;
            ASSERT_EQ(pix(plane, 2 * p), in ? c.c0 : 0u) << p;
            ASSERT_EQ(pix(plane, 2 * p + 1), in ? c.c1 : 0u) << p;
        }
        EXPECT_EQ(r.vsr, at + c.advance);
        for (size_t i = 0; i < c.src.size(); i++) guest_wb(at + uint32_t(i), 0);
    }
    // Plane B RL3 does use the upper CLUT half.
    bytes_at(LB, {0x85, 0x00});
    video_registers.plane[1].vsr = LB;
    icm(0xB00);
    video_decode_line(1);
    EXPECT_EQ(pix(1, 0), 0x808080u);
    EXPECT_EQ(pix(1, 1), 0x858585u);
}

TEST_F(line, dyuv_lines) {
    struct {
        uint32_t start;
        std::vector<uint8_t> src;
        std::vector<uint32_t> want;
    } cases[] = {
        {0x108080, {0x00, 0x00}, {0x101010, 0x101010, 0x101010, 0x101010}},
        // U and V step by 1 (delta 1); Y by 4, then by 9; the first pixel pair takes the mean U and V.
        {0x808080, {0x12, 0x13}, {yuv_to_rgb(0x84, 0x80, 0x80), yuv_to_rgb(0x84, 0x80, 0x80),
                                  yuv_to_rgb(0x8D, 0x81, 0x81), yuv_to_rgb(0x8D, 0x81, 0x81)}},
        // Deltas wrap modulo 256: Y 0xFF + 1 = 0.
        {0xFF8080, {0x01, 0x00}, {yuv_to_rgb(0, 0x80, 0x80), yuv_to_rgb(0, 0x80, 0x80)}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.start);
        for (size_t i = 0; i < c.src.size(); i++) guest_wb(LB + uint32_t(i), c.src[i]);
        video_registers.plane[1].vsr = LB;
        video_registers.plane[1].dyuv_start = c.start;
        icm(0x500);
        video_decode_line(1);
        for (size_t x = 0; x < c.want.size(); x++) EXPECT_EQ(pix(1, int(x)), c.want[x]) << x;
        EXPECT_EQ(video_registers.plane[1].vsr, LB + 384);
    }
    // The second pair of source bytes continues from the first pair's Y, U and V.
    bytes_at(LB, {0x11, 0x11, 0x01, 0x00});
    video_registers.plane[1].vsr = LB;
    video_registers.plane[1].dyuv_start = 0x108080;
    video_decode_line(1);
    EXPECT_EQ(pix(1, 4), yuv_to_rgb(0x13, 0x81, 0x81));
    EXPECT_EQ(pix(1, 6), yuv_to_rgb(0x13, 0x81, 0x81));
}

TEST_F(line, dyuv_black_through_the_mixer) {
    video_registers.plane[1].vsr = LB;
    video_registers.plane[1].dyuv_start = 0x108080;
    icm(0x500);
    video_registers.tcr = 0x0808;
    mix_line();
    EXPECT_EQ(px(0, 0), 0u);
    EXPECT_EQ(px(767, 0), 0u);
    // Both planes off: the backdrop; level 126 becomes 128.
    icm(0);
    video_registers.backdrop = 0x7;
    mix_line();
    EXPECT_EQ(px(5, 0), 0x808080u);
}

TEST_F(line, yuv_conversion) {
    EXPECT_EQ(yuv_to_rgb(235, 128, 128), 0xEBEBEBu);
    EXPECT_EQ(yuv_to_rgb(0, 255, 0), 0x002EDCu);
    EXPECT_EQ(yuv_to_rgb(16, 128, 128), 0x101010u);
    EXPECT_EQ(yuv_to_rgb(255, 0, 255), 0xFFD122u);  // R 429 clamped; G 209 from the unclamped R
}

TEST_F(line, remap_window_moves_plane_a_reads_only) {
    clut_ramp();
    bytes_at(LA, {1});
    bytes_at(0xF80000, {2});
    bytes_at(LB, {3});
    bytes_at(0xF90000, {4});
    vsr_remap = {0x100, 0xF80000, LA};
    video_registers.plane[0].vsr = LA;
    icm(1);
    video_decode_line(0);
    EXPECT_EQ(pix(0, 0), 0x020202u);
    EXPECT_EQ(video_registers.plane[0].vsr, LA + 384);  // in unremapped addresses
    // The test is made at the start of the line: LA + 384 is outside the window.
    video_decode_line(0);
    EXPECT_EQ(pix(0, 0), 0u);
    // A run-length plane reads the game's memory.
    video_registers.plane[0].vsr = LA;
    video_registers.plane[0].ddr = 2;
    video_decode_line(0);
    EXPECT_EQ(pix(0, 0), 0x010101u);
    // Plane B never remaps.
    vsr_remap = {0x100, 0xF90000, LB};
    video_registers.plane[1].vsr = LB;
    icm(0x300);
    video_decode_line(1);
    EXPECT_EQ(pix(1, 0), 0x838383u);
}

namespace {

// Plane B in RGB555 over plane A off: four kinds of pixel, by key and transparency bit.
// Output: B's red when shown, black for the key colour when shown, the backdrop (0x008080)
// when transparent.
void four_kinds_line() {
    // pairs 0..3: (key, bit) = (1,0), (1,1), (0,0), (0,1)
    bytes_at(LA, {0x00, 0x80, 0x7C, 0xFC});
    bytes_at(LB, {0x00, 0x00, 0x00, 0x00});
    video_registers.plane[0].vsr = LA;
    video_registers.plane[1].vsr = LB;
    video_registers.plane[1].transparent = 0;
    video_registers.plane[1].mask = 0;
    video_registers.backdrop = 0x3;
    icm(0x100);
}

}  // namespace

TEST_F(line, transparency_codes) {
    // Transparent when, by code: key k, bit b, flags f0 f1.
    std::function<bool(bool, bool, bool, bool)> rule[16] = {
        [](bool, bool, bool, bool) { return true; },
        [](bool k, bool, bool, bool) { return k; },
        [](bool, bool b, bool, bool) { return b; },
        [](bool, bool, bool f0, bool) { return f0; },
        [](bool, bool, bool, bool f1) { return f1; },
        [](bool k, bool, bool f0, bool) { return f0 || k; },
        [](bool k, bool, bool, bool f1) { return f1 || k; },
        [](bool, bool, bool, bool) { return false; },
        [](bool, bool, bool, bool) { return false; },
        [](bool k, bool, bool, bool) { return !k; },
        [](bool, bool b, bool, bool) { return !b; },
        [](bool, bool, bool f0, bool) { return !f0; },
        [](bool, bool, bool, bool f1) { return !f1; },
        [](bool k, bool, bool f0, bool) { return !f0 || !k; },
        [](bool k, bool, bool, bool f1) { return !f1 || !k; },
        [](bool, bool, bool, bool) { return false; },
    };
    four_kinds_line();
    for (uint32_t code = 0; code < 16; code++) {
        for (int flags = 0; flags < 4; flags++) {
            bool f0 = flags & 1, f1 = flags & 2;
            // Region entries at x 0: op 8 | flag, bit 16 picks F1.
            video_registers.region[0] = (f0 ? 0x900000u : 0x800000u);
            video_registers.region[1] = (f1 ? 0x910000u : 0x810000u);
            video_registers.region[2] = 0;
            video_registers.tcr = code << 8;
            video_registers.plane[1].vsr = LB;
            mix_line();
            for (int kind = 0; kind < 4; kind++) {
                bool key = kind < 2, bit = kind & 1;
                uint32_t shown = key ? 0x000000 : 0xFF0000;
                uint32_t want = rule[code](key, bit, f0, f1) ? 0x008080u : shown;
                EXPECT_EQ(px(2 * kind, 0), want) << "code " << code << " f0 " << f0 << " f1 " << f1 << " key " << key
                                                  << " bit " << bit;
            }
        }
    }
}

TEST_F(line, key_compares_under_the_mask_and_ignores_the_low_two_bits) {
    four_kinds_line();
    video_registers.tcr = 1 << 8;
    // Key colour 0xF80300: differs from 0xF80000 only in the two low bits of green.
    video_registers.plane[1].transparent = 0xF80300;
    mix_line();
    EXPECT_EQ(px(4, 0), 0x008080u);
    EXPECT_EQ(px(0, 0), 0x000000u);
    // Masking red off makes 0x000000 match a key of 0xF80000 too.
    video_registers.plane[1].transparent = 0xF80000;
    video_registers.plane[1].mask = 0xFF0000;
    video_registers.plane[1].vsr = LB;
    mix_line();
    EXPECT_EQ(px(0, 0), 0x008080u);
    EXPECT_EQ(px(4, 0), 0x008080u);
}

TEST_F(line, an_off_plane_is_transparent_even_with_code_8) {
    video_registers.tcr = 0x0808;
    video_registers.backdrop = 0xF;
    icm(0);
    mix_line();
    EXPECT_EQ(px(0, 0), 0xFFFFFFu);
    video_registers.backdrop = 0;
    mix_line();
    EXPECT_EQ(px(0, 0), 0u);
}

namespace {

// Plane A and plane B in CLUT7, one colour each, never transparent unless told.
void two_colours(uint32_t a, uint32_t b) {
    video_registers.clut[1] = a;
    video_registers.clut[128 + 2] = b;
    for (int i = 0; i < 384; i++) {
        guest_wb(LA + uint32_t(i), 1);
        guest_wb(LB + uint32_t(i), 2);
    }
    video_registers.plane[0].vsr = LA;
    video_registers.plane[1].vsr = LB;
    icm(0x303);
}

}  // namespace

TEST_F(line, mixing_weights_and_plane_order) {
    struct {
        uint32_t tcr, order, wa, wb, a, b, want;
    } cases[] = {
        {0x0808, 0, 63, 63, 0x808080, 0x404040, 0xBABABA},  // A + B - 16 = 176 -> 186
        {0x0808, 0, 63, 63, 0xEBEBEB, 0xEBEBEB, 0xFFFFFF},  // clamped
        {0x0808, 0, 63, 63, 0x101010, 0x101010, 0x000000},
        {0x0800, 0, 63, 63, 0x808080, 0x404040, 0x373737},  // A transparent: B alone
        {0x0808, 0, 32, 0, 0xEB8010, 0x404040, 0x814100},   // A weighted, B at weight 0 adds nothing
        {0x800808, 0, 63, 63, 0x808080, 0x404040, 0x828282},  // overlay, A in front
        {0x800808, 1, 63, 63, 0x808080, 0x404040, 0x373737},  // overlay, B in front
        {0x800800, 1, 63, 63, 0x808080, 0x404040, 0x373737},
        {0x800008, 1, 63, 63, 0x808080, 0x404040, 0x828282},  // B transparent: A behind shows
        {0x800000, 1, 63, 63, 0x808080, 0x404040, 0x000000},  // both: backdrop 0
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "tcr " << c.tcr << " order " << c.order << " a " << c.a
                                        << " b " << c.b);
        two_colours(c.a, c.b);
        video_registers.tcr = c.tcr;
        video_registers.plane_order = c.order;
        video_registers.plane[0].weight = c.wa;
        video_registers.plane[1].weight = c.wb;
        mix_line();
        EXPECT_EQ(px(0, 0), c.want);
        EXPECT_EQ(px(767, 0), c.want);
    }
}

TEST_F(line, region_control_flags_and_weights) {
    constexpr uint32_t A_OUT = 0x828282, BACK = 0x000000;  // A alone (0x808080), backdrop 0
    struct {
        const char* what;
        uint32_t icm_flags, tcr;
        std::vector<uint32_t> entries;  // region entries 0..
        std::vector<std::pair<int, uint32_t>> want;
    } cases[] = {
        {"F0 from pixel 100", 0, 0x03, {0x00900064, 0, 0x00800000},
         {{0, A_OUT}, {99, A_OUT}, {100, BACK}, {767, BACK}}},
        {"an odd X splits a pixel pair", 0, 0x03, {0x00900065}, {{100, A_OUT}, {101, BACK}}},
        {"a list waits in order", 0, 0x03, {0x008000C8, 0x00900032},
         {{50, A_OUT}, {199, A_OUT}, {200, BACK}}},
        {"bit 16 picks F1 in one-list mode", 0, 0x04, {0x0091012C}, {{299, A_OUT}, {300, BACK}}},
        {"X beyond the line never applies", 0, 0x03, {0x009003FF}, {{767, A_OUT}}},
        {"two lists: the second sets F1", 1u << 19, 0x04, {0, 0, 0, 0, 0x0090012C},
         {{299, A_OUT}, {300, BACK}}},
        {"two lists: list 0 ends, list 1 goes on", 1u << 19, 0x03, {0, 0x00900000, 0, 0, 0x00900000},
         {{0, A_OUT}, {767, A_OUT}}},
        {"weight A to 0 from 400", 0, 0x08, {0x00400190}, {{399, A_OUT}, {400, BACK}}},
        {"weight B does not touch A", 0, 0x08, {0x00600190}, {{400, A_OUT}}},
        {"flag and weight in one entry", 0, 0x03, {0x00900000, 0x00C0FC0A}, {{9, BACK}, {10, A_OUT}}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        two_colours(0x808080, 0);
        icm(0x000003 | c.icm_flags);
        video_registers.tcr = c.tcr;
        video_registers.backdrop = 0;
        for (uint32_t& e : video_registers.region) e = 0;
        for (size_t i = 0; i < c.entries.size(); i++) video_registers.region[i] = c.entries[i];
        mix_line();
        for (auto& [x, want] : c.want) EXPECT_EQ(px(x, 0), want) << "x " << x;
    }
}

TEST_F(line, mosaic_holds_every_factor_pair) {
    for (int i = 0; i < 256; i++) video_registers.clut[i] = 0x101010 + uint32_t(i);
    for (int i = 0; i < 384; i++) guest_wb(LA + uint32_t(i), uint8_t(i));
    video_registers.plane[0].vsr = LA;
    icm(1);
    video_registers.tcr = 0x0008;
    video_registers.plane[0].mosaic_enable = 1;
    video_registers.plane[0].mosaic_factor = 3;
    mix_line();
    // Source pixel 3k is held for six output pixels: output 6k..6k+5.
    for (int x : {0, 5, 6, 11, 12, 767}) {
        uint32_t src = uint32_t(x / 6 * 3) & 0xFF;
        uint32_t c = (src * 255) / 219;  // the blue component after conversion
        EXPECT_EQ(px(x, 0) & 0xFF, c) << x;
    }
    // Factor 1, or mosaic off: every pixel its own.
    for (auto [enable, factor] : {std::pair{1u, 1u}, std::pair{0u, 3u}}) {
        video_registers.plane[0].mosaic_enable = enable;
        video_registers.plane[0].mosaic_factor = factor;
        video_registers.plane[0].vsr = LA;
        mix_line();
        EXPECT_EQ(px(5, 0) & 0xFF, 2u * 255 / 219);
    }
}

namespace {
int clamp255(int c) { return c < 0 ? 0 : c > 255 ? 255 : c; }
int weighted(int c, int w) { return (c - 16) * w / 63 + 16; }
int full_range(int c) { return clamp255((clamp255(c) - 16) * 255 / 219); }
}  // namespace

TEST_F(line, weighting_and_range_conversion_for_every_value) {
    for (int i = 0; i < 256; i++) video_registers.clut[i] = 0x010101u * uint32_t(i);
    for (int i = 0; i < 384; i++) guest_wb(LA + uint32_t(i), uint8_t(i));
    icm(0x000501);  // A CLUT8, B DYUV of one flat grey
    for (int w = 0; w < 64; w++) {
        for (int grey : {-1, 0, 16, 128, 255}) {  // -1: plane B transparent
            video_registers.plane[0].weight = video_registers.plane[1].weight = uint32_t(w);
            video_registers.plane[0].vsr = LA;
            video_registers.plane[1].vsr = LB;
            video_registers.plane[1].dyuv_start = uint32_t(grey < 0 ? 0 : grey) << 16 | 0x8080;
            video_registers.tcr = grey < 0 ? 0x0008 : 0x0808;
            mix_line();
            for (int c = 0; c < 256; c++) {
                int sum = weighted(c, w) + (grey < 0 ? 16 : weighted(grey, w)) - 16;
                uint32_t want = 0x010101u * uint32_t(full_range(sum));
                ASSERT_EQ(px(2 * c, 0), want) << "c " << c << " w " << w << " grey " << grey;
            }
        }
    }
}

TEST_F(line, yuv_conversion_matches_the_arithmetic) {
    for (int y = 0; y < 256; y += 3)
        for (int u = 0; u < 256; u += 5)
            for (int v = 0; v < 256; v += 7) {
                int b = y + (u - 128) * 1733 / 1000;
                int r = y + (v - 128) * 1371 / 1000;
                int g = (1000 * y - 299 * r - 114 * b) / 587;
                uint32_t want = uint32_t(clamp255(r)) << 16 | uint32_t(clamp255(g)) << 8 | uint32_t(clamp255(b));
                ASSERT_EQ(yuv_to_rgb(y, u, v), want) << y << " " << u << " " << v;
            }
    EXPECT_EQ(yuv_to_rgb(255, 255, 255), 0xFF7BFFu);  // G 123 from the unclamped R and B
}

TEST_F(line, full_width_clut4_splits_pairs_at_any_stretch) {
    for (int i = 0; i < 16; i++) video_registers.clut[i] = 0x101010 + 0x0D0D0Du * uint32_t(i);  // 16..211
    for (int i = 0; i < 384; i++) guest_wb(LA + uint32_t(i), 0x5A);
    video_registers.plane[0].vsr = LA;
    video_registers.plane[0].ddr = 0x100;
    icm(0x00000B);
    video_registers.tcr = 0x03;  // transparent where F0 = 1
    video_registers.region[0] = 0x00900065;  // F0 := 1 from pixel 101
    mix_line();
    uint32_t five = 0x010101u * uint32_t(full_range(16 + 5 * 13)), ten = 0x010101u * uint32_t(full_range(16 + 10 * 13));
    EXPECT_EQ(px(0, 0), five);
    EXPECT_EQ(px(1, 0), ten);
    EXPECT_EQ(px(99, 0), ten);
    EXPECT_EQ(px(100, 0), five);
    EXPECT_EQ(px(101, 0), 0u);
    EXPECT_EQ(px(767, 0), 0u);
}
