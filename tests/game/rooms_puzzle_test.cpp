// The puzzle dispatcher over stage numbers, modes and puzzle_done with recording stand-ins
// for the variants, and puzzle_4's windows against a host model over scripted passes.
#include <gtest/gtest.h>

#include <array>

#include "tests/game/rooms_test.h"

namespace {

using namespace roomstest;
namespace gc = game::gc;
constexpr uint32_t PUZZLE = 0x10fc28, PUZZLE_4 = 0x110bda, TABLE = 0x10fcb0;
constexpr uint32_t VARIANTS[6] = {0x10fcc8, 0x11030c, 0x110bda, 0x110c9a, 0x1115bc, 0x111754};
constexpr uint32_t EEGG_BLOCK = 0x1e0000;

// Stages 2 to 8: puzzle_2, 3, 4, 5, the return (stage 6), 7, 8.
void put_puzzle_table() {
    // The entries are word offsets from the table's own address. Most targets lie before it, so
    // 0x10fc48 is stored as 0xff98, that is -0x68; stage 6's target lies 14 bytes on, just behind
    // the seven words.
    const uint32_t targets[7] = {0x10fc48, 0x10fc54, 0x10fc60, 0x10fc6c, 0x10fcbe, 0x10fc78, 0x10fc84};
    for (uint32_t i = 0; i < 7; i++) guest_ww(TABLE + 2 * i, uint16_t(targets[i] - TABLE));
}
// Reads the current player anew on each call, so a setup has to write current_player before it
// writes anything through this address.
uint32_t record() { return ctx(gc::player_records + 28 * guest_rw(ctx(gc::current_player))); }
// The countdown and the player's state row, column and cell of one pass.
void pass_inputs(int32_t countdown, int16_t row, int16_t column, uint32_t cell) {
    guest_wl(ctx(gc::time_left), uint32_t(countdown));
    guest_ww(PLAYER_OBJECT + game::po::state_row, uint16_t(row));
    guest_ww(PLAYER_OBJECT + game::po::state_column, uint16_t(column));
    guest_wl(PLAYER_OBJECT + game::po::cell, cell);
}

// Stages -2 to 10 reach past both ends of the table, and the modes carry junk in their upper half
// to show that the low word alone counts.
TEST(RoomsPuzzle, DispatchesByStageUnlessDone) {
    for (int16_t stage = -2; stage <= 10; stage++)
        for (uint16_t done : {uint16_t(0), uint16_t(1)})
            for (uint32_t mode : {0x12340000u, 0x00000001u, 0xabcd0002u, 0x0000ffffu}) {
                // Stage 5 gives 3, but stages 7 and 8 give 4 and 5, as stage 6 takes no place in
                // the list. -1 means that no variant may be called.
                int variant = stage >= 2 && stage <= 8 && stage != 6 && !done ? (stage < 6 ? stage - 2 : stage - 3) : -1;
                gametest::both_ways(
                    [&] {
                        rooms_setup();
                        put_puzzle_table();
                        for (uint32_t v : VARIANTS)
                            gametest::w().answers[v] = [](const gametest::lib_call&) { return gametest::answer{0x4242}; };
                        guest_ww(ctx(gc::current_player), 1);
                        guest_ww(record() + game::pr::stage, uint16_t(stage));
                        guest_ww(record() + game::pr::puzzle_done, done);
                    },
                    [&](std::vector<uint64_t>& seen) {
                        bztest::call_c(PUZZLE, {gametest::CONTEXT, mode});
                        gametest::expect_kept();
                        std::vector<gametest::lib_call> calls = gametest::w().calls;
                        if (variant < 0) {
                            EXPECT_TRUE(calls.empty()) << stage;
                        } else {
                            ASSERT_EQ(calls.size(), 1u) << stage;
                            EXPECT_EQ(calls[0].pc, VARIANTS[variant]);
                            EXPECT_EQ(calls[0].d0, gametest::CONTEXT);
                            // The variant must get the mode's low word with its sign extended:
                            // 0xabcd0002 arrives as 2 and 0x0000ffff as 0xffffffff.
                            EXPECT_EQ(calls[0].d1, uint32_t(int32_t(int16_t(mode))));
                            // The variant's result has to come back unchanged as the dispatcher's
                            // own.
                            EXPECT_EQ(cpu.d[0], 0x4242u);
                        }
                        seen.push_back(calls.size());
                    });
            }
}

// Host copy of puzzle_4's state. index is the next time word of the row, left the passes the open
// window still has. solved and actor are set but not cleared by any mode, so they stay 1 for the
// rest of a run.
struct window_model {
    int16_t index = 0, left = 0, solved = 0, actor = 0;
    uint32_t door = 0;
    void call(uint16_t mode, int row, int32_t countdown, const std::array<int16_t, 48>& times, int16_t srow,
              int16_t scol, uint32_t cell) {
        if (mode == 0) index = 0, left = 0, door = 0;
        // Mode 2 resets the index alone; an open window keeps its time and the door its address.
        if (mode == 2) index = 0;
        if (mode != 1) return;
        int32_t t = times[size_t(4 * row + index)];
        // The times are compared for equality and only while no window is open. A time that passes
        // during a window is missed, and the index then waits at it.
        if (t == countdown && left == 0) index++, left = 150, actor = 1;
        if (left) {
            // Counted down in the opening pass too, so left reads 149 after it. The door test
            // belongs to each of the window's 150 passes, the first and the last included.
            left--;
            if (srow == 4 && scol == 0 && cell == door) solved = 1;
        }
    }
};

// Windows over a stage's clock: the countdown falls once per 5 passes, the player is at
// the door now and then; modes 2 and 0 in between.
TEST(RoomsPuzzle, Puzzle4WindowsAgainstTheModel) {
    gametest::rng r{404};
    for (int run = 0; run < 6; run++) {
        // Ten rows of four words take 40; the other eight give an index that runs past row 9
        // something defined to read.
        std::array<int16_t, 48> times{};
        for (auto& t : times) t = int16_t(200 - r.below(150));
        int row = int(r.below(10));
        // Some windows open while one is still open, or at the same value twice.
        times[size_t(4 * row + 1)] = int16_t(times[size_t(4 * row)] - 10);
        times[size_t(4 * row + 2)] = int16_t(times[size_t(4 * row + 1)]);
        struct step {
            uint16_t mode;
            int32_t countdown;
            int16_t srow, scol;
            uint32_t cell;
        };
        std::vector<step> script;
        int32_t countdown = 210;
        for (int i = 0; i < 900; i++) {
            // Mode 7 is mixed in now and then to show that an unlisted mode changes nothing,
            // neither the index nor the time left.
            uint16_t mode = i == 0 ? 0 : i == 600 ? 2 : i == 601 ? 0 : i % 97 == 50 ? 7 : 1;
            if (i % 5 == 0) countdown--;
            // Mode 0 leaves the door at 0, so a cell of 0 in state row 4, column 0 is what counts
            // as being at the door.
            bool at_door = r.below(9) == 0;
            script.push_back({mode, countdown, int16_t(at_door ? 4 : r.below(6)), int16_t(at_door ? 0 : r.below(2)),
                              at_door ? 0u : uint32_t(r.below(2)) * 0x1a0012});
        }
        window_model m;
        m.door = 0x77;
        // The expected state after each pass is worked out beforehand on the host, so every run of
        // the body is held against the same list.
        std::vector<window_model> want;
        for (const step& s : script) {
            m.call(s.mode, row, s.countdown, times, s.srow, s.scol, s.cell);
            want.push_back(m);
        }
        gametest::both_ways(
            [&] {
                rooms_setup();
                guest_ww(ctx(gc::current_player), 0);
                guest_ww(record() + game::pr::stage_in_level, uint16_t(row));
                for (uint32_t i = 0; i < 48; i++) guest_ww(statics(0x20d4 + 2 * i), uint16_t(times[i]));
                guest_wl(ctx(gc::eegg_block), EEGG_BLOCK);
                guest_ww(EEGG_BLOCK + 90, 0);
                // A door value other than 0, the same as the model's, makes the clearing in mode 0
                // visible.
                guest_wl(ctx(gc::puzzle_door), 0x77);
            },
            [&](std::vector<uint64_t>& seen) {
                for (size_t i = 0; i < script.size(); i++) {
                    const step& s = script[i];
                    pass_inputs(s.countdown, s.srow, s.scol, s.cell);
                    // The upper half of the mode is set to ones, so a routine that compared all 32
                    // bits would miss every mode.
                    bztest::call_c(PUZZLE_4, {gametest::CONTEXT, 0xffff0000u | s.mode});
                    const window_model& w = want[i];
                    ASSERT_EQ(int16_t(guest_rw(ctx(gc::puzzle_state))), w.index) << run << " pass " << i;
                    ASSERT_EQ(int16_t(guest_rw(ctx(gc::puzzle_state + 2))), w.left) << run << " pass " << i;
                    ASSERT_EQ(int16_t(guest_rw(ctx(gc::puzzle_solved))), w.solved) << run << " pass " << i;
                    ASSERT_EQ(guest_rl(ctx(gc::puzzle_door)), w.door) << run << " pass " << i;
                    ASSERT_EQ(int16_t(guest_rw(EEGG_BLOCK + 90)), w.actor) << run << " pass " << i;
                    if (s.mode == 0 || s.mode == 2) {
                        EXPECT_EQ(cpu.d[0], 0u);
                    }
                    seen.push_back(guest_rw(ctx(gc::puzzle_state + 2)));
                }
                gametest::expect_kept();
            });
        // Guards the script itself: if no window had opened, the comparisons above would pass
        // without having tested one.
        EXPECT_EQ(want.back().actor, 1) << "a window opened in run " << run;
    }
}

TEST(RoomsPuzzle, RoutinesHaveTheirLabels) {
    expect_routine({"puzzle", PUZZLE, 17});
    expect_routine({"puzzle_4", PUZZLE_4, 15});
}

}  // namespace
