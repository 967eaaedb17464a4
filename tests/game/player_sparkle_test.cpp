// The sparkle over the player with its flicker windows and pictures, and the demo's recorded
// pointer readings.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/player_fixture.h"

namespace {

using namespace playertest;
constexpr uint32_t STREAM = 0x259000;

void prepare_sparkle(int16_t time) {
    prepare_player();
    stand(2, 120);
    set_pw(po::old_x, 60);
    set_pw(po::old_y, 40);
    set_pw(po::sparkle_time, uint16_t(time));
    set_pw(po::sparkle_on, 1);
}
// One call; the frame drawn at (x, y) or -1 (the drawing buffer is reset first).
int sparkle_field(int16_t x, int16_t y) {
    guest_wb(DRAW + 384 * uint32_t(y) + uint32_t(x), 0x7f);
    call_state(ppc::sparkle_anim);
    return frame_at(x, y);
}

// The window edges: drawn at 260, 242, 202, 184, ..., 30; hidden at 259, 243, 201, 185, ...
TEST(Sparkle, FlickerWindows) {
    struct window_case {
        int16_t t;
        bool drawn;
    } cases[] = {{999, true}, {260, true}, {259, false}, {243, false}, {242, true}, {202, true}, {201, false},
                 {185, false}, {184, true}, {144, true}, {143, false}, {127, false}, {126, true}, {96, true},
                 {95, false}, {79, false},  {78, true},  {48, true},  {47, false},  {31, false},  {30, true},
                 {1, true},    {0, true},   {-5, true}};
    for (const window_case& k : cases) {
        gametest::both_ways(
            [&] {
                prepare_sparkle(int16_t(k.t + 1));
                set_pw(po::sparkle_delay, 3);
                set_pw(po::sparkle_frame, 2);
            },
            [&](std::vector<uint64_t>&) {
                int f = sparkle_field(120, int16_t(144 - 30));
                EXPECT_EQ(f, k.drawn ? 45 : -1) << k.t;
                EXPECT_EQ(ps(po::sparkle_time), k.t);
                EXPECT_EQ(pw(po::sparkle_delay), k.drawn ? 2u : 3u) << "a hidden field keeps the delay";
                EXPECT_EQ(pw(po::sparkle_on), k.t == 0 ? 0u : 1u) << k.t;
                if (!k.drawn) {
                    EXPECT_EQ(cpu.d[0], 0u);
                }
            });
    }
}

// From a cleared record: picture 1 first, then a new picture every four drawn fields through
// frames 43 to 48; hidden fields count for nothing. 1000 fields: drawn without a break for
// the first 740.
TEST(Sparkle, PicturesCycleOverDrawnFields) {
    gametest::both_ways(
        [] { prepare_sparkle(1000); },
        [](std::vector<uint64_t>& seen) {
            std::vector<int> frames;
            for (int i = 0; i < 1000; i++) frames.push_back(sparkle_field(120, int16_t(144 - 30)));
            int first_hidden = -1, drawn = 0, k = 0;
            for (int i = 0; i < 1000; i++) {
                if (frames[i] < 0) {
                    if (first_hidden < 0) first_hidden = i;
                    continue;
                }
                int want = 43 + (1 + k / 4) % 6;
                ASSERT_EQ(frames[i], want) << "field " << i;
                k++, drawn++;
            }
            seen.push_back(uint64_t(drawn));
            EXPECT_EQ(first_hidden, 740);
            EXPECT_EQ(drawn, 1000 - 85);
            EXPECT_EQ(pw(po::sparkle_on), 0u);
        });
}

// After an elevator ride the sparkle is drawn at the old position.
TEST(Sparkle, AtTheOldPosition) {
    for (uint32_t at_old : {0u, 1u}) {
        gametest::both_ways(
            [&] {
                prepare_sparkle(500);
                set_pw(po::sparkle_at_old, at_old);
            },
            [&](std::vector<uint64_t>&) {
                call_state(ppc::sparkle_anim);
                EXPECT_EQ(frame_at(60, 40), at_old ? 44 : -1);
                EXPECT_EQ(frame_at(120, 144 - 30), at_old ? -1 : 44);
                gametest::expect_kept();
            });
    }
}

// demoHelp_pt_coord: three words a call, sign-extended, the path handed back.
TEST(DemoReplay, ConsecutiveRecordsSignExtended) {
    gametest::both_ways(
        [] {
            prepare_player();
            bztest::poke_words(STREAM, {1, 384, 234, 0xffff, 0x8000, 0x7fff, 3, 0, 400});
            guest_wl(C + gc::demo_stream, STREAM);
        },
        [](std::vector<uint64_t>&) {
            const int32_t want[3][3] = {{1, 384, 234}, {-1, -32768, 32767}, {3, 0, 400}};
            for (int i = 0; i < 3; i++) {
                uint32_t r = bztest::call_c(ppc::demoHelp_pt_coord, {PATH, C + gc::pointer_buttons,
                                                                    C + gc::pointer_x, C + gc::pointer_y});
                EXPECT_EQ(r, PATH);
                EXPECT_EQ(int32_t(guest_rl(C + gc::pointer_buttons)), want[i][0]) << i;
                EXPECT_EQ(int32_t(guest_rl(C + gc::pointer_x)), want[i][1]) << i;
                EXPECT_EQ(int32_t(guest_rl(C + gc::pointer_y)), want[i][2]) << i;
                EXPECT_EQ(guest_rl(C + gc::demo_stream), STREAM + 6 * uint32_t(i + 1));
            }
            gametest::expect_kept(0x0003);
        });
}

}  // namespace
