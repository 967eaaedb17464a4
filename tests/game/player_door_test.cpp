// The door states: a visit picture by picture with and without the sparkle, the snap onto
// the door's column, the wait that looks at the pointer only from its sixth field on, the
// phases that only count, and the wait's count that stops at 32767.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/player_states.h"

namespace {

using namespace statestest;

// The door pictures of a visit on floor 3 at the column x 220: the walk-in (fields 1 to
// 15), the wait (16 to 21; the pointer pulled down at its sixth field) and the way out (22
// to 36). Each row: first and last field, the picture, drawn only while the sparkle runs.
struct door_segment {
    // Source x of the picture. The five used in a visit lie 34 apart, from 204 to 340.
    uint32_t first, last, px;
    bool again;
};
// The segments must stay in field order without overlapping, because the expected list built from
// them is compared entry by entry. Field 31 belongs to none: nothing is drawn there even with the
// sparkle on.
constexpr door_segment DOOR_VISIT[] = {
    {5, 5, 204, false},   {6, 9, 204, true},    {10, 10, 238, false}, {11, 14, 238, true},
    {15, 15, 272, false}, {16, 21, 272, true},  {22, 25, 272, true},  {26, 26, 306, false},
    {27, 30, 306, true},  {32, 35, 306, true},  {36, 36, 340, false},
};

TEST(DoorStates, AVisitDrawsItsFivePicturesAtTheirSteps) {
    for (bool sparkle : {false, true}) {
        gametest::both_ways(
            [&] {
                prepare_states();
                stand(3, 207, 0);
                set_pw(po::sparkle_on, sparkle);
                // Not zero at the start, so the 0 expected after the visit shows that the door
                // states cleared it.
                guest_wl(C + gc::button_memory, 2);
                select(4, 1, 22, 0);
            },
            [&](std::vector<uint64_t>& seen) {
                for (uint32_t f = 1; f <= 36; f++) {
                    // Code 4, the pull down, is already there at field 18, the third field of the
                    // wait, yet the way out may not start before field 21, the sixth.
                    guest_wl(C + gc::pointer_y, f >= 18 ? 4 : 3);
                    run_row();
                    seen.push_back(pw(po::state_column) << 16 | pw(po::sub_state));
                    // The field that draws picture 272 also hands over to the wait. Step has to be
                    // back at 0 here, since the wait counts its own fields with it.
                    if (f == 15) {
                        EXPECT_EQ(pw(po::state_column), 0u);
                        EXPECT_EQ(pw(po::step), 0u);
                    }
                    if (f == 21) {
                        EXPECT_EQ(pw(po::state_column), 2u) << "out at the sixth wait field";
                        EXPECT_EQ(pw(po::sub_state), 29u);
                        EXPECT_EQ(pw(po::step), 0u);
                    }
                    // The tenth field of the way out: the phase has gone from 29 to 24 and the
                    // field shows no picture.
                    if (f == 31) {
                        EXPECT_EQ(pw(po::sub_state), 24u);
                    }
                }
                std::vector<draw> want;
                // Without the sparkle only the one-field segments remain, which gives five draws
                // at fields 5, 10, 15, 26 and 36; with it the list holds 31 draws.
                for (const door_segment& s : DOOR_VISIT)
                    if (sparkle || !s.again)
                        for (uint32_t f = s.first; f <= s.last; f++) want.push_back({f, s.px, 0, 220, 149, false});
                EXPECT_EQ(pictures(), want) << describe(pictures());
                // The one erase of the visit uses x 207, where the player stood, and not the
                // door's column 220, so it has to come before the snap.
                std::vector<lib_call> e = erases();
                ASSERT_EQ(e.size(), 1u);
                EXPECT_EQ(e[0].field, 5u);
                EXPECT_EQ(e[0].d0, 207u);
                EXPECT_EQ(e[0].d1, 149u);
                EXPECT_EQ(e[0].s[1], 207u);
                EXPECT_EQ(e[0].s[2], 41u);
                // The visit ends in the standing state. The 15 fields from 22 to 36 leave step at
                // 15, whereas the two earlier hand-overs set it to 0.
                EXPECT_EQ(pw(po::state_row), 0u);
                EXPECT_EQ(pw(po::state_column), 14u);
                EXPECT_EQ(pw(po::sub_state), 2u);
                EXPECT_EQ(pw(po::step), 15u);
                EXPECT_EQ(ps(po::x), 220);
                EXPECT_EQ(guest_rl(C + gc::button_memory), 0u);
                EXPECT_EQ(block_at(DRAW, 220, 149), "(340,0)");
                EXPECT_TRUE(sounds().empty());
                gametest::expect_kept();
            });
    }
}

TEST(DoorStates, TheWalkInSnapsXPlusSixteenOntoTheDoorColumn) {
    // The columns are multiples of 44: x + 16 is rounded down to one, but never below 44. So 71
    // gives 87 and column 44, 72 gives 88 and column 88, and 20 gives 36, which is raised to 44.
    struct snap_case {
        int16_t x, column_x;
    } cases[] = {{71, 44}, {72, 88}, {300, 308}, {20, 44}, {159, 132}, {160, 176}, {330, 308}};
    for (const snap_case& k : cases) {
        gametest::both_ways(
            [&] {
                prepare_states();
                stand(0, k.x, 0);
                set_pw(po::sub_state, 22);
                // With step 4 a single call is the fifth field of the walk-in, the one that
                // erases, snaps and draws the first picture.
                set_pw(po::step, 4);
            },
            [&](std::vector<uint64_t>& seen) {
                call_state(IN_DO_GO_IN);
                EXPECT_EQ(ps(po::x), k.column_x) << k.x;
                EXPECT_EQ(pw(po::sub_state), 28u);
                EXPECT_EQ(pictures(), (std::vector<draw>{{0, 204, 0, k.column_x, 41, false}})) << describe(pictures());
                ASSERT_EQ(erases().size(), 1u);
                // Erasing at the snapped column instead would leave the player's old image
                // standing at k.x.
                EXPECT_EQ(int32_t(erases()[0].d0), k.x);
                seen.push_back(pw(po::x));
            });
    }
}

// The wait from step 0 with the pointer pulled down from the first field on.
TEST(DoorStates, TheWaitIgnoresThePointerUntilItsSixthField) {
    for (uint32_t code : {4u, 3u, 0u}) {
        gametest::both_ways(
            [&] {
                prepare_states();
                stand(1, 88, 0);
                set_pw(po::state_row, 4);
                set_pw(po::step, 0);
                set_pw(po::sub_state, 28);
                guest_wl(C + gc::pointer_y, code);
            },
            [&](std::vector<uint64_t>& seen) {
                std::vector<uint32_t> d0;
                // The loop ends early once the wait moves to another column. The limit of 8
                // carries codes 3 and 0 two fields past the sixth, to show that time alone doesn't
                // end the wait.
                for (uint32_t f = 1; f <= 8 && pw(po::state_column) == 0; f++) {
                    call_state(IN_DO_WAIT);
                    d0.push_back(cpu.d[0]);
                    seen.push_back(pw(po::step));
                }
                if (code == 4) {
                    // The state returns 1 while it stays; the sixth call, entered with step 5,
                    // returns 4 and leaves.
                    EXPECT_EQ(d0, (std::vector<uint32_t>{1, 1, 1, 1, 1, 4}));
                    EXPECT_EQ(pw(po::state_column), 2u);
                    EXPECT_EQ(pw(po::sub_state), 29u);
                    EXPECT_EQ(pw(po::step), 0u);
                } else {
                    EXPECT_EQ(d0.size(), 8u);
                    EXPECT_EQ(pw(po::state_column), 0u);
                    EXPECT_EQ(pw(po::sub_state), 28u);
                    EXPECT_EQ(pw(po::step), 8u);
                }
                // The wait redraws its picture only while the sparkle runs, and this test doesn't
                // turn it on.
                EXPECT_TRUE(pictures().empty());
            });
    }
}

// A long wait: the count stops at 32767 and the pointer still lets the player out.
TEST(DoorStates, TheWaitsCountStopsAt32767) {
    gametest::both_ways(
        [&] {
            prepare_states();
            stand(1, 88, 0);
            set_pw(po::state_row, 4);
            // Two calls reach 32767 and two more must hold it there. One count further would read
            // as -32768 in a signed 16-bit word.
            set_pw(po::step, 32765);
        },
        [&](std::vector<uint64_t>& seen) {
            for (uint32_t step : {32766u, 32767u, 32767u, 32767u}) {
                call_state(IN_DO_WAIT);
                EXPECT_EQ(pw(po::step), step);
                EXPECT_EQ(pw(po::state_column), 0u);
            }
            // The stopped count still passes the test for the sixth field, so one call with the
            // pointer down is enough to leave and set step back to 0.
            guest_wl(C + gc::pointer_y, 4);
            call_state(IN_DO_WAIT);
            EXPECT_EQ(pw(po::state_column), 2u);
            EXPECT_EQ(pw(po::step), 0u);
            seen.push_back(pw(po::sub_state));
        });
}

TEST(DoorStates, OtherPhasesOnlyCount) {
    // The phases a visit passes through (22, 28, 29 and 24) are left out of this list.
    for (uint32_t pc : {IN_DO_GO_IN, IN_DO_COME})
        for (uint32_t phase : {0u, 2u, 23u, 25u, 27u, 30u}) {
            gametest::both_ways(
                [&] {
                    prepare_states();
                    stand(2, 132, 0);
                    set_pw(po::state_row, 4);
                    // With the sparkle on, a redraw in one of these phases would show up in the
                    // picture list too.
                    set_pw(po::sparkle_on, 1);
                    set_pw(po::sub_state, phase);
                    set_pw(po::step, 4);
                },
                [&](std::vector<uint64_t>& seen) {
                    // Twelve calls take step from 4 to 16, across the steps at which a matching
                    // phase would draw or hand over.
                    for (int f = 0; f < 12; f++) call_state(pc);
                    EXPECT_EQ(pw(po::step), 16u) << phase;
                    EXPECT_EQ(pw(po::sub_state), phase);
                    EXPECT_EQ(ps(po::x), 132);
                    EXPECT_EQ(pw(po::state_row), 4u);
                    EXPECT_TRUE(pictures().empty()) << phase;
                    EXPECT_TRUE(erases().empty()) << phase;
                    seen.push_back(pw(po::step));
                });
        }
}

}  // namespace
