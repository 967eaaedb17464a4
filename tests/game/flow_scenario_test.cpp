// The start-up and playback routines on the real kernel, CD, video and audio devices over a
// synthetic disc: main's start-up steps in its order up to the CD, with the CSD the kernel
// writes and the intro run as a child; stream 0 opened, a data item loaded into two buffers,
// and the music stream played into the sound map with an effect requested in play, sector
// by sector, until the record's end stops it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cdi/audio.h"
#include "cdi/cdfm.h"
#include "cdi/disc.h"
#include "cdi/video.h"
#include "os9/io.h"
#include "os9/kernel.h"
#include "os9/os9.h"
#include "runtime/folders.h"
#include "runtime/options.h"
#include "runtime/recomp.h"
#include "tests/game/flow_fixture.h"
#include "tests/libc/libc_fixture.h"
#include "tests/support/disc_builder.h"
#include "tests/support/temp_dir.h"

namespace flow_scenario {
constexpr guest_module this_module = module_test;

// The fork procedure (os9exec: D0 name, D1 block size, stacked block, type, language, extra
// size, priority, paths): F$Fork.
constexpr uint32_t FORK = 0x0ea100;
#define FLOW_FORK_LABELS(X) X(start, FORK) X(fork, FORK + 0x10) X(forked, FORK + 0x14)
BZ_ROUTINE(flow_fork, "flow_fork", FLOW_FORK_LABELS) {
    BZ_ENTRY(FLOW_FORK_LABELS);
    BZ_LABEL(start, 6);
    bz::movem_push(0x030c);
    cpu.a[0] = cpu.d[0];
    cpu.d[2] = cpu.d[1];
    cpu.a[1] = guest_rl(cpu.a[7] + 4 * 4 + 4);
    cpu.d[1] = guest_rl(cpu.a[7] + 4 * 4 + 16);
    cpu.d[3] = guest_rl(cpu.a[7] + 4 * 4 + 24);
    BZ_TRAP0(fork, 0x03, forked);
    BZ_LABEL(forked, 3);
    if (cpu.c) {
        guest_wl(bz::static_addr(0x000c), cpu.d[1] & 0xffff);
        cpu.d[0] = 0xffffffff;
    }
    bz::movem_pop(0x030c);
    BZ_RTS();
}
}  // namespace flow_scenario

namespace {

using namespace flowtest;
using bztest::call_c;
using bztest::rt_sector;
namespace S = game::statics;
namespace G = game::gc;
namespace lib = game::lib;

constexpr uint32_t BUF1 = 0x300000, BUF2 = 0x301000, EFFECTS = 0x310000, ENDS = 0x318000, NAMES = 0x319000;
constexpr uint32_t ENVIRONMENT = 0x3d0000, RESULT = 0x3e0000;
constexpr uint32_t INIT_VIDEO = 0x113c58, INIT_VIDMEM = 0x113dc4, TSLEEP = 0x11a1f6;

std::vector<uint8_t> pattern(int k, size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; i++) v[i] = uint8_t(k * 31 + i * 7);
    return v;
}
// Unit u of the effect.
std::vector<uint8_t> effect_unit(int u) {
    std::vector<uint8_t> v(1152);
    for (size_t i = 0; i < v.size(); i++) v[i] = uint8_t(i * 13 + 5 + 71 * size_t(u));
    return v;
}
std::string peek_string(uint32_t at) {
    std::string t;
    while (guest_rb(at)) t += char(guest_rb(at++));
    return t;
}

// The names of the open paths as the guest opened them.
std::vector<std::string> open_paths() {
    std::vector<std::string> v;
    for (const os9_path& p : os9_paths)
        if (p.type != PATH_FREE && p.type != PATH_CONSOLE) v.push_back(p.name);
    return v;
}

// A big-endian word into a file's bytes.
void put16(std::vector<uint8_t>& f, uint32_t at, uint32_t v) {
    f[at] = uint8_t(v >> 8);
    f[at + 1] = uint8_t(v);
}

// The intro's file: the program module (its code copies 64 bytes of the parameter block it
// links to RESULT and exits) and the parameter data module, one after the other.
std::vector<uint8_t> intro_file() {
    std::vector<uint8_t> f(0x400 + 0x100, 0);
    auto w16 = [&](uint32_t at, uint32_t v) { put16(f, at, v); };
    auto w32 = [&](uint32_t at, uint32_t v) { put16(f, at, v >> 16), put16(f, at + 2, v & 0xffff); };
    auto name = [&](uint32_t at, const char* n) {
        for (size_t i = 0; n[i]; i++) f[at + i] = uint8_t(n[i]);
    };
    // Program module "intro", 0x400 bytes.
    w16(0, 0x4AFC), w16(2, 1), w32(4, 0x400), w32(0x0c, 0x80), w16(0x12, 0x0101), w16(0x14, 0x8001);
    w32(0x30, 0x100), w32(0x38, 0x1000), w32(0x3c, 0x800), w32(0x40, 0x200), w32(0x44, 0x208);
    name(0x80, "intro");
    const uint16_t code[] = {
        0x41FA, 0x001E,          // lea name(pc),a0
        0x7000,                  // moveq #0,d0
        0x4E40, 0x0000,          // F$Link: a1 = the data area
        0x47F9, 0x003E, 0x0000,  // lea RESULT,a3
        0x7E0F,                  // moveq #15,d7
        0x26D9,                  // move.l (a1)+,(a3)+
        0x51CF, 0xFFFC,          // dbra d7,*-2
        0x7200,                  // moveq #0,d1
        0x4E40, 0x0006,          // F$Exit
    };
    for (size_t i = 0; i < sizeof code / 2; i++) w16(0x100 + 2 * uint32_t(i), code[i]);
    name(0x100 + 2 + 0x1e, "introparm");
    // Data module "introparm", 0x100 bytes, its data area at +0x50.
    const uint32_t d = 0x400;
    w16(d, 0x4AFC), w16(d + 2, 1), w32(d + 4, 0x100), w32(d + 0x0c, 0x34), w16(d + 0x12, 0x0400), w16(d + 0x14, 0x8001);
    w32(d + 0x30, 0x50);
    name(d + 0x34, "introparm");
    return f;
}

// Sectors 0-2: data (the item loaded into two buffers; the end of its record at 2);
// 3-18: the music's audio sectors, its record ending at 18. Beside it the intro's file.
constexpr int MUSIC_FIRST = 3, MUSIC_SECTORS = 16, EFFECT_UNITS = 3;
bztest::disc_builder game_disc() {
    std::vector<rt_sector> s;
    for (int i = 0; i < 3; i++) s.push_back(rt_sector::data_sector(1, pattern(i, 2048), i == 2 ? bztest::SM_EOR : 0));
    for (int i = 0; i < MUSIC_SECTORS; i++)
        s.push_back(rt_sector::audio(1, pattern(10 + i, 2304), i == MUSIC_SECTORS - 1 ? bztest::SM_EOR : 0));
    bztest::disc_builder b;
    b.add_rt_file(b.root(), "game.rtf", s, {.fnum = 1});
    // Entry 0: the data item, sizes of one sector; entry 1: the music, audio of one sector.
    std::vector<uint8_t> body;
    auto w16 = [&](uint32_t v) {
        body.push_back(uint8_t(v >> 8));
        body.push_back(uint8_t(v));
    };
    const uint32_t audio = 8 + 24, video = audio + 2, data = video;
    w16(2), w16(audio), w16(video), w16(data);
    w16(0), w16(0), w16(0x0001), w16(0xffff), w16(0xffff), w16(0);
    w16(0), w16(MUSIC_FIRST), w16(0x0081), w16(0), w16(0xffff), w16(0xffff);
    body.push_back(0x81), body.push_back(1);  // audio sizes: 1, repeated
    body.push_back(0x81), body.push_back(1);  // data sizes: 1, repeated
    constexpr uint32_t NAME_AT = 0x34, BODY_AT = 0x50;
    std::vector<uint8_t> m(BODY_AT + body.size() + 4, 0);
    auto p16 = [&](uint32_t at, uint32_t v) { put16(m, at, v); };
    p16(0x00, 0x4AFC), p16(0x02, 1), p16(0x06, uint32_t(m.size())), p16(0x0e, NAME_AT), p16(0x12, 0x0400),
        p16(0x14, 0x8001), p16(0x32, BODY_AT);
    const char* name = "game.map";
    for (size_t i = 0; name[i]; i++) m[NAME_AT + i] = uint8_t(name[i]);
    for (size_t i = 0; i < body.size(); i++) m[BODY_AT + i] = body[i];
    b.add_file(b.root(), "game.map", m);
    b.add_file(b.root(), "intro", intro_file());
    return b;
}

void start_machine(const std::string& dir) {
    gametest::prepare();
    // Every library routine runs as the program has it (the stand-ins' calls recorded), but
    // exit, which ends the call; munload and the sound map's output and stop recorded too.
    gametest::run_library();
    for (uint32_t pc : {fl::munload, fl::sm_out, fl::sm_off}) {
        w().answers[pc] = [](const lib_call&) { return answer{0}; };
        w().pass.insert(pc);
    }
    // The texts of the game module.
    bztest::poke_string(0x106a38, "a"), bztest::poke_string(0x106a3a, "b");
    bztest::poke_string(0x106a3c, "c"), bztest::poke_string(0x106a3e, "d");
    bztest::poke_string(0x106ad8, "@");
    bztest::poke_string(0x109630, "intro");
    bztest::poke_string(0x10963b, "introparm");
    guest_wl(st(S::fork_procedure), flow_scenario::FORK);
    guest_wl(ENVIRONMENT, 0);
    guest_wl(st(S::environment), ENVIRONMENT);
    start_devices(dir, game_disc());
    for (uint32_t a = 0; a < 32; a++) guest_wb(a, 0x5A);
}

// What the sound map's buffer holds: music sector i as it came (unit -1) or with unit u of
// the effect ORed in; {-1, -1} for anything else.
std::pair<int, int> classify(const std::vector<uint8_t>& now) {
    for (int i = 0; i < MUSIC_SECTORS; i++) {
        std::vector<uint8_t> raw = pattern(10 + i, 2304);
        if (now == raw) return {i, -1};
        for (int u = 0; u < EFFECT_UNITS; u++) {
            std::vector<uint8_t> mixed = raw;
            mix_model(mixed, effect_unit(u));
            if (now == mixed) return {i, u};
        }
    }
    return {-1, -1};
}

TEST(FlowScenario, StartUpInMainsOrderThenADataItemAndTheMusicWithAnEffect) {
    bztest::temp_dir dir;
    std::vector<uint64_t> seen[2];
    int run = 0;
    bztest::run_both_ways([&] { start_machine(dir.path); }, [&] {
        std::vector<uint64_t>& v = seen[run++];
        EXPECT_EQ(call_c(fp::init_mdir), 0u);
        call_c(fp::init_gds);
        uint32_t c = game::context();
        ASSERT_GE(c, 0x400000u);
        EXPECT_EQ(guest_rl(c + G::music_item), 5u);
        // The signal handler.
        cpu.a[0] = INTERCEPT;
        os9_syscall(0x09, 0x1004);
        call_c(fp::init_audio);
        uint32_t map = guest_rl(c + G::sound_map);
        ASSERT_NE(map, 0u);
        uint32_t sector = guest_rl(map + 10);
        EXPECT_EQ(guest_rw(map + 6), 0xffffu) << "the map loops for ever";
        EXPECT_EQ(open_paths(), std::vector<std::string>{"/ap"}) << "the audio device of the CSD";

        // The video set-up, and main's further line table, which the intro is given.
        uint32_t video_name = call_c(INIT_VIDEO);
        ASSERT_NE(video_name, 0xffffffffu);
        uint32_t path = guest_rl(c + G::video_path), fct_a = guest_rl(c + G::fct_a), fct_b = guest_rl(c + G::fct_b);
        guest_wl(st(S::extra_lct), call_c(lib::dc_crlct, {path, 1, 0x230, 0}));
        EXPECT_EQ(call_c(lib::dc_rdfi, {path, fct_a, 8}), 0xD8000004u);
        call_c(fp::exec1, {video_name}, 200'000'000);
        EXPECT_TRUE(w().calls_to(lib::exit).empty());
        EXPECT_EQ(guest_rl(RESULT), fct_a) << "the child read its block";
        EXPECT_EQ(guest_rl(RESULT + 4), fct_b);
        EXPECT_EQ(guest_rl(RESULT + 12), guest_rl(st(S::extra_lct)));
        EXPECT_EQ(guest_rl(RESULT + 16), 0x230u);
        EXPECT_EQ(peek_string(RESULT + 40), "/vid");
        ASSERT_EQ(w().calls_to(fl::munload).size(), 1u);
        EXPECT_EQ(call_c(lib::dc_rdfi, {path, fct_a, 8}), 0xD8000001u) << "backdrop code 1 after the intro";
        EXPECT_EQ(call_c(lib::dc_rdfi, {path, fct_a, 150}), 0xC0081010u);
        EXPECT_EQ(call_c(lib::dc_rdfi, {path, fct_b, 85}), 0xC3000003u);
        call_c(INIT_VIDMEM);
        EXPECT_GE(guest_rl(c + 108), 0x400000u);
        EXPECT_GE(guest_rl(c + G::sound_effects), 0x400000u);

        // The CD named by the CSD with the suffix; the CSD has no keyboard line.
        call_c(fp::init_pause);
        EXPECT_EQ(open_paths(), (std::vector<std::string>{"/ap", "/vid", "/cd@"}));
        EXPECT_EQ(guest_rl(c + G::keyboard_path), 0xffffffffu) << "no keyboard line";
        EXPECT_EQ(guest_rw(c + G::pause_state), 0u);
        call_c(fp::cd_init);
        EXPECT_EQ(guest_rw(st(S::ds_mode)) & 0x02fe, 0x02feu);
        // Stream 0 opened as main does.
        bztest::poke_string(NAMES, "/cd/game.rtf");
        bztest::poke_string(NAMES + 0x40, "game.map");
        EXPECT_LT(call_c(0x1168a2, {st(S::stream_records), NAMES}), 64u);
        EXPECT_EQ(call_c(0x116796, {st(S::stream_records), NAMES + 0x40}), 0u);

        // The data item into two buffers; the second one's callback ends the play.
        call_c(fp::cd_dat, {0, 0, BUF1, BUF2});
        call_c(fp::cd_wait, {}, 200'000'000);
        EXPECT_EQ(guest_rb(st(S::cd_busy)), 0u);
        std::vector<uint8_t> s0 = pattern(0, 2048), s1 = pattern(1, 2048);
        for (uint32_t i = 0; i < 2048; i++) {
            ASSERT_EQ(guest_rb(BUF1 + i), s0[i]) << i;
            ASSERT_EQ(guest_rb(BUF2 + i), s1[i]) << i;
        }

        // The music; effect 0 of three units, the others empty.
        guest_wl(c + G::sound_effects, EFFECTS);
        guest_wl(c + G::effect_ends, ENDS);
        for (int u = 0; u < EFFECT_UNITS; u++) {
            std::vector<uint8_t> unit = effect_unit(u);
            for (uint32_t i = 0; i < 1152; i++) guest_wb(EFFECTS + 1152 * uint32_t(u) + i, unit[i]);
        }
        for (uint32_t k = 0; k < 16; k++) guest_wl(ENDS + 4 * k, 1152 * EFFECT_UNITS);
        call_c(fp::getAFXsizes);
        call_c(fp::cd_smap, {0, 1, sector, 0, 0});
        // The main flow: a tick's sleep, then the deferred calls. The effect is asked for once
        // the map plays and no signal or call is pending (the sectors that came during the
        // start's wait are then handled); what the buffer holds is noted after each poll.
        std::vector<std::pair<int, int>> heard;
        int asked_after = -2;  // the sector in the buffer when playAFX ran
        std::vector<uint8_t> now(2304);
        for (int i = 0; guest_rb(st(S::cd_busy)) && i < 20000; i++) {
            call_c(TSLEEP, {1});
            call_c(lib::ds_dispatch_execute, {8});
            for (uint32_t b = 0; b < 2304; b++) now[b] = guest_rb(sector + b);
            std::pair<int, int> h = classify(now);
            if (heard.empty() || h != heard.back()) heard.push_back(h);
            const os9_process& self = os9_processes[MAIN_SLOT];
            bool idle = guest_rl(st(S::ds_ring_write)) == guest_rl(st(S::ds_ring_read)) && self.queued == 0;
            if (asked_after == -2 && guest_rb(c + G::sound_start) == 0 && idle && h.first >= 0) {
                call_c(fp::playAFX, {0});
                asked_after = h.first;
            }
        }
        EXPECT_EQ(guest_rb(st(S::cd_busy)), 0u);
        ASSERT_GE(asked_after, 0);
        ASSERT_LE(asked_after + EFFECT_UNITS, MUSIC_SECTORS - 1) << "the music is long enough";
        // Each sector from the request on, the next three with the effect's units in turn.
        int next = asked_after;
        // Before the first sector the buffer holds what the map was made with.
        while (!heard.empty() && heard.front().first < 0) heard.erase(heard.begin());
        // Where the request falls depends on when the signals came: the sectors are noted
        // from it on, for the two runs.
        for (auto [i, u] : heard) {
            ASSERT_GE(i, 0) << "the buffer held neither a sector nor a sector with a unit";
            if (i <= asked_after) {
                EXPECT_EQ(u, -1) << "sector " << i << " before the request";
                continue;
            }
            if (i - asked_after <= EFFECT_UNITS + 1) v.push_back(uint64_t(i - asked_after) << 8 | uint8_t(u));
            EXPECT_EQ(i, next + 1) << "every sector after the request is mixed";
            next = i;
            int want = i - asked_after - 1 < EFFECT_UNITS ? i - asked_after - 1 : -1;
            EXPECT_EQ(u, want) << "sector " << i;
        }
        EXPECT_EQ(next, MUSIC_SECTORS - 1) << "the last sector arrived";
        EXPECT_EQ(guest_rl(st(S::afx_play_start)), 0u) << "the effect is over";
        // The record's end: cd_smq stopped the map and completed the play.
        EXPECT_EQ(w().calls_to(fl::sm_out).size(), 1u);
        EXPECT_EQ(w().calls_to(fl::sm_off).size(), 1u);
        EXPECT_EQ(guest_rb(c + G::sound_start), 0u);
        EXPECT_EQ(guest_rl(st(S::ds_end_callback)), 0u);
        EXPECT_EQ(guest_rw(c + G::sound_status) & 1, 1u) << "the map was stopped";
        EXPECT_EQ(guest_rw(st(S::ds_mode)) & 0x0004, 0x0004u);
        for (uint32_t a = 0; a < 32; a++) EXPECT_EQ(guest_rb(a), 0x5Au);
    });
    EXPECT_EQ(seen[0], seen[1]);
}

// A suffix longer than the CSD's copy of the CD name, on the C library's own heap: every
// name opened that lies on the heap fits its block, and the joined one is opened.
TEST(FlowScenario, PauseJoinsALongSuffixOnTheLibrarysHeap) {
    bztest::temp_dir dir;
    std::vector<uint64_t> seen[2];
    int run = 0;
    bztest::run_both_ways(
        [&] {
            start_machine(dir.path);
            bztest::poke_string(0x106ad8, "@/game.rtf");
            w().pass.erase(lib::open);
            w().answers[lib::open] = [](const lib_call& c) {
                std::string name = c.d0 ? peek_string(c.d0) : "";
                if (c.d0 >= 0x400000) {
                    constexpr uint32_t MARK = 0x8765abcd;  // the heap's mark of a block in use
                    EXPECT_EQ(guest_rl(c.d0 - 8), MARK) << name;
                    EXPECT_GE(guest_rl(c.d0 - 4) * 8 - 8, name.size() + 1) << name << " overruns its block";
                }
                int32_t p = os9_open_path(name.c_str(), uint8_t(c.d1), false);
                return p < 0 ? answer{0xffffffff, false, uint32_t(-p)} : answer{uint32_t(p)};
            };
        },
        [&] {
            std::vector<uint64_t>& v = seen[run++];
            call_c(fp::init_pause);
            EXPECT_EQ(open_paths(), std::vector<std::string>{"/cd@/game.rtf"});
            auto frees = w().calls_to(lib::free);
            ASSERT_EQ(frees.size(), 3u) << "the CSD's copy, the keyboard's 0, the joined name";
            for (uint32_t i : frees) v.push_back(w().calls[i].d0);
        });
    EXPECT_EQ(seen[0], seen[1]);
}

void start_exec_machine(const std::string& dir) {
    gametest::prepare();
    gametest::use_display_model();
    w().fct[1] = std::vector<uint32_t>(151, 0);
    w().fct[2] = std::vector<uint32_t>(151, 0);
    w().pass = {lib::open, lib::srqcmem, lib::free, lib::ds_dispatch_execute};
    w().answers[lib::exit] = [](const lib_call&) { return answer{0, true}; };
    // munload recorded, then its binding runs.
    w().answers[fl::munload] = [](const lib_call&) { return answer{0}; };
    w().pass.insert(fl::munload);
    bztest::poke_string(0x109630, "intro");
    bztest::poke_string(0x10963b, "introparm");
    headless = 1;
    std::snprintf(saves_dir, sizeof saves_dir, "%s", dir.c_str());
    os9_init();
    bztest::disc_builder b;
    b.add_file(b.root(), "intro", intro_file());
    std::string image = dir + "/intro.bin";
    b.write(image);
    EXPECT_EQ(disc_open(image.c_str()), 0);
    os9_free_list = {{0x400000, POOL_END - 0x400000}};
    cpu.counter = 0;
    os9_init_timers();
    uint32_t c = gametest::CONTEXT;
    guest_wl(c + G::video_path, 3);
    guest_wl(c + G::fct_a, 1);
    guest_wl(c + G::fct_b, 2);
    guest_wl(c + G::lct_a, 4);
    guest_ww(c + G::display_mode, 1);
    guest_wl(st(S::extra_lct), 5);
    guest_wl(st(S::fork_procedure), flow_scenario::FORK);
    guest_wl(ENVIRONMENT, 0);  // an empty environment
    guest_wl(st(S::environment), ENVIRONMENT);
    bztest::poke_string(0x3d0100, "/vid");
}

TEST(FlowScenario, Exec1RunsTheIntroAsAChildWithItsParameterBlock) {
    bztest::temp_dir dir;
    std::vector<uint64_t> seen[2];
    int run = 0;
    bztest::run_both_ways([&] { start_exec_machine(dir.path); }, [&] {
        std::vector<uint64_t>& v = seen[run++];
        call_c(fp::exec1, {0x3d0100}, 200'000'000);
        EXPECT_TRUE(w().calls_to(lib::exit).empty());
        // What the child read from its block.
        const uint32_t want[] = {1, 2, 4, 5, 0x230, 1, 0, 0, 0, 0};
        for (uint32_t i = 0; i < 10; i++) {
            EXPECT_EQ(guest_rl(RESULT + 4 * i), want[i]) << i;
            v.push_back(guest_rl(RESULT + 4 * i));
        }
        EXPECT_EQ(guest_rl(RESULT + 40), 0x2f766964u) << "the device name";
        // The parameter module unloaded after the child; both tables written again.
        auto un = w().calls_to(fl::munload);
        ASSERT_EQ(un.size(), 1u);
        EXPECT_EQ(w().calls[un[0]].d0, 0x10963bu);
        EXPECT_EQ(w().fct[1][8], 0xD8000001u);
        EXPECT_EQ(w().fct[1][150], 0xC0081010u);
        EXPECT_EQ(w().fct[2][85], 0xC3000003u);
        EXPECT_EQ(w().calls_to(lib::dc_wrfct).size(), 2u);
    });
    EXPECT_EQ(seen[0], seen[1]);
}

TEST(FlowScenario, Exec1ExitsWith216WhenTheIntroFileIsMissing) {
    bztest::temp_dir dir;
    bztest::run_both_ways(
        [&] {
            start_exec_machine(dir.path);
            bztest::poke_string(0x109630, "absent");
        },
        [&] {
            call_c(fp::exec1, {0x3d0100});
            auto ex = w().calls_to(lib::exit);
            ASSERT_EQ(ex.size(), 1u);
            EXPECT_EQ(w().calls[ex[0]].d0, 216u);
            EXPECT_TRUE(w().calls_to(fl::os9exec).empty());
            EXPECT_TRUE(w().calls_to(lib::dc_wrfct).empty());
        });
}

}  // namespace
