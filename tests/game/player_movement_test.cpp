// The movement states: the edge rule over every state that moves, both twins, on stages with
// and without deadly ends; the run, turn, skid and duck animations; the stand pair's four
// bodies through its case table; the throwing poses and the front pose.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/player_fixture.h"

namespace {

using namespace playertest;

// Entry addresses of the row 0 states. FO is the twin for the right and BA the one for the left;
// STAN has no twin. The tests stand the player in the matching columns: run 0 and 1, throwing run
// 2 and 3, turn 4 and 5, stand 6 and 7, throwing stand 8 and 9, skid 10 and 11, duck 12 and 13,
// STAN 14.
constexpr uint32_t RU_FO = 0x10ac0c, RU_BA = 0x10ad3c, SH_RU_FO = 0x10ae6e, SH_RU_BA = 0x10af5c,
                   TU_FO = 0x10b04c, TU_BA = 0x10b10c, ST_FO = 0x10a540, ST_BA = 0x10a6ec,
                   SH_ST_FO = 0x10a89c, SH_ST_BA = 0x10a904, SK_FO = 0x10b1ce, SK_BA = 0x10b32e,
                   DU_FO = 0x10a9c4, DU_BA = 0x10aae8, STAN = 0x10a96c;
constexpr uint32_t FLOOR = 1, Y = 108 - 30;

struct twin {
    uint32_t pc;
    bool right;
};

// The hazard table holds one word per stage, so just the entry of the chosen stage is written: 1
// makes both ends of the floor deadly, 0 makes the states clamp there.
void prepare_move(uint32_t stage = 1, bool hazard = false) {
    prepare_player();
    guest_ww(record_at(0), stage);
    guest_ww(st(game::statics::hazard_table) + 2 * stage, hazard ? 1 : 0);
}
// The frame drawn at (x, Y) by the last field, or -1.
int drawn(int x) { return frame_at(x, int(Y)); }

// The moving states, each made to move on every field.
struct mover {
    const char* name;
    twin fo, ba;
    uint32_t stage;
    void (*setup)();
};
// A count of 100 cannot run out in the five fields at most that the edge tests run, so no pose
// ends on the way to the edge. Skid and duck are put on stage 3 because on stage 1 they do not
// slide.
const mover MOVERS[] = {
    {"run", {RU_FO, true}, {RU_BA, false}, 1, [] { set_pw(po::anim_count, 100); }},
    {"throw-run", {SH_RU_FO, true}, {SH_RU_BA, false}, 1, [] { set_pw(po::throw_time, 100); }},
    {"skid", {SK_FO, true}, {SK_BA, false}, 3, [] { set_pw(po::anim_count, 100); }},
    {"duck", {DU_FO, true}, {DU_BA, false}, 3, [] { set_pw(po::anim_count, 100); }},
};

// Clamped at 330 (right) or 24 (left) with the edge sound once per contact.
TEST(MovementEdges, ClampWithTheSoundOncePerContact) {
    for (const mover& m : MOVERS)
        for (const twin& t : {m.fo, m.ba}) {
            // Two steps short of the edge: 326 goes to 328 and 330, 28 to 26 and 24. Landing
            // exactly on the edge is still a free step; the third field, which would reach 332 or
            // 22, is the first to be clamped.
            int16_t from = t.right ? 326 : 28;
            int16_t sign = t.right ? 1 : -1;
            gametest::both_ways(
                [&] {
                    prepare_move(m.stage);
                    stand(FLOOR, from, t.right ? 0 : 1);
                    // The mark starts set, as after an earlier contact. A step that is not clamped
                    // has to clear it, or the sound at the third field would be held back.
                    set_pw(po::edge_sound, 1);
                    m.setup();
                },
                [&](std::vector<uint64_t>& seen) {
                    std::vector<int16_t> xs;
                    std::vector<uint32_t> marks;
                    for (int f = 0; f < 5; f++) {
                        call_state(t.pc);
                        xs.push_back(ps(po::x));
                        marks.push_back(pw(po::edge_sound));
                        seen.push_back(uint64_t(ps(po::x)));
                    }
                    int16_t edge = t.right ? 330 : 24;
                    std::vector<int16_t> want_x = {int16_t(from + 2 * sign), edge, edge, edge, edge};
                    EXPECT_EQ(xs, want_x) << m.name << (t.right ? " right" : " left");
                    EXPECT_EQ(marks, (std::vector<uint32_t>{0, 0, 1, 1, 1})) << m.name;
                    EXPECT_EQ(sounds(), std::vector<uint32_t>{14}) << m.name;
                    EXPECT_EQ(ps(po::old_x), edge);
                    EXPECT_EQ(pw(po::state_row), 0u);
                    // The clamped field was drawn at the edge.
                    EXPECT_GE(drawn(edge), 0) << m.name;
                });
        }
}

// With deadly ends: no clamp; 342 (12) is safe, the next step enters the dying row and is
// still drawn and remembered there.
TEST(MovementEdges, DeadlyEndsEnterTheDyingRow) {
    for (const mover& m : MOVERS)
        for (const twin& t : {m.fo, m.ba}) {
            // From 340 the first call gives 342 and the second 344; from 14 they give 12 and 10.
            // Death therefore comes from passing 342 or 12, not from reaching it.
            int16_t from = t.right ? 340 : 14;
            int16_t sign = t.right ? 1 : -1;
            gametest::both_ways(
                [&] {
                    prepare_move(m.stage, true);
                    stand(FLOOR, from, t.right ? 0 : 1);
                    m.setup();
                    // A leftover step count, so that the 0 expected below can only come from
                    // entering the dying row.
                    set_pw(po::step, 7);
                },
                [&](std::vector<uint64_t>&) {
                    call_state(t.pc);
                    EXPECT_EQ(ps(po::x), from + 2 * sign);
                    EXPECT_EQ(pw(po::state_row), 0u) << m.name << " safe at the last step";
                    call_state(t.pc);
                    int16_t x = int16_t(from + 4 * sign);
                    EXPECT_EQ(ps(po::x), x) << m.name;
                    EXPECT_EQ(pw(po::state_row), 6u) << m.name;
                    EXPECT_EQ(pw(po::state_column), 0u);
                    EXPECT_EQ(pw(po::saved_row), 0u);
                    EXPECT_EQ(pw(po::died), 1u);
                    EXPECT_EQ(pw(po::step), 0u);
                    EXPECT_EQ(ps(po::old_x), x);
                    EXPECT_GE(drawn(x), 0);
                    EXPECT_TRUE(sounds().empty());
                });
        }
}

// Runs n fields of a state and returns the frame drawn at x each field.
std::vector<int> frames_over(uint32_t pc, int n, std::vector<int16_t>* xs = nullptr) {
    std::vector<int> v;
    for (int f = 0; f < n; f++) {
        call_state(pc);
        // The frame is looked up at the x the call left behind, so a moving player is followed.
        v.push_back(drawn(ps(po::x)));
        if (xs) xs->push_back(ps(po::x));
    }
    return v;
}
std::vector<int> repeat(std::initializer_list<std::pair<int, int>> runs) {
    std::vector<int> v;
    // Spells out run lengths, one entry per field: the pairs (0, 4) and (1, 5) become four 0s and
    // then five 1s.
    for (auto [frame, n] : runs) v.insert(v.end(), size_t(n), frame);
    return v;
}

TEST(MovementAnimation, RunPhasesEveryRateFields) {
    for (const twin& t : {twin{RU_FO, true}, twin{RU_BA, false}}) {
        gametest::both_ways(
            [&] {
                prepare_move();
                stand(FLOOR, 150, t.right ? 0 : 1);
                set_pw(po::anim_count, 5);
            },
            [&](std::vector<uint64_t>&) {
                // Right frames are 0 to 3, left ones 4 to 7. With a count of 5 the first phase
                // shows for four fields, since the field that uses up the count already draws the
                // next phase. Later phases last five: 4 + 5 + 5 + 5 + 2 makes the 21 fields.
                int b = t.right ? 0 : 4;
                std::vector<int16_t> xs;
                EXPECT_EQ(frames_over(t.pc, 21, &xs),
                          repeat({{b, 4}, {b + 1, 5}, {b + 2, 5}, {b + 3, 5}, {b, 2}}));
                EXPECT_EQ(xs.back(), t.right ? 150 + 42 : 150 - 42);
                EXPECT_TRUE(erased_at(ps(po::x) - (t.right ? 2 : -2), int(Y) - 1, 41));
            });
    }
}

TEST(MovementAnimation, TurnHoldsEachPhaseThenRuns) {
    for (const twin& t : {twin{TU_FO, true}, twin{TU_BA, false}})
        for (uint32_t rate : {5u, 3u}) {
            gametest::both_ways(
                [&] {
                    prepare_move();
                    stand(FLOOR, 150, t.right ? 4 : 5);
                    set_pw(po::anim_rate, rate);
                    set_pw(po::anim_count, rate);
                },
                [&](std::vector<uint64_t>&) {
                    // A phase lasts 3 fields at rate 5 and 2 at rate 3, so the turn takes 9 or 6
                    // fields without moving. The last of them already selects the run of the same
                    // side, with the phase cleared and the count reloaded from the rate.
                    int b = t.right ? 30 : 33, n = rate == 5 ? 3 : 2;
                    EXPECT_EQ(frames_over(t.pc, 3 * n), repeat({{b, n}, {b + 1, n}, {b + 2, n}}));
                    EXPECT_EQ(pw(po::state_column), t.right ? 0u : 1u);
                    EXPECT_EQ(pw(po::anim_phase), 0u);
                    EXPECT_EQ(pw(po::anim_count), rate);
                    EXPECT_EQ(ps(po::x), 150);
                });
        }
}

TEST(MovementAnimation, SkidSlidesOnStageThreeOnly) {
    for (const twin& t : {twin{SK_FO, true}, twin{SK_BA, false}})
        for (uint32_t stage : {3u, 1u})
            for (uint32_t code : {0u, 2u}) {
                gametest::both_ways(
                    [&] {
                        prepare_move(stage);
                        stand(FLOOR, 150, t.right ? 10 : 11);
                        set_pw(po::anim_rate, stage == 3 ? 3 : 5);
                        // On stage 3 the first picture lasts the whole count of 18 and the second
                        // the rate of 3: 21 fields of 2 pixels, 42 in all. On stage 1 each picture
                        // lasts two fields at rate 5 and x stays at 150.
                        set_pw(po::anim_count, stage == 3 ? 18 : 5);
                        guest_wl(C + gc::pointer_x, code);
                    },
                    [&](std::vector<uint64_t>&) {
                        int b = t.right ? 49 : 51;
                        std::vector<int16_t> xs;
                        if (stage == 3) {
                            EXPECT_EQ(frames_over(t.pc, 21, &xs), repeat({{b, 18}, {b + 1, 3}}));
                            EXPECT_EQ(xs.back(), t.right ? 150 + 42 : 150 - 42);
                        } else {
                            EXPECT_EQ(frames_over(t.pc, 4, &xs), repeat({{b, 2}, {b + 1, 2}}));
                            EXPECT_EQ(xs.back(), 150);
                        }
                        // The pointer code picks the exit: 0 leads to the stand of the same side,
                        // 2 to the turn of the other side, so a right skid goes on to column 5 and
                        // a left one to column 4.
                        uint32_t next = code == 0 ? (t.right ? 6 : 7) : (t.right ? 5 : 4);
                        EXPECT_EQ(pw(po::state_column), next);
                        EXPECT_EQ(pw(po::anim_phase), 0u);
                    });
            }
}

TEST(MovementAnimation, DuckSlidesOnStageThreeOnly) {
    for (const twin& t : {twin{DU_FO, true}, twin{DU_BA, false}})
        for (uint32_t stage : {3u, 1u}) {
            gametest::both_ways(
                [&] {
                    prepare_move(stage);
                    stand(FLOOR, 150, t.right ? 12 : 13);
                    set_pw(po::anim_count, 27);
                },
                [&](std::vector<uint64_t>&) {
                    std::vector<int16_t> xs;
                    EXPECT_EQ(frames_over(t.pc, 30, &xs), repeat({{t.right ? 55 : 56, 30}}));
                    // On stage 3 the count is the length of the slide: 27 fields of 2 pixels give
                    // 54, then it rests at 0 and the last three fields hold both place and frame.
                    // On stage 1 the count is left at 27 and the player stays put.
                    int16_t slid = stage == 3 ? 54 : 0;
                    EXPECT_EQ(xs[26], t.right ? 150 + slid : 150 - slid);
                    EXPECT_EQ(xs.back(), xs[26]);
                    EXPECT_EQ(ps(po::anim_count), stage == 3 ? 0 : 27);
                });
        }
}

// The stand pair by anim_phase through the case table (phases 1 to 7: default, A, B,
// default, C, A, default): the stepping cases set their phase and step 2 pixels, the
// default stands.
TEST(MovementStand, CaseTableBodies) {
    // Phases 2 and 6 share body A and go to 0, 3 goes to 1 by B and 5 to 7 by C. Phases 0, 8 and
    // -1 lie outside the table and must behave like its default, keeping their value.
    struct stand_case {
        int16_t phase, new_phase;
        bool steps;
    } cases[] = {{2, 0, true}, {6, 0, true}, {3, 1, true}, {5, 7, true}, {1, 1, false}, {4, 4, false},
                 {7, 7, false}, {0, 0, false}, {8, 8, false}, {-1, -1, false}};
    for (const twin& t : {twin{ST_FO, true}, twin{ST_BA, false}})
        for (const stand_case& k : cases) {
            gametest::both_ways(
                [&] {
                    prepare_move();
                    stand(FLOOR, 150, t.right ? 6 : 7);
                    // Set apart from x to show which place is erased: the old 148, in both kinds
                    // of body. A stepping body then stores the new x here, while the default
                    // leaves 148.
                    set_pw(po::old_x, 148);
                    set_pw(po::anim_phase, uint16_t(k.phase));
                },
                [&](std::vector<uint64_t>&) {
                    call_state(t.pc);
                    int16_t x = int16_t(k.steps ? (t.right ? 152 : 148) : 150);
                    EXPECT_EQ(ps(po::anim_phase), k.new_phase) << k.phase;
                    EXPECT_EQ(ps(po::x), x) << k.phase;
                    EXPECT_EQ(ps(po::old_x), k.steps ? x : 148) << k.phase;
                    // The frame is the phase after the call, plus 4 for the left twin. Phase -1
                    // therefore gives 3 on the left and -1 on the right, which is also what drawn
                    // returns for no frame.
                    EXPECT_EQ(drawn(x), int(k.new_phase) + (t.right ? 0 : 4)) << k.phase;
                    EXPECT_TRUE(erased_at(148, int(Y) - 1, 41));
                    EXPECT_EQ(pw(po::state_column), t.right ? 6u : 7u);
                    gametest::expect_kept();
                });
        }
    // A stepping case at the edge: clamped, with the sound.
    gametest::both_ways(
        [] {
            prepare_move();
            stand(FLOOR, 330, 6);
            set_pw(po::anim_phase, 2);
        },
        [](std::vector<uint64_t>&) {
            call_state(ST_FO);
            EXPECT_EQ(ps(po::x), 330);
            EXPECT_EQ(sounds(), std::vector<uint32_t>{14});
        });
}

// The throwing poses end when their count reaches exactly 0; the standing one erases and
// draws at x and leaves old_x.
TEST(MovementThrow, PosesEndAtZero) {
    struct throw_twin {
        uint32_t pc;
        bool right, runs;
    } twins[] = {{SH_ST_FO, true, false}, {SH_ST_BA, false, false}, {SH_RU_FO, true, true}, {SH_RU_BA, false, true}};
    // From 9 the ninth field brings the count to 0 and ends the pose. From 0 the count goes to -1,
    // -2 and -3 and the column stays, so the end is a test for exactly 0 made after the count is
    // lowered.
    for (const throw_twin& t : twins)
        for (int16_t start : {int16_t(9), int16_t(0)}) {
            gametest::both_ways(
                [&] {
                    prepare_move();
                    uint32_t col = t.runs ? (t.right ? 2 : 3) : (t.right ? 8 : 9);
                    stand(FLOOR, 150, col);
                    set_pw(po::old_x, 140);
                    set_pw(po::throw_time, uint16_t(start));
                },
                [&](std::vector<uint64_t>&) {
                    // Read before the calls, since the state overwrites the column when the pose
                    // ends.
                    uint32_t col = pw(po::state_column);
                    std::vector<int16_t> xs;
                    std::vector<int> f = frames_over(t.pc, start == 9 ? 9 : 3, &xs);
                    EXPECT_EQ(f, repeat({{t.right ? 53 : 54, int(f.size())}}));
                    uint32_t after = start != 9 ? col : t.runs ? (t.right ? 0 : 1) : (t.right ? 6 : 7);
                    EXPECT_EQ(pw(po::state_column), after);
                    EXPECT_EQ(ps(po::throw_time), start == 9 ? 0 : -3);
                    // The running pose keeps moving 2 pixels a field, to 168 after nine fields to
                    // the right, and old_x follows it.
                    int16_t x = int16_t(t.runs ? 150 + int(f.size()) * (t.right ? 2 : -2) : 150);
                    EXPECT_EQ(xs.back(), x);
                    EXPECT_EQ(ps(po::old_x), t.runs ? x : 140);
                    if (!t.runs) {
                        EXPECT_FALSE(erased_at(140, int(Y) - 1, 41));
                    }
                });
        }
}

TEST(MovementFront, ErasesAndDrawsAtX) {
    gametest::both_ways(
        [] {
            prepare_move();
            stand(FLOOR, 200, 14);
            // Far from x, so that an erase at old_x instead of x would show; the pose must also
            // leave this value alone.
            set_pw(po::old_x, 100);
        },
        [](std::vector<uint64_t>&) {
            call_state(STAN);
            EXPECT_EQ(drawn(200), 24);
            EXPECT_TRUE(erased_at(200, int(Y) - 1, 41));
            EXPECT_FALSE(erased_at(100, int(Y) - 1, 41));
            EXPECT_EQ(ps(po::old_x), 100);
            gametest::expect_kept();
        });
}

}  // namespace
