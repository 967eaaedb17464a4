// The title screen under a scripted pointer: the gestures in their order, the button
// release wait, the sleep, the dimming; the three outcomes of the save screens; the
// stage-select menu's cursor, blinking, dimming and choice; the level steps; the failing
// display and pointer calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/stage_fixture.h"

namespace {

using namespace stagetest;
namespace fp = game::flowpc;
namespace S = game::statics;

// Button bits of a pointer read. They can be set together, as in B1 | B2.
constexpr uint32_t B1 = 1, B2 = 2;
// REC_ANIM and REC_FLAGS are single bytes and need the byte accessors; the other offsets are those
// of words.
constexpr uint32_t REC_STAGE = 0, REC_LEVEL = 2, REC_LIVES = 4, REC_12 = 12, REC_ANIM = 14, REC_TOP = 18,
                   REC_TOP_LEVEL = 20, REC_FLAGS = 23;

// The defaults leave room for a step either way: level 3 has neighbours within stage 2, and the
// top stage is 5. A case that gives {} therefore sees its pushes accepted without a change of
// stage.
struct player {
    uint16_t stage = 2, level = 3, lives = 3, top = 5, top_level = 0;
    uint8_t flags = 0;
};
// The words 0x1212 and the byte 0xee are markers. They let a test tell a field that was cleared or
// set from one that was left alone.
void set_record(uint32_t p, const player& r) {
    guest_ww(rec(p) + REC_STAGE, r.stage);
    guest_ww(rec(p) + REC_LEVEL, r.level);
    guest_ww(rec(p) + REC_LIVES, r.lives);
    guest_ww(rec(p) + REC_12, 0x1212);
    guest_wb(rec(p) + REC_ANIM, 0xee);
    guest_ww(rec(p) + REC_TOP, r.top);
    guest_ww(rec(p) + REC_TOP_LEVEL, r.top_level);
    guest_wb(rec(p) + REC_FLAGS, r.flags);
}

// The title screen on player 0's record, the reads after the button release wait.
void title_on(const player& r, std::vector<pointer_read> reads) {
    prepare_stage();
    build_stage({});
    stub_stage_start();
    guest_ww(C + G::display_mode, 1);
    set_record(0, r);
    std::vector<pointer_read> v;
    // The title waits for the buttons to be released before its first pass, and that wait uses up
    // reads. The release reads go in front so that reads[0] is what the first title pass gets.
    add_release(v);
    for (const pointer_read& p : reads) v.push_back(p);
    script_pointer(v);
}
// The upper word is filled on purpose: the title screen must come up for a low word of 0 whatever
// stands above it.
uint32_t run_title() { return bztest::call_c(sp::init_the_game, {C, 0xabcd0000}); }

size_t count(uint32_t pc) { return w().calls_to(pc).size(); }
// Title passes (pointer centrings at the title's centre) before the start of play.
size_t title_passes() {
    // The menu centres the pointer at 50 and so is not counted, but title passes after a return
    // from another screen are. The gesture table therefore leaves passes at 0 for cases that visit
    // a screen or change the level.
    size_t n = 0;
    for (const lib_call& c : w().calls) {
        if (c.pc == fp::cd_smap) break;
        if (c.pc == sp::pt_pos && c.d1 == uint32_t(CX)) n++;
    }
    return n;
}
size_t fades(uint32_t plane) {
    // In d0, 0 stands for plane A, which the title fades once each time it is shown, and 2 for
    // both planes. So fades(0) tells how often the title was entered.
    size_t n = 0;
    for (const lib_call& c : w().calls) n += c.pc == sp::fade && c.d0 == plane;
    return n;
}

// Up and down are tested before left and right: (400, 240) leads to the save screens and not a
// level forward, (370, 229) to the menu and not a level back. The edges themselves do not count: x
// 388 is a push to the right, 387 is not.
TEST(TitleScreen, GesturesInTheirOrder) {
    struct gesture_case {
        const char* name;
        player r;
        std::vector<pointer_read> reads;
        // One visit to the save screens makes two gh_save calls, hence the 2 in the table; a visit
        // to the menu or a level step adds one to its own counter.
        size_t gh_saves, menus, reloads, passes;  // passes: title passes up to the start (0: not checked)
    };
    // Stage and level equal the top ones, so a push to the right has nowhere to go. The same pass
    // must then still look at button 1, which gives one title pass and no reload.
    const player top{3, 2, 3, 3, 2};
    // The flag value 8 is bit 3. The record would otherwise allow a step in either direction, so
    // this bit alone stops the pushes. The fifth read adds button 1, which still starts play.
    const player blocked{2, 3, 3, 5, 0, 8};
    const gesture_case cases[] = {
        {"button 1 starts", {}, {{B1, CX, CY}}, 0, 0, 0, 1},
        {"down and right with button 2: the save screens", {}, {{B2, 400, 240}}, 2, 0, 0, 0},
        {"up and left: the menu", {}, {{B2, 370, 229}}, 0, 1, 0, 0},
        {"right: a level forward", {}, {{B2, 388, CY}}, 0, 0, 1, 0},
        {"left: a level back", {}, {{B2, 378, CY}}, 0, 0, 1, 0},
        {"pushes on the edges are no gestures", {}, {{B2, 387, 238}, {B2, 379, 230}, {B1, CX, CY}}, 0, 0, 0, 3},
        {"button 2 alone does nothing", {}, {{B2, CX, CY}, {B1, CX, CY}}, 0, 0, 0, 2},
        {"a push without button 2 does nothing", {}, {{0, CX, 300}, {B1, CX, CY}}, 0, 0, 0, 2},
        {"button 1 with a declined push right starts in the same pass", top, {{B1 | B2, 400, CY}}, 0, 0, 0, 1},
        {"bit 3 blocks every push", blocked,
         {{B2, CX, 300}, {B2, CX, 100}, {B2, 400, CY}, {B2, 300, CY}, {B1 | B2, 300, 300}}, 0, 0, 0, 5},
    };
    for (const gesture_case& k : cases) {
        SCOPED_TRACE(k.name);
        gametest::both_ways([&] { title_on(k.r, k.reads); },
                            [&](std::vector<uint64_t>& seen) {
                                EXPECT_EQ(run_title(), 0u);
                                EXPECT_EQ(count(sp::gh_save), k.gh_saves);
                                EXPECT_EQ(count(sp::ds_open), k.menus);
                                EXPECT_EQ(count(sp::load_stage), k.reloads);
                                // The count is compared where the case stays on the title screen;
                                // elsewhere it would include the passes after the return.
                                if (k.passes) {
                                    EXPECT_EQ(title_passes(), k.passes);
                                }
                                // A visit to another screen ends on the title again, so play
                                // starts exactly once in each of these cases.
                                EXPECT_EQ(count(fp::cd_smap), 1u);
                                seen.push_back(w().calls.size());
                                gametest::expect_kept(0x0001);
                            });
    }
}

TEST(TitleScreen, EntryShowsThePictureAndWaitsForTheButtonsToBeReleased) {
    for (uint16_t mode : {0, 1}) {
        gametest::both_ways(
            [&] {
                prepare_stage();
                build_stage({});
                stub_stage_start();
                guest_ww(C + G::display_mode, mode);
                set_record(0, {});
                // A button held for three reads: nine more still reads end the wait.
                script_pointer({{B2, CX, CY}, {B1, CX, CY}, {B2, CX, CY}});
                // The count is captured by value and starts at 0 with each preparation. The first
                // sleep reports 5 ticks left and later ones 0, so the title has to sleep again for
                // the rest: 1, then 5, then 1 for the next wait.
                int sleeps = 0;
                w().answers[sp::tsleep] = [sleeps](const lib_call&) mutable { return answer{sleeps++ == 0 ? 5u : 0u}; };
            },
            [&](std::vector<uint64_t>& seen) {
                run_title();
                // The fade comes first and the unfade last, so the palette and the display start
                // change while the plane is dark. The picture begins 7680 bytes into BUF108 in
                // mode 0 and at its start in mode 1, the reverse of the panel offset after the
                // set-up.
                std::vector<call> want = {
                    {sp::fade, 0, 2, {}},
                    {sp::set_up_clut, PATH, FCT_A, {PAL152 | 0x80000000}},
                    {sp::dc_wrli, PATH, LCT_A, {2, 7, (0x40000000 | (BUF108 & 0xffffff)) + (mode ? 0 : 7680)}},
                    {sp::unfade, 2, 2, {}}};
                std::vector<call> got = trace({sp::fade, sp::set_up_clut, sp::dc_wrli, sp::unfade}, want);
                // The start of play later sets palettes and display starts of its own, so the
                // trace may be longer; just its head is compared.
                ASSERT_GE(got.size(), want.size());
                for (size_t i = 0; i < want.size(); i++) {
                    EXPECT_EQ(got[i].pc, want[i].pc) << i;
                    EXPECT_EQ(got[i].d0, want[i].d0) << i;
                    EXPECT_EQ(got[i].d1, want[i].d1) << i;
                    EXPECT_EQ(got[i].s, want[i].s) << i;
                }
                // The first pt_pos belongs to the first title pass, so the reads in front of it
                // are those of the release wait: three with a button held and nine still ones make
                // 12.
                size_t reads_before = 0;
                for (const lib_call& c : w().calls) {
                    if (c.pc == sp::pt_pos) break;
                    reads_before += c.pc == sp::pt_coord;
                }
                EXPECT_EQ(reads_before, 12u);
                std::vector<uint32_t> sleeps;
                for (uint32_t i : w().calls_to(sp::tsleep)) sleeps.push_back(w().calls[i].d0);
                ASSERT_GE(sleeps.size(), 3u);
                EXPECT_EQ(sleeps[0], 1u);
                EXPECT_EQ(sleeps[1], 5u);
                EXPECT_EQ(sleeps[2], 1u);
                seen.push_back(reads_before);
            });
    }
}

// A movement sets the deadline 90000 ticks ahead, and the picture dims once the tick is past it.
// The move at 90040 gives 180040, so 180041 dims. The move at 180042 gives 270042, where an equal
// tick is still bright and 270043 dims. Movement is measured from the centre: had the read back at
// CX at 90050 counted, the deadline would be 180050 and 180041 would stay bright.
TEST(TitleScreen, IdleDimsThePictureUntilTheNextMovement) {
    gametest::both_ways(
        [&] {
            // The wait ends at tick 10: the deadline is 90010.
            title_on({}, {{0, CX, CY, 1000},
                          {0, CX, CY, 90011},
                          {0, CX, CY, 90030},
                          {0, CX + 1, CY, 90040},
                          {0, CX, CY, 90050},
                          {0, CX, CY, 180041},
                          {0, CX, CY - 1, 180042},
                          {0, CX, CY, 270042},
                          {0, CX, CY, 270043}});
        },
        [&](std::vector<uint64_t>& seen) {
            run_title();
            std::vector<uint32_t> weights;
            for (const lib_call& c : w().calls) {
                if (c.pc == fp::cd_smap) break;
                // Writes with 4 as their first stack word carry the weight. One is expected for
                // each title pass, so the list lines up with the pointer reads.
                if (c.pc == sp::dc_wrfi && c.s[0] == 4) weights.push_back(c.s[1]);
            }
            const uint32_t F = 0xDB00003F, D = 0xDB00000A;
            std::vector<uint32_t> want = {F, D, D, F, F, D, F, F, D};
            for (int i = 0; i < 10; i++) want.push_back(D);  // the still reads before button 1
            // Button 1 ends the idle state, so the picture is back at full weight before the music
            // starts.
            want.push_back(F);
            EXPECT_EQ(weights, want);
            seen.push_back(weights.size());
        });
}

// Lives are decisive first: with some left the same player goes on through load_min, even if a
// second player is waiting. Without lives, a set second_player hands over to player 0 through
// open_level and load_all. With neither, exit_bz and exit end the program.
TEST(SaveScreens, ThreeOutcomes) {
    struct save_case {
        const char* name;
        uint16_t current, second, lives;
        bool ends;
    };
    const save_case cases[] = {
        {"second player takes over", 1, 1, 0, false},
        {"lives left: the reduced load", 1, 0, 2, false},
        {"lives left with a second player", 0, 1, 2, false},
        {"no lives, no second player: the end", 0, 0, 0, true},
    };
    for (const save_case& k : cases) {
        SCOPED_TRACE(k.name);
        gametest::both_ways(
            [&] {
                title_on({}, {{B2, CX, 239}});
                // The case's lives belong to the current player. When that is player 1, player 0
                // gets 4 lives, so looking at the wrong record in the first case would lead to
                // load_min instead of the hand-over.
                set_record(0, {6, 1, k.current ? uint16_t(4) : k.lives, 7, 0});
                set_record(1, {3, 2, k.lives, 7, 0});
                guest_ww(C + G::current_player, k.current);
                guest_ww(C + G::second_player, k.second);
                // This must follow title_on, which sets mode 1. Mode 0 is what puts the 7680 into
                // the display start expected for BUF116.
                guest_ww(C + G::display_mode, 0);
            },
            [&](std::vector<uint64_t>& seen) {
                run_title();
                std::vector<call> want = {{sp::fade, 2, 2, {}},
                                          {sp::set_up_clut, PATH, FCT_A, {C + 160}},
                                          {sp::gh_save, 2, 0, {}},
                                          {sp::gh_save, 1, 0, {}},
                                          {sp::fade, 2, 2, {}},
                                          {sp::dc_wrfi, PATH, FCT_A, {3, 0x78000400}},
                                          {sp::dc_wrfi, PATH, FCT_B, {3, 0x78000400}},
                                          {sp::dc_wrli, PATH, LCT_B, {2, 7, (0x40000000 | (BUF116 & 0xffffff)) + 7680}},
                                          {sp::set_up_clut, PATH, FCT_B, {PAL156 | 0x80000000}}};
                // Player 0 takes over, so open_level gets stage 6 from record 0 and load_all the
                // player number 0.
                if (k.second && !k.lives) {
                    want.push_back({sp::open_level, 6, 1, {1}});
                    want.push_back({sp::load_all, 0, 0, {}});
                } else if (k.lives) {
                    want.push_back({sp::load_min, k.current, 0, {}});
                } else {
                    want.push_back({sp::exit_bz, 0, 0, {}});
                    want.push_back({sp::exit, 0, 0, {}});
                }
                const std::set<uint32_t> pcs = {sp::fade, sp::set_up_clut, sp::gh_save, sp::dc_wrfi, sp::dc_wrli,
                                                sp::open_level, sp::load_all, sp::load_min, sp::exit_bz, sp::exit};
                std::vector<call> got = trace(pcs, want);
                // From the save screens on, up to the outcome.
                size_t from = 0;
                while (from < got.size() && got[from].pc != sp::gh_save) from++;
                // The fade and the palette call stand right in front of the first gh_save, so the
                // comparison begins two entries earlier. The index is unsigned, and without this
                // check the subtraction could wrap around to a huge value.
                ASSERT_GE(from, 2u);
                from -= 2;
                for (size_t i = 0; i < want.size(); i++) {
                    ASSERT_LT(from + i, got.size());
                    const call& g = got[from + i];
                    EXPECT_EQ(g.pc, want[i].pc) << i;
                    EXPECT_EQ(g.d0, want[i].d0) << i;
                    // These three calls are compared without d1, since what it holds at that point
                    // is not an argument of theirs.
                    if (want[i].pc != sp::gh_save && want[i].pc != sp::exit && want[i].pc != sp::exit_bz) {
                        EXPECT_EQ(g.d1, want[i].d1) << i;
                    }
                    seen.push_back(g.pc);
                }
                if (k.ends) {
                    EXPECT_EQ(count(fp::cd_smap), 0u);
                } else {
                    EXPECT_EQ(count(fp::cd_smap), 1u) << "the title again, then play";
                    EXPECT_EQ(fades(0), 2u) << "the title shown again";
                }
                // The hand-over uses the flag up: with second_player back at 0, player 0 later
                // running out of lives would meet the last case and end the program.
                if (k.second && !k.lives) {
                    EXPECT_EQ(guest_rw(C + G::current_player), 0u);
                    EXPECT_EQ(guest_rw(C + G::second_player), 0u);
                }
            });
    }
}

// One menu pass is a read and the one-tick wait's read; a step is a push in the first.
constexpr int32_t MC = 50;
// F pushes the pointer left to x 9, which moves the cursor forward, and B right to 91, which moves
// it back. Another character, such as a dot, is a pass without a step. The second read, at the
// centre, feeds the wait within the pass, so the length of steps is the number of passes.
void add_menu(std::vector<pointer_read>& v, const std::string& steps) {
    for (char ch : steps) {
        int32_t x = ch == 'F' ? 9 : ch == 'B' ? 91 : MC;
        v.push_back({0, x, MC});
        v.push_back({0, MC, MC});
    }
}

// The cursor starts on stage 1 and stays between 1 and the top stage. The fifth push forward
// reaches stage 6 if that is the top, but stage 7 if the top is 7, because 6 is then left out; one
// step back from 7 gives 5. Choosing the top stage also gives its top level, an earlier stage
// level 0. A negative top level becomes 0, as {7, -3} shows.
TEST(StageMenu, CursorAndChoice) {
    struct menu_case {
        uint16_t top;
        int16_t top_level;
        std::string steps;
        uint16_t stage, level;
    };
    const menu_case cases[] = {
        {1, 4, "", 1, 4},           {1, 4, "F", 1, 4},           {1, 4, "BB", 1, 4},
        {1, 4, "FFB", 1, 4},        {6, 2, "FFFF", 5, 0},        {6, 2, "FFFFF", 6, 2},
        {6, 2, "FFFFFF", 6, 2},     {6, 2, "FFFFFB", 5, 0},      {7, 9, "FFFFF", 7, 9},
        {7, 9, "FFFFFFF", 7, 9},    {7, 9, "FFFFFB", 5, 0},      {7, 9, "FFFFFBB", 4, 0},
        {7, -3, "FFFFF", 7, 0},     {3, 1, "F.F.", 3, 1},
    };
    for (const menu_case& k : cases) {
        SCOPED_TRACE(testing::Message() << "top " << k.top << " steps " << k.steps);
        gametest::both_ways(
            [&] {
                std::vector<pointer_read> v = {{B2, CX, 200}};
                add_menu(v, k.steps);
                // title_on is called for the context and the stubs here; the pointer script it
                // installs is replaced by the longer one below.
                title_on({2, 7, 3, k.top, uint16_t(k.top_level), 0}, {});
                std::vector<pointer_read> all;
                add_release(all);
                for (auto& p : v) all.push_back(p);
                all.push_back({B1, MC, MC});  // the choice
                script_pointer(all);
                // Player 1 is current while record 0 holds the defaults. The choice has to land in
                // rec(1), and a menu that read record 0 would work with a top stage of 5.
                guest_ww(C + G::current_player, 1);
                set_record(1, {2, 7, 3, k.top, uint16_t(k.top_level), 0});
                set_record(0, {});
            },
            [&](std::vector<uint64_t>& seen) {
                run_title();
                uint32_t r = rec(1);
                EXPECT_EQ(guest_rw(r + REC_STAGE), k.stage);
                EXPECT_EQ(guest_rw(r + REC_LEVEL), k.level);
                EXPECT_EQ(guest_rw(r + REC_12), 0u);
                std::vector<call> want = {{sp::ds_close, gametest::STATICS + 0xb8, 0, {}},
                                          {sp::fade, 2, 2, {}},
                                          {sp::dc_wrli, PATH, LCT_A, {2, 6, 0xC0081313}},
                                          {sp::dc_wrfi, PATH, FCT_A, {0, 0xC1800805}},
                                          {sp::open_level, k.stage, 1, {1}},
                                          {sp::load_all, 1, 0, {}}};
                // unfade is traced although none is expected: a picture shown between closing the
                // menu and load_all would shift the list and fail the comparison. Stack words are
                // not compared here.
                std::vector<call> got = trace({sp::ds_close, sp::fade, sp::dc_wrli, sp::dc_wrfi, sp::open_level,
                                               sp::load_all, sp::unfade});
                size_t at = 0;
                while (at < got.size() && got[at].pc != sp::ds_close) at++;
                ASSERT_LT(at, got.size());
                for (size_t i = 0; i < want.size(); i++) {
                    ASSERT_LT(at + i, got.size());
                    EXPECT_EQ(got[at + i].pc, want[i].pc) << i;
                    EXPECT_EQ(got[at + i].d0, want[i].d0) << i;
                    if (want[i].pc != sp::ds_close) {
                        EXPECT_EQ(got[at + i].d1, want[i].d1) << i;
                    }
                    seen.push_back(got[at + i].pc);
                }
                EXPECT_EQ(count(sp::ds_open), 1u);
                EXPECT_EQ(count(fp::cd_smap), 1u);
            });
    }
}

TEST(StageMenu, BlinkingAndIdleDimming) {
    gametest::both_ways(
        [&] {
            title_on({2, 0, 3, 4, 0}, {});
            std::vector<pointer_read> all;
            add_release(all);
            all.push_back({B2, CX, 200});
            // 24 still passes, then idle for the full time, a step, and still again.
            for (int i = 0; i < 24; i++) {
                all.push_back({0, MC, MC});
                all.push_back({0, MC, MC});
            }
            // The jump to 200000 lies past the idle time. A pass takes two reads, so the passes
            // beginning at 200000 and 200002 are dimmed, and the push at 200004 ends the idle
            // state.
            all.push_back({0, MC, MC, 200000});
            all.push_back({0, MC, MC, 200001});
            all.push_back({0, MC, MC, 200002});
            all.push_back({0, MC, MC, 200003});
            all.push_back({0, 9, MC, 200004});
            all.push_back({0, MC, MC, 200005});
            all.push_back({0, MC, MC, 200006});
            all.push_back({0, MC, MC, 200007});
            all.push_back({B1, MC, MC, 200008});
            script_pointer(all);
        },
        [&](std::vector<uint64_t>& seen) {
            run_title();
            std::vector<uint32_t> colours, weights;
            bool in_menu = false;
            for (const lib_call& c : w().calls) {
                // The title writes weights too, so nothing is collected before the menu's module
                // is opened.
                if (c.pc == sp::ds_open) in_menu = true;
                if (c.pc == sp::ds_close) break;
                if (!in_menu || c.pc != sp::dc_wrfi) continue;
                // Entry n of the menu has 21 + n as its first stack word, so a write to 22 is
                // stored as entry 1 in the top byte with the colour below it. The value
                // 0x81FF0000, written to 22 once when the menu is entered, is not part of the
                // blinking and is left out.
                if (c.s[0] >= 21 && c.s[0] < 85 && c.s[1] != 0x81FF0000) colours.push_back((c.s[0] - 21) << 24 | (c.s[1] & 0xffffff));
                if (c.s[0] == 4) weights.push_back(c.s[1]);
            }
            std::vector<uint32_t> want;
            // Blinking on entry 1: 11 passes lit, 10 white, then again.
            for (int i = 0; i < 24; i++) want.push_back(1 << 24 | (i % 21 <= 10 ? 0xEBEBEB : 0xFFFFFF));
            // The blinking goes on in the dimmed passes, with its count running through: 24 % 21
            // is 3 and 25 % 21 is 4, both within the first 11.
            want.push_back(1 << 24 | ((24 % 21) <= 10 ? 0xEBEBEB : 0xFFFFFF));
            want.push_back(1 << 24 | ((25 % 21) <= 10 ? 0xEBEBEB : 0xFFFFFF));
            want.push_back(1 << 24 | 0xFFFFFF);  // the step leaves entry 1
            want.push_back(2 << 24 | 0xEBEBEB);  // and lights entry 2
            want.push_back(2 << 24 | ((26 % 21) <= 10 ? 0xEBEBEB : 0xFFFFFF));
            want.push_back(2 << 24 | ((27 % 21) <= 10 ? 0xEBEBEB : 0xFFFFFF));
            want.push_back(2 << 24 | 0xFFFFFF);  // the choice leaves it white
            EXPECT_EQ(colours, want);
            // Weight 7 at the entry, dimmed in the two idle passes, full again after the step.
            std::vector<uint32_t> wweights = {0xDB000007, 0xDB000002, 0xDC00000A, 0xDB000002, 0xDC00000A,
                                              0xDB000007, 0xDC00003F};
            // The entry writes one word, an idle pass the pair 0xDB000002 and 0xDC00000A, and the
            // step a pair that undoes both, which makes 1 + 2 + 2 + 2 = 7 words.
            EXPECT_EQ(weights, wweights);
            EXPECT_EQ(guest_rw(rec(0)), 2u) << "the choice of stage 2";
            EXPECT_EQ(guest_rw(rec(0) + REC_LEVEL), 0u);
            seen.push_back(colours.size());
        });
}

TEST(StageMenu, EntryCalls) {
    for (uint16_t mode : {0, 1}) {
        gametest::both_ways(
            [&] {
                title_on({2, 0, 3, 4, uint16_t(-1)}, {{B2, CX, 200}});
                guest_ww(C + G::display_mode, mode);
            },
            [&](std::vector<uint64_t>& seen) {
                run_title();
                const uint32_t men = gametest::STATICS + 0xb8;
                // Order is what counts here. The cd_wait after cd_clut stands in front of the
                // set_up_clut that uses the same PAL152, so the palette has arrived before it is
                // shown. Both planes are faded before the display lists change, and the unfade
                // comes after the new palette and the first centring.
                std::vector<call> want = {
                    {sp::ds_open, men, 0x107bba, {}},
                    {sp::ds_link_map_module, men, 0x107bc4, {}},
                    {sp::fade, 2, 2, {}},
                    {sp::dc_wrli, PATH, LCT_A, {2, 6, 0xC0081513}},
                    {sp::dc_wrfi, PATH, FCT_A, {3, 0x78000400}},
                    {sp::dc_wrli, PATH, LCT_B, {2, 7, (0x40000000 | (BUF116 & 0xffffff)) + (mode ? 0 : 7680)}},
                    {fp::cd_play, 3, 0x100, {4 + 7, BUF116 | 0x80000000, 0, 0}},
                    {fp::cd_wait, 0, 0, {}},
                    {fp::cd_clut, 3, 0x10, {PAL152 | 0x80000000, BUF108 | 0x80000000, 0}},
                    {fp::cd_wait, 0, 0, {}},
                    {sp::set_up_clut, PATH, FCT_A, {PAL152 | 0x80000000}},
                    {sp::pt_pos, PATH, 50, {50}},
                    {sp::dc_wrfi, PATH, FCT_A, {22, 0x81FF0000}},
                    {fp::cd_play, 3, 0, {7, 0, 0, 0}},
                    {sp::unfade, 1, 2, {}},
                    {sp::dc_wrfi, PATH, FCT_A, {0, 0xC1000805}},
                    {sp::dc_wrfi, PATH, FCT_A, {4, 0xDB000007}},
                    {sp::pt_coord, PATH, C + 1136, {C + 1144, C + 1152}},
                };
                const std::set<uint32_t> pcs = {sp::ds_open, sp::ds_link_map_module, sp::fade, sp::dc_wrli, sp::dc_wrfi,
                                                fp::cd_play, fp::cd_wait, fp::cd_clut, sp::set_up_clut, sp::pt_pos,
                                                sp::unfade, sp::pt_coord};
                // The first trace serves to find where the menu begins. The second gets want
                // padded with empty calls up to that place, so that call i of the pattern lines up
                // with call i of the trace; the padding is then cut off again.
                std::vector<call> got = trace(pcs);
                size_t at = 0;
                while (at < got.size() && got[at].pc != sp::ds_open) at++;
                std::vector<call> like(at, call{});
                like.insert(like.end(), want.begin(), want.end());
                got = trace(pcs, like);
                got.erase(got.begin(), got.begin() + long(at));
                std::vector<call> cut;
                for (size_t i = 0; i < want.size() && i < got.size(); i++) {
                    call g = got[i];
                    // Stack words beyond those that want names are dropped, so a call is compared
                    // on its listed arguments alone.
                    g.s = std::vector<uint32_t>(g.s.begin(), g.s.begin() + long(std::min(g.s.size(), want[i].s.size())));
                    cut.push_back(g);
                }
                ASSERT_EQ(cut.size(), want.size());
                for (size_t i = 0; i < want.size(); i++) {
                    EXPECT_EQ(cut[i].pc, want[i].pc) << i;
                    EXPECT_EQ(cut[i].d0, want[i].d0) << i;
                    if (want[i].pc != fp::cd_wait) {
                        EXPECT_EQ(cut[i].d1, want[i].d1) << i;
                    }
                    EXPECT_EQ(cut[i].s, want[i].s) << i;
                    seen.push_back(cut[i].pc);
                }
            });
    }
}

// Levels count from 0, so level 9 is the tenth. A step forward from it opens the next stage at
// level 0, and a step back from level 0 lands on level 9 of the previous stage. Stage 6 is left
// out both ways. Stage 8 goes on to level 14; the top level of 20 in those cases makes sure that
// the stage's own limit stops the step.
TEST(LevelSteps, ForwardAndBack) {
    struct step_case {
        const char* name;
        bool forward;
        player before;
        uint16_t stage, level;
        // A step into a later stage leaves 1 here and one into an earlier stage 0.
        int anim;           // the animation byte after, -1: unchanged
        // opens marks a change of stage, reloads a step that was carried out. Within a stage the
        // level is reloaded without open_level. A push back from stage 0 corrects the record to
        // stage 1 but does neither.
        bool opens, reloads;
        bool keeps_12;      // bit 2 of +23 keeps record +12 on a stage change
    };
    const step_case cases[] = {
        {"within the stage", true, {2, 3, 3, 5, 0}, 2, 4, -1, false, true, false},
        {"level 10: the next stage", true, {2, 9, 3, 5, 0}, 3, 0, 1, true, true, false},
        {"from stage 5 over 6 to 7", true, {5, 9, 3, 8, 0}, 7, 0, 1, true, true, false},
        {"bit 2 keeps +12", true, {3, 9, 3, 5, 0, 4}, 4, 0, 1, true, true, true},
        {"below the top level of the top stage", true, {4, 1, 3, 4, 2}, 4, 2, -1, false, true, false},
        {"at the top: declined", true, {4, 2, 3, 4, 2}, 4, 2, -1, false, false, false},
        {"stage 8, level 10", true, {8, 9, 3, 8, 20}, 8, 10, -1, false, true, false},
        {"stage 8, level 14", true, {8, 13, 3, 8, 20}, 8, 14, -1, false, true, false},
        {"stage 8 past 14: clamped, no reload", true, {8, 14, 3, 8, 20}, 8, 14, -1, false, false, false},
        {"back within the stage", false, {2, 3, 3, 5, 0}, 2, 2, -1, false, true, false},
        {"back to level 0", false, {2, 1, 3, 5, 0}, 2, 0, -1, false, true, false},
        {"back into the previous stage", false, {2, 0, 3, 5, 0}, 1, 9, 0, true, true, false},
        {"back from 7 over 6 to 5", false, {7, 0, 3, 8, 0}, 5, 9, 0, true, true, false},
        {"back from stage 1 level 0: nothing", false, {1, 0, 3, 5, 0}, 1, 0, -1, false, false, false},
        {"back from stage 0: stage 1", false, {0, 0, 3, 5, 0}, 1, 0, -1, false, false, false},
    };
    for (const step_case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<uint32_t> hidden;
        gametest::both_ways(
            [&] {
                title_on(k.before, {{B2, k.forward ? 400 : 370, CY}});
                // Both words are nonzero, so the zeros that the loader has to see can come from
                // nowhere but the step itself.
                guest_ww(C + G::second_player, 0x0101);
                guest_ww(C + G::open_door_count, 5);
                hidden.clear();
                // The state is recorded from inside load_stage because second_player is put back
                // before the run returns and could not be checked afterwards.
                w().answers[sp::load_stage] = [&hidden](const lib_call&) {
                    hidden.push_back(guest_rw(C + G::second_player));
                    // The record after the step, as the loader sees it.
                    hidden.push_back(guest_rw(rec(0)) << 16 | guest_rw(rec(0) + REC_LEVEL));
                    hidden.push_back(guest_rw(C + G::open_door_count));
                    return answer{0};
                };
            },
            [&](std::vector<uint64_t>& seen) {
                run_title();
                uint32_t r = rec(0);
                EXPECT_EQ(guest_rw(r + REC_STAGE), k.stage);
                EXPECT_EQ(guest_rw(r + REC_LEVEL), k.level);
                EXPECT_EQ(guest_rb(r + REC_ANIM), k.anim < 0 ? 0xeeu : uint32_t(k.anim));
                // The marker from set_record survives a step within a stage. On a change of stage
                // it is cleared, unless flag value 4 is set, as in the case from stage 3 to 4.
                EXPECT_EQ(guest_rw(r + REC_12), k.opens && !k.keeps_12 ? 0u : 0x1212u);
                std::vector<call> want;
                // The fade comes before the record's stage is opened and loaded. A step within a
                // stage lacks the middle call, and for a declined push the list stays empty.
                if (k.reloads) want.push_back({sp::fade, 2, 2, {}});
                if (k.opens) want.push_back({sp::open_level, k.stage, 1, {1}});
                if (k.reloads) want.push_back({sp::load_stage, 0, 0, {}});
                std::vector<call> got = trace({sp::fade, sp::open_level, sp::load_stage}, want);
                // Only the fades of both planes (the title's own fade is of plane A).
                std::vector<call> steps;
                for (call& c : got)
                    if (!(c.pc == sp::fade && c.d0 == 0)) steps.push_back(c);
                ASSERT_EQ(steps.size(), want.size());
                for (size_t i = 0; i < want.size(); i++) {
                    EXPECT_EQ(steps[i].pc, want[i].pc) << i;
                    EXPECT_EQ(steps[i].d0, want[i].d0) << i;
                    if (want[i].pc != sp::load_stage) {
                        EXPECT_EQ(steps[i].d1, want[i].d1) << i;
                    }
                    seen.push_back(steps[i].pc);
                }
                if (k.reloads) {
                    std::vector<uint32_t> h = {0, uint32_t(k.stage) << 16 | k.level, 0};
                    EXPECT_EQ(hidden, h) << "+1432 and +1322 are 0 during load_stage";
                    EXPECT_EQ(guest_rw(C + G::second_player), 0x0101u) << "+1432 put back";
                    EXPECT_EQ(fades(0), 2u) << "the title again";
                } else {
                    // A declined push stays in the same title loop, so the loader is not reached
                    // and the picture is not faded again.
                    EXPECT_TRUE(hidden.empty());
                    EXPECT_EQ(fades(0), 1u);
                }
            });
    }
}

TEST(StageStart, FailingDisplayOrPointerCallsEndTheProgram) {
    struct fail_case {
        const char* name;
        uint32_t pc;
        // Calls are counted over the whole run. The title's first pass makes pt_pos call 0, so the
        // menu's centring is 1 and the one after its first step 2. For dc_wrli the title makes
        // call 0 and the menu's plane A line call 1, which leaves 2 for the menu's display start.
        uint32_t nth;  // the nth call of pc fails (0: the first)
        std::vector<pointer_read> reads;
    };
    const fail_case cases[] = {
        {"title display start", sp::dc_wrli, 0, {}},
        {"title centring", sp::pt_pos, 0, {}},
        {"title centring, later pass", sp::pt_pos, 2, {{0, CX, CY}, {0, CX, CY}}},
        {"menu display start", sp::dc_wrli, 2, {{B2, CX, 200}}},
        {"menu centring", sp::pt_pos, 1, {{B2, CX, 200}}},
        {"menu re-centring after a step", sp::pt_pos, 2, {{B2, CX, 200}, {0, 9, 50}, {0, 50, 50}}},
    };
    for (const fail_case& k : cases) {
        SCOPED_TRACE(k.name);
        gametest::both_ways(
            [&] {
                title_on({}, k.reads);
                // The earlier answer is kept and still run for each call, so calls before the nth
                // behave as in the other tests. This needs title_on to have installed an answer
                // for pc. The counter is captured by value and starts at 0 with each preparation.
                auto previous = w().answers[k.pc];
                uint32_t n = 0, nth = k.nth;
                w().answers[k.pc] = [previous, n, nth](const lib_call& c) mutable {
                    answer a = previous(c);
                    // The call returns -1 with error number 0xf5, and that number has to come out
                    // as the argument of exit.
                    if (n++ == nth) return answer{0xffffffff, false, 0x00f5};
                    return a;
                };
            },
            [&](std::vector<uint64_t>& seen) {
                run_title();
                auto exits = w().calls_to(sp::exit);
                ASSERT_EQ(exits.size(), 1u);
                EXPECT_EQ(w().calls[exits[0]].d0, 0xf5u);
                EXPECT_EQ(exits[0], w().calls.size() - 1) << "nothing after exit";
                // The failing call stands directly in front of exit, so its error is acted on at
                // once and not after further display work.
                EXPECT_EQ(w().calls[exits[0] - 1].pc, k.pc);
                EXPECT_EQ(count(fp::cd_smap), 0u);
                seen.push_back(exits[0]);
            });
    }
}

// The hat needs three things together: the second player, level 9, and stage 1 or 2. The three
// cases without it that follow each miss just one of them: stage 3, level 8, or the first player.
TEST(StartOfPlay, StartGestureBuildsTheDisplay) {
    struct start_case {
        const char* name;
        uint16_t current, stage, level;
        bool hat;
        uint16_t top_exit;  // +2094 after
    };
    const start_case cases[] = {
        {"player 1, stage 2", 0, 2, 4, false, 0},
        {"second player at level 9 of stage 1: the hat", 1, 1, 9, true, 0},
        {"second player at level 9 of stage 2: the hat", 1, 2, 9, true, 0},
        {"second player at level 9 of stage 3", 1, 3, 9, false, 0},
        {"second player at level 8 of stage 2", 1, 2, 8, false, 0},
        {"first player at level 9 of stage 1", 0, 1, 9, false, 0},
        {"stage 7 sets +2094", 0, 7, 1, false, 1},
        {"stage 9 sets +2094", 1, 9, 0, false, 1},
    };
    for (const start_case& k : cases) {
        SCOPED_TRACE(k.name);
        for (uint16_t mode : {0, 1}) {
            gametest::both_ways(
                [&] {
                    title_on({}, {{B1, CX, CY}});
                    guest_ww(C + G::display_mode, mode);
                    guest_ww(C + G::current_player, k.current);
                    // The record goes in after title_on, which fills record 0 with defaults; for
                    // the second player those defaults stay in record 0 and must not be used.
                    set_record(k.current, {k.stage, k.level, 3, 9, 0});
                    // The planted value shows that +2094 is written both ways, to 1 on stages 7
                    // and 9 and to 0 on the others tested. On resume the word is kept instead.
                    guest_ww(C + G::top_exit_armed, 0x5555);
                    guest_wl(C + G::music_item, 0x44);
                },
                [&](std::vector<uint64_t>& seen) {
                    EXPECT_EQ(run_title(), 0u);
                    // Both panels are cleared before the display is pointed at BUF112, so no old
                    // picture shows. Unlike the title's and the menu's, this display start has no
                    // offset that depends on the mode.
                    std::vector<call> want = {
                        {fp::cd_smap, 0, 0x44, {SMAP_BUF, 0, 0}},
                        {sp::dc_wrfi, PATH, FCT_A, {3, 0xC2000001}},
                        {sp::memset, BUF108 | 0x80000000, 0, {107520}},
                        {sp::memset, BUF112 | 0x80000000, 0, {107520}},
                        {sp::set_up_clut, PATH, FCT_A, {C + 160}},
                        {sp::dc_wrli, PATH, LCT_A, {2, 7, 0x40000000 | (BUF112 & 0xffffff)}},
                    };
                    if (k.hat) want.push_back({sp::quenly_hat_spit, C, 0, {}});
                    want.push_back({sp::sfb_eegg_det, C, 0, {0, 1}});
                    const std::set<uint32_t> pcs = {fp::cd_smap,   sp::dc_wrfi,         sp::memset,      sp::set_up_clut,
                                                    sp::dc_wrli,   sp::quenly_hat_spit, sp::sfb_eegg_det};
                    std::vector<call> got = trace(pcs);
                    size_t at = 0;
                    while (at < got.size() && got[at].pc != fp::cd_smap) at++;
                    // As in the menu's entry test, the pattern is padded so that its calls line up
                    // with the trace from cd_smap on.
                    std::vector<call> like(at, call{});
                    like.insert(like.end(), want.begin(), want.end());
                    got = trace(pcs, like);
                    ASSERT_GE(got.size(), at + want.size());
                    got = std::vector<call>(got.begin() + long(at), got.begin() + long(at + want.size()));
                    // Six calls come before the hat, which puts it at index 6. It takes one
                    // argument, so the d1 found there is blanked to match want.
                    if (k.hat) got[6].d1 = 0;
                    expect_same(got, want, seen);
                    EXPECT_EQ(count(fp::cd_smap), 1u) << "the music once";
                    EXPECT_EQ(guest_rw(C + G::top_exit_armed), k.top_exit);
                    EXPECT_EQ(guest_rw(C + G::pause_state), 1u);
                    EXPECT_EQ(guest_rw(C + G::game_phase), 0u);
                });
        }
    }
}

}  // namespace
