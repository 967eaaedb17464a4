// The stage start: the set-up's bindings and call order (with ids outside the table and
// undefined ones), the start of play's level index, pass variants, state words and signal
// arming, the title screen's gestures and dimming, the save screens' outcomes, the
// stage-select menu's cursor and choice, and the level steps.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/stage_fixture.h"

namespace {

using namespace stagetest;
namespace fp = game::flowpc;
namespace S = game::statics;

// Guest addresses of the four pass variants. They differ in which collision call gets the level's
// flag word: V1 hands it to sfb_eegg_det, V2 to jump_coll_det, V3 to room_coll_det together with
// the case number, and V0 to none of the three.
constexpr uint32_t V0 = 0x10799e, V1 = 0x1079a6, V2 = 0x1079c2, V3 = 0x1079ee;
uint32_t player_word(uint32_t o) { return rec(0) + o; }

// A context ready for init_the_game on stage s, level l of player 0.
void stage_on(uint32_t s, uint32_t l, const stage_data& d = {}) {
    // A test that wants another display mode or record word has to write it after stage_on, as the
    // set-up test does with display_mode, because the values are stored here.
    prepare_stage();
    build_stage(d);
    stub_stage_start();
    guest_ww(player_word(0), uint16_t(s));
    guest_ww(player_word(2), uint16_t(l));
    guest_ww(C + G::display_mode, 1);
}

// The low word of resume picks the path: 1 goes on with play, 0 leads to the title screen. The
// set-up test passes 0xffff0001 and the title tests 0xabcd0000, so the upper word must not take
// part in the choice.
uint32_t run(uint32_t resume) { return bztest::call_c(sp::init_the_game, {C, resume}); }

const std::set<uint32_t> SET_UP_CALLS = {sp::init_floor_map, sp::init_doors, sp::elev_switch, sp::memset,
                                         sp::player_clut_change, PLAYER_ROUTINE_PC};
// The filter holds all twelve stage routines and seven object routines, so a routine that a case
// does not expect turns up as an extra entry in the trace instead of going unnoticed.
std::set<uint32_t> set_up_calls() {
    std::set<uint32_t> s = SET_UP_CALLS;
    for (uint32_t i = 0; i < 12; i++) s.insert(stage_routine_pc(i));
    for (uint32_t i = 0; i < 7; i++) s.insert(object_pc(i));
    return s;
}

TEST(StageStart, SetUpBindsTheHandlersAndCallsThemInOrder) {
    // Ids are matched by value, not by place. In the first case the records carry ids 12 and 4,
    // found at places 3 and 0 of {4, 7, 43, 12}, so routines 3 and 0 are called. +1352 takes the
    // routine of id 4, or of id 43 on stage 7, and +1356 that of id 7, even when no record uses
    // them.
    struct set_up_case {
        const char* name;
        uint32_t stage;
        stage_data d;
        std::vector<int> called;  // routine of each eegg record called, in order; -1 none
        int h1352, h1356;         // routine bound in +1352 and +1356, -1: 0
    };
    // ids: routine i of the table carries id d.ids[i].
    const set_up_case cases[] = {
        {"two records", 3, {{4, 7, 43, 12}, {12, 4}}, {3, 0}, 0, 1},
        {"stage 7 takes id 43", 7, {{4, 7, 43, 12}, {43, 43, 7}}, {2, 2, 1}, 2, 1},
        {"no records, ids still bound", 2, {{7, 4}, {}}, {}, 1, 0},
        {"empty id list", 2, {{}, {}}, {}, -1, -1},
        {"ids outside 0..63 and undefined ones get no handler", 1,
         {{64, 4, 0xffff, 7, 200, 9}, {64, 9, 200, 5, 0xffff, 4}}, {-1, 5, -1, -1, -1, 1}, 1, 3},
    };
    for (const set_up_case& k : cases) {
        SCOPED_TRACE(k.name);
        for (uint32_t mode : {0u, 1u}) {
            gametest::both_ways(
                [&] {
                    stage_on(k.stage, 2, k.d);
                    guest_ww(C + G::display_mode, uint16_t(mode));
                    guest_ww(C + G::game_phase, 0x7777);
                    // The phase is looked at from inside the first call because the start of play,
                    // later in the same run, sets it to 0.
                    w().answers[sp::init_floor_map] = [](const lib_call&) {
                        EXPECT_EQ(guest_rw(C + G::game_phase), 0xffffu) << "phase during the set-up";
                        return answer{0};
                    };
                },
                [&](std::vector<uint64_t>& seen) {
                    EXPECT_EQ(run(0xffff0001), 0u);
                    std::vector<call> want = {{sp::init_floor_map, C, 0, {}},
                                              {sp::init_doors, C, 0, {}},
                                              {sp::elev_switch, C, 1, {}}};
                    // A record without a handler is skipped but keeps its index: in the last case
                    // records 1 and 5 call routines 5 and 1, with their own record addresses.
                    for (size_t i = 0; i < k.called.size(); i++)
                        if (k.called[i] >= 0) want.push_back({stage_routine_pc(uint32_t(k.called[i])), eegg_record(uint32_t(i)), C, {}});
                    for (uint32_t i = 0; i < 5; i++) want.push_back({object_pc(i), C + G::stars + 76 * i, C, {}});
                    for (uint32_t i = 0; i < 2; i++) want.push_back({object_pc(5 + i), C + G::fireballs + 76 * i, C, {}});
                    // The 360 bytes cleared include +282 and +286, so the 7 expected at +282 has
                    // to be stored after this call.
                    want.push_back({sp::memset, PLAYER_OBJ, 0, {360}});
                    want.push_back({PLAYER_ROUTINE_PC, PLAYER_OBJ, C, {}});
                    want.push_back({sp::player_clut_change, C, 0xffffffff, {}});
                    std::vector<call> got = trace(set_up_calls(), want);
                    // init_floor_map takes no argument: its registers are not part of the contract.
                    if (got.size() > 1) got[0].d0 = C, got[0].d1 = 0, got[1].d1 = 0;
                    expect_same(got, want, seen);
                    // Bound entries lie 8 bytes apart: routine 3 is expected as BLK556 + 0x418,
                    // and -1 as a null handler.
                    auto bound = [&](int i) { return i < 0 ? 0u : BLK556 + 0x400 + 8 * uint32_t(i); };
                    for (size_t i = 0; i < k.called.size(); i++) {
                        EXPECT_EQ(guest_rl(eegg_record(uint32_t(i))), bound(k.called[i])) << i;
                        EXPECT_EQ(guest_rw(eegg_record(uint32_t(i)) + 34), 0u);
                        EXPECT_EQ(guest_rw(eegg_record(uint32_t(i)) + 38), 0u);
                    }
                    EXPECT_EQ(guest_rl(C + G::transformed_handler), bound(k.h1352));
                    EXPECT_EQ(guest_rl(C + G::transformed_handler_12), bound(k.h1356));
                    for (uint32_t i = 0; i < 7; i++) {
                        uint32_t o = C + (i < 5 ? G::stars + 76 * i : G::fireballs + 76 * (i - 5));
                        EXPECT_EQ(guest_rw(o + 28), 0u);
                        EXPECT_EQ(guest_rw(o + 32), 0u);
                    }
                    // The mode moves the two panel pointers, while the drawing buffer has the same
                    // offset in both modes.
                    uint32_t d = mode ? 7680 : 0;
                    EXPECT_EQ(guest_rl(C + G::drawing_buffer), (BUF116 | 0x80000000) + 7680);
                    EXPECT_EQ(guest_rl(C + G::panel_1), (BUF108 | 0x80000000) + d);
                    EXPECT_EQ(guest_rl(C + G::panel_2), (BUF112 | 0x80000000) + d);
                    EXPECT_EQ(guest_rl(C + G::time_left), 0x00012345u);
                    EXPECT_EQ(guest_rl(C + G::cycle_seed), 0x13572468u);
                    EXPECT_EQ(guest_rl(C + G::rnd_state), 0x13572468u);
                    EXPECT_EQ(guest_rw(C + G::next_star), 0u);
                    EXPECT_EQ(guest_rl(PLAYER_OBJ), POINTER_READER);
                    EXPECT_EQ(guest_rw(PLAYER_OBJ + 282), 7u);
                    EXPECT_EQ(guest_rw(PLAYER_OBJ + 286), 0u);
                    gametest::expect_kept(0x0001);
                    EXPECT_EQ(cpu.d[1], 0xffff0001u);
                });
        }
    }
}

}  // namespace

namespace {

const std::set<uint32_t> PLAY_CALLS = {fp::cd_smap,     sp::sfb_eegg_det, sp::jump_coll_det,     sp::room_coll_det,
                                       sp::scoring,     sp::puzzle,       sp::ds_dispatch_execute, sp::dc_relea,
                                       sp::dc_wrfi,     sp::sigmask,      sp::dc_ssig,             sp::quenly_hat_spit,
                                       sp::pt_coord,    sp::dc_wrli};
constexpr uint32_t MUSIC = 0x55;

std::vector<call> pass_calls(uint32_t variant, uint32_t flags, uint32_t level_case) {
    // The flag word is passed on sign-extended: 0x8002 arrives as 0xffff8002, while 0x7ff4 stays
    // as it is.
    uint32_t f = uint32_t(int32_t(int16_t(flags)));
    return {{sp::sfb_eegg_det, C, 0, {variant == V1 ? f : 0, 1}},
            {sp::jump_coll_det, C, variant == V2 ? f : 0, {1}},
            {sp::room_coll_det, C, variant == V3 ? f : 0, {variant == V3 ? level_case : 0, 1}}};
}
// What the start of play calls after the pass: score panel, stage rule, deferred calls, the
// display's requests released, plane order 0 and the masked signal request.
std::vector<call> play_tail() {
    return {{sp::scoring, 1, 1, {0}},
            {sp::puzzle, C, 0, {}},
            {sp::ds_dispatch_execute, 8, 0, {}},
            {sp::dc_relea, PATH, 0, {}},
            {sp::dc_relea, PATH, 0, {}},
            {sp::dc_wrfi, PATH, FCT_A, {3, 0xC2000000}},
            {sp::sigmask, 1, 0, {}},
            {sp::dc_ssig, PATH, 0x100, {0}},
            {sp::sigmask, 0, 0, {}}};
}
// Registers of calls that take fewer arguments are not compared.
void blank_unused(std::vector<call>& v) {
    for (call& c : v)
        if (c.pc == sp::ds_dispatch_execute || c.pc == sp::dc_relea || c.pc == sp::sigmask) c.d1 = 0;
}
void expect_calls(const std::set<uint32_t>& pcs, std::vector<call> want, std::vector<uint64_t>& seen) {
    std::vector<call> got = trace(pcs, want);
    blank_unused(got);
    blank_unused(want);
    expect_same(got, want, seen);
}
void prepare_play(uint32_t s, uint32_t l) {
    stage_on(s, l);
    guest_wl(C + G::music_item, MUSIC);
    // The low three bits of the flag word pick the entry: 0x7ff4 gives 4 and so V1. Values 5 to 7
    // go to V0 without a table read, as 0xfff7 does.
    const uint32_t table[5] = {V3, V1, V2, V0, V1};
    pass_table(table);
    // Entries behind the table lead to another variant: cases 5-7 must not read them.
    for (uint32_t i = 5; i < 8; i++) guest_ww(PASS_TABLE + 2 * i, uint16_t(V3 - PASS_TABLE));
}

TEST(StageStart, ResumeStartsPlayAtTheLevelsPassVariant) {
    // The index is 10 * (s - 1) + l, so stage 3 level 4 gives 24. On stages 7 and 9 a set +2094
    // takes 10 off: stage 7 level 3 gives 53 instead of 63. Stages 1, 6 and 8 are not moved by it.
    // Stage 8 level 14 gives 99 and not 84.
    struct level_case {
        uint16_t s, l, late, index, flags;
        uint32_t variant;
    };
    const level_case cases[] = {
        {1, 0, 0, 0, 0x0010, V3},    {1, 9, 1, 9, 0x1231, V1},     {3, 4, 0, 24, 0x8002, V2},
        {6, 9, 1, 59, 0x0003, V0},   {7, 3, 1, 53, 0x7ff4, V1},    {7, 3, 0, 63, 0x0005, V0},
        {8, 0, 1, 70, 0x0006, V0},   {8, 14, 0, 99, 0xfff7, V0},   {9, 2, 1, 72, 0x0008, V3},
        {0, 5, 0, 0xfffb, 0x0001, V1},
    };
    for (const level_case& k : cases) {
        SCOPED_TRACE(testing::Message() << "stage " << k.s << " level " << k.l << " +2094 " << k.late);
        gametest::both_ways(
            [&] {
                prepare_play(k.s, k.l);
                guest_ww(C + G::top_exit_armed, k.late);
                // The index is a signed word. Stage 0 level 5 gives 0xfffb, which is -5, so its
                // flags lie 10 bytes in front of the table.
                guest_ww(gametest::STATICS + S::level_flag_table + 2 * uint32_t(int16_t(k.index)), k.flags);
                guest_ww(C + G::panel_redraw, 0xabab);
                guest_ww(C + G::pause_state, 7);
                guest_wl(C + G::switch_pending, 0xffffffff);
                // The planted value is neither 0 nor 1, so a word that the start of play fails to
                // write is told from one it sets.
                for (uint32_t o : {1134u, 1328u, 1336u, 1172u, 1132u, 1130u, 1170u, 1168u}) guest_ww(C + o, 0x4444);
            },
            [&](std::vector<uint64_t>& seen) {
                EXPECT_EQ(run(1), 0u);
                std::vector<call> want = {{fp::cd_smap, 0, MUSIC, {SMAP_BUF, 0, 0}}};
                for (const call& c : pass_calls(k.variant, k.flags, k.flags & 7)) want.push_back(c);
                for (const call& c : play_tail()) want.push_back(c);
                expect_calls(PLAY_CALLS, want, seen);
                EXPECT_EQ(guest_rw(C + G::top_exit_armed), k.late) << "+2094 is kept on resume";
                const std::pair<uint32_t, uint32_t> words[] = {
                    {1134, 0}, {1328, 0}, {1336, 1}, {1172, 1}, {1132, 1}, {1130, 0}, {G::frame_ready, 0},
                    {G::frame_due, 1}, {G::game_phase, 0}, {G::pause_state, 1}, {G::panel_redraw, 0xabab}};
                for (auto [o, v] : words) EXPECT_EQ(guest_rw(C + o), v) << "+" << o;
                EXPECT_EQ(guest_rl(C + G::switch_pending), 0u);
                EXPECT_TRUE(w().calls_to(sp::memset).size() == 1) << "only the player object is cleared";
                gametest::expect_kept(0x0003);
            });
    }
}

TEST(StageStart, SignalIsArmedOnlyOnceTheSoundMapHasStarted) {
    int polls = 0;
    long yields = gametest::both_ways(
        [&] {
            prepare_play(2, 1);
            // Reset here, so that each run of the preparation counts from zero.
            polls = 0;
            guest_wb(C + G::sound_start, 1);
            // Calls with 3 in d0 are the polls; the one with 8 belongs to the usual tail and is
            // not counted. The fourth poll clears sound_start, so four polls are expected before
            // the signal is requested.
            w().answers[sp::ds_dispatch_execute] = [&polls](const lib_call& c) {
                if (c.d0 == 3 && ++polls == 4) guest_wb(C + G::sound_start, 0);
                return answer{0};
            };
        },
        [&](std::vector<uint64_t>& seen) {
            run(1);
            std::vector<call> got = trace({sp::ds_dispatch_execute, sp::dc_relea, sp::dc_ssig, sp::sigmask});
            std::vector<uint32_t> order;
            // Dispatch calls are listed by their argument, which keeps the 8 apart from the polls;
            // the others are listed by address.
            for (const call& c : got) order.push_back(c.pc == sp::ds_dispatch_execute ? c.d0 : c.pc);
            std::vector<uint32_t> want = {8, sp::dc_relea, sp::dc_relea, 3, 3, 3, 3, sp::sigmask, sp::dc_ssig,
                                          sp::sigmask};
            EXPECT_EQ(order, want);
            seen.push_back(order.size());
        });
    // The wait for the sound map has to yield at least once and not just spin.
    EXPECT_GT(yields, 0);
}

}  // namespace
