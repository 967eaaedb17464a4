// Random play from power-on: both programs with the front end's random input for a few
// seeds, up to a field limit. Every run ends with status 0, at its own exit or at the limit,
// without a fault or an error screen; one that reaches the limit is still paced by the
// display signal in its last stretch. What each seed reaches is read from the log and the
// traced calls, and together the seeds reach the stage-select menu, a stage other than the
// first, the save screens and the credits. A seed plays as a new player or as a returning one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/game_disc_parts.h"
#include "tests/support/whole_game_runs.h"

namespace {
namespace fs = std::filesystem;
namespace gp = bztest::game_disc::parts;
namespace wg = bztest::whole_game;

// The field limit, and the last stretch before it in which the game must still run its
// frame passes or its title loop.
constexpr long FIELDS = 6000, LAST_STRETCH = 600;

// Screens, one bit each.
constexpr unsigned MENU = 1, OTHER_STAGE = 2, SAVE_SCREENS = 4, CREDITS = 8;
// A returning player: its highest stage is the last, so the menu offers every stage and the
// level steps go on into the next. The save screens only list saved games: restoring one does
// not give its stage back, so a player who has been further is its own record.
const wg::first_player RETURNING = {1, 0, 3, 8, 0};
struct seed_case {
    long seed;
    bool returning;
    unsigned reaches;  // screens
};
// What each seed reaches within the limit on the game disc as it stands.
const seed_case SEEDS[] = {
    {18, false, MENU | SAVE_SCREENS | CREDITS},                // at its exit
    {44, false, MENU | SAVE_SCREENS},                          // at the limit, on the title
    {155, true, MENU | OTHER_STAGE | SAVE_SCREENS | CREDITS},  // stages 5 and 3 from the menu, at its exit
};
const long CMAKE_SEEDS[] = {RANDOM_PLAY_SEEDS};

// The routines traced: the screens and stages reached, and the passes that show the game
// paced (a frame pass of the_game calls power_check; the title loop, and the player routine
// in play, centre the pointer with pt_pos).
const std::vector<const char*> TRACED = {"init_the_game", "open_level", "gh_save", "exit_bz", "bz_error",
                                         "power_check", "pt_pos"};

// What a run reached, from its log.
struct reached {
    bool menu = false, save_screens = false, credits = false, at_exit = false, at_limit = false;
    std::set<int> stages;
    long paced = 0;  // passes in the last stretch
    unsigned screens() const {
        const bool other = std::any_of(stages.begin(), stages.end(), [](int s) { return s != 1; });
        return (menu ? MENU : 0u) | (other ? OTHER_STAGE : 0u) | (save_screens ? SAVE_SCREENS : 0u) |
               (credits ? CREDITS : 0u);
    }
    std::string describe() const {
        std::ostringstream o;
        o << "stages";
        for (int s : stages) o << " " << s;
        if (menu) o << ", the menu";
        if (save_screens) o << ", the save screens";
        if (credits) o << ", the credits";
        if (at_exit) o << "; ended at its exit";
        else if (at_limit) o << "; ended at the limit, " << paced << " passes in the last stretch";
        return o.str();
    }
};

// The marker of the last stretch: the RAM dump its first field writes.
constexpr const char* STRETCH_MARK = "RAM written to ";

reached what_was_reached(const std::string& log) {
    reached r;
    r.menu = log.find("I$Open '/cd/" + gp::MENU_FILE + "' mode 1 -> ") != std::string::npos &&
             log.find("I$Open '/cd/" + gp::MENU_FILE + "' mode 1 -> -") == std::string::npos;
    r.at_exit = log.find("F$Exit(0)") != std::string::npos;
    r.at_limit = log.find("reached " + std::to_string(FIELDS) + " fields") != std::string::npos;
    for (const wg::traced& c : wg::traced_calls(log)) {
        if (c.name == "open_level") r.stages.insert(int16_t(c.d0));
        r.save_screens |= c.name == "gh_save";
        r.credits |= c.name == "exit_bz";
    }
    const size_t mark = log.find(STRETCH_MARK);
    if (mark != std::string::npos)
        for (const wg::traced& c : wg::traced_calls(log.substr(mark)))
            r.paced += c.name == "power_check" || c.name == "pt_pos";
    return r;
}

std::vector<uint8_t> opening_block(const seed_case& c) {
    const std::vector<uint8_t> block = wg::read_bytes(WHOLE_GAME_OPENING);
    return c.returning ? wg::opening_block_for(block, RETURNING) : block;
}

struct random_run {
    wg::run_folder g;
    int status;
    std::string log;
    random_run(const seed_case& c, const char* exe)
        : g(fs::path(BZ_BINARY_DIR) / "whole_game", "random_" + std::to_string(c.seed) + "_" + exe, BZ_BINARY_DIR,
            exe, opening_block(c)) {
        status = g.run(std::string(wg::BASE_OPTIONS) + "--frames " + std::to_string(FIELDS) + " --fuzz " +
                       std::to_string(c.seed) + " --ramdump " + std::to_string(FIELDS - LAST_STRETCH) + " " +
                       wg::trace_option(TRACED));
        log = g.log();
        for (const auto& e : fs::directory_iterator(g.dir / "saves"))
            if (e.path().filename().string().rfind("ramdump_", 0) == 0) fs::remove(e.path());
    }
};

// The faults of a run's end: a status other than 0, neither its exit nor the limit, a fault
// or an error screen in the log, and at the limit a game no longer paced.
std::vector<std::string> end_faults(const random_run& r, const reached& what) {
    std::vector<std::string> faults;
    if (r.status != 0) faults.push_back("status " + std::to_string(r.status));
    if (!what.at_exit && !what.at_limit) faults.push_back("neither its exit nor the limit");
    for (const std::string& f : wg::log_faults(r.log)) faults.push_back(f);
    if (what.at_limit && what.paced == 0) faults.push_back("no frame pass nor title loop in the last stretch");
    return faults;
}

std::string screen_names(unsigned s) {
    std::string out;
    const std::pair<unsigned, const char*> names[] = {{MENU, "the menu"},
                                                      {OTHER_STAGE, "a stage other than 1"},
                                                      {SAVE_SCREENS, "the save screens"},
                                                      {CREDITS, "the credits"}};
    for (const auto& [bit, name] : names)
        if (s & bit) out += (out.empty() ? "" : ", ") + std::string(name);
    return out;
}

class RandomPlay : public ::testing::TestWithParam<seed_case> {};

// One seed, both programs side by side: the same calls, and what the seed is to reach.
TEST_P(RandomPlay, FromPowerOn) {
    const seed_case c = GetParam();
    auto standard = std::async(std::launch::async, [&] { return random_run(c, "brimblezorbo"); });
    const random_run hd(c, "brimblezorbo-hd");
    const random_run sd = standard.get();
    for (const random_run* r : {&hd, &sd}) {
        const reached what = what_was_reached(r->log);
        std::cout << "seed " << c.seed << (c.returning ? ", returning player" : "") << " ("
                  << r->g.program.filename().string() << "): " << what.describe() << "\n";
        EXPECT_EQ(end_faults(*r, what), std::vector<std::string>{}) << r->g.program;
        EXPECT_EQ(what.screens() & c.reaches, c.reaches)
            << r->g.program << " reached " << screen_names(what.screens()) << ", not " << screen_names(c.reaches);
    }
    EXPECT_EQ(sd.status, hd.status);
    const std::vector<wg::traced> a = wg::traced_calls(hd.log), b = wg::traced_calls(sd.log);
    EXPECT_EQ(a.size(), b.size());
    const auto differ = std::mismatch(a.begin(), a.begin() + long(std::min(a.size(), b.size())), b.begin(),
                                      [](const wg::traced& x, const wg::traced& y) {
                                          return x.name == y.name && x.d0 == y.d0 && x.d1 == y.d1;
                                      });
    EXPECT_EQ(differ.first - a.begin(), long(std::min(a.size(), b.size()))) << "the programs' calls part";
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomPlay, ::testing::ValuesIn(SEEDS), [](const ::testing::TestParamInfo<seed_case>& i) {
    return "seed_" + std::to_string(i.param.seed);
});

// The seeds of the test entries are those of the table, and together they reach every screen
// the random play is to show.
TEST(RandomPlaySeeds, TogetherReachTheMenuAnotherStageTheSaveScreensAndTheCredits) {
    std::vector<long> table, entries(std::begin(CMAKE_SEEDS), std::end(CMAKE_SEEDS));
    unsigned all = 0;
    for (const seed_case& c : SEEDS) table.push_back(c.seed), all |= c.reaches;
    std::sort(table.begin(), table.end());
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(table, entries);
    EXPECT_EQ(screen_names(all), screen_names(MENU | OTHER_STAGE | SAVE_SCREENS | CREDITS));
}

}  // namespace
