// The jump states: plain, short, hovering and bouncing jumps over a trajectory, landing at the
// start height plus the entries used; the throwing pose in the air; the sideways moves and
// the screen edges in the air.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/game/player_fixture.h"

namespace {

using namespace playertest;

// Runs the jump states directly by address, without zorbo, so no pointer read or transition
// interferes. The player's column picks the routine, and the routine moves the player, draws the
// frame and sets the step and column for the next field until landing puts the player back in row
// 0. Since no read happens, the tests set the held button, push and brake themselves.
constexpr uint32_t JUMP[9] = {0x10cd62, 0x10ce34, 0x10cf06, 0x10d0f4, 0x10d310,
                              0x10d4fc, 0x10d6dc, 0x10d8b6, 0x10d99e};
constexpr uint32_t FLOOR = 3;
// The player's y is 30 above its floor line, 180 for floor 3, so a jump starts at 150.
constexpr int16_t Y0 = 180 - 30;

// An entry is subtracted from y, so entries 0 to 19 rise and 21 to 35 fall. The 36 entries add up
// to 90 and not to 0, so a full jump ends at 60, and a skipped entry other than 20 shifts that
// height.
int16_t trajectory(int i) { return int16_t(20 - i); }

void prepare_jump(bool left = false, uint32_t stage = 1, bool hazard = false) {
    prepare_player();
    guest_ww(record_at(0), stage);
    guest_ww(st(game::statics::hazard_table) + 2 * stage, hazard ? 1 : 0);
    for (int i = 0; i < 36; i++) guest_ww(st(game::statics::jump_trajectory) + 2 * uint32_t(i), uint16_t(trajectory(i)));
    // Comes before the row, column and step are set, because it puts the player on the ground in
    // column 6.
    stand(FLOOR, 150);
    set_pw(po::state_row, 3);
    set_pw(po::state_column, 0);
    set_pw(po::step, 0xffff);
    // Holds the facing during the jump and is the column the player lands in.
    set_pw(po::saved_column, left ? 7 : 6);
    set_pw(po::jump_held, 1);
}

struct jump_run {
    std::vector<uint32_t> columns;  // the column of each field
    std::vector<int> frames;        // the frame drawn each field
    int fields = 0;
};
// Runs the jump until it leaves row 3; the button is released before field `release`.
jump_run run_jump(int release, int limit = 80) {
    // The limit ends the loop if a jump never lands. A release above it, such as 100, means the
    // button stays down throughout.
    jump_run r;
    while (pw(po::state_row) == 3 && r.fields < limit) {
        if (r.fields == release) set_pw(po::jump_held, 0);
        // Taken before the call, since the routine may already set the column for the next field.
        // The frame is looked up afterwards, at the place the player has moved to.
        uint32_t col = pw(po::state_column);
        r.columns.push_back(col);
        call_state(JUMP[col]);
        int16_t y = ps(po::y);
        r.frames.push_back(frame_at(ps(po::x), y));
        r.fields++;
    }
    return r;
}
std::vector<uint32_t> per_column(const jump_run& r) {
    std::vector<uint32_t> n(9, 0);
    for (uint32_t c : r.columns) n[c]++;
    return n;
}

// (release before field, fields, fields per column 0..7, entries skipped).
TEST(JumpStates, PlainShortAndHoveringJumps) {
    // A plain jump uses one entry a field. The short one skips entries 11 and 25, the first of
    // columns 3 and 5, and lands at 64 instead of 60. Hovering adds up to six fields to column 3
    // without using entries, so it lands where the plain jump does. Released before field 20,
    // column 3 lasts from field 11 to field 20, three more than usual.
    struct jump_case {
        const char* name;
        int release, fields;
        std::vector<uint32_t> columns;
        std::vector<int> skipped;
    } cases[] = {
        {"plain", 12, 36, {1, 1, 9, 7, 7, 9, 1, 1, 0}, {}},
        {"short", 0, 34, {1, 1, 9, 6, 7, 8, 1, 1, 0}, {11, 25}},
        {"hover", 100, 42, {1, 1, 9, 13, 7, 9, 1, 1, 0}, {}},
        {"hover released", 20, 39, {1, 1, 9, 10, 7, 9, 1, 1, 0}, {}},
    };
    for (const jump_case& k : cases)
        for (bool left : {false, true}) {
            gametest::both_ways(
                [&] { prepare_jump(left); },
                [&](std::vector<uint64_t>& seen) {
                    jump_run r = run_jump(k.release);
                    for (uint32_t c : r.columns) seen.push_back(c);
                    EXPECT_EQ(r.fields, k.fields) << k.name;
                    EXPECT_EQ(per_column(r), k.columns) << k.name;
                    int16_t y = Y0;
                    for (int i = 0; i < 36; i++)
                        if (std::find(k.skipped.begin(), k.skipped.end(), i) == k.skipped.end()) y -= trajectory(i);
                    EXPECT_EQ(ps(po::y), y) << k.name;
                    for (size_t i = 0; i < r.columns.size(); i++)
                        ASSERT_EQ(r.frames[i], int(r.columns[i]) + (left ? 16 : 8)) << k.name << " field " << i;
                    EXPECT_EQ(pw(po::state_row), 0u);
                    EXPECT_EQ(pw(po::state_column), left ? 7u : 6u);
                    EXPECT_EQ(pw(po::anim_phase), 1u);
                    EXPECT_EQ(pw(po::step), 35u);
                    EXPECT_EQ(ps(po::old_x), 150);
                    EXPECT_EQ(pw(po::hover_done), 0u);
                    EXPECT_EQ(pw(po::short_jump), 0u);
                    gametest::expect_kept();
                });
        }
}

// A bounce mirrors the stored step: 30 -> 5 (column 2), 20 -> 15 (3), 17 -> 18 (4).
TEST(JumpStates, BounceTurnsTheDescentBackUp) {
    // The new step is 35 minus the old one, and its entry is used in the same field. The column is
    // the one for the field after: step 9 is still followed by column 2, while 10 is the last
    // entry of column 2 and leads to 3.
    struct bounce_case {
        uint16_t step;
        int16_t s;
        uint32_t col;
    } cases[] = {{30, 5, 2}, {26, 9, 2}, {25, 10, 3}, {20, 15, 3}, {19, 16, 3}, {18, 17, 4}, {17, 18, 4}};
    for (const bounce_case& k : cases)
        for (bool left : {false, true}) {
            gametest::both_ways(
                [&] {
                    prepare_jump(left);
                    set_pw(po::state_column, 8);
                    set_pw(po::step, k.step);
                    // Close to the right edge with deadly ends switched on, and x must still come
                    // out as 340.
                    set_pw(po::x, 340);
                    guest_ww(st(game::statics::hazard_table) + 2, 1);
                },
                [&](std::vector<uint64_t>&) {
                    call_state(JUMP[8]);
                    EXPECT_EQ(ps(po::step), k.s);
                    EXPECT_EQ(pw(po::state_column), k.col);
                    EXPECT_EQ(ps(po::y), Y0 - trajectory(k.s));
                    EXPECT_EQ(frame_at(340, Y0 - trajectory(k.s)), int(k.col) + 8 + (left ? 8 : 0));
                    EXPECT_EQ(ps(po::x), 340);
                    EXPECT_EQ(pw(po::state_row), 3u);
                });
        }
}

// The throwing pose: 9 at the jump start shows it for six fields; the count keeps falling
// and stops at its lowest.
TEST(JumpStates, ThrowingPoseInTheAir) {
    for (bool left : {false, true})
        for (int16_t start : {int16_t(9), int16_t(-32767)}) {
            // Starting near the lowest value shows that the count does not wrap round to a
            // positive number, which would bring the pose back.
            gametest::both_ways(
                [&] {
                    prepare_jump(left);
                    set_pw(po::throw_time, uint16_t(start));
                },
                [&](std::vector<uint64_t>&) {
                    jump_run r = run_jump(12);
                    int pose = left ? 54 : 53;
                    for (size_t i = 0; i < 8; i++) {
                        int want = start == 9 && i < 6 ? pose : int(r.columns[i]) + (left ? 16 : 8);
                        EXPECT_EQ(r.frames[i], want) << "field " << i;
                    }
                    // Two of the 36 fields take 2 from the count and the other 34 take 1, so 9
                    // ends at -29.
                    EXPECT_EQ(ps(po::throw_time), start == 9 ? 9 - 2 - 2 - 34 : -32768);
                });
        }
}

// Sideways in the air over a short jump: (air_push, air_brake) -> the x change over the
// first 21 fields and the rest; the slow drift moves every second field until step 21.
TEST(JumpStates, SidewaysMoves) {
    // A full push moves 2 a field, but not in the crouch, leap or landing. Of the first 21 fields
    // 19 move, which gives 38, and of the 13 left 12 move, which gives 24.
    struct side_case {
        uint32_t push, brake;
        int moved_by_21, moved_after;
    } cases[] = {{1, 0, 38, 24}, {1, 1, 0, 0}, {0, 1, 18, 0}, {0, 0, 0, 0}, {2, 1, 18, 0}};
    for (const side_case& k : cases)
        for (bool left : {false, true}) {
            gametest::both_ways(
                [&] {
                    prepare_jump(left);
                    set_pw(po::air_push, k.push);
                    set_pw(po::air_brake, k.brake);
                    set_pw(po::jump_held, 0);
                },
                [&](std::vector<uint64_t>&) {
                    int sign = left ? -1 : 1;
                    // Entry 11 is skipped in a short jump, so these 21 fields end at step 21,
                    // where the slow drift stops.
                    for (int f = 0; f < 21; f++) call_state(JUMP[pw(po::state_column)]);
                    EXPECT_EQ(ps(po::x), 150 + sign * k.moved_by_21) << k.push << k.brake;
                    int16_t at = ps(po::x);
                    run_jump(100);
                    EXPECT_EQ(ps(po::x), at + sign * k.moved_after) << k.push << k.brake;
                });
        }
}

// At the edges in the air: drawn past the clamp, held back afterwards, the sound once per
// contact; with deadly ends the step past 342 (12) enters the dying row. The crouch, leap,
// landing and bounce never move nor test the edge.
TEST(JumpStates, ScreenEdgesInTheAir) {
    for (bool left : {false, true})
        for (bool hazard : {false, true}) {
            gametest::both_ways(
                [&] {
                    prepare_jump(left, 1, hazard);
                    // Step 1 makes entry 2 the next one, the first of column 2, so the few fields
                    // run here stay in a state that moves sideways.
                    set_pw(po::state_column, 2);
                    set_pw(po::step, 1);
                    set_pw(po::air_push, 1);
                    set_pw(po::x, left ? (hazard ? 16 : 28) : (hazard ? 338 : 326));
                    set_pw(po::edge_sound, 1);
                },
                [&](std::vector<uint64_t>&) {
                    int sign = left ? -1 : 1;
                    std::vector<int16_t> xs;
                    for (int f = 0; f < 4 && pw(po::state_row) == 3; f++) {
                        call_state(JUMP[pw(po::state_column)]);
                        xs.push_back(ps(po::x));
                    }
                    if (!hazard) {
                        int16_t edge = left ? 24 : 330;
                        // From 326 the player goes to 328 and 330 and then stays there; on the
                        // left from 28 to 26 and 24.
                        EXPECT_EQ(xs, (std::vector<int16_t>{int16_t(edge - 2 * sign), edge, edge, edge}));
                        EXPECT_EQ(sounds(), std::vector<uint32_t>{14});
                        EXPECT_EQ(pw(po::edge_sound), 1u);
                        EXPECT_EQ(pw(po::state_row), 3u);
                    } else {
                        int16_t end = left ? 12 : 342;
                        // The limit itself is still survived. The next step, to 344 or 10, is not
                        // clamped but kills, and the loop ends because the row has changed.
                        EXPECT_EQ(xs, (std::vector<int16_t>{int16_t(end - 2 * sign), end, int16_t(end + 2 * sign)}));
                        EXPECT_EQ(pw(po::state_row), 6u);
                        EXPECT_EQ(pw(po::saved_row), 3u);
                        EXPECT_EQ(pw(po::state_column), 0u);
                        EXPECT_EQ(pw(po::step), 0u);
                        EXPECT_EQ(pw(po::died), 1u);
                        EXPECT_TRUE(sounds().empty());
                    }
                });
        }
    for (uint32_t col : {0u, 1u, 7u, 8u}) {
        gametest::both_ways(
            [&] {
                prepare_jump(false, 1, true);
                set_pw(po::state_column, col);
                // The step each column finds in a real jump: one before its own entry, which for
                // column 0 is -1, and a point in the descent for the bounce.
                set_pw(po::step, col == 8 ? 30 : col == 7 ? 34 : col - 1);
                set_pw(po::air_push, 1);
                // Already past the deadly limit of 342 with a push to the right, so a single edge
                // test or move in these states would show.
                set_pw(po::x, 344);
            },
            [&](std::vector<uint64_t>&) {
                call_state(JUMP[col]);
                EXPECT_EQ(ps(po::x), 344);
                EXPECT_NE(pw(po::state_row), 6u) << col;
            });
    }
}

}  // namespace
