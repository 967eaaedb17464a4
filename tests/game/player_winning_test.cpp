// The winning states: the dance's frames and steps, the pose that saves the background on
// its last call, and the spin that carries the background up and out of the picture.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/player_states.h"

namespace {

using namespace statestest;

// zorbo's entry into the won row, standing on floor 1 at x 100.
void enter_won() {
    prepare_states();
    stand(1, 100, 6);
    set_pw(po::state_row, 5);
    set_pw(po::state_column, 0);
    set_pw(po::anim_rate, 10);
    set_pw(po::anim_count, 10);
    set_pw(po::anim_phase, 36);
    set_pw(po::step, 0);
    set_pw(po::sparkle_on, 1);
    set_pw(po::sparkle_time, 77);
}

TEST(WinningStates, TheDanceSwapsEveryTenFieldsThenThePoseSavesOnItsLastCall) {
    gametest::both_ways(enter_won, [&](std::vector<uint64_t>& seen) {
        const int y = 78;
        for (uint32_t n = 1; n <= 150; n++) {
            run_row();
            bool right = (n / 10) % 2 == 1;
            int x = right ? 102 : 100;
            EXPECT_EQ(frame_at(x, y), right ? 37 : 36) << n;
            EXPECT_EQ(ps(po::x), x) << n;
            EXPECT_EQ(ps(po::old_x), x) << n;
            seen.push_back(pw(po::anim_count));
        }
        EXPECT_EQ(pw(po::state_column), 1u);
        EXPECT_EQ(pw(po::step), 0u);
        EXPECT_EQ(pw(po::anim_phase), 38u);
        // Each dance call erased where the last frame was.
        std::vector<lib_call> e = erases();
        ASSERT_EQ(e.size(), 150u);
        EXPECT_EQ(e[0].d0, 100u);
        EXPECT_EQ(e[10].d0, 102u);
        EXPECT_EQ(e[10].d1, 77u);
        EXPECT_EQ(e[10].s[1], 102u);
        EXPECT_EQ(e[10].s[2], 41u);
        // The pose: frame 38 at x + 2; the background saved only on the 30th call, after
        // the erase and before the frame.
        for (uint32_t n = 1; n <= 30; n++) {
            run_row();
            EXPECT_EQ(frame_at(102, y), 38) << n;
            EXPECT_EQ(block_copies().size(), n == 30 ? 1u : 0u) << n;
        }
        const std::vector<lib_call>& c = w().calls;
        ASSERT_GE(c.size(), 2u);
        EXPECT_EQ(c[c.size() - 2].pc, DM);
        lib_call save = c.back();
        EXPECT_EQ(save.pc, RM_QN);
        EXPECT_EQ(save.d0, 0u);
        EXPECT_EQ(save.d1, 0u);
        EXPECT_EQ((std::vector<uint32_t>(save.s, save.s + 6)), (std::vector<uint32_t>{SHADOW, 384, 32, 30, 102, 78}));
        for (uint32_t r = 0; r < 30; r++)
            for (uint32_t k = 0; k < 32; k++)
                EXPECT_EQ(guest_rb(SHADOW + 384 * r + k), shadow_byte(42 + r, 102 + k)) << r << " " << k;
        EXPECT_EQ(pw(po::state_column), 2u);
        EXPECT_EQ(pw(po::step), 0u);
        EXPECT_EQ(pw(po::anim_phase), 0u);
        EXPECT_EQ(pw(po::sparkle_on), 1u);
        gametest::expect_kept();
    });
}

// The spin from the pose at y = 42 (floor 0): frames 39 to 42, five calls each, two lines
// higher each call; the last frame at y 2, then y 0 without a frame, the sparkle off and the
// parking state. Each call puts back what the last one saved, so the picture ends as it was
// before the pose's frame.
TEST(WinningStates, TheSpinRisesOutOfThePictureAndLeavesTheBackground) {
    gametest::both_ways(
        [&] {
            enter_won();
            stand(0, 200, 6);
            set_pw(po::state_row, 5);
            set_pw(po::state_column, 1);
            set_pw(po::anim_phase, 38);
            set_pw(po::step, 29);
            set_pw(po::sparkle_on, 1);
            set_pw(po::sparkle_time, 77);
            for (uint32_t i = 0; i < 384 * 80; i++) guest_wb(DRAW + i, uint8_t(0x90 + i % 7));
        },
        [&](std::vector<uint64_t>& seen) {
            run_row();  // the pose's last call: the save, then frame 38
            ASSERT_EQ(pw(po::state_column), 2u);
            std::vector<uint8_t> before(384 * 80);
            for (uint32_t i = 0; i < before.size(); i++) before[i] = guest_rb(DRAW + i);
            before[384 * 42 + 200] = guest_rb(SHADOW);  // under frame 38
            for (uint32_t n = 1; n <= 20; n++) {
                run_row();
                EXPECT_EQ(ps(po::y), 42 - 2 * int(n));
                EXPECT_EQ(frame_at(200, 42 - 2 * int(n)), 39 + int(n / 5 % 4)) << n;
                seen.push_back(pw(po::anim_phase));
            }
            EXPECT_EQ(pw(po::state_row), 5u);
            size_t copies = block_copies().size();
            run_row();
            EXPECT_EQ(ps(po::y), 0);
            EXPECT_EQ(block_copies().size(), copies + 1) << "the restore alone";
            EXPECT_EQ(pw(po::state_row), 6u);
            EXPECT_EQ(pw(po::state_column), 5u);
            EXPECT_EQ(pw(po::sparkle_on), 0u);
            EXPECT_EQ(pw(po::sparkle_time), 77u);
            EXPECT_EQ(pw(po::step), 1u);
            EXPECT_EQ(ps(po::x), 200);
            for (uint32_t i = 0; i < before.size(); i++) ASSERT_EQ(guest_rb(DRAW + i), before[i]) << i;
            // The restores went where the saves were taken.
            std::vector<lib_call> b = block_copies();
            EXPECT_EQ(b[1].d0, 200u);
            EXPECT_EQ(b[1].d1, 42u);
            EXPECT_EQ((std::vector<uint32_t>(b[1].s, b[1].s + 6)), (std::vector<uint32_t>{DRAW, 384, 32, 30, 0, 0}));
            EXPECT_EQ(b[2].s[5], 40u);
            EXPECT_TRUE(erases().size() == 1) << "the spin does not use dm";
            run_row();  // parked: nothing more
            EXPECT_EQ(block_copies().size(), copies + 1);
            EXPECT_EQ(pw(po::step), 1u);
            gametest::expect_kept();
        });
}

}  // namespace
