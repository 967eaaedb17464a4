// The content players: for each, the descriptors it fills (next, buffer, size, callback,
// argument), the buffer set, the callbacks, the item, the retries, the record count and the
// mode bits, from one table; cd_play's kinds over two switch tables; cd_nrl on run-length
// frames with and without the 20-line skip and a trigger.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/flow_fixture.h"

namespace {

using namespace flowtest;
namespace S = game::statics;
namespace G = game::gc;
constexpr uint32_t C = gametest::CONTEXT;
// Each value is chosen so that a change shows. OLD_DONE stays in the callback static when a player
// leaves it alone, MODE has bit 0x0100 set so that a player clearing it gives 0x02ff, and UNSET is
// the 0xeeee word fill of run_player read as a long.
constexpr uint32_t OLD_DONE = 0x10aaaa, MODE = 0x03ff, UNSET = 0xeeeeeeee;
constexpr uint32_t TERM = fp::cd_terminate;

// One expected descriptor. k is its index and next the index it links to, where a negative next
// stands for a link of 0. The other fields follow the guest layout, longs at +4, +8, +12 and +16.
struct d_row {
    int k, next;
    uint32_t buffer, size, callback, argument;
};
// One call and the state expected after it. args[0] also selects the 28-byte stream record that
// the seek must be given, and records is the count that ds_play must get in D1.
struct player_row {
    const char* name;
    uint32_t pc;
    std::vector<uint32_t> args;  // D0, D1, stacked
    std::vector<d_row> descs;
    int video, audio, data;      // descriptor heads, -1 none
    uint32_t done, end, mode, records, item;
};

// Goes through all 16 descriptors rather than just the listed ones, so a player that links a
// descriptor outside its row is caught by the lost fill.
void expect_player(const player_row& r) {
    for (uint32_t k = 0; k < 16; k++) {
        const d_row* d = nullptr;
        for (auto& x : r.descs)
            if (uint32_t(x.k) == k) d = &x;
        uint32_t a = desc(k);
        if (!d) {
            EXPECT_EQ(guest_rl(a), UNSET) << r.name << " B" << k << " written";
            continue;
        }
        EXPECT_EQ(guest_rl(a), d->next < 0 ? 0 : desc(uint32_t(d->next))) << r.name << " B" << k;
        EXPECT_EQ(guest_rl(a + 4), d->buffer) << r.name << " B" << k;
        EXPECT_EQ(guest_rl(a + 8), d->size) << r.name << " B" << k;
        EXPECT_EQ(guest_rl(a + 12), d->callback) << r.name << " B" << k;
        EXPECT_EQ(guest_rl(a + 16), d->argument) << r.name << " B" << k;
    }
    auto head = [](int k) { return k < 0 ? 0u : desc(uint32_t(k)); };
    // The buffer set is three longs, the heads of the video, audio and data chains in that order,
    // with 0 for a chain that is not used.
    uint32_t set = st(S::cd_buffer_set);
    EXPECT_EQ(guest_rl(set), head(r.video)) << r.name;
    EXPECT_EQ(guest_rl(set + 4), head(r.audio)) << r.name;
    EXPECT_EQ(guest_rl(set + 8), head(r.data)) << r.name;
    EXPECT_EQ(guest_rl(st(S::cd_done_callback)), r.done) << r.name;
    EXPECT_EQ(guest_rl(st(S::ds_end_callback)), r.end) << r.name;
    EXPECT_EQ(guest_rw(st(S::ds_mode)), r.mode) << r.name;
    EXPECT_EQ(guest_rl(st(S::cd_item)), r.item) << r.name;
    EXPECT_EQ(guest_rl(st(S::cd_retries)), 4u) << r.name;
    auto seek = w().calls_to(fl::ds_seek), play = w().calls_to(fl::ds_play);
    // The two size checks must stop the function, since the lines below index the first seek and
    // the first play.
    ASSERT_EQ(seek.size(), 1u) << r.name;
    ASSERT_EQ(play.size(), 1u) << r.name;
    EXPECT_EQ(w().calls[seek[0]].d0, st(S::stream_records) + 28 * r.args[0]) << r.name;
    EXPECT_EQ(w().calls[play[0]].d1, r.records) << r.name;
    EXPECT_EQ(guest_rb(st(S::cd_busy)), 1u);
}

// Sets up, calls and checks one row. The hook more runs last in the set-up, so it can add guest
// state or replace what was set before it.
void run_player(const player_row& r, std::function<void()> more = [] {}) {
    gametest::both_ways(
        [&] {
            prepare_flow();
            for (uint32_t a = desc(0); a < desc(16); a += 2) guest_ww(a, 0xeeee);
            guest_wl(st(S::cd_done_callback), OLD_DONE);
            // Not 0, so a row whose end is 0 proves that the player cleared the static instead of
            // leaving it.
            guest_wl(st(S::ds_end_callback), 0x10bbbb);
            guest_ww(st(S::ds_mode), MODE);
            guest_wb(st(S::cd_trigger_seen), 1);
            more();
        },
        [&](std::vector<uint64_t>& seen) {
            std::vector<uint32_t> a = r.args;
            // call_c is given its arguments as a braced list, so each argument count needs its own
            // case. A row with fewer than 4 or more than 7 arguments fails here until a case is
            // added.
            switch (a.size()) {
            case 4: bztest::call_c(r.pc, {a[0], a[1], a[2], a[3]}); break;
            case 5: bztest::call_c(r.pc, {a[0], a[1], a[2], a[3], a[4]}); break;
            case 6: bztest::call_c(r.pc, {a[0], a[1], a[2], a[3], a[4], a[5]}); break;
            case 7: bztest::call_c(r.pc, {a[0], a[1], a[2], a[3], a[4], a[5], a[6]}); break;
            default: FAIL() << r.name;
            }
            expect_player(r);
            seen.push_back(w().calls.size());
            gametest::expect_kept();
        });
}

constexpr uint32_t B1 = 0x240000, B2 = 0x250000, B3 = 0x260000, B4 = 0x270000, CB = 0x10cccc;

// The rows show two ways to finish: cd_terminate is either the callback of a chain's last
// descriptor, with an end callback of 0, or the end callback itself. Players without a completion
// argument, cd_av_v and cd_dat, must leave OLD_DONE in place.
TEST(Players, FillTheirChainsAndStartThePlay) {
    const uint32_t A = 0x280000;  // frame area
    std::vector<d_row> bkg;
    // Descriptors 0 to 7 form the data chain and 8 to 15 the video chain. Background k lies at A +
    // k * 0x5c00 with its data buffer 0x400 below it: for k = 1 these are 0x285c00 and 0x285800.
    // Background 0 is the exception, its data going to B1, so nothing is written below A.
    for (uint32_t k = 0; k < 8; k++) bkg.push_back({int(k), k == 7 ? -1 : int(k + 1), k == 0 ? B1 : A + k * 0x5c00 - 0x400, 0, 0, 0});
    for (uint32_t k = 0; k < 8; k++) bkg.push_back({int(k + 8), k == 7 ? -1 : int(k + 9), A + k * 0x5c00, 0, 0, 0});
    const player_row rows[] = {
        {"cd_clut", fp::cd_clut, {2, 11, B1, B2, CB}, {{0, -1, B1, 0, 0, 0}, {1, -1, B2, 0, TERM, 0}}, 1, -1, 0, CB, 0, MODE, 1, 11},
        {"cd_credits", fp::cd_credits, {3, 12, B1, B2, B3, B4, CB},
         {{0, 1, B1, 0, 0, 0}, {1, -1, B3, 0, 0, 0}, {2, 3, B2, 0, 0, 0}, {3, -1, B4, 0, 0, 0}}, 2, -1, 0, CB, TERM, MODE, 1, 12},
        {"cd_mul_bkg", fp::cd_mul_bkg, {1, 13, B1, A, CB}, bkg, 8, -1, 0, CB, TERM, MODE, 1, 13},
        {"cd_anim", fp::cd_anim, {0, 14, A, CB},
         {{0, 1, A, 0, fp::cd_nrl, A}, {1, 2, A + 0x3f8c, 0, fp::cd_nrl, A + 0x3f8c}, {2, 0, A + 0x7f18, 0, fp::cd_nrl, A + 0x7f18}},
         0, -1, -1, CB, TERM, MODE & ~0x0100u, 1, 14},
        {"cd_av_v", fp::cd_av_v, {2, 15, B1, B2, B3}, {{0, -1, B1, 0, 0, 0}, {1, 2, B2, 0, 0, 0}, {2, -1, B3, 0, TERM, 0}}, 1, -1, 0,
         OLD_DONE, 0, MODE, 2, 15},
        {"cd_dat", fp::cd_dat, {1, 16, B1, B2}, {{0, 1, B1, 0, 0, 0}, {1, -1, B2, 0, TERM, 0}}, -1, -1, 0, OLD_DONE, 0, MODE, 1, 16},
    };
    for (const player_row& r : rows) run_player(r);
}

TEST(Players, MultipleBackgroundsResetTheFrameAndTrigger) {
    const uint32_t A = 0x280000;
    gametest::both_ways(
        [] {
            prepare_flow();
            // Both statics start with stale values, so the checks after the call prove that
            // cd_mul_bkg wrote them.
            guest_wb(st(S::cd_trigger_seen), 1);
            guest_wl(st(S::cd_frame_address), 0x123456);
        },
        [&](std::vector<uint64_t>& seen) {
            bztest::call_c(fp::cd_mul_bkg, {1, 13, B1, A, 0});
            EXPECT_EQ(guest_rb(st(S::cd_trigger_seen)), 0u);
            EXPECT_EQ(guest_rl(st(S::cd_frame_address)), A);
            // One trigger moves the frame address on by one background, here from 0x280000 to
            // 0x285c00.
            bztest::call_c(fp::dsTRIGcb, {0});
            EXPECT_EQ(guest_rl(st(S::cd_frame_address)), A + 0x5c00);
            seen.push_back(guest_rl(st(S::cd_frame_address)));
        });
}

// cd_play over two switch tables whose offsets are ordered differently: the kind's offset
// ranks among the four, and the rank picks no buffer, video, audio or data. Kinds above 3
// and negative kinds take the audio chain.
TEST(Players, PlayKindsFollowTheSwitchTable) {
    static constexpr uint32_t TABLE = 0x1013c6;
    // In the first table the rank equals the kind. In the second, kind 0 has the largest offset
    // and so rank 3, data; kind 1 has rank 0, no buffer; kind 2 has rank 2, audio; and kind 3 has
    // rank 1, video.
    const int16_t tables[2][4] = {{0x10, 0x24, 0x34, 0x44}, {0x44, 0x10, 0x34, 0x24}};
    for (int t = 0; t < 2; t++) {
        for (int32_t kind : {0, 1, 2, 3, 4, 0x7f, -1, -0x80}) {
            int chain;  // 0 none, 1 video, 2 audio, 3 data
            if (kind < 0 || kind > 3) {
                chain = 2;
            } else {
                int rank = 0;
                // The rank is the number of strictly smaller offsets, so the four offsets of a
                // table must differ.
                for (int j = 0; j < 4; j++) rank += tables[t][j] < tables[t][kind];
                chain = rank;
            }
            // The kind is passed in the second byte of D1, so -1 goes in as 0xffffff00. Descriptor
            // 0 is filled for every kind. With rank 0 no chain of the set points at it, and
            // cd_terminate is expected as the end callback as well.
            player_row r{"cd_play", fp::cd_play, {3, uint32_t(kind) << 8, 21, B1, CB, 0x77},
                         {{0, -1, B1, 0, TERM, 0x77}}, chain == 1 ? 0 : -1, chain == 2 ? 0 : -1, chain == 3 ? 0 : -1, CB,
                         chain == 0 ? TERM : 0, MODE & ~0x0100u, 1, 21};
            run_player(r, [&] {
                for (int j = 0; j < 4; j++) guest_ww(TABLE + 2 * uint32_t(j), uint16_t(tables[t][j]));
            });
        }
    }
}

// A run-length frame: `lines` lines, each of literal bytes (bit 7 clear), runs (a byte with
// bit 7 set and a non-zero length) and the end (a byte with bit 7 set and 0).
std::vector<uint8_t> frame(gametest::rng& g, int lines, std::vector<uint32_t>& starts) {
    std::vector<uint8_t> f;
    for (int l = 0; l < lines; l++) {
        starts.push_back(uint32_t(f.size()));
        int n = int(g.below(6));
        for (int i = 0; i < n; i++) {
            if (g.below(3) == 0) {
                f.push_back(uint8_t(0x80 | g.next()));
                // The length is never 0, because a 0 here would end the line early and shift every
                // later line start.
                f.push_back(uint8_t(1 + g.below(255)));
            } else {
                f.push_back(uint8_t(g.below(0x80)));
            }
        }
        f.push_back(uint8_t(0x80 | g.next()));
        f.push_back(0);
    }
    // One entry more than there are lines, so starts[n] is also the offset just past the first n
    // lines.
    starts.push_back(uint32_t(f.size()));
    return f;
}

TEST(Players, FrameCallbackShowsTheFrameAndAfterATriggerTheBackground) {
    // BACK leaves 0x400 bytes free from 0x2a0000 for the palette that belongs to the background.
    static constexpr uint32_t FRAME = 0x280000, BACK = 0x2a0400, PATH = 3, FCT_B = 2, LCT_A = 5, LCT_B = 6;
    for (uint16_t mode : {0, 1}) {
        for (bool trigger : {false, true}) {
            gametest::rng g{0x1234567ull + mode * 7 + trigger};
            std::vector<uint32_t> fs, bs;
            // Both pictures have more than 20 lines, so entry 20 of their starts is a real line
            // and the skip lands inside the data.
            std::vector<uint8_t> f = frame(g, 24, fs), b = frame(g, 22, bs);
            gametest::both_ways(
                [&] {
                    prepare_flow();
                    gametest::use_display_model();
                    w().fct[FCT_B] = std::vector<uint32_t>(151, 0x10000000);
                    guest_wl(C + G::video_path, PATH);
                    guest_wl(C + G::fct_b, FCT_B);
                    guest_wl(C + G::lct_a, LCT_A);
                    guest_wl(C + G::lct_b, LCT_B);
                    guest_ww(C + G::display_mode, mode);
                    guest_ww(C + G::signal_200, 7);
                    for (uint32_t i = 0; i < f.size(); i++) guest_wb(FRAME + i, f[i]);
                    for (uint32_t i = 0; i < b.size(); i++) guest_wb(BACK + i, b[i]);
                    for (uint32_t i = 0; i < 384; i++) guest_wb(BACK - 0x400 + i, uint8_t(i * 3));
                    guest_wl(st(S::cd_frame_address), BACK);
                    guest_wb(st(S::cd_trigger_seen), trigger);
                    // The display's signal arrives: the handler sets +1176.
                    w().answers[fl::dc_ssig] = [](const lib_call&) {
                        EXPECT_EQ(guest_rw(C + G::signal_200), 0u);
                        guest_ww(C + G::signal_200, 1);
                        return answer{0};
                    };
                },
                [&](std::vector<uint64_t>& seen) {
                    bztest::call_c(fp::cd_nrl, {FRAME});
                    std::vector<lib_call> wrli, other;
                    for (auto& c : w().calls) (c.pc == fl::dc_wrli ? wrli : other).push_back(c);
                    // Display mode 0 starts at the line after the first 20, mode 1 at the first
                    // byte.
                    uint32_t p = FRAME + (mode ? 0 : fs[20]), q = BACK + (mode ? 0 : bs[20]);
                    ASSERT_EQ(wrli.size(), trigger ? 2u : 1u);
                    // With a trigger the background is written first and the frame second, so the
                    // last write is the frame's in both cases.
                    const lib_call& a = wrli.back();
                    EXPECT_EQ(a.d0, PATH);
                    EXPECT_EQ(a.d1, LCT_A);
                    EXPECT_EQ(a.s[0], 2u);
                    EXPECT_EQ(a.s[1], 7u);
                    EXPECT_EQ(a.s[2], 0x40000000 | p);
                    seen.push_back(a.s[2]);
                    if (trigger) {
                        EXPECT_EQ(wrli[0].d1, LCT_B);
                        EXPECT_EQ(wrli[0].s[2], 0x40000000 | q);
                        // The trigger is used up by this call, so the next frame does not show the
                        // background again.
                        EXPECT_EQ(guest_rb(st(S::cd_trigger_seen)), 0u);
                        // The signal is requested between sigmask 1 and sigmask 0, and these must
                        // be the first three calls other than dc_wrli.
                        ASSERT_GE(other.size(), 3u);
                        EXPECT_EQ(other[0].pc, fl::sigmask);
                        EXPECT_EQ(other[0].d0, 1u);
                        EXPECT_EQ(other[1].pc, fl::dc_ssig);
                        EXPECT_EQ(other[1].d0, PATH);
                        EXPECT_EQ(other[1].d1, 0x200u);
                        EXPECT_EQ(other[1].s[0], 0u);
                        EXPECT_EQ(other[2].pc, fl::sigmask);
                        EXPECT_EQ(other[2].d0, 0u);
                        // The palette from the 1 KB below the background, into plane B's table.
                        EXPECT_EQ(w().fct[FCT_B][21], 0x80000000u | (0u << 16) | (3u << 8) | 6u);
                    } else {
                        // Without a trigger the frame's single dc_wrli is the only library call
                        // recorded, with no signal request and no palette write.
                        EXPECT_TRUE(other.empty());
                    }
                    gametest::expect_kept();
                });
        }
    }
}

}  // namespace
