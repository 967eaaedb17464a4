// The start-up and playback routines on the real kernel, CD and audio devices over a
// synthetic disc: main's start-up steps up to the CD (without the video, the intro and the
// video memory, whose areas have their own tests), stream 0 opened, a data item loaded into
// two buffers, and the music stream played into the sound map with an effect mixed in until
// the record's end stops it.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "cdi/audio.h"
#include "cdi/cdfm.h"
#include "cdi/disc.h"
#include "os9/kernel.h"
#include "os9/os9.h"
#include "runtime/folders.h"
#include "runtime/options.h"
#include "runtime/recomp.h"
#include "tests/game/flow_fixture.h"
#include "tests/support/disc_builder.h"
#include "tests/support/temp_dir.h"

namespace flow_scenario {
constexpr guest_module this_module = module_test;
constexpr uint32_t INTERCEPT = 0x0ea000, FIELD_COUNT = 0x3f0000;
constexpr uint32_t VIDEO_HANDLER = 0x11622a, AUDIO_HANDLER = 0x116390, DATA_HANDLER = 0x1164f6,
                   PCB_HANDLER = 0x11665c;

// The signal routing of the game's handler: the play signals to the library's handlers,
// 0x200 sets +1176, 0x100 is counted; then F$RTE.
#define FLOW_INTERCEPT_LABELS(X) X(start, INTERCEPT) X(handled, INTERCEPT + 0x10) X(rte, INTERCEPT + 0x20)
BZ_ROUTINE(flow_intercept, "flow_intercept", FLOW_INTERCEPT_LABELS) {
    BZ_ENTRY(FLOW_INTERCEPT_LABELS);
    BZ_LABEL(start, 6);
    {
        uint32_t handler = 0;
        switch (cpu.d[1] & 0xFF00) {
        case 0xFF00: handler = VIDEO_HANDLER; break;
        case 0xFE00: handler = AUDIO_HANDLER; break;
        case 0xFD00: handler = DATA_HANDLER; break;
        case 0xFC00: handler = PCB_HANDLER; break;
        }
        if (cpu.d[1] == 0x200) guest_ww(game::context() + game::gc::signal_200, 1);
        if (cpu.d[1] == 0x100) guest_wl(FIELD_COUNT, guest_rl(FIELD_COUNT) + 1);
        if (!handler) goto rte;
        cpu.d[0] = cpu.d[1];
        cpu.d[1] = 0;
        BZ_CALL_PC(handler, handled);
    }
    BZ_LABEL(handled, 0);
    BZ_TRAP0_LAST(rte, 0x1e);
}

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

std::vector<uint8_t> pattern(int k, size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; i++) v[i] = uint8_t(k * 31 + i * 7);
    return v;
}
// The effect's unit: parameter bytes and high sample nibbles only, so that the OR shows.
std::vector<uint8_t> effect_unit() {
    std::vector<uint8_t> u(1152);
    for (size_t i = 0; i < u.size(); i++) u[i] = uint8_t(i * 13 + 5);
    return u;
}

// Sectors 0-2: data (the item loaded into two buffers; the end of its record at 2);
// 3-10: the music's audio sectors, its record ending at 10.
constexpr int MUSIC_FIRST = 3, MUSIC_SECTORS = 8;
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
    auto p16 = [&](uint32_t at, uint32_t v) {
        m[at] = uint8_t(v >> 8);
        m[at + 1] = uint8_t(v);
    };
    p16(0x00, 0x4AFC), p16(0x02, 1), p16(0x06, uint32_t(m.size())), p16(0x0e, NAME_AT), p16(0x12, 0x0400),
        p16(0x14, 0x8001), p16(0x32, BODY_AT);
    const char* name = "game.map";
    for (size_t i = 0; name[i]; i++) m[NAME_AT + i] = uint8_t(name[i]);
    for (size_t i = 0; i < body.size(); i++) m[BODY_AT + i] = body[i];
    b.add_file(b.root(), "game.map", m);
    return b;
}

void start_machine(const std::string& dir) {
    gametest::prepare();
    // The library's own routines run, but for the CSD lookups, free and exit.
    w().pass = {lib::open, lib::srqcmem, lib::ds_dispatch_execute};
    uint32_t ap = gametest::heap_text("/ap"), cd = gametest::heap_text("/cd");
    w().answers[lib::csd_devname] = [ap, cd](const lib_call& c) { return answer{c.d0 == 2 ? ap : c.d0 == 1 ? cd : 0}; };
    w().answers[lib::free] = [](const lib_call&) { return answer{0}; };
    w().answers[lib::exit] = [](const lib_call&) { return answer{0, true}; };
    bztest::poke_string(0x106a38, "a"), bztest::poke_string(0x106a3a, "b");
    bztest::poke_string(0x106a3c, "c"), bztest::poke_string(0x106a3e, "d");
    bztest::poke_string(0x106ad8, "");
    headless = 1;
    std::snprintf(saves_dir, sizeof saves_dir, "%s", dir.c_str());
    os9_init();
    std::string image = dir + "/game.bin";
    game_disc().write(image);
    EXPECT_EQ(disc_open(image.c_str()), 0);
    audio_reset();
    cdfm_reset();
    os9_free_list = {{0x400000, POOL_END - 0x400000}};
    cpu.counter = 0;
    os9_init_timers();
    // The play control block's list addresses (the module's initialised data).
    guest_wl(st(S::pcb_status) + 14, st(0x0b56));
    guest_wl(st(S::pcb_status) + 18, st(0x0bd6));
    guest_wl(st(S::pcb_status) + 22, st(0x0c16));
    guest_wl(st(S::sys_globals_ref), SYSG_REF);
    guest_wl(SYSG_REF, SYSG);
    for (uint32_t a = 0; a < 32; a++) guest_wb(a, 0x5A);
}

TEST(FlowScenario, StartUpThenADataItemAndTheMusicWithAnEffect) {
    bztest::temp_dir dir;
    std::vector<uint64_t> seen[2];
    int run = 0;
    bztest::yield_runs r = bztest::run_both_ways([&] { start_machine(dir.path); }, [&] {
        std::vector<uint64_t>& v = seen[run++];
        EXPECT_EQ(call_c(fp::init_mdir), 0u);
        call_c(fp::init_gds);
        uint32_t c = game::context();
        ASSERT_GE(c, 0x400000u);
        EXPECT_EQ(guest_rl(c + G::music_item), 5u);
        // The signal handler.
        cpu.a[0] = flow_scenario::INTERCEPT;
        os9_syscall(0x09, 0x1004);
        call_c(fp::init_audio);
        uint32_t map = guest_rl(c + G::sound_map);
        ASSERT_NE(map, 0u);
        uint32_t sector = guest_rl(map + 10);
        EXPECT_EQ(guest_rw(map + 6), 0xffffu) << "the map loops for ever";
        call_c(fp::init_pause);
        EXPECT_EQ(guest_rl(c + G::keyboard_path), 0xffffffffu) << "no keyboard line";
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

        // The music with effect 0 looping in it.
        guest_wl(c + G::sound_effects, EFFECTS);
        guest_wl(c + G::effect_ends, ENDS);
        std::vector<uint8_t> unit = effect_unit();
        for (uint32_t i = 0; i < 1152; i++) guest_wb(EFFECTS + i, unit[i]);
        for (uint32_t k = 0; k < 16; k++) guest_wl(ENDS + 4 * k, 1152);
        call_c(fp::getAFXsizes);
        call_c(fp::cd_smap, {0, 1, sector, 0, 0});
        call_c(fp::loopAFX, {0});
        call_c(fp::cd_wait, {}, 200'000'000);
        EXPECT_EQ(guest_rb(st(S::cd_busy)), 0u);
        EXPECT_EQ(guest_rb(c + G::sound_start), 0u) << "the map was started";
        EXPECT_EQ(guest_rl(st(S::ds_end_callback)), 0u) << "cd_smq ended the play";
        EXPECT_EQ(guest_rw(c + G::sound_status) & 1, 1u) << "and stopped the map";
        EXPECT_EQ(guest_rw(st(S::ds_mode)) & 0x0004, 0x0004u);
        // The last sector holds its audio with the effect's unit ORed in.
        std::vector<uint8_t> last = pattern(10 + MUSIC_SECTORS - 1, 2304);
        uint32_t mixed = 0;
        for (uint32_t i = 0; i < 2304; i++) {
            uint8_t b = guest_rb(sector + i);
            EXPECT_EQ(b & last[i], last[i]) << i;
            mixed |= b != last[i];
            v.push_back(b);
        }
        EXPECT_NE(mixed, 0u) << "the effect reached the sector";
        EXPECT_EQ(guest_rl(st(S::afx_play_start)), EFFECTS);
    });
    EXPECT_EQ(seen[0], seen[1]);
    (void)r;
}

// The intro's file: the program module (its code copies 64 bytes of the parameter block it
// links to RESULT and exits) and the parameter data module, one after the other.
constexpr uint32_t RESULT = 0x3e0000;
std::vector<uint8_t> intro_file() {
    std::vector<uint8_t> f(0x400 + 0x100, 0);
    auto w16 = [&](uint32_t at, uint32_t v) {
        f[at] = uint8_t(v >> 8);
        f[at + 1] = uint8_t(v);
    };
    auto w32 = [&](uint32_t at, uint32_t v) {
        w16(at, v >> 16);
        w16(at + 2, v & 0xffff);
    };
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
    guest_wl(0x3d0000, 0);  // an empty environment
    guest_wl(st(S::environment), 0x3d0000);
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
