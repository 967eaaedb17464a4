// The display routines on the real kernel and video device: the video set-up, the video
// memory, a palette, a picture drawn with a block copy and a digit sprite into the first
// display buffer; plane A's line table shows it in CLUT7, and the fades bring the drawn
// pixels up to the palette's colours and back to black in the rendered frames.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "cdi/video.h"
#include "os9/kernel.h"
#include "os9/os9.h"
#include "recompiled/game/display/display.h"
#include "runtime/folders.h"
#include "runtime/options.h"
#include "tests/game/game_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using gametest::answer;
using gametest::lib_call;
using gametest::w;
namespace lib = game::lib;
constexpr uint32_t C = gametest::CONTEXT;

constexpr uint32_t INIT_VIDEO = 0x113c58, INIT_VIDMEM = 0x113dc4, SET_UP_CLUT = 0x113ffc, FADE = 0x1040b8,
                   UNFADE = 0x1042f2, VBLANKWAIT = 0x1045ea, DM = 0x11423e, DIGIT_5 = 0x114662 + 5 * 156,
                   DC_WRLI = 0x11767c;
constexpr uint32_t PALETTE = 0x310000, BLOCK = 0x320000;
constexpr uint32_t KEY = 0x808080, RED = 0xEB1010, BLUE = 0x1010EB;
constexpr uint32_t RED_OUT = 0xFF0000, BLUE_OUT = 0x0000FF;

// The picture: a 32 x 31 block of colour 1 at (64, 40), a digit of colour 2 at (200, 100).
constexpr int BLOCK_X = 64, BLOCK_Y = 40, DIGIT_X = 200, DIGIT_Y = 100;
uint32_t frame_at(int x, int y) { return frame_buffer[size_t(y) * FRAME_WIDTH + 2 * size_t(x)]; }

// What each field showed, sampled when vBlankWait runs its deferred calls (just before it
// waits for the next field).
std::vector<uint32_t> block_seen, digit_seen, weight_seen;

// The digit's code: seven rows of ten cells of colour 2.
void encode_digit() {
    uint32_t at = DIGIT_5;
    auto word = [&](uint16_t v) { guest_ww(at, v), at += 2; };
    word(0x2F09), word(0x2240);
    for (int row = 0; row < 7; row++) {
        if (row) word(0xD2FC), word(384 - 10);  // adda.w #374,a1
        word(0x22FC), word(0x0202), word(0x0202);
        word(0x22FC), word(0x0202), word(0x0202);
        word(0x32FC), word(0x0202);
    }
    word(0x225F), word(0x4E75);
}

void start_machine(const std::string& saves) {
    gametest::prepare();
    // The library's own routines run, but for the CSD lookups, free, exit and the deferred
    // calls.
    w().pass = {lib::open,     lib::srqcmem,  lib::ev_link,  lib::ev_wait, lib::ev_unlink, lib::dc_crfct,
                lib::dc_crlct, lib::dc_rdfi,  lib::dc_intl,  lib::dc_setcmp, lib::dc_flnk, lib::dc_llnk,
                lib::dc_wrfi,  lib::dc_exec,  lib::dc_wrfct, lib::pt_pos,  lib::pt_org,   lib::gc_hide};
    uint32_t name = gametest::heap_text("/vid"), params = gametest::heap_text("");
    w().answers[lib::csd_devname] = [name](const lib_call&) { return answer{name}; };
    w().answers[lib::csd_devparam] = [params](const lib_call&) { return answer{params}; };
    w().answers[lib::free] = [](const lib_call&) { return answer{0}; };
    w().answers[lib::exit] = [](const lib_call&) { return answer{0, true}; };
    w().answers[lib::ds_dispatch_execute] = [](const lib_call&) {
        block_seen.push_back(frame_at(BLOCK_X + 3, BLOCK_Y + 3));
        digit_seen.push_back(frame_at(DIGIT_X + 4, DIGIT_Y + 2));
        weight_seen.push_back(video_registers.plane[0].weight);
        return answer{0};
    };
    bztest::poke_string(0x114142, "NT");
    bztest::poke_string(0x114145, "NT");
    bztest::poke_string(0x114148, "PAL");
    bztest::poke_string(0x11414c, "PAL");
    bztest::poke_string(0x10462a, "line_event");
    encode_digit();
    headless = 1;
    bztest::draw_every_field();
    std::snprintf(saves_dir, sizeof saves_dir, "%s", saves.c_str());
    video_init();
    os9_init();
    // The fixture's record, statics and stack lie below 0x400000: the pool starts above.
    os9_free_list = {{0x400000, POOL_END - 0x400000}};
    cpu.counter = 0;
    os9_init_timers();
    block_seen.clear();
    digit_seen.clear();
    weight_seen.clear();
}

// The ICF of the field shown when each wait begins: a write after one wait is run by the
// field that the next wait waits for, so the first two waits see the start value.
std::vector<uint32_t> weights(bool out) {
    std::vector<uint32_t> v(2, out ? 63u : 0u);
    if (out)
        for (int x = 63; x >= 6; x -= 3) v.push_back(uint32_t(x));
    else
        for (int x = 0; x <= 58; x += 2) v.push_back(uint32_t(x));
    return v;
}

TEST(DisplayScenario, TheFadesBringADrawnPictureUpToItsPaletteAndBackToBlack) {
    bztest::temp_dir dir;
    gametest::both_ways([&] { start_machine(dir.path); }, [](std::vector<uint64_t>& seen) {
        ASSERT_NE(bztest::call_c(INIT_VIDEO), 0xffffffffu);
        uint32_t path = guest_rl(C + 0);
        EXPECT_EQ(exec_id[0], int32_t(guest_rl(C + 90)));
        EXPECT_EQ(exec_id[1], int32_t(guest_rl(C + 94)));
        bztest::call_c(INIT_VIDMEM);
        uint32_t shown = guest_rl(C + 108);
        ASSERT_GE(shown, 0x400000u);
        for (uint32_t i = 0; i < 384 * 280; i++) guest_wb(shown + i, 0);
        // The palette: entry 0 the transparent colour, 1 red, 2 blue.
        for (uint32_t i = 0; i < 128; i++) {
            uint32_t c = i == 0 ? KEY : i == 1 ? RED : i == 2 ? BLUE : 0x101010 * (i % 16);
            guest_wb(PALETTE + 3 * i, c >> 16), guest_wb(PALETTE + 3 * i + 1, c >> 8), guest_wb(PALETTE + 3 * i + 2, c);
        }
        EXPECT_EQ(bztest::call_c(SET_UP_CLUT, {path, guest_rl(C + 90), PALETTE}), 0u);
        for (uint32_t i = 0; i < 384 * 31; i++) guest_wb(BLOCK + i, 1);
        bztest::call_c(DM, {BLOCK_X, BLOCK_Y, shown, 0, 0, BLOCK});
        bztest::call_c(DIGIT_5, {shown + 384 * DIGIT_Y + DIGIT_X});
        // Plane A's line table: its start address and CLUT7 on, from the first line.
        uint32_t lct = guest_rl(C + 98);
        EXPECT_EQ(bztest::call_c(DC_WRLI, {path, lct, 0, 0, 0x40000000 | shown}), 0u);
        EXPECT_EQ(bztest::call_c(DC_WRLI, {path, lct, 0, 1, 0xC0081013}), 0u);

        bztest::call_c(VBLANKWAIT);
        bztest::call_c(VBLANKWAIT);
        EXPECT_EQ(frame_at(BLOCK_X + 3, BLOCK_Y + 3), 0u) << "black before the fade-in";
        block_seen.clear(), digit_seen.clear(), weight_seen.clear();
        bztest::call_c(UNFADE, {0, 2});
        ASSERT_EQ(block_seen.size(), 32u);
        EXPECT_EQ(weight_seen, weights(false));
        for (size_t i = 1; i < block_seen.size(); i++) {
            EXPECT_GE(block_seen[i] >> 16, block_seen[i - 1] >> 16) << "field " << i;
            EXPECT_GE(digit_seen[i] & 0xff, digit_seen[i - 1] & 0xff) << "field " << i;
        }
        EXPECT_LT(block_seen.back() >> 16, 0xFFu);
        bztest::call_c(VBLANKWAIT);
        EXPECT_EQ(frame_at(BLOCK_X + 3, BLOCK_Y + 3), RED_OUT);
        EXPECT_EQ(frame_at(BLOCK_X + 31, BLOCK_Y + 30), RED_OUT);
        EXPECT_EQ(frame_at(DIGIT_X, DIGIT_Y), BLUE_OUT);
        EXPECT_EQ(frame_at(DIGIT_X + 9, DIGIT_Y + 6), BLUE_OUT);
        EXPECT_NE(frame_at(BLOCK_X + 32, BLOCK_Y + 3), RED_OUT) << "the block ends at its 32nd column";
        seen.push_back(frame_at(BLOCK_X, BLOCK_Y));

        EXPECT_EQ(video_registers.plane[0].weight, 63u);
        block_seen.clear(), digit_seen.clear(), weight_seen.clear();
        bztest::call_c(FADE, {0, 2});
        ASSERT_EQ(block_seen.size(), 22u);
        EXPECT_EQ(weight_seen, weights(true));
        for (size_t i = 1; i < block_seen.size(); i++) EXPECT_LE(block_seen[i] >> 16, block_seen[i - 1] >> 16);
        bztest::call_c(VBLANKWAIT);
        EXPECT_EQ(video_registers.plane[0].weight, 0u);
        EXPECT_EQ(frame_at(BLOCK_X + 3, BLOCK_Y + 3), 0u);
        EXPECT_EQ(frame_at(DIGIT_X, DIGIT_Y), 0u);
        seen.push_back(block_seen.front());
    });
}

}  // namespace
