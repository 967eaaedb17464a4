// The player's start: dead_init's placing and ride by the start cell's kind, and
// shadow_copy's 72 lines behind the player's floor.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/player_fixture.h"

namespace {

using namespace playertest;

// Setting the lowest bit keeps each byte nonzero, so a copied byte cannot be mistaken for a
// cleared one in the shadow.
uint8_t drawing_byte(uint32_t line, uint32_t x) { return uint8_t((line * 7 + x * 13) | 1); }
void pattern_drawing() {
    for (uint32_t line = 0; line < 240; line++)
        for (uint32_t x = 0; x < 384; x++) guest_wb(DRAW + 384 * line + x, drawing_byte(line, x));
}

TEST(PlayerStart, ShadowCopyTakesTheLinesAboveTheFloor) {
    for (uint32_t floor : {0u, 2u, 4u}) {
        long yields = gametest::both_ways(
            [&] {
                prepare_player();
                pattern_drawing();
                set_pw(po::floor, floor);
            },
            [&](std::vector<uint64_t>&) {
                bztest::call_c(ppc::shadow_copy, {C});
                uint32_t first = FLOOR_LINES[floor] - 72;
                for (uint32_t r = 0; r < 72; r++)
                    for (uint32_t x : {0u, 1u, 200u, 383u})
                        ASSERT_EQ(guest_rb(SHADOW + 384 * r + x), drawing_byte(first + r, x)) << floor << " " << r;
                EXPECT_EQ(guest_rb(SHADOW + 0x6c00), 0u) << "nothing past the 72 lines";
                gametest::expect_kept();
            });
        EXPECT_GT(yields, 0);
    }
}

// (stage, start floor, start column, start cell word) -> the rate and the ride.
TEST(PlayerStart, DeadInitPlacesThePlayerAndPicksTheRide) {
    // Of these cells, those with f as the top hex digit give row 2 and ride 4; the others, 0xe000
    // among them, give row 1 and ride 3. The rate is 3 on stage 3 and 5 on the other stages here.
    struct start_case {
        uint32_t stage, floor, col;
        uint16_t cell;
        uint32_t rate, row, ride;
    } cases[] = {{3, 4, 0, 0xf000, 3, 2, 4}, {1, 0, 6, 0xe000, 5, 1, 3}, {2, 2, 3, 0x1234, 5, 1, 3},
                 {5, 1, 2, 0xf0ff, 5, 2, 4}, {3, 3, 5, 0x0000, 3, 1, 3}};
    for (const start_case& k : cases) {
        gametest::both_ways(
            [&] {
                prepare_player();
                pattern_drawing();
                guest_ww(record_at(0), k.stage);
                guest_ww(LAYOUT + game::sl::start_floor, k.floor);
                guest_ww(LAYOUT + game::sl::start_column, k.col);
                // Seven two-byte cells a floor: floor 1, column 2 is at byte 18 of the cells.
                guest_ww(LAYOUT + game::sl::cells + 14 * k.floor + 2 * k.col, k.cell);
                // The checks below look for this address in the player's cell field, which shows
                // that the lookup's answer is stored as given.
                w().answers[plib::is_door_elev] = [](const lib_call&) { return answer{LAYOUT + 0x777}; };
                // Leftovers in fields that the start has to reset; sub_state must come back as 1
                // and the others as 0.
                set_pw(po::step, 9), set_pw(po::saved_row, 3), set_pw(po::saved_column, 7);
                set_pw(po::sparkle_on, 1), set_pw(po::throw_delay, 4), set_pw(po::sub_state, 8);
            },
            [&](std::vector<uint64_t>&) {
                call_state(ppc::dead_init);
                int16_t x = int16_t(44 + 44 * k.col), y = int16_t(FLOOR_LINES[k.floor] - 30);
                EXPECT_EQ(pw(po::anim_rate), k.rate);
                EXPECT_EQ(pw(po::floor), k.floor);
                EXPECT_EQ(pw(po::old_floor), k.floor);
                EXPECT_EQ(ps(po::x), x);
                EXPECT_EQ(ps(po::old_x), x);
                EXPECT_EQ(ps(po::y), y);
                EXPECT_EQ(ps(po::old_y), y);
                auto looked = calls(plib::is_door_elev);
                ASSERT_EQ(looked.size(), 1u);
                // The lookup gets the floor and the new x, so x has to be worked out before the
                // call: column 6 gives 44 + 264 = 308.
                EXPECT_EQ(looked[0].d0, k.floor);
                EXPECT_EQ(looked[0].d1, uint32_t(x));
                EXPECT_EQ(guest_rl(P + game::po::cell), LAYOUT + 0x777);
                EXPECT_EQ(pw(po::state_row), k.row);
                EXPECT_EQ(pw(po::state_column), k.ride);
                EXPECT_EQ(pw(po::step), 0u);
                EXPECT_EQ(pw(po::saved_row), 0u);
                EXPECT_EQ(pw(po::saved_column), 0u);
                EXPECT_EQ(pw(po::sub_state), 1u);
                EXPECT_EQ(pw(po::sparkle_on), 0u);
                EXPECT_EQ(pw(po::throw_delay), 0u);
                EXPECT_EQ(pw(po::frame_sync), 1u);
                EXPECT_EQ(guest_rb(SHADOW + 384 * 71 + 5), drawing_byte(FLOOR_LINES[k.floor] - 1, 5));
                EXPECT_EQ(guest_rb(DRAW + 384 * uint32_t(y) + uint32_t(x)), drawing_byte(uint32_t(y), uint32_t(x)))
                    << "nothing drawn";
                gametest::expect_kept();
            });
    }
}

}  // namespace
