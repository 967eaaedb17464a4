// The end-of-stage check over its phases: the calls it makes against recording stand-ins,
// the eegg handlers as interpreted stubs, and a service that stands for one tick passing and
// moves the player as the player routine would.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "recompiled/game/game_layout.h"
#include "runtime/hooks.h"
#include "tests/game/flow26_fixture.h"

namespace {

using gametest::CONTEXT;
using gametest::STATICS;
using gametest::w;
namespace gc = game::gc;
namespace po = game::po;

constexpr uint32_t EXIT_CHECK = 0x1130b4;
constexpr uint32_t DDE = 0x117018, PUZZLE = 0x10fc28, CD_SMQ = 0x1019a4, CD_PLAY = 0x101324, ALPHABLIT = 0x100890,
                   DDM = 0x1141d0, DM = 0x11423e, TOP = 0x1136f6;
constexpr uint32_t P = 0x181000, LAYOUT = 0x182000, BLOCK = 0x183000, BLOCK_2 = 0x185000, STUBS = 0x1d0000,
                   SEEN = 0x1d0800;
constexpr uint32_t GLOBALS_REF = 0x1c0000, GLOBALS = 0x1c0100, TICKS = GLOBALS + game::SYS_TICKS;
constexpr uint32_t FONT = 0x1e0000, BUF_108 = 0x1e1000, BUF_112 = 0x1e2000, DRAW = 0x1e3000, SHADOW = 0x1e4000,
                   DOORS = 0x1e5000;
constexpr uint32_t CD_BUSY = STATICS + game::statics::cd_busy, PICTURE = STATICS + game::statics::exit_picture,
                   BLINK = STATICS + game::statics::exit_blink_count;

uint32_t record(uint32_t block, uint32_t i) { return block + game::eegg_block::records + game::eegg::size * i; }
uint32_t rec() { return CONTEXT + gc::player_records + gc::player_record_size * guest_rw(CONTEXT + gc::current_player); }
void p(uint32_t off, uint16_t v) { guest_ww(P + off, v); }
uint16_t pw(uint32_t off) { return guest_rw(P + off); }

// What the service does at each tick; ticks pass only at services.
std::function<void()> on_tick;
void (*kernel_service)() = nullptr;
void tick_service() {
    guest_wl(TICKS, guest_rl(TICKS) + 1);
    if (on_tick) on_tick();
    cpu.deadline = 0;
}

// A stage in play: 3 doors, 1 open, time 50, the player alive on floor 0; n eegg records,
// each with a stub that keeps its D0 and D1.
void stage(uint16_t eeggs = 2) {
    guest_wl(CONTEXT + gc::display_buffer_1, BUF_108);
    guest_wl(CONTEXT + gc::display_buffer_2, BUF_112);
    guest_wl(CONTEXT + gc::drawing_buffer, DRAW);
    guest_wl(CONTEXT + gc::shadow_buffer, SHADOW);
    guest_wl(CONTEXT + gc::door_pictures, DOORS);
    guest_wl(CONTEXT + gc::font, FONT);
    guest_wl(CONTEXT + gc::stage_layout, LAYOUT);
    guest_wl(CONTEXT + gc::eegg_block, BLOCK);
    guest_wl(CONTEXT + gc::player_object, P);
    const uint16_t floors[5] = {72, 108, 144, 180, 216};
    for (uint32_t f = 0; f < 5; f++) guest_ww(CONTEXT + gc::floor_y + 2 * f, floors[f]);
    for (uint32_t c = 0; c < 7; c++) guest_ww(CONTEXT + gc::column_x + 2 * c, uint16_t(44 + 44 * c));
    guest_ww(CONTEXT + gc::door_count, 3);
    guest_ww(CONTEXT + gc::open_door_count, 1);
    guest_wl(CONTEXT + gc::time_left, 50);
    guest_ww(CONTEXT + gc::current_player, 1);
    guest_ww(rec() + game::pr::stage, 5);
    guest_ww(rec() + game::pr::stage_in_level, 3);
    guest_ww(rec() + game::pr::power, 7);
    guest_ww(BLOCK, eeggs);
    for (uint32_t i = 0; i < eeggs; i++) {
        uint32_t stub = STUBS + 0x20 * i, seen = SEEN + 8 * i;
        // move.l d0,seen.l ; move.l d1,seen+4.l ; rts
        bztest::poke_words(stub, {0x23c0, uint16_t(seen >> 16), uint16_t(seen), 0x23c1, uint16_t((seen + 4) >> 16),
                                  uint16_t(seen + 4), 0x4e75});
        guest_wl(record(BLOCK, i), stub);
    }
    guest_wl(STATICS + game::statics::sys_globals_ref, GLOBALS_REF);
    guest_wl(GLOBALS_REF, GLOBALS);
    guest_wl(TICKS, 5000);
    on_tick = nullptr;
    kernel_service = core_hooks.service;
    core_hooks.service = tick_service;
    cpu.deadline = 0;
    for (uint32_t pc : {DDE, PUZZLE, CD_SMQ, CD_PLAY, ALPHABLIT, DDM, DM, TOP})
        w().answers[pc] = [](const gametest::lib_call&) { return gametest::answer{}; };
}

uint32_t check() {
    uint32_t r = bztest::call_c(EXIT_CHECK, {CONTEXT, BLOCK});
    gametest::expect_kept(0x0003 | 0x08 | 0x80 | 0x200);  // D0, D1, D3, D7, A1 are scratch
    return r;
}
void done() { core_hooks.service = kernel_service; }

// The calls as {pc, d0, d1, first stacked longs}; dde calls as {DDE, n}.
using call = std::vector<uint32_t>;
std::vector<call> calls(int stacked = 0) {
    std::vector<call> v;
    for (auto& c : w().calls) {
        call k{c.pc, c.d0};
        if (c.pc != DDE && c.pc != CD_SMQ && c.pc != TOP) {
            k.push_back(c.d1);
            int n = c.pc == CD_PLAY ? 4 : c.pc == ALPHABLIT ? 2 : c.pc == DDM ? 6 : c.pc == DM ? 4 : stacked;
            for (int i = 0; i < n; i++) k.push_back(c.s[i]);
        }
        v.push_back(k);
    }
    return v;
}
// The same with runs of dde(3) calls (whose number depends on timing) taken as one.
std::vector<call> squeezed() {
    std::vector<call> v;
    for (auto& k : calls())
        if (!(k == call{DDE, 3} && !v.empty() && v.back() == call{DDE, 3})) v.push_back(k);
    return v;
}

// The tick counts at cd_smq and at cd_play.
uint32_t smq_tick, play_tick;
void timed() {
    w().answers[CD_SMQ] = [](const gametest::lib_call&) {
        smq_tick = guest_rl(TICKS);
        return gametest::answer{};
    };
    w().answers[CD_PLAY] = [](const gametest::lib_call&) {
        play_tick = guest_rl(TICKS);
        return gametest::answer{};
    };
}

class Flow26ExitCheck : public flow26::Test {};

TEST_F(Flow26ExitCheck, PlayGoesOnAndOtherPhasesReturnZero) {
    for (uint16_t phase : {uint16_t(0), uint16_t(2), uint16_t(4), uint16_t(0x8000)}) {
        gametest::both_ways([&] { stage(); guest_ww(CONTEXT + gc::game_phase, phase); },
                            [&](std::vector<uint64_t>&) {
                                EXPECT_EQ(check(), 0u);
                                done();
                                EXPECT_TRUE(w().calls.empty());
                                EXPECT_EQ(guest_rw(CONTEXT + gc::game_phase), phase);
                                EXPECT_EQ(guest_rw(rec() + game::pr::power), 7);
                            });
    }
}

// Closing the last door wins: the puzzle's pass on stages 2 and 3, eegg pass 4, the queue
// emptied, 23 ticks, the music (10 on level 10, else 9).
TEST_F(Flow26ExitCheck, Won) {
    struct win { uint16_t stage, level; uint32_t item; bool puzzle; };
    for (win c : {win{2, 10, 10, true}, win{3, 1, 9, true}, win{5, 10, 10, false}, win{1, 9, 9, false}}) {
        gametest::both_ways(
            [&] {
                stage();
                guest_ww(CONTEXT + gc::open_door_count, 0);
                guest_ww(rec() + game::pr::stage, c.stage);
                guest_ww(rec() + game::pr::stage_in_level, c.level);
                timed();
            },
            [&](std::vector<uint64_t>&) {
                EXPECT_EQ(check(), 0u);
                done();
                std::vector<call> want;
                if (c.puzzle) want.push_back({PUZZLE, CONTEXT, 2});
                want.insert(want.end(), {{DDE, 4}, {DDE, 4}, {CD_SMQ, 0}, {DDE, 0}, {CD_PLAY, 0, 0, c.item, 0, 0, 0},
                                         {DDE, 3}});
                auto got = calls();
                for (auto& k : got)
                    if (k[0] == CD_SMQ) k[1] = 0;  // no argument
                EXPECT_EQ(got, want);
                EXPECT_EQ(guest_rw(CONTEXT + gc::game_phase), 1);
                EXPECT_EQ(play_tick - smq_tick, 23u);
                for (uint32_t i = 0; i < 2; i++) {
                    EXPECT_EQ(guest_rw(record(BLOCK, i) + game::eegg::pass), 4);
                    EXPECT_EQ(guest_rl(SEEN + 8 * i), record(BLOCK, i));
                    EXPECT_EQ(guest_rl(SEEN + 8 * i + 4), CONTEXT);
                }
            });
    }
}

// Losing: the texts by cause, one door open when the player died or the clock ran out,
// the waits for the dying row, the music's end and the parking column.
TEST_F(Flow26ExitCheck, Lost) {
    struct loss { uint16_t died; uint32_t time; uint16_t doors, open; bool time_text, doors_text; uint16_t open_after; };
    const loss cases[] = {
        {0, 0, 3, 1, true, false, 1},    // the clock
        {0, 0, 3, 3, true, false, 1},    // the clock with every door open: one open door is set first
        {0, 10, 3, 3, false, true, 3},   // every door open
        {0, 0, 1, 1, true, true, 1},     // both
        {1, 10, 3, 2, false, false, 1},  // the player died
        {1, 0, 3, 3, true, false, 1},
    };
    for (const loss& c : cases) {
        SCOPED_TRACE(testing::Message() << "died " << c.died << " time " << c.time << " open " << c.open);
        long yields = gametest::both_ways(
            [&] {
                stage();
                p(po::died, c.died);
                guest_wl(CONTEXT + gc::time_left, c.time);
                guest_ww(CONTEXT + gc::door_count, c.doors);
                guest_ww(CONTEXT + gc::open_door_count, c.open);
                guest_ww(rec() + game::pr::stage, 3);
                p(po::state_row, 6);
                timed();
                w().answers[CD_PLAY] = [](const gametest::lib_call&) {
                    play_tick = guest_rl(TICKS);
                    guest_wb(CD_BUSY, 1);
                    return gametest::answer{};
                };
                // The dying stars walk one column a tick; the music ends 40 ticks after it starts.
                on_tick = [] {
                    if (pw(po::state_column) < 5) p(po::state_column, uint16_t(pw(po::state_column) + 1));
                    if (guest_rb(CD_BUSY) && guest_rl(TICKS) > 5100) guest_wb(CD_BUSY, 0);
                };
            },
            [&](std::vector<uint64_t>& seen) {
                EXPECT_EQ(check(), 1u);
                done();
                std::vector<call> want = {{PUZZLE, CONTEXT, 2}};
                EXPECT_EQ(play_tick - smq_tick, 23u);
                if (c.time_text)
                    want.insert(want.end(), {{ALPHABLIT, FONT, BUF_112 + 0xB900, 0x1135ec, 1},
                                             {ALPHABLIT, FONT, BUF_108 + 0xB900, 0x1135f4, 1}});
                if (c.doors_text)
                    want.insert(want.end(), {{ALPHABLIT, FONT, BUF_112 + 0xB8C0, 0x1135fc, 1},
                                             {ALPHABLIT, FONT, BUF_108 + 0xB8C0, 0x11360b, 1}});
                want.insert(want.end(), {{DDE, 3}, {CD_SMQ, 0}, {DDE, 3}, {CD_PLAY, 0, 0, 8, 0, 0, 0}, {DDE, 3}});
                auto got = squeezed();
                for (auto& k : got)
                    if (k[0] == CD_SMQ) k[1] = 0;
                EXPECT_EQ(got, want);
                EXPECT_EQ(guest_rw(CONTEXT + gc::game_phase), 2);
                EXPECT_EQ(guest_rw(rec() + game::pr::power), 0);
                EXPECT_EQ(guest_rw(CONTEXT + gc::open_door_count), c.open_after);
                EXPECT_EQ(guest_rb(CD_BUSY), 0);
                EXPECT_EQ(pw(po::state_column), 5);
                seen.push_back(guest_rl(TICKS));
            });
        EXPECT_GT(yields, 0);
    }
}

// The music phase one step a call, then parking until row 6, column 5.
TEST_F(Flow26ExitCheck, MusicAndParking) {
    gametest::both_ways([&] { stage(); guest_ww(CONTEXT + gc::game_phase, 1); guest_wb(CD_BUSY, 1); },
                        [&](std::vector<uint64_t>&) {
                            EXPECT_EQ(check(), 0u);
                            EXPECT_EQ(guest_rw(CONTEXT + gc::game_phase), 1);
                            guest_wb(CD_BUSY, 0);
                            EXPECT_EQ(check(), 0u);
                            EXPECT_EQ(guest_rw(CONTEXT + gc::game_phase), 0xFFFF);
                            EXPECT_EQ(calls(), (std::vector<call>{{DDE, 3}, {DDE, 3}}));
                            struct at { uint16_t row, column; uint32_t result; };
                            for (at a : {at{6, 5, 1}, at{6, 4, 0}, at{5, 5, 0}, at{0, 0, 0}}) {
                                p(po::state_row, a.row);
                                p(po::state_column, a.column);
                                EXPECT_EQ(check(), a.result) << a.row << "," << a.column;
                            }
                            done();
                            EXPECT_EQ(w().calls.size(), 2u);
                        });
}

// Every door closed with the top exit armed: the doors leave the layout, the exit cell
// becomes an up elevator (none written when the cell is not known).
TEST_F(Flow26ExitCheck, TopExitOpens) {
    for (bool known : {true, false}) {
        gametest::both_ways(
            [&] {
                stage();
                guest_ww(CONTEXT + gc::open_door_count, 0);
                guest_ww(CONTEXT + gc::top_exit_armed, 1);
                guest_wl(CONTEXT + gc::blocked_elevator_cell, known ? LAYOUT + 18 + 2 * 4 : 0);
                guest_ww(CONTEXT + gc::blocked_elevator_column, 4);
                guest_wl(0, 0x00001234);
                for (uint32_t i = 0; i < 36; i++) guest_ww(LAYOUT + 18 + 2 * i, uint16_t(0x1000 * (i % 16) + i));
            },
            [&](std::vector<uint64_t>&) {
                EXPECT_EQ(check(), 0u);
                done();
                EXPECT_EQ(calls(), (std::vector<call>{{DDE, 4}, {DDE, 4}}));
                EXPECT_EQ(guest_rw(CONTEXT + gc::game_phase), 3);
                EXPECT_EQ(guest_rw(CONTEXT + gc::top_exit_armed), 0);
                EXPECT_EQ(guest_rw(BLINK), 1);
                EXPECT_EQ(guest_rw(PICTURE), 0);
                EXPECT_EQ(guest_rl(0), 0x00001234u);
                for (uint32_t i = 0; i < 36; i++) {
                    uint16_t was = uint16_t(0x1000 * (i % 16) + i), kind = was & 0xF000;
                    uint16_t want = i == 35 ? was : (kind == 0x1000 || kind == 0x2000) ? 0 : was;
                    if (known && i == 4) want = 0xF000;
                    EXPECT_EQ(guest_rw(LAYOUT + 18 + 2 * i), want) << "cell " << i;
                }
            });
    }
}

// The top exit phase: leaving (held by a fireball or an eegg record in flight), giving up,
// and the blinking on each floor.
TEST_F(Flow26ExitCheck, TopExitPhase) {
    auto top_stage = [] {
        stage();
        guest_ww(CONTEXT + gc::game_phase, 3);
        guest_wl(CONTEXT + gc::blocked_elevator_cell, LAYOUT + 18 + 2 * 4);
        guest_ww(CONTEXT + gc::blocked_elevator_column, 4);
        guest_ww(BLINK, 5);
    };
    auto at_exit = [] {
        guest_wl(P + po::cell, LAYOUT + 18 + 2 * 4);
        p(po::state_row, 1);
        p(po::state_column, 3);
        p(po::sub_state, 11);
    };
    // Leaving: top runs, and the kept count follows the block top leaves at ctx+584.
    gametest::both_ways(
        [&] {
            top_stage();
            at_exit();
            guest_ww(record(BLOCK, 1) + game::eegg::status, 1);
            guest_ww(CONTEXT + gc::fireballs + 32, 1);
            w().answers[TOP] = [](const gametest::lib_call&) {
                guest_wl(CONTEXT + gc::eegg_block, BLOCK_2);
                guest_ww(BLOCK_2, 7);
                return gametest::answer{};
            };
        },
        [&](std::vector<uint64_t>&) {
            EXPECT_EQ(check(), 0u);
            done();
            ASSERT_EQ(w().calls.size(), 1u);
            EXPECT_EQ(w().calls[0].pc, TOP);
            EXPECT_EQ(guest_rw(BLOCK), 7);
            EXPECT_EQ(guest_rw(BLINK), 5);
        });
    // Held: a fireball or an eegg record not at rest; any other sub-state is no leaving.
    struct hold { uint32_t at; uint16_t value; };
    for (hold h : {hold{CONTEXT + gc::fireballs + 32, 2}, hold{CONTEXT + gc::fireballs + 76 + 32, 0xFFFF},
                   hold{record(BLOCK, 1) + game::eegg::status, 2}}) {
        gametest::both_ways([&] { top_stage(); at_exit(); guest_ww(h.at, h.value); },
                            [&](std::vector<uint64_t>&) {
                                EXPECT_EQ(check(), 0u);
                                done();
                                EXPECT_TRUE(w().calls.empty());
                                EXPECT_EQ(guest_rw(BLINK), 5);
                            });
    }
    // Giving up: the clock out, or parked in row 6, column 5.
    for (int k = 0; k < 2; k++) {
        gametest::both_ways(
            [&] {
                top_stage();
                if (k == 0) guest_wl(CONTEXT + gc::time_left, 0);
                else p(po::state_row, 6), p(po::state_column, 5);
                guest_ww(CONTEXT + gc::frame_due, 1);
            },
            [&](std::vector<uint64_t>&) {
                EXPECT_EQ(check(), 0u);
                EXPECT_EQ(guest_rw(CONTEXT + gc::game_phase), 0);
                EXPECT_EQ(guest_rw(CONTEXT + gc::frame_due), 0);
                EXPECT_EQ(guest_rw(CONTEXT + gc::open_door_count), 1);
                EXPECT_EQ(guest_rw(BLOCK), 0);
                // The next call loses the stage (by the clock or by the open door).
                guest_wl(CONTEXT + gc::time_left, 0);
                p(po::state_row, 6), p(po::state_column, 5);
                EXPECT_EQ(check(), 1u);
                done();
                EXPECT_EQ(guest_rw(CONTEXT + gc::game_phase), 2);
            });
    }
    // Blinking: count, picture and floor before; what is drawn and the statics after.
    struct blink {
        int16_t count; uint16_t picture, floor;
        uint32_t pc, line, px, pl;  // pc 0: nothing drawn
        int16_t count_after; uint16_t picture_after;
    };
    const uint32_t x = 44 + 44 * 4, y = 72 - 31;
    const blink cases[] = {
        {5, 0, 2, 0, 0, 0, 0, 4, 0},              // counting down
        {1, 0, 0, DDM, 41, 170, 0, -1, 1},        // floor 0: picture 1 held
        {-1, 1, 0, 0, 0, 0, 0, -2, 1},            // held on floor 0 (the count never reaches 0)
        {-1, 1, 1, DDM, 5, 0, 33, 700, 0},        // away from floor 0: swapped at once
        {1, 0, 1, DDM, 5, 170, 0, 700, 1},
        {1, 0, 3, DM, 0, 170, 0, 700, 1},
        {1, 1, 4, DM, 0, 0, 33, 700, 0},
    };
    for (const blink& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << " picture " << c.picture << " floor " << c.floor);
        gametest::both_ways(
            [&] {
                top_stage();
                guest_ww(BLINK, uint16_t(c.count));
                guest_ww(PICTURE, c.picture);
                p(po::floor, c.floor);
            },
            [&](std::vector<uint64_t>&) {
                EXPECT_EQ(check(), 0u);
                done();
                std::vector<call> want;
                if (c.pc == DDM) want.push_back({DDM, x, y, DRAW, SHADOW, c.line, c.px, c.pl, DOORS});
                if (c.pc == DM) want.push_back({DM, x, y, DRAW, c.px, c.pl, DOORS});
                EXPECT_EQ(calls(), want);
                EXPECT_EQ(int16_t(guest_rw(BLINK)), c.count_after);
                EXPECT_EQ(guest_rw(PICTURE), c.picture_after);
            });
    }
}

}  // namespace
