// Every stage of the game disc, each from power-on with the first player on it: main opens
// the stage's three files with their maps and loads its first level with the opening
// animation, the title's level steps load every further level of the stage (the first two in
// the sanitizer tree), and play on the last level runs the stage's own puzzle on its data
// (the first stage has none, and its clock is short, so its play is too).
// The seventh stage's run starts on the sixth stage's last level and steps into the seventh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "recompiled/game/game_layout.h"
#include "tests/support/game_disc_stages.h"
#include "tests/support/whole_game_frames.h"
#include "tests/support/whole_game_runs.h"

namespace {
namespace fs = std::filesystem;
namespace gp = bztest::game_disc::parts;
namespace wg = bztest::whole_game;

bool sanitized() { return std::getenv("BZ_SANITIZED") != nullptr; }

const std::vector<uint8_t>& opening_block() {
    static const std::vector<uint8_t> block = wg::read_bytes(WHOLE_GAME_OPENING);
    return block;
}

// The fields of a run: the first title, each level step (button 2 held and a push right on
// the title) and the time it takes, a step into the next stage with its opening animation
// longer; then button 1 on the last title and play up to the field cap.
constexpr long FIRST_TITLE = 700, STEP_FIELDS = 300, STAGE_STEP_FIELDS = 370, PLAY_FIELDS = 400,
               FIRST_STAGE_PLAY_FIELDS = 120;
constexpr long TITLE_FRAME = 5;  // fields before the press that starts play

struct stage_case {
    uint16_t stage;
    uint16_t start_stage, start_level;
    const char* exe;
};
const stage_case CASES[] = {
    {1, 1, 0, "brimblezorbo"},    {2, 2, 0, "brimblezorbo-hd"}, {3, 3, 0, "brimblezorbo"},
    {4, 4, 0, "brimblezorbo-hd"}, {5, 5, 0, "brimblezorbo"},    {6, 6, 0, "brimblezorbo-hd"},
    {7, 6, 9, "brimblezorbo"},    {8, 8, 0, "brimblezorbo-hd"},
};

// A level the run loads, and how it gets there.
struct load {
    uint16_t stage, level;
    bool animated;  // load_w_anim, after open_level
};

struct plan {
    std::vector<load> loads;
    std::string script;
    long play = 0, fields = 0;
};
plan plan_of(const stage_case& c) {
    plan p;
    p.loads.push_back({c.start_stage, c.start_level, true});
    const uint16_t last = uint16_t(gp::levels(c.stage) - 1), steps_wanted = sanitized() ? 2 : 0xffff;
    long at = FIRST_TITLE;
    uint16_t stage = c.start_stage, level = c.start_level, steps = 0;
    while (steps < steps_wanted && !(stage == c.stage && level == last)) {
        const bool next_stage = level == gp::levels(stage) - 1;
        if (next_stage) stage = uint16_t(stage + 1), level = 0;
        else level++;
        p.loads.push_back({stage, level, next_stage});
        p.script += (p.script.empty() ? "" : ",") + wg::window(at, "2", 40) + "," + wg::window(at + 5, "R", 10);
        at += next_stage ? STAGE_STEP_FIELDS : STEP_FIELDS;
        steps++;
    }
    p.play = at;
    p.script += (p.script.empty() ? "" : ",") + wg::window(at, "1", 30);
    p.fields = at + (c.stage == 1 ? FIRST_STAGE_PLAY_FIELDS : PLAY_FIELDS);
    return p;
}

std::string trace_option() {
    return wg::trace_option({"open_level", "load_w_anim", "load_all", "load_min", "cd_dat", "cd_clut", "cd_av_v",
                             "puzzle", "puzzle_2", "puzzle_3", "puzzle_4", "puzzle_5", "puzzle_7", "puzzle_8",
                             "bz_error"});
}

// Guest memory as a run dumped it, with the stage's records.
struct ram_view : wg::ram_dump {
    uint32_t layout() const { return r32(ctx + game::gc::stage_layout); }
    uint32_t cell(uint32_t floor, uint32_t column) const { return layout() + 18 + 14 * floor + 2 * column; }
    uint32_t eegg_record(uint32_t i) const { return r32(ctx + game::gc::eegg_block) + 52 + 628 * i; }
    uint32_t puzzle_data() const { return r32(ctx + game::gc::stage_block); }
    uint32_t state(uint32_t offset) const { return ctx + game::gc::puzzle_state + offset; }
};
ram_view stage_ram_at(const wg::run_folder& g, long field) { return {wg::ram_at(g, field)}; }

struct stage_run {
    stage_case c;
    plan p;
    wg::run_folder g;
    int status;
    explicit stage_run(const stage_case& k)
        : c(k), p(plan_of(k)),
          g(fs::path(BZ_BINARY_DIR) / "whole_game", "stage_" + std::to_string(k.stage), BZ_BINARY_DIR, k.exe,
            wg::opening_block_for(opening_block(), {k.start_stage, k.start_level, 3, 8, 14})) {
        status = g.run(std::string(wg::BASE_OPTIONS) + "--frames " + std::to_string(p.fields) + " --dump " +
                       std::to_string(p.play - TITLE_FRAME) + " --ramdump " + std::to_string(p.fields - 1) +
                       " --script " + p.script + " " + trace_option());
    }
    std::vector<uint8_t> frame(long field) const { return g.frame(field); }
    ram_view ram() const { return stage_ram_at(g, p.fields - 1); }
};

// A run that went on to its field cap without a fault, a bad entry or the error screen.
void ran_to_the_cap(const std::string& log, int status, long fields) {
    EXPECT_EQ(wg::cap_faults(log, status, fields), std::vector<std::string>{});
    EXPECT_EQ(log.find("overrun"), std::string::npos) << "a play list overrun";
}

std::string named(const char* format, uint16_t stage) {
    char b[32];
    std::snprintf(b, sizeof b, format, int(stage));
    return b;
}
std::string hex(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "%x", v);
    return b;
}

// What the stage's own puzzle left in guest memory after the first stretch of play on row r
// (the level); the clock's first step is one of each table's moments.
void puzzle_ran(const ram_view& m, uint16_t stage, uint32_t r) {
    const uint32_t data = m.puzzle_data();
    switch (stage) {
    case 2:  // the flickering lights: the tables in the stage's puzzle data, a state shown
        EXPECT_EQ(m.r32(m.state(22)), data);
        EXPECT_EQ(m.r32(m.state(26)), data + 180);
        EXPECT_EQ(m.r32(m.state(30)), data + 280);
        EXPECT_LE(m.s16(m.state(2)), 8);
        EXPECT_GE(m.s16(m.state(2)), 0);
        break;
    case 3:  // the dark stage: the bands' edges where the disc's band starts put them
        EXPECT_EQ(m.s16(m.state(0)), int16_t(r));
        EXPECT_EQ(m.s16(m.state(2)), int16_t(gp::START_FLOOR));
        EXPECT_EQ(m.r32(m.state(4)), data);
        for (uint32_t b = 0, at = data; b < 5; at += 4 * (gp::BAND_STARTS[b + 1] - gp::BAND_STARTS[b]), b++)
            EXPECT_EQ(m.r32(m.state(8 + 4 * b)), at) << "band " << b;
        break;
    case 4:  // the timed windows: the first one open, the first object's state word set
        EXPECT_EQ(m.s16(m.state(0)), 1);
        EXPECT_GT(m.s16(m.state(2)), 0);
        EXPECT_EQ(m.r16(m.eegg_record(0) + 38), 1u);
        break;
    case 5: {  // the blockers: this row's count on doors, kind 3 in their cells
        uint32_t out = 0;
        for (uint32_t i = 0; i < gp::blockers(r); i++) {
            const uint32_t cell = m.r32(m.state(4 * i));
            if (!cell) continue;
            out++;
            EXPECT_EQ(m.r16(cell) & 0xf000, 0x3000u) << "blocked cell " << hex(cell);
            // The blocker's block of the door picture, in the drawing buffer at the door.
            const uint32_t floor = m.r16(m.state(20 + 2 * i)), column = m.r16(m.state(30 + 2 * i));
            ASSERT_TRUE(floor < 5 && column < 7) << floor << ", " << column;
            const uint32_t centre = m.r32(m.ctx + 132) + 384 * (wg::FLOOR_Y[floor] - 16) + wg::COLUMN_X[column] + 16;
            EXPECT_EQ(m.ram.at(centre), gp::door_block_colour(170, 0)) << "blocked cell " << hex(cell);
        }
        EXPECT_EQ(out, gp::blockers(r));
        EXPECT_EQ(m.r16(m.cell(3, 3)), r % 2 ? 0u : 0x4000u) << "the special door";
        EXPECT_EQ(m.r32(m.ctx + 2076), r % 2 ? 0u : m.cell(3, 3));
        break;
    }
    case 6:  // no puzzle
        for (uint32_t i = 0; i < 64; i += 4) EXPECT_EQ(m.r32(m.state(i)), 0u) << "+" << i;
        break;
    case 7: {  // the door windows: every pick the door object's cell, the first window's door
        const uint32_t door = m.cell(gp::START_FLOOR, gp::BIT3_DOOR_COLUMN);
        for (uint32_t k = 0; k < 3; k++) EXPECT_EQ(m.r32(m.state(4 + 4 * k)), door) << "pick " << k;
        EXPECT_EQ(m.s16(m.state(0)), 1);
        EXPECT_GT(m.s16(m.state(2)), 0);
        EXPECT_EQ(m.r32(m.ctx + 2076), door);
        break;
    }
    case 8: {  // the timed releases: the row's share of the objects kept, a trigger drawn
        const uint32_t kept = std::min<uint32_t>({gp::RELEASE_OBJECTS, r + 1, 5});
        EXPECT_EQ(m.r16(m.state(0)), kept);
        for (uint32_t i = 0; i < kept; i++) EXPECT_EQ(m.r32(m.state(4 + 4 * i)), m.eegg_record(1 + i)) << "slot " << i;
        EXPECT_LE(m.s16(m.state(2)), 180);
        EXPECT_GE(m.s16(m.state(2)), 165 - 35);
        break;
    }
    }
}

class StageRun : public testing::TestWithParam<stage_case> {};

TEST_P(StageRun, OpensLoadsEveryLevelAndRunsItsPuzzle) {
    const stage_run run(GetParam());
    const stage_case& c = run.c;
    const std::string log = run.g.log();
    ran_to_the_cap(log, run.status, run.p.fields);
    // Each stage's three files open and their maps load.
    for (uint16_t s : {c.start_stage, c.stage}) {
        for (const char* f : {"/cd/m%d.rt", "/cd/p%d.rt", "/cd/d%d.rtf"}) {
            const std::string opened = "I$Open '" + named(f, s) + "' mode 1 -> ";
            const size_t at = log.find(opened);
            ASSERT_NE(at, std::string::npos) << opened;
            EXPECT_NE(log.at(at + opened.size()), '-') << opened;
        }
        for (const char* f : {"m%d_musics.map", "p%d_pictrs.map", "d%d_stgdata.map"})
            EXPECT_NE(log.find("loaded module '" + named(f, s) + "'"), std::string::npos) << named(f, s);
    }
    // The loads in their order: open_level and load_w_anim for a new stage, load_all for a
    // level step; each with the level's data, stage picture and background.
    std::vector<std::string> want, got;
    for (const load& l : run.p.loads) {
        const uint32_t S = l.level;
        if (l.animated) want.push_back("open_level(" + std::to_string(l.stage) + ")");
        want.push_back(l.animated ? "load_w_anim" : "load_all");
        want.push_back("cd_dat(" + std::to_string(4 * S) + ")");
        want.push_back("cd_clut(" + std::to_string(8 * S + 1) + ")");
        want.push_back("cd_av_v(" + std::to_string(8 * S + 3) + ")");
    }
    std::vector<std::string> puzzles;
    uint32_t passes = 0;
    for (const wg::traced& t : wg::traced_calls(log)) {
        if (t.name == "open_level") {
            // A step into the next stage opens it, and load_stage opens it again.
            if (got.empty() || got.back() != "open_level(" + std::to_string(t.d0) + ")")
                got.push_back("open_level(" + std::to_string(t.d0) + ")");
        } else if (t.name == "load_w_anim" || t.name == "load_all" || t.name == "load_min") {
            got.push_back(t.name);
        } else if ((t.name == "cd_clut" || t.name == "cd_av_v") && t.d0 == 1) {
            got.push_back(t.name + "(" + std::to_string(t.d1) + ")");
        } else if (t.name == "cd_dat") {
            got.push_back(t.name + "(" + std::to_string(t.d1) + ")");
        } else if (t.name.rfind("puzzle_", 0) == 0) {
            if (t.d1 == 1) passes++;
            else puzzles.push_back(t.name + "(" + std::to_string(t.d1) + ")");
        }
    }
    EXPECT_EQ(got, want);
    // The stage's own puzzle: set up at the start of play, then once a frame pass.
    const char* variant[9] = {"", "", "puzzle_2", "puzzle_3", "puzzle_4", "puzzle_5", "", "puzzle_7", "puzzle_8"};
    if (*variant[c.stage]) {
        EXPECT_EQ(puzzles, std::vector<std::string>{std::string(variant[c.stage]) + "(0)"});
        EXPECT_GT(passes, uint32_t(PLAY_FIELDS / 6 - 10));
    } else {
        EXPECT_EQ(puzzles, std::vector<std::string>{});
        EXPECT_EQ(passes, 0u);
    }
    // The last title shows the stage picture.
    EXPECT_EQ(wg::not_title_pixels(run.frame(run.p.play - TITLE_FRAME)), 0);
    const ram_view m = run.ram();
    ASSERT_NE(m.ctx, 0u) << "no guest memory at the last field";
    const uint32_t rec = m.ctx + 1958;
    EXPECT_EQ(m.r16(rec), c.stage);
    EXPECT_EQ(m.r16(rec + 2), run.p.loads.back().level);
    EXPECT_EQ(m.s16(m.ctx + 1338), 0) << "the stage still in play";
    puzzle_ran(m, c.stage, m.r16(rec + 2));
}

INSTANTIATE_TEST_SUITE_P(Stages, StageRun, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<stage_case>& i) { return std::to_string(i.param.stage); });

// A solved puzzle's follow-up as the disc's switch selects it: on stage 5 the door sequence
// (the player, on the start floor beside the special door, enters it with button 2), on stage
// 7 the stand sequence (the player walks to the door of the door-window object and pushes up
// into it while the first window is open). Either plays the in-stage animation and restores
// the stage from its own items; the puzzle is off after it, and play goes on.
struct follow_up_case {
    uint16_t stage;
    const char* variant;
    const char* enter;  // the key that takes the player into the door
    bool door;          // the door sequence (the puzzle's end before the animation)
};
const follow_up_case FOLLOW_UPS[] = {{5, "puzzle_5", "2", true}, {7, "puzzle_7", "U", false}};

class StageFollowUp : public testing::TestWithParam<follow_up_case> {};

TEST_P(StageFollowUp, PlaysTheAnimationRestoresTheStageAndPlayGoesOn) {
    const follow_up_case& c = GetParam();
    const long shift = FIRST_TITLE - wg::TITLE_FIELD, fields = FIRST_TITLE + 1100;
    const std::string script = wg::window(FIRST_TITLE, "1", wg::START_FIELDS) + "," +
                               wg::window(wg::COME_OUT_FIELD + shift, "D", wg::COME_OUT_FIELDS) + "," +
                               wg::window(wg::WALK_FIELD + shift, "R", wg::WALK_FIELDS) + "," +
                               wg::window(wg::DOOR_FIELD + shift, c.enter, wg::DOOR_FIELDS);
    wg::run_folder g(fs::path(BZ_BINARY_DIR) / "whole_game", "stage_follow_up_" + std::to_string(c.stage),
                     BZ_BINARY_DIR, c.door ? "brimblezorbo-hd" : "brimblezorbo",
                     wg::opening_block_for(opening_block(), {c.stage, 0, 3, 8, 14}));
    const int status =
        g.run(std::string(wg::BASE_OPTIONS) + "--frames " + std::to_string(fields) + " --ramdump " +
              std::to_string(fields - 1) + " --script " + script + " " +
              wg::trace_option({c.variant, "in_stage_anim", "cd_mul_bkg", "cd_clut", "cd_anim", "cd_av_v", "cd_smap",
                                "power_check", "bz_error"}));
    const std::string log = g.log();
    ran_to_the_cap(log, status, fields);
    // From the start of play: the puzzle set up, then the follow-up; the stage's frame
    // passes after it, with the puzzle off.
    std::vector<std::string> calls;
    uint32_t passes_after = 0, puzzle_after = 0;
    bool playing = false;
    for (const wg::traced& t : wg::traced_calls(log)) {
        if (t.name == "cd_smap" && t.d1 == 5) playing = true;
        if (!playing) continue;
        const bool after = std::find(calls.begin(), calls.end(), "in_stage_anim(1)") != calls.end();
        if (t.name == "power_check") {
            passes_after += after;
            continue;
        }
        if (t.name == c.variant && t.d1 == 1) {
            puzzle_after += after;
            continue;
        }
        const std::string args = t.name == "in_stage_anim" ? std::to_string(t.d0 & 0xff)
                                 : t.name == c.variant     ? std::to_string(t.d1)
                                                           : std::to_string(t.d0) + "," + std::to_string(t.d1);
        calls.push_back(t.name + "(" + args + ")");
    }
    const std::string end = std::string(c.variant) + "(2)";
    std::vector<std::string> want = {"cd_smap(0,5)", std::string(c.variant) + "(0)"};
    if (c.door) want.push_back(end);
    for (const char* k : {"in_stage_anim(1)", "cd_mul_bkg(0,11)", "cd_clut(0,14)", "cd_anim(0,14)", "cd_av_v(1,3)",
                          "cd_smap(0,5)"})
        want.push_back(k);
    if (!c.door) want.push_back(end);
    EXPECT_EQ(calls, want);
    EXPECT_EQ(puzzle_after, 0u);
    EXPECT_GT(passes_after, 50u);
    const ram_view m = stage_ram_at(g, fields - 1);
    ASSERT_NE(m.ctx, 0u) << "no guest memory at the last field";
    const uint32_t rec = m.ctx + 1958, player = m.r32(m.ctx + 592);
    EXPECT_EQ(m.r16(rec + 12), 1u) << "the puzzle off";
    EXPECT_EQ(m.r16(m.ctx + 2074), 0u) << "the solve handled";
    EXPECT_EQ(m.s16(m.ctx + 1338), 0) << "in play";
    if (c.door) {  // the special door walled up
        EXPECT_EQ(m.r16(m.cell(3, 3)), 0u);
        EXPECT_EQ(m.r32(m.ctx + 2076), 0u);
    } else {  // the player left standing
        EXPECT_EQ(m.r16(player + 282), 0u);
        EXPECT_EQ(m.r16(player + 286), 14u);
    }
}

INSTANTIATE_TEST_SUITE_P(Stages, StageFollowUp, testing::ValuesIn(FOLLOW_UPS),
                         [](const testing::TestParamInfo<follow_up_case>& i) { return std::to_string(i.param.stage); });

// A won level of the second stage: its doors closed as on the first stage, the tally, and
// play on the next level starts with the piece of the stage's music that comes next.
TEST(StageWin, NextLevelsPlayStartsWithTheNextPieceOfMusic) {
    const long shift = FIRST_TITLE - wg::TITLE_FIELD, next_play = wg::WIN_FIELDS + shift + 80,
               fields = next_play + PLAY_FIELDS;
    wg::run_folder g(fs::path(BZ_BINARY_DIR) / "whole_game", "stage_win", BZ_BINARY_DIR, "brimblezorbo",
                     wg::opening_block_for(opening_block(), {2, 0, 3, 8, 14}));
    const int status = g.run(std::string(wg::BASE_OPTIONS) + "--frames " + std::to_string(fields) + " --script " +
                             wg::to_the_second_door(shift) + "," + wg::window(next_play, "1", 30) + " " +
                             wg::trace_option({"cd_smap", "after_the_game", "load_stage", "puzzle_2", "bz_error"}));
    const std::string log = g.log();
    ran_to_the_cap(log, status, fields);
    std::vector<std::string> calls;
    uint32_t passes = 0;
    for (const wg::traced& t : wg::traced_calls(log)) {
        if (t.name == "puzzle_2" && t.d1 == 1) {
            passes++;
            continue;
        }
        if (t.name == "puzzle_2" && t.d1 == 0) passes = 0;
        const bool arg = t.name == "cd_smap" || t.name == "puzzle_2";
        calls.push_back(t.name + (arg ? "(" + std::to_string(t.d1) + ")" : ""));
    }
    // The won stage's puzzle ends at the check and again after the game.
    const std::vector<std::string> want = {"cd_smap(5)", "puzzle_2(0)", "puzzle_2(2)", "after_the_game",
                                           "puzzle_2(2)", "load_stage", "cd_smap(6)", "puzzle_2(0)"};
    EXPECT_EQ(calls, want);
    // Play goes on on the next level: frame passes since its start.
    EXPECT_GT(passes, uint32_t(PLAY_FIELDS / 6 - 10));
}

}  // namespace
