// The save stretch of the whole game from the first title: push down with button 2, name
// the first slot and save it, leave the high scores, take the second item of the choice
// screen and skip the credits; then a second run in the same saves folder shows the stored
// name on the slot screen and leaves it by the exit row.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/game_disc.h"
#include "tests/support/whole_game_frames.h"
#include "tests/support/whole_game_runs.h"

namespace {
namespace fs = std::filesystem;
namespace gd = bztest::game_disc;
namespace wg = bztest::whole_game;

const std::vector<uint8_t>& opening_block() {
    static const std::vector<uint8_t> block = wg::read_bytes(WHOLE_GAME_OPENING);
    return block;
}

// exec1, load_w_anim, init_the_game, gh_save, nvram_open_write, exit_bz, bz_error.
const char* const TRACED = "--trace-func 1090d4,1080e8,106ada,1047a4,10f258,103b2a,100f18 ";

// The save stretch's push down at the first title (held from field 1100), and the frame
// of the read-back's slot screen.
constexpr long PUSH_DOWN = 1200, SLOT_SCREEN_FRAME = PUSH_DOWN + 200;
using wg::SAVED_NAME;

std::vector<std::string> names(const std::vector<wg::traced>& calls) {
    std::vector<std::string> v;
    for (const wg::traced& c : calls) v.push_back(c.name);
    return v;
}

// The save stretch's options and the calls it traces.
std::string save_options() {
    return std::string(wg::BASE_OPTIONS) + "--frames 2700 --wav sound.wav " + TRACED + "--script " +
           wg::save_screens(PUSH_DOWN, {true, false, true});
}
const std::vector<std::string> SAVE_CALLS = {"exec1", "load_w_anim", "init_the_game", "gh_save",
                                             "nvram_open_write", "gh_save", "exit_bz"};

// The first slot holds the name and stage 1, level 0 + 1. A score of 0 does not enter the
// table (its lowest entry, 0, is not below it), so nothing else is written.
std::vector<uint8_t> first_slot_saved() {
    std::vector<uint8_t> want(62, 0);
    for (size_t i = 0; i < 3; i++) want[36 + i] = uint8_t(SAVED_NAME[i]);
    want[52] = 0x01, want[53] = 0x01;
    return want;
}

TEST(WholeGameSave, SavesAFirstSlotAndReadsItBack) {
    wg::run_folder g(fs::path(BZ_BINARY_DIR) / "whole_game", "save", BZ_BINARY_DIR, "brimblezorbo-hd",
                     opening_block());
    int status = g.run(save_options());
    EXPECT_EQ(wg::exit_faults(g.log(), status), std::vector<std::string>{});
    std::vector<wg::traced> calls = wg::traced_calls(g.log());
    EXPECT_EQ(names(calls), SAVE_CALLS);
    if (calls.size() == 7) {
        EXPECT_EQ(calls[1].d0 & 0xffff, 0u);
        EXPECT_EQ(calls[1].d1 & 0xffff, 0u);
        EXPECT_EQ(calls[2].d1, 0u);
        EXPECT_EQ(calls[3].d0, 2u);
        EXPECT_EQ(calls[5].d0, 1u);
        EXPECT_EQ(calls[6].d0, 0u);
    }
    const std::vector<uint8_t> want = first_slot_saved();
    const std::vector<uint8_t> saved = wg::read_bytes(g.dir / "saves" / "nvr_bz_save");
    EXPECT_EQ(saved, want);
    // The credits' sound follows the intro in the capture.
    std::vector<int16_t> sound = wg::wav_samples(g.dir / "sound.wav");
    EXPECT_FALSE(sound.empty()) << "the WAV header's sizes do not match its data";
    const long intro = wg::first_wave(sound, gd::INTRO_LEVEL * 1024),
               credits = wg::first_wave(sound, gd::CREDITS_LEVEL * 1024);
    EXPECT_GE(intro, 0);
    EXPECT_GT(credits, intro);

    // The read-back, in the same saves folder.
    wg::run_folder r(fs::path(BZ_BINARY_DIR) / "whole_game", "save", BZ_BINARY_DIR, "brimblezorbo-hd", opening_block(),
                     true);
    status = r.run(std::string(wg::BASE_OPTIONS) + "--frames 2600 --dump 100 " + TRACED + "--script " +
                   wg::save_screens(PUSH_DOWN, {false, false, true}));
    EXPECT_EQ(wg::exit_faults(r.log(), status), std::vector<std::string>{});
    EXPECT_EQ(names(wg::traced_calls(r.log())), (std::vector<std::string>{"exec1", "load_w_anim", "init_the_game",
                                                                           "gh_save", "gh_save", "exit_bz"}));
    static_assert(SLOT_SCREEN_FRAME % 100 == 0 && SLOT_SCREEN_FRAME > PUSH_DOWN + wg::SLOT_SCREEN_SHOWN);
    const std::vector<uint8_t> slots =
        wg::read_bytes(r.dir / "saves" / ("frame_00" + std::to_string(SLOT_SCREEN_FRAME) + ".bmp"));
    ASSERT_EQ(slots.size(), wg::FRAME_BYTES);
    EXPECT_EQ(wg::name_at(slots, 72, 140), SAVED_NAME);
    // Above the texts plane B alone shows the save screen's picture, entered 20 run-length
    // lines down: the stage picture's colour.
    long other = 0;
    for (uint32_t y = 1; y < 120; y++)
        for (uint32_t x = 0; x < 768; x++) other += wg::frame_pixel(slots, x, y) != wg::shown(gd::STAGE_PICTURE_COLOUR);
    EXPECT_EQ(other, 0);
    // Leaving by the exit row writes nothing.
    const std::vector<uint8_t> after = wg::read_bytes(r.dir / "saves" / "nvr_bz_save");
    ASSERT_EQ(after.size(), 62u);
    EXPECT_EQ(std::vector<uint8_t>(after.begin() + 36, after.begin() + 39), std::vector<uint8_t>(want.begin() + 36, want.begin() + 39));
    EXPECT_EQ(std::vector<uint8_t>(after.begin() + 52, after.begin() + 54), std::vector<uint8_t>(want.begin() + 52, want.begin() + 54));
    EXPECT_EQ(after, saved);
}

// A play to the save screens while six other copies start on the same saves folder all
// along, each to its first field: the playing copy's status and output, and the starts.
struct beside_starts {
    int status = -1;
    std::string out;
    int starts = 0;
};
beside_starts play_beside_starts(const wg::run_folder& g) {
    beside_starts r;
    const pid_t playing = g.start(save_options(), {{}, -1, "playing.txt"});
    if (playing <= 0) return r;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    // From the end of the playing copy's own start on.
    while (wg::read_text(g.dir / "playing.txt").find("I$Open '/nvr/csd'") == std::string::npos &&
           std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::string other = std::string(wg::BASE_OPTIONS) + "--frames 1";
    bool played = false;
    int running = 0;
    for (; running < 6; running++) g.start(other, {{}, -1, "other_" + std::to_string(running) + ".txt"});
    while (!played || running > 0) {
        int st = 0;
        const pid_t ended = waitpid(-1, &st, 0);
        if (ended < 0) break;
        if (ended == playing) {
            played = true;
            r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
            continue;
        }
        running--;
        if (played) continue;
        if (std::chrono::steady_clock::now() > give_up) kill(playing, SIGKILL);
        g.start(other, {{}, -1, "other_" + std::to_string(r.starts++ % 6) + ".txt"});
        running++;
    }
    r.out = wg::read_text(g.dir / "playing.txt");
    return r;
}

// Other copies of the program started again and again on the saves folder of one that
// plays to its save screens and saves: each start finds the CSD there, and the playing
// copy, which reads it at start-up and at every save screen, goes as it does alone. The
// starting copies take over the log file, so the playing copy is seen through its output.
// A copy that caught the file cut short went another way in about one play of five;
// fifteen plays make that all but certain to show (the slower sanitizer build runs three).
TEST(WholeGameSave, CopiesStartingMeanwhileLeaveARunningCopysGameAlone) {
    const int plays = std::getenv("BZ_SANITIZED") ? 3 : 15;
    for (int play = 0; play < plays; play++) {
        wg::run_folder g(fs::path(BZ_BINARY_DIR) / "whole_game", "save_beside_starts", BZ_BINARY_DIR,
                         "brimblezorbo-hd", opening_block());
        const beside_starts r = play_beside_starts(g);
        SCOPED_TRACE("play " + std::to_string(play) + ", " + std::to_string(r.starts) + " starts");
        EXPECT_EQ(wg::exit_faults(r.out, r.status), std::vector<std::string>{});
        EXPECT_EQ(names(wg::traced_calls(r.out)), SAVE_CALLS);
        EXPECT_EQ(wg::read_bytes(g.dir / "saves" / "nvr_bz_save"), first_slot_saved());
        // The copies ran to their first field.
        EXPECT_NE(wg::read_text(g.dir / "other_0.txt").find("reached 1 fields"), std::string::npos);
        if (HasFailure()) break;
    }
}

}  // namespace
