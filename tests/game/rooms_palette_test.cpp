// The player palette effects: the words, FCT indexes and tables each dc_wrfct is given,
// the set choice, the 12- and 10-step power cycles and the sparkle's reset.
#include <gtest/gtest.h>

#include "tests/game/rooms_test.h"

namespace {

using namespace roomstest;
namespace st = game::statics;
// Calls four palette routines by their guest addresses and checks the colour writes they make. A
// setup step builds the machine and sets the tables, player, power or counters a test needs; the
// check step then calls the routine and compares the recorded write with words recomputed from the
// same guest memory. The power cycle also needs the player palette set first, because that call
// zeroes the step it counts on from.
constexpr uint32_t PLAYER_CLUT_CHANGE = 0x101d42, SPARKLE = 0x101e34, POWER_CYCLE = 0x101ebc, HAT = 0x1023ce;
// Handed to rooms_setup and expected back in d0, so a routine that returned a plain 0 would fail.
constexpr uint32_t RESULT = 0x00001234;

// Colour tables of distinct words (the high bytes must not reach the words).
void fill_tables() {
    // The fixed seed gives the same tables on every setup. The fill stops just before power_step,
    // which is a counter and not a colour.
    gametest::rng r{42};
    for (uint32_t a = st::player_palettes; a < st::power_step; a += 2) guest_ww(statics(a), r.next());
}
// A colour is three 16-bit words with the high byte first, so offsets 1, 3 and 5 are the low
// bytes.
uint32_t colour_word(uint32_t entry, uint32_t colour) {
    return clut_word(entry, guest_rb(colour + 1), guest_rb(colour + 3), guest_rb(colour + 5));
}
// Colours lie 6 bytes apart and take consecutive entries: a first entry of 11 with n of 10 runs
// from entry 11 at offset 0 to entry 20 at offset 54.
std::vector<uint32_t> table_words(uint32_t first_entry, uint32_t table, uint32_t n) {
    std::vector<uint32_t> v;
    for (uint32_t i = 0; i < n; i++) v.push_back(colour_word(first_entry + i, table + 6 * i));
    return v;
}
void player(uint16_t p, uint16_t power) {
    guest_ww(ctx(game::gc::current_player), p);
    guest_ww(ctx(game::gc::player_records + 28 * p + 10), power);
}

TEST(RoomsPalette, PlayerColoursComeFromTheChosenOrGivenSet) {
    struct row {
        uint16_t player, power;
        // Only the low word counts. 0xffff makes the routine choose 2 * player, plus 1 if power is
        // 2, so player 1 with power 2 gets set 3; 0x10002 means set 2.
        uint32_t set;
        uint32_t want_set;
    } rows[] = {
        {1, 2, 0xffff, 3}, {1, 1, 0xffff, 2}, {1, 0, 0xffff, 2}, {0, 2, 0xffff, 1}, {0, 0, 0x8000ffff, 0},
        {1, 2, 0, 0},      {0, 0, 3, 3},      {1, 1, 0x10002, 2},
    };
    for (const row& c : rows) {
        gametest::both_ways(
            [&] {
                rooms_setup(RESULT);
                fill_tables();
                player(c.player, c.power);
                // Both words start non-zero, so the zeros expected after the call can only come
                // from the call.
                guest_ww(ctx(game::gc::clut_cleared), 0x5555);
                guest_ww(statics(st::power_step), 7);
            },
            [&](std::vector<uint64_t>& seen) {
                seen.push_back(bztest::call_c(PLAYER_CLUT_CHANGE, {gametest::CONTEXT, c.set}));
                EXPECT_EQ(cpu.d[0], RESULT);
                gametest::expect_kept();
                ASSERT_EQ(fct_writes().size(), 1u);
                // A set is 10 colours of 6 bytes, so set 3 starts 180 bytes in.
                EXPECT_EQ(fct_writes()[0], (fct_write{PATH, FCT_B, 32, 10,
                                                      table_words(11, statics(st::player_palettes) + 60 * c.want_set, 10)}))
                    << c.player << " " << c.power << " " << c.set;
                EXPECT_EQ(guest_rw(ctx(game::gc::clut_cleared)), 0);
                EXPECT_EQ(guest_rw(statics(st::power_step)), 0);
            });
    }
}

TEST(RoomsPalette, PowerCycleStepsTwelveInStateOneAndTenPerPlayerOtherwise) {
    for (uint16_t p : {0, 1})
        for (uint16_t power : {0, 1, 2}) {
            long yields = gametest::both_ways(
                [&] {
                    rooms_setup(RESULT);
                    fill_tables();
                    player(p, power);
                },
                [&](std::vector<uint64_t>& seen) {
                    // Zeroes power_step so that the count starts at a known place; its own write
                    // is the extra one in the total of 27.
                    bztest::call_c(PLAYER_CLUT_CHANGE, {gametest::CONTEXT, 0xffffffff});
                    uint32_t steps = power == 1 ? 12 : 10, step = 0;
                    // 26 calls wrap either cycle twice, at 12 and 24 or at 10 and 20.
                    for (int call = 1; call <= 26; call++) {
                        // The step moves before the colours are read, so the first call shows step
                        // 1 and step 0 comes only at the wrap.
                        step = (step + 1) % steps;
                        // Five colours make 30 bytes a step. With power 1 both players share a
                        // table; otherwise player 1's ten steps follow player 0's, so call 11 for
                        // player 1 is step 1 at offset 330.
                        uint32_t table = power == 1 ? statics(st::power1_colours) + 30 * step
                                                    : statics(st::power2_colours) + 30 * step + 300 * p;
                        seen.push_back(bztest::call_c(POWER_CYCLE, {gametest::CONTEXT}));
                        EXPECT_EQ(cpu.d[0], RESULT);
                        ASSERT_EQ(fct_writes().back(), (fct_write{PATH, FCT_B, 37, 5, table_words(16, table, 5)}))
                            << "player " << p << " power " << power << " call " << call;
                        EXPECT_EQ(guest_rw(statics(st::power_step)), step);
                    }
                    gametest::expect_kept();
                    EXPECT_EQ(fct_writes().size(), 27u);
                });
            EXPECT_GT(yields, 0);
        }
}

TEST(RoomsPalette, HatColoursGoToBankOneOfPlaneAWhoeverPlays) {
    for (uint16_t p : {0, 1})
        gametest::both_ways(
            [&] {
                rooms_setup(0xffffffff);
                fill_tables();
                // Both players must get the same hat table, although power 2 gives them different
                // sets in the player palette.
                player(p, 2);
            },
            [&](std::vector<uint64_t>& seen) {
                seen.push_back(bztest::call_c(HAT, {gametest::CONTEXT}));
                EXPECT_EQ(cpu.d[0], 0xffffffffu);  // a failed write is passed on
                gametest::expect_kept();
                ASSERT_EQ(fct_writes().size(), 1u);
                auto want = table_words(80, statics(st::hat_palette), 5);
                // Entry 80 is 64 + 16, and only the 16 reaches the top byte, as 0x80 + 0x10; the
                // bank is not part of the word.
                EXPECT_EQ(want[0] >> 24, 0x90u);
                EXPECT_EQ(fct_writes()[0], (fct_write{PATH, FCT_A, 102, 5, want}));
            });
}

TEST(RoomsPalette, SparkleResetWritesNoColour) {
    for (uint32_t mode : {0u, 0xffff0000u, 1u})
        gametest::both_ways(
            [] {
                rooms_setup();
                // Neither start value equals its reset value, so a reset can be told from an
                // untouched word.
                guest_ww(statics(st::sparkle_set), 3);
                guest_ww(statics(st::sparkle_tick), 9);
            },
            [&](std::vector<uint64_t>& seen) {
                seen.push_back(bztest::call_c(SPARKLE, {gametest::CONTEXT, mode}));
                EXPECT_EQ(cpu.d[0], 0u);
                gametest::expect_kept();
                EXPECT_TRUE(gametest::w().calls.empty());
                // The mode is judged by its low word: 0xffff0000 resets just as 0 does, and 1
                // leaves both words alone.
                bool reset = uint16_t(mode) == 0;
                EXPECT_EQ(guest_rw(statics(st::sparkle_set)), reset ? 0 : 3);
                EXPECT_EQ(guest_rw(statics(st::sparkle_tick)), reset ? 0xffff : 9);
            });
}

TEST(RoomsPalette, RoutinesHaveTheirLabels) {
    expect_routine({"player_clut_change", PLAYER_CLUT_CHANGE, 10});
    expect_routine({"sparkle_color_cycle", SPARKLE, 13});
    expect_routine({"power_cycle", POWER_CYCLE, 14});
    expect_routine({"quenly_hat_spit", HAT, 5});
}

}  // namespace
