// The player over many fields as the display signal drives it: zorbo once a field with the
// real movement and jump states, the pointer read from a recording through
// demoHelp_pt_coord. The player stands on floor 4, runs right, jumps, lands on a hazard that
// its handler reports defeated (the bounce, the reward and the star), lands again and runs
// into the right edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/game/player_fixture.h"

namespace {

using namespace playertest;
namespace eg = game::eegg;

constexpr uint32_t ROW0[15] = {0x10ac0c, 0x10ad3c, 0x10ae6e, 0x10af5c, 0x10b04c, 0x10b10c, 0x10a540, 0x10a6ec,
                               0x10a89c, 0x10a904, 0x10b1ce, 0x10b32e, 0x10a9c4, 0x10aae8, 0x10a96c};
constexpr uint32_t ROW3[9] = {0x10cd62, 0x10ce34, 0x10cf06, 0x10d0f4, 0x10d310,
                              0x10d4fc, 0x10d6dc, 0x10d8b6, 0x10d99e};
constexpr int16_t TRAJ[36] = {0, 0, 6, 6, 5, 5, 4, 4, 3, 3, 2, 2, 1, 1, 0, 0, 0, 0,
                              0, 0, 0, 0, -1, -1, -2, -2, -3, -3, -4, -4, -5, -5, -6, -6, 0, 0};
constexpr uint32_t STREAM = 0x259000, HAZARD_HANDLER = 0x25a000, FIELDS = 130;
constexpr int16_t START_X = 100, GROUND = 216 - 30;

// The hazard's handler: clears the record's status and reports it defeated.
//   move.l a0,-(a7) ; movea.l d0,a0 ; clr.w 38(a0) ; movea.l (a7)+,a0 ; moveq #0,d0 ; rts
void hazard_handler() {
    bztest::poke_words(HAZARD_HANDLER, {0x2f08, 0x2040, 0x4268, 38, 0x205f, 0x7000, 0x4e75});
}

// One reading every third field: the pointer moves right by one each read; button 1 goes
// down at the fifth read (field 15, counting from field 3) and stays down for three more.
void recording() {
    std::vector<uint16_t> words;
    for (uint32_t k = 1; k <= FIELDS / 3 + 1; k++) {
        uint16_t buttons = k >= 4 && k <= 7 ? 1 : 0;
        words.insert(words.end(), {buttons, uint16_t(383 + k), 234});
    }
    for (size_t i = 0; i < words.size(); i++) guest_ww(STREAM + 2 * uint32_t(i), words[i]);
    guest_wl(C + gc::demo_stream, STREAM);
}

struct seen_field {
    int16_t x, y;
    uint32_t row, col;
    bool operator==(const seen_field&) const = default;
};

// The fields as worked out from the states' rules for this recording and trajectory.
std::vector<seen_field> expected() {
    std::vector<seen_field> v;
    int16_t x = START_X, y = GROUND;
    for (int n = 1; n <= 2; n++) v.push_back({x, y, 0, 6});           // standing
    for (int n = 3; n <= 11; n++) v.push_back({x += 2, y, 0, 0});     // the first read turns it into a run
    // Field 12: button 1 at the read; the jump runs its steps 0 to 28, moving on steps 2 on.
    for (int s = 0; s <= 28; s++) {
        if (s >= 2) x += 2;
        y -= TRAJ[s];
        uint32_t next = s == 0 ? 1 : s < 10 ? 2 : s < 17 ? 3 : s < 24 ? 4 : 5;
        v.push_back({x, y, 3, s == 28 ? 8u : next});  // step 28 lands on the hazard: the bounce
    }
    // The bounce at 35 - 28 = 7, then a short jump (the button is up at step 10).
    y -= TRAJ[7];
    v.push_back({x, y, 3, 2});
    for (int s : {8, 9, 10, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 26, 27, 28, 29, 30, 31, 32, 33, 34}) {
        x += 2;
        y -= TRAJ[s];
        uint32_t next = s < 10 ? 2 : s < 17 ? 3 : s < 24 ? 4 : s < 33 ? 5 : s == 33 ? 6 : 7;
        v.push_back({x, y, 3, next});
    }
    v.push_back({x, y, 0, 6});  // the landing
    v.push_back({x, y, 0, 6});  // a field standing before the next read
    while (v.size() < FIELDS) {
        x = int16_t(std::min(330, x + 2));
        v.push_back({x, y, 0, 0});
    }
    return v;
}

TEST(PlayerScenario, RunJumpDefeatAHazardLandAndRunIntoTheEdge) {
    gametest::both_ways(
        [] {
            prepare_player();
            for (uint32_t c = 0; c < 15; c++) guest_wl(st(game::statics::player_state_table) + 4 * c, ROW0[c]);
            for (uint32_t c = 0; c < 9; c++) guest_wl(st(game::statics::player_state_table) + 180 + 4 * c, ROW3[c]);
            for (uint32_t s = 0; s < 36; s++) guest_ww(st(game::statics::jump_trajectory) + 2 * s, uint16_t(TRAJ[s]));
            guest_wl(P + po::pointer_reader, ppc::demoHelp_pt_coord);
            recording();
            stand(4, START_X, 6);
            guest_wl(C + gc::last_x, 383);
            guest_wl(C + gc::last_y, 234);
            guest_wl(C + gc::jump_reads, 10);
            guest_wl(C + gc::door_reads, 10);
            // The hazard: floor 4, x 170 to 200, top 186: met at step 28 of the jump, from above.
            hazard_handler();
            uint32_t r = EEGG + game::eegg_block::records;
            guest_ww(EEGG + game::eegg_block::count, 1);
            guest_wl(r + eg::handler, HAZARD_HANDLER);
            guest_ww(r + eg::kind, 11);
            guest_ww(r + eg::floor, 4);
            guest_ww(r + eg::stompable, 1);
            guest_ww(r + eg::status, 3);
            bztest::poke_words(r + eg::box1, {170, 200, 186, 216});
            for (uint32_t k = 0; k < 5; k++) guest_ww(C + 596 + 76 * k + game::obj::status, 1);
        },
        [](std::vector<uint64_t>& seen) {
            std::vector<seen_field> got;
            for (uint32_t n = 1; n <= FIELDS; n++) {
                field();
                got.push_back({ps(po::x), ps(po::y), pw(po::state_row), pw(po::state_column)});
                seen.push_back(uint64_t(uint16_t(ps(po::x))) << 16 | uint16_t(ps(po::y)));
            }
            std::vector<seen_field> want = expected();
            ASSERT_EQ(got.size(), want.size());
            for (size_t i = 0; i < got.size(); i++)
                ASSERT_EQ(got[i], want[i]) << "field " << i + 1 << ": x " << got[i].x << " y " << got[i].y << " row "
                                           << got[i].row << " col " << got[i].col << ", wanted x " << want[i].x
                                           << " y " << want[i].y << " row " << want[i].row << " col " << want[i].col;
            EXPECT_EQ(sounds(), (std::vector<uint32_t>{0, 5, 14}));
            // The star: x = (185 & ~1) - 6, y = (188 + 186) / 2 + 6; the next one is star 1.
            uint32_t star = C + 596;
            EXPECT_EQ(guest_rw(star + game::obj::status), 3u);
            EXPECT_EQ(int16_t(guest_rw(star + game::obj::x)), 178);
            EXPECT_EQ(int16_t(guest_rw(star + game::obj::y)), 193);
            EXPECT_EQ(cw(gc::next_star), 1u);
            EXPECT_EQ(pw(po::hit_mark), 1u);
            EXPECT_EQ(pw(po::edge_sound), 1u);
            EXPECT_EQ(guest_rl(C + gc::demo_stream), STREAM + 6 * (FIELDS / 3));
            // The player is drawn where it ended: the run's frame at the edge.
            EXPECT_GE(frame_at(330, GROUND), 0);
            EXPECT_LE(frame_at(330, GROUND), 3);
        });
}

}  // namespace
