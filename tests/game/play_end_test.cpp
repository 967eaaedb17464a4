// The end of a level or a game: the level bonus from the doors, the kills and the hidden
// objects, and after_the_game's paths (next row, next stage, the ending, a lost life, the
// last life with and without a second player) as the calls they make in order.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/game/play_screens_fixture.h"

namespace {

using namespace pstest;
using bztest::call_c;
namespace pr = game::pr;

constexpr uint32_t AFTER = 0x10036a, BONUS_VALUE = 0x1007bc;
constexpr uint32_t PLAYER_OBJECT = 0x170000, EEGG = 0x172000;

// Records are 28 bytes apart. The score is the long just before a record's address, so player 1's
// score occupies bytes 24 to 27 counted from player 0's record.
uint32_t record_of(int p) { return CONTEXT + gc::player_records + 28u * uint32_t(p); }

struct bonus_case {
    const char* what;
    int zero_door;  // index of a door_table entry that is 0, or -1
    bool killed;
    std::vector<std::pair<uint16_t, uint16_t>> eegg;  // words +72 and +74 of each record
    uint32_t result;
};

TEST(play_end, the_level_bonus_rates_doors_kills_and_hidden_objects) {
    // The results fall in steps of 25 from 100: a closed door, a kill, a +72 word, and a +74 word
    // where a +72 word is set too. Without a kill the words change nothing, as the first case
    // shows. With a closed door, a kill and both words the sum is 100 - 4 * 25 = 0, and the
    // expected result is 1 instead.
    const bonus_case cases[] = {
        {"every door, no kill", -1, false, {{1, 1}}, 100},
        {"a closed door, no kill", 12, false, {}, 75},
        {"every door, a kill, no records", -1, true, {}, 75},
        {"the last door closed, a kill, no records", 34, true, {}, 50},
        {"a kill, no +72 word", -1, true, {{0, 5}, {0, 0}, {0, 1}}, 75},
        {"a kill, a +72 word, no +74", 0, true, {{0, 0}, {3, 0}}, 25},
        {"every door, a kill, both words", -1, true, {{2, 0}, {0, 0}, {0, 9}}, 25},
        {"a closed door, a kill, both words", 5, true, {{1, 0}, {0, 1}}, 1},
        {"both words in one record", 20, true, {{1, 1}}, 1},
    };
    for (const bonus_case& c : cases) {
        SCOPED_TRACE(c.what);
        gametest::both_ways(
            [&] {
                // The 35 entries start as 1 to 35, none of them zero, so the single entry cleared
                // next is the only closed door. Index 34 is the last entry and tests the end of
                // the loop.
                for (uint32_t i = 0; i < 35; i++) guest_ww(CONTEXT + gc::door_table + 2 * i, i + 1);
                if (c.zero_door >= 0) guest_ww(CONTEXT + gc::door_table + 2u * uint32_t(c.zero_door), 0);
                guest_wl(CONTEXT + gc::player_object, PLAYER_OBJECT);
                guest_ww(PLAYER_OBJECT + game::po::hit_mark, c.killed);
                guest_wl(CONTEXT + gc::eegg_block, EEGG);
                // The block opens with its record count as a word; the records start at +52 and
                // are 628 bytes apart.
                guest_ww(EEGG, uint32_t(c.eegg.size()));
                for (uint32_t i = 0; i < 4; i++) {
                    uint32_t rec = EEGG + 52 + 628 * i;
                    // The 7s make a read past the count visible: with a kill and no records,
                    // counting them would give 25 in place of the expected 75.
                    auto words = i < c.eegg.size() ? c.eegg[i] : std::pair<uint16_t, uint16_t>{7, 7};
                    guest_ww(rec + 72, words.first);  // past the count: never read
                    guest_ww(rec + 74, words.second);
                }
            },
            [&](std::vector<uint64_t>& seen) {
                uint32_t d0 = call_c(BONUS_VALUE, {CONTEXT});
                // Only the low word is the result. The whole of D0 still goes into seen, so both
                // runs must agree on the upper half as well.
                EXPECT_EQ(d0 & 0xffff, c.result);
                gametest::expect_kept(0x0003);
                seen.push_back(d0);
            });
    }
}

// A player's state around the call.
struct player {
    // The defaults describe a player in the middle of a game, and the cases change just the fields
    // they are about. The names differ from the guest layout's: row is stage_in_level,
    // furthest_stage and furthest_row are top_stage and top_level, and new_stage is the anim byte.
    int16_t stage = 2, row = 3, lives = 3;
    uint8_t flags = 0;
    int16_t puzzle_done = 1, furthest_stage = 2, furthest_row = 3;
    uint32_t score = 5000;
    uint8_t new_stage = 0;
};
void put(int p, const player& v) {
    uint32_t r = record_of(p);
    guest_ww(r + pr::stage, uint16_t(v.stage));
    guest_ww(r + pr::stage_in_level, uint16_t(v.row));
    guest_ww(r + pr::lives, uint16_t(v.lives));
    guest_wb(r + pr::flags, v.flags);
    guest_ww(r + pr::puzzle_done, uint16_t(v.puzzle_done));
    guest_ww(r + pr::top_stage, uint16_t(v.furthest_stage));
    guest_ww(r + pr::top_level, uint16_t(v.furthest_row));
    guest_wl(r - 4, v.score);
    guest_wb(r + pr::anim, v.new_stage);
}
// The inverse of put. The words are read back as signed, so a count that dropped below zero would
// show as negative.
player get(int p) {
    uint32_t r = record_of(p);
    player v;
    v.stage = int16_t(guest_rw(r + pr::stage));
    v.row = int16_t(guest_rw(r + pr::stage_in_level));
    v.lives = int16_t(guest_rw(r + pr::lives));
    v.flags = uint8_t(guest_rb(r + pr::flags));
    v.puzzle_done = int16_t(guest_rw(r + pr::puzzle_done));
    v.furthest_stage = int16_t(guest_rw(r + pr::top_stage));
    v.furthest_row = int16_t(guest_rw(r + pr::top_level));
    v.score = guest_rl(r - 4);
    v.new_stage = uint8_t(guest_rb(r + pr::anim));
    return v;
}
std::string text(const player& v) {
    std::ostringstream s;
    // Hex is switched off again after the score because the setting stays on the stream. new_stage
    // needs the cast, since a uint8_t would print as a character.
    s << "stage " << v.stage << " row " << v.row << " lives " << v.lives << " puzzle " << v.puzzle_done
      << " furthest " << v.furthest_stage << "/" << v.furthest_row << " score " << std::hex << v.score << std::dec
      << " new " << int(v.new_stage);
    return s.str();
}

// The calls to the other areas' routines, in order, as text.
std::string calls_text() {
    std::ostringstream s;
    // Calls to other pcs are left out, so the display and sleep calls don't appear in the expected
    // strings. Each entry ends with a space, which those strings must carry too.
    for (const lib_call& c : w().calls) {
        if (c.pc == sl::puzzle) s << "puzzle(" << c.d1 << ") ";
        if (c.pc == sl::ds_dispatch_execute) s << "run(" << c.d0 << ") ";
        if (c.pc == sl::scoring) s << "scoring(" << c.d0 << "," << c.d1 << "," << c.s[0] << ") ";
        if (c.pc == sl::load_stage) s << "load_stage(" << int32_t(c.d0) << ") ";
        if (c.pc == sl::open_level) s << "open_level(" << c.d0 << "," << c.d1 << "," << c.s[0] << ") ";
        if (c.pc == sl::exit_bz) s << "exit_bz(" << c.d0 << ") ";
        if (c.pc == sl::gh_save) s << "gh_save(" << c.d0 << ") ";
    }
    return s.str();
}

struct after_case {
    const char* what;
    player p0, p1;
    // In the cases, 0 open doors means a completed level and 3 a lost life.
    uint16_t open_doors = 0, second = 0;
    uint32_t item = 5;
    // Expected:
    player end0, end1;
    uint32_t result, end_item, current;
    std::string calls;  // after the common start
};

// These calls come first on every path, before the outcome is decided; the cases list just what
// follows.
const std::string START = "puzzle(2) run(0) scoring(0,1,0) scoring(0,1,0) ";

// Takes the player by value, so base stays as it is and one starting state can serve all the
// cases. A plain function pointer is enough because the lambdas capture nothing.
player with(player v, void (*f)(player&)) {
    f(v);
    return v;
}

TEST(play_end, after_the_game_moves_the_player_on_or_takes_a_life) {
    const player base;
    // Furthest stage and row move as a pair: going from stage 5 to 7 takes 5/3 to 7/0 although the
    // row falls, while reaching row 14 of stage 8 leaves a furthest row of 20 alone. With flags
    // 0x0c, stage 5 row 9 leads to stage 7 row 9 and puzzle_done is kept; without them it leads to
    // row 0 with puzzle_done cleared.
    const after_case cases[] = {
        {"the next row", base, base, 0, 0, 5,
         with(base, [](player& v) { v.row = 4, v.furthest_row = 4; }), base, 1, 6, 0,
         "scoring(0,0,1) run(3) load_stage(100) "},
        {"row 9 reached", with(base, [](player& v) { v.row = 8; }), base, 0, 0, 7,
         with(base, [](player& v) { v.row = 9, v.furthest_row = 9; }), base, 1, 4, 0,
         "scoring(0,0,1) run(3) load_stage(100) "},
        {"stage 5 done leads to stage 7", with(base, [](player& v) { v.stage = 5, v.row = 9, v.furthest_stage = 5; }),
         base, 0, 0, 7,
         with(base, [](player& v) { v.stage = 7, v.row = 0, v.puzzle_done = 0, v.new_stage = 1, v.furthest_stage = 7, v.furthest_row = 0; }),
         base, 1, 5, 0, "scoring(0,0,1) run(3) load_stage(100) "},
        {"stage 5 done with bits 2 and 3", with(base, [](player& v) { v.stage = 5, v.row = 9, v.flags = 0x0c; }), base,
         0, 0, 5,
         with(base, [](player& v) { v.stage = 7, v.row = 9, v.flags = 0x0c, v.new_stage = 1, v.furthest_stage = 7, v.furthest_row = 9; }),
         base, 1, 6, 0, "scoring(0,0,1) run(3) load_stage(100) "},
        {"stage 7 done with bit 3 leads to stage 8 row 14", with(base, [](player& v) { v.stage = 7, v.row = 9, v.flags = 0x08; }),
         base, 0, 0, 5,
         with(base, [](player& v) { v.stage = 8, v.row = 14, v.flags = 0x08, v.puzzle_done = 0, v.new_stage = 1, v.furthest_stage = 8, v.furthest_row = 14; }),
         base, 1, 6, 0, "scoring(0,0,1) run(3) load_stage(100) "},
        {"row 14 of stage 8 reached", with(base, [](player& v) { v.stage = 8, v.row = 13, v.furthest_stage = 8, v.furthest_row = 20; }),
         base, 0, 0, 5, with(base, [](player& v) { v.stage = 8, v.row = 14, v.furthest_stage = 8, v.furthest_row = 20; }),
         base, 1, 4, 0, "scoring(0,0,1) run(3) load_stage(100) "},
        {"the won game", with(base, [](player& v) { v.stage = 8, v.row = 14, v.flags = 0x08; }), base, 0, 0, 5,
         with(base, [](player& v) { v.stage = 8, v.row = 15, v.lives = 0, v.flags = 0x08, v.score = 0x0FFFFFFF; }),
         base, 0, 6, 0, "scoring(0,0,1) run(3) exit_bz(1) gh_save(0) "},
        {"the won game keeps its score without bit 3", with(base, [](player& v) { v.stage = 8, v.row = 14; }), base, 0,
         0, 5, with(base, [](player& v) { v.stage = 8, v.row = 15, v.lives = 0; }), base, 0, 6, 0,
         "scoring(0,0,1) run(3) exit_bz(1) gh_save(0) "},
        {"a lost life", base, base, 3, 0, 5, with(base, [](player& v) { v.lives = 2; }), base, 1, 5, 0,
         "scoring(0,0,1) run(3) load_stage(0) "},
        {"the last life", with(base, [](player& v) { v.lives = 1; }), base, 3, 0, 5,
         with(base, [](player& v) { v.lives = 0; }), base, 0, 5, 0, "scoring(0,0,1) run(3) gh_save(0) "},
        {"the last life with a second player", with(base, [](player& v) { v.lives = 1; }),
         with(base, [](player& v) { v.stage = 4, v.lives = 2; }), 3, 1, 5, with(base, [](player& v) { v.lives = 0; }),
         with(base, [](player& v) { v.stage = 4, v.lives = 2; }), 1, 5, 1,
         "scoring(0,0,1) run(3) gh_save(0) open_level(4,1,1) load_stage(0) "},
        {"the last life when the second player has none", with(base, [](player& v) { v.lives = 1; }),
         with(base, [](player& v) { v.lives = 0; }), 3, 1, 5, with(base, [](player& v) { v.lives = 0; }),
         with(base, [](player& v) { v.lives = 0; }), 0, 5, 1, "scoring(0,0,1) run(3) gh_save(0) open_level(2,1,1) "},
        {"a lost life passes the turn", base, with(base, [](player& v) { v.lives = 0; }), 3, 1, 5,
         with(base, [](player& v) { v.lives = 2; }), with(base, [](player& v) { v.lives = 0; }), 0, 5, 1,
         "scoring(0,0,1) run(3) load_stage(0) "},
        {"a completed level with a second player", base, base, 0, 1, 5,
         with(base, [](player& v) { v.row = 4, v.furthest_row = 4; }), base, 1, 6, 1,
         "scoring(0,0,1) run(3) load_stage(100) "},
    };
    for (const after_case& c : cases) {
        SCOPED_TRACE(c.what);
        gametest::both_ways(
            [&] {
                write_context();
                put(0, c.p0);
                put(1, c.p1);
                guest_ww(CONTEXT + gc::open_door_count, c.open_doors);
                guest_ww(CONTEXT + gc::second_player, c.second);
                guest_wl(CONTEXT + gc::music_item, c.item);
                stand_in({sl::dc_relea, sl::puzzle, sl::dc_wrli, sl::tsleep, sl::scoring, sl::load_stage,
                          sl::open_level, sl::exit_bz, sl::gh_save});
                // The upper half is junk on purpose: load_stage must receive 100, the low word
                // 0x0064 alone. A lost life passes 0 to load_stage instead.
                w().answers[sl::get_the_fxxxxxx_bonus] = [](const lib_call&) { return answer{0xabcd0064}; };
                // The panel calls see the redraw request and the buffer they draw for.
                w().answers[sl::scoring] = [](const lib_call&) {
                    EXPECT_EQ(guest_rw(CONTEXT + gc::panel_redraw), 1u);
                    return answer{0};
                };
                cpu.d[1] = 0x12345678;
            },
            [&](std::vector<uint64_t>& seen) {
                uint32_t d0 = call_c(AFTER, {CONTEXT});
                // In these cases the result is 1 exactly when the player whose turn comes next has
                // lives left. When a lost life passes the turn to a second player with none, it is
                // 0 although the first player still has 2.
                EXPECT_EQ(d0, c.result);
                EXPECT_EQ(calls_text(), START + c.calls);
                EXPECT_EQ(text(get(0)), text(c.end0));
                EXPECT_EQ(text(get(1)), text(c.end1));
                // A completed level moves the item on, 5 to 6 or 7 round to 5. Stepping onto row
                // 9, or onto row 14 of stage 8, sets 4, and a lost life leaves the item alone.
                EXPECT_EQ(guest_rl(CONTEXT + gc::music_item), c.end_item);
                EXPECT_EQ(guest_rw(CONTEXT + gc::current_player), c.current);
                // The second_player word is cleared when player 0 loses the last life, even if
                // player 1 plays on. Losing one life of several leaves it set.
                EXPECT_EQ(guest_rw(CONTEXT + gc::second_player), c.second && !(c.p0.lives == 1 && c.open_doors) ? 1u : 0u);
                if (get(0).lives == 0 && c.second == 0) {
                    EXPECT_EQ(guest_rw(CONTEXT + gc::open_door_count), 0u);
                }
                gametest::expect_kept(0x0003);
                seen.push_back(d0);
            });
    }
}

std::vector<uint32_t>& panel_shown() {
    static std::vector<uint32_t> v;
    return v;
}

TEST(play_end, the_display_is_torn_down_to_two_cleared_buffers) {
    gametest::both_ways(
        [&] {
            write_context();
            put(0, player{});
            stand_in({sl::dc_relea, sl::puzzle, sl::dc_wrli, sl::tsleep, sl::scoring, sl::load_stage});
            panel_shown().clear();
            w().answers[sl::scoring] = [](const lib_call&) {
                panel_shown().push_back(guest_rw(CONTEXT + gc::shown_buffer));
                return answer{0};
            };
            // The extra 4 bytes are guards that show a clear running too far, and the two fill
            // values tell the buffers apart.
            for (uint32_t i = 0; i < 109228 + 4; i++) guest_wb(BUFFER_1 + i, 0x55), guest_wb(BUFFER_2 + i, 0x66);
            // Replaces the usual mark in D1 with a value the body can look for in the release
            // calls.
            cpu.d[1] = 0x12345678;
        },
        [&](std::vector<uint64_t>& seen) {
            call_c(AFTER, {CONTEXT});
            auto rel = calls_at(sl::dc_relea);
            ASSERT_EQ(rel.size(), 2u);
            for (const lib_call& r : rel) {
                EXPECT_EQ(r.d0, 5u);
                EXPECT_EQ(r.d1, 0x12345678u);  // not loaded
            }
            auto li = calls_at(sl::dc_wrli);
            ASSERT_EQ(li.size(), 2u);
            EXPECT_EQ(li[0].d1, 13u);
            // The last long has 0x40 in its top byte and the low 24 bits of the buffer's address
            // below it.
            EXPECT_EQ(std::vector<uint32_t>(li[0].s, li[0].s + 3), (std::vector<uint32_t>{2, 7, 0x40000000 | (BUFFER_1 & 0xffffff)}));
            EXPECT_EQ(std::vector<uint32_t>(li[1].s, li[1].s + 3), (std::vector<uint32_t>{2, 7, 0x40000000 | (BUFFER_2 & 0xffffff)}));
            auto sleeps = calls_at(sl::tsleep);
            ASSERT_EQ(sleeps.size(), 2u);
            EXPECT_EQ(sleeps[0].d0, 4u);
            // Shown buffer 1 for the first panel call, 2 for the second; both buffers cleared
            // for 109228 bytes and not one more.
            ASSERT_EQ(panel_shown().size(), 3u);
            EXPECT_EQ(panel_shown()[0], 1u);
            EXPECT_EQ(panel_shown()[1], 2u);
            uint32_t zeros = 0;
            // Counts the offsets where both buffers are zero, so a bad clear gives one failure
            // with a number rather than one for each byte.
            for (uint32_t i = 0; i < 109228; i++) zeros += guest_rb(BUFFER_1 + i) == 0 && guest_rb(BUFFER_2 + i) == 0;
            EXPECT_EQ(zeros, 109228u);
            EXPECT_EQ(guest_rb(BUFFER_1 + 109228), 0x55u);
            EXPECT_EQ(guest_rb(BUFFER_2 + 109228), 0x66u);
            EXPECT_EQ(guest_rw(CONTEXT + gc::shown_buffer), 2u);
            seen.push_back(zeros);
        });
}

TEST(play_end, a_failed_display_write_ends_the_game) {
    gametest::both_ways(
        [&] {
            write_context();
            put(0, player{});
            stand_in({sl::dc_relea, sl::puzzle, sl::tsleep, sl::scoring});
            // The write returns -1 and leaves 188 in errno, and that number must reach exit in D0.
            w().answers[sl::dc_wrli] = [](const lib_call&) { return answer{0xffffffff, false, 188}; };
            // The stop flag ends the routine here, as a real exit would not return to its caller.
            w().answers[game::lib::exit] = [](const lib_call&) { return answer{0, true}; };
        },
        [&](std::vector<uint64_t>& seen) {
            call_c(AFTER, {CONTEXT});
            auto ends = calls_at(game::lib::exit);
            ASSERT_EQ(ends.size(), 1u);
            EXPECT_EQ(ends[0].d0, 188u);
            // The first failed write already ends the game, before any pause is reached.
            EXPECT_TRUE(calls_at(sl::tsleep).empty());
            seen.push_back(ends[0].d0);
        });
}

}  // namespace
