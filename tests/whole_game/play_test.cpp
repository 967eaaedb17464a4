// The play stretches of the whole game on the synthetic disc, from the first title into the
// first stage: the ride into it, a door closed with button 2, and then either the level
// lost by the clock or won by closing both open doors, each back to the title. The frames
// that matter are derived from the disc's pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/game_disc.h"
#include "tests/support/game_disc_parts.h"
#include "tests/support/game_disc_play.h"
#include "tests/support/whole_game_frames.h"
#include "tests/support/whole_game_runs.h"

namespace {
namespace fs = std::filesystem;
namespace gd = bztest::game_disc;
namespace gp = bztest::game_disc::parts;
namespace wg = bztest::whole_game;

// The scripts and the fields of their frames.
using wg::DOOR_FRAME;
using wg::DUMP_EVERY;
using wg::LOSS_FIELDS;
using wg::RIDE_FRAME;
using wg::to_the_first_door;
using wg::to_the_second_door;
using wg::WIN_FIELDS;

const std::vector<uint8_t>& opening_block() {
    static const std::vector<uint8_t> block = wg::read_bytes(WHOLE_GAME_OPENING);
    return block;
}

// ---- Frames from the disc's pictures ----

using wg::COLUMN_X;
using wg::marker_x;
using wg::not_title_pixels;
using wg::play_picture;
using wg::wrong_pixels;

// ---- The runs, their traces and sound ----

std::string trace_option() {
    return wg::trace_option({"cd_smap", "playAFX", "after_the_game", "load_stage", "bonus", "init_the_game", "bz_error"});
}

using wg::first_wave;

struct stretch_run {
    wg::run_folder g;
    int status;
    stretch_run(const std::string& name, const char* exe, const std::string& script, long fields)
        : g(fs::path(BZ_BINARY_DIR) / "whole_game", name + "_" + exe, BZ_BINARY_DIR, exe, opening_block()) {
        status = g.run(std::string(wg::BASE_OPTIONS) + "--frames " + std::to_string(fields) + " --dump " +
                       std::to_string(DUMP_EVERY) + " --ramdump " + std::to_string(DOOR_FRAME) +
                       " --wav sound.wav --script " + script + " " + trace_option());
    }
    std::vector<uint8_t> frame(long field) const { return g.frame(field); }
    // The traced calls with their argument: the mode of load_stage, the effect of playAFX,
    // the selector of bonus, resume of init_the_game. The dying's and the winning's own
    // sounds and the bonus calls that do nothing are left out.
    std::vector<std::string> calls() const {
        std::vector<std::string> v;
        for (const wg::traced& c : wg::traced_calls(g.log())) {
            if ((c.name == "playAFX" && c.d0 != 1) || (c.name == "bonus" && c.d1 == 0)) continue;
            std::string arg = c.name == "init_the_game"                         ? std::to_string(c.d1 & 0xffff)
                              : c.name == "bonus"                             ? std::to_string(int16_t(c.d1))
                              : c.name == "playAFX" || c.name == "load_stage" ? std::to_string(c.d0 & 0xffff)
                                                                              : "";
            v.push_back(c.name + "(" + arg + ")");
        }
        return v;
    }
    // The sound in its order: the intro, the stage's music (its wave on every other sound
    // unit, so half its height), then the loss or the win music, and never the other one.
    void heard_in_order(bool won) const {
        std::vector<int16_t> s = wg::wav_samples(g.dir / "sound.wav");
        EXPECT_FALSE(s.empty()) << "the WAV header's sizes do not match its data";
        const long intro = first_wave(s, gd::INTRO_LEVEL * 1024), music = first_wave(s, gd::MUSIC_LEVEL * 512),
                   loss = first_wave(s, gd::LOSS_LEVEL * 1024), win = first_wave(s, gd::WIN_LEVEL * 1024);
        EXPECT_GE(intro, 0);
        EXPECT_GT(music, intro);
        EXPECT_GT(won ? win : loss, music);
        EXPECT_EQ(won ? loss : win, -1);
    }
};

// What both stretches check: the program ran to its field cap without a fault.
void ran_clean(const stretch_run& r, long fields) {
    EXPECT_EQ(wg::cap_faults(r.g.log(), r.status, fields), std::vector<std::string>{});
}
// A script run by both programs side by side: the HD program's run is the one checked, and
// the standard program must give the same status, calls, sound and frames.
struct both_programs {
    std::future<std::unique_ptr<stretch_run>> standard;
    stretch_run hd;
    both_programs(const std::string& name, const std::string& script, long fields)
        : standard(std::async(std::launch::async,
                              [=] { return std::make_unique<stretch_run>(name, "brimblezorbo", script, fields); })),
          hd(name, "brimblezorbo-hd", script, fields) {}
    void agree(const std::vector<long>& frames) {
        std::unique_ptr<stretch_run> sd = standard.get();
        EXPECT_EQ(sd->status, hd.status);
        EXPECT_EQ(sd->calls(), hd.calls());
        EXPECT_EQ(wg::read_bytes(sd->g.dir / "sound.wav"), wg::read_bytes(hd.g.dir / "sound.wav"));
        for (long f : frames) EXPECT_EQ(sd->frame(f), hd.frame(f)) << "frame " << f;
    }
};

// The loss: the calls in their order, the frames of the ride, the door and the title again,
// the sound's order.
TEST(PlayStretch, LevelLostByTheClockLeadsBackToTheTitle) {
    const std::string script = to_the_first_door();
    both_programs both("play_loss", script, LOSS_FIELDS);
    const stretch_run& hd = both.hd;
    ran_clean(hd, LOSS_FIELDS);
    const std::vector<std::string> want = {"init_the_game(0)", "cd_smap()",     "playAFX(1)",
                                           "after_the_game()", "load_stage(0)", "init_the_game(0)"};
    EXPECT_EQ(hd.calls(), want);
    // After the ride and the way out of the elevator: the marker stands in the start column.
    play_picture ride;
    ride.stage();
    ride.marker(COLUMN_X[gp::START_COLUMN], gp::START_FLOOR, 24);
    EXPECT_EQ(wrong_pixels(hd.frame(RIDE_FRAME), ride), 0);
    // Button 2 at the bit-3 door: the closed door's block where the open one was.
    std::vector<uint8_t> door = hd.frame(DOOR_FRAME);
    play_picture closed;
    closed.stage({gp::BIT3_DOOR_COLUMN});
    long x = marker_x(door, closed, gp::START_FLOOR);
    ASSERT_GT(x, long(COLUMN_X[gp::BIT3_DOOR_COLUMN]) - 32) << "the player did not reach the door";
    closed.marker(uint32_t(x), gp::START_FLOOR, 0);
    EXPECT_EQ(wrong_pixels(door, closed), 0);
    // And in guest memory: the cell a closed door with its bits 0 and 3 cleared, one door
    // left open, and the door's 50 points.
    const wg::ram_dump ram = wg::ram_at(hd.g, DOOR_FRAME);
    ASSERT_NE(ram.ctx, 0u) << "no guest memory at the door's frame, or no module line in the log";
    const uint32_t ctx = ram.ctx, layout = ram.r32(ctx + 580);
    EXPECT_EQ(ram.r16(layout + 18 + 14 * gp::START_FLOOR + 2 * gp::BIT3_DOOR_COLUMN), 0x1000u);
    EXPECT_EQ(ram.r16(ctx + 1322), 1u);
    EXPECT_EQ(ram.r32(ctx + 1954), 50u);
    EXPECT_EQ(not_title_pixels(hd.frame(LOSS_FIELDS)), 0);
    hd.heard_in_order(false);
    both.agree({RIDE_FRAME, DOOR_FRAME, LOSS_FIELDS});
}

// The win: both open doors closed, the won level's bonus handed to the loader, whose tally
// runs, the win music after the stage's, and the title of the next level.
TEST(PlayStretch, LevelWonByClosingTheDoorsRunsTheTally) {
    const std::string script = to_the_second_door();
    both_programs both("play_win", script, WIN_FIELDS);
    const stretch_run& hd = both.hd;
    ran_clean(hd, WIN_FIELDS);
    // The tally: its screen built, then the bonus counted up, both with load_stage's bonus.
    std::vector<std::string> calls = hd.calls();
    ASSERT_EQ(calls.size(), 9u) << ::testing::PrintToString(calls);
    int bonus = -1;
    EXPECT_EQ(std::sscanf(calls[5].c_str(), "load_stage(%d)", &bonus), 1) << calls[5];
    EXPECT_GE(bonus, 1);
    EXPECT_LE(bonus, 100);
    const std::vector<std::string> want = {"init_the_game(0)", "cd_smap()",
                                           "playAFX(1)",       "playAFX(1)",
                                           "after_the_game()", "load_stage(" + std::to_string(bonus) + ")",
                                           "bonus(-1)",        "bonus(" + std::to_string(bonus) + ")",
                                           "init_the_game(0)"};
    EXPECT_EQ(calls, want);
    EXPECT_EQ(not_title_pixels(hd.frame(WIN_FIELDS)), 0);
    hd.heard_in_order(true);
    both.agree({RIDE_FRAME, DOOR_FRAME, WIN_FIELDS});
}

// ---- The stage-select menu ----

// From the first title button 2 and a push up open the menu; button 1 chooses while the
// menu's sound still plays, and the title of stage 1 comes back.
constexpr long MENU_PUSH = wg::TITLE_FIELD, MENU_FRAME = 1640, MENU_CHOICE = 1700, MENU_FIELDS = 2200;

// The pixels of a box of the frame (picture coordinates, plane lines from the 21st) that
// differ from the box's first pixel, and whether that pixel differs from the ground's.
struct box_pixels {
    long differing;
    bool stands_out;
};
box_pixels box_in_frame(const std::vector<uint8_t>& bmp, const gp::rectangle& b, uint32_t ground) {
    const uint32_t y0 = b.y - 20 + 1, first = wg::frame_pixel(bmp, 2 * b.x, y0);
    long differing = 0;
    for (uint32_t y = y0; y < y0 + b.h; y++)
        for (uint32_t x = 2 * b.x; x < 2 * (b.x + b.w); x++) differing += wg::frame_pixel(bmp, x, y) != first;
    return {differing, first != ground};
}

TEST(PlayStretch, StageSelectMenuChosenWhileItsSoundPlays) {
    const std::string script = wg::window(MENU_PUSH, "2", 40) + "," + wg::window(MENU_PUSH + 5, "U", 10) + "," +
                               wg::window(MENU_CHOICE, "1", 5);
    both_programs both("menu", script, MENU_FIELDS);
    const stretch_run& hd = both.hd;
    ran_clean(hd, MENU_FIELDS);
    EXPECT_EQ(hd.calls(), std::vector<std::string>{"init_the_game(0)"});
    // The menu's file and map opened after the first stage's files, which the choice opens
    // again; no other stage's.
    const std::string log = hd.g.log();
    const std::string opened = "I$Open '/cd/" + gp::MENU_FILE + "' mode 1 -> ";
    const size_t first = log.find("I$Open '/cd/d1.rtf' mode 1 -> "), menu = log.find(opened),
                 map = log.find("F$Load '" + gp::MENU_MAP + "'"), again = log.find("I$Open '/cd/m1.rt' mode 1", menu);
    ASSERT_NE(menu, std::string::npos) << log;
    EXPECT_NE(log[menu + opened.size()], '-');
    EXPECT_GT(menu, first);
    EXPECT_GT(map, menu);
    EXPECT_NE(again, std::string::npos);
    EXPECT_EQ(log.find("I$Open '/cd/m2.rt'"), std::string::npos);
    // The menu: plane B shows the picture of the highest stage, 1, with its box; plane A
    // the stage entries over it, each in a colour of its own.
    const std::vector<uint8_t> shown = hd.frame(MENU_FRAME);
    ASSERT_EQ(shown.size(), wg::FRAME_BYTES);
    const uint32_t ground = wg::frame_pixel(shown, 4, 200);
    const box_pixels stage = box_in_frame(shown, gp::menu_stage_box(1), ground);
    EXPECT_EQ(stage.differing, 0);
    EXPECT_TRUE(stage.stands_out) << "no box of highest stage 1";
    for (uint32_t n = 2; n <= 8; n++)
        EXPECT_FALSE(box_in_frame(shown, gp::menu_stage_box(n), ground).stands_out) << "a box of highest stage " << n;
    for (uint32_t n = 1; n <= 8; n++) {
        const box_pixels entry = box_in_frame(shown, gp::menu_entry(n), ground);
        EXPECT_EQ(entry.differing, 0) << "entry " << n;
        EXPECT_TRUE(entry.stands_out) << "entry " << n;
    }
    // The menu's sound after the intro, still heard at the choice, gone soon after it; the
    // title back.
    std::vector<int16_t> s = wg::wav_samples(hd.g.dir / "sound.wav");
    const long sound = first_wave(s, gd::MENU_LEVEL * 1024);
    EXPECT_GT(sound, first_wave(s, gd::INTRO_LEVEL * 1024));
    EXPECT_LT(sound, MENU_FRAME);
    long last = -1;
    for (size_t i = 0; 2 * i < s.size(); i++)
        if (std::abs(s[2 * i]) == gd::MENU_LEVEL * 1024) last = long(i * 60 / 44100);
    EXPECT_GT(last, MENU_CHOICE);
    EXPECT_LT(last, MENU_CHOICE + 60);
    EXPECT_EQ(not_title_pixels(hd.frame(MENU_FIELDS)), 0);
    both.agree({MENU_FRAME, MENU_FIELDS});
}

}  // namespace
