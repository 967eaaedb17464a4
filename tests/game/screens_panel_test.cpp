// The score panel: which pictures each call draws where, the digit caches of both panels,
// the one-shot full redraw, a buffer swap between two fields, and values outside the
// fields' ranges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/screens_fixture.h"

namespace {

using namespace screenstest;
using bztest::call_c;
namespace gc = game::gc;

// SCORING takes three arguments. The tests show the first resetting the digit table and caches,
// the second drawing the labels and stage number on both panels, and the third choosing panel 2
// whichever buffer is shown.
constexpr uint32_t SCORING = 0x111868;
// The bases lie 0x10000 apart and the largest offset checked is 11022 + 70 = 11092, so an offset
// from one base can never be mistaken for a cell of the other panel.
constexpr uint32_t ORIGIN[2] = {0x300000, 0x310000};  // panel 1, panel 2
// The 30 cache bytes end exactly where the table starts: 0x0af8 + 30 = 0x0b16. A write past the
// last cache byte would damage the first picture pointer.
constexpr uint32_t TABLE = gametest::STATICS + 0x0b16, CACHE = gametest::STATICS + 0x0af8;

// The cases fill this by position, in the order score, time, coins, lives, stage, player. That is
// not the order in the player's record, where stage comes before lives and lives before coins.
struct values {
    int32_t score = 0;
    uint16_t time = 0, coins = 0, lives = 0, stage_in_level = 0;
    uint16_t player = 0;
};

// Records are 28 bytes apart, and a player's score is the long just before the address returned
// here, hence the r - 4 below.
uint32_t record_of(uint16_t player) { return CONTEXT + gc::player_records + 28u * player; }
void set_values(const values& v) {
    guest_ww(CONTEXT + gc::current_player, v.player);
    uint32_t r = record_of(v.player);
    guest_wl(r - 4, uint32_t(v.score));
    guest_ww(r + 2, v.stage_in_level);
    guest_ww(r + 4, v.lives);
    guest_ww(r + 6, v.coins);
    // The upper word is set to 1 so that only a read of the low word gives the expected time: with
    // time 7 the whole long would be 65543.
    guest_wl(CONTEXT + gc::time_left, 0x00010000u | v.time);
}
// A shown value of 1 sends the numbers to panel 2 and 2 sends them to panel 1, so drawing goes to
// the buffer that is not on screen.
void set_machine(const values& v, uint16_t shown, uint16_t redraw = 0) {
    use_stand_ins();
    guest_wl(CONTEXT + gc::panel_1, ORIGIN[0]);
    guest_wl(CONTEXT + gc::panel_2, ORIGIN[1]);
    guest_ww(CONTEXT + gc::shown_buffer, shown);
    guest_ww(CONTEXT + gc::panel_redraw, redraw);
    set_values(v);
}

// The digit drawn last into each cell of a field since call `from`: '.' none, ' ' the
// clear picture, else the digit.
std::string cells(int panel, uint32_t offset, int n, size_t from = 0) {
    // Cells are 10 bytes apart, leftmost first. A dot and a space mean different things to the
    // tests: a dot says the cell was left alone, a space says it was actively cleared.
    std::string s(size_t(n), '.');
    const auto& calls = w().calls;
    for (size_t k = from; k < calls.size(); k++)
        for (int d = 0; d <= 10; d++)
            if (calls[k].pc == sl::digit_pictures[d])
                for (int i = 0; i < n; i++)
                    if (calls[k].d0 == ORIGIN[panel] + offset + 10u * uint32_t(i)) s[size_t(i)] = d == 10 ? ' ' : char('0' + d);
    return s;
}
// The label pictures drawn into a panel since `from`, as (pc, offset) pairs.
std::vector<std::pair<uint32_t, uint32_t>> labels(int panel, size_t from = 0) {
    // Pairs are kept in call order, so comparing the result with a list also checks the drawing
    // order. The unsigned subtraction turns an address below the panel's base into a huge number,
    // which the 0x10000 limit rejects.
    std::vector<std::pair<uint32_t, uint32_t>> v;
    const uint32_t pcs[] = {sl::scoring_zorbo_0, sl::scoring_quenly_0, sl::scoring_x_y_0,
                            sl::scoring_time_0,  sl::scoring_coin_0,   sl::scoring_stage_0};
    const auto& calls = w().calls;
    for (size_t k = from; k < calls.size(); k++)
        for (uint32_t pc : pcs)
            if (calls[k].pc == pc && calls[k].d0 - ORIGIN[panel] < 0x10000) v.push_back({pc, calls[k].d0 - ORIGIN[panel]});
    return v;
}
size_t picture_calls(size_t from = 0) {
    // Calls are counted by address range alone, whatever panel they draw into, so a count of 0
    // rules out a stray picture in the other panel too.
    size_t n = 0;
    for (size_t k = from; k < w().calls.size(); k++) n += w().calls[k].pc >= 0x114662 && w().calls[k].pc < 0x1157d4;
    return n;
}
// The expected lists below show the layout, panel 1 before panel 2 in each field: lives at 0 and
// 2, time at 4 and 7, coins at 10 and 12, score at 14 and 22. 0xff stands for a blank cell.
std::vector<uint8_t> cache_bytes() {
    std::vector<uint8_t> v;
    for (uint32_t i = 0; i < 30; i++) v.push_back(uint8_t(guest_rb(CACHE + i)));
    return v;
}
// The four fields of one panel and the stage cells.
struct panel_view {
    std::string score, time, coins, lives, stage;
};
// Each field is named by the offset of its leftmost cell and its width: 8 cells for the score, 3
// for the time, 2 for the others.
panel_view view(int panel, size_t from = 0) {
    return {cells(panel, 11022, 8, from), cells(panel, 10914, 3, from), cells(panel, 10988, 2, from),
            cells(panel, 10844, 2, from), cells(panel, 7762, 2, from)};
}
void push(std::vector<uint64_t>& seen, const std::string& s) {
    for (char c : s) seen.push_back(uint8_t(c));
    // The end mark keeps neighbouring fields apart, so \"1\" then \"23\" does not record the same
    // values as \"12\" then \"3\". Field texts hold only digits, spaces and dots, never 0xff.
    seen.push_back(0xff);
}
void push(std::vector<uint64_t>& seen, const panel_view& p) {
    for (const std::string* s : {&p.score, &p.time, &p.coins, &p.lives, &p.stage}) push(seen, *s);
}

struct panel_case {
    const char* what;
    values v;
    std::string score, time, coins, lives, stage;
};

struct panel_test : screens_test {};

// The stage is stored from 0 and shown from 1, so 8 appears as 9 and 9 as 10. The score's last
// cell shows 0 whatever the units are: 12345678 gives 12345670.
TEST_F(panel_test, numbers_after_a_reset_go_to_the_panel_not_on_screen) {
    const panel_case cases[] = {
        {"score 0", {0, 1, 1, 1, 0}, ".......0", "..1", ".1", ".1", ".1"},
        {"score 50", {50, 1, 1, 1, 0}, "......50", "..1", ".1", ".1", ".1"},
        {"the units digit is never shown", {12345678, 1, 1, 1, 0}, "12345670", "..1", ".1", ".1", ".1"},
        {"time 7", {0, 7, 0, 5, 0}, ".......0", "..7", ".0", ".5", ".1"},
        {"time 0, lives 10", {0, 0, 0, 10, 0}, ".......0", "..0", ".0", "10", ".1"},
        {"time 305, coins 42", {0, 305, 42, 0, 8}, ".......0", "305", "42", ".0", ".9"},
        {"stage 9 shows 10", {0, 1, 1, 1, 9}, ".......0", "..1", ".1", ".1", "10"},
        {"the second player", {99999999, 999, 99, 99, 98, 1}, "99999990", "999", "99", "99", "99"},
    };
    for (const panel_case& c : cases) {
        SCOPED_TRACE(c.what);
        gametest::both_ways([&] { set_machine(c.v, 1); }, [&](std::vector<uint64_t>& seen) {
            call_c(SCORING, {1, 1, 0});
            // Index 1 is panel 2, the one off screen while buffer 1 is shown.
            panel_view p2 = view(1), p1 = view(0);
            EXPECT_EQ(p2.score, c.score);
            EXPECT_EQ(p2.time, c.time);
            EXPECT_EQ(p2.coins, c.coins);
            EXPECT_EQ(p2.lives, c.lives);
            // The stage and labels go to both panels, the numbers to panel 2 only.
            EXPECT_EQ(p2.stage, c.stage);
            EXPECT_EQ(p1.stage, c.stage);
            // 15 is the sum of the four widths, 8 + 3 + 2 + 2: not one number cell of panel 1 may
            // be touched.
            EXPECT_EQ(p1.score + p1.time + p1.coins + p1.lives, std::string(15, '.'));
            // Only the name label depends on the player; the other five are the same for both.
            uint32_t name = c.v.player ? sl::scoring_quenly_0 : sl::scoring_zorbo_0;
            std::vector<std::pair<uint32_t, uint32_t>> want = {
                {name, 10786}, {sl::scoring_x_y_0, 10832}, {sl::scoring_time_0, 10878}, {sl::scoring_coin_0, 10578},
                {sl::scoring_x_y_0, 10976}, {sl::scoring_stage_0, 7714}};
            EXPECT_EQ(labels(1), want);
            EXPECT_EQ(labels(0), want);
            // Panel 2's labels first.
            EXPECT_GE(w().calls.front().d0, ORIGIN[1]);
            EXPECT_EQ(guest_rw(CONTEXT + gc::panel_redraw), 0u);
            for (uint32_t i = 0; i < 11; i++) EXPECT_EQ(guest_rl(TABLE + 4 * i), sl::digit_pictures[i]);
            gametest::expect_kept(0x0203);
            push(seen, p2);
            push(seen, p1);
        });
    }
}

// Each step changes the machine and takes a new mark, so the checks see only what the latest call
// drew. The steps build on one another, since the caches carry over from call to call.
TEST_F(panel_test, later_calls_draw_only_changed_cells_into_their_own_panel) {
    gametest::both_ways([&] { set_machine({12345678, 7, 3, 10, 0}, 1); }, [&](std::vector<uint64_t>& seen) {
        call_c(SCORING, {1, 1, 0});
        // The same values again, same panel: nothing at all.
        size_t mark = w().calls.size();
        call_c(SCORING, {0, 0, 0});
        EXPECT_EQ(picture_calls(mark), 0u);
        // Lives 10 -> 9: the tens cell is cleared, the units cell takes the 9; the score
        // changes in one cell.
        guest_ww(record_of(0) + 4, 9);
        // Going from 12345678 to 12345698 changes only the tens digit, 7 to 9, because the units
        // cell shows 0 both times.
        guest_wl(record_of(0) - 4, 12345698);
        mark = w().calls.size();
        call_c(SCORING, {0, 0, 0});
        panel_view p = view(1, mark);
        EXPECT_EQ(p.lives, " 9");
        EXPECT_EQ(p.score, "......9.");
        // Two lives cells and one score cell make three; an unchanged time, coin or stage cell
        // would raise the count.
        EXPECT_EQ(picture_calls(mark), 3u);
        // Panel 1 on a swap: its cache is still blank, so every non-blank digit is drawn there.
        guest_ww(CONTEXT + gc::shown_buffer, 2);
        mark = w().calls.size();
        call_c(SCORING, {0, 0, 0});
        p = view(0, mark);
        EXPECT_EQ(p.score, "12345690");
        // The tens cell stays a dot, not a space: panel 1's cache already holds blank there, so no
        // clearing picture is needed.
        EXPECT_EQ(p.lives, ".9");
        EXPECT_EQ(p.time, "..7");
        EXPECT_EQ(p.coins, ".3");
        // to_panel_2 while buffer 2 is shown: panel 2, unchanged there, draws nothing.
        mark = w().calls.size();
        guest_ww(record_of(0) + 6, 4);
        call_c(SCORING, {0, 0, 1});
        // Coins went from 3 to 4 after panel 2 was last drawn, and its other fields already hold
        // the current values, so one picture is enough.
        EXPECT_EQ(view(1, mark).coins, ".4");
        EXPECT_EQ(picture_calls(mark), 1u);
        std::vector<uint8_t> want = {0xff, 9, 0xff, 9, 0xff, 0xff, 7, 0xff, 0xff, 7, 0xff, 3, 0xff, 4, 1,
                                     2,    3, 4,    5, 6,    9,    0, 1,    2,    3, 4,    5, 6,    9, 0};
        // Coins are where the caches differ: panel 1 still has 3 at byte 11 while panel 2 has 4 at
        // byte 13. Both scores end in 9, 0.
        EXPECT_EQ(cache_bytes(), want);
        for (uint8_t b : cache_bytes()) seen.push_back(b);
    });
}

TEST_F(panel_test, a_redraw_request_draws_the_labels_off_screen_and_every_cell) {
    for (uint16_t shown : {1, 2}) {
        SCOPED_TRACE(shown);
        int off_screen = shown == 1 ? 1 : 0;
        gametest::both_ways([&] { set_machine({50, 7, 3, 5, 2}, shown); }, [&](std::vector<uint64_t>& seen) {
            // This first call fills the off-screen panel's cache with the current values. Without
            // the redraw request, the next call would therefore have no number to draw.
            call_c(SCORING, {1, 0, 0});
            guest_ww(CONTEXT + gc::panel_redraw, 1);
            size_t mark = w().calls.size();
            call_c(SCORING, {0, 0, 0});
            panel_view p = view(off_screen, mark);
            // Leading cells are spaces here, not dots: a full redraw also clears the blank cells,
            // so old digits cannot stay behind.
            EXPECT_EQ(p.score, "      50");
            EXPECT_EQ(p.time, "  7");
            EXPECT_EQ(p.coins, " 3");
            EXPECT_EQ(p.lives, " 5");
            // The stage's tens cell is left alone even in a full redraw, unlike those of the other
            // fields.
            EXPECT_EQ(p.stage, ".3");
            EXPECT_EQ(labels(off_screen, mark).size(), 6u);
            EXPECT_TRUE(labels(1 - off_screen, mark).empty());
            EXPECT_EQ(guest_rw(CONTEXT + gc::panel_redraw), 0u);
            push(seen, p);
        });
    }
}

TEST_F(panel_test, a_swap_between_two_fields_sends_the_later_fields_to_the_other_panel) {
    gametest::both_ways(
        [&] {
            set_machine({12345678, 305, 42, 17, 0}, 1);
            // All eight score digits are non-blank, so the eighth digit call ends the score
            // exactly. A shorter score would make fewer calls, and the swap would fall inside a
            // later field.
            rec().flip_after_digit_calls = 8;  // after the score's eight cells
        },
        [&](std::vector<uint64_t>& seen) {
            call_c(SCORING, {1, 0, 0});
            panel_view p1 = view(0), p2 = view(1);
            EXPECT_EQ(p2.score, "12345670");
            // Seven dots cover the 3 + 2 + 2 cells of the later fields. The panel is thus chosen
            // afresh for each field, not once for the whole call.
            EXPECT_EQ(p2.time + p2.coins + p2.lives, std::string(7, '.'));
            EXPECT_EQ(p1.score, std::string(8, '.'));
            EXPECT_EQ(p1.time, "305");
            EXPECT_EQ(p1.coins, "42");
            EXPECT_EQ(p1.lives, "17");
            // Each cache describes its own panel.
            std::vector<uint8_t> want = {1, 7, 0xff, 0xff, 3, 0, 5, 0xff, 0xff, 0xff, 4, 2, 0xff, 0xff, 0xff,
                                         0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 1, 2, 3, 4, 5, 6, 7, 0};
            // Panel 2's part holds only the score and panel 1's only the other three fields. A
            // digit cached for the wrong panel would make a later call skip a cell that was never
            // drawn.
            EXPECT_EQ(cache_bytes(), want);
            for (uint8_t b : cache_bytes()) seen.push_back(b);
        });
}

// Values are limited before they are split into digits. 0x0FFFFFFF is 268435455, which becomes
// 99999999 and shows as 99999990; the word 0x8000 counts as negative and becomes 0. Stage 99 would
// show 100 and stops at 99, while 0xfff0 is -16 and shows 0.
TEST_F(panel_test, values_outside_their_ranges_draw_the_nearest_end_of_the_range) {
    const panel_case cases[] = {
        {"a score of 0x0fffffff", {0x0FFFFFFF, 1, 1, 1, 0}, "99999990", "..1", ".1", ".1", ".1"},
        {"a negative score", {-5, 1, 1, 1, 0}, ".......0", "..1", ".1", ".1", ".1"},
        {"a negative time word", {0, 0x8000, 1, 1, 0}, ".......0", "..0", ".1", ".1", ".1"},
        {"time above 999", {0, 1000, 1, 1, 0}, ".......0", "999", ".1", ".1", ".1"},
        {"lives and coins of 100 or more", {0, 1, 100, 0x7fff, 0}, ".......0", "..1", "99", "99", ".1"},
        {"negative lives and coins", {0, 1, 0xffff, 0x8000, 0}, ".......0", "..1", ".0", ".0", ".1"},
        {"a stage value of 100", {0, 1, 1, 1, 99}, ".......0", "..1", ".1", ".1", "99"},
        {"a stage value below 0", {0, 1, 1, 1, 0xfff0}, ".......0", "..1", ".1", ".1", ".0"},
    };
    for (const panel_case& c : cases) {
        SCOPED_TRACE(c.what);
        gametest::both_ways(
            [&] {
                set_machine(c.v, 1);
                // The table as a reset leaves it, with sentinels after it.
                for (uint32_t i = 0; i < 11; i++) guest_wl(TABLE + 4 * i, sl::digit_pictures[i]);
                // The table has 11 entries, so a digit index of 11 would read this long and 12 the
                // next. Their routines are counted, which exposes a number split without being
                // limited first.
                guest_wl(TABLE + 44, PAST_TABLE[0]);
                guest_wl(TABLE + 48, PAST_TABLE[1]);
                // The call below does not ask for a reset, so the caches must be blanked here for
                // each non-blank digit to be drawn.
                for (uint32_t i = 0; i < 30; i++) guest_wb(CACHE + i, 0xff);
            },
            [&](std::vector<uint64_t>& seen) {
                size_t mark = w().calls.size();
                call_c(SCORING, {0, 1, 0});
                panel_view p = view(1, mark);
                EXPECT_EQ(p.score, c.score);
                EXPECT_EQ(p.time, c.time);
                EXPECT_EQ(p.coins, c.coins);
                EXPECT_EQ(p.lives, c.lives);
                EXPECT_EQ(p.stage, c.stage);
                EXPECT_EQ(rec().past_table_calls, 0);
                push(seen, p);
            });
    }
}

}  // namespace
