// The door windows and the timed releases against host models over scripted passes
// (countdown, player, object states, seed): the picks, windows, deferred calls and
// puzzle_solved of puzzle_7, the kept objects, trigger and state switches of puzzle_8,
// with stages of no, one and too many qualifying objects.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/rooms_test.h"

namespace {

using namespace roomstest;
namespace gc = game::gc;
constexpr uint32_t PUZZLE_7 = 0x1115bc, PUZZLE_8 = 0x111754, DS_DISPATCH = game::rooms_pc::ds_dispatch;
// REACTION is where the guest keeps a routine's address. The test stores a marker there and
// expects that same value in the deferred calls.
constexpr uint32_t EEGG = 0x1a4000, TIMES7 = 0x2188, REACTION = 0x2572, REACTION_ROUTINE = 0x10abcd;
constexpr uint32_t STATE = gc::puzzle_state, SEED = 0x2468ace1, FILL = 0xa5a5a5a5;
constexpr uint32_t PLAYER = 0;

// The block has a 52-byte head and records of 628 bytes, so record 2 starts 1308 bytes in.
uint32_t record(uint32_t i) { return EEGG + 52 + 628 * i; }
// The words of a record that the two puzzles use. floor is the word at +6, which puzzle_8
// overwrites with a slot number on a release.
struct object {
    int16_t kind, floor, column, word56;
    uint16_t state;
};
// The count is given apart from the list, so a stage can claim no objects, or a negative number,
// while records lie in memory. It must not exceed the list, as the models index the list by it.
void put_objects(int16_t count, const std::vector<object>& v) {
    guest_wl(ctx(gc::eegg_block), EEGG);
    guest_ww(EEGG, uint16_t(count));
    for (uint32_t i = 0; i < v.size(); i++) {
        guest_ww(record(i) + 4, uint16_t(v[i].kind));
        guest_ww(record(i) + 6, uint16_t(v[i].floor));
        guest_ww(record(i) + 8, uint16_t(v[i].column));
        guest_ww(record(i) + 38, v[i].state);
        guest_ww(record(i) + 56, uint16_t(v[i].word56));
    }
}
void common_setup(int16_t row) {
    rooms_setup();
    guest_ww(ctx(gc::current_player), PLAYER);
    guest_ww(ctx(gc::player_records + game::pr::stage_in_level), uint16_t(row));
    guest_wl(ctx(gc::rnd_state), SEED);
    // The 64 bytes are two words and fifteen longs, the whole area both puzzles are checked on.
    // The pattern shows which parts mode 0 writes and which it leaves.
    for (uint32_t i = 0; i < 64; i += 4) guest_wl(ctx(STATE + i), FILL);
    guest_wl(ctx(gc::puzzle_door), FILL);
    guest_wl(statics(REACTION), REACTION_ROUTINE);
    gametest::w().answers[DS_DISPATCH] = [](const gametest::lib_call&) { return gametest::answer{}; };
}
uint32_t rnd_model(uint32_t& seed) {
    uint32_t x = seed << 1 | seed >> 31;
    if (seed & 0x80000000u) x ^= 0x00020020;
    return seed = x;
}

// Host copy of puzzle_7's state, begun with the fill pattern because the guest's memory starts
// that way. Mode 0 writes three picks at most; the other twelve must keep the pattern to the end.
struct window_model {
    int16_t window = int16_t(FILL), left = int16_t(FILL);
    uint32_t picks[15];
    uint32_t door = FILL, seed = SEED;
    uint16_t solved = 0;
    int dispatches = 0;
    window_model() {
        for (uint32_t& p : picks) p = FILL;
    }
    // An index of 4 runs on into the next row's first word, as it does in the guest's table.
    static int16_t times(int16_t r, int16_t i) { return int16_t(guest_rw(statics(TIMES7) + uint32_t(8 * r + 2 * i))); }
    void mode0(int16_t r, int16_t count, const std::vector<object>& v) {
        window = left = 0;
        door = 0;
        // Leaves before the picks, so they keep what they held and no random number is drawn.
        if (times(r, 0) == 0) return;
        std::vector<uint32_t> cand;
        for (int16_t i = 0; i < count; i++)
            if (v[size_t(i)].kind == 4 && v[size_t(i)].word56 == 0 && cand.size() < 35)
                cand.push_back(cell_addr(v[size_t(i)].floor, v[size_t(i)].column));
        // Three separate draws, so the same cell can come up more than once. Without candidates
        // the picks become 0 and the seed is not moved.
        for (int k = 0; k < 3; k++) picks[k] = cand.empty() ? 0 : cand[(rnd_model(seed) & 0xffff) % cand.size()];
    }
    void mode1(int16_t r, int32_t countdown, int16_t row, int16_t column, uint32_t cell) {
        if (times(r, window) == countdown && left == 0) {
            // The pick belongs to the index before it is raised. The door is not cleared when the
            // window closes; it stays until the next one opens.
            door = picks[window];
            window++;
            left = 150;
            dispatches++;
        }
        if (left != 0) {
            // The opening pass counts, so a window covers 150 passes, and the pass that brings
            // left to 0 can still set solved.
            left--;
            if (row == 4 && column == 0 && cell == door) solved = 1;
        }
    }
    void expect_same(const char* when, int pass) const {
        EXPECT_EQ(int16_t(guest_rw(ctx(STATE))), window) << when << " " << pass;
        EXPECT_EQ(int16_t(guest_rw(ctx(STATE + 2))), left) << when << " " << pass;
        for (uint32_t k = 0; k < 15; k++) EXPECT_EQ(guest_rl(ctx(STATE + 4 + 4 * k)), picks[k]) << when << " " << pass;
        EXPECT_EQ(guest_rl(ctx(gc::puzzle_door)), door) << when << " " << pass;
        EXPECT_EQ(guest_rw(ctx(gc::puzzle_solved)), solved) << when << " " << pass;
        EXPECT_EQ(guest_rl(ctx(gc::rnd_state)), seed) << when << " " << pass;
        std::vector<uint32_t> at = gametest::w().calls_to(DS_DISPATCH);
        EXPECT_EQ(at.size(), size_t(dispatches)) << when << " " << pass;
        // Each deferred call must carry the routine address stored at REACTION and the value 12.
        for (uint32_t i : at) {
            EXPECT_EQ(gametest::w().calls[i].d0, REACTION_ROUTINE);
            EXPECT_EQ(gametest::w().calls[i].d1, 12u);
        }
    }
};

struct window_config {
    int16_t row;
    int16_t count;
    std::vector<object> objects;
    std::vector<int16_t> times;  // the row's four words
    int32_t countdown;           // at the first pass; one less every sixth pass
    int passes;
    uint64_t script;
};

// Plays one configuration through mode 0, the passes, mode 2 and an unlisted mode, comparing the
// whole state after each call.
void run_windows(const window_config& k) {
    long yields = gametest::both_ways(
        [&] {
            common_setup(k.row);
            put_objects(k.count, k.objects);
            for (uint32_t r = 0; r < 12; r++)
                for (uint32_t i = 0; i < 4; i++) guest_ww(statics(TIMES7 + 8 * r + 2 * i), uint16_t(7 + 3 * r + i));
            for (uint32_t i = 0; i < 4; i++) guest_ww(statics(TIMES7 + 8 * uint32_t(k.row) + 2 * i), uint16_t(k.times[i]));
        },
        [&](std::vector<uint64_t>& seen) {
            window_model m;
            bztest::call_c(PUZZLE_7, {gametest::CONTEXT, 0});
            m.mode0(k.row, k.count, k.objects);
            m.expect_same("mode 0", 0);
            gametest::expect_kept();
            gametest::rng s{k.script};
            int32_t countdown = k.countdown;
            for (int pass = 0; pass < k.passes; pass++) {
                if (pass % 6 == 5) countdown--;
                guest_wl(ctx(gc::time_left), uint32_t(countdown));
                // The player is at a door now and then: mostly another, sometimes the open one.
                int16_t row = s.below(4) == 0 ? 4 : int16_t(s.below(4));
                int16_t column = s.below(5) == 0;
                // Taken from the model before the call, so it is the door as the last pass left
                // it; on a pass that opens a window the player may still be at the old one.
                uint32_t cell = s.below(8) == 0 ? m.door : cell_addr(int(s.below(5)), int(s.below(7)));
                guest_ww(PLAYER_OBJECT + game::po::state_row, uint16_t(row));
                guest_ww(PLAYER_OBJECT + game::po::state_column, uint16_t(column));
                guest_wl(PLAYER_OBJECT + game::po::cell, cell);
                bztest::call_c(PUZZLE_7, {gametest::CONTEXT, 1});
                m.mode1(k.row, countdown, row, column, cell);
                m.expect_same("mode 1", pass);
                // Cleared in guest and model together, so a later entry has to set it again.
                if (m.solved && s.below(3) == 0) guest_ww(ctx(gc::puzzle_solved), m.solved = 0);  // the main loop's reaction
                if (::testing::Test::HasFailure()) return;
            }
            bztest::call_c(PUZZLE_7, {gametest::CONTEXT, 2});
            m.window = 0;
            m.expect_same("mode 2", 0);
            bztest::call_c(PUZZLE_7, {gametest::CONTEXT, 3});  // other modes do nothing
            m.expect_same("mode 3", 0);
            gametest::expect_kept();
            seen.push_back(m.seed);
            seen.push_back(uint64_t(m.dispatches));
        });
    if (k.count > 0 && k.times[0] != 0) {
        EXPECT_GT(yields, 0);
    }
}

// About two objects in three are of kind 4, and one in five has its word at +56 set, so only part
// of the list qualifies.
std::vector<object> door_objects(int n, uint64_t seed) {
    gametest::rng g{seed};
    std::vector<object> v;
    for (int i = 0; i < n; i++)
        v.push_back({int16_t(g.below(3) == 0 ? 7 : 4), int16_t(g.below(5)), int16_t(g.below(7)),
                     int16_t(g.below(5) == 0), 0});
    return v;
}

TEST(RoomsPuzzle7, WindowsOpenAtTheirTimesOnTheDrawnCells) {
    expect_routine({"puzzle_7", PUZZLE_7, 27});
    // Times 3 to 4 units apart open windows back to back: a match inside a window is
    // missed, and a value still current when it closes opens the next; a fourth window
    // takes the long behind the picks.
    const std::vector<int16_t> times[3] = {{290, 265, 240, 215}, {290, 264, 238, 212}, {290, 285, 262, 240}};
    for (uint64_t script : {1u, 2u, 3u})
        run_windows({2, 12, door_objects(12, script), times[script - 1], 292, 560, script});
    // 199 comes six passes after 200 has opened a window of 150 passes and is missed. The index
    // stays at 1, so 170 and 169 are not looked at and this run has a single window.
    run_windows({0, 12, door_objects(12, 7), {200, 199, 170, 169}, 201, 300, 7});
    run_windows({9, 12, door_objects(12, 8), {180, 150, 120, 90}, 181, 900, 8});  // a fifth lookup reads the next row
}

TEST(RoomsPuzzle7, StagesWithOneNoneAndTooManyQualifyingObjects) {
    // One: all three picks are its cell.
    run_windows({1, 3, {{4, 2, 5, 0, 0}, {4, 1, 1, 1, 0}, {29, 0, 0, 0, 0}}, {150, 120, 100, 80}, 151, 200, 4});
    // None (kinds other than 4, or +56 set, or a count of 0 or below): the picks are 0,
    // nothing is drawn from and the seed stays.
    run_windows({1, 2, {{7, 2, 5, 0, 0}, {4, 1, 1, 2, 0}}, {150, 120, 100, 80}, 151, 200, 5});
    run_windows({1, 0, door_objects(4, 6), {150, 120, 100, 80}, 151, 60, 6});
    run_windows({1, -3, door_objects(4, 6), {150, 120, 100, 80}, 151, 60, 6});
    // Forty qualifying objects: the first 35 are the candidates.
    std::vector<object> many;
    // Objects 0 to 34 give 35 different cells and the last five repeat the first ones. A wrong
    // limit would therefore show through the remainder taken by the list's length, not through a
    // foreign cell.
    for (int i = 0; i < 40; i++) many.push_back({4, int16_t(i % 5), int16_t(i % 7), 0, 0});
    run_windows({3, 40, many, {150, 120, 100, 80}, 151, 200, 9});
    // A row whose first word is 0 makes no picks; the countdown reaching 0 opens a window
    // on whatever pick 0 holds.
    run_windows({4, 12, door_objects(12, 10), {0, 5, 4, 3}, 2, 40, 10});
}

// Host copy of puzzle_8's state. kept is how many slots take part in a release; trigger is the
// countdown value of the next one.
struct release_model {
    int16_t kept = 0, trigger = 0;
    uint32_t slots[15] = {};
    uint32_t seed = SEED;
    void mode0(int16_t r, int16_t count, const std::vector<object>& v) {
        for (uint32_t& s : slots) s = 0;
        kept = 0;
        for (int16_t i = 0; i < count; i++)
            if (v[size_t(i)].kind == 29 && kept < 15) slots[kept++] = record(uint32_t(i));
        int16_t m = int16_t(r + 1);
        // Row 0 allows one object, row 4 and above five. Row -4 gives -3, which becomes kept as it
        // stands, and the release loop then runs over nothing.
        if (m > 5) m = 5;
        if (kept > m) kept = m;
        // Drawn even if nothing was kept, and always within 165 to 180. With the test's seed the
        // first draw ends in 2, so the trigger is 178.
        trigger = int16_t(180 - (rnd_model(seed) & 15));
    }
    void mode1(int32_t countdown, std::vector<uint16_t>& state, std::vector<int16_t>& word6) {
        if (trigger != countdown) return;
        // The next trigger lies 20 to 35 lower, so it cannot match again at the same countdown
        // value. After 178 the second draw ends in 4 and gives 154.
        trigger = int16_t(trigger - ((rnd_model(seed) & 15) + 20));
        for (int16_t i = 0; i < kept; i++) {
            uint32_t n = (slots[i] - EEGG - 52) / 628;
            // Only an object in state 1 is released. One in another state at this moment is passed
            // over until a later trigger finds it in state 1.
            if (state[n] == 1) state[n] = 2, word6[n] = i;
        }
    }
};

void run_releases(int16_t row, int16_t count, const std::vector<object>& objects, int32_t start, uint64_t script) {
    long yields = gametest::both_ways(
        [&] {
            common_setup(row);
            put_objects(count, objects);
        },
        [&](std::vector<uint64_t>& seen) {
            release_model m;
            // Host copies of the two words that change, as the object list itself stays as it was
            // for the next run.
            std::vector<uint16_t> state;
            std::vector<int16_t> word6;
            for (const object& o : objects) state.push_back(o.state), word6.push_back(o.floor);
            auto expect_same = [&](const char* when, int pass) {
                EXPECT_EQ(int16_t(guest_rw(ctx(STATE))), m.kept) << when << " " << pass;
                EXPECT_EQ(int16_t(guest_rw(ctx(STATE + 2))), m.trigger) << when << " " << pass;
                for (uint32_t k = 0; k < 15; k++) EXPECT_EQ(guest_rl(ctx(STATE + 4 + 4 * k)), m.slots[k]) << when << " " << pass;
                EXPECT_EQ(guest_rl(ctx(gc::rnd_state)), m.seed) << when << " " << pass;
                // puzzle_8 must leave the door and solved alone: the door still shows the fill
                // pattern and solved is 0.
                EXPECT_EQ(guest_rl(ctx(gc::puzzle_door)), FILL) << when << " " << pass;
                EXPECT_EQ(guest_rw(ctx(gc::puzzle_solved)), 0) << when << " " << pass;
                for (uint32_t i = 0; i < objects.size(); i++) {
                    EXPECT_EQ(guest_rw(record(i) + 38), state[i]) << when << " " << pass << " object " << i;
                    EXPECT_EQ(int16_t(guest_rw(record(i) + 6)), word6[i]) << when << " " << pass << " object " << i;
                }
            };
            bztest::call_c(PUZZLE_8, {gametest::CONTEXT, 0});
            m.mode0(row, count, objects);
            expect_same("mode 0", 0);
            gametest::rng s{script};
            int32_t countdown = start;
            // Five passes to a countdown value, so a trigger is offered to the guest several times
            // and must act on the first of them only.
            for (int pass = 0; countdown >= 0; pass++) {
                if (pass % 5 == 4) countdown--;
                // Objects come to state 1 (or others) between passes, as their handling does.
                if (s.below(4) == 0) {
                    uint32_t i = s.below(uint32_t(objects.size()));
                    // Also puts released objects back to state 1, so one object can be released
                    // more than once in a run.
                    state[i] = uint16_t(s.below(3));
                    guest_ww(record(i) + 38, state[i]);
                }
                guest_wl(ctx(gc::time_left), uint32_t(countdown));
                bztest::call_c(PUZZLE_8, {gametest::CONTEXT, 1});
                m.mode1(countdown, state, word6);
                expect_same("mode 1", pass);
                if (::testing::Test::HasFailure()) return;
            }
            // Neither mode 2 nor an unlisted mode may change anything, so the state is compared
            // with that after the last pass.
            bztest::call_c(PUZZLE_8, {gametest::CONTEXT, 2});
            bztest::call_c(PUZZLE_8, {gametest::CONTEXT, 7});
            expect_same("mode 2", 0);
            gametest::expect_kept();
            seen.push_back(m.seed);
        });
    if (count > 0) {
        EXPECT_GT(yields, 0);
    }
}

TEST(RoomsPuzzle8, ReleasesAtFallingTriggersOverTheKeptObjects) {
    expect_routine({"puzzle_8", PUZZLE_8, 24});
    gametest::rng g{77};
    std::vector<object> v;
    // The word at +6 starts at 100 and up, well away from the slot numbers 0 to 4 that a release
    // writes there.
    for (int i = 0; i < 20; i++) v.push_back({int16_t(g.below(2) ? 29 : 4), int16_t(100 + i), 0, 0, uint16_t(g.below(3))});
    // Row 0 keeps one, row 1 two, rows 4 and above five; a negative row keeps none.
    for (int16_t row : {0, 1, 3, 4, 9, -1, -4}) run_releases(row, 20, v, 200, uint64_t(row + 50));
    // A clock that starts below the first trigger never releases.
    run_releases(6, 20, v, 150, 61);
}

TEST(RoomsPuzzle8, KindTwentyNineObjectsBeyondFifteenAndNone) {
    // Eighteen objects of kind 29 fill the fifteen slots and leave three out, while row 9 keeps
    // five. All start in state 1, ready for the first trigger.
    std::vector<object> v(18, object{29, 0, 0, 0, 1});
    run_releases(9, 18, v, 190, 70);
    std::vector<object> none(6, object{4, 0, 0, 0, 1});
    run_releases(9, 6, none, 190, 71);
    // A count of 0 over the same records: none may be stored, though the trigger still falls and
    // the seed moves with it.
    run_releases(9, 0, v, 190, 72);
}

}  // namespace
