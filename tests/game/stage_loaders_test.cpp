// The stage loader's choice of loader and player, the bonus picture with the line skip on
// run-length pictures, the loader with the opening animation (its calls, the skippable
// wait, the failing display start), and the in-stage animation with and without the
// restore.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/game/stage_fixture.h"

namespace {

using namespace stagetest;
namespace fp = game::flowpc;
namespace S = game::statics;
// The two words differ in one bit. The tests expect RL while run-length pictures are on a plane
// and PLAIN once the plain picture in BUF116 is shown.
constexpr uint32_t RL = 0x78000402, PLAIN = 0x78000400;
constexpr uint32_t HB = 0x80000000;  // the high bit the fixture sets in buffer addresses

// A run-length picture of 24 lines at a: pixels, runs whose length byte has bit 7 set or is
// a pixel value, zero pixels; the offset just past the 20th line end.
uint32_t rl7_picture(uint32_t a, uint32_t seed) {
    // A length byte with bit 7 set, followed by 0, ends a line. The random tokens make this hard
    // to find by bytes alone: the run 0x85 0x90 followed by a zero pixel gives 0x85 0x90 0x00,
    // where a search for a high byte before 0 would see a line end at 0x90. A scanner has to step
    // token by token. Case 2 draws its second byte from 1 up, because 0 there would end the line
    // early.
    gametest::rng r{seed};
    uint32_t p = a, after_20 = 0;
    for (int line = 0; line < 24; line++) {
        int tokens = int(r.below(6));
        for (int t = 0; t < tokens; t++) {
            switch (r.below(4)) {
            case 0: guest_wb(p++, uint8_t(r.below(128))); break;                      // one pixel, 0 included
            case 1: guest_wb(p++, uint8_t(0x80 | r.below(128))); guest_wb(p++, uint8_t(0x80 | r.below(128))); break;
            case 2: guest_wb(p++, uint8_t(0x80 | r.below(128))); guest_wb(p++, uint8_t(1 + r.below(127))); break;
            default: guest_wb(p++, 0); break;
            }
        }
        guest_wb(p++, uint8_t(0x80 | r.below(128)));
        guest_wb(p++, 0);
        if (line == 19) after_20 = p - a;
    }
    return after_20;
}

// The loaders are stubbed too, so that load_stage can be tested by the calls it makes. A test of
// load_w_anim itself must erase that answer afterwards. Call this after prepare_stage, which
// clears the pointer script.
void stub_loaders() {
    stub({fp::cd_dat, fp::cd_wait, fp::cd_play, fp::cd_clut, fp::cd_av_v, fp::cd_mul_bkg, fp::cd_anim, fp::cd_smap,
          fp::getAFXsizes, sp::bonus, sp::fade, sp::unfade, sp::dc_wrfi, sp::dc_wrli, sp::set_up_clut, sp::open_level,
          sp::load_all, sp::load_min, sp::load_w_anim, sp::loading_screen, sp::ds_abort, sp::memset, sp::init_doors,
          sp::sigmask, sp::dc_ssig});
    w().answers[sp::exit] = [](const lib_call&) { return answer{0, true}; };
    hold_ticks();
    script_pointer({});
}

TEST(LoadStage, ChoosesTheLoaderAndThePlayer) {
    // The fields up to flags1 are written to the guest before the call; loads and the fields after
    // it are what must be found when it returns.
    struct stage_case {
        const char* name;
        uint16_t mode, current, second, doors, late;
        uint16_t stage0, stage1;
        uint8_t anim0, anim1, flags0, flags1;
        std::vector<call> loads;  // open_level and the loaders
        uint8_t anim0_after, anim1_after;
        uint16_t power0, power1;
    };
    const uint32_t W = sp::load_w_anim, A = sp::load_all, M = sp::load_min, O = sp::open_level;
    // With two players the loader gets the one who is not current: current 0 and mode 7 give
    // open_level for stage 5 and load_all with player 1. The stacked long of open_level is 1 in
    // the cases with mode 0, and 0 in those with mode 5 or 7. The animation byte is cleared where
    // load_w_anim is called and kept where load_min or load_all runs, as in the stage 6 case.
    // Power state 2 goes to the current player's record, even when both records have the flag.
    const stage_case cases[] = {
        {"one player, no animation: the full load", 0, 0, 0, 0, 0, 3, 4, 0, 1, 0, 0, {{A, 0, 0, {}}}, 0, 1, 9, 9},
        {"one player with the animation", 0, 0, 0, 0, 0, 3, 4, 1, 1, 0, 0, {{O, 3, 1, {1}}, {W, 0, 0, {}}}, 0, 1, 9, 9},
        {"one player, animation and a bonus", 5, 1, 0, 0, 0, 3, 4, 1, 1, 0, 0, {{O, 4, 1, {0}}, {W, 1, 5, {}}}, 1, 0, 9, 9},
        {"doors, stage 6: reduced", 0, 0, 0, 2, 1, 6, 4, 1, 0, 0, 0, {{M, 0, 0, {}}}, 1, 0, 9, 9},
        {"doors, stage 7, +2094 0: full", 0, 0, 0, 2, 0, 7, 4, 1, 0, 0, 0, {{A, 0, 0, {}}}, 1, 0, 9, 9},
        {"doors, stage 7, +2094 1: reduced", 0xffff, 0, 0, 2, 1, 7, 4, 0, 0, 0, 0, {{M, 0, 0xffffffff, {}}}, 0, 0, 9, 9},
        {"doors, stage 0: reduced", 0, 0, 0, 1, 0, 0, 4, 0, 0, 0, 0, {{M, 0, 0, {}}}, 0, 0, 9, 9},
        {"two players, one stage: only the other's loader", 0, 0, 1, 0, 0, 3, 3, 0, 0, 0, 0, {{A, 1, 0, {}}}, 0, 0, 9, 9},
        {"two players, other stage with the animation", 0, 1, 1, 3, 0, 2, 5, 1, 1, 0, 0, {{O, 2, 1, {1}}, {W, 0, 0, {}}}, 0, 1, 9, 9},
        {"two players with a bonus", 7, 0, 1, 0, 0, 2, 5, 1, 0, 0, 0, {{O, 5, 1, {0}}, {A, 1, 7, {}}}, 1, 0, 9, 9},
        {"bit 0 of +23: power state 2 (current player)", 0, 1, 1, 0, 0, 3, 3, 0, 0, 1, 1, {{A, 0, 0, {}}}, 0, 0, 9, 2},
        {"bit 0 of the other player's +23 alone changes nothing", 0, 0, 0, 0, 0, 3, 3, 0, 0, 0, 1, {{A, 0, 0, {}}}, 0, 0, 9, 9},
    };
    for (const stage_case& k : cases) {
        SCOPED_TRACE(k.name);
        gametest::both_ways(
            [&] {
                prepare_stage();
                stub_loaders();
                // In this display mode pictures are shown from their first line, so no run-length
                // picture has to be written for the bonus case.
                guest_ww(C + G::display_mode, 1);
                guest_ww(C + G::current_player, k.current);
                guest_ww(C + G::second_player, k.second);
                guest_ww(C + G::open_door_count, k.doors);
                guest_ww(C + G::top_exit_armed, k.late);
                const uint16_t st[2] = {k.stage0, k.stage1};
                const uint8_t an[2] = {k.anim0, k.anim1}, fl[2] = {k.flags0, k.flags1};
                for (uint32_t p = 0; p < 2; p++) {
                    guest_ww(rec(p), st[p]);
                    guest_wb(rec(p) + 14, an[p]);
                    guest_wb(rec(p) + 23, fl[p]);
                    // 9 differs from the 2 that the flag case expects, so an unwanted write would
                    // show.
                    guest_ww(rec(p) + 10, 9);
                }
            },
            [&](std::vector<uint64_t>& seen) {
                // The upper half of D0 is filled to show that the mode is its low word. Mode
                // 0xffff is passed on sign-extended, as the 0xffffffff in its expected load_min
                // call shows.
                bztest::call_c(sp::load_stage, {0x12340000u | k.mode});
                std::vector<call> got = trace({sp::open_level, sp::load_w_anim, sp::load_all, sp::load_min}, k.loads);
                expect_same(got, k.loads, seen);
                EXPECT_EQ(guest_rb(rec(0) + 14), k.anim0_after);
                EXPECT_EQ(guest_rb(rec(1) + 14), k.anim1_after);
                EXPECT_EQ(guest_rw(rec(0) + 10), k.power0);
                EXPECT_EQ(guest_rw(rec(1) + 10), k.power1);
                // The bonus picture is fetched for a nonzero mode, 0xffff included, whichever
                // loader follows.
                EXPECT_EQ(w().calls_to(fp::cd_clut).size(), k.mode ? 1u : 0u);
                gametest::expect_kept(0x0003);
            });
    }
}

TEST(LoadStage, BonusPictureOnPlaneBWithTheLineSkip) {
    for (uint32_t seed : {1u, 2u, 3u, 99u})
        for (uint16_t mode : {0, 1}) {
            // Set by the preparation and read by the check, so the expected list must be built
            // inside the check.
            uint32_t offset = 0;
            gametest::both_ways(
                [&] {
                    prepare_stage();
                    stub_loaders();
                    guest_ww(C + G::display_mode, mode);
                    offset = rl7_picture(BUF140, seed);
                },
                [&](std::vector<uint64_t>& seen) {
                    bztest::call_c(sp::load_stage, {3});
                    // Display mode 0 starts behind the twentieth line end, mode 1 at the first
                    // byte. The display word takes just 24 address bits: an offset of 0x64 would
                    // give 0x4034ec64, without the high bit that cd_clut receives for the same
                    // buffer.
                    uint32_t p = mode ? BUF140 : BUF140 + offset;
                    std::vector<call> want = {
                        {fp::cd_clut, 1, 0, {PAL156 | HB, BUF140 | HB, 0}},
                        {sp::fade, 1, 2, {}},
                        {fp::cd_play, 1, 0x200, {7, SMAP_BUF, 0, 0}},
                        {sp::set_up_clut, PATH, FCT_B, {PAL156 | HB}},
                        {sp::dc_wrfi, PATH, FCT_B, {3, RL}},
                        {sp::dc_wrli, PATH, LCT_B, {2, 7, 0x40000000 | (p & 0xffffff)}},
                        {sp::load_all, 0, 3, {}},
                    };
                    expect_same(trace({fp::cd_clut, sp::fade, fp::cd_play, sp::set_up_clut, sp::dc_wrfi, sp::dc_wrli,
                                       sp::load_all},
                                      want),
                                want, seen);
                    // cd_wait is not among the traced pcs, so the number of waits is checked but
                    // not their place in the order.
                    EXPECT_EQ(w().calls_to(fp::cd_wait).size(), 2u);
                });
        }
}

// load_w_anim's calls for player p with mode b, up to the skippable wait and after it.
std::vector<call> anim_calls(uint32_t p, uint32_t b, bool skip, uint32_t offset_b, uint32_t offset_a, bool fails) {
    // S matches the word that the test writes at +2 of the player's record, and the item numbers
    // grow from it: for player 1, 8 * 6 + 6 = 54 is played first and 8 * 6 + 3 = 51 goes to
    // cd_av_v; for player 0 they are 22 and 19. m is the mode as a sign-extended word, so 0xffff
    // becomes 0xffffffff.
    uint32_t S = p ? 6 : 2, m = uint32_t(int32_t(int16_t(b)));
    uint32_t pb = skip ? BUF140 + offset_b : BUF140, pa = skip ? BUF108 + offset_a : BUF108;
    std::vector<call> v = {{fp::cd_dat, 2, 4 * S, {BLK556, ENDS576 | HB}}};
    // A nonzero mode adds this unfade and an extra bonus call and changes the argument of the
    // first fade. Mode 0 shows the loading screen instead, with the player's stage, 3 or 8.
    if (b) v.push_back({sp::unfade, 1, 2, {}});
    v.push_back({fp::cd_play, 1, 0x100, {8 * S + 6, FX548 | HB, 0, 0}});
    if (b) v.push_back({sp::bonus, C, 0xffffffff, {0, m}});
    // The zeros are placeholders: blank_free clears D0 and D1 of this call in both lists before
    // they are compared.
    v.push_back({fp::getAFXsizes, 0, 0, {}});
    v.push_back({sp::bonus, C, m, {20, m}});
    v.push_back({sp::fade, b ? 2u : 1u, 2, {}});
    v.push_back({fp::cd_mul_bkg, 0, 0, {PAL152 | HB, BUF140 | HB, 0}});
    if (!b) v.push_back({sp::loading_screen, 2, p ? 8u : 3u, {}});
    v.push_back({sp::set_up_clut, PATH, FCT_B, {PAL152 | HB}});
    v.push_back({fp::cd_clut, 0, 3, {PAL152 | HB, BUF108 | HB, 0}});
    v.push_back({sp::dc_wrfi, PATH, FCT_B, {3, RL}});
    v.push_back({sp::dc_wrli, PATH, LCT_B, {2, 7, 0x40000000 | (pb & 0xffffff)}});
    v.push_back({sp::dc_wrfi, PATH, FCT_A, {4, 0xDB000000}});
    v.push_back({sp::set_up_clut, PATH, FCT_A, {PAL152 | HB}});
    v.push_back({sp::dc_wrfi, PATH, FCT_A, {3, RL}});
    v.push_back({sp::dc_wrli, PATH, LCT_A, {2, 7, 0x40000000 | (pa & 0xffffff)}});
    v.push_back({fp::cd_anim, 0, 3, {BUF108 | HB, 0, 0}});
    v.push_back({sp::unfade, 2, 2, {}});
    v.push_back({sp::ds_abort, 0, 0, {}});
    v.push_back({sp::fade, 2, 2, {}});
    v.push_back({sp::dc_wrfi, PATH, FCT_A, {3, PLAIN}});
    v.push_back({sp::dc_wrfi, PATH, FCT_B, {3, PLAIN}});
    // The picture in BUF116 is not run-length coded, so the skip is a fixed 20 lines of 384 bytes,
    // 7680, and needs no scan: 0x40334800 becomes 0x40336600.
    v.push_back({sp::dc_wrli, PATH, LCT_B, {2, 7, (0x40000000 | (BUF116 & 0xffffff)) + (skip ? 7680 : 0)}});
    if (fails) {
        // The error number from dc_wrli becomes the exit code, and none of the loads below may
        // follow.
        v.push_back({sp::exit, 0x66, 0, {}});
        return v;
    }
    v.push_back({fp::cd_clut, 1, 8 * S + 1 + p, {PAL152 | HB, BUF108 | HB, 0}});
    v.push_back({fp::cd_av_v, 1, 8 * S + 3, {PAL156 | HB, BUF116 | HB, BUF144 | HB}});
    v.push_back({sp::set_up_clut, PATH, FCT_B, {PAL156 | HB}});
    return v;
}
const std::set<uint32_t> ANIM_CALLS = {fp::cd_dat,   sp::unfade,       fp::cd_play,    sp::bonus,       fp::getAFXsizes,
                                       sp::fade,     fp::cd_mul_bkg,   sp::loading_screen, sp::set_up_clut, fp::cd_clut,
                                       sp::dc_wrfi,  sp::dc_wrli,      fp::cd_anim,    sp::ds_abort,    fp::cd_av_v,
                                       sp::exit};
// Clears the register values that the tests do not fix. For exit, D0 stays, because it carries the
// error number.
void blank_free(std::vector<call>& v) {
    for (call& c : v)
        if (c.pc == fp::getAFXsizes || c.pc == sp::ds_abort) c.d0 = c.d1 = 0;
        else if (c.pc == sp::exit) c.d1 = 0;
}

TEST(LoadWithAnimation, CallsForEachPlayerModeAndDisplayMode) {
    for (uint32_t p : {0u, 1u})
        for (uint32_t b : {0u, 4u, 0xffffu})
            for (bool skip : {true, false})
                for (bool fails : {false, true}) {
                    // Modes 4 and 0xffff take the same branches in anim_calls, so the failure is
                    // tried with one of them.
                    if (fails && b == 4) continue;
                    SCOPED_TRACE(testing::Message() << "p " << p << " mode " << b << " skip " << skip << " fails " << fails);
                    uint32_t ob = 0, oa = 0;
                    gametest::both_ways(
                        [&] {
                            prepare_stage();
                            stub_loaders();
                            w().answers.erase(sp::load_w_anim);
                            guest_ww(C + G::display_mode, skip ? 0 : 1);
                            guest_ww(rec(0), 3);
                            guest_ww(rec(1), 8);
                            guest_ww(rec(0) + 2, 2);
                            guest_ww(rec(1) + 2, 6);
                            ob = rl7_picture(BUF140, 5 + p);
                            oa = rl7_picture(BUF108, 7 + b);
                            // The play counts as running, so the wait can end here through the
                            // button alone, which the script holds down from the first read.
                            guest_wb(gametest::STATICS + S::cd_busy, 1);
                            script_pointer({{1, 0, 0}});
                            if (fails) {
                                int n = 0;
                                // The third dc_wrli is the one that shows BUF116 on plane B, after
                                // one for each plane's run-length picture. The counter is a copy
                                // inside the lambda and starts at 0 in each preparation, so both
                                // runs fail at the same call.
                                w().answers[sp::dc_wrli] = [n](const lib_call&) mutable {
                                    return ++n == 3 ? answer{0xffffffff, false, 0x66} : answer{0};
                                };
                            }
                        },
                        [&](std::vector<uint64_t>& seen) {
                            // The upper halves are filled: player and mode are the low words of D0
                            // and D1.
                            bztest::call_c(sp::load_w_anim, {0xabcd0000 | p, 0x55550000 | b});
                            std::vector<call> want = anim_calls(p, b, skip, ob, oa, fails);
                            std::vector<call> got = trace(ANIM_CALLS, want);
                            blank_free(got);
                            blank_free(want);
                            expect_same(got, want, seen);
                            EXPECT_EQ(pointer_reads(), 1u) << "a held button ends the wait at the first read";
                            // After a failure the routine leaves through exit and does not return
                            // to its caller, so the kept registers are checked on success alone.
                            if (!fails) {
                                gametest::expect_kept(0x0003);
                            }
                        });
                }
}

TEST(LoadWithAnimation, WaitEndsOnAButtonOrTheEndOfThePlay) {
    struct wait_case {
        const char* name;
        std::vector<pointer_read> reads;
        int ends_at_poll;  // the poll of the wait that ends the play (cd_busy 0), -1 never
        size_t reads_made;
    };
    // In the last case the poll before the wait counts 1, the polls after the first two reads
    // count 2 and 3, and the third one clears cd_busy. One more read follows before the wait ends,
    // which makes three.
    const wait_case cases[] = {
        {"button 2 at the third read", {{0, 1, 1}, {0, 1, 1}, {2, 1, 1}}, -1, 3},
        {"button 1 at the first read", {{1, 1, 1}}, -1, 1},
        {"the play ends at the second poll", {{0, 1, 1}, {0, 1, 1}, {0, 1, 1}, {0, 1, 1}}, 2, 3},
    };
    for (const wait_case& k : cases) {
        SCOPED_TRACE(k.name);
        long yields = gametest::both_ways(
            [&] {
                prepare_stage();
                stub_loaders();
                w().answers.erase(sp::load_w_anim);
                // Nothing is scanned in this mode, so the test can do without run-length pictures.
                guest_ww(C + G::display_mode, 1);
                guest_wb(gametest::STATICS + S::cd_busy, 1);
                script_pointer(k.reads);
                // Polls are counted from the animation's start: the first is the one before the wait.
                auto polls = std::make_shared<int>(-1);
                int at = k.ends_at_poll;
                w().answers[fp::cd_anim] = [polls](const lib_call&) {
                    *polls = 0;
                    return answer{0};
                };
                // Polls are the calls with D0 = 3, counted once cd_anim has set the shared counter
                // to 0. Both lambdas hold the same counter through the shared pointer. An at of -1
                // makes the target 0, which the count cannot meet, since it is raised to 1 before
                // the first comparison.
                w().answers[sp::ds_dispatch_execute] = [polls, at](const lib_call& c) {
                    if (*polls >= 0 && c.d0 == 3 && ++*polls == at + 1) guest_wb(gametest::STATICS + S::cd_busy, 0);
                    return answer{0};
                };
            },
            [&](std::vector<uint64_t>& seen) {
                bztest::call_c(sp::load_w_anim, {0, 0});
                EXPECT_EQ(pointer_reads(), k.reads_made);
                std::vector<call> got = trace({sp::pt_coord, sp::ds_dispatch_execute, sp::ds_abort});
                // After the last read: a poll, the abort, a poll.
                ASSERT_GE(got.size(), 3u);
                EXPECT_EQ(got[got.size() - 3].pc, sp::ds_dispatch_execute);
                EXPECT_EQ(got[got.size() - 2].pc, sp::ds_abort);
                EXPECT_EQ(got[got.size() - 1].pc, sp::ds_dispatch_execute);
                EXPECT_EQ(got[got.size() - 4].pc, sp::pt_coord);
                seen.push_back(got.size());
            });
        // A wait that needs more than one read must give up the processor between reads.
        if (k.reads_made > 1) {
            EXPECT_GT(yields, 0);
        }
    }
}

TEST(InStageAnimation, AnimationAloneOrWithTheRestore) {
    // restores tells whether the stage is brought back after the animation; extra marks the
    // additional cd_play within that restore.
    struct anim_case {
        const char* name;
        uint32_t d0;
        uint16_t stage, late;
        bool restores, extra;
        bool ends = false;  // the play ends by itself at the second read's poll; no button
    };
    // The low byte of D0 decides: 0x100 counts as 0, while 0xff and 2 ask for the restore. The
    // extra play needs stage 7 and a late value of 0 together.
    const anim_case cases[] = {
        {"0: the animation alone", 0, 3, 0, false, false},
        {"0x100 counts as 0", 0x100, 7, 0, false, false},
        {"1: the restore", 1, 3, 0, true, false},
        {"stage 7 with +2094 0: the extra play", 0xff, 7, 0, true, true},
        {"stage 7 with +2094 1: no extra play", 2, 7, 1, true, false},
        {"the end of the play ends the wait", 1, 3, 0, true, false, true},
    };
    for (const anim_case& k : cases)
        for (uint16_t mode : {0, 1}) {
            SCOPED_TRACE(testing::Message() << k.name << " display mode " << mode);
            uint32_t ob = 0, oa = 0;
            gametest::both_ways(
                [&] {
                    prepare_stage();
                    stub_loaders();
                    guest_ww(C + G::display_mode, mode);
                    // The stage data go into player 1's record, so a routine that read record 0
                    // regardless of the current player would miss them.
                    guest_ww(C + G::current_player, 1);
                    guest_ww(rec(1), k.stage);
                    guest_ww(rec(1) + 2, 4);
                    guest_ww(C + G::top_exit_armed, k.late);
                    guest_wl(C + G::music_item, 0x21);
                    guest_wl(LAYOUT + 8, 0x999);
                    // time_left and pause_state start at values that the restore changes, to 0x999
                    // from the layout and to 1. Without the restore they must stay as set here.
                    guest_wl(C + G::time_left, 1);
                    guest_ww(C + G::pause_state, 2);
                    ob = rl7_picture(BUF144, 11);
                    oa = rl7_picture(BUF112, 12);
                    guest_wb(gametest::STATICS + S::cd_busy, 1);
                    if (!k.ends) {
                        // The first read is idle and the second has button 2, so the wait takes
                        // two reads.
                        script_pointer({{0, 0, 0}, {2, 0, 0}});
                    } else {
                        script_pointer({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
                        // Polls from the animation's start: the one before the wait, then one a read.
                        auto polls = std::make_shared<int>(-1);
                        w().answers[fp::cd_anim] = [polls](const lib_call&) {
                            *polls = 0;
                            return answer{0};
                        };
                        w().answers[sp::ds_dispatch_execute] = [polls](const lib_call& c) {
                            // The third poll belongs to the second read. The script has no button,
                            // so the cleared cd_busy is what ends the wait, after a third read.
                            if (*polls >= 0 && c.d0 == 3 && ++*polls == 3) guest_wb(gametest::STATICS + S::cd_busy, 0);
                            return answer{0};
                        };
                    }
                },
                [&](std::vector<uint64_t>& seen) {
                    bztest::call_c(sp::in_stage_anim, {k.d0});
                    // BUF144 goes to plane B and BUF112 to plane A. Each starts behind its own
                    // twentieth line end in display mode 0, and the two offsets differ because the
                    // pictures do.
                    uint32_t pb = mode ? BUF144 : BUF144 + ob, pa = mode ? BUF112 : BUF112 + oa;
                    std::vector<call> want = {
                        {sp::fade, 2, 2, {}},
                        {fp::cd_mul_bkg, 0, 11, {PAL152 | HB, BUF144 | HB, 0}},
                        {sp::set_up_clut, PATH, FCT_B, {PAL152 | HB}},
                        {fp::cd_clut, 0, 14, {PAL152 | HB, BUF112 | HB, 0}},
                        {sp::dc_wrfi, PATH, FCT_B, {3, RL}},
                        {sp::dc_wrli, PATH, LCT_B, {2, 7, 0x40000000 | (pb & 0xffffff)}},
                        {sp::set_up_clut, PATH, FCT_A, {PAL152 | HB}},
                        {sp::dc_wrfi, PATH, FCT_A, {3, RL}},
                        {sp::dc_wrli, PATH, LCT_A, {2, 7, 0x40000000 | (pa & 0xffffff)}},
                        {fp::cd_anim, 0, 14, {BUF112 | HB, 0, 0}},
                        {sp::unfade, 2, 2, {}},
                        {sp::ds_abort, 0, 0, {}},
                        {sp::fade, 2, 2, {}},
                    };
                    if (k.restores) {
                        // The value written at +2 of player 1's record. It gives item 8 * 4 + 3 =
                        // 35 for the stage pictures and 37 for the extra play.
                        const uint32_t S4 = 4;
                        want.push_back({fp::cd_av_v, 1, 8 * S4 + 3, {PAL156 | HB, BUF116 | HB, BUF144 | HB}});
                        if (k.extra) want.push_back({fp::cd_play, 1, 0x100, {8 * S4 + 5, BUF116 | HB, 0, 0}});
                        want.push_back({sp::set_up_clut, PATH, FCT_B, {PAL156 | HB}});
                        want.push_back({sp::dc_wrfi, PATH, FCT_A, {3, PLAIN}});
                        want.push_back({sp::dc_wrfi, PATH, FCT_B, {3, PLAIN}});
                        want.push_back({sp::dc_wrli, PATH, LCT_B, {2, 7, (0x40000000 | (BUF116 & 0xffffff)) + (mode ? 0 : 7680)}});
                        // 0x1a400 bytes is the distance from BUF108 to BUF112, so the two clears
                        // cover both buffers without a gap or an overlap.
                        want.push_back({sp::memset, BUF108 | HB, 0, {0x1a400}});
                        want.push_back({sp::memset, BUF112 | HB, 0, {0x1a400}});
                        want.push_back({sp::set_up_clut, PATH, FCT_A, {C + 160}});
                        want.push_back({sp::init_doors, C, 0, {}});
                        // 0x21 is the music_item set in the preparation.
                        want.push_back({fp::cd_smap, 0, 0x21, {SMAP_BUF, 0, 0}});
                        want.push_back({sp::unfade, 2, 2, {}});
                        // The request through dc_ssig has to lie between sigmask 1 and sigmask 0;
                        // the traced order checks this.
                        want.push_back({sp::sigmask, 1, 0, {}});
                        want.push_back({sp::dc_ssig, PATH, 0x100, {0}});
                        want.push_back({sp::sigmask, 0, 0, {}});
                    }
                    const std::set<uint32_t> pcs = {sp::fade, fp::cd_mul_bkg, sp::set_up_clut, fp::cd_clut, sp::dc_wrfi,
                                                    sp::dc_wrli, fp::cd_anim, sp::unfade, sp::ds_abort, fp::cd_av_v,
                                                    fp::cd_play, sp::memset, sp::init_doors, fp::cd_smap, sp::sigmask,
                                                    sp::dc_ssig};
                    std::vector<call> got = trace(pcs, want);
                    // D1 of these calls is not fixed by the test, and D0 of ds_abort neither. The
                    // expected list already has 0 there, so it is enough to clear the recorded
                    // calls.
                    for (call& c : got)
                        if (c.pc == sp::ds_abort || c.pc == sp::sigmask || c.pc == sp::init_doors) c.d1 = 0;
                    for (call& c : got)
                        if (c.pc == sp::ds_abort) c.d0 = 0;
                    expect_same(got, want, seen);
                    EXPECT_EQ(pointer_reads(), k.ends ? 3u : 2u);
                    EXPECT_EQ(guest_rw(C + G::pause_state), k.restores ? 1u : 2u);
                    EXPECT_EQ(guest_rl(C + G::time_left), k.restores ? 0x999u : 1u);
                    gametest::expect_kept(0x0001);
                });
        }
}

}  // namespace
