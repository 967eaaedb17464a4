// The bonus tally: the set-up screen and statics, the steps counted into the score with a
// sound on every other one, the bonus points, the pauses that sleep again for what tsleep
// left, and the countdown static that the audio snapshot reads.
#include <gtest/gtest.h>

#include <deque>

#include "tests/game/play_screens_fixture.h"

namespace {

using namespace pstest;
using bztest::call_c;
namespace pr = game::pr;

constexpr uint32_t BONUS = 0x100ab6, DISPLAY_BONUS_DATA = 0x100e74;
constexpr uint32_t SOUND_MAP = 0x174000;
constexpr uint32_t COUNTDOWN = 0x1e, STEP = 0x22, TIME_BONUS = 0x26;
const uint32_t BASE = BUFFER_2 + 7680;
// The set-up's clear runs 20 lines past the buffer when the base lies 20 lines in.
constexpr uint32_t SPAN = 7680 + 13824 + 93696;
constexpr uint32_t at(uint32_t x, uint32_t y) { return y * LINE + x; }

struct text_at {
    uint32_t address;
    const char* text;
};
// The strings are planted at the addresses the routine reads, and use codes the font covers. The
// two labels differ, so a picture shows which player was chosen.
const text_at TEXTS[] = {{0x100ee6, "ZO"}, {0x100eec, "QU"}, {0x100ef2, "BONUS"}, {0x100f02, "X"},
                         {0x100f04, "NONE"}, {0x100f08, "ZERO"}, {0x100f0f, "EXTRA"}};

// What successive tsleep calls report as time left, front first. It is shared by the whole file,
// so tally_machine empties it before a test fills it.
std::deque<uint32_t>& sleep_left() {
    static std::deque<uint32_t> q;
    return q;
}

// Builds the whole starting state for one player. Tests that want other statics, another buffer
// fill or another answer must set them after this call, because it writes over the buffer and the
// tsleep answer.
void tally_machine(uint16_t stage, uint32_t countdown, uint16_t player = 0) {
    write_font();
    write_context();
    for (const text_at& t : TEXTS) bztest::poke_string(t.address, t.text);
    guest_ww(CONTEXT + gc::current_player, player);
    uint32_t r = CONTEXT + gc::player_records + 28u * player;
    guest_ww(r + pr::stage, stage);
    // The score is the long 4 bytes before the address used for the record's other fields. It
    // starts at 1000, so that a gain is told apart from an overwritten value.
    guest_wl(r - 4, 1000);
    guest_wl(CONTEXT + gc::time_left, countdown);
    guest_wl(CONTEXT + gc::sound_map, SOUND_MAP);
    guest_ww(SOUND_MAP, 0x0042);
    // A non-zero fill behind the first word lets the test see which descriptor bytes the tally
    // clears and which it leaves.
    for (uint32_t i = 2; i < 40; i++) guest_wb(SOUND_MAP + i, 0x99);
    for (uint32_t i = 0; i < SPAN; i++) guest_wb(BUFFER_2 + i, 0x33);
    stand_in({sl::dc_wrli, sl::scoring, sl::scoring_big_clock_0, sl::sm_out, sl::sd_loop});
    sleep_left().clear();
    // With an empty queue the answer is 0, nothing left, so a pause is a single sleep unless a
    // test queues something else.
    w().answers[sl::tsleep] = [](const lib_call&) {
        uint32_t left = 0;
        if (!sleep_left().empty()) left = sleep_left().front(), sleep_left().pop_front();
        return answer{left};
    };
}
uint32_t score(uint16_t player = 0) { return guest_rl(CONTEXT + gc::player_records + 28u * player - 4); }

// The sounds (S) and panel calls (P) in order.
std::string steps() {
    // Builds a compact trace of the tally: "SPP" is a sound, its panel call, and the panel call of
    // a silent step.
    std::string s;
    for (const lib_call& c : w().calls) {
        if (c.pc == sl::sm_out) s += 'S';
        if (c.pc == sl::scoring) s += 'P';
    }
    return s;
}

// What the set-up draws into the drawing base: lines 36 on cleared, the player's label,
// the heading, the points per step and the two numbers.
picture setup_picture(uint16_t player, uint32_t step, uint32_t countdown, uint32_t bonus) {
    picture p(0x33, SPAN);
    for (uint32_t i = 0; i < 93696; i++) p.px[7680 + 13824 + i] = 0;
    p.text(7680 + (player ? at(152, 70) : at(148, 70)), player ? "QU" : "ZO", true);
    p.text(7680 + at(50, 95), "BONUS", true);
    p.text(7680 + at(116, 135), "X", true);
    p.text(7680 + at(138, 135), digits(int32_t(step), 3) + " o", true);
    p.text(7680 + at(232, 135), digits(int32_t(bonus), 6), true);
    p.text(7680 + at(52, 135), digits(int32_t(countdown), 3), true);
    return p;
}

TEST(play_tally, the_setup_draws_the_screen_and_loads_the_statics) {
    for (uint16_t player : {0, 1}) {
        SCOPED_TRACE(player);
        gametest::both_ways([&] { tally_machine(3, 7, player); }, [&](std::vector<uint64_t>& seen) {
            // The second argument selects the mode as a 16-bit word: 0xffff asks for the set-up.
            // The tests below pass 0 for no work and a positive value for the count.
            call_c(BONUS, {CONTEXT, 0xffff, 0, 100});
            EXPECT_EQ(guest_rl(st(COUNTDOWN)), 7u);
            // The step is 10 points times the stage, 10 * 3 = 30, and the time bonus is 7 * 30 =
            // 210.
            EXPECT_EQ(guest_rl(st(STEP)), 30u);
            EXPECT_EQ(guest_rl(st(TIME_BONUS)), 210u);
            EXPECT_EQ(first_difference(setup_picture(player, 30, 7, 210), picture::of_guest(BUFFER_2, SPAN)), "");
            auto li = calls_at(sl::dc_wrli);
            ASSERT_EQ(li.size(), 1u);
            EXPECT_EQ(li[0].d1, 13u);
            EXPECT_EQ(std::vector<uint32_t>(li[0].s, li[0].s + 3), (std::vector<uint32_t>{2, 7, 0x40000000 | (BUFFER_2 & 0xffffff)}));
            auto clock = calls_at(sl::scoring_big_clock_0);
            ASSERT_EQ(clock.size(), 1u);
            // 51864 is 135 * 384 + 24, so the clock is drawn at column 24 of the row that holds
            // the numbers.
            EXPECT_EQ(clock[0].d0, BASE + 51864);
            EXPECT_TRUE(calls_at(sl::tsleep).empty());  // a pace of 0: no pause
            EXPECT_EQ(score(player), 1000u);
            gametest::expect_kept(0x0003);
            seen.push_back(guest_rl(st(COUNTDOWN)));
        });
    }
}

// One run of the tally. The expected gain is countdown * 10 * stage, plus v * stage * 200 when v
// is above 1: 4 * 20 = 80 and 100 * 2 * 200 = 40000 in the second case. The trace starts with a
// sound, so 7 steps give sounds on steps 1, 3, 5 and 7. The bonus points add one more "SP".
struct tally_case {
    const char* what;
    uint16_t stage;
    uint32_t countdown;
    int16_t v;
    uint32_t added;      // to the score
    std::string steps;   // sounds and panel calls
    // When bonus points are paid, the static ends up holding their total; otherwise it keeps the
    // points per step.
    uint32_t last_step;  // tally_step at the end
};

TEST(play_tally, the_tally_counts_the_time_into_the_score) {
    const tally_case cases[] = {
        {"7 at stage 3, time bonus only", 3, 7, 1, 210, "SPPSPPSPPSP", 30},
        {"v = 100 at stage 2: 40000 bonus points", 2, 4, 100, 80 + 40000, "SPPSPPSP", 40000},
        {"one step", 5, 1, 25, 50 + 25000, "SPSP", 25000},
        {"nothing left to count", 4, 0, 50, 0, "", 40},
    };
    for (const tally_case& c : cases) {
        SCOPED_TRACE(c.what);
        long yields = gametest::both_ways(
            [&] {
                // The count is a separate call from the set-up, so the statics that the set-up
                // would have loaded are written by hand. The buffer goes to 0 afterwards, because
                // tally_machine has filled it with 0x33.
                tally_machine(c.stage, c.countdown);
                guest_wl(st(COUNTDOWN), c.countdown);
                guest_wl(st(STEP), 10u * c.stage);
                guest_wl(st(TIME_BONUS), c.countdown * 10u * c.stage);
                for (uint32_t i = 0; i < SPAN; i++) guest_wb(BUFFER_2 + i, 0);
            },
            [&](std::vector<uint64_t>& seen) {
                bool countdown_seen = true;
                // This replaces the plain answer from stand_in and captures locals by reference,
                // so the tally has to run inside this same body.
                w().answers[sl::scoring] = [&](const lib_call&) {
                    // The audio snapshot reads the countdown: not 0 until the last step.
                    if (guest_rl(st(COUNTDOWN)) == 0 && calls_at(sl::scoring).size() < c.countdown) countdown_seen = false;
                    return answer{0};
                };
                // v goes in twice, as the 16-bit mode and as the full fourth argument. A v of 1
                // still counts the time but pays no bonus points.
                call_c(BONUS, {CONTEXT, uint32_t(uint16_t(c.v)), 20, uint32_t(c.v)});
                EXPECT_TRUE(countdown_seen);
                EXPECT_EQ(score() - 1000, c.added);
                EXPECT_EQ(steps(), c.steps);
                EXPECT_EQ(guest_rl(st(COUNTDOWN)), 0u);
                EXPECT_EQ(guest_rl(st(TIME_BONUS)), 0u);
                EXPECT_EQ(guest_rl(st(STEP)), c.last_step);
                // The descriptor's words +2 to +8 and +28 and its long +32 cleared, the rest kept.
                for (uint32_t o = 2; o < 40; o++) {
                    bool cleared = o < 10 || o == 28 || o == 29 || (o >= 32 && o < 36);
                    EXPECT_EQ(guest_rb(SOUND_MAP + o), cleared ? 0u : 0x99u) << o;
                }
                for (const lib_call& s : calls_at(sl::sm_out)) {
                    EXPECT_EQ(s.d0, 6u);
                    EXPECT_EQ(s.d1 & 0xffff, 0x42u);
                    EXPECT_EQ(s.s[0], CONTEXT + gc::sound_status);
                }
                for (const lib_call& p : calls_at(sl::scoring))
                    EXPECT_EQ(std::vector<uint32_t>({p.d0, p.d1, p.s[0]}), (std::vector<uint32_t>{0, 0, 1}));
                // The pauses: 5 ticks a step, then 60, and 120 twice around the bonus points.
                std::vector<uint32_t> sleeps;
                for (const lib_call& s : calls_at(sl::tsleep)) sleeps.push_back(s.d0);
                // With the sleep queue empty a pause makes one call. For countdown 4 and v = 100
                // the list is 5, 5, 5, 5, 60, 120, 120.
                std::vector<uint32_t> want(c.countdown, 5);
                if (c.countdown) {
                    want.push_back(60);
                    if (c.v > 1) want.push_back(120), want.push_back(120);
                }
                EXPECT_EQ(sleeps, want);
                if (c.countdown) {
                    auto loops = calls_at(sl::sd_loop);
                    ASSERT_EQ(loops.size(), 1u);
                    EXPECT_EQ(std::vector<uint32_t>(loops[0].s, loops[0].s + 3), (std::vector<uint32_t>{0, 1, 0xffffffff}));
                    // The last numbers: the zero strings, the bonus row; the clock row erased.
                    picture want_picture(0, SPAN);
                    want_picture.text(7680 + at(52, 135), "NONE", true);
                    want_picture.text(7680 + at(232, 135), "ZERO", true);
                    if (c.v > 1) {
                        want_picture.text(7680 + at(28, 155), "EXTRA", true);
                        want_picture.text(7680 + at(228, 155), digits(int32_t(c.last_step), 6), true);
                    }
                    for (uint32_t i = 0; i < 6144; i++) want_picture.px[7680 + 51864 + i] = 0;
                    EXPECT_EQ(first_difference(want_picture, picture::of_guest(BUFFER_2, SPAN)), "");
                } else {
                    EXPECT_TRUE(calls_at(sl::sd_loop).empty());
                }
                seen.push_back(score());
            });
        if (c.countdown) {
            EXPECT_GT(yields, 0);
        }
    }
}

// Queued answers are used up across pauses. The 5-tick pause sleeps 5, then 3, then 1 until told
// 0; the 60-tick pause sleeps 60, then 40. The dispatcher runs again before each repeated sleep,
// not just once per pause.
TEST(play_tally, a_pause_sleeps_again_for_what_was_left) {
    gametest::both_ways(
        [&] {
            tally_machine(1, 1);
            guest_wl(st(COUNTDOWN), 1);
            guest_wl(st(STEP), 10);
            guest_wl(st(TIME_BONUS), 10);
            sleep_left() = {3, 1, 0, 40, 0};
        },
        [&](std::vector<uint64_t>& seen) {
            // With v = 1 there are no 120-tick pauses, so the five queued answers match the five
            // sleeps exactly.
            call_c(BONUS, {CONTEXT, 1, 20, 1});
            std::string order;
            for (const lib_call& c : w().calls) {
                if (c.pc == sl::tsleep) order += "sleep(" + std::to_string(c.d0) + ") ";
                if (c.pc == sl::ds_dispatch_execute) order += "run(" + std::to_string(c.d0) + ") ";
            }
            EXPECT_EQ(order, "run(2) sleep(5) run(2) sleep(3) run(2) sleep(1) run(2) sleep(60) run(2) sleep(40) ");
            seen.push_back(order.size());
        });
}

TEST(play_tally, mode_0_does_nothing) {
    gametest::both_ways([&] { tally_machine(3, 7); }, [&](std::vector<uint64_t>& seen) {
        // The high half of the mode is non-zero on purpose: the low word alone decides, so this
        // counts as mode 0.
        call_c(BONUS, {CONTEXT, 0x12340000, 20, 100});
        EXPECT_TRUE(w().calls.empty());
        EXPECT_EQ(guest_rl(st(COUNTDOWN)), 0u);
        seen.push_back(w().calls.size());
    });
}

// A countdown of 0 must still touch the screen: its three spaces clear the cells over the 0x33
// fill. 999 and 123456 fill their fields to the last digit.
TEST(play_tally, the_numbers_go_to_their_cells) {
    for (uint32_t countdown : {0u, 7u, 999u}) {
        SCOPED_TRACE(countdown);
        gametest::both_ways([&] { tally_machine(3, 7); }, [&](std::vector<uint64_t>& seen) {
            call_c(DISPLAY_BONUS_DATA, {CONTEXT, countdown, 123456});
            picture want(0x33, SPAN);
            want.text(7680 + at(232, 135), digits(123456, 6), true);
            want.text(7680 + at(52, 135), digits(int32_t(countdown), 3), true);
            EXPECT_EQ(first_difference(want, picture::of_guest(BUFFER_2, SPAN)), "");
            gametest::expect_kept(0x0003);
            seen.push_back(countdown);
        });
    }
}

}  // namespace
