// The elevator states: a whole visit block by block against the table of pictures, with
// and without the sparkle, for either family; the wait's order of tests; the shadow patch
// of the ride down; the hold at the blocked elevator; the door-drawing interlock; the
// arrival of the start; the snap onto the column; the way out.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/player_states.h"

namespace {

using namespace statestest;

// Where the visit's pictures go: at the start stop (after the snap) and at the arrival.
struct place {
    int32_t x, line;
};

// A run of fields that draw the same pictures; `again` marks those drawn only while the
// sparkle runs (the redraws of the current picture).
struct segment {
    uint32_t first, last;
    bool again;
    std::vector<std::pair<draw, bool>> pictures;  // the block, and whether it goes to the arrival
};

// The visit of an up-family elevator, field by field from zorbo's entry: the walk-in (1 to
// 35), the wait that rides at once (36), the ride (37 to 86), the wait at the top stop (87
// to 90, the pointer pulled down at 90) and the way out (91 to 120).
std::vector<segment> up_visit() {
    auto at = [](uint32_t px, uint32_t pl) { return std::pair<draw, bool>{{0, px, pl, 0, 0, false}, false}; };
    auto arr = [](uint32_t px, uint32_t pl) { return std::pair<draw, bool>{{0, px, pl, 0, 0, false}, true}; };
    std::vector<segment> v = {
        {5, 5, false, {at(0, 66)}},        {6, 9, true, {at(0, 66)}},         {10, 10, false, {at(34, 66)}},
        {11, 14, true, {at(34, 66)}},      {15, 15, false, {at(68, 66)}},     {16, 19, true, {at(68, 66)}},
        {20, 20, false, {at(102, 66)}},    {21, 24, true, {at(102, 66)}},     {25, 25, false, {at(136, 66)}},
        {26, 29, true, {at(136, 66)}},     {30, 30, false, {at(136, 99)}},    {31, 34, true, {at(136, 99)}},
        {35, 35, false, {at(102, 132)}},   {36, 36, true, {at(102, 132)}},
        // The ride: phase 31 (steps 1 to 5), 7 (to step 15), 11 (to 20), 12 (to 10), 1 (to 25).
        {37, 41, true, {at(102, 132)}},    {42, 45, true, {at(102, 132)}},    {46, 46, false, {at(68, 132)}},
        {47, 50, true, {at(68, 132)}},     {51, 51, false, {at(34, 132)}},    {52, 55, true, {at(34, 132)}},
        {56, 56, false, {at(0, 132)}},     {57, 60, true, {at(0, 132)}},      {61, 61, false, {at(170, 33)}},
        {62, 65, true, {at(170, 33), arr(204, 33)}},                          {66, 66, false, {at(170, 66), arr(170, 132)}},
        {67, 70, true, {arr(170, 132)}},   {71, 71, false, {at(0, 33), arr(170, 99)}},
        {72, 75, true, {arr(170, 99)}},    {76, 76, false, {arr(238, 132)}},  {77, 80, true, {arr(238, 132)}},
        {81, 81, false, {arr(272, 132)}},  {82, 85, true, {arr(272, 132)}},   {86, 86, false, {arr(306, 132)}},
        {87, 90, true, {arr(306, 132)}},
        // The way out of the down family's elevator at the top stop.
        {91, 99, true, {arr(306, 132)}},   {100, 100, false, {arr(340, 132)}}, {101, 104, true, {arr(340, 132)}},
        {105, 105, false, {arr(306, 99)}}, {106, 109, true, {arr(306, 99)}},  {110, 110, false, {arr(272, 99)}},
        {111, 114, true, {arr(272, 99)}},  {115, 115, false, {arr(238, 99)}}, {116, 119, true, {arr(238, 99)}},
        {120, 120, false, {arr(204, 99)}},
    };
    return v;
}

// The down family draws the twin of each picture: the other family's x, and at x 170 the
// line of the other direction.
draw twin(draw d) {
    if (d.px == 170) d.pl = d.pl == 33 ? 99 : d.pl == 99 ? 33 : d.pl == 66 ? 132 : 66;
    else d.px = d.px < 170 ? d.px + 204 : d.px - 204;
    return d;
}

std::vector<draw> expected_visit(bool down, bool sparkle, place start, place arrival) {
    std::vector<draw> v;
    for (const segment& s : up_visit())
        if (sparkle || !s.again)
            for (uint32_t f = s.first; f <= s.last; f++)
                for (auto [d, at_arrival] : s.pictures) {
                    if (down) d = twin(d);
                    d.field = f;
                    d.x = at_arrival ? arrival.x : start.x;
                    d.line = at_arrival ? arrival.line : start.line;
                    v.push_back(d);
                }
    return v;
}

struct visit_case {
    bool down, sparkle;
};

// Up: from floor 4 at x 120 (the column x 132) to floor 2, column 3. Down: from floor 2 at
// x 183 (176) to floor 4, column 2.
TEST(ElevatorStates, AVisitDrawsTheTableOfPictures) {
    for (visit_case k : {visit_case{false, false}, {false, true}, {true, false}, {true, true}}) {
        uint32_t from_floor = k.down ? 2 : 4, to_floor = k.down ? 4 : 2;
        int16_t from_x = k.down ? 183 : 120;
        int32_t from_column_x = k.down ? 176 : 132, to_column = k.down ? 2 : 3;
        uint32_t from_row = k.down ? 2 : 1, to_row = k.down ? 1 : 2;
        uint32_t from_kind = k.down ? 0xE000 : 0xF000, to_kind = k.down ? 0xF000 : 0xE000;
        uint32_t from_cell = 0, to_cell = 0;
        gametest::both_ways(
            [&] {
                prepare_states();
                stand(from_floor, from_x, 6);
                from_cell = put_cell(from_floor, uint32_t(from_column_x / 44 - 1),
                                     uint16_t(from_kind | to_floor << 8 | uint32_t(to_column) << 4));
                to_cell = put_cell(to_floor, uint32_t(to_column),
                                   uint16_t(to_kind | from_floor << 8 | uint32_t(from_column_x / 44 - 1) << 4));
                guest_wl(P + po::cell, from_cell);
                set_pw(po::sparkle_on, k.sparkle);
                set_pw(po::frame_sync, 1);
                guest_wl(C + gc::button_memory, 3);
                // zorbo's entry into the walk-in state.
                select(from_row, 1, 1, 0);
            },
            [&](std::vector<uint64_t>& seen) {
                std::vector<uint32_t> rows, steps;
                for (uint32_t f = 1; f <= 120; f++) {
                    guest_wl(C + gc::pointer_y, f == 90 ? 4 : 0);
                    run_row();
                    if (f == 36) {
                        EXPECT_EQ(sounds(), std::vector<uint32_t>{3});
                        EXPECT_EQ(pw(po::frame_sync), 0u);
                        EXPECT_EQ(pw(po::ride_pending), 0u);
                    }
                    if (f == 37) {
                        // The shadow buffer now holds the background of the new floor.
                        for (uint32_t i = 0; i < 384 * 72; i += 97)
                            EXPECT_EQ(guest_rb(SHADOW + i), guest_rb(DRAW + 384 * (FLOOR_LINES[to_floor] - 72) + i));
                    }
                    rows.push_back(pw(po::state_row) * 16 + pw(po::state_column));
                    steps.push_back(pw(po::step));
                    seen.push_back(pw(po::sub_state));
                }
                place start{from_column_x, int32_t(FLOOR_LINES[from_floor]) - 31};
                place arrival{44 + 44 * to_column, int32_t(FLOOR_LINES[to_floor]) - 31};
                std::vector<draw> want = expected_visit(k.down, k.sparkle, start, arrival);
                EXPECT_EQ(pictures(), want) << "got  " << describe(pictures()) << "\nwant " << describe(want);
                // The one erase: the standing player at x before the snap, at step 5.
                std::vector<lib_call> e = erases();
                ASSERT_EQ(e.size(), 1u);
                EXPECT_EQ(e[0].field, 5u);
                EXPECT_EQ(e[0].d0, uint32_t(from_x));
                EXPECT_EQ(e[0].d1, FLOOR_LINES[from_floor] - 31);
                EXPECT_EQ(e[0].s[1], uint32_t(from_x));
                EXPECT_EQ(e[0].s[2], 41u);
                // The state after each phase.
                EXPECT_EQ(rows[34], from_row * 16 + 0);
                EXPECT_EQ(rows[35], from_row * 16 + (k.down ? 4 : 3));
                EXPECT_EQ(rows[85], to_row * 16 + 0);
                EXPECT_EQ(steps[85], 0u);
                EXPECT_EQ(rows[89], to_row * 16 + 2);
                EXPECT_EQ(rows[119], 14u);
                EXPECT_EQ(steps[119], 30u);
                EXPECT_EQ(pw(po::sub_state), 2u);
                EXPECT_EQ(guest_rl(C + gc::button_memory), 0u);
                // The new place and cell; the old one kept as the departure.
                EXPECT_EQ(ps(po::x), 44 + 44 * to_column);
                EXPECT_EQ(pw(po::floor), to_floor);
                EXPECT_EQ(ps(po::y), int32_t(FLOOR_LINES[to_floor]) - 30);
                EXPECT_EQ(ps(po::old_x), from_column_x);
                EXPECT_EQ(pw(po::old_floor), from_floor);
                EXPECT_EQ(ps(po::old_y), int32_t(FLOOR_LINES[from_floor]) - 30);
                EXPECT_EQ(guest_rl(P + po::cell), to_cell);
                EXPECT_EQ(pw(po::cell_column), uint32_t(to_column));
                EXPECT_EQ(pw(po::sparkle_at_old), 0u);
                EXPECT_EQ(sounds(), std::vector<uint32_t>{3});
                // Every block drawn named itself: the last ones stand in the drawing buffer.
                EXPECT_EQ(block_at(DRAW, arrival.x, arrival.line), k.down ? "(0,99)" : "(204,99)");
                EXPECT_EQ(block_at(DRAW, start.x, start.line), k.down ? "(204,33)" : "(0,33)");
                seen.insert(seen.end(), rows.begin(), rows.end());
                seen.insert(seen.end(), steps.begin(), steps.end());
                gametest::expect_kept();
            });
    }
}

// One wait call: the cell's kind, button 1, a pending ride, the vertical code.
struct wait_case {
    bool down;
    uint16_t kind;
    bool button_1, pending;
    uint32_t code;
    uint32_t row, column, sub_state, pending_after, sync_after;
    std::vector<uint32_t> sounds;
};

TEST(ElevatorStates, TheWaitTestsTheKindThenTheButtonsThenTheCode) {
    const wait_case cases[] = {
        // The other family's kind hands over first, leaving the pending ride for that wait.
        {false, 0xE000, true, true, 4, 2, 0, 9, 1, 1, {}},
        {true, 0xF000, true, false, 4, 1, 0, 9, 0, 1, {}},
        // Button 1 wins over the code; a pending ride needs no button.
        {false, 0xF000, true, false, 4, 1, 3, 31, 0, 0, {3}},
        {true, 0xE000, false, true, 4, 2, 4, 31, 0, 0, {3}},
        {false, 0xF000, false, false, 4, 1, 2, 5, 0, 0, {}},
        {true, 0xE000, false, false, 4, 2, 2, 5, 0, 0, {}},
        // Any other code waits.
        {false, 0xF000, false, false, 3, 1, 0, 9, 0, 1, {}},
        {true, 0xE000, false, false, 0, 2, 0, 9, 0, 1, {}},
        // A door's kind is no hand-over.
        {false, 0x2000, false, false, 0, 1, 0, 9, 0, 1, {}},
    };
    for (const wait_case& k : cases) {
        gametest::both_ways(
            [&] {
                prepare_states();
                stand(2, 176, 0);
                set_pw(po::state_row, k.down ? 2 : 1);
                guest_wl(P + po::cell, put_cell(2, 3, uint16_t(k.kind | 0x0420)));
                set_pw(po::sub_state, 9);
                set_pw(po::step, 7);
                set_pw(po::ride_pending, k.pending);
                set_pw(po::frame_sync, 1);
                guest_wl(C + gc::pointer_buttons, k.button_1 ? 0xfffffe01 : 0xfffffffe);
                guest_wl(C + gc::pointer_y, k.code);
            },
            [&](std::vector<uint64_t>& seen) {
                call_state(k.down ? IN_D_E_WAIT : IN_U_E_WAIT);
                EXPECT_EQ(pw(po::state_row), k.row) << k.kind;
                EXPECT_EQ(pw(po::state_column), k.column) << k.kind;
                EXPECT_EQ(pw(po::sub_state), k.sub_state) << k.kind;
                EXPECT_EQ(pw(po::step), k.row != (k.down ? 2u : 1u) || k.column != 0 ? 0u : 7u) << k.kind;
                EXPECT_EQ(pw(po::ride_pending), k.pending_after) << k.kind;
                EXPECT_EQ(pw(po::frame_sync), k.sync_after) << k.kind;
                EXPECT_EQ(sounds(), k.sounds) << k.kind;
                EXPECT_TRUE(pictures().empty());
                gametest::expect_kept();
                seen.push_back(pw(po::state_column));
            });
    }
}

// A ride from (floor, column) on the cell's word, run call by call from phase 31.
void start_ride(bool down, uint32_t floor, uint32_t column, uint32_t to_floor, uint32_t to_column) {
    prepare_states();
    stand(floor, int16_t(44 + 44 * column), 0);
    uint16_t kind = down ? 0xE000 : 0xF000;
    guest_wl(P + po::cell, put_cell(floor, column, uint16_t(kind | to_floor << 8 | to_column << 4)));
    put_cell(to_floor, to_column, uint16_t((down ? 0xF000 : 0xE000) | floor << 8 | column << 4));
    select(down ? 2 : 1, down ? 4 : 3, 31, 0);
}

TEST(ElevatorStates, TheRideDownByOneFloorPatchesShadowLineFive) {
    struct patch_case {
        bool down;
        uint32_t floor, to_floor;
        bool patched;
    } cases[] = {{true, 1, 2, true}, {true, 3, 4, true}, {true, 1, 3, false}, {true, 0, 4, false},
                 {false, 3, 2, false}, {false, 4, 2, false}};
    for (const patch_case& k : cases) {
        gametest::both_ways(
            [&] { start_ride(k.down, k.floor, 2, k.to_floor, 4); },
            [&](std::vector<uint64_t>& seen) {
                for (int f = 0; f < 5; f++) run_row();
                EXPECT_EQ(pw(po::sub_state), 7u);
                std::vector<draw> want;
                if (k.patched) want.push_back({5, 204, 33, 132, 5, true});
                EXPECT_EQ(pictures(), want) << describe(pictures());
                // Else the shadow holds what shadow_copy took for the new floor.
                EXPECT_EQ(block_at(SHADOW, 132, 5), k.patched ? "(204,33)" : "");
                for (uint32_t line = 0; line < 72; line++)
                    for (uint32_t x = 0; x < 384; x += 31)
                        if (!k.patched || line < 5 || line > 35 || x < 132 || x >= 164) {
                            EXPECT_EQ(guest_rb(SHADOW + 384 * line + x),
                                      guest_rb(DRAW + 384 * (FLOOR_LINES[k.to_floor] - 72 + line) + x));
                        }
                seen.push_back(pw(po::floor));
            });
    }
}

TEST(ElevatorStates, TheRideUpHoldsAtTheBlockedElevator) {
    for (bool down : {false, true}) {
        gametest::both_ways(
            [&] {
                start_ride(down, down ? 0 : 3, 1, down ? 3 : 0, 1);
                guest_wl(C + gc::blocked_elevator_cell, guest_rl(P + po::cell));
            },
            [&](std::vector<uint64_t>& seen) {
                for (int f = 0; f < 20; f++) run_row();  // phase 31 and phase 7
                EXPECT_EQ(pw(po::sub_state), down ? 13u : 11u);
                size_t drawn = pictures().size();
                for (int f = 0; f < 40; f++) run_row();
                if (down) {
                    EXPECT_EQ(pw(po::state_row), 1u);  // arrived long ago
                    EXPECT_EQ(pw(po::state_column), 0u);
                } else {
                    EXPECT_EQ(pw(po::sub_state), 11u);
                    EXPECT_EQ(pw(po::step), 55u);
                    EXPECT_EQ(pictures().size(), drawn);
                    EXPECT_EQ(pw(po::state_row), 1u);
                    EXPECT_EQ(pw(po::state_column), 3u);
                }
                seen.push_back(pw(po::step));
            });
    }
}

// The door-drawing word at each of steps 1 to 4 of phase 31 (a bit per step).
TEST(ElevatorStates, TheRideTakesItsTargetOnlyWhileNoDoorIsDrawn) {
    for (uint32_t busy : {0x0u, 0x1u, 0x7u, 0xfu}) {
        gametest::both_ways(
            [&] {
                start_ride(false, 4, 2, 1, 5);
                set_pw(po::old_floor, 3);
                set_pw(po::sparkle_on, 1);
                for (uint32_t i = 0; i < 384 * 72; i++) guest_wb(SHADOW + i, 0x33);
            },
            [&](std::vector<uint64_t>& seen) {
                uint32_t taken_at = 0;
                for (uint32_t f = 1; f <= 50; f++) {
                    guest_ww(C + gc::shadow_busy, f <= 4 ? (busy >> (f - 1)) & 1 : 1);
                    run_row();
                    if (!taken_at && pw(po::ride_ready)) taken_at = f;
                }
                bool taken = busy != 0xf;
                EXPECT_EQ(taken_at, taken ? uint32_t(__builtin_ctz(~busy)) + 1 : 0u) << busy;
                int32_t x = taken ? 264 : 132;
                uint32_t floor = taken ? 1 : 4;
                EXPECT_EQ(ps(po::x), x);
                EXPECT_EQ(pw(po::floor), floor);
                EXPECT_EQ(ps(po::y), int32_t(FLOOR_LINES[floor]) - 30);
                EXPECT_EQ(guest_rb(SHADOW + 384 * 40 + 7), taken ? 0x7f : 0x33);
                // Phase 31 shows the inside at the player until the target is taken, then at
                // the departure; the departure is the kept place when it never was.
                for (const draw& d : pictures()) {
                    if (d.field < taken_at || (!taken && d.field <= 4)) {
                        EXPECT_EQ(d.x, 132) << d.field;
                        EXPECT_EQ(d.line, 185) << d.field;
                    } else if (!taken && d.field <= 25) {
                        EXPECT_EQ(d.x, 132) << d.field;
                        EXPECT_EQ(d.line, 149) << d.field;
                    }
                }
                std::vector<draw> p = pictures();
                ASSERT_FALSE(p.empty());
                EXPECT_EQ(p.back().x, x);
                EXPECT_EQ(p.back().line, int32_t(FLOOR_LINES[floor]) - 31);
                EXPECT_EQ(pw(po::sparkle_at_old), 0u);
                EXPECT_EQ(guest_rl(P + po::cell), LAYOUT + 18 + 14 * floor + 2 * (taken ? 5 : 2));
                EXPECT_EQ(pw(po::state_row), 2u);
                seen.push_back(taken_at);
            });
    }
}

TEST(ElevatorStates, SparkleAtOldRunsFromTheTargetToTheEndOfTheThirdPhase) {
    gametest::both_ways(
        [&] { start_ride(true, 1, 3, 2, 3); },
        [&](std::vector<uint64_t>& seen) {
            std::vector<uint32_t> at_old;
            for (int f = 0; f < 50; f++) {
                run_row();
                at_old.push_back(pw(po::sparkle_at_old));
            }
            for (int f = 0; f < 50; f++) EXPECT_EQ(at_old[size_t(f)], f < 24 ? 1u : 0u) << f;
            seen.insert(seen.end(), at_old.begin(), at_old.end());
        });
}

// dead_init's entry: row 1 column 3 (or row 2 column 4) in phase 1, no sparkle.
TEST(ElevatorStates, TheStartArrivesInTwentyFiveCalls) {
    for (bool down : {false, true}) {
        gametest::both_ways(
            [&] {
                prepare_states();
                stand(2, 220, 0);
                put_cell(2, 4, down ? 0xF000 : 0xE000);
                guest_wl(P + po::cell, 0);
                set_pw(po::old_x, 220);
                set_pw(po::old_floor, 2);
                select(down ? 2 : 1, down ? 4 : 3, 1, 0);
            },
            [&](std::vector<uint64_t>& seen) {
                for (int f = 0; f < 25; f++) run_row();
                int32_t line = int32_t(FLOOR_LINES[2]) - 31;
                std::vector<draw> want = {{15, 238, 132, 220, line, false},
                                          {20, 272, 132, 220, line, false},
                                          {25, 306, 132, 220, line, false}};
                if (down)
                    for (draw& d : want) d.px -= 204;
                EXPECT_EQ(pictures(), want) << describe(pictures());
                EXPECT_EQ(pw(po::state_row), down ? 1u : 2u);
                EXPECT_EQ(pw(po::state_column), 0u);
                EXPECT_EQ(pw(po::step), 0u);
                EXPECT_EQ(guest_rl(P + po::cell), LAYOUT + 18 + 14 * 2 + 2 * 4);
                EXPECT_EQ(pw(po::cell_column), 4u);
                EXPECT_TRUE(calls(plib::ds_dispatch).empty());
                seen.push_back(pw(po::state_row));
            });
    }
}

TEST(ElevatorStates, TheWalkInSnapsXPlusSixteenOntoTheColumn) {
    struct snap_case {
        int16_t x, column_x;
    } cases[] = {{71, 44}, {72, 88}, {300, 308}, {20, 44}, {115, 88}, {116, 132}, {160, 176},
                 {203, 176}, {204, 220}, {247, 220}, {248, 264}, {291, 264}, {292, 308}};
    for (bool down : {false, true})
        for (const snap_case& k : cases) {
            gametest::both_ways(
                [&] {
                    prepare_states();
                    stand(1, k.x, 0);
                    select(down ? 2 : 1, 1, 1, 4);
                },
                [&](std::vector<uint64_t>& seen) {
                    run_row();
                    EXPECT_EQ(ps(po::x), k.column_x) << k.x;
                    std::vector<lib_call> e = erases();
                    ASSERT_EQ(e.size(), 1u);
                    EXPECT_EQ(int32_t(e[0].d0), k.x);
                    EXPECT_EQ(pictures(), (std::vector<draw>{{1, down ? 204u : 0u, 66, k.column_x, 77, false}}))
                        << describe(pictures());
                    EXPECT_EQ(e[0].d1, 77u);
                    EXPECT_EQ(int32_t(e[0].s[1]), k.x);
                    EXPECT_EQ(e[0].s[2], 41u);
                    EXPECT_EQ(e[0].s[3], SHADOW);
                    seen.push_back(pw(po::x));
                });
        }
}

// A phase the state does not list, in each of the four routines of both families, only
// counts.
TEST(ElevatorStates, AnUnlistedPhaseOnlyCounts) {
    for (uint32_t pc : {IN_U_E_GO_IN, IN_D_E_GO_IN, IN_U_E_COME, IN_D_E_COME, IN_U_E_GO_UP, IN_D_E_GO_DO})
        for (uint32_t phase : {0u, 4u, 8u, 12u, 30u, 0x8000u}) {
            gametest::both_ways(
                [&] {
                    prepare_states();
                    stand(2, 176, 0);
                    set_pw(po::sparkle_on, 1);
                    set_pw(po::sub_state, phase);
                    set_pw(po::step, 9);
                },
                [&](std::vector<uint64_t>& seen) {
                    call_state(pc);
                    bool listed = (pc == IN_U_E_GO_UP && phase == 12) || (pc == IN_D_E_GO_DO && phase == 14);
                    if (listed) return;
                    EXPECT_EQ(pw(po::step), 10u) << std::hex << pc << " " << phase;
                    EXPECT_EQ(pw(po::sub_state), phase);
                    EXPECT_TRUE(pictures().empty()) << std::hex << pc << " " << phase;
                    gametest::expect_kept();
                    seen.push_back(pw(po::step));
                });
        }
}

}  // namespace
