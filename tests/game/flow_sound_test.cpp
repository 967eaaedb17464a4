// Sound map and effects: the effect table, the effect requests, cd_mix's start of the map
// after three ticks and its mixing against a host model of the OR into the sector, the
// music start and its end after a pause.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/flow_fixture.h"

namespace {

using namespace flowtest;
namespace S = game::statics;
namespace G = game::gc;
constexpr uint32_t C = gametest::CONTEXT;
constexpr uint32_t EFFECTS = 0x240000, ENDS = 0x238000, MAP = 0x230000, SECTOR = 0x232000;
// As a word the map id has its sign bit set, so the sm_out check tells a sign-extended read,
// 0xfffffffe, from a zero-extended one, 0x0000fffe.
constexpr uint32_t AUDIO_PATH = 4, MAP_ID = 0xfffe;

TEST(SoundEffects, TableIsTheBasePlusEachEndOffset) {
    // The zero pass expects all sixteen ends at EFFECTS itself; the other one has growing offsets,
    // where adding them up instead of taking each from the base would give wrong entries from k =
    // 1 on.
    for (bool zero : {false, true}) {
        gametest::both_ways(
            [&] {
                prepare_flow();
                guest_wl(C + G::sound_effects, EFFECTS);
                guest_wl(C + G::effect_ends, ENDS);
                // The 7 * k keeps the offsets off whole units: k = 0 gives 1152, k = 1 gives 2311
                // and k = 2 gives 3470, so rounding or an index slip shows.
                for (uint32_t k = 0; k < 16; k++) guest_wl(ENDS + 4 * k, zero ? 0 : 1152 * (k + 1) + 7 * k);
            },
            [&](std::vector<uint64_t>& seen) {
                bztest::call_c(fp::getAFXsizes);
                EXPECT_EQ(guest_rl(C + G::afx_table), EFFECTS);
                for (uint32_t k = 0; k < 16; k++) {
                    // Entry 0 is the base, so the end of effect k sits in entry k + 1, which is
                    // also where effect k + 1 starts; sixteen effects take seventeen longwords.
                    uint32_t v = guest_rl(C + G::afx_table + 4 + 4 * k);
                    seen.push_back(v);
                    EXPECT_EQ(v, EFFECTS + (zero ? 0 : 1152 * (k + 1) + 7 * k)) << k;
                }
                gametest::expect_kept();
            });
    }
}

TEST(SoundEffects, RequestsTakeNumbersZeroToFifteen) {
    for (uint32_t routine : {fp::playAFX, fp::loopAFX}) {
        // 15 is the last number taken and 16 the first refused; the two with the top bit set would
        // pass a signed compare against 15 alone.
        for (uint32_t n : {0u, 7u, 15u, 16u, 0xffffffffu, 0x80000000u}) {
            gametest::both_ways(
                [&] {
                    prepare_flow();
                    for (uint32_t k = 0; k < 17; k++) guest_wl(C + G::afx_table + 4 * k, EFFECTS + 0x100 * k);
                    guest_wl(C + G::afx_table + 4 * 17, 0xdeadbeef);  // the field behind the table
                    guest_wl(st(S::afx_play_start), 0x11);
                    guest_wl(st(S::afx_play_end), 0x22);
                    guest_wl(st(S::afx_loop_start), 0x33);
                    guest_wl(st(S::afx_loop_end), 0x44);
                },
                [&](std::vector<uint64_t>& seen) {
                    bztest::call_c(routine, {n});
                    uint32_t v[4];
                    // One address and a step of four reach all four statics, which the
                    // expectations below need in the order play start, play end, loop start, loop
                    // end.
                    for (uint32_t i = 0; i < 4; i++) seen.push_back(v[i] = guest_rl(st(S::afx_play_start) + 4 * i));
                    bool taken = n <= 15;
                    bool loops = routine == fp::loopAFX;
                    EXPECT_EQ(v[0], taken ? EFFECTS + 0x100 * n : 0x11u);
                    EXPECT_EQ(v[1], taken ? EFFECTS + 0x100 * (n + 1) : 0x22u);
                    // loopAFX sets the play pair and the loop pair to the same effect, so it
                    // sounds once and then repeats; playAFX leaves the loop pair alone.
                    EXPECT_EQ(v[2], taken && loops ? EFFECTS + 0x100 * n : 0x33u);
                    EXPECT_EQ(v[3], taken && loops ? EFFECTS + 0x100 * (n + 1) : 0x44u);
                    gametest::expect_kept();
                });
        }
    }
}

// Sets up the part of a map descriptor that the mixer tests need: the id as a word at +0 and the
// address of the sector data as a longword at +10.
void sound_map() {
    guest_wl(C + G::audio_path, AUDIO_PATH);
    guest_wl(C + G::sound_map, MAP);
    guest_ww(MAP, MAP_ID);
    guest_wl(MAP + 10, SECTOR);
}

// Written by the sm_out answer while cd_mix is still running and read after it returns; namespace
// scope lets both lambdas reach it without a capture.
uint32_t sm_out_tick;

// The first call after a start: no effect, the map's output started three ticks later,
// later buffer callbacks queued.
TEST(SoundMix, FirstCallStartsTheMapAfterThreeTicks) {
    gametest::both_ways(
        [] {
            prepare_flow();
            use_clock(30);
            sound_map();
            guest_wb(C + G::sound_start, 1);
            guest_ww(st(S::ds_mode), 0x02fa);
            guest_wl(st(S::afx_play_start), EFFECTS);
            guest_wl(st(S::afx_play_end), EFFECTS + 1152);
            // The effect is all one bits, so mixing it would change this counting pattern; an
            // unchanged sector proves that the first call skipped it.
            for (uint32_t i = 0; i < 2304; i++) guest_wb(SECTOR + i, uint8_t(i));
            for (uint32_t i = 0; i < 1152; i++) guest_wb(EFFECTS + i, 0xff);
            w().answers[fl::sm_out] = [](const lib_call&) {
                sm_out_tick = guest_rl(TICKS);
                return answer{0};
            };
        },
        [](std::vector<uint64_t>& seen) {
            uint32_t t0 = guest_rl(TICKS);
            bztest::call_c(fp::cd_mix, {SECTOR});
            seen.push_back(sm_out_tick - t0);
            // The tick is read inside sm_out, so this is the delay before the output and not the
            // length of the whole call; the upper bound leaves room for one tick more than the
            // three waited for.
            EXPECT_GE(sm_out_tick - t0, 3u);
            EXPECT_LE(sm_out_tick - t0, 4u);
            auto out = w().calls_to(fl::sm_out);
            ASSERT_EQ(out.size(), 1u);
            const lib_call& c = w().calls[out[0]];
            EXPECT_EQ(c.d0, AUDIO_PATH);
            EXPECT_EQ(c.d1, 0xfffffffeu);
            EXPECT_EQ(c.s[0], C + G::sound_status);
            EXPECT_EQ(guest_rb(C + G::sound_start), 0u);
            // Only bit 2 changes, 0x02fa to 0x02fe; cd_smap clears the same bit when it starts a
            // map.
            EXPECT_EQ(guest_rw(st(S::ds_mode)), 0x02feu);
            EXPECT_EQ(guest_rl(st(S::afx_play_start)), EFFECTS);
            for (uint32_t i = 0; i < 2304; i++) ASSERT_EQ(guest_rb(SECTOR + i), uint8_t(i)) << i;
            gametest::expect_kept();
        });
}

// Effects of one unit, two units and one unit and a bit, with and without a loop effect,
// mixed sector after sector; the bytes around the sector stay as they were.
TEST(SoundMix, EffectsAreMixedUnitByUnit) {
    // Each sector uses up one unit of 1152 effect bytes. The plain rows have one sector more than
    // units, so the last must come back unmixed; the loop rows run on into the loop for two
    // sectors.
    struct row {
        uint32_t length;
        bool loop;
        int sectors;
    } rows[] = {{1152, false, 2}, {2304, false, 3}, {1152 + 100, false, 3}, {1152, true, 3}, {2304, true, 4}};
    static constexpr uint32_t LOOP = EFFECTS + 0x4000;
    for (const row& r : rows) {
        // The seed depends on the length alone and the data is drawn before both_ways, so set-up
        // and check use the same bytes and a failure repeats.
        gametest::rng g{0x9e3779b97f4a7c15ull ^ r.length};
        std::vector<uint8_t> effect(4 * 1152), loop(2 * 1152), sectors0;
        for (auto& b : effect) b = uint8_t(g.next());
        for (auto& b : loop) b = uint8_t(g.next());
        std::vector<std::vector<uint8_t>> sectors(size_t(r.sectors), std::vector<uint8_t>(2304));
        for (auto& s : sectors)
            for (auto& b : s) b = uint8_t(g.next());
        gametest::both_ways(
            [&] {
                prepare_flow();
                sound_map();
                for (uint32_t i = 0; i < effect.size(); i++) guest_wb(EFFECTS + i, effect[i]);
                for (uint32_t i = 0; i < loop.size(); i++) guest_wb(LOOP + i, loop[i]);
                guest_wl(st(S::afx_play_start), EFFECTS);
                guest_wl(st(S::afx_play_end), EFFECTS + r.length);
                guest_wl(st(S::afx_loop_start), r.loop ? LOOP : 0);
                guest_wl(st(S::afx_loop_end), r.loop ? LOOP + 1152 : 0);
            },
            [&](std::vector<uint64_t>& seen) {
                uint32_t at = EFFECTS;  // the model's next unit; 0 when over
                uint32_t end = EFFECTS + r.length;
                for (int k = 0; k < r.sectors; k++) {
                    guest_wl(SECTOR - 4, 0x5a5a5a5a);
                    guest_wl(SECTOR + 2304, 0xa5a5a5a5);
                    for (uint32_t i = 0; i < 2304; i++) guest_wb(SECTOR + i, sectors[size_t(k)][i]);
                    std::vector<uint8_t> want = sectors[size_t(k)];
                    if (at) {
                        const std::vector<uint8_t>& src = at >= LOOP ? loop : effect;
                        uint32_t off = at - (at >= LOOP ? LOOP : EFFECTS);
                        mix_model(want, std::vector<uint8_t>(src.begin() + off, src.begin() + off + 1152));
                        at += 1152;
                        // A started unit is mixed whole: with a length of 1252 the address is
                        // +1152 after one sector, still below the end, so a second full unit
                        // follows and +2304 then finishes the effect.
                        if (at >= end) {
                            if (r.loop) {
                                at = LOOP;
                                end = LOOP + 1152;
                            } else {
                                at = 0;
                            }
                        }
                    }
                    bztest::call_c(fp::cd_mix, {SECTOR});
                    for (uint32_t i = 0; i < 2304; i++) ASSERT_EQ(guest_rb(SECTOR + i), want[i]) << k << " " << i;
                    EXPECT_EQ(guest_rl(SECTOR - 4), 0x5a5a5a5au);
                    EXPECT_EQ(guest_rl(SECTOR + 2304), 0xa5a5a5a5u);
                    EXPECT_EQ(guest_rl(st(S::afx_play_start)), at) << k;
                    if (at) {
                        EXPECT_EQ(guest_rl(st(S::afx_play_end)), end);
                    }
                    seen.push_back(guest_rl(st(S::afx_play_start)));
                }
                // A sector that only gets an effect mixed in needs no library call; sm_out belongs
                // to the first call after a start.
                EXPECT_TRUE(w().calls.empty());
                gametest::expect_kept();
            });
    }
}

TEST(SoundMap, StartNamesTheRingOfOneSectorAndClearsTheEffects) {
    gametest::both_ways(
        [] {
            prepare_flow();
            guest_ww(st(S::ds_mode), 0x03fe);
            guest_wl(st(S::afx_play_start), 0x1111);
            guest_wl(st(S::afx_loop_start), 0x2222);
        },
        [](std::vector<uint64_t>& seen) {
            bztest::call_c(fp::cd_smap, {0, 5, SECTOR, 0, 0});
            seen.push_back(guest_rw(st(S::ds_mode)));
            EXPECT_EQ(guest_rw(st(S::ds_mode)), 0x02fau);
            EXPECT_EQ(guest_rl(st(S::ds_end_callback)), fp::cd_smq);
            EXPECT_EQ(guest_rl(st(S::cd_done_callback)), 0u);
            uint32_t b0 = desc(0);
            // The descriptor links to itself, so the ring has one buffer that comes round each
            // time; +12 and +16 hold the callback and the argument it is called with.
            EXPECT_EQ(guest_rl(b0), b0);
            EXPECT_EQ(guest_rl(b0 + 4), SECTOR);
            EXPECT_EQ(guest_rl(b0 + 8), 1u);
            EXPECT_EQ(guest_rl(b0 + 12), fp::cd_mix);
            EXPECT_EQ(guest_rl(b0 + 16), SECTOR);
            uint32_t set = st(S::cd_buffer_set);
            EXPECT_EQ(guest_rl(set), 0u);
            EXPECT_EQ(guest_rl(set + 4), b0);
            EXPECT_EQ(guest_rl(set + 8), 0u);
            EXPECT_EQ(guest_rl(st(S::afx_play_start)), 0u);
            EXPECT_EQ(guest_rl(st(S::afx_loop_start)), 0u);
            // Raised here and cleared by the first cd_mix, which takes it as the sign to start the
            // output.
            EXPECT_EQ(guest_rb(C + G::sound_start), 1u);
            EXPECT_EQ(guest_rl(st(S::cd_item)), 5u);
            EXPECT_EQ(guest_rl(st(S::cd_retries)), 4u);
            auto play = w().calls_to(fl::ds_play);
            ASSERT_EQ(play.size(), 1u);
            EXPECT_EQ(w().calls[play[0]].d1, 1u);
            EXPECT_EQ(w().calls[w().calls_to(fl::ds_seek)[0]].d0, st(S::stream_records));
            gametest::expect_kept();
        });
}

// cd_smq during a pause: the ring is polled until the deferred call that ends the pause
// has run; then the map stops and the play completes.
TEST(SoundMap, EndWaitsOutAPause) {
    // Only state 2 makes cd_smq wait; 0 and 1 go straight on, and all three end with state 0.
    for (uint16_t pause : {0, 1, 2}) {
        long yields = gametest::both_ways(
            [&] {
                prepare_flow();
                guest_wl(C + G::audio_path, AUDIO_PATH);
                guest_ww(C + G::pause_state, pause);
                guest_wb(st(S::cd_busy), 1);
                guest_wb(st(S::pcb_status), 0x01);
                guest_wl(st(S::ds_end_callback), fp::cd_smq);
                w().answers[fl::ds_dispatch_execute] = [](const lib_call&) {
                    // The call is logged before its answer runs, so the size is 3 during the third
                    // poll; moving to state 1 there lets the loop end after exactly three.
                    if (w().calls_to(fl::ds_dispatch_execute).size() == 3) guest_ww(C + G::pause_state, 1);
                    return answer{0};
                };
            },
            [&](std::vector<uint64_t>& seen) {
                bztest::call_c(fp::cd_smq);
                seen.push_back(w().calls.size());
                EXPECT_EQ(w().calls_to(fl::ds_dispatch_execute).size(), pause == 2 ? 3u : 0u);
                EXPECT_EQ(guest_rw(C + G::pause_state), 0u);
                auto off = w().calls_to(fl::sm_off);
                ASSERT_EQ(off.size(), 1u);
                EXPECT_EQ(w().calls[off[0]].d0, AUDIO_PATH);
                EXPECT_EQ(guest_rl(st(S::ds_end_callback)), 0u);
                EXPECT_EQ(guest_rb(st(S::cd_busy)), 0u);
                gametest::expect_kept();
            });
        if (pause == 2) {
            EXPECT_GT(yields, 0);
        }
    }
}

}  // namespace
