// The stage clock and coin trade, and the pause, against host models; the library calls
// go to recording stand-ins.
#include <gtest/gtest.h>

#include <vector>

#include "recompiled/game/game_layout.h"
#include "runtime/hooks.h"
#include "tests/game/flow26_fixture.h"

namespace {

using gametest::CONTEXT;
using gametest::STATICS;
using gametest::w;

constexpr uint32_t POWER_CHECK = 0x10fb42, GAME_PAUSE = 0x10f9b8;
constexpr uint32_t DS_DISPATCH = 0x117076, PLAY_AFX = 0x108bf4, DS_CONT = 0x116024, DS_PAUSE = 0x1168f0,
                   SM_OFF = 0x117532, DC_RELEA = 0x11761e, DC_LLNK = 0x117670, DC_WRLI = 0x11767c,
                   DC_WRFI = 0x117688, DC_SSIG = 0x117690, SIGMASK = 0x11a83e;

namespace gc = game::gc;
class Flow26PowerCheck : public flow26::Test {};
class Flow26GamePause : public flow26::Test {};
constexpr uint32_t POWER_TICK = STATICS + game::statics::power_tick;

// ---- power_check

struct clock_state {
    int16_t phase, mode, tick;
    int32_t time;
    int16_t player, coins, lives;
    bool operator==(const clock_state&) const = default;
};

uint32_t record(int16_t player) { return CONTEXT + gc::player_records + gc::player_record_size * uint32_t(int32_t(player)); }

void put(const clock_state& s) {
    guest_ww(CONTEXT + gc::game_phase, uint16_t(s.phase));
    guest_ww(CONTEXT + gc::display_mode, uint16_t(s.mode));
    guest_ww(POWER_TICK, uint16_t(s.tick));
    guest_wl(CONTEXT + gc::time_left, uint32_t(s.time));
    guest_ww(CONTEXT + gc::current_player, uint16_t(s.player));
    guest_ww(record(s.player) + game::pr::coins, uint16_t(s.coins));
    guest_ww(record(s.player) + game::pr::lives, uint16_t(s.lives));
}
clock_state get(int16_t player) {
    return {int16_t(guest_rw(CONTEXT + gc::game_phase)),  int16_t(guest_rw(CONTEXT + gc::display_mode)),
            int16_t(guest_rw(POWER_TICK)),                int32_t(guest_rl(CONTEXT + gc::time_left)),
            int16_t(guest_rw(CONTEXT + gc::current_player)), int16_t(guest_rw(record(player) + game::pr::coins)),
            int16_t(guest_rw(record(player) + game::pr::lives))};
}
// The clock as described; returns whether an extra-life sound is queued.
bool model(clock_state& s) {
    if (s.phase != 0 && s.phase != 3) return false;
    s.tick = int16_t(s.tick + 1);
    if (s.tick == (s.mode ? 5 : 6)) {
        s.tick = 0;
        s.time = s.time >= 1 ? s.time - 1 : 0;
    }
    if (s.coins < 30) return false;
    s.coins = int16_t(s.coins - 30);
    s.lives = int16_t(s.lives + 1);
    if (s.lives > 99) s.lives = 99;
    return true;
}

TEST_F(Flow26PowerCheck, CallsAgainstTheModel) {
    // phase, mode, tick, time, player, coins, lives
    const std::vector<clock_state> cases = {
        {0, 0, 0, 10, 0, 0, 3},      // the sixth call steps the clock
        {0, 1, 0, 10, 1, 0, 3},      // the fifth in the other mode; the second player's record
        {3, 0, 4, 1, 0, 0, 3},       // top exit open: 1 runs out to 0
        {0, 0, 5, 0, 0, 0, 3},       // 0 stays 0
        {0, 0, 5, -7, 0, 0, 3},      // below 0 becomes 0
        {0, 0, 0, 100, 0, 65, 3},    // 65 coins: 35, then 5
        {0, 0, 0, 100, 1, 30, 99},   // 99 lives: the coins go, the lives stay, the sound still comes
        {1, 0, 5, 10, 0, 90, 3},     // won: nothing changes
        {2, 0, 5, 10, 0, 90, 3},     // lost: nothing changes
        {-1, 0, 5, 10, 0, 90, 3},    // won, music over: nothing changes
        {0, 0, 7, 10, 0, 0, 3},      // a tick already past the divider counts on (wraps only at 65536)
        {0, 0, 0, 10, 0, -40, 3},    // negative coins: no trade
    };
    for (const clock_state& start : cases) {
        SCOPED_TRACE(testing::Message() << "phase " << start.phase << " mode " << start.mode << " tick " << start.tick
                                        << " time " << start.time << " coins " << start.coins);
        std::vector<clock_state> want;
        std::vector<uint32_t> sounds;
        clock_state m = start;
        for (int i = 0; i < 13; i++) {
            if (model(m)) sounds.push_back(uint32_t(i));
            want.push_back(m);
        }
        gametest::both_ways([&] { put(start); },
                            [&](std::vector<uint64_t>& seen) {
                                std::vector<uint32_t> got_sounds;
                                for (int i = 0; i < 13; i++) {
                                    size_t before = w().calls.size();
                                    bztest::call_c(POWER_CHECK, {0xd0d0d0d0, gametest::KEEP[1]});
                                    EXPECT_EQ(get(start.player), want[size_t(i)]) << "call " << i + 1;
                                    EXPECT_EQ(cpu.d[1], gametest::KEEP[1]);
                                    gametest::expect_kept(0x0001);
                                    for (size_t k = before; k < w().calls.size(); k++) {
                                        const auto& c = w().calls[k];
                                        EXPECT_EQ(c.pc, DS_DISPATCH);
                                        EXPECT_EQ(c.d0, PLAY_AFX);
                                        EXPECT_EQ(c.d1, 8u);
                                        got_sounds.push_back(uint32_t(i));
                                    }
                                    seen.push_back(guest_rl(CONTEXT + gc::time_left));
                                }
                                EXPECT_EQ(got_sounds, sounds);
                            });
    }
}

// ---- gamePause

constexpr uint32_t VIDEO = 7, AUDIO = 9, FCT_A = 0x11, FCT_B = 0x12, LCT_A = 0x21;
constexpr uint32_t GLOBALS_REF = 0x1c0000, GLOBALS = 0x1c0100, TICKS = GLOBALS + game::SYS_TICKS;
constexpr uint32_t PLAY_STATUS = STATICS + game::statics::pcb_status, MODE = STATICS + game::statics::ds_mode;

// The paths and ids, the tick count reached through static 0x1a, a playing stream.
void pause_setup(uint16_t state, uint8_t status) {
    guest_wl(CONTEXT + gc::video_path, VIDEO);
    guest_wl(CONTEXT + gc::audio_path, AUDIO);
    guest_wl(CONTEXT + gc::fct_a, FCT_A);
    guest_wl(CONTEXT + gc::fct_b, FCT_B);
    guest_wl(CONTEXT + gc::lct_a, LCT_A);
    guest_ww(CONTEXT + gc::pause_state, state);
    guest_wb(PLAY_STATUS, status);
    guest_ww(MODE, 0x02ee);
    guest_wl(STATICS + game::statics::sys_globals_ref, GLOBALS_REF);
    guest_wl(GLOBALS_REF, GLOBALS);
    guest_wl(TICKS, 1000);
}

using call = std::vector<uint32_t>;  // pc, d0, d1, stacked longs as far as they matter
std::vector<call> calls() {
    std::vector<call> v;
    for (auto& c : w().calls) {
        call k{c.pc, c.d0};
        if (c.pc == DC_LLNK || c.pc == DC_WRLI) k.insert(k.end(), {c.d1, c.s[0], c.s[1], c.s[2]});
        if (c.pc == DC_WRFI) k.insert(k.end(), {c.d1, c.s[0], c.s[1]});
        if (c.pc == DC_SSIG) k.insert(k.end(), {c.d1, c.s[0]});
        v.push_back(k);
    }
    return v;
}

// Signal context while the resume waits: each service stands for one tick passing, and
// the audio callback clears mix_restart at tick `clear_at` (never when 0). The deadline
// is kept passed so that the straight run meets the same services.
uint32_t clear_at = 0;
void (*kernel_service)() = nullptr;
void tick_service() {
    uint32_t t = guest_rl(TICKS) + 1;
    guest_wl(TICKS, t);
    if (clear_at && t >= clear_at) guest_wb(CONTEXT + gc::sound_start, 0);
    cpu.deadline = 0;
}

TEST_F(Flow26GamePause, PausesOnlyWhileAPlayRuns) {
    for (uint16_t state : {uint16_t(0), uint16_t(1)}) {
        gametest::both_ways([&] { pause_setup(state, 0); },
                            [&](std::vector<uint64_t>&) {
                                bztest::call_c(GAME_PAUSE, {0, gametest::KEEP[1]});
                                const std::vector<call> want = {
                                    {DC_RELEA, VIDEO},
                                    {DC_RELEA, VIDEO},
                                    {DS_PAUSE, VIDEO},
                                    {SM_OFF, AUDIO},
                                    {DC_LLNK, VIDEO, LCT_A, 4, LCT_A, 4},
                                    {DC_WRFI, VIDEO, FCT_A, 4, 0xDB00000A},
                                    {DC_WRFI, VIDEO, FCT_B, 4, 0xDC00000A},
                                };
                                // ds_pause takes no argument: its D0 is whatever was left there
                                auto got = calls();
                                ASSERT_EQ(got.size(), want.size());
                                got[2][1] = VIDEO;
                                EXPECT_EQ(got, want);
                                EXPECT_EQ(guest_rw(CONTEXT + gc::pause_state), 2);
                                EXPECT_EQ(guest_rw(MODE), 0x02ee);
                                EXPECT_EQ(cpu.d[1], gametest::KEEP[1]);
                                gametest::expect_kept(0x0001);
                            });
        // No play running: nothing at all.
        gametest::both_ways([&] { pause_setup(state, 0x01); },
                            [&](std::vector<uint64_t>&) {
                                bztest::call_c(GAME_PAUSE, {0, gametest::KEEP[1]});
                                EXPECT_TRUE(w().calls.empty());
                                EXPECT_EQ(guest_rw(CONTEXT + gc::pause_state), state);
                                gametest::expect_kept(0x0001);
                            });
    }
}

// Resumes: the display restored, then the wait for the sound map's restart, then the field
// signal asked for between the two masks. A wait that never ends stops after 500 ticks.
TEST_F(Flow26GamePause, ResumeWaitsForTheSoundMapWithABound) {
    for (uint32_t clear : {1003u, 0u}) {
        SCOPED_TRACE(clear ? "restarted at the third tick" : "never restarted");
        long yields = gametest::both_ways(
            [&] {
                pause_setup(2, 0x01);  // the play status does not matter to the resume
                clear_at = clear;
                kernel_service = core_hooks.service;
                core_hooks.service = tick_service;
                cpu.deadline = 0;
            },
            [&](std::vector<uint64_t>& seen) {
                bztest::call_c(GAME_PAUSE, {0, gametest::KEEP[1]});
                core_hooks.service = kernel_service;
                const std::vector<call> want = {
                    {DS_CONT, VIDEO},
                    {DC_WRLI, VIDEO, LCT_A, 4, 7, 0x10000000},
                    {DC_WRFI, VIDEO, FCT_A, 4, 0xDB00003F},
                    {DC_WRFI, VIDEO, FCT_B, 4, 0xDC00003F},
                    {SIGMASK, 1},
                    {DC_SSIG, VIDEO, 0x100, 0},
                    {SIGMASK, 0},
                };
                auto got = calls();
                ASSERT_EQ(got.size(), want.size());
                got[0][1] = VIDEO;  // ds_cont takes no argument
                EXPECT_EQ(got, want);
                EXPECT_EQ(guest_rw(CONTEXT + gc::pause_state), 1);
                EXPECT_EQ(guest_rw(MODE), 0x02ea);
                EXPECT_EQ(guest_rl(TICKS), clear ? clear : 1500u);
                EXPECT_EQ(guest_rb(CONTEXT + gc::sound_start), clear ? 0 : 1);
                EXPECT_EQ(cpu.d[1], gametest::KEEP[1]);
                gametest::expect_kept(0x0001);
                seen.push_back(guest_rl(TICKS));
            });
        EXPECT_GT(yields, 0);
    }
}

// Pausing twice is impossible: the second call resumes.
TEST_F(Flow26GamePause, SecondCallResumes) {
    gametest::both_ways(
        [&] {
            pause_setup(1, 0);
            clear_at = 1001;
            kernel_service = core_hooks.service;
            core_hooks.service = tick_service;
            cpu.deadline = 0;
        },
        [&](std::vector<uint64_t>&) {
            bztest::call_c(GAME_PAUSE, {0, 0});
            EXPECT_EQ(guest_rw(CONTEXT + gc::pause_state), 2);
            bztest::call_c(GAME_PAUSE, {0, 0});
            core_hooks.service = kernel_service;
            EXPECT_EQ(guest_rw(CONTEXT + gc::pause_state), 1);
            EXPECT_EQ(w().calls.back().pc, SIGMASK);
        });
}

}  // namespace
