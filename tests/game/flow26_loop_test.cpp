// The signal handler, main and the main loop against recording stand-ins; the handlers of
// the object and eegg records are interpreted stubs that call a recording pc.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recompiled/game/flow/loop.h"
#include "recompiled/game/game_layout.h"
#include "runtime/dispatch.h"
#include "runtime/hooks.h"
#include "tests/game/flow26_fixture.h"
#include "tests/support/log_capture.h"

namespace {

using gametest::answer;
using gametest::CONTEXT;
using gametest::lib_call;
using gametest::STATICS;
using gametest::w;
namespace gc = game::gc;
namespace pr = game::pr;
namespace po = game::po;
using flow26::RECORDER;

constexpr uint32_t SIGNAL_HANDLER = 0x11255e, MAIN = 0x1094ae, THE_GAME = 0x112a5e;
constexpr uint32_t EXIT = 0x11a876, ZORBO = 0x1096be, KB_READ = 0x11780e, KB_SSIG = 0x1178b8, DS_DISPATCH = 0x117076,
                   GAME_PAUSE = 0x10f9b8, PCB = 0x11665c, DATA = 0x1164f6, AUDIO = 0x116390, VIDEO_H = 0x11622a;
constexpr uint32_t INIT_MDIR = 0x106980, INIT_GDS = 0x1066d6, SET_INTERCEPT = 0x11a792, INIT_AUDIO = 0x106632,
                   INIT_VIDEO = 0x113c58, DC_CRLCT = 0x1175dc, DC_FLNK = 0x117646, EXEC1 = 0x1090d4,
                   DC_DLLCT = 0x1175f4, INIT_VIDMEM = 0x113dc4, INIT_PAUSE = 0x106a40, CD_INIT = 0x101256,
                   DS_OPEN = 0x1168a2, DS_LINK = 0x116796, CD_PLAY = 0x101324, CD_WAIT = 0x10130a,
                   SC_ATTEN = 0x117592, OPEN_LEVEL = 0x10f7ec, LOAD_W_ANIM = 0x1080e8, EXIT_BZ = 0x103b2a;
constexpr uint32_t INIT_THE_GAME = 0x106ada, DDE = 0x117018, EEGG_COLL = 0x102af6, COLOR_CYCLE = 0x102068,
                   POWER_CHECK = 0x10fb42, SCORING = 0x111868, PLAY_AFX = 0x108bf4, ELEV = 0x103154,
                   CHECK_DOORS = 0x10263e, SFB = 0x112264, CLUT_CHANGE = 0x101d42, POWER_CYCLE = 0x101ebc,
                   PUZZLE = 0x10fc28, CD_SMQ = 0x1019a4, DC_RELEA = 0x11761e, IN_STAGE = 0x1087a0,
                   LOAD_ALL = 0x1084ee, MEMSET = 0x119c26, SET_UP_CLUT = 0x113ffc, UNFADE = 0x1042f2,
                   HAT = 0x1023ce, EXIT_CHECK = 0x1130b4, AFTER = 0x10036a;

constexpr uint32_t VIDEO = 7, AUDIO_PATH = 9, KEYBOARD = 11, FCT_A = 0x11, FCT_B = 0x12, LCT_B = 0x22;
// Guest addresses where the tests lay out their records. Two tests tell object records from eegg
// records by address alone, so the context's objects have to lie below BLOCK. STUBS has room for
// the sixteen stubs of stage_setup, 0x10 bytes apart; SEEK_STUB starts right behind them, at
// 0x1d0100.
constexpr uint32_t P = 0x181000, LAYOUT = 0x182000, BLOCK = 0x183000, BLOCK_2 = 0x186000, SMAP = 0x189000,
                   STUBS = 0x1d0000, OPENING = 0x1b0000;
constexpr uint32_t BUF_108 = 0x1e1000, BUF_112 = 0x1e2000;

class Flow26Signal : public flow26::Test {};
class Flow26Main : public flow26::LoopTest {};
class Flow26Loop : public flow26::LoopTest {};

// A call as {pc, d0, d1, stacked...}: `stacked` longs for the pcs given, none for the rest.
using call = std::vector<uint32_t>;
struct shape {
    uint32_t pc;
    int args;  // 0: pc alone; 1: pc, d0; 2: pc, d0, d1; 2 + n: and n stacked longs
};
// Flattens the recorded calls into rows that compare with ==. A pc without a shape shows D0 and
// D1. A shape of 4 gives five values: for DC_CRLCT the pc, D0, D1 and the first two stacked longs.
// Giving a smaller shape leaves out registers that hold no argument, so that leftovers don't
// decide the result.
std::vector<call> calls(const std::vector<shape>& shapes) {
    std::vector<call> v;
    for (const lib_call& c : w().calls) {
        int n = 2;
        for (const shape& s : shapes)
            if (s.pc == c.pc) n = s.args;
        call k{c.pc};
        if (n >= 1) k.push_back(c.d0);
        if (n >= 2) k.push_back(c.d1);
        for (int j = 0; j + 2 < n; j++) k.push_back(c.s[j]);
        v.push_back(k);
    }
    return v;
}

// ---- signal_handler

constexpr uint32_t SEEK_STUB = STUBS + 0x100;

struct signal_case {
    uint32_t signal;
    uint32_t seek;  // the long at static 0x2210
    std::vector<call> want;
    uint16_t woken;  // field_signal_seen afterwards
};

// State shared by the signal tests. With pause_state 1 the pause key counts; the key cases write
// their own value over it. EXIT's answer has its second field true, which ends the run there
// instead of returning to the handler, as a real exit would.
void signal_setup() {
    guest_wl(CONTEXT + gc::keyboard_path, KEYBOARD);
    guest_ww(CONTEXT + gc::pause_state, 1);
    flow26::handler_stub(SEEK_STUB);
    w().answers[EXIT] = [](const lib_call&) { return answer{0, true}; };
}

// The high byte picks the action: 0xFF03 goes to VIDEO_H, 0xFE02 to AUDIO, 0xFD01 to DATA and
// 0xFC00 to PCB, each with the whole signal in D0 and 0 in D1. Where a row holds KEEP[1], the call
// is made with D1 untouched. 0x0203 calls nothing and shows in signal_200 alone.
TEST_F(Flow26Signal, EachSignalReachesItsAction) {
    const std::vector<signal_case> cases = {
        {0x0100, 0, {{ZORBO, CONTEXT, gametest::KEEP[1]}}, 0},
        {0x0101, 0, {{ZORBO, CONTEXT, gametest::KEEP[1]}}, 0},
        {0x0203, 0, {}, 1},
        {0xFF03, 0, {{VIDEO_H, 0xFF03, 0}}, 0},
        {0xFC00, 0, {{PCB, 0xFC00, 0}}, 0},
        {0xFD01, 0, {{DATA, 0xFD01, 0}}, 0},
        {0xFE02, 0, {{AUDIO, 0xFE02, 0}}, 0},
        {0xFB00, SEEK_STUB, {{RECORDER, 0xFB00, 0}}, 0},
        {0xFB00, 0, {}, 0},  // no seek routine: nothing is called
        {0x0800, 0, {}, 0},
        {0x0003, 0, {{EXIT, 0, gametest::KEEP[1]}}, 0},
    };
    for (const signal_case& k : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "signal " << k.signal << " seek " << k.seek);
        gametest::both_ways(
            [&] {
                signal_setup();
                guest_wl(STATICS + game::statics::seek_done, k.seek);
            },
            [&](std::vector<uint64_t>&) {
                bztest::call_c(SIGNAL_HANDLER, {k.signal, gametest::KEEP[1]});
                EXPECT_EQ(calls({}), k.want);
                EXPECT_EQ(guest_rw(CONTEXT + gc::signal_200), k.woken);
                // Signal 3 ends in exit and doesn't return, so its registers can't be compared. In
                // the mask of expect_kept a set bit frees a register: bit 0 is D0, which may
                // change.
                if (k.signal != 3) {
                    EXPECT_EQ(cpu.d[1], gametest::KEEP[1]);
                    gametest::expect_kept(0x0001);
                }
            });
    }
}

// The keyboard: kb_read's answer writes the key code and flags through its two pointers
// (or fails and writes nothing over a stack that holds the pause key where the locals lie).
struct key_case {
    const char* what;
    uint16_t pause_state;
    bool read_ok;
    uint16_t code;
    uint8_t flags;
    bool queued;
};

// A pause is queued when three things hold: the read succeeded, the code is 0x0082 with flag bit 0
// set, and pause_state is not 0. Each refusing row breaks one of them and keeps the rest; flags
// 0x02, for instance, differ from the accepted 0x03 in bit 0 alone.
TEST_F(Flow26Signal, KeyboardQueuesThePauseOnlyForThePauseKey) {
    const std::vector<key_case> cases = {
        {"the pause key in play", 1, true, 0x0082, 0x01, true},
        {"the pause key while paused", 2, true, 0x0082, 0x03, true},
        {"the pause key while it is ignored", 0, true, 0x0082, 0x01, false},
        {"flag bit 0 clear", 1, true, 0x0082, 0x02, false},
        {"another key", 1, true, 0x0083, 0x01, false},
        {"a failed read over the pause key's bytes", 1, false, 0, 0, false},
    };
    for (const key_case& k : cases) {
        SCOPED_TRACE(k.what);
        gametest::both_ways(
            [&] {
                signal_setup();
                guest_ww(CONTEXT + gc::pause_state, k.pause_state);
                // What earlier calls left on the stack: the pause key and its flag where the
                // handler's locals will lie.
                for (uint32_t a = bztest::STACK_TOP - 256; a < bztest::STACK_TOP; a += 4) guest_wl(a, 0x00820001);
                w().answers[KB_READ] = [k](const lib_call& c) {
                    if (!k.read_ok) return answer{0xffffffff, false, 208};
                    guest_ww(c.s[0], k.code);
                    guest_wb(c.s[1], k.flags);
                    return answer{0};
                };
            },
            [&](std::vector<uint64_t>&) {
                bztest::call_c(SIGNAL_HANDLER, {0x0400, gametest::KEEP[1]});
                ASSERT_GE(w().calls.size(), 2u);
                const lib_call& read = w().calls[0];
                EXPECT_EQ(read.pc, KB_READ);
                EXPECT_EQ(read.d0, KEYBOARD);
                EXPECT_EQ(read.d1, 2u);
                EXPECT_EQ(read.s[1], read.s[0] + 3) << "the flag byte lies three bytes after the key word";
                std::vector<call> want = {{KB_READ}};
                if (k.queued) want.push_back({DS_DISPATCH, GAME_PAUSE, 0});
                // The request for the next keyboard signal comes last and in every case, the
                // failed read included; 0x400 is the signal just handled. Without it one bad read
                // would end the keyboard's signals.
                want.push_back({KB_SSIG, KEYBOARD, 0x400});
                EXPECT_EQ(calls({{KB_READ, 0}}), want);
                EXPECT_EQ(cpu.d[1], gametest::KEEP[1]);
                gametest::expect_kept(0x0001);
            });
    }
}

// The stand-ins take the place of the program's own routines while these tests run: cd_play
// is built, yet the call reaches the recording stand-in.
constexpr uint32_t CD_PLAY_PC = 0x101324;
TEST_F(Flow26Signal, StandInsOverrideTheProgramsRoutines) {
    gametest::both_ways_body([](std::vector<uint64_t>&) {
        // Without a program routine at this pc, the comparison with null below would prove
        // nothing.
        ASSERT_NE(gametest::program_routine(CD_PLAY_PC), nullptr);
        uint32_t pc = CD_PLAY_PC;
        EXPECT_NE(lookup_host_routine(pc), gametest::program_routine(CD_PLAY_PC));
        bztest::call_c(CD_PLAY_PC, {0, 0x300, 1, 2, 3, 4});
        ASSERT_EQ(w().calls.size(), 1u);
        EXPECT_EQ(w().calls[0].pc, CD_PLAY_PC);
        EXPECT_EQ(guest_rb(STATICS + game::statics::cd_busy), 0) << "the program's cd_play did not run";
    });
}

// ---- main

constexpr uint32_t NAME = 0x190800, EXTRA_LCT = 0x33, BLOCK_BODY = 0x100, BLOCK_ROUTINE = 0x200;
uint32_t record_of(uint16_t player) { return CONTEXT + gc::player_records + gc::player_record_size * player; }

// Lays out what main reads and answers the calls whose results it uses. The opening block chains
// two offsets: the long at +48 gives the body at 0x1b0100, and the long at body +4 gives 0x200,
// which counts from the block's start and not the body's, so the stub stands at 0x1b0200.
void main_setup() {
    guest_wl(CONTEXT + gc::video_path, VIDEO);
    guest_wl(CONTEXT + gc::audio_path, AUDIO_PATH);
    guest_wl(CONTEXT + gc::fct_b, FCT_B);
    guest_wl(CONTEXT + gc::lct_b, LCT_B);
    guest_wl(CONTEXT + gc::mapped_code, OPENING);
    guest_ww(CONTEXT + gc::current_player, 1);
    guest_ww(record_of(1) + pr::stage, 0xFFFE);  // sign-extended on the way to open_level
    guest_wl(STATICS + game::statics::signal_routine, SIGNAL_HANDLER);
    // The opening block: its body at +0x100, the routine's offset 0x200 at body +4.
    guest_wl(OPENING + 48, BLOCK_BODY);
    guest_wl(OPENING + BLOCK_BODY + 4, BLOCK_ROUTINE);
    flow26::handler_stub(OPENING + BLOCK_ROUTINE);
    w().answers[INIT_VIDEO] = [](const lib_call&) { return answer{NAME}; };
    w().answers[DC_CRLCT] = [](const lib_call&) { return answer{EXTRA_LCT}; };
    w().answers[EXIT] = [](const lib_call&) { return answer{0, true}; };
    w().answers[EXIT_BZ] = [](const lib_call&) { return answer{0x77}; };
    static int games;
    // Static because the answer's lambda captures nothing, and zeroed in each setup, so that every
    // run of main sees the_game return 1, 1 and 0: three calls, then the end.
    games = 0;
    w().answers[THE_GAME] = [](const lib_call&) { return answer{++games < 3 ? 1u : 0u}; };
}

const std::vector<shape> MAIN_SHAPES = {{INIT_MDIR, 0}, {INIT_GDS, 0}, {SET_INTERCEPT, 1}, {INIT_AUDIO, 0},
                                        {INIT_VIDEO, 0}, {DC_CRLCT, 4},  {DC_FLNK, 4},  {EXEC1, 1},
                                        {INIT_VIDMEM, 0}, {INIT_PAUSE, 0}, {CD_INIT, 0}, {CD_PLAY, 6},
                                        {CD_WAIT, 0},     {OPEN_LEVEL, 3}, {THE_GAME, 1}, {EXIT_BZ, 1}};
TEST_F(Flow26Main, BringsTheGameUpAndRunsTheLoopWhileItGoesOn) {
    gametest::both_ways(main_setup, [](std::vector<uint64_t>&) {
        uint32_t r = bztest::call_c(MAIN);
        EXPECT_EQ(r, 0x77u) << "exit_bz's D0";
        const uint32_t st64 = STATICS + game::statics::stream_records;
        // The order matters: the extra line table is linked to FCT_B before EXEC1 runs, LCT_B is
        // linked again after it, and the extra table is deleted last, when nothing shown links to
        // it any more. Pcs without a shape, such as DS_OPEN and SC_ATTEN, appear with D0 and D1.
        const std::vector<call> want = {
            {INIT_MDIR},
            {INIT_GDS},
            {SET_INTERCEPT, SIGNAL_HANDLER},
            {INIT_AUDIO},
            {INIT_VIDEO},
            {DC_CRLCT, VIDEO, 1, 560, 0},
            {DC_FLNK, VIDEO, FCT_B, EXTRA_LCT, 0},
            {EXEC1, NAME},
            {DC_FLNK, VIDEO, FCT_B, LCT_B, 0},
            {DC_DLLCT, VIDEO, EXTRA_LCT},
            {INIT_VIDMEM},
            {INIT_PAUSE},
            {CD_INIT},
            {DS_OPEN, st64, 0x109648},
            {DS_LINK, st64, 0x109656},
            {CD_PLAY, 0, 0x300, 0, OPENING, 0, 0},
            {CD_WAIT},
            {RECORDER, CONTEXT, BLOCK_ROUTINE},  // the opening block's routine: D1 = its own offset
            {SC_ATTEN, AUDIO_PATH, 0},
            {OPEN_LEVEL, 0xFFFFFFFE, 0, 1},
            {LOAD_W_ANIM, 1, 0},
            {THE_GAME, CONTEXT},
            {THE_GAME, CONTEXT},
            {THE_GAME, CONTEXT},
            {EXIT_BZ, 0},
        };
        EXPECT_EQ(calls(MAIN_SHAPES), want);
        EXPECT_EQ(guest_rl(STATICS + game::statics::extra_lct), EXTRA_LCT);
    });
}

// Each display call that fails ends the process with errno at once.
TEST_F(Flow26Main, AFailingDisplayCallExitsWithErrno) {
    // calls_before counts the start-up calls ahead of the failing one. DC_CRLCT has five ahead of
    // it; the second DC_FLNK has eight: those five, DC_CRLCT, the first DC_FLNK and EXEC1. The
    // test then expects two calls more, the failing one and EXIT.
    struct failing {
        uint32_t pc;
        int nth;  // which call of that pc fails
        size_t calls_before;
    };
    for (const failing& f : {failing{DC_CRLCT, 1, 5}, failing{DC_FLNK, 1, 6}, failing{DC_FLNK, 2, 8},
                             failing{DC_DLLCT, 1, 9}}) {
        SCOPED_TRACE(testing::Message() << std::hex << f.pc << " call " << f.nth);
        gametest::both_ways(
            [&] {
                main_setup();
                // Counts the calls of the failing pc and is zeroed in each setup, so that nth
                // means the same in every run. The answer below replaces main_setup's for that pc,
                // so it has to be set after main_setup.
                static int seen;
                seen = 0;
                int nth = f.nth;
                uint32_t ok = f.pc == DC_CRLCT ? EXTRA_LCT : 0;
                w().answers[f.pc] = [nth, ok](const lib_call&) {
                    return ++seen == nth ? answer{0xffffffff, false, 0xC3} : answer{ok};
                };
            },
            [&](std::vector<uint64_t>&) {
                bztest::call_c(MAIN);
                ASSERT_EQ(w().calls.size(), f.calls_before + 2);
                EXPECT_EQ(w().calls[f.calls_before].pc, f.pc);
                EXPECT_EQ(w().calls.back().pc, EXIT);
                EXPECT_EQ(w().calls.back().d0, 0xC3u) << "exit with errno";
            });
    }
}

// ---- the_game

constexpr uint16_t SOUND = 9, MIDDLE_PASS = 5;
constexpr uint32_t AFTER_RESULT = 0x1234;

// Reads current_player anew on each call, so a test that changes the player has to do so before it
// writes through rec().
uint32_t rec() { return record_of(guest_rw(CONTEXT + gc::current_player)); }
uint32_t eegg(uint32_t block, uint32_t i) { return block + game::eegg_block::records + game::eegg::size * i; }
uint32_t fireball(uint32_t i) { return CONTEXT + gc::fireballs + gc::object_size * i; }
uint32_t star(uint32_t i) { return CONTEXT + gc::stars + gc::object_size * i; }

// The handlers' calls, in order: the record and the pass word it found.
std::vector<std::pair<uint32_t, uint16_t>> handled;
// exit_check's results, one per call (then 1).
std::vector<uint32_t> checks;

// count is what the loop is told, records how many handlers are filled in. The handler's address
// is the first long of a record. Record i gets stub 8 + i, behind stubs 0 to 6 of the objects, so
// with the sixteen stubs of stage_setup there is room for at most 8 records.
void eegg_block(uint32_t block, uint16_t count, uint32_t records) {
    guest_ww(block, count);
    for (uint32_t i = 0; i < records; i++) guest_wl(eegg(block, i), STUBS + 0x10 * (8 + i));
}

// A stage in play with two eegg records; init_the_game leaves frame_due set and lets the
// first field run (frame_sync).
void stage_setup() {
    guest_wl(CONTEXT + gc::video_path, VIDEO);
    guest_wl(CONTEXT + gc::fct_a, FCT_A);
    guest_wl(CONTEXT + gc::sound_map, SMAP);
    guest_wl(CONTEXT + gc::stage_layout, LAYOUT);
    guest_wl(CONTEXT + gc::eegg_block, BLOCK);
    guest_wl(CONTEXT + gc::player_object, P);
    guest_wl(CONTEXT + gc::display_buffer_1, BUF_108);
    guest_wl(CONTEXT + gc::display_buffer_2, BUF_112);
    // The layout's time is 300 and the time left 20, so time_left tells a test whether the stage's
    // time was loaded again.
    guest_wl(LAYOUT + game::sl::time, 300);
    guest_wl(CONTEXT + gc::time_left, 20);
    guest_ww(CONTEXT + gc::current_player, 0);
    guest_ww(rec() + pr::stage, 5);
    guest_ww(rec() + pr::stage_in_level, 4);
    for (uint32_t i = 0; i < 16; i++) flow26::handler_stub(STUBS + 0x10 * i);
    for (uint32_t i = 0; i < 2; i++) guest_wl(fireball(i), STUBS + 0x10 * i);
    for (uint32_t i = 0; i < 5; i++) guest_wl(star(i), STUBS + 0x10 * (2 + i));
    eegg_block(BLOCK, 2, 2);
    guest_wl(CONTEXT + gc::eegg_cell, 0x182222);
    handled.clear();
    checks.clear();
    w().pass = {THE_GAME};
    // The stub arrives with the record's address in D0. Object and eegg records keep the pass word
    // at different offsets, so the address picks the offset. The range starts at the first star
    // and ends behind the second fireball; it covers both groups because the stars come first in
    // the context.
    w().answers[RECORDER] = [](const lib_call& c) {
        uint32_t r = c.d0;
        bool object = (r >= CONTEXT + gc::stars && r < CONTEXT + gc::fireballs + 2 * gc::object_size);
        handled.push_back({r, guest_rw(r + (object ? game::obj::pass : game::eegg::pass))});
        return answer{};
    };
    w().answers[INIT_THE_GAME] = [](const lib_call&) {
        guest_ww(CONTEXT + gc::frame_due, 1);
        guest_ww(CONTEXT + gc::frame_ready, 0);
        guest_ww(P + po::frame_sync, 1);
        return answer{};
    };
    w().answers[EXIT_CHECK] = [](const lib_call&) {
        uint32_t r = 1;
        // A result of 0 sends the loop round again and 1 ends it, so checks of {0, 0} give three
        // passes. Once the list is used up the answer stays 1, which keeps a test from looping on.
        if (!checks.empty()) r = checks.front(), checks.erase(checks.begin());
        return answer{r};
    };
    w().answers[AFTER] = [](const lib_call&) { return answer{AFTER_RESULT}; };
}

uint32_t run_game() {
    uint32_t r = bztest::call_c(THE_GAME, {CONTEXT, gametest::KEEP[1]}, 100'000'000);
    w().calls.erase(w().calls.begin());  // the call of the_game itself
    EXPECT_EQ(cpu.d[1], gametest::KEEP[1]);
    gametest::expect_kept(0x0001 | 0x0008 | 0x0020 | 0x0040 | 0x0080);  // D0, D3, D5-D7 not kept
    return r;
}

const std::vector<shape> LOOP_SHAPES = {{DDE, 1},        {EEGG_COLL, 2}, {COLOR_CYCLE, 1}, {POWER_CHECK, 0},
                                        {SCORING, 3},    {PLAY_AFX, 1},  {ELEV, 2},        {CHECK_DOORS, 1},
                                        {SFB, 2},        {CLUT_CHANGE, 2}, {POWER_CYCLE, 1}, {PUZZLE, 2},
                                        {CD_SMQ, 0},     {DC_RELEA, 1},  {CD_WAIT, 0},     {IN_STAGE, 1},
                                        {OPEN_LEVEL, 3}, {LOAD_ALL, 2},  {MEMSET, 3},      {SET_UP_CLUT, 3},
                                        {UNFADE, 2},     {HAT, 1},       {EXIT_CHECK, 2},  {AFTER, 1},
                                        {INIT_THE_GAME, 2}, {RECORDER, 1}};
std::vector<call> loop_calls() { return calls(LOOP_SHAPES); }
void add(std::vector<call>& v, std::initializer_list<call> more) { v.insert(v.end(), more); }
// A pass of one group's records: the polls before each, then its handler.
void group(std::vector<call>& v, uint32_t poll, std::initializer_list<uint32_t> records) {
    // The polls come before each record, not once per group: two records with poll 2 give DDE 2,
    // the first record, DDE 2, the second record.
    for (uint32_t r : records) add(v, {{DDE, poll}, {RECORDER, r}});
}

TEST_F(Flow26Loop, OneFramePassInOrder) {
    gametest::both_ways(
        [] {
            stage_setup();
            guest_ww(eegg(BLOCK, 1) + game::eegg::requested_pass, MIDDLE_PASS);
            guest_ww(rec() + pr::palette_request, 1);
            guest_ww(rec() + pr::power, 3);
            guest_wl(SMAP + 10, 0x5000);
            guest_wl(SMAP + 18, 0x4000);
            // The first record's last pass asks for a sound.
            w().answers[RECORDER] = [](const lib_call& c) {
                uint32_t r = c.d0;
                bool object = r < BLOCK;
                uint16_t pass = guest_rw(r + (object ? game::obj::pass : game::eegg::pass));
                handled.push_back({r, pass});
                // The request is made in the middle of the last pass, so PLAY_AFX has to follow at
                // once, before the second record's polls. A loop that played sounds after the
                // whole group would give another order.
                if (r == eegg(BLOCK, 0) && pass == 2) guest_ww(CONTEXT + gc::sound_request, SOUND);
                return answer{};
            };
        },
        [](std::vector<uint64_t>& seen) {
            EXPECT_EQ(run_game(), AFTER_RESULT);
            // The first pass runs the objects and then the eegg block; the last pass turns this
            // round, with the eegg records first. SFB gets each fireball between the fireballs'
            // last pass and the stars'. The requested middle pass reaches the second eegg record
            // alone.
            std::vector<call> want = {{INIT_THE_GAME, CONTEXT, 0}, {DDE, 8}, {EEGG_COLL, CONTEXT, 2},
                                      {COLOR_CYCLE, CONTEXT}};
            group(want, 2, {fireball(0), fireball(1)});
            group(want, 2, {star(0), star(1), star(2), star(3), star(4)});
            group(want, 4, {eegg(BLOCK, 0), eegg(BLOCK, 1)});
            add(want, {{POWER_CHECK}, {SCORING, 0, 0, 0}, {DDE, 4}, {RECORDER, eegg(BLOCK, 1)}});
            add(want, {{DDE, 4}, {RECORDER, eegg(BLOCK, 0)}, {PLAY_AFX, SOUND}, {DDE, 4}, {RECORDER, eegg(BLOCK, 1)}});
            add(want, {{ELEV, CONTEXT, 0}, {CHECK_DOORS, CONTEXT}});
            group(want, 2, {fireball(0), fireball(1)});
            add(want, {{DDE, 2}, {SFB, fireball(0), CONTEXT}, {DDE, 2}, {SFB, fireball(1), CONTEXT}});
            group(want, 2, {star(0), star(1), star(2), star(3), star(4)});
            add(want, {{CLUT_CHANGE, CONTEXT, 0xFFFFFFFF}, {POWER_CYCLE, CONTEXT}, {PUZZLE, CONTEXT, 1},
                       {EXIT_CHECK, CONTEXT, BLOCK}, {AFTER, CONTEXT}});
            EXPECT_EQ(loop_calls(), want);
            // The passes each record saw.
            std::vector<std::pair<uint32_t, uint16_t>> passes;
            // Nineteen handler calls in all: the seven objects and the two eegg records twice
            // each, and the one middle pass.
            for (uint32_t i = 0; i < 2; i++) passes.push_back({fireball(i), 1});
            for (uint32_t i = 0; i < 5; i++) passes.push_back({star(i), 1});
            for (uint32_t i = 0; i < 2; i++) passes.push_back({eegg(BLOCK, i), 1});
            passes.push_back({eegg(BLOCK, 1), MIDDLE_PASS});
            for (uint32_t i = 0; i < 2; i++) passes.push_back({eegg(BLOCK, i), 2});
            for (uint32_t i = 0; i < 2; i++) passes.push_back({fireball(i), 2});
            for (uint32_t i = 0; i < 5; i++) passes.push_back({star(i), 2});
            EXPECT_EQ(handled, passes);
            // frame_ready is the word right behind frame_due, so one long read checks both:
            // 0x00000001 is 0 and then 1.
            EXPECT_EQ(guest_rl(CONTEXT + gc::frame_due), 1u) << "frame_due 0 and frame_ready 1";
            EXPECT_EQ(guest_rw(eegg(BLOCK, 1) + game::eegg::requested_pass), 0) << "the request is taken once";
            EXPECT_EQ(guest_rw(CONTEXT + gc::sound_request), 0);
            EXPECT_EQ(guest_rw(rec() + pr::palette_request), 0);
            EXPECT_EQ(guest_rl(SMAP + 18), 0x5000u) << "the sound map's position taken over in play";
            seen.push_back(handled.size());
        });
}

// Without frame_due a pass polls, tests the door, the follow-up and the sound map, and asks
// exit_check; the power cycle waits while the sparkle runs, and the sound map's position
// stays out of play.
TEST_F(Flow26Loop, PassesWithoutAFrameAndTheirTests) {
    gametest::both_ways(
        [] {
            stage_setup();
            checks = {0, 0};
            // This answer leaves frame_due alone, so no handler group runs and a pass comes down
            // to DDE with 8 and exit_check.
            w().answers[INIT_THE_GAME] = [](const lib_call&) {
                guest_ww(P + po::frame_sync, 1);
                return answer{};
            };
            guest_ww(CONTEXT + gc::game_phase, 1);
            guest_wl(SMAP + 10, 0x5000);
            guest_wl(SMAP + 18, 0x4000);
            // The player in row 4, column 0, but at another cell than the easter-egg door's;
            // a solved puzzle on a stage without a follow-up.
            guest_ww(P + po::state_row, 4);
            guest_wl(P + po::cell, 0x182224);
            guest_ww(CONTEXT + gc::puzzle_solved, 1);
        },
        [](std::vector<uint64_t>&) {
            EXPECT_EQ(run_game(), AFTER_RESULT);
            const std::vector<call> want = {{INIT_THE_GAME, CONTEXT, 0}, {DDE, 8}, {EXIT_CHECK, CONTEXT, BLOCK},
                                            {DDE, 8},                    {EXIT_CHECK, CONTEXT, BLOCK},
                                            {DDE, 8},                    {EXIT_CHECK, CONTEXT, BLOCK},
                                            {AFTER, CONTEXT}};
            EXPECT_EQ(loop_calls(), want);
            EXPECT_EQ(guest_rl(SMAP + 18), 0x4000u);
            EXPECT_EQ(guest_rw(CONTEXT + gc::puzzle_solved), 1) << "no follow-up: it stays set";
        });
}

// The loop waits for the player's first field before its first pass: the first field comes
// at the fifth service.
int services = 0, services_at_first_poll = 0;
void (*kernel_service)() = nullptr;
// Takes the place of the kernel's service hook. Setting the deadline back to 0 keeps the service
// due, so the waiting loop comes here again and again until the fifth call lets the field run.
void field_service() {
    if (++services == 5) guest_ww(P + po::frame_sync, 1);
    cpu.deadline = 0;
}

TEST_F(Flow26Loop, WaitsForThePlayersFirstField) {
    long yields = gametest::both_ways(
        [] {
            stage_setup();
            // Without frame_sync set here, field_service is the one place that can end the wait.
            w().answers[INIT_THE_GAME] = [](const lib_call&) { return answer{}; };
            services = 0, services_at_first_poll = 0;
            w().answers[DDE] = [](const lib_call&) {
                if (!services_at_first_poll) services_at_first_poll = services;
                return answer{};
            };
            // Each setup saves the hook anew, so the body must put it back before the next setup,
            // or kernel_service would hold field_service itself.
            kernel_service = core_hooks.service;
            core_hooks.service = field_service;
            cpu.deadline = 0;
        },
        [](std::vector<uint64_t>&) {
            run_game();
            core_hooks.service = kernel_service;
            EXPECT_EQ(services_at_first_poll, 5);
        });
    EXPECT_GT(yields, 0);
}

// A block count of 0 or below runs no record in any pass.
TEST_F(Flow26Loop, NoRecordsForACountOfZeroOrBelow) {
    // 0xFFFF is -1 as a signed word. A loop that took the count as unsigned would run through
    // 65535 records.
    for (uint16_t count : {uint16_t(0), uint16_t(0xFFFF)}) {
        gametest::both_ways(
            [count] {
                stage_setup();
                guest_ww(BLOCK, count);
                guest_ww(eegg(BLOCK, 0) + game::eegg::requested_pass, MIDDLE_PASS);
            },
            [count](std::vector<uint64_t>&) {
                run_game();
                for (auto& [r, pass] : handled) EXPECT_LT(r, BLOCK) << "only object records";
                // The two fireballs and the five stars, each in two passes.
                EXPECT_EQ(handled.size(), 14u);
                // Index 2 is the third call, behind init_the_game and the first polls. The count
                // arrives sign-extended, 0xFFFF as 0xFFFFFFFF.
                EXPECT_EQ(loop_calls()[2], (call{EEGG_COLL, CONTEXT, uint32_t(int32_t(int16_t(count)))}));
                EXPECT_EQ(guest_rw(eegg(BLOCK, 0) + game::eegg::requested_pass), MIDDLE_PASS);
            });
    }
}

// The easter-egg door: the stage changes in place, the highest pair follows, and the kept
// block is taken afresh.
struct egg_case {
    const char* what;
    // Stage and level compare as a pair, stage first: (3, 2) replaces (1, 6) though its level is
    // lower, (7, 7) replaces (7, 5), and neither (8, 1) nor (7, 9) gives way to (7, 7).
    int16_t stage, level, top_stage, top_level;
    uint8_t flags;
    int16_t new_stage, new_level, new_top_stage, new_top_level;
    // armed is 1 in the rows that lead to stage 7 and 0 in the one that leads to stage 3.
    // puzzle_done starts at 1 in each case and is cleared unless bit 2 of the flags, 0x04, is set.
    uint16_t armed, puzzle_done;
};

TEST_F(Flow26Loop, EasterEggDoorChangesTheStage) {
    const std::vector<egg_case> cases = {
        {"stage 1 to stage 3", 1, 6, 1, 6, 0, 3, 2, 3, 2, 0, 0},
        {"to stage 7 over a pair of 7 and 5", 5, 3, 7, 5, 0, 7, 7, 7, 7, 1, 0},
        {"a higher stage recorded stays", 5, 3, 8, 1, 0, 7, 7, 8, 1, 1, 0},
        {"the same stage at a higher level stays", 5, 3, 7, 9, 0, 7, 7, 7, 9, 1, 0},
        {"bit 2 keeps the puzzle off", 2, 1, 2, 1, 0x04, 7, 7, 7, 7, 1, 1},
    };
    for (const egg_case& k : cases) {
        SCOPED_TRACE(k.what);
        gametest::both_ways(
            [&] {
                stage_setup();
                w().answers[INIT_THE_GAME] = [](const lib_call& c) {
                    guest_ww(P + po::frame_sync, 1);
                    // D1 is 0 at the start of the game and 1 after a change of stage. Row 7 keeps
                    // the next pass from taking the door again, and the new block address shows
                    // whether the loop reads eegg_block again or goes on with the address it kept.
                    if (c.d1 == 1) {  // the new stage: the player starts afresh
                        guest_ww(P + po::state_row, 7);
                        guest_wl(CONTEXT + gc::eegg_block, BLOCK_2);
                        eegg_block(BLOCK_2, 1, 1);
                    }
                    return answer{};
                };
                checks = {0};
                guest_ww(rec() + pr::stage, uint16_t(k.stage));
                guest_ww(rec() + pr::stage_in_level, uint16_t(k.level));
                guest_ww(rec() + pr::top_stage, uint16_t(k.top_stage));
                guest_ww(rec() + pr::top_level, uint16_t(k.top_level));
                guest_wb(rec() + pr::flags, k.flags);
                guest_ww(rec() + pr::puzzle_done, 1);
                guest_ww(P + po::state_row, 4);
                guest_ww(P + po::state_column, 0);
                // 0x182222 is what stage_setup put in eegg_cell; together with row 4 and column 0
                // it places the player at the door from the first pass on.
                guest_wl(P + po::cell, 0x182222);
            },
            [&](std::vector<uint64_t>&) {
                run_game();
                std::vector<call> want = {{INIT_THE_GAME, CONTEXT, 0},
                                          {DDE, 8},
                                          {CD_SMQ},
                                          {DC_RELEA, VIDEO},
                                          {DC_RELEA, VIDEO},
                                          {CD_WAIT},
                                          {PUZZLE, CONTEXT, 2},
                                          {IN_STAGE, 0},
                                          {DDE, 2},
                                          {OPEN_LEVEL, uint32_t(k.new_stage), 1, 1},
                                          {LOAD_ALL, 0, 0},
                                          {MEMSET, BUF_108, 0, 0x1AAAC},
                                          {MEMSET, BUF_112, 0, 0x1AAAC},
                                          {SET_UP_CLUT, VIDEO, FCT_A, CONTEXT + gc::palette},
                                          {CLUT_CHANGE, CONTEXT, 0xFFFFFFFF},
                                          {UNFADE, 2, 2},
                                          {INIT_THE_GAME, CONTEXT, 1},
                                          {EXIT_CHECK, CONTEXT, BLOCK_2},
                                          {DDE, 8}};
                // The size is asserted first because resize would fill up a shorter list with
                // empty calls. The comparison covers the front of the list; the last two calls are
                // checked on their own further down.
                ASSERT_GE(loop_calls().size(), want.size());
                std::vector<call> got = loop_calls();
                got.resize(want.size());
                EXPECT_EQ(got, want);
                EXPECT_EQ(int16_t(guest_rw(rec() + pr::stage)), k.new_stage);
                EXPECT_EQ(int16_t(guest_rw(rec() + pr::stage_in_level)), k.new_level);
                EXPECT_EQ(int16_t(guest_rw(rec() + pr::top_stage)), k.new_top_stage);
                EXPECT_EQ(int16_t(guest_rw(rec() + pr::top_level)), k.new_top_level);
                EXPECT_EQ(guest_rw(CONTEXT + gc::top_exit_armed), k.armed);
                EXPECT_EQ(guest_rw(rec() + pr::puzzle_done), k.puzzle_done);
                // The pass after the change works on the new block.
                EXPECT_EQ(w().calls.back().pc, AFTER);
                EXPECT_EQ(w().calls[w().calls.size() - 2].pc, EXIT_CHECK);
                EXPECT_EQ(w().calls[w().calls.size() - 2].d1, BLOCK_2);
            });
    }
}

// ---- The follow-up switch in the_game's span

constexpr uint32_t SPAN_END = 0x1130b4;  // exit_check, the next routine
constexpr uint32_t DOOR_SEQ = 0x112e0a, STAND_SEQ = 0x112ebe, SHORT_SEQ = 0x112f40;
constexpr uint32_t END = 0;  // a target right behind the table

// The switch as the compiler lays it out, its bound test at `at`: cmpi.w #bound,Dn ;
// bhi.s/.w ; add.w Dn,Dn ; move.w T(pc,Dn.w),Dm ; jmp T+jump_off(pc,Dm.w) ; T: the seven
// offsets. Returns T.
struct follow_switch {
    uint32_t at;
    std::vector<uint32_t> targets;  // END: the table's end
    // n is the number of the data register with the index, m that of the register with the offset.
    // The fields below vary the form: the word branch is still accepted, while a bound other than
    // 6 or a jump_off other than 0 gives a switch that the search has to refuse.
    uint32_t n = 0, m = 0;
    bool word_branch = false;
    uint16_t bound = 6;
    int jump_off = 0;
};
uint32_t place(const follow_switch& f) {
    // With a short branch at 0x112b40 four words come first, so the move is at 0x112b48 and, as
    // move and jmp take 4 bytes each, the table at 0x112b50. Its seven words end at 0x112b5e. In
    // this function w is the list of words and hides gametest::w.
    std::vector<uint32_t> w = {0x0C40 | f.n, f.bound};
    if (f.word_branch) w.insert(w.end(), {0x6200, 0x0100});
    else w.push_back(0x6240);
    w.push_back(0xD040 | f.n << 9 | f.n);
    const uint32_t move = f.at + 2 * uint32_t(w.size()), table = move + 8;
    // A pc-relative operand counts from its extension word, 2 bytes into the instruction. That
    // makes 6 from move + 2 to the table, and 2 from the jmp's extension word at move + 6. A
    // jump_off of 2 thus aims one entry too far.
    w.insert(w.end(), {0x303B | f.m << 9, f.n << 12 | (table - (move + 2))});
    w.insert(w.end(), {0x4EFB, f.m << 12 | uint8_t(table - (move + 6) + f.jump_off)});
    // Offsets count from the table's first byte and are cut to 16 bits, so a target before the
    // table wraps: 0x112e0a seen from a table at 0x112e30 becomes 0xFFDA. END becomes 14, the
    // length of the seven words.
    for (uint32_t t : f.targets) w.push_back(uint16_t((t == END ? table + 14 : t) - table));
    for (size_t i = 0; i < w.size(); i++) guest_ww(f.at + 2 * uint32_t(i), w[i]);
    return table;
}
// Stage 2 door, 3 stand, 4 short, 5 none, 6 door, 7 short, 8 none.
const std::vector<uint32_t> SEQUENCES = {DOOR_SEQ, STAND_SEQ, SHORT_SEQ, END, DOOR_SEQ, SHORT_SEQ, END};
// No target behind the table, for a table at the span's end.
const std::vector<uint32_t> LABELS_ONLY = {DOOR_SEQ, STAND_SEQ, SHORT_SEQ, DOOR_SEQ, STAND_SEQ, SHORT_SEQ, DOOR_SEQ};

struct search_case {
    const char* what;
    std::vector<follow_switch> switches;
    // Two switches of the right form give found 2 but no table: the search counts them both, and
    // follow_up_table refuses to choose.
    unsigned found;   // switches of the form inside the span
    int table_of;     // the switch whose table is taken, -1: none
};

// Each case on a fresh machine after the last: what the search found on one disc is never
// taken for the next.
TEST(Flow26FollowUp, TheSwitchIsFoundInTheGamesSpanOnlyWhenItIsTheOnlyOne) {
    // With a short branch the switch takes 15 words, 30 bytes. At SPAN_END - 30 the last word ends
    // right at the span's end and the switch is taken; at SPAN_END - 28 that word lies outside.
    // The span's end itself is no valid target, which is why the table at SPAN_END - 30 passes
    // with LABELS_ONLY and is refused with SEQUENCES, whose END entries point there.
    const std::vector<search_case> cases = {
        {"one switch", {{0x112b40, SEQUENCES}}, 1, 0},
        {"another place, other registers, a word branch", {{0x112e20, SEQUENCES, 3, 5, true}}, 1, 0},
        {"at the span's first byte", {{0x112a5e, SEQUENCES}}, 1, 0},
        {"the table's last word at the span's end", {{SPAN_END - 30, LABELS_ONLY}}, 1, 0},
        {"none", {}, 0, -1},
        {"two", {{0x112b40, SEQUENCES}, {0x112d00, SEQUENCES}}, 2, -1},
        {"a bound of 5", {{0x112b40, SEQUENCES, 0, 0, false, 5}}, 0, -1},
        {"the jump to another table", {{0x112b40, SEQUENCES, 0, 0, false, 6, 2}}, 0, -1},
        {"the table past the span's end", {{SPAN_END - 28, LABELS_ONLY}}, 0, -1},
        {"the end of the switch past the span", {{SPAN_END - 30, SEQUENCES}}, 0, -1},
        {"a target past the span", {{0x112b40, {DOOR_SEQ, SPAN_END, SHORT_SEQ, END, END, END, END}}}, 0, -1},
        {"a target before the span", {{0x112b40, {DOOR_SEQ, 0x112a5c, SHORT_SEQ, END, END, END, END}}}, 0, -1},
        {"in the next routine's span", {{SPAN_END, SEQUENCES}}, 0, -1},
        {"one of two refused", {{0x112b40, SEQUENCES}, {0x112d00, SEQUENCES, 0, 0, false, 7}}, 1, 0},
        {"one switch again", {{0x112c00, SEQUENCES}}, 1, 0},
    };
    for (const search_case& k : cases) {
        SCOPED_TRACE(k.what);
        bztest::fresh_machine m;
        bztest::log_capture log;
        std::vector<uint32_t> tables;
        for (const follow_switch& f : k.switches) tables.push_back(place(f));
        game::follow_up_switches s = game::find_follow_up_switches(THE_GAME, SPAN_END);
        EXPECT_EQ(s.count, k.found);
        const uint32_t want = k.table_of < 0 ? 0 : tables[k.table_of];
        EXPECT_EQ(game::follow_up_table(), want);
        EXPECT_EQ(game::follow_up_table(), want) << "asked again";
        // Read after both questions, so a message written once per question would show up as two
        // lines.
        const std::string text = log.text();
        if (want) {
            EXPECT_EQ(text, "");
        } else {
            const char* line = k.found ? "the_game: more than one follow-up switch in 112a5e..1130b4: no puzzle follow-ups\n"
                                       : "the_game: no follow-up switch in 112a5e..1130b4: no puzzle follow-ups\n";
            EXPECT_EQ(text, line) << "one line, however often asked";
        }
    }
}

// The target right behind the table is none; the others, in ascending order, the door, stand
// and short sequences, whatever their pcs.
TEST(Flow26FollowUp, TargetsRankAsDoorStandShort) {
    bztest::fresh_machine m;
    using game::follow_up;
    // The table is at 0x112b50, so its END entries point to 0x112b5e, below all three sequences.
    // That address has to be left out of the ranking, or it would take the door's place as the
    // lowest target.
    const uint32_t table = place({0x112b40, SEQUENCES});
    const follow_up want[7] = {follow_up::door, follow_up::stand, follow_up::short_, follow_up::none,
                               follow_up::door, follow_up::short_, follow_up::none};
    for (uint32_t i = 0; i < 7; i++) EXPECT_EQ(game::follow_up_of(table, i), want[i]) << i;
    EXPECT_EQ(game::follow_up_of(0, 0), follow_up::none) << "no table known";
    EXPECT_EQ(game::follow_up_of(table, 7), follow_up::none);
    // Targets on both sides of the table, and a fourth one, which is none of the three.
    const uint32_t other = place({0x112b40, {0x112f00, 0x112a80, 0x112f20, 0x112f30, END, END, END}});
    EXPECT_EQ(game::follow_up_of(other, 0), follow_up::stand);
    EXPECT_EQ(game::follow_up_of(other, 1), follow_up::door);
    EXPECT_EQ(game::follow_up_of(other, 2), follow_up::short_);
    EXPECT_EQ(game::follow_up_of(other, 3), follow_up::none);
}

// ---- The follow-ups of a solved puzzle, through the switch found in the_game's span

enum class disc_switch { one, none, two };

struct follow_case {
    const char* what;
    int16_t stage, level;
    uint16_t player;
    std::vector<call> want;  // between the first poll and exit_check
    // What the player's object and its timer should hold afterwards. The setup starts them at 3,
    // 2, 5, 6 and 7, all different, so a row that repeats these numbers says that nothing was
    // written.
    uint16_t row, column, sub_state, step, safe_time;
    bool handled;
    disc_switch on_disc = disc_switch::one;
};

TEST_F(Flow26Loop, PuzzleFollowUps) {
    // Door and stand make nearly the same calls but turn two of them round: the door has PUZZLE
    // before IN_STAGE, the stand has it after.
    const std::vector<call> door = {{CD_SMQ},
                                    {DC_RELEA, VIDEO},
                                    {DC_RELEA, VIDEO},
                                    {DDE, 0},
                                    {PUZZLE, CONTEXT, 2},
                                    {IN_STAGE, 1},
                                    {SCORING, 1, 1, 0},
                                    {CLUT_CHANGE, CONTEXT, 0xFFFFFFFF}};
    std::vector<call> door_hat = door;
    // HAT needs three things at once: stage 2, level 9 and the second player, whose number is 1.
    // The rows with the first player on level 9 and with stage 6 each drop one of them and expect
    // the plain door.
    door_hat.push_back({HAT, CONTEXT});
    const std::vector<call> stand = {{CD_SMQ},
                                     {DC_RELEA, VIDEO},
                                     {DC_RELEA, VIDEO},
                                     {DDE, 0},
                                     {IN_STAGE, 1},
                                     {PUZZLE, CONTEXT, 2},
                                     {SCORING, 1, 1, 0},
                                     {CLUT_CHANGE, CONTEXT, 0xFFFFFFFF}};
    const std::vector<call> short_ = {{PUZZLE, CONTEXT, 2}};
    // The stage picks entry stage - 2 of the table: 2 is entry 0, 5 is entry 3, which points right
    // behind the table, and 9 would be entry 7, past the bound of 6.
    const std::vector<follow_case> cases = {
        {"door", 2, 4, 0, door, 4, 1, 28, 14, 7, true},
        {"door, the second player on level 9 of stage 2", 2, 9, 1, door_hat, 4, 1, 28, 14, 7, true},
        {"door, the first player on level 9", 2, 9, 0, door, 4, 1, 28, 14, 7, true},
        {"door from another entry, the second player on level 9", 6, 9, 1, door, 4, 1, 28, 14, 7, true},
        {"stand", 3, 4, 0, stand, 0, 14, 5, 6, 99, true},
        {"short", 4, 4, 0, short_, 3, 2, 5, 6, 7, true},
        {"short from another entry", 7, 4, 0, short_, 3, 2, 5, 6, 7, true},
        {"none", 5, 4, 0, {}, 3, 2, 5, 6, 7, false},
        {"a stage outside the table", 9, 4, 0, {}, 3, 2, 5, 6, 7, false},
        {"no switch on the disc", 2, 4, 0, {}, 3, 2, 5, 6, 7, false, disc_switch::none},
        {"two switches on the disc", 2, 4, 0, {}, 3, 2, 5, 6, 7, false, disc_switch::two},
    };
    for (const follow_case& k : cases) {
        SCOPED_TRACE(k.what);
        gametest::both_ways(
            [&] {
                stage_setup();
                if (k.on_disc != disc_switch::none) place({0x112e20, SEQUENCES, 3, 5});
                if (k.on_disc == disc_switch::two) place({0x112b40, SEQUENCES});
                // Without frame_due no handler group runs, so the follow-up's calls stand alone
                // between the first polls and exit_check.
                w().answers[INIT_THE_GAME] = [](const lib_call&) {
                    guest_ww(P + po::frame_sync, 1);
                    return answer{};
                };
                guest_ww(CONTEXT + gc::current_player, k.player);
                // Comes after the write of current_player, so that stage and level land in the
                // record of the player the loop will look up.
                guest_ww(rec() + pr::stage, uint16_t(k.stage));
                guest_ww(rec() + pr::stage_in_level, uint16_t(k.level));
                guest_ww(CONTEXT + gc::puzzle_solved, 1);
                guest_ww(P + po::state_row, 3);
                guest_ww(P + po::state_column, 2);
                guest_ww(P + po::sub_state, 5);
                guest_ww(P + po::step, 6);
                guest_ww(P + po::safe_time, 7);
            },
            [&](std::vector<uint64_t>&) {
                run_game();
                std::vector<call> want = {{INIT_THE_GAME, CONTEXT, 0}, {DDE, 8}};
                want.insert(want.end(), k.want.begin(), k.want.end());
                add(want, {{EXIT_CHECK, CONTEXT, BLOCK}, {AFTER, CONTEXT}});
                EXPECT_EQ(loop_calls(), want);
                EXPECT_EQ(guest_rw(P + po::state_row), k.row);
                EXPECT_EQ(guest_rw(P + po::state_column), k.column);
                EXPECT_EQ(guest_rw(P + po::sub_state), k.sub_state);
                EXPECT_EQ(guest_rw(P + po::step), k.step);
                EXPECT_EQ(guest_rw(P + po::safe_time), k.safe_time);
                EXPECT_EQ(guest_rw(CONTEXT + gc::puzzle_solved), k.handled ? 0 : 1);
                EXPECT_EQ(guest_rw(rec() + pr::puzzle_done), k.handled ? 1 : 0);
                // Door and stand make several calls and short makes exactly one, so the number of
                // calls tells them apart. The long ones load the layout's 300 into time_left;
                // short and none leave the 20.
                bool long_one = k.handled && k.want.size() > 1;
                EXPECT_EQ(guest_rl(CONTEXT + gc::time_left), long_one ? 300u : 20u);
            });
    }
}

}  // namespace
