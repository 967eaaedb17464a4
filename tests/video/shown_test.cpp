// Fields nobody looks at: everything runs but the pixels, and the next shown field draws what
// it would have drawn anyway. A shown field keeps the lines whose registers and bytes are the
// ones the last shown field drew them from, and draws every other line afresh.
#include <functional>
#include <random>
#include <string>

#include "cdi/device_hooks.h"
#include "tests/video/video_fixture.h"

using namespace vt;

namespace {

constexpr uint32_t PIC_A = 0x300000, PIC_B = 0x340000, COPY_A = 0x380000, PAT = 0x200000;

bool shown = true;
int answer() { return shown; }
// The remap window each field publishes (the HD interpolation's part, stood in for).
vsr_remap_t remap;
void publish_remap() { vsr_remap = remap; }

std::vector<uint32_t> frame() { return {frame_buffer, frame_buffer + FRAME_WIDTH * FRAME_HEIGHT}; }

void random_bytes(uint32_t at, size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    for (size_t i = 0; i < n; i++) guest_wb(at + uint32_t(i), uint8_t(rng()));
}

void forget_every_line() {
    for (int y = 0; y < FRAME_HEIGHT; y++) video_forget_line(y);
}

struct shown_fields : video_test {
    void SetUp() override {
        video_test::SetUp();
        shown = true;
        remap = vsr_remap_t{};
        device_front.field_shown = answer;
        device_front.smooth_frame = publish_remap;
    }
};

}  // namespace

// Every coding and line form, over random bytes (run-length lines of every shape among
// them), at the end of guest memory too, and through the remap window.
TEST_F(shown_fields, skipping_a_line_moves_the_vsr_as_decoding_it_does) {
    random_bytes(PIC_A, 0x20000, 1);
    random_bytes(0xFFF000, 0x1000, 2);
    guest_wb(PIC_A + 0x10000, 0x80);  // a zero count: the rest of the line
    guest_wb(PIC_A + 0x10001, 0x00);
    struct {
        const char* what;
        int plane;
        uint32_t icm, ddr, vsr;
        bool remap, moves;
    } cases[] = {
        {"off", 0, 0x000, 0, PIC_A, false, false},
        {"CLUT8", 0, 0x001, 0, PIC_A, false, true},
        {"RGB555", 1, 0x100, 0, PIC_A, false, true},
        {"CLUT7", 1, 0x300, 0, PIC_A, false, true},
        {"CLUT77", 0, 0x400004, 0, PIC_A, false, true},
        {"DYUV", 0, 0x005, 0, PIC_A, false, true},
        {"CLUT4, 192 bytes", 1, 0xB00, 0, PIC_A, false, true},
        {"CLUT4, full width", 0, 0x00B, 0x100, PIC_A, false, true},
        {"a coding with no pixels", 0, 0x007, 0, PIC_A, false, false},
        {"RL7", 0, 0x003, 2, PIC_A, false, true},
        {"RL3", 1, 0xB00, 2, PIC_A, false, true},
        {"run-length over a zero count", 0, 0x003, 2, PIC_A + 0x10000, false, true},
        {"run-length under an off coding", 1, 0x000, 2, PIC_A, false, false},
        {"run-length under a coding with no pixels", 1, 0x200, 2, PIC_A, false, true},
        {"run-length across the end of memory", 0, 0x003, 2, 0xFFFE00, false, true},
        {"CLUT7 across the end of memory", 0, 0x003, 0, 0xFFFF00, false, true},
        {"CLUT8 through the remap window", 0, 0x001, 0, PIC_A, true, true},
        {"run-length beside the remap window", 0, 0x003, 2, PIC_A, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vsr_remap = c.remap ? vsr_remap_t{0x20000, COPY_A, PIC_A} : vsr_remap_t{};
        plane_registers& r = video_registers.plane[c.plane];
        video_registers.icm = c.icm;
        r.ddr = c.ddr;
        // Line after line: the run-length lines start wherever the last one ended.
        uint32_t decoded = c.vsr, skipped = c.vsr;
        for (int y = 0; y < 100; y++) {
            r.vsr = decoded;
            video_decode_line(c.plane);
            decoded = r.vsr;
            r.vsr = skipped;
            video_skip_line(c.plane);
            skipped = r.vsr;
            ASSERT_EQ(skipped, decoded) << "line " << y;
            EXPECT_EQ(plane_lines[c.plane].coding, c.plane ? (c.icm >> 8) & 15 : c.icm & 15);
        }
        EXPECT_EQ(decoded != c.vsr, c.moves);
    }
    vsr_remap = vsr_remap_t{};
}

// Plane A reads a run-length picture on from where the last field stopped (its VSR is never
// reloaded), plane B reloads its own; the LCT raises an interrupt on every line for the
// display signal, and the cursor blinks.
TEST_F(shown_fields, a_field_nobody_looks_at_runs_all_but_the_pixels) {
    struct outcome {
        std::vector<std::vector<uint32_t>> frames;
        std::vector<std::pair<uint32_t, uint32_t>> signals;
        uint32_t vsr_a, vsr_b, fields;
    };
    auto run = [&](auto shown_at) {
        video_init();
        signals.clear();
        random_bytes(PIC_A, 0x40000, 3);
        for (uint32_t i = 0; i < 384 * 240; i++) guest_wb(PIC_B + i, uint8_t((i % 384 + i / 384) & 0x7F));
        std::vector<uint32_t> fa = {0xC0000303, 0xC1000001, 0x78000002, 0xC4101010};
        for (int i = 0; i < 64; i++) fa.push_back(uint32_t(0x80 + i) << 24 | uint32_t(i * 0x030201 + 0x101010));
        int32_t a = make_fct(0, fa);
        int32_t b = make_fct(1, {0x40000000 | PIC_B, 0xC3000002});
        int32_t l = make_lct(240);
        for (int y = 0; y < 240; y++) wrli(l, y, 0, 0x60000000);
        EXPECT_EQ(dc(12, uint32_t(b), uint32_t(l), 0), 0u);
        EXPECT_EQ(dc(14, uint32_t(a), uint32_t(b)), 0u);
        video_registers.plane[0].vsr = PIC_A;
        cpu.d[3] = 7, cpu.d[4] = 300;
        cpu.d[2] = 17;
        EXPECT_EQ(video_setstat(0x56), 0u);
        for (int r = 0; r < 8; r++) guest_ww(PAT + 2 * r, 0xF0F0);
        EXPECT_EQ(gc(3, 0, xy(16, 8), 0, PAT), 0u);
        gc(0, xy(200, 100));
        gc(4, 0x80808080);
        gc(5, 0x0101);  // on for one twelve-field step, off for one
        gc(1);
        outcome o;
        for (int f = 1; f <= 30; f++) {
            shown = shown_at(f);
            std::vector<uint32_t> before = frame();
            video_field();
            if (shown) {
                o.frames.push_back(frame());
            } else {
                EXPECT_TRUE(frame() == before) << "field " << f << " drew";
            }
        }
        o.signals = signals;
        o.vsr_a = video_registers.plane[0].vsr;
        o.vsr_b = video_registers.plane[1].vsr;
        o.fields = display_field_count;
        return o;
    };
    auto sparse = [](int f) { return f == 5 || f == 13 || f == 14 || f == 27; };
    outcome every = run([](int) { return true; });
    outcome some = run(sparse);
    ASSERT_EQ(some.frames.size(), 4u);
    size_t k = 0;
    for (int f = 1; f <= 30; f++)
        if (sparse(f)) {
            EXPECT_TRUE(some.frames[k] == every.frames[size_t(f - 1)]) << "field " << f;
            k++;
        }
    EXPECT_TRUE(every.frames[12] != every.frames[26]);  // the picture and the cursor moved on
    EXPECT_EQ(some.signals, every.signals);
    EXPECT_EQ(some.signals.size(), 1u);
    EXPECT_EQ(some.vsr_a, every.vsr_a);
    EXPECT_EQ(some.vsr_b, every.vsr_b);
    EXPECT_EQ(some.fields, 30u);
}

// After one shown field, one thing changes; the next shown field must show what drawing
// every line afresh shows.
TEST_F(shown_fields, a_change_draws_its_lines_afresh) {
    int32_t a = 0, b = 0, l = 0;
    auto scene = [&](uint32_t icm) {
        video_init();
        remap = vsr_remap_t{};
        for (uint32_t i = 0; i < 384 * 240; i++) {
            uint32_t x = i % 384, y = i / 384;
            guest_wb(PIC_A + i, ((x / 16 + y / 8) & 3) == 0 ? 0 : uint8_t((x + y) & 0x7F));
            guest_wb(PIC_B + i, uint8_t(x * 7 + y));
        }
        // As a run-length line, line 0 is one run over the whole line.
        guest_wb(PIC_A, 0x85);
        guest_wb(PIC_A + 1, 0);
        std::memcpy(guest_ptr(COPY_A), guest_ptr(PIC_A), 384 * 240);
        std::vector<uint32_t> fa = {0xC0000000 | icm, 0xC1000801, 0x40000000 | PIC_A, 0xC4101010, 0xDB00003F,
                                    0x78000000};
        for (int i = 0; i < 64; i++) fa.push_back(uint32_t(0x80 + i) << 24 | uint32_t(i * 0x030405 + 0x101010));
        a = make_fct(0, fa);
        b = make_fct(1, {0x40000000 | PIC_B, 0xCB108080, 0xDC00003F});
        l = make_lct(240);
        wrli(l, 50, 0, 0xDC000020);
        EXPECT_EQ(dc(12, uint32_t(b), uint32_t(l), 0), 0u);
        EXPECT_EQ(dc(14, uint32_t(a), uint32_t(b)), 0u);
    };
    constexpr uint32_t CLUT7_OVER_DYUV = 0x000503, RGB555_UNDER_OFF = 0x000100;
    struct {
        const char* what;
        uint32_t icm;
        std::function<void()> change;
    } cases[] = {
        {"a byte of plane A's picture", CLUT7_OVER_DYUV, [] { guest_wb(PIC_A + 100 * 384 + 50, 0x33); }},
        {"a byte of plane B's picture", CLUT7_OVER_DYUV, [] { guest_wb(PIC_B + 7 * 384 + 300, 0x11); }},
        {"a CLUT entry", CLUT7_OVER_DYUV, [&] { dc(4, uint32_t(a), 7, 0x81EB1010); }},
        {"the key colour", CLUT7_OVER_DYUV, [&] { dc(4, uint32_t(a), 3, 0xC4131415); }},
        {"plane A's weight", CLUT7_OVER_DYUV, [&] { dc(4, uint32_t(a), 4, 0xDB000020); }},
        {"the coding", CLUT7_OVER_DYUV, [&] { dc(4, uint32_t(a), 0, 0xC0000501); }},
        {"the DDR: run-length lines", CLUT7_OVER_DYUV, [&] { dc(4, uint32_t(a), 5, 0x78000002); }},
        {"the DYUV start", CLUT7_OVER_DYUV, [&] { dc(4, uint32_t(b), 1, 0xCB408080); }},
        {"one LCT line's weight", CLUT7_OVER_DYUV, [&] { wrli(l, 50, 0, 0xDC000010); }},
        {"plane A's VSR", CLUT7_OVER_DYUV, [&] { dc(4, uint32_t(a), 2, 0x40000000 | (PIC_A + 384)); }},
        {"the remap window onto a changed copy", CLUT7_OVER_DYUV,
         [] {
             guest_wb(COPY_A + 120 * 384 + 9, 0x44);
             remap = {384 * 240, COPY_A, PIC_A};
         }},
        {"a register the tables do not load", CLUT7_OVER_DYUV, [] { video_registers.plane[0].mask = 0xFCFCFC; }},
        {"RGB555's high bytes from plane A's memory", RGB555_UNDER_OFF, [] { guest_wb(PIC_A + 10, 0x7F); }},
        {"the cursor hidden again", CLUT7_OVER_DYUV, [] { gc(2); }},
    };
    for (int r = 0; r < 8; r++) guest_ww(PAT + 2 * r, 0xFFFF);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scene(c.icm);
        if (std::string(c.what) == "the cursor hidden again") {
            gc(3, 0, xy(16, 8), 0, PAT);
            gc(0, xy(300, 200));
            gc(4, 0x80808080);
            gc(1);
        }
        video_field();
        std::vector<uint32_t> before = frame();
        c.change();
        video_field();
        std::vector<uint32_t> kept = frame();
        forget_every_line();
        video_field();
        EXPECT_TRUE(kept == frame());
        EXPECT_TRUE(kept != before) << "the change shows nowhere";
    }
}
