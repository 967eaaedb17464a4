// The floor map against a host model: the map bytes of a few layouts, and every floor and
// x of the screen answered by the bit test and the column bands.
#include <gtest/gtest.h>

#include <array>

#include "tests/game/rooms_test.h"

namespace {

using namespace roomstest;
constexpr uint32_t INIT_FLOOR_MAP = 0x104636, IS_DOOR_ELEV = 0x1046f8;
// No column index (0 to 6) equals this, so a write to the column field shows.
constexpr uint16_t UNTOUCHED = 0x7777;

// One bit stands for two pixels, so a byte covers 16 pixels and the 23 bytes of a floor cover 368.
// A door at x 44 marks pixels 34 to 55: from byte 2 bit 1 to byte 3 bit 3. A cell with an empty
// top nibble, such as 0x000f, marks nothing.
std::array<uint8_t, 115> model_map(const grid& g) {
    std::array<uint8_t, 115> m{};
    for (int f = 0; f < 5; f++)
        for (int c = 0; c < 7; c++)
            if (g[f][c] & 0xf000)
                for (int x = COLUMN_X[c] - 10; x <= COLUMN_X[c] + 11; x++) m[23 * f + x / 16] |= uint8_t(1 << (x / 2 % 8));
    return m;
}
// The column whose band holds x (column 0 open to the left, 6 to the right).
int model_column(int x) {
    // With columns 44 apart the bands meet without a gap: column 0 at 44 ends before 72, where
    // column 1 at 88 begins.
    for (int c = 0; c < 7; c++)
        if ((c == 0 || x >= COLUMN_X[c] - 16) && (c == 6 || x < COLUMN_X[c] + 28)) return c;
    return -1;
}

grid random_grid(uint64_t seed) {
    gametest::rng r{seed};
    grid g{};
    static const uint16_t kinds[] = {0, 0, 0x1000, 0x2003, 0xb000, 0x3000, 0x4000, 0xe120, 0xf34f, 0x000f};
    for (auto& row : g)
        for (auto& v : row) v = kinds[r.below(10)];
    return g;
}

TEST(RoomsFloorMap, MarksEveryOpeningAndFindsItsCellOnEveryFloorAndX) {
    grid full{};
    for (auto& row : full) row.fill(0x1000);
    grid column0{};
    column0[2][0] = 0x2000, column0[4][6] = 0xb000;
    std::vector<grid> layouts = {grid{}, full, column0, random_grid(7), random_grid(99)};
    for (const grid& g : layouts) {
        long yields = gametest::both_ways(
            [&] {
                rooms_setup();
                put(g);
                // Junk in the map shows whether the routine clears the bytes that no door touches.
                for (uint32_t i = 0; i < 115; i++) guest_wb(ctx(game::gc::floor_map + i), 0xa5);
            },
            [&](std::vector<uint64_t>& seen) {
                cpu.d[0] = 0x12345678;
                bztest::call_c(INIT_FLOOR_MAP);
                gametest::expect_kept();
                auto want = model_map(g);
                for (uint32_t i = 0; i < 115; i++)
                    ASSERT_EQ(guest_rb(ctx(game::gc::floor_map + i)), want[i]) << "byte " << i;
                for (int f = 0; f < 5; f++)
                    for (int x = 0; x < 368; x++) {
                        // Put back before each call, so a column left by the previous x can't pass
                        // for a new one.
                        guest_ww(PLAYER_OBJECT + 268, UNTOUCHED);
                        // The upper half of the x argument is junk: the answer may depend on the
                        // low word alone.
                        uint32_t got = bztest::call_c(IS_DOOR_ELEV, {uint32_t(f), 0xabcd0000u | uint32_t(x)});
                        bool open = want[23 * f + x / 16] >> (x / 2 % 8) & 1;
                        int c = model_column(x);
                        ASSERT_EQ(got, open ? cell_addr(f, c) : 0u) << f << " " << x;
                        ASSERT_EQ(guest_rw(PLAYER_OBJECT + 268), open ? uint16_t(c) : UNTOUCHED) << f << " " << x;
                        seen.push_back(got);
                    }
                gametest::expect_kept();
            });
        EXPECT_GT(yields, 0);
    }
}

TEST(RoomsFloorMap, AColumnZeroDoorCoversThe22PixelsAroundItsX) {
    gametest::both_ways(
        [] {
            rooms_setup();
            guest_ww(cell_addr(1, 0), 0x1000);
        },
        [](std::vector<uint64_t>& seen) {
            bztest::call_c(INIT_FLOOR_MAP);
            // Pixels 54 and 55 share bit 27 and are both open, while 33 falls in bit 16 and 56 in
            // bit 28, just outside.
            for (uint32_t x : {33u, 34u, 54u, 55u, 56u}) seen.push_back(bztest::call_c(IS_DOOR_ELEV, {1, x}));
            EXPECT_EQ(seen, (std::vector<uint64_t>{0, cell_addr(1, 0), cell_addr(1, 0), cell_addr(1, 0), 0}));
        });
}

TEST(RoomsFloorMap, RoutinesHaveTheirLabels) {
    expect_routine({"init_floor_map", INIT_FLOOR_MAP, 17});
    expect_routine({"is_door_elev", IS_DOOR_ELEV, 17});
}

}  // namespace
