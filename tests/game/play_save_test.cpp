// The save and high-score screen under scripted pointer readings: the choice screen, the
// slot screen's editing and saving, the insertion of a new score, the name entry and the
// closing, against the save file the screen reads and the records it writes.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/game/play_screens_fixture.h"
#include "tests/game/screens_fixture.h"

namespace {

using namespace pstest;
using bztest::call_c;
namespace pr = game::pr;

// The tests enter the routine here with one argument, the mode. Modes 0 and 1 can open on the
// choice screen, and mode 2 skips it.
constexpr uint32_t GH_SAVE = 0x1047a4;
constexpr uint32_t SAVE_BUF = 0x1c0000, PICTURE = 0x640000, PLANE_B = 0x660000, PALETTE = 0x671000;
// Text positions are measured from this address, so a test can name a place by column and line.
// The 7680 bytes before it are 20 lines of 384 bytes, the line length the scenario test divides
// by.
constexpr uint32_t DRAWING = BUFFER_2 + 7680;

// The save file the stand-ins of the screens read and nvram_open_write writes.
using save_file = screenstest::save_record;
struct world {
    // A 62-byte record. The scenario test's offsets show its layout: the first entry's initials at
    // 0 and its score at 16, slot names from 36 in steps of 3, slot words from 52 in steps of 2.
    // Slot 2 therefore has its name at 42 and its word at 56.
    save_file file;
    std::vector<std::vector<uint8_t>> writes;
    std::vector<std::pair<uint32_t, std::string>> texts;  // alphablit: position, text
};
world& sw() {
    static world s;
    return s;
}

// The defaults lead to the choice screen: the level is below 15 and bit 3 of the flags is clear. A
// case that wants another path changes one of these. Three bytes are read from initials, zeros
// included, so it must point to at least three.
struct player {
    int16_t stage = 3, level = 4, lives = 0, coins = 7;
    uint8_t flags = 0;
    const char* initials = "JOE";
    uint32_t score = 5000;
};

void save_machine(const save_file& file, const player& p, std::vector<reading> script, uint32_t ticks_per_read = 1) {
    write_font();
    write_context();
    guest_wl(CONTEXT + gc::palette_2, SAVE_BUF);
    guest_wl(CONTEXT + gc::shadow_buffer, PICTURE);
    guest_wl(CONTEXT + gc::picture_b, PLANE_B);
    guest_wl(CONTEXT + gc::clut_rgb, PALETTE);
    guest_ww(CONTEXT + gc::display_mode, 1);
    uint32_t r = CONTEXT + gc::player_records;
    guest_ww(r + pr::stage, uint16_t(p.stage));
    guest_ww(r + pr::stage_in_level, uint16_t(p.level));
    guest_ww(r + pr::lives, uint16_t(p.lives));
    guest_ww(r + pr::coins, uint16_t(p.coins));
    guest_wb(r + pr::flags, p.flags);
    for (int k = 0; k < 3; k++) guest_wb(r + pr::initials + uint32_t(k), uint8_t(p.initials[k]));
    // The score is a long placed directly before the player records, hence the negative offset.
    // The checks read it back from the same place.
    guest_wl(r - 4, p.score);
    use_ticks();
    // Thirty picture lines of two bytes each. This makes the 21st line start at byte 40, the
    // offset the set-up test expects when the display mode is 0.
    for (uint32_t i = 0; i < 30; i++) guest_wb(PICTURE + 2 * i, 0x80), guest_wb(PICTURE + 2 * i + 1, 0);
    // Each label gets its own text, so a check can tell from the drawn string which address was
    // used. A text and its closing zero must end before the next address: "QUIT" at 0x106603 takes
    // five bytes and stops just short of 0x106608.
    const std::pair<uint32_t, const char*> strings[] = {
        {0x1065ea, "TITLE"}, {0x1065f4, "NEW"}, {0x1065f8, "NO"},   {0x1065fb, "D"},    {0x1065fd, "U"},
        {0x1065ff, "M"},     {0x106601, "W"},   {0x106603, "QUIT"}, {0x106608, "KEPT"}, {0x10660d, "OPEN"},
        {0x106612, "PUSH"},  {0x106617, "ENTER"}, {0x106625, "SV"}, {0x10662a, "DONE"}};
    for (auto& [a, t] : strings) bztest::poke_string(a, t);
    set_ticks(1000);
    // Clears the writes and texts of the run before. Without this, a check on the exact list of
    // writes would also see those of earlier cases.
    sw() = world{};
    sw().file = file;
    stand_in({sl::cd_clut, sl::fade, sl::unfade, sl::cd_wait, sl::set_up_clut, sl::dc_wrli});
    // Copies the current record to the guest address in D0. It looks the file up at the time of
    // the call, so a read that follows a write gets the written bytes.
    auto show = [](const lib_call& c) {
        for (uint32_t i = 0; i < 62; i++) guest_wb(c.d0 + i, sw().file.b[i]);
        return answer{0};
    };
    w().answers[sl::show_restore] = show;
    w().answers[sl::show_high_score] = show;
    // Takes 62 bytes from the address in D0, makes them the current file and also keeps a copy in
    // the list, so that tests can check each write and their order.
    w().answers[sl::nvram_open_write] = [](const lib_call& c) {
        for (uint32_t i = 0; i < 62; i++) sw().file.b[i] = uint8_t(guest_rb(c.d0 + i));
        sw().writes.push_back(sw().file.b);
        return answer{0};
    };
    // The text's address is the first stack argument and the drawing position is in D1. Copying
    // stops at the closing zero or after 20 characters, so a wrong pointer cannot make it run on
    // through memory.
    w().answers[sl::alphablit] = [](const lib_call& c) {
        std::string t;
        for (uint32_t a = c.s[0]; guest_rb(a) && t.size() < 20; a++) t += char(guest_rb(a));
        sw().texts.push_back({c.d1 - DRAWING, t});
        return answer{0};
    };
    w().answers[game::lib::exit] = [](const lib_call&) { return answer{0, true}; };
    pointer_script(std::move(script), ticks_per_read);
}

uint32_t at(uint32_t x, uint32_t y) { return y * LINE + x; }
const player& base() {
    static player p;
    return p;
}
// Works on its own copy, so the shared base player stays unchanged. The change is a plain function
// pointer, which rules out a lambda with captures; tests that need a value from their case assign
// it to the result afterwards.
player with(player p, void (*f)(player&)) {
    f(p);
    return p;
}
// The word comes back without its sign extended, so a caller that expects a signed value casts it
// to int16_t first.
uint32_t rec_w(uint32_t o) { return guest_rw(CONTEXT + gc::player_records + o); }
std::string initials() {
    std::string s;
    for (uint32_t k = 0; k < 3; k++) s += char(guest_rb(CONTEXT + gc::player_records + pr::initials + k));
    return s;
}
// The texts drawn at a position, in order.
std::vector<std::string> texts_at(uint32_t position) {
    // Keeps the drawing order, which the checks depend on: the first element is what was drawn
    // there first, and the last is what remains on the screen.
    std::vector<std::string> v;
    for (auto& [p, t] : sw().texts)
        if (p == position) v.push_back(t);
    return v;
}
// Picks the dc_wrfi calls whose first stack argument is 4 and returns the value each one writes.
// The closing test reads the calls with 3 there in the same way.
std::vector<uint32_t> weights() {
    std::vector<uint32_t> v;
    for (const lib_call& c : calls_at(game::lib::dc_wrfi))
        if (c.s[0] == 4) v.push_back(c.s[1]);
    return v;
}

// A reading is the button, then x and y. Pushes lie 60 lines or 150 columns away from the resting
// point at 200, 100. Repeated pushes in a row each count as a step, while scripts put NONE between
// two presses so that the button is seen released.
constexpr reading NONE{0, 200, 100}, BUTTON{1, 200, 100}, DOWN{0, 200, 160}, UP{0, 200, 40}, LEFT{0, 50, 100},
                  RIGHT{0, 350, 100};

// --- The choice screen.

struct choice_case {
    const char* what;
    uint32_t mode;
    player p;
    std::vector<reading> script;
    // From here to the level, the values expected in the records after the run, not those it
    // starts with.
    int16_t lives;
    uint32_t score;
    int16_t coins, level;
    const char* next;  // the screen after it: "" none, "restore", "high"
};

// In mode 0 the first item resets the player: lives go from 0 to 5, and score 5000 and coins 7
// both become 0. The second item sets lives to 0 and keeps score and coins. In mode 1 the first
// item leaves the records alone and neither item leads to another screen.
TEST(play_save, the_choice_screen_and_what_follows_it) {
    const choice_case cases[] = {
        {"mode 0, the first item", 0, base(), {NONE, BUTTON}, 5, 0, 0, 4, ""},
        {"mode 1, the first item changes nothing", 1, base(), {NONE, BUTTON}, 0, 5000, 7, 4, ""},
        {"mode 1, the second item", 1, with(base(), [](player& p) { p.lives = 3; }), {NONE, DOWN, BUTTON}, 0, 5000, 7, 4, ""},
        {"mode 0, down twice is still the second item", 0, with(base(), [](player& p) { p.lives = 2; }),
         {NONE, DOWN, DOWN, BUTTON}, 0, 5000, 7, 4, "restore"},
        {"up from the first item stays there", 0, base(), {NONE, UP, BUTTON}, 5, 0, 0, 4, ""},
        {"mode 2 never shows it", 2, base(), {NONE}, 0, 5000, 7, 4, "restore"},
        {"a level of 15 skips it and becomes 14", 0, with(base(), [](player& p) { p.level = 15; }), {NONE}, 0, 5000, 7,
         14, "restore"},
        {"bit 3 goes to the high scores", 1, with(base(), [](player& p) { p.flags = 0x08; }), {NONE}, 0, 5000, 7, 4,
         "high"},
    };
    for (const choice_case& c : cases) {
        SCOPED_TRACE(c.what);
        gametest::both_ways(
            [&] {
                save_machine(save_file{}, c.p, c.script);
                // These replace the answers save_machine has just installed for the same two
                // calls, so they must come after it.
                w().answers[sl::show_restore] = [](const lib_call&) { return answer{0, true}; };
                w().answers[sl::show_high_score] = [](const lib_call&) { return answer{0, true}; };
            },
            [&](std::vector<uint64_t>& seen) {
                call_c(GH_SAVE, {c.mode});
                EXPECT_EQ(int16_t(rec_w(pr::lives)), c.lives);
                EXPECT_EQ(guest_rl(CONTEXT + gc::player_records - 4), c.score);
                EXPECT_EQ(int16_t(rec_w(pr::coins)), c.coins);
                EXPECT_EQ(int16_t(rec_w(pr::stage_in_level)), c.level);
                std::string next = !calls_at(sl::show_restore).empty()      ? "restore"
                                   : !calls_at(sl::show_high_score).empty() ? "high"
                                                                            : "";
                EXPECT_EQ(next, c.next);
                bool shown = !texts_at(at(101, 100)).empty();
                EXPECT_EQ(shown, c.mode != 2 && c.p.level < 15 && !(c.p.flags & 8));
                seen.push_back(rec_w(pr::lives));
            });
    }
}

// The set-up plays stream 1's item 1 whatever the caller left in D1, and shows plane B from
// the 21st picture line only when the display mode is 0.
TEST(play_save, the_set_up_plays_the_save_picture_item) {
    for (uint32_t d1 : {0u, 0x55u, 0xffffffffu}) {
        for (uint16_t display_mode : {0, 1}) {
            SCOPED_TRACE(std::to_string(d1) + " mode " + std::to_string(display_mode));
            gametest::both_ways(
                [&] {
                    save_machine(save_file{}, base(), {NONE, BUTTON});
                    // Overrides the display mode of 1 that save_machine wrote, so it has to follow
                    // that call.
                    guest_ww(CONTEXT + gc::display_mode, display_mode);
                },
                [&](std::vector<uint64_t>& seen) {
                    call_c(GH_SAVE, {1, d1});
                    auto plays = calls_at(sl::cd_clut);
                    ASSERT_EQ(plays.size(), 1u);
                    EXPECT_EQ(std::vector<uint32_t>({plays[0].d0, plays[0].d1, plays[0].s[0], plays[0].s[1], plays[0].s[2]}),
                              (std::vector<uint32_t>{1, 1, SAVE_BUF, PICTURE, 0}));
                    auto li = calls_at(sl::dc_wrli);
                    ASSERT_FALSE(li.empty());
                    // With display mode 0 the address moves on by 20 coded lines of two bytes:
                    // 0x640000 + 40 gives 0x40640028 once the top bits are added. With mode 1 it
                    // is 0x40640000.
                    EXPECT_EQ(li[0].s[2], 0x40000000u | (PICTURE + (display_mode ? 0 : 40)));
                    seen.push_back(plays[0].d1);
                });
        }
    }
}

TEST(play_save, the_choice_cursor_moves_blinks_and_the_screen_dims) {
    gametest::both_ways(
        [&] {
            // 30000 ticks a reading: the screen dims on the fourth pass, a move brightens it.
            std::vector<reading> script = {NONE, DOWN, NONE, NONE, NONE, NONE, UP, NONE, BUTTON};
            save_machine(save_file{}, base(), script, 30000);
        },
        [&](std::vector<uint64_t>& seen) {
            call_c(GH_SAVE, {1});
            // The marks at the first item, then at the second after the move down, and back.
            std::vector<std::string> first = texts_at(50030), second = texts_at(61550);
            ASSERT_GE(first.size(), 2u);
            ASSERT_GE(second.size(), 2u);
            auto centres = calls_at(game::lib::pt_pos);
            // One centring comes before the first reading, as the failed-move test at the end
            // shows. That leaves two, the number of pushes in this script.
            ASSERT_EQ(centres.size(), 3u);
            for (const lib_call& p : centres) EXPECT_EQ(std::vector<uint32_t>({p.d1, p.s[0]}), (std::vector<uint32_t>{383, 100}));
            std::vector<uint32_t> want;
            // Eight pairs of weights, one value for each plane. Pairs 4 and 5, counted from 0,
            // carry 0x0A in place of 0x3F; the pair after them is bright again because of the move
            // up.
            for (int k = 0; k < 8; k++) {
                bool dim = k == 4 || k == 5;
                want.push_back(dim ? 0xDB00000A : 0xDB00003F);
                want.push_back(dim ? 0xDC00000A : 0xDC00003F);
            }
            EXPECT_EQ(weights(), want);
            seen.push_back(weights().size());
        });
}

// --- The slot screen.

struct slot_case {
    const char* what;
    save_file file;
    player p;
    std::vector<reading> script;
    uint32_t first_row;                        // where the row mark is drawn first
    std::vector<std::vector<uint8_t>> writes;  // the records written
    const char* initials;
    bool abandons = false;                     // row 150 opened and left again
};

// Fills the first n of five slots and leaves the others empty. The words run 0x0102, 0x0202 and so
// on up to 0x0502, so each slot can be told from its neighbours.
save_file named(int n) {
    save_file f;
    const char* names[5] = {"ABC", "DEF", "GHI", "JKL", "MNO"};
    for (int i = 0; i < n; i++) f.slot(i, names[i], uint16_t(0x0100 * (i + 1) + 2));
    return f;
}
std::vector<uint8_t> with_slot(save_file f, int i, const char* name, uint16_t word) {
    f.slot(i, name, word);
    return f.b;
}

TEST(play_save, the_slot_screen_edits_and_saves_a_slot) {
    const player seven = with(base(), [](player& p) { p.stage = 7, p.level = 3; });
    const slot_case cases[] = {
        {"the exit row ends it unsaved", named(2), base(), {NONE, DOWN, DOWN, DOWN, BUTTON, NONE}, 160, {}, "JOE"},
        {"an empty record starts on the first row", named(0), base(), {NONE, DOWN, DOWN, DOWN, DOWN, DOWN, BUTTON, NONE}, 140,
         {}, "JOE"},
        {"five names start on the first row", named(5), base(), {NONE, UP, DOWN, DOWN, DOWN, DOWN, DOWN, BUTTON, NONE}, 140,
         {}, "JOE"},
        {"saving into slot 2 at stage 7, level 3", named(2), seven, {NONE, BUTTON, NONE, BUTTON, NONE, BUTTON, NONE, BUTTON, NONE, BUTTON, NONE}, 160,
         {with_slot(named(2), 2, "AAA", 0x0704)}, "AAA"},
        {"codes wrap at 65 and 112", named(2), seven, {NONE, RIGHT, DOWN, RIGHT, UP, RIGHT, RIGHT, BUTTON, NONE}, 160,
         {with_slot(named(2), 2, "pBA", 0x0704)}, "pBA"},
        {"a diagonal push moves and changes in one pass", named(0), seven, {NONE, {0, 350, 160}, RIGHT, RIGHT, RIGHT, BUTTON, NONE},
         140, {with_slot(named(0), 1, "AAA", 0x0704)}, "AAA"},
        {"left from the first character abandons the row", named(1), seven, {NONE, RIGHT, DOWN, LEFT, DOWN, DOWN, DOWN, DOWN, BUTTON, NONE},
         150, {}, "JOE", true},
        {"the saved name is edited, not replaced", named(3), seven, {NONE, UP, UP, UP, RIGHT, UP, RIGHT, RIGHT, RIGHT, BUTTON, NONE},
         170, {with_slot(named(3), 0, "BBC", 0x0704)}, "BBC"},
        {"the save field ignores up and down and goes back left", named(2), seven,
         {NONE, RIGHT, RIGHT, RIGHT, RIGHT, UP, DOWN, LEFT, UP, RIGHT, BUTTON, NONE}, 160, {with_slot(named(2), 2, "AAB", 0x0704)},
         "AAB"},
    };
    for (const slot_case& c : cases) {
        SCOPED_TRACE(c.what);
        gametest::both_ways(
            [&] {
                save_machine(c.file, c.p, c.script);
                w().answers[sl::show_high_score] = [](const lib_call&) { return answer{0, true}; };
            },
            [&](std::vector<uint64_t>& seen) {
                // Mode 2 goes straight to the slot screen, so the scripts need no readings for the
                // choice.
                call_c(GH_SAVE, {2});
                // The exit row's label, then the row mark on the first free row.
                EXPECT_EQ(texts_at(at(57, 190)).at(0), "QUIT");
                bool marked = false;
                // Only the first "p" counts. Code 112 is the same letter, so a name being edited
                // can draw another "p" later, at a different column.
                for (auto& [p, t] : sw().texts)
                    if (t == "p") {
                        EXPECT_EQ(p, at(57, c.first_row));
                        marked = true;
                        break;
                    }
                EXPECT_TRUE(marked);
                EXPECT_EQ(sw().writes, c.writes);
                EXPECT_EQ(initials(), c.initials);
                EXPECT_EQ(calls_at(sl::show_high_score).size(), 1u);
                if (c.abandons) {
                    // The abandoned row drawn again from the record: its empty name as spaces,
                    // the saved label and the saved numbers, in place of the player's.
                    for (uint32_t x : {72u, 87u, 102u}) EXPECT_EQ(texts_at(at(x, 150)).back(), " ") << x;
                    EXPECT_EQ(texts_at(at(122, 150)), (std::vector<std::string>{"OPEN", "KEPT"}));
                    // The player's numbers come first: stage 7 is drawn as 6, one less, and level
                    // 3 as 4, one more. The empty slot's zeros then replace them.
                    EXPECT_EQ(texts_at(at(232, 150)), (std::vector<std::string>{digits(6, 2), digits(0, 2)}));
                    EXPECT_EQ(texts_at(at(292, 150)), (std::vector<std::string>{digits(4, 2), digits(0, 2)}));
                }
                seen.push_back(sw().writes.size());
            });
    }
}

// --- The high scores.

struct score_case {
    const char* what;
    uint32_t score;
    const char* initials;
    int rank;  // -1: not entered
};

// A new score goes below any equal one: 30000 matches entry 2 and lands at rank 3, pushing 20000
// down to rank 4 and 10000 out of the table. A score equal to the lowest therefore finds no place.
TEST(play_save, a_new_score_enters_the_table_below_its_equals) {
    save_file table;
    const char* names[5] = {"AAA", "BBB", "CCC", "DDD", "EEE"};
    const uint32_t scores[5] = {50000, 40000, 30000, 20000, 10000};
    for (int i = 0; i < 5; i++) table.score(i, names[i], scores[i]);
    const score_case cases[] = {
        {"equal to the lowest", 10000, "JOE", -1}, {"above all", 90000, "JOE", 0},   {"equal to entry 2", 30000, "JOE", 3},
        {"just above the lowest", 10001, "JOE", 4}, {"no initials", 45000, "\0\0\0", 1},
    };
    for (const score_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Bit 3 leads past the choice and slot screens to the high scores, so the script starts at
        // the name entry.
        player p = with(base(), [](player& q) { q.flags = 0x08; });
        p.score = c.score;
        p.initials = c.initials;
        gametest::both_ways(
            [&] {
                // Four buttons in the entry keep the initials; then the closing runs out.
                save_machine(table, p, {NONE, BUTTON, NONE, BUTTON, NONE, BUTTON, NONE, BUTTON, NONE}, 10);
            },
            [&](std::vector<uint64_t>& seen) {
                call_c(GH_SAVE, {0});
                std::vector<std::vector<uint8_t>> want;
                if (c.rank >= 0) {
                    save_file f;
                    // Initials that are zero are expected to become "AAA", both in the table and
                    // in the player's records.
                    const char* given = c.initials[0] ? c.initials : "AAA";
                    // k counts the old entries and stands still at the new one's rank, so those
                    // below shift by one and the fifth old entry is left out.
                    for (int i = 0, k = 0; i < 5; i++) {
                        if (i == c.rank)
                            f.score(i, given, c.score);
                        else
                            f.score(i, names[k], scores[k]), k++;
                    }
                    want = {f.b, f.b};  // the entry, then the initials confirmed unchanged
                }
                EXPECT_EQ(sw().writes, want);
                // An entered score leads to a second read of the record; a score that stays out
                // needs only the first.
                EXPECT_EQ(calls_at(sl::show_high_score).size(), c.rank >= 0 ? 2u : 1u);
                if (c.rank >= 0) {
                    // The save field's label on the entry's row; the prompt, then the closing text.
                    EXPECT_EQ(texts_at(at(147, 140 + 10 * uint32_t(c.rank))).at(0), "SV");
                    EXPECT_EQ(texts_at(at(127, 200)).size(), 2u);
                    EXPECT_EQ(initials(), c.initials[0] ? c.initials : "AAA" + std::string());
                } else {
                    EXPECT_TRUE(texts_at(at(127, 200)).empty());
                }
                seen.push_back(sw().writes.size());
            });
    }
}

// Left on the first initial does nothing here, whereas on the slot screen it abandons the row. In
// the "KOF" case three moves right reach the save field, one left and an up turn E into F, and the
// third of the next three lefts has no effect before J becomes K.
TEST(play_save, the_name_entry_edits_the_initials) {
    struct entry_case {
        const char* what;
        const char* start;
        std::vector<reading> script;
        const char* initials;
    };
    const entry_case cases[] = {
        {"four buttons keep them", "JOE", {NONE, BUTTON, NONE, BUTTON, NONE, BUTTON, NONE, BUTTON, NONE}, "JOE"},
        {"down on 'A' gives 112, up on 112 gives 'A'", "AOE",
         {NONE, DOWN, UP, DOWN, RIGHT, DOWN, RIGHT, RIGHT, BUTTON, NONE}, "pNE"},
        {"right on the save field does nothing", "JOE", {NONE, RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, BUTTON, NONE}, "JOE"},
        {"left from the save field and on the first initial", "JOE",
         {NONE, RIGHT, RIGHT, RIGHT, LEFT, UP, LEFT, LEFT, LEFT, UP, RIGHT, RIGHT, RIGHT, BUTTON, NONE}, "KOF"},
        {"up and down on the save field change nothing", "JOE", {NONE, RIGHT, RIGHT, RIGHT, UP, DOWN, BUTTON, NONE}, "JOE"},
    };
    for (const entry_case& c : cases) {
        SCOPED_TRACE(c.what);
        player p = with(base(), [](player& q) { q.flags = 0x08; });
        p.initials = c.start;
        gametest::both_ways([&] { save_machine(save_file{}, p, c.script, 100); }, [&](std::vector<uint64_t>& seen) {
            call_c(GH_SAVE, {0});
            // Stops the check here if a write is missing, since the next line indexes the second
            // one.
            ASSERT_EQ(sw().writes.size(), 2u);
            // The file starts empty, so a score of 5000 takes the first rank and its initials are
            // the first three bytes of the record.
            EXPECT_EQ(std::string(sw().writes[1].begin(), sw().writes[1].begin() + 3), c.initials);
            EXPECT_EQ(initials(), c.initials);
            seen.push_back(sw().writes.size());
        });
    }
}

// --- The closing.

TEST(play_save, the_closing_shows_the_table_then_restores_the_display) {
    for (uint16_t display_mode : {0, 1}) {
        for (bool held : {false, true}) {
            SCOPED_TRACE(std::to_string(display_mode) + (held ? " held" : ""));
            player p = with(base(), [](player& q) { q.flags = 0x08; });
            p.score = 0;  // does not enter the table
            std::vector<reading> script;
            if (held) script = {BUTTON, BUTTON, BUTTON};
            script.push_back(NONE);
            gametest::both_ways(
                [&] {
                    save_machine(save_file{}, p, script, 1);
                    guest_ww(CONTEXT + gc::display_mode, display_mode);
                    // Must follow save_machine, which writes the context. With the button marked
                    // as held, the closing first waits for a release.
                    guest_wl(CONTEXT + gc::pointer_buttons, held);  // as the screen before left it
                },
                [&](std::vector<uint64_t>& seen) {
                    call_c(GH_SAVE, {0});
                    // 1200 ticks from the release, one tick a reading.
                    size_t reads = calls_at(sl::pt_coord).size();
                    // Held, the script spends three readings on the button and one on the release
                    // before the 1200 ticks are counted. The script's last reading keeps
                    // repeating, so a single NONE is enough for the whole wait.
                    EXPECT_EQ(reads, (held ? 4u : 0u) + 1200u);
                    auto fades = calls_at(sl::fade);
                    ASSERT_EQ(fades.size(), 2u);
                    EXPECT_EQ(std::vector<uint32_t>({fades[1].d0, fades[1].d1}), (std::vector<uint32_t>{1, 2}));
                    auto li = calls_at(sl::dc_wrli);
                    uint32_t v = 0x40000000 | (PLANE_B & 0xffffff);
                    EXPECT_EQ(li.back().d1, 14u);
                    // Display mode 0 again skips 20 lines, but here they are full lines of 384
                    // bytes: 0x40660000 + 7680 is 0x40661e00.
                    EXPECT_EQ(li.back().s[2], v + (display_mode ? 0 : 7680));
                    auto clut = calls_at(sl::set_up_clut);
                    EXPECT_EQ(clut.back().s[0], PALETTE);
                    std::vector<uint32_t> codings;
                    for (const lib_call& f : calls_at(game::lib::dc_wrfi))
                        if (f.s[0] == 3) codings.push_back(f.d1 << 28 | (f.s[1] & 0xfffffff));
                    EXPECT_EQ(codings, (std::vector<uint32_t>{12u << 28 | 0x8000402, 11u << 28 | 0x8000400,
                                                              12u << 28 | 0x8000400}));
                    EXPECT_TRUE(sw().writes.empty());
                    seen.push_back(reads);
                });
        }
    }
}

TEST(play_save, a_failed_pointer_move_ends_the_game) {
    gametest::both_ways(
        [&] {
            save_machine(save_file{}, base(), {NONE});
            // The third field is the error code that must reach exit in D0. As no pointer reading
            // may follow, the move has to be checked before the first one.
            w().answers[game::lib::pt_pos] = [](const lib_call&) { return answer{0xffffffff, false, 0xf4}; };
        },
        [&](std::vector<uint64_t>& seen) {
            call_c(GH_SAVE, {0});
            auto ends = calls_at(game::lib::exit);
            ASSERT_EQ(ends.size(), 1u);
            EXPECT_EQ(ends[0].d0, 0xf4u);
            EXPECT_TRUE(calls_at(sl::pt_coord).empty());
            seen.push_back(ends[0].d0);
        });
}

}  // namespace
