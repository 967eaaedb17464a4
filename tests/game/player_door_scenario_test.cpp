// The player walks through a door: zorbo, the movement states and the door states run from
// the state table over a recorded pointer stream. The player runs right to an open door on
// floor 4, the pointer goes up, the door takes the player in, the pointer is pulled down
// after the sixth field inside and the player comes out standing at the door's column.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/player_states.h"

namespace {

using namespace statestest;

constexpr uint32_t ROW_0[15] = {0x10ac0c, 0x10ad3c, 0x10ae6e, 0x10af5c, 0x10b04c, 0x10b10c, 0x10a540, 0x10a6ec,
                                0x10a89c, 0x10a904, 0x10b1ce, 0x10b32e, 0x10a9c4, 0x10aae8, 0x10a96c};
constexpr uint32_t ROW_4[3] = {IN_DO_WAIT, IN_DO_GO_IN, IN_DO_COME};
constexpr uint32_t RECORDING = 0x258000;

// One reading every third field (3, 6, ... 51): four to the right, the pointer up at field
// 15 and kept there, pulled down at field 36 and kept there.
std::vector<int16_t> recording() {
    std::vector<int16_t> r;
    auto read = [&](int16_t x, int16_t y) { r.insert(r.end(), {0, x, y}); };
    for (int16_t x : {393, 403, 413, 423}) read(x, 234);
    for (int k = 0; k < 7; k++) read(423, 224);
    for (int k = 0; k < 6; k++) read(423, 234);
    return r;
}

TEST(DoorScenario, ThePlayerRunsToADoorGoesThroughAndComesOutStanding) {
    uint32_t door = 0;
    long yields = gametest::both_ways(
        [&] {
            prepare_states();
            stand(4, 150, 6);
            door = put_cell(4, 3, 0x2000);
            for (uint32_t k = 0; k < 15; k++) guest_wl(st(game::statics::player_state_table) + 4 * k, ROW_0[k]);
            for (uint32_t k = 0; k < 3; k++) guest_wl(st(game::statics::player_state_table) + 240 + 4 * k, ROW_4[k]);
            guest_wl(P + po::pointer_reader, ppc::demoHelp_pt_coord);
            uint32_t at = RECORDING;
            for (int16_t v : recording()) guest_ww(at, uint16_t(v)), at += 2;
            guest_wl(C + gc::demo_stream, RECORDING);
            guest_wl(C + gc::last_x, 383);
            guest_wl(C + gc::last_y, 234);
            guest_wl(C + gc::button_memory, 0);
        },
        [&](std::vector<uint64_t>& seen) {
            std::vector<uint32_t> rows;
            for (uint32_t f = 1; f <= 52; f++) {
                w().fields = f;
                field();
                rows.push_back(pw(po::state_row) << 8 | pw(po::state_column));
                seen.push_back(uint64_t(pw(po::x)) << 32 | pw(po::step) << 16 | pw(po::sub_state));
                if (f == 14) {
                    EXPECT_EQ(ps(po::x), 174) << "ran right from the third field";
                }
            }
            // The rows and columns: standing, running from field 3, the door from 15 (in at
            // 15 fields, out at the seventh wait field), standing again at 52.
            for (uint32_t f = 1; f <= 52; f++) {
                uint32_t want = f < 3 ? 6 : f < 15 ? 0 : f < 29 ? 0x401 : f < 36 ? 0x400 : f < 51 ? 0x402 : 14;
                EXPECT_EQ(rows[f - 1], want) << "field " << f;
            }
            std::vector<draw> want = {{19, 204, 0, 176, 185, false}, {24, 238, 0, 176, 185, false},
                                      {29, 272, 0, 176, 185, false}, {41, 306, 0, 176, 185, false},
                                      {51, 340, 0, 176, 185, false}};
            EXPECT_EQ(pictures(), want) << describe(pictures());
            // The door's erase at x before the snap; the standing state's at the door column.
            bool door_erase = false;
            for (const lib_call& c : erases())
                if (c.field == 19) {
                    door_erase = true;
                    EXPECT_EQ(c.d0, 174u);
                    EXPECT_EQ(c.d1, 185u);
                    EXPECT_EQ(c.s[2], 41u);
                } else {
                    EXPECT_TRUE(c.field < 15 || c.field == 52) << c.field;
                }
            EXPECT_TRUE(door_erase);
            EXPECT_EQ(frame_at(176, 186), 24);
            EXPECT_TRUE(erased_at(176, 185, 41));
            EXPECT_EQ(guest_rl(C + gc::demo_stream), RECORDING + 6 * 17);
            // The final P.
            EXPECT_EQ(ps(po::x), 176);
            EXPECT_EQ(ps(po::old_x), 174);
            EXPECT_EQ(ps(po::y), 186);
            EXPECT_EQ(pw(po::floor), 4u);
            EXPECT_EQ(pw(po::state_row), 0u);
            EXPECT_EQ(pw(po::state_column), 14u);
            EXPECT_EQ(pw(po::sub_state), 2u);
            EXPECT_EQ(pw(po::step), 15u);
            EXPECT_EQ(guest_rl(P + po::cell), door);
            EXPECT_EQ(pw(po::cell_column), 3u);
            EXPECT_EQ(pw(po::saved_column), 0u);
            EXPECT_EQ(guest_rl(C + gc::button_memory), 0u);
            EXPECT_EQ(guest_rl(C + gc::pointer_y), 0u);
            EXPECT_EQ(guest_rw(door), 0x2000u);
            EXPECT_TRUE(sounds().empty());
        });
    EXPECT_GT(yields, 0);
}

}  // namespace
