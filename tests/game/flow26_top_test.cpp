// The floor-to-floor transition: the backward picture move, top's steps against recording
// stand-ins, and the scroll on the real kernel and video device, paced by the display signal
// that the game's own signal handler notes.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "cdi/video.h"
#include "os9/kernel.h"
#include "os9/os9.h"
#include "recompiled/game/display/display.h"
#include "runtime/folders.h"
#include "runtime/options.h"
#include "tests/game/flow26_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using gametest::answer;
using gametest::CONTEXT;
using gametest::lib_call;
using gametest::w;
namespace gc = game::gc;
namespace pr = game::pr;
namespace lib = game::lib;

constexpr uint32_t MOVE_SCREEN = 0x11361a, SCROLL_SCREEN = 0x113648, TOP = 0x1136f6;
constexpr uint32_t CD_SMQ = 0x1019a4, DC_RELEA = 0x11761e, CD_WAIT = 0x10130a, CD_PLAY = 0x101324, CD_DAT = 0x101be8,
                   DDE = 0x117018, INIT_THE_GAME = 0x106ada, COLOR_CYCLE = 0x102068, TSLEEP = 0x11a1f6,
                   DC_WRLI = 0x11767c, SET_INTERCEPT = 0x11a792, INIT_VIDEO = 0x113c58, SIGNAL_HANDLER = 0x11255e;
// PICTURE is 384 * 280 = 107520 bytes, 280 display lines of 384 bytes. ITEM is 0x6AC = 1708 bytes
// longer, so an item loaded at PIC - ITEM ends exactly at PIC.
constexpr uint32_t PICTURE = 0x1A400, ITEM = 0x1AAAC;
constexpr uint32_t VIDEO = 7, LCT_B = 0x22;
constexpr uint32_t PIC = 0x280000, DOORS = 0x2c0000, AREA_1 = 0x2e0000, AREA_2 = 0x2f0000;

// The i * 7 part repeats after 256 bytes, so on its own it would hide a copy that is off by a
// multiple of 256. The i >> 9 part adds one for each 512 bytes: pattern(0) is 0, while
// pattern(512) is 1.
uint8_t pattern(uint32_t i) { return uint8_t(i * 7 + (i >> 9)); }

class Flow26Move : public flow26::Test {};
class Flow26Top : public flow26::LoopTest {};
class Flow26Scroll : public flow26::Test {};

// move_screen copies from the last long down, so a destination above an overlapping source
// (top's first move) comes out whole, as does a plain copy.
TEST_F(Flow26Move, CopiesOnePictureBackward) {
    constexpr uint32_t SRC = 0x240000;
    // move_screen takes the start of the source but the exclusive end of the destination. With end
    // = SRC + ITEM the copy starts at SRC + 0x6AC, inside the source, so an ascending copy would
    // overwrite bytes it has yet to read. The second end leaves the two ranges apart.
    for (uint32_t end : {SRC + ITEM, SRC + 0x40000 + PICTURE}) {
        SCOPED_TRACE(end == SRC + ITEM ? "overlapping" : "apart");
        long yields = gametest::both_ways(
            [] {
                // The fill runs 0x800 bytes past the picture so that it also covers offset ITEM,
                // 0x6AC past it. In the overlapping case that is the byte at end, which must still
                // hold its own pattern value after the move; in the other case it is still 0.
                for (uint32_t i = 0; i < PICTURE + 0x800; i++) guest_wb(SRC + i, pattern(i));
            },
            [&](std::vector<uint64_t>& seen) {
                bztest::call_c(MOVE_SCREEN, {SRC, end});
                for (uint32_t i = 0; i < PICTURE; i++)
                    if (guest_rb(end - PICTURE + i) != pattern(i)) {
                        ADD_FAILURE() << "byte " << i;
                        break;
                    }
                EXPECT_EQ(guest_rb(end), end == SRC + ITEM ? pattern(ITEM) : 0) << "nothing past the end";
                // The mask names the registers the routine may change, with bit n for Dn and bit 8
                // + n for An. 0x0003 therefore lets D0 and D1, the two arguments, change.
                gametest::expect_kept(0x0003);
                seen.push_back(guest_rl(end - 4));
            });
        EXPECT_GT(yields, 0);
    }
}

// top at level 3: the next picture (item 29), its move above the stage picture, the scroll,
// the move into place, plane B back at the stage picture, the door picture (28) and the stage
// data (entry 2, item 14), then play again.
TEST_F(Flow26Top, LevelThreeReadsItsItemsAndPutsThePictureInPlace) {
    for (uint16_t mode : {uint16_t(0), uint16_t(1)}) {
        SCOPED_TRACE(mode ? "plain display" : "display 20 lines in");
        gametest::both_ways(
            [&] {
                guest_wl(CONTEXT + gc::video_path, VIDEO);
                guest_wl(CONTEXT + gc::lct_b, LCT_B);
                guest_ww(CONTEXT + gc::display_mode, mode);
                guest_wl(CONTEXT + gc::picture_b, PIC);
                guest_wl(CONTEXT + gc::door_pictures, DOORS);
                guest_wl(CONTEXT + gc::block_b, AREA_1);
                guest_wl(CONTEXT + gc::effect_ends, AREA_2);
                guest_ww(CONTEXT + gc::current_player, 1);
                // current_player is 1, so the level goes into the second player record, one record
                // size past the first.
                guest_ww(CONTEXT + gc::player_records + gc::player_record_size + pr::stage_in_level, 3);
                // Old contents at the stage picture make a missing second move show up as wrong
                // bytes in the final comparison.
                for (uint32_t i = 0; i < PICTURE; i++) guest_wb(PIC + i, 0xEE);
                // These two routines run for real and are still recorded. The real move_screen is
                // needed because the last check reads the picture it has put in place; the scroll
                // only leaves a record here.
                w().pass = {TOP, MOVE_SCREEN};
                // The picture item: the picture, then the rest of its last sector.
                w().answers[CD_PLAY] = [](const lib_call& c) {
                    if (c.s[0] == 29)
                        for (uint32_t i = 0; i < ITEM; i++) guest_wb(c.s[1] + i, i < PICTURE ? pattern(i) : 0x55);
                    return answer{};
                };
            },
            [&](std::vector<uint64_t>&) {
                // D0 gets junk because top takes no argument from it. D1 gets its keep value,
                // since passing arguments sets D1 and the next check needs to find it unchanged.
                bztest::call_c(TOP, {0xd0d0d0d0, gametest::KEEP[1]}, 100'000'000);
                EXPECT_EQ(cpu.d[1], gametest::KEEP[1]);
                gametest::expect_kept(0x0001);
                using call = std::vector<uint32_t>;
                std::vector<call> got;
                for (const lib_call& c : w().calls) {
                    if (c.pc == TOP) continue;  // the call under test
                    // Only the registers and stack arguments listed for a routine are compared.
                    // For the others just the order of the call counts, so leftover register
                    // contents can't fail the test.
                    call k{c.pc};
                    if (c.pc == DC_RELEA || c.pc == DDE) k.push_back(c.d0);
                    if (c.pc == MOVE_SCREEN || c.pc == INIT_THE_GAME) k.insert(k.end(), {c.d0, c.d1});
                    if (c.pc == CD_PLAY || c.pc == DC_WRLI) k.insert(k.end(), {c.d0, c.d1, c.s[0], c.s[1], c.s[2]});
                    if (c.pc == CD_DAT) k.insert(k.end(), {c.d0, c.d1, c.s[0], c.s[1]});
                    got.push_back(k);
                }
                // The offset 0x1E00 is 20 lines of 384 bytes. With PIC at 0x280000, mode 0 gives
                // 0x40281E00 and mode 1 gives 0x40280000. An OR serves as an addition because the
                // low bits of PIC are clear.
                const uint32_t start = 0x40000000 | (PIC & 0xFFFFFF) | (mode ? 0 : 0x1E00);
                const std::vector<call> want = {
                    {CD_SMQ},
                    {DC_RELEA, VIDEO},
                    {DC_RELEA, VIDEO},
                    {CD_WAIT},
                    {CD_PLAY, 1, 0x100, 29, PIC - ITEM, 0},
                    {CD_WAIT},
                    {MOVE_SCREEN, PIC - ITEM, PIC},
                    {DDE, 4},
                    {SCROLL_SCREEN},
                    {MOVE_SCREEN, PIC - PICTURE, PIC + PICTURE},
                    {DC_WRLI, VIDEO, LCT_B, 2, 7, start},
                    {CD_PLAY, 1, 0x100, 28, DOORS, 0},
                    {CD_WAIT},
                    {CD_DAT, 2, 14, AREA_1, AREA_2},
                    {CD_WAIT},
                    {INIT_THE_GAME, CONTEXT, 1},
                };
                EXPECT_EQ(got, want);
                for (uint32_t i = 0; i < PICTURE; i++)
                    if (guest_rb(PIC + i) != pattern(i)) {
                        ADD_FAILURE() << "the new picture at the stage picture, byte " << i;
                        break;
                    }
            });
    }
}

// ---- scroll_screen on the real kernel and video device

constexpr uint32_t STAGE_PIC = 0x500000;
std::vector<uint32_t> signal_fields;  // the field at which each 0x200 was sent
int drop_signal = 0;                  // 1-based: that signal is lost
void (*device_signal)(uint32_t, uint32_t) = nullptr;
// Takes the place of the device's signal hook. The field is noted before the drop is decided, so a
// lost signal still counts in signal_fields and drop_signal = 100 swallows exactly the hundredth.
// Signals other than 0x200 pass straight through.
void spy_signal(uint32_t pid, uint32_t signal) {
    if (signal == 0x200) {
        signal_fields.push_back(display_field_count);
        if (int(signal_fields.size()) == drop_signal) return;
    }
    device_signal(pid, signal);
}

// The kernel is started before the hook is saved and replaced, so spy_signal forwards to the hook
// in force after start-up. Clearing signal_fields restarts the count that drop_signal refers to;
// drop_signal itself is left to the test.
void start_machine(const std::string& saves) {
    flow26::start_video_kernel(saves, {TSLEEP, DC_WRLI});
    signal_fields.clear();
    device_signal = video_queue_signal;
    video_queue_signal = spy_signal;
}

struct scroll_run {
    std::vector<uint32_t> starts;  // the display starts written, in order
    int64_t time;                  // guest time the scroll took
};
// Runs one complete scroll on a machine that start_machine has prepared. The display mode and
// picture address are written after INIT_VIDEO, so nothing it sets up can replace them.
scroll_run scroll(uint16_t mode) {
    EXPECT_NE(bztest::call_c(INIT_VIDEO), 0xffffffffu);
    guest_ww(CONTEXT + gc::display_mode, mode);
    guest_wl(CONTEXT + gc::picture_b, STAGE_PIC);
    // An interrupt instruction in plane B's field program: the display interrupt every field.
    bztest::call_c(lib::dc_wrfi, {guest_rl(CONTEXT + gc::video_path), guest_rl(CONTEXT + gc::fct_b), 10, 0x60000000});
    bztest::call_c(SET_INTERCEPT, {SIGNAL_HANDLER});
    // Set-up may write display starts of its own, so only calls recorded from this point on are
    // collected, and the clock is read here for the same reason.
    size_t from = w().calls.size();
    int64_t t0 = cpu.counter;
    bztest::call_c(SCROLL_SCREEN, {0xd0d0d0d0, gametest::KEEP[1]}, 100'000'000);
    scroll_run r{{}, cpu.counter - t0};
    EXPECT_EQ(cpu.d[1], gametest::KEEP[1]);
    gametest::expect_kept(0x0001 | 0x0200);  // D0 and A1 are scratch
    for (size_t i = from; i < w().calls.size(); i++)
        if (w().calls[i].pc == DC_WRLI) {
            EXPECT_EQ(w().calls[i].s[0], 2u);
            EXPECT_EQ(w().calls[i].s[1], 7u);
            r.starts.push_back(w().calls[i].s[2]);
        }
    // Puts the device's hook back. If spy_signal were still installed when start_machine next
    // saved the hook, it would forward to itself without end.
    video_queue_signal = device_signal;
    return r;
}

TEST_F(Flow26Scroll, OneLinePerFieldFromTheLastLineOfTheNewPicture) {
    for (uint16_t mode : {uint16_t(0), uint16_t(1)}) {
        SCOPED_TRACE(mode ? "plain display" : "display 20 lines in");
        bztest::temp_dir dir;
        gametest::both_ways([&] { start_machine(dir.path); },
                            [&](std::vector<uint64_t>& seen) {
                                scroll_run r = scroll(mode);
                                // Stops the test on a wrong count, before the loop indexes starts
                                // by step.
                                ASSERT_EQ(r.starts.size(), 280u);
                                // Step k shows the picture 384 * k bytes below STAGE_PIC. In mode
                                // 1 the first start is 0x404FFE80 and the last, 280 lines down, is
                                // 0x404E5C00, the first byte of the new picture. Mode 0 adds
                                // 0x1E00 to both.
                                for (uint32_t k = 1; k <= 280; k++)
                                    EXPECT_EQ(r.starts[k - 1], 0x40000000 + ((STAGE_PIC - 384 * k) & 0xFFFFFF) +
                                                                   (mode ? 0 : 0x1E00))
                                        << "step " << k;
                                ASSERT_EQ(signal_fields.size(), 280u);
                                for (size_t i = 1; i < signal_fields.size(); i++)
                                    EXPECT_EQ(signal_fields[i], signal_fields[i - 1] + 1) << "one step per field";
                                // One field lasts about 66,666 units of guest time, so 280 steps
                                // take about 18.67 million. Two fields of slack cover where in a
                                // field the scroll starts and ends.
                                EXPECT_NEAR(double(r.time), 280 * 66'666.0, 2 * 66'666.0);
                                EXPECT_EQ(guest_rw(CONTEXT + gc::signal_200), 1) << "the handler noted the signal";
                                seen.push_back(uint64_t(r.time));
                            });
    }
}

// A lost display signal leaves that step asleep for one second, then the scroll goes on.
TEST_F(Flow26Scroll, ALostSignalCostsOneSecond) {
    bztest::temp_dir dir;
    int64_t times[2] = {};
    for (int lost : {0, 100}) {
        gametest::both_ways(
            [&] {
                start_machine(dir.path);
                // Run 0 loses nothing, because the count of signals starts at 1, and gives the
                // time to compare with.
                drop_signal = lost;
            },
            [&](std::vector<uint64_t>&) {
                scroll_run r = scroll(1);
                EXPECT_EQ(r.starts.size(), 280u);
                times[lost ? 1 : 0] = r.time;
            });
    }
    // drop_signal is a global that start_machine does not reset, so it is cleared here for later
    // tests.
    drop_signal = 0;
    // One second is 4,000,000 units, or about 60 fields. The sleeper wakes out of step with the
    // display, hence the slack of two fields.
    EXPECT_NEAR(double(times[1] - times[0]), 4'000'000.0, 2 * 66'666.0);
}

}  // namespace
