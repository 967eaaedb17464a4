// The opening block of the synthetic disc, run in the interpreter as the game runs it: what
// it sets up for a stage start, and the player code block's frame routines.
#include <gtest/gtest.h>

#include <fstream>

#include "runtime/cpu.h"
#include "runtime/hooks.h"
#include "tests/support/game_disc.h"
#include "tests/support/machine.h"
#include "tests/support/whole_game_runs.h"

namespace {

constexpr uint32_t CTX = 0x200000, PLAYER_AREA = 0x210000, FONT = 0x220000, BLOCK = 0x230000;
constexpr uint32_t PLAYER_OBJECT = 0x240000, PICTURE = 0x250000;
constexpr uint32_t VIDEO_PATH = 7, LCT_A = 3, LCT_B = 4;

struct trap_regs {
    uint16_t code;
    uint32_t d[8];
};
std::vector<trap_regs> traps;
uint32_t record_trap(uint16_t code, uint32_t pc_after) {
    trap_regs t{code, {}};
    for (int i = 0; i < 8; i++) t.d[i] = cpu.d[i];
    traps.push_back(t);
    cpu.c = 0;
    return pc_after;
}

const std::vector<uint8_t>& block() {
    static const std::vector<uint8_t> b = bztest::whole_game::read_bytes(WHOLE_GAME_OPENING);
    return b;
}
// Routine 0 of a code block: the offset R at block + (the long at +48) + 4.
uint32_t routine_offset(uint32_t at) { return guest_rl(at + guest_rl(at + 48) + 4); }

struct opened {
    bztest::fresh_machine m;
    uint32_t kept[14];
    opened() {
        traps.clear();
        core_hooks.syscall = record_trap;
        for (size_t i = 0; i < block().size(); i++) guest_wb(BLOCK + uint32_t(i), block()[i]);
        guest_wl(CTX + 0, VIDEO_PATH);
        guest_wl(CTX + 98, LCT_A);
        guest_wl(CTX + 102, LCT_B);
        guest_wl(CTX + 552, PLAYER_AREA);
        guest_wl(CTX + 572, FONT);
        for (int i = 2; i < 8; i++) cpu.d[i] = kept[i - 2] = 0xd0d0d0d0u + uint32_t(i);
        for (int i = 0; i < 6; i++) cpu.a[i] = kept[6 + i] = 0xa0a0a0a0u + uint32_t(i);
        uint32_t r = routine_offset(BLOCK);
        bztest::call_c(BLOCK + r, {CTX, r});
    }
};

TEST(OpeningBlock, SetsUpTheStageStartsDiscData) {
    ASSERT_FALSE(block().empty());
    opened o;
    for (int i = 2; i < 8; i++) EXPECT_EQ(cpu.d[i], o.kept[i - 2]) << "D" << i;
    for (int i = 0; i < 6; i++) EXPECT_EQ(cpu.a[i], o.kept[6 + i]) << "A" << i;
    // Through DC_WrLI on the video path: plane A's line 2, column 6 (the codings), and an
    // interrupt on plane B's first line, so that display signals come every field.
    const uint32_t want[2][7] = {{VIDEO_PATH, 0x56, 10, LCT_A, 2, 6, 0xC0081313},
                                 {VIDEO_PATH, 0x56, 10, LCT_B, 0, 0, 0x60000000}};
    ASSERT_EQ(traps.size(), 2u);
    for (size_t t = 0; t < 2; t++) {
        EXPECT_EQ(traps[t].code, 0x8e);
        for (int i = 0; i < 7; i++)
            EXPECT_EQ(traps[t].d[i] & (i == 1 ? 0xffff : 0xffffffff), want[t][i]) << "write " << t << " D" << i;
    }
    // The font: 7 lines of 464 bytes, glyph i in columns 8i to 8i + 7 of colour 65 + i.
    for (uint32_t line = 0; line < 7; line++)
        for (uint32_t x = 0; x < 464; x++) {
            uint8_t c = x < 384 ? uint8_t(65 + x / 8) : 0;
            ASSERT_EQ(guest_rb(FONT + 464 * line + x), c) << line << "," << x;
        }
    EXPECT_EQ(guest_rw(FONT + 3248), 0u);
    // The palette: one colour per entry.
    for (uint32_t i = 0; i < 128; i++) {
        EXPECT_EQ(guest_rb(CTX + 160 + 3 * i), uint8_t(2 * i));
        EXPECT_EQ(guest_rb(CTX + 161 + 3 * i), uint8_t(255 - 2 * i));
        EXPECT_EQ(guest_rb(CTX + 162 + 3 * i), uint8_t(37 * i));
    }
    // The first player: stage 1, level 0, three lives, +18 set; the second untouched.
    const uint32_t record[10] = {1, 0, 3, 0, 0, 0, 0, 0, 0, 1};
    for (uint32_t w = 0; w < 10; w++) EXPECT_EQ(guest_rw(CTX + 1958 + 2 * w), record[w]) << "+" << 2 * w;
    for (uint32_t b = 0; b < 28; b++) EXPECT_EQ(guest_rb(CTX + 1986 + b), 0u);
}

// Routine 0 of the copied player block fills all 64 frames; frame f draws a 32 x 30 block of
// colour 16 + f at D0 in a picture of 384-byte lines, nothing beside it, and keeps every
// register.
TEST(OpeningBlock, PlayerFramesDrawTheirMarker) {
    opened o;
    uint32_t r = routine_offset(PLAYER_AREA);
    bztest::call_c(PLAYER_AREA + r, {PLAYER_OBJECT, CTX});
    for (uint32_t f : {0u, 5u, 36u, 47u, 52u, 63u}) {
        uint32_t frame = guest_rl(PLAYER_OBJECT + 4 + 4 * f);
        ASSERT_GE(frame, PLAYER_AREA);
        ASSERT_LT(frame, PLAYER_AREA + 0xA000);
        for (uint32_t i = 0; i < 384 * 40; i++) guest_wb(PICTURE + i, 0xee);
        const uint32_t at = PICTURE + 384 * 4 + 100;
        for (int i = 1; i < 8; i++) cpu.d[i] = 0x11111111u * uint32_t(i);
        for (int i = 0; i < 7; i++) cpu.a[i] = 0x01010101u * uint32_t(i + 1);
        uint32_t a6 = cpu.a[6];
        bztest::call_c(frame, {at});
        EXPECT_EQ(cpu.d[0], at);
        for (int i = 1; i < 8; i++) EXPECT_EQ(cpu.d[i], 0x11111111u * uint32_t(i)) << "frame " << f << " D" << i;
        for (int i = 0; i < 6; i++) EXPECT_EQ(cpu.a[i], 0x01010101u * uint32_t(i + 1)) << "frame " << f << " A" << i;
        EXPECT_EQ(cpu.a[6], a6);
        for (uint32_t y = 0; y < 40; y++)
            for (uint32_t x = 0; x < 384; x++) {
                bool inside = y >= 4 && y < 34 && x >= 100 && x < 132;
                ASSERT_EQ(guest_rb(PICTURE + 384 * y + x), inside ? 16 + f : 0xee) << f << ": " << x << "," << y;
            }
    }
    EXPECT_EQ(guest_rl(PLAYER_OBJECT + 4 + 4 * 64), 0u);
}

// The game-disc tool, built without the 68000 assembler, writes the disc with the block held
// in the source: it must be the block that opening.s assembles to.
TEST(OpeningBlock, TheSourcesCopyIsTheAssembledBlock) {
    ASSERT_FALSE(block().empty());
    if (bztest::game_disc::prebuilt_opening_block() == block()) return;
    const std::string fresh = std::string(BZ_BINARY_DIR) + "/whole_game_guest/game_disc_opening.inc";
    std::ofstream(fresh) << bztest::game_disc::opening_block_source(block());
    FAIL() << "tests/support/game_disc_opening.inc is not what opening.s assembles to; " << fresh
           << " holds the assembled block's text to put in its place";
}

}  // namespace
