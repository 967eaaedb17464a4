// The dying states: a whole death from the stars to the parking state, with the frames
// missing on every sixth field and sound 7 on each field of the stars; the elevator picture
// of a death during a ride; the end of the fall; a death in the air.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/player_states.h"

namespace {

using namespace statestest;

// The frame expected on field k of the fall (1-based): 27, 28, 29 for ten fields each.
int fall_frame(uint32_t k) { return 27 + int((k - 1) / 10 % 3); }

struct death_case {
    uint32_t floor;
    int16_t y;            // where the player died
    uint32_t fall_fields; // fields drawn in the fall; the next one ends it
};

// Entered at column 0 with step 0, the field counter running from 1.
TEST(DyingStates, ADeathRunsStarsEyesAndTheFallToTheParkingState) {
    const death_case cases[] = {{2, 114, 51}, {4, 186, 15}, {0, 42, 87}, {2, 74, 71}};  // the last in the air
    for (const death_case& k : cases) {
        gametest::both_ways(
            [&] {
                prepare_states();
                stand(k.floor, 150, 7);
                set_pw(po::y, uint16_t(k.y));
                set_pw(po::saved_row, k.y == int16_t(FLOOR_LINES[k.floor] - 30) ? 0 : 3);
                set_pw(po::saved_column, 7);
                set_pw(po::state_row, 6);
                set_pw(po::state_column, 0);
                set_pw(po::step, 0);
                set_pw(po::died, 1);
                set_pw(po::sparkle_on, 1);
            },
            [&](std::vector<uint64_t>& seen) {
                int16_t y = k.y;
                uint32_t f = 0;
                auto field = [&] {
                    ++f;
                    set_cw(gc::field_count, f);
                    run_row();
                    seen.push_back(pw(po::state_column) << 16 | pw(po::step));
                };
                for (uint32_t n = 1; n <= 40; n++) {
                    field();
                    EXPECT_EQ(frame_at(150, y), f % 6 ? 25 : -1) << n;
                    EXPECT_EQ(pw(po::state_column), n < 40 ? 0u : 1u) << n;
                }
                EXPECT_EQ(sounds(), std::vector<uint32_t>(40, 7));
                for (uint32_t n = 1; n <= 29; n++) {
                    field();
                    EXPECT_EQ(frame_at(150, y), f % 6 ? (n < 29 ? 26 : 27) : -1) << n;
                    EXPECT_EQ(pw(po::state_column), n < 29 ? 1u : 2u) << n;
                }
                EXPECT_EQ(pw(po::step), 0u);
                // The stars' and eyes' erase: the shadow row of where the player is.
                std::vector<lib_call> e = erases();
                ASSERT_EQ(e.size(), 69u);
                EXPECT_EQ(e[0].d1, uint32_t(y - 1));
                EXPECT_EQ(int32_t(e[0].s[2]), y - int32_t(FLOOR_LINES[k.floor]) + 71);
                ASSERT_EQ(block_copies().size(), 1u);  // the fall's first save
                for (uint32_t n = 1; n <= k.fall_fields; n++) {
                    field();
                    y = int16_t(y + 2);
                    EXPECT_EQ(ps(po::y), y);
                    EXPECT_EQ(frame_at(150, y), f % 6 ? fall_frame(n) : -1) << n;
                    EXPECT_EQ(pw(po::state_column), uint32_t(fall_frame(n + 1) - 25)) << n;
                    EXPECT_EQ(pw(po::sparkle_on), 1u);
                }
                EXPECT_LE(y, 216);
                field();
                EXPECT_EQ(cpu.d[0], 1u) << "the fall's end";
                EXPECT_EQ(ps(po::y), y + 2);
                EXPECT_GT(y + 2, 216);
                EXPECT_EQ(pw(po::state_column), 5u);
                EXPECT_EQ(pw(po::sparkle_on), 0u);
                EXPECT_EQ(frame_at(150, y), -1) << "erased, not drawn again";
                EXPECT_EQ(block_copies().size(), 1 + 2 * k.fall_fields + 1);
                uint32_t step = pw(po::step);
                size_t made = w().calls.size();
                for (int n = 0; n < 5; n++) field();
                EXPECT_EQ(w().calls.size(), made) << "the parking state does nothing";
                EXPECT_EQ(pw(po::step), step);
                EXPECT_EQ(ps(po::x), 150);
                EXPECT_EQ(pw(po::state_row), 6u);
                EXPECT_EQ(sounds().size(), 40u);
                EXPECT_TRUE(pictures().empty());
                gametest::expect_kept();
            });
    }
}

// The row and column left: only a death during the ride up (1, 3) or down (2, 4) shows the
// closed elevator at the departure again.
TEST(DyingStates, TheStarsCloseTheElevatorOfARide) {
    struct ride_case {
        uint32_t row, column;
        int px;
    } cases[] = {{1, 3, 0}, {2, 4, 204}, {1, 4, -1}, {2, 3, -1}, {0, 3, -1}, {1, 0, -1}, {3, 4, -1}, {2, 0, -1}};
    for (const ride_case& k : cases) {
        gametest::both_ways(
            [&] {
                prepare_states();
                stand(1, 264, 0);
                set_pw(po::old_x, 88);
                set_pw(po::old_floor, 3);
                set_pw(po::saved_row, k.row);
                set_pw(po::saved_column, k.column);
                set_pw(po::state_row, 6);
                set_cw(gc::field_count, 1);
            },
            [&](std::vector<uint64_t>& seen) {
                call_state(DYIN_STAR);
                std::vector<draw> want;
                if (k.px >= 0) want.push_back({0, uint32_t(k.px), 33, 88, 149, false});
                EXPECT_EQ(pictures(), want) << k.row << " " << k.column;
                ASSERT_EQ(erases().size(), 1u);
                EXPECT_EQ(frame_at(264, 78), 25);
                if (k.px >= 0) {
                    EXPECT_EQ(block_at(DRAW, 88, 149), k.px ? "(204,33)" : "(0,33)");
                }
                seen.push_back(w().calls.size());
            });
    }
}

// From y = 214: the next field draws at 216, the one after ends the fall at 218 with the
// background put back and neither a save nor a frame; step runs on in each fall column.
TEST(DyingStates, TheFallEndsBelowLine216) {
    for (uint32_t column : {2u, 3u, 4u}) {
        gametest::both_ways(
            [&] {
                prepare_states();
                stand(4, 60, 0);
                set_pw(po::y, 214);
                set_pw(po::state_row, 6);
                set_pw(po::state_column, column);
                set_pw(po::step, 3);
                set_pw(po::sparkle_on, 1);
                set_cw(gc::field_count, 7);
                // The background saved at 214 on the field before.
                for (uint32_t r = 0; r < 30; r++)
                    for (uint32_t x = 0; x < 32; x++) guest_wb(SHADOW + 384 * r + x, uint8_t(0xa0 + r));
            },
            [&](std::vector<uint64_t>& seen) {
                run_row();
                EXPECT_EQ(ps(po::y), 216);
                EXPECT_EQ(frame_at(60, 216), 25 + int(column));
                EXPECT_EQ(guest_rb(DRAW + 384 * 214 + 60), 0xa0);
                EXPECT_EQ(pw(po::step), 4u);
                EXPECT_EQ(pw(po::state_column), column);
                EXPECT_EQ(block_copies().size(), 2u);
                set_cw(gc::field_count, 8);
                run_row();
                EXPECT_EQ(cpu.d[0], 1u);
                EXPECT_EQ(ps(po::y), 218);
                EXPECT_EQ(guest_rb(DRAW + 384 * 216 + 60), 0xa2) << "the frame at 216 erased";
                EXPECT_EQ(frame_at(60, 218), -1);
                EXPECT_EQ(block_copies().size(), 3u);
                EXPECT_EQ(pw(po::state_column), 5u);
                EXPECT_EQ(pw(po::sparkle_on), 0u);
                EXPECT_EQ(pw(po::step), 5u);
                EXPECT_EQ(ps(po::x), 60);
                gametest::expect_kept();
                seen.push_back(pw(po::y));
            });
    }
}

}  // namespace
