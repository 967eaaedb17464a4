// A stage lost on the clock, with the kernel, the video device and the bindings real: the
// main loop, the stage clock and the end-of-stage check run on the display signal that the
// game's own signal handler turns into the player's field. The player routine is a stand-in
// that flips the display buffers every sixth field as the game's does and, once the stage is
// lost, walks the dying row to its parking column.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "cdi/video.h"
#include "os9/kernel.h"
#include "os9/os9.h"
#include "recompiled/game/display/display.h"
#include "runtime/folders.h"
#include "runtime/hooks.h"
#include "runtime/options.h"
#include "tests/game/flow26_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using gametest::answer;
using gametest::CONTEXT;
using gametest::lib_call;
using gametest::STATICS;
using gametest::w;
namespace gc = game::gc;
namespace pr = game::pr;
namespace po = game::po;
namespace lib = game::lib;

constexpr uint32_t THE_GAME = 0x112a5e, SIGNAL_HANDLER = 0x11255e;
constexpr uint32_t SET_INTERCEPT = 0x11a792, SIGMASK = 0x11a83e, DC_SSIG = 0x117690, DS_DISPATCH = 0x117076,
                   DDE = 0x117018, INIT_VIDEO = 0x113c58, ZORBO = 0x1096be, INIT_THE_GAME = 0x106ada,
                   CD_PLAY = 0x101324, ALPHABLIT = 0x100890, SCORING = 0x111868, AFTER = 0x10036a;
constexpr uint32_t P = 0x181000, LAYOUT = 0x182000, BLOCK = 0x183000, SMAP = 0x184000, RING = 0x185000;
constexpr uint32_t FONT = 0x1e0000, BUF_108 = 0x1e1000, BUF_112 = 0x1e2000;
constexpr uint32_t REARM = 0x1f0000, QUEUE_CLEAR = 0x1f0040, CLEAR = 0x1f0080, RETURN = 0x1f00c0;
constexpr uint32_t FLIP_COUNT = 1132;  // game_context word: fields since the last flip

// The player routine's fields: the flip, then in the lost stage one column further every
// eighth field along the dying row.
std::vector<uint32_t> pass_fields;  // the field of each frame pass (its score panel)
uint32_t player_fields = 0;
answer player_field(const lib_call&) {
    player_fields++;
    guest_ww(P + po::frame_sync, 1);
    uint16_t flips = uint16_t(guest_rw(CONTEXT + FLIP_COUNT) + 1);
    if (flips == 6) {
        if (guest_rw(CONTEXT + gc::frame_ready)) {
            flips = 0;
            guest_ww(CONTEXT + gc::shown_buffer, guest_rw(CONTEXT + gc::shown_buffer) == 1 ? 2 : 1);
            guest_ww(CONTEXT + gc::frame_ready, 0);
            guest_ww(CONTEXT + gc::frame_due, 1);
        } else {
            flips = 5;
        }
    }
    guest_ww(CONTEXT + FLIP_COUNT, flips);
    if (guest_rw(CONTEXT + gc::game_phase) == 2 && guest_rw(P + po::state_row) != 6) {
        guest_ww(P + po::state_row, 6);
        guest_ww(P + po::state_column, 0);
        guest_ww(P + po::died, 1);
    } else if (guest_rw(P + po::state_row) == 6 && guest_rw(P + po::state_column) < 5 && player_fields % 8 == 0) {
        guest_ww(P + po::state_column, guest_rw(P + po::state_column) + 1);
    }
    return answer{0, false, 0, REARM};  // the routine's end: sigmask(0), the next display signal
}

// The kernel's service at every backward branch of both runs, so that the tick count the
// waits read is as fresh in the straight run as in the yielding one.
void (*kernel_service)() = nullptr;
void eager_service() {
    kernel_service();
    cpu.deadline = 0;
}

void start_machine(const std::string& saves) {
    flow26::start_video_kernel(saves, {DS_DISPATCH, DDE});
    // The texts after exit_check's code.
    bztest::poke_string(0x1135ec, "TIME UP");
    bztest::poke_string(0x1135f4, "TIME UP");
    kernel_service = core_hooks.service;
    core_hooks.service = eager_service;
    cpu.deadline = 0;

    // Guest code the stand-ins continue in: the display signal asked for again, a play's
    // end queued as a deferred call, the end itself, a handler that does nothing.
    const uint16_t ctx_hi = uint16_t(CONTEXT >> 16), ctx_lo = uint16_t(CONTEXT);
    bztest::poke_words(REARM, {0x7000, 0x4eb9, uint16_t(SIGMASK >> 16), uint16_t(SIGMASK), 0x42a7, 0x223c, 0x0000,
                               0x0100, 0x2039, ctx_hi, ctx_lo, 0x4eb9, uint16_t(DC_SSIG >> 16), uint16_t(DC_SSIG),
                               0x588f, 0x4e75});
    bztest::poke_words(QUEUE_CLEAR, {0x203c, uint16_t(CLEAR >> 16), uint16_t(CLEAR), 0x7200, 0x4eb9,
                                     uint16_t(DS_DISPATCH >> 16), uint16_t(DS_DISPATCH), 0x4e75});
    const uint32_t busy = STATICS + game::statics::cd_busy;
    bztest::poke_words(CLEAR, {0x4239, uint16_t(busy >> 16), uint16_t(busy), 0x4e75});
    bztest::poke_words(RETURN, {0x4e75});
    // The deferred-call ring.
    guest_wl(STATICS + 0x11a6, RING);
    guest_wl(STATICS + 0x11aa, RING + 120);
    guest_wl(STATICS + game::statics::ds_ring_write, RING);
    guest_wl(STATICS + game::statics::ds_ring_read, RING);

    // The stage: three doors, one open, two fields of time left; the records' handlers return.
    guest_wl(CONTEXT + gc::sound_map, SMAP);
    guest_wl(CONTEXT + gc::stage_layout, LAYOUT);
    guest_wl(CONTEXT + gc::eegg_block, BLOCK);
    guest_wl(CONTEXT + gc::player_object, P);
    guest_wl(CONTEXT + gc::font, FONT);
    guest_wl(CONTEXT + gc::display_buffer_1, BUF_108);
    guest_wl(CONTEXT + gc::display_buffer_2, BUF_112);
    guest_ww(CONTEXT + gc::door_count, 3);
    guest_ww(CONTEXT + gc::open_door_count, 1);
    guest_wl(CONTEXT + gc::time_left, 2);
    guest_ww(CONTEXT + gc::player_records + pr::stage, 5);
    guest_ww(CONTEXT + gc::player_records + pr::power, 4);
    for (uint32_t i = 0; i < 5; i++) guest_wl(CONTEXT + gc::stars + gc::object_size * i, RETURN);
    for (uint32_t i = 0; i < 2; i++) guest_wl(CONTEXT + gc::fireballs + gc::object_size * i, RETURN);
    guest_ww(BLOCK, 1);
    guest_wl(BLOCK + game::eegg_block::records, RETURN);

    w().answers[INIT_THE_GAME] = [](const lib_call&) {
        guest_ww(CONTEXT + gc::frame_due, 1);
        guest_ww(CONTEXT + gc::frame_ready, 0);
        guest_ww(CONTEXT + gc::game_phase, 0);
        guest_ww(CONTEXT + gc::pause_state, 1);
        return answer{0, false, 0, REARM};
    };
    player_fields = 0;
    pass_fields.clear();
    w().answers[ZORBO] = player_field;
    w().answers[SCORING] = [](const lib_call&) {
        pass_fields.push_back(display_field_count);
        return answer{};
    };
    w().answers[CD_PLAY] = [](const lib_call&) {
        guest_wb(STATICS + game::statics::cd_busy, 1);
        return answer{0, false, 0, QUEUE_CLEAR};
    };
    w().answers[AFTER] = [](const lib_call&) { return answer{1}; };
}

class Flow26Scenario : public flow26::Test {};

TEST_F(Flow26Scenario, AStageLostOnTheClock) {
    bztest::temp_dir dir;
    gametest::both_ways([&] { start_machine(dir.path); }, [](std::vector<uint64_t>& seen) {
        ASSERT_NE(bztest::call_c(INIT_VIDEO), 0xffffffffu);
        guest_ww(CONTEXT + gc::display_mode, 0);
        // An interrupt instruction in plane B's field program: the display interrupt every field.
        bztest::call_c(lib::dc_wrfi, {guest_rl(CONTEXT + gc::video_path), guest_rl(CONTEXT + gc::fct_b), 10, 0x60000000});
        bztest::call_c(SET_INTERCEPT, {SIGNAL_HANDLER});
        size_t from = w().calls.size();

        EXPECT_EQ(bztest::call_c(THE_GAME, {CONTEXT}, 200'000'000), 1u) << "after_the_game's result";
        core_hooks.service = kernel_service;

        EXPECT_EQ(guest_rl(CONTEXT + gc::time_left), 0u);
        EXPECT_EQ(guest_rw(CONTEXT + gc::game_phase), 2);
        EXPECT_EQ(guest_rw(P + po::state_row), 6);
        EXPECT_EQ(guest_rw(P + po::state_column), 5);
        ASSERT_EQ(pass_fields.size(), 12u) << "twelve frame passes run two units of time out";
        // The first pass runs at the first field; from the first flip on, one pass every sixth field.
        for (size_t i = 2; i < pass_fields.size(); i++) EXPECT_EQ(pass_fields[i] - pass_fields[i - 1], 6u) << i;
        std::vector<std::vector<uint32_t>> texts, music;
        bool after = false;
        for (size_t i = from; i < w().calls.size(); i++) {
            const lib_call& c = w().calls[i];
            if (c.pc == ALPHABLIT) texts.push_back({c.d0, c.d1, c.s[0], c.s[1]});
            if (c.pc == CD_PLAY) music.push_back({c.d0, c.d1, c.s[0], c.s[1], c.s[2], c.s[3]});
            if (c.pc == AFTER) after = true;
        }
        const std::vector<std::vector<uint32_t>> want_texts = {{FONT, BUF_112 + 0xB900, 0x1135ec, 1},
                                                               {FONT, BUF_108 + 0xB900, 0x1135f4, 1}};
        EXPECT_EQ(texts, want_texts) << "the time-out text in both display buffers";
        EXPECT_EQ(music, (std::vector<std::vector<uint32_t>>{{0, 0, 8, 0, 0, 0}})) << "the losing music";
        EXPECT_TRUE(after);
        EXPECT_EQ(guest_rb(STATICS + game::statics::cd_busy), 0) << "the music's end ran as a deferred call";
        seen.push_back(pass_fields.back());
        seen.push_back(player_fields);
    });
}

}  // namespace
