// Compiled sprites: a test encoder writes a member's code for a chosen picture by the store
// rule; the member must draw exactly that picture, keep its registers and count its figure.
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "tests/game/game_fixture.h"

namespace {

using gametest::rng;

// A routine under test. pc is its entry, end is the address that its code must not pass (encode
// asserts this), and count is the exact amount by which cpu.counter must grow in one call (draw
// asserts this).
struct member {
    const char* name;
    uint32_t pc, end, count;
};
constexpr member STAR{"kill_star_set_0", 0x11428e, 0x114446, 88};
constexpr member STAR_CLEAR{"kill_star_set_clear", 0x114446, 0x1145fe, 88};
constexpr member DIGIT_CLEAR{"scoring_number_y_clear", 0x114c7a, 0x114d16, 31};
constexpr member BALL[6] = {{"sm_f_ball_set_0", 0x1157d4, 0x1158dc, 58}, {"sm_f_ball_set_1", 0x1158dc, 0x1159ee, 60},
                            {"sm_f_ball_set_2", 0x1159ee, 0x115ad8, 51}, {"sm_f_ball_set_3", 0x115ad8, 0x115bee, 63},
                            {"sm_f_ball_set_4", 0x115bee, 0x115d00, 60}, {"sm_f_ball_set_5", 0x115d00, 0x115de6, 49}};
constexpr member BALL_CLEAR{"sm_f_ball_set_clear", 0x115de6, 0x115f68, 86};
constexpr member LABELS[] = {
    {"scoring_zorbo_0", 0x114d16, 0x114f10, 87}, {"scoring_quenly_0", 0x114f10, 0x1150b6, 73},
    {"scoring_x_y_0", 0x1150b6, 0x115152, 31},   {"scoring_time_0", 0x115152, 0x1152ea, 73},
    {"scoring_coin_0", 0x1152ea, 0x1153c4, 39},  {"scoring_big_clock_0", 0x1153c4, 0x1155be, 87},
    {"scoring_stage_0", 0x1155be, 0x1157d4, 94}};
// The digit routines lie 156 bytes apart: digit(4) spans 0x1148d2 to 0x11496e, and digit(9) ends
// at 0x114c7a, where DIGIT_CLEAR starts. n must be 0 to 9.
member digit(int n) { return {"scoring_number_y_n", 0x114662 + 156 * uint32_t(n), 0x114662 + 156 * uint32_t(n + 1), 31}; }

// A picture: (row, column) -> colour.
using picture = std::map<std::pair<int, int>, uint8_t>;

// Colour 0 is a stored cell like the others; background is a cell that the map does not hold.
picture rectangle(int rows, int cols, const std::vector<uint8_t>& colours, rng& r) {
    picture p;
    for (int y = 0; y < rows; y++)
        for (int x = 0; x < cols; x++) p[{y, x}] = colours[r.below(uint32_t(colours.size()))];
    return p;
}
picture with_colour(picture p, uint8_t v) {
    for (auto& [cell, c] : p) c = v;
    return p;
}

// The member's code for a picture, written at its pc by the store rule.
void encode(const member& m, const picture& p) {
    // The map sorts by row and then column, so offsets rise and A1 has to move forward only. The
    // variable a1 is the distance A1 will have from D0 when the written code runs.
    uint32_t at = m.pc;
    auto word = [&](uint16_t v) { guest_ww(at, v), at += 2; };
    word(0x2F09);  // move.l a1,-(a7)
    word(0x2240);  // movea.l d0,a1
    uint32_t a1 = 0;
    auto it = p.begin();
    while (it != p.end()) {
        // One run: consecutive cells of a row.
        int row = it->first.first, col = it->first.second;
        std::vector<uint8_t> run;
        for (auto j = it; j != p.end() && j->first.first == row && j->first.second == col + int(run.size()); ++j)
            run.push_back(j->second);
        uint32_t off = uint32_t(row * 384 + col);
        if (off != a1) {
            uint32_t d = off - a1;
            // addq keeps a step of 8 as 0 in its three-bit field: d = 8 gives 0x5049, d = 3 gives
            // 0x5649. Word operands are sign-extended, so from 0x8000 up the long form is needed.
            // In between, d % 3 picks one of two forms with the same effect: the step of 374
            // between digit rows (374 % 3 = 2) becomes adda.w, while 375 would become lea.
            if (d <= 8) word(uint16_t(0x5049 | (d & 7) << 9));        // addq.w #d,a1
            else if (d < 0x8000 && d % 3) word(0xD2FC), word(uint16_t(d));  // adda.w
            else if (d < 0x8000) word(0x43E9), word(uint16_t(d));     // lea d(a1),a1
            else word(0xD3FC), word(uint16_t(d >> 16)), word(uint16_t(d));  // adda.l
            a1 = off;
        }
        size_t i = 0;
        auto store_byte = [&] { word(0x12FC), word(run[i]), i += 1, a1 += 1; };
        // Word and long stores start at even offsets from D0, so an odd start takes one byte store
        // first. Eight cells from offset 5 become byte, long, word, byte (1 + 4 + 2 + 1).
        if (a1 & 1) store_byte();
        while (run.size() - i >= 4) {
            word(0x22FC), word(uint16_t(run[i] << 8 | run[i + 1])), word(uint16_t(run[i + 2] << 8 | run[i + 3]));
            i += 4, a1 += 4;
        }
        if (run.size() - i >= 2) word(0x32FC), word(uint16_t(run[i] << 8 | run[i + 1])), i += 2, a1 += 2;
        if (run.size() - i == 1) store_byte();
        std::advance(it, run.size());
    }
    word(0x225F);  // movea.l (a7)+,a1
    word(0x4E75);  // rts
    ASSERT_LE(at, m.end) << m.name << " does not fit";
}

// The star: a diamond of 166 cells in rows 1-17, columns 1-19 (two colours).
picture star_picture() {
    picture p;
    for (int y = 1; y <= 17; y++)
        for (int x = 1; x <= 19; x++) {
            int d = std::abs(y - 9) + std::abs(x - 10);
            if (d <= 8) p[{y, x}] = d < 4 ? 35 : 3;
        }
    return p;
}
// A fireball frame: a ring of cells in a 14 x 14 box, shifted per frame.
picture ball_picture(int frame) {
    picture p;
    // Frame 5 is centred on row 8, column 8. A squared distance of 20 reaches four cells from the
    // centre, so the six frames stay within rows 3 to 12 and columns 2 to 12.
    int cy = 7 + frame % 2, cx = 6 + frame / 2;
    for (int y = 0; y < 14; y++)
        for (int x = 0; x < 14; x++) {
            int d = (y - cy) * (y - cy) + (x - cx) * (x - cx);
            if (d <= 20) p[{y, x}] = uint8_t(d < 6 ? 49 : 29 + (x + frame) % 3);
        }
    return p;
}

constexpr uint32_t BUF = 0x300000 + 384 * 4 + 40;

// Calls a member at D0 and checks its contract; returns the last store's value and width.
void draw(const member& m, uint32_t d0) {
    cpu.d[0] = d0;
    // A marker that the member must push and restore. X is set as well, because moves and address
    // adds leave it unchanged.
    cpu.a[1] = 0xa1a1a1a1;
    cpu.x = 1;
    uint32_t a7 = cpu.a[7];
    int64_t before = cpu.counter;
    bztest::call_c(m.pc, {d0});
    EXPECT_EQ(cpu.counter - before, m.count) << m.name;
    EXPECT_EQ(cpu.d[0], d0);
    EXPECT_EQ(cpu.a[1], 0xa1a1a1a1u);
    EXPECT_EQ(cpu.a[7], a7);
    // The return address goes to a7 - 4 and the member's push to a7 - 8. Popping does not erase
    // the long, so the marker can still be read there.
    EXPECT_EQ(guest_rl(a7 - 8), 0xa1a1a1a1u) << "the saved A1 below the return address";
    EXPECT_EQ(cpu.x, 1);
    EXPECT_EQ(cpu.v | cpu.c, 0);
}

// A border of one cell around the box is checked too, so a store just outside is found. Inside the
// box, a cell missing from p must still show the background.
void expect_picture(uint32_t at, const picture& p, int rows, int cols, uint8_t background) {
    for (int y = -1; y <= rows; y++)
        for (int x = -1; x <= cols; x++) {
            auto c = p.find({y, x});
            uint8_t want = c != p.end() ? c->second : background;
            ASSERT_EQ(guest_rb(at + uint32_t(y * 384 + x)), want) << "row " << y << " column " << x;
        }
}

void fill(uint32_t at, uint8_t v) {
    for (uint32_t a = at - 2 * 384 - 2; a < at + 20 * 384; a++) guest_wb(a, v);
}

TEST(CompiledSprites, DigitsAndLabelsDrawTheirRectanglesAndTheClearBlanksADigit) {
    gametest::both_ways_body([](std::vector<uint64_t>& seen) {
        rng r{7};
        for (int n = 0; n <= 10; n++) {
            // Round 10 puts the clear through the same checks. The count of 31 is 4 instructions
            // of entry and exit, 6 row steps and 21 stores, because ten cells from an even offset
            // take long, long, word.
            member m = n < 10 ? digit(n) : DIGIT_CLEAR;
            picture p = n < 10 ? rectangle(7, 10, {0, 1, 29}, r) : with_colour(rectangle(7, 10, {0}, r), 0);
            encode(m, p);
            fill(BUF, 0x55);
            draw(m, BUF);
            expect_picture(BUF, p, 7, 10, 0x55);
            uint8_t last = p.rbegin()->second;  // the last store is the word of the last two cells
            uint16_t w = uint16_t(p[{6, 8}] << 8 | last);
            EXPECT_EQ(cpu.z, w == 0);
            EXPECT_EQ(cpu.n, w >> 15);
            seen.push_back(guest_rl(BUF));
        }
        // A digit over another replaces all its cells.
        picture one = rectangle(7, 10, {1, 29}, r), two = rectangle(7, 10, {0, 1, 29}, r);
        encode(digit(1), one);
        encode(digit(2), two);
        // The border still holds 0x55 from the last round above, so no new fill is needed.
        draw(digit(1), BUF);
        draw(digit(2), BUF);
        expect_picture(BUF, two, 7, 10, 0x55);
        struct { int rows, cols; } boxes[] = {{7, 44}, {7, 36}, {7, 10}, {7, 34}, {9, 12}, {14, 20}, {7, 46}};
        for (size_t i = 0; i < std::size(LABELS); i++) {
            picture p = rectangle(boxes[i].rows, boxes[i].cols, {0, 1, 3, 31, 38}, r);
            encode(LABELS[i], p);
            fill(BUF, 0x66);
            draw(LABELS[i], BUF);
            expect_picture(BUF, p, boxes[i].rows, boxes[i].cols, 0x66);
        }
    });
}

TEST(CompiledSprites, TheStarIsDrawnOverItsBackgroundAndClearedCellByCell) {
    gametest::both_ways_body([](std::vector<uint64_t>&) {
        picture star = star_picture();
        encode(STAR, star);
        encode(STAR_CLEAR, with_colour(star, 0));
        fill(BUF, 0x44);
        draw(STAR, BUF);
        expect_picture(BUF, star, 18, 20, 0x44);
        EXPECT_EQ(cpu.z, 0);
        draw(STAR_CLEAR, BUF);
        expect_picture(BUF, with_colour(star, 0), 18, 20, 0x44);
        EXPECT_EQ(cpu.z, 1);
        EXPECT_EQ(cpu.n, 0);
    });
}

TEST(CompiledSprites, TheFireballClearErasesAnyFramesAndLeavesTheRestOfItsBox) {
    gametest::both_ways_body([](std::vector<uint64_t>&) {
        picture all;
        for (int f = 0; f < 6; f++) {
            picture p = ball_picture(f);
            encode(BALL[f], p);
            all.insert(p.begin(), p.end());
        }
        encode(BALL_CLEAR, with_colour(all, 0));
        for (int f = 0; f < 6; f++) {  // each frame over the last, cleared every second frame
            if (f % 2 == 0) fill(BUF, 0x77);
            draw(BALL[f], BUF);
            picture shown = ball_picture(f);
            if (f % 2) {
                picture before = ball_picture(f - 1);
                // insert adds the cells that the older frame lacks but leaves shared cells in the
                // old colour. The loop after it gives those the newer colour, as the second draw
                // does in memory.
                before.insert(shown.begin(), shown.end());
                for (auto& [cell, c] : shown) before[cell] = c;
                shown = before;
            }
            expect_picture(BUF, shown, 14, 14, 0x77);
            if (f % 2) {
                draw(BALL_CLEAR, BUF);
                // The clear covers the cells of all six frames, so cells that neither of the two
                // drawn frames touched also turn from 0x77 to 0.
                expect_picture(BUF, with_colour(all, 0), 14, 14, 0x77);
            }
        }
    });
}

TEST(CompiledSprites, AnOddOriginAndOneAtTheTopOfMemoryStoreAtTheSameOffsets) {
    gametest::both_ways_body([](std::vector<uint64_t>&) {
        rng r{9};
        picture p = rectangle(7, 10, {0, 1, 29}, r);
        encode(digit(3), p);
        fill(BUF + 1, 0x22);
        draw(digit(3), BUF + 1);
        expect_picture(BUF + 1, p, 7, 10, 0x22);
        uint32_t top = 0xffffff - 384 * 3;  // rows 3 to 6 wrap to the bottom of memory
        // top is 0xfffb7f, so cell (3,0) falls on 0xffffff and cell (3,1) on address 0 of the
        // 24-bit space. The surroundings were not filled, so just the cells are compared.
        draw(digit(3), top);
        for (auto& [cell, c] : p)
            EXPECT_EQ(guest_rb(top + uint32_t(cell.first * 384 + cell.second)), c) << cell.first << "," << cell.second;
    });
}

TEST(CompiledSprites, ABadEntryAndAnUnknownInstructionAreFatal) {
    gametest::both_ways_body([](std::vector<uint64_t>&) {
        rng r{10};
        encode(digit(4), rectangle(7, 10, {1}, r));
        EXPECT_THROW(bztest::call_c(digit(4).pc + 4, {BUF}), bztest::fatal_stop);
        // Two opening words and the first long store take 4 + 6 bytes, so pc + 10 is the opcode of
        // the second store. Its address, 0x1148d2 + 10 = 0x1148dc, is the one the report must
        // name.
        guest_ww(digit(4).pc + 10, 0x4E71);  // a NOP among the stores
        try {
            bztest::call_c(digit(4).pc, {BUF});
            ADD_FAILURE() << "no fatal report";
        } catch (const bztest::fatal_stop& e) {
            std::string s = e.what();
            EXPECT_NE(s.find("scoring_number_y_4"), std::string::npos) << s;
            EXPECT_NE(s.find("1148dc"), std::string::npos) << s;
        }
    });
}

}  // namespace
