// The closing sequence: the credits scrolled line by line under a scripted pointer (the
// delay pushed up and down, a button that jumps to the end, both picture-skip settings),
// and the closing animation ended by the play's end or by a button.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/game/play_screens_fixture.h"

namespace {

using namespace pstest;
using bztest::call_c;

constexpr uint32_t EXIT_BZ = 0x103b2a;
constexpr uint32_t CREDITS = BUFFER_2, PLANE_B_PICTURE = 0x640000, BACKGROUND = 0x660000;
constexpr uint32_t PALETTE_152 = 0x670000, PALETTE_156 = 0x671000;
constexpr uint32_t ENTRY_3 = gametest::STATICS + 0xb8, BUSY = gametest::STATICS + 0x2a;
// The furthest line looked up is 20 + 2654 = 2674, so 2700 lines cover the scroll and the jump to
// the end.
constexpr uint32_t LINES = 2700;

// Run-length lines of a few pixels, a run with a count and the end; their start addresses.
std::vector<uint32_t> line_starts(uint32_t at) {
    std::vector<uint32_t> starts;
    for (uint32_t j = 0; j < LINES; j++) starts.push_back(at), at += j % 5 + 4;
    return starts;
}
void write_run_length(uint32_t at) {
    for (uint32_t j = 0; j < LINES; j++) {
        // Single pixels have values 1 to 4, with the top bit clear. The run bytes 0x85 and 0x90
        // have it set and are followed by a count, where 0 marks the end of the line.
        for (uint32_t k = 0; k < j % 5; k++) guest_wb(at++, 1 + k);
        guest_wb(at++, 0x85), guest_wb(at++, 3);
        guest_wb(at++, 0x90), guest_wb(at++, 0);
    }
}

void exit_machine(uint16_t display_mode) {
    write_context();
    guest_ww(CONTEXT + gc::display_mode, display_mode);
    guest_wl(CONTEXT + gc::shadow_buffer, PLANE_B_PICTURE);
    guest_wl(CONTEXT + gc::picture_b, BACKGROUND);
    guest_wl(CONTEXT + gc::palette_2, PALETTE_152);
    guest_wl(CONTEXT + gc::clut_rgb, PALETTE_156);
    write_run_length(CREDITS);
    write_run_length(PLANE_B_PICTURE);
    // The first name takes 8 characters and a terminator, 9 bytes, so the second starts right
    // behind it at 0x1040ab.
    bztest::poke_string(0x1040a2, "exit.rtf");
    bztest::poke_string(0x1040ab, "exit_map");
    stand_in({sl::ds_open, sl::ds_link_map_module, sl::fade, sl::unfade, sl::cd_mul_bkg, sl::cd_clut, sl::cd_anim,
              sl::cd_credits, sl::cd_play, sl::cd_wait, sl::set_up_clut, sl::dc_wrli, sl::dc_ssig, sl::sm_off,
              sl::tsleep, sl::ds_abort});
    // A recognisable answer: both tests expect it as the routine's own result.
    w().answers[sl::ds_close] = [](const lib_call&) { return answer{0x77}; };
}

uint32_t shown(uint32_t address) { return 0x40000000 | (address & 0xffffff); }

struct credits_case {
    const char* what;
    uint16_t display_mode;
    // Steps beyond the end of this list read x = 100, which changes nothing.
    std::vector<int32_t> x;  // pointer x of the readings after the first, one a step
    int button_at;           // the step whose reading has a button, or -1
    std::vector<uint32_t> delays;  // the delays of the first steps
};

TEST(play_exit, the_credits_scroll_at_the_pointers_pace) {
    const credits_case cases[] = {
        {"the whole picture, 20 lines in", 0, {}, -1, {0, 0, 0}},
        {"the whole picture from its first line", 1, {}, -1, {0, 0, 0}},
        {"pushed right, then left down to 0", 0, {120, 120, 120, 80, 80, 80, 80, 80, 100, 120}, 11,
         {0, 1, 2, 3, 2, 1, 0, 0, 0, 0, 1, 1}},
        {"a button at the first line", 1, {}, 0, {0}},
        {"a button at line 2000", 0, {}, 2000, {0, 0}},
    };
    for (const credits_case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint32_t> starts = line_starts(CREDITS);
        gametest::both_ways(
            [&] {
                exit_machine(c.display_mode);
                // This reading is the one before the scroll starts; the step with index k takes
                // entry k + 1.
                std::vector<reading> script = {{0, 100, 100}};
                for (size_t k = 0; k < 2700; k++) {
                    int32_t x = k < c.x.size() ? c.x[k] : 100;
                    script.push_back({int(k) == c.button_at ? 1u : 0u, x, 100});
                }
                pointer_script(script);
            },
            [&](std::vector<uint64_t>& seen) {
                uint32_t d0 = call_c(EXIT_BZ, {0});
                EXPECT_EQ(d0, 0x77u);
                uint32_t skip = c.display_mode ? 0 : 20;
                // The step that sees the button still completes, so a button at step 0 makes one
                // step.
                uint32_t steps = c.button_at >= 0 ? uint32_t(c.button_at) + 1 : 2652;
                auto li = calls_at(sl::dc_wrli);
                // Two writes set up the background and the first credits line, and then each step
                // adds one.
                ASSERT_EQ(li.size(), 2 + steps);
                EXPECT_EQ(li[0].d1, 14u);
                // The background skips the same 20 lines as the credits: 7680 is 20 * 384 bytes.
                EXPECT_EQ(li[0].s[2], shown(BACKGROUND) + (c.display_mode ? 0 : 7680));
                EXPECT_EQ(li[1].d1, 13u);
                EXPECT_EQ(li[1].s[2], shown(starts[skip]));
                // One line a step, or 2654 beyond the start after a button.
                for (uint32_t k = 0; k + 1 < steps; k++) ASSERT_EQ(li[2 + k].s[2], shown(starts[skip + k + 1])) << k;
                uint32_t end = c.button_at >= 0 ? skip + 2654 : skip + 2652;
                EXPECT_EQ(li.back().s[2], shown(starts[end]));
                auto sig = calls_at(sl::dc_ssig);
                ASSERT_EQ(sig.size(), steps);
                for (size_t k = 0; k < c.delays.size(); k++) {
                    EXPECT_EQ(sig[k].d1, 0x200u);
                    EXPECT_EQ(sig[k].s[0], c.delays[k]) << k;
                }
                // Every push out of the band re-centres the pointer.
                size_t pushes = 0;
                // Readings from 90 to 110 inclusive are no push. The third case has nine, four to
                // the right and five to the left, so ten pt_pos calls are expected; pushes at
                // delay 0 count too.
                for (size_t k = 0; k < steps && k < c.x.size(); k++) pushes += c.x[k] > 110 || c.x[k] < 90;
                EXPECT_EQ(calls_at(game::lib::pt_pos).size(), 1 + pushes);
                EXPECT_EQ(calls_at(sl::sm_off).size(), steps);
                // Timed pauses in ticks: two seconds before the sound, a ten-second limit on
                // each step's wait for its signal, a ten-second hold at the end.
                auto sleeps = calls_at(sl::tsleep);
                ASSERT_EQ(sleeps.size(), steps + 2);
                EXPECT_EQ(sleeps.front().d0, 200u);
                for (size_t k = 1; k + 1 < sleeps.size(); k++) ASSERT_EQ(sleeps[k].d0, 1000u) << k;
                EXPECT_EQ(sleeps.back().d0, 1000u);
                EXPECT_TRUE(calls_at(sl::sleep).empty());
                auto fades = calls_at(sl::fade);
                ASSERT_EQ(fades.size(), 2u);
                EXPECT_EQ(fades.back().d1, 0u);
                auto credits = calls_at(sl::cd_credits);
                ASSERT_EQ(credits.size(), 1u);
                EXPECT_EQ(std::vector<uint32_t>(credits[0].s, credits[0].s + 5),
                          (std::vector<uint32_t>{PALETTE_156, BACKGROUND, PALETTE_152, CREDITS, 0}));
                auto play = calls_at(sl::cd_play);
                ASSERT_EQ(play.size(), 1u);
                EXPECT_EQ(std::vector<uint32_t>({play[0].d0, play[0].d1, play[0].s[0], play[0].s[1]}),
                          (std::vector<uint32_t>{3, 0, 2, 0}));
                EXPECT_EQ(calls_at(sl::ds_close).at(0).d0, ENTRY_3);
                EXPECT_TRUE(calls_at(sl::ds_abort).empty());
                // D0 alone is exempt, so D1 has to come back unchanged as well.
                gametest::expect_kept(0x0001);
                seen.push_back(li.back().s[2]);
            });
    }
}

// The animation's calls in order, as text.
std::string trace() {
    std::ostringstream s;
    auto name = [](uint32_t pc) -> const char* {
        switch (pc) {
        case sl::fade: return "fade";
        case sl::unfade: return "unfade";
        case sl::cd_mul_bkg: return "cd_mul_bkg";
        case sl::cd_clut: return "cd_clut";
        case sl::cd_anim: return "cd_anim";
        case sl::cd_wait: return "cd_wait";
        case sl::set_up_clut: return "set_up_clut";
        case sl::dc_wrli: return "dc_wrli";
        case sl::dc_wrfi: return "dc_wrfi";
        case sl::ds_abort: return "ds_abort";
        case sl::ds_dispatch_execute: return "run";
        case sl::pt_coord: return "pt_coord";
        default: return nullptr;
        }
    };
    for (const lib_call& c : w().calls) {
        const char* n = name(c.pc);
        // Calls without a name here are dropped, so the expected string covers just the
        // animation's visible steps.
        if (!n) continue;
        s << n;
        // The stream returns to decimal after each address, or the next table id would print in
        // hex.
        if (c.pc == sl::dc_wrli) s << "(" << c.d1 << "," << std::hex << c.s[2] << std::dec << ")";
        if (c.pc == sl::dc_wrfi) s << "(" << c.d1 << "," << std::hex << c.s[1] << std::dec << ")";
        if (c.pc == sl::set_up_clut) s << "(" << c.d1 << "," << std::hex << c.s[0] << std::dec << ")";
        if (c.pc == sl::ds_dispatch_execute) s << "(" << c.d0 << ")";
        s << " ";
    }
    return s.str();
}

TEST(play_exit, the_closing_animation_runs_until_the_play_ends_or_a_button) {
    struct anim_case {
        const char* what;
        uint32_t mode;
        uint16_t display_mode;
        bool by_button;
    };
    const anim_case cases[] = {
        {"the play ends", 1, 0, false},
        {"a button, pictures from the first line", 1, 1, true},
        {"any other mode", 0x80000000, 0, false},
    };
    for (const anim_case& c : cases) {
        SCOPED_TRACE(c.what);
        gametest::both_ways(
            [&] {
                exit_machine(c.display_mode);
                guest_wb(BUSY, 1);
                // Buffer 1 gets a fill with 8 guard bytes behind it. Buffer 2 needs none for the
                // clearing check, because exit_machine has already written the credits there.
                for (uint32_t i = 0; i < PICTURE_BYTES + 8; i++) guest_wb(BUFFER_1 + i, 0x44);
                static bool by_button;
                by_button = c.by_button;
                w().answers[sl::pt_coord] = [](const lib_call& call) {
                    // The third reading shows the end: the busy byte cleared, or a button.
                    bool last = calls_at(sl::pt_coord).size() == 3;
                    // D1 holds the address where the reading's button long is stored.
                    guest_wl(call.d1, last && by_button ? 2 : 0);
                    if (last && !by_button) guest_wb(BUSY, 0);
                    return answer{0};
                };
            },
            [&](std::vector<uint64_t>& seen) {
                EXPECT_EQ(call_c(EXIT_BZ, {c.mode}), 0x77u);
                std::vector<uint32_t> b = line_starts(PLANE_B_PICTURE), a = line_starts(CREDITS);
                uint32_t skip = c.display_mode ? 0 : 20;
                std::ostringstream want;
                // The order is the same for each case: three readings, then ds_abort and the fade,
                // whether the play or a button ended it. display_mode alters just the two picture
                // addresses, by 20 lines.
                want << std::hex << "fade cd_mul_bkg cd_wait set_up_clut(c," << PALETTE_152 << ") dc_wrfi(c,78000402) "
                     << "dc_wrli(e," << shown(b[skip]) << ") cd_clut cd_wait set_up_clut(b," << PALETTE_152
                     << ") dc_wrfi(b,78000402) dc_wrli(d," << shown(a[skip]) << ") cd_anim run(3) unfade "
                     << "pt_coord run(3) pt_coord run(3) pt_coord run(3) ds_abort run(3) fade run(3) set_up_clut(b,"
                     << CONTEXT + gc::palette << ") dc_wrfi(b,78000400) dc_wrfi(c,78000400) ";
                std::string w_text = want.str();
                // The table ids as the trace writes them.
                for (auto [from, to] : {std::pair<const char*, const char*>{"(c,", "(12,"}, {"(b,", "(11,"},
                                        {"(e,", "(14,"}, {"(d,", "(13,"}})
                    for (size_t at; (at = w_text.find(from)) != std::string::npos;) w_text.replace(at, 3, to);
                EXPECT_EQ(trace(), w_text);
                auto bkg = calls_at(sl::cd_mul_bkg).at(0), clut = calls_at(sl::cd_clut).at(0),
                     anim = calls_at(sl::cd_anim).at(0);
                EXPECT_EQ(std::vector<uint32_t>({bkg.d0, bkg.d1, bkg.s[0], bkg.s[1], bkg.s[2]}),
                          (std::vector<uint32_t>{3, 3, PALETTE_152, PLANE_B_PICTURE, 0}));
                EXPECT_EQ(std::vector<uint32_t>({clut.d0, clut.d1, clut.s[0], clut.s[1], clut.s[2]}),
                          (std::vector<uint32_t>{3, 6, PALETTE_152, CREDITS, 0}));
                EXPECT_EQ(std::vector<uint32_t>({anim.d0, anim.d1, anim.s[0], anim.s[1], anim.s[2]}),
                          (std::vector<uint32_t>{3, 6, CREDITS, 0, 0}));
                for (const lib_call& f : calls_at(sl::fade)) EXPECT_EQ(std::vector<uint32_t>({f.d0, f.d1}), (std::vector<uint32_t>{2, 2}));
                // Both display buffers cleared, 280 lines each.
                uint32_t left = 0;
                // Counts offsets where either buffer still holds something, so 0 means both were
                // cleared.
                for (uint32_t i = 0; i < PICTURE_BYTES; i++) left += guest_rb(BUFFER_1 + i) != 0 || guest_rb(BUFFER_2 + i) != 0;
                EXPECT_EQ(left, 0u);
                EXPECT_EQ(guest_rb(BUFFER_1 + PICTURE_BYTES), 0x44u);
                gametest::expect_kept(0x0001);
                seen.push_back(left);
            });
    }
}

}  // namespace
