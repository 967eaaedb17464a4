// Block copies and pixel addressing against a host model, on random pictures.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/game_fixture.h"

namespace {

using gametest::both_ways;
using gametest::rng;

// Runs the guest's copy and addressing routines by address and checks memory, counter, flags and
// registers against a model written in C++. A copy test fills the picture memory with random data,
// snapshots it into pictures, applies the expected copy to the snapshot, calls the routine and
// compares the two. The snapshot has to be taken after the fill and before the call. Each body
// also puts its results into seen for the both_ways helpers.
constexpr uint32_t DM = 0x11423e, DDM = 0x1141d0, RM_QN = 0x1145fe, ALPHA = 0x114150, ALPHA2 = 0x11418a,
                   XY384 = 0x115f68;
// The end is exclusive. DST, DST2 and SRC lie 0x18000 bytes apart, room for 256 lines of 384
// bytes, so the blocks used here do not run into one another.
constexpr uint32_t PIC = 0x300000, PIC_END = 0x360000;  // destinations and sources live here
constexpr uint32_t DST = 0x300000, DST2 = 0x318000, SRC = 0x330000;

// The pictures' memory as the host sees it: a copy to apply the model to.
struct pictures {
    std::vector<uint8_t> m;
    pictures() : m(PIC_END - PIC) {
        for (uint32_t a = PIC; a < PIC_END; a++) m[a - PIC] = guest_rb(a);
    }
    // Only the low 24 bits of the address count. The address must lie from PIC up to PIC_END, as
    // the index is not checked.
    uint8_t& at(uint32_t a) { return m[(a & 0xffffff) - PIC]; }
    // Compares the whole range, not just the destination, so a stray write or a changed source
    // byte fails too. It stops at the first difference, which keeps one misplaced block from
    // reporting thousands of bytes.
    void expect_guest() {
        for (uint32_t a = PIC; a < PIC_END; a++)
            if (guest_rb(a) != m[a - PIC]) {
                ADD_FAILURE() << std::hex << "byte at " << a << " is " << int(guest_rb(a)) << ", model "
                              << int(m[a - PIC]);
                return;
            }
    }
};

void random_pictures(uint64_t seed) {
    // The seed fixes the contents, so repeated fills with one seed give the same pictures.
    rng r{seed};
    for (uint32_t a = PIC; a < PIC_END; a += 4) guest_wl(a, r.next());
}

// Every register as prepare left it (D0 and D1 as the call passed them).
void expect_all_kept(uint32_t d0, uint32_t d1) {
    EXPECT_EQ(cpu.d[0], d0);
    EXPECT_EQ(cpu.d[1], d1);
    gametest::expect_kept();
}

TEST(BlockCopies, DmCopies31LinesOf32BytesByTheLowWordsOfTheLines) {
    // The third case has high words set: only 5 and 1 count as lines, while x is added with all
    // its bits. In the last case 31 of the 32 bytes of each line fall into the next one.
    struct { uint32_t x, y, col, line; } cases[] = {
        {0, 0, 0, 0}, {100, 41, 8, 41}, {0x10000 + 7, 0x10005, 3, 0x20001},
        {383, 2, 370, 0},  // right edge: writes on into the next line
    };
    for (auto& c : cases) {
        long yields = both_ways([] { random_pictures(1); }, [&](std::vector<uint64_t>& seen) {
            pictures p;
            uint32_t d = DST + 384 * (c.y & 0xffff) + c.x, s = SRC + c.col + 384 * (c.line & 0xffff);
            for (int l = 0; l < 31; l++)
                for (int b = 0; b < 32; b++) p.at(d + 384 * l + b) = p.at(s + 384 * l + b);
            int64_t before = cpu.counter;
            bztest::call_c(DM, {c.x, c.y, DST, c.col, c.line, SRC});
            seen.push_back(uint64_t(cpu.counter - before));
            // The cost is the same for every position, including the right edge.
            EXPECT_EQ(cpu.counter - before, 356);
            p.expect_guest();
            uint32_t last = guest_rl(d + 384 * 30 + 28);
            EXPECT_EQ(cpu.n, last >> 31);
            EXPECT_EQ(cpu.z, last == 0);
            expect_all_kept(c.x, c.y);
        });
        EXPECT_GT(yields, 0);
    }
}

TEST(BlockCopies, DdmCopiesToTwoPlacesAndEqualsDmWithOneDestination) {
    struct { uint32_t x, y, dst2, line2, col, line; } cases[] = {
        {136, 72, DST2, 41, 136, 0}, {20, 0x10003, DST2, 0x30005, 0, 2}, {40, 10, DST, 10, 5, 1},
    };
    for (auto& c : cases) {
        both_ways([] { random_pictures(2); }, [&](std::vector<uint64_t>& seen) {
            pictures p;
            uint32_t d1 = DST + 384 * (c.y & 0xffff) + c.x, d2 = c.dst2 + 384 * (c.line2 & 0xffff) + c.x;
            uint32_t s = SRC + c.col + 384 * (c.line & 0xffff);
            for (int l = 0; l < 31; l++)
                for (int b = 0; b < 32; b++) {
                    p.at(d1 + 384 * l + b) = p.at(s + 384 * l + b);
                    p.at(d2 + 384 * l + b) = p.at(s + 384 * l + b);
                }
            int64_t before = cpu.counter;
            bztest::call_c(DDM, {c.x, c.y, DST, c.dst2, c.line2, c.col, c.line, SRC});
            seen.push_back(uint64_t(cpu.counter - before));
            EXPECT_EQ(cpu.counter - before, 640);
            p.expect_guest();
            expect_all_kept(c.x, c.y);
        });
    }
}

TEST(BlockCopies, RmQnCopiesWholeLongsAndSkipsTheFullWidth) {
    struct { uint32_t x, y, dlen, width, lines, col, line, slen; } cases[] = {
        {10, 20, 384, 32, 30, 0, 0, 384},       // the winning states' restore
        {0, 0, 384, 32, 30, 50, 0x10007, 384},  // and save, high word in the line
        {3, 1, 200, 18, 5, 1, 2, 464},          // 16 bytes copied a line, 18 skipped
        {0, 0, 384, 4, 1, 0, 0, 384},
    };
    for (auto& c : cases) {
        long yields = both_ways([] { random_pictures(3); }, [&](std::vector<uint64_t>& seen) {
            pictures p;
            uint32_t d = DST + c.x + (c.y & 0xffff) * c.dlen, s = SRC + c.col + (c.line & 0xffff) * c.slen;
            // Whole longs copied, the full width skipped: a line starts the remainder before
            // its line length on.
            uint32_t longs = c.width >> 2, cut = c.width - 4 * longs;
            for (uint32_t l = 0; l < c.lines; l++)
                for (uint32_t b = 0; b < 4 * longs; b++)
                    p.at(d + (c.dlen - cut) * l + b) = p.at(s + (c.slen - cut) * l + b);
            int64_t before = cpu.counter;
            bztest::call_c(RM_QN, {c.x, c.y, DST, c.dlen, c.width, c.lines, c.col, c.line, SRC, c.slen});
            seen.push_back(uint64_t(cpu.counter - before));
            // For width 32 and 30 lines this is 19 + 30 * (4 + 2 * 8) + 2 = 621.
            EXPECT_EQ(cpu.counter - before, int64_t(19 + c.lines * (4 + 2 * longs) + 2));
            p.expect_guest();
            expect_all_kept(c.x, c.y);
        });
        // A copy of a single line is not required to yield.
        if (c.lines > 1) {
            EXPECT_GT(yields, 0);
        }
    }
}

TEST(BlockCopies, RmQnWithUnderOneLongALineOrNoLinesCopiesNothing) {
    // Widths 0 and 3 hold no whole long. The line count is taken from its low word, so 0x10000
    // means no lines.
    struct { uint32_t width, lines; } cases[] = {{0, 5}, {3, 5}, {32, 0}, {32, 0x10000}};
    for (auto& c : cases) {
        gametest::both_ways([] { random_pictures(4); }, [&](std::vector<uint64_t>&) {
            pictures p;
            int64_t before = cpu.counter;
            bztest::call_c(RM_QN, {0, 0, DST, 384, c.width, c.lines, 0, 0, SRC, 384});
            // This is the 19 + 2 of the full formula, with no cost per line.
            EXPECT_EQ(cpu.counter - before, 21);
            p.expect_guest();
            expect_all_kept(0, 0);
        });
    }
}

// alpha_move and alpha2_move: 7 font lines of 464 bytes into 384-byte lines.
void alpha_model(pictures& p, uint32_t w, uint32_t from, uint32_t to, bool twice) {
    // Each line starts where the last one ended plus the skip, whatever the count was.
    uint32_t count = ((w - 1) & 0xff) + 1;
    // The count uses 8 bits of the width but the skip uses 16, so they can disagree. Width 8 steps
    // 8 + 456 = 464, a true font line; width 0x101 copies 1 byte and skips 207, stepping 208;
    // width 0 copies 256 and steps 720.
    uint32_t from_step = count + ((464 - w) & 0xffff);
    // At twice the size a row covers two screen lines, hence 768: width 8 writes 16 bytes and
    // skips 752.
    uint32_t to_step = twice ? 2 * count + ((768 - 2 * w) & 0xffff) : count + ((384 - w) & 0xffff);
    for (uint32_t l = 0; l < 7; l++)
        for (uint32_t b = 0; b < count; b++) {
            uint8_t v = p.at(from + from_step * l + b);
            if (twice) {
                uint32_t d = to + to_step * l + 2 * b;
                // One font byte becomes a square of two by two pixels, the lower pair 384 bytes
                // further on.
                p.at(d + 384) = p.at(d) = p.at(d + 385) = p.at(d + 1) = v;
            } else {
                p.at(to + to_step * l + b) = v;
            }
        }
}

TEST(BlockCopies, AlphaMovesCopyACharacterAtOneAndTwiceTheSize) {
    uint32_t widths[] = {8, 1, 13, 0 /* 256 a line */, 0x101 /* the counter's 8 bits: 1 */};
    for (bool twice : {false, true})
        for (uint32_t wd : widths) {
            long yields = both_ways([] { random_pictures(5); }, [&](std::vector<uint64_t>& seen) {
                pictures p;
                uint32_t from = SRC + 100, to = DST + 384 * 3 + 17;
                alpha_model(p, wd, from, to, twice);
                int64_t before = cpu.counter;
                bztest::call_c(twice ? ALPHA2 : ALPHA, {wd, from, to});
                seen.push_back(uint64_t(cpu.counter - before));
                int64_t count = ((wd - 1) & 0xff) + 1;
                // Width 8 costs 9 + 7 * (5 + 16) + 2 = 158 at normal size and 10 + 7 * (5 + 40) +
                // 2 = 327 doubled.
                EXPECT_EQ(cpu.counter - before, twice ? 10 + 7 * (5 + 5 * count) + 2 : 9 + 7 * (5 + 2 * count) + 2)
                    << wd;
                p.expect_guest();
                expect_all_kept(wd, from);
            });
            EXPECT_GT(yields, 0);
        }
}

TEST(BlockCopies, Xy384AddsTheLineOffsetAndKeepsTheProductInD1) {
    // y counts by its low word and x in full: 0x10002 gives 2 * 384 = 768, which is added to
    // 0x300010. The product alone stays in D1.
    struct { uint32_t x, y, d0, d1; } cases[] = {
        {0, 240, 92160, 92160}, {0x300010, 0x10002, 0x300010 + 768, 768}, {5, 0, 5, 0}};
    gametest::both_ways_body([&](std::vector<uint64_t>& seen) {
        for (auto& c : cases) {
            int64_t before = cpu.counter;
            EXPECT_EQ(bztest::call_c(XY384, {c.x, c.y}), c.d0);
            EXPECT_EQ(cpu.d[1], c.d1);
            EXPECT_EQ(cpu.counter - before, 3);
            EXPECT_EQ(cpu.z, c.d0 == 0);
            seen.push_back(cpu.d[0]);
        }
        // D0 and D1 now hold the sum and the product, so expect_all_kept, which wants the passed
        // values back, does not fit here.
        gametest::expect_kept(0x0003);
    });
}

}  // namespace
