// The CD playback layer: the library's set-up, a play started and ended by each of its
// callbacks, the retries and error screens, and cd_wait with a completion that the full
// ring dropped.
#include <gtest/gtest.h>

#include "tests/game/flow_fixture.h"

namespace {

using namespace flowtest;
namespace S = game::statics;

constexpr uint32_t STREAM_PATH = 5;

// A play in progress on record 1: cd_busy set, the current record holding the path.
void playing(uint8_t status, uint16_t signal) {
    // In the status, bit 0 marks the play as over and bit 7 marks an error; the signal tells an
    // abort (0x060a) from other errors. A record is 28 bytes with the stream path in its first
    // long, so record 1 starts 28 bytes into the table. Tests later look for record 1, count 2 and
    // item 9 again.
    guest_wb(st(S::cd_busy), 1);
    guest_wb(st(S::pcb_status), status);
    guest_ww(st(S::pcb_signal), signal);
    uint32_t record = st(S::stream_records) + 28;
    guest_wl(record, STREAM_PATH);
    guest_wl(st(S::ds_current_record), record);
    guest_wl(st(S::cd_record), 1);
    guest_wl(st(S::cd_record_count), 2);
    guest_wl(st(S::cd_item), 9);
}

// The done callback of these tests: dsTRIGcb, whose effect shows that it ran.
constexpr uint32_t DONE = fp::dsTRIGcb;
// dsTRIGcb adds 0x5c00 to the frame address on a call, so the quotient is the number of calls.
// This holds only when the address started at 0: two calls leave 0xb800, which gives 2.
uint64_t done_calls() { return guest_rl(st(S::cd_frame_address)) / 0x5c00; }

TEST(CdLayer, InitSetsTheLibraryUpAndQueuesEveryCallback) {
    gametest::both_ways(
        [] {
            prepare_flow();
            // A mode with bits already set shows that cd_init adds its own bits and keeps these:
            // 0x0101 | 0x02fe is 0x03ff.
            guest_ww(st(S::ds_mode), 0x0101);
        },
        [](std::vector<uint64_t>& seen) {
            bztest::call_c(fp::cd_init);
            seen.push_back(guest_rw(st(S::ds_mode)));
            auto& c = w().calls;
            // The size is asserted before c[0] and c[1] are read. The order matters too: the
            // library is initialised first and its dispatcher second.
            ASSERT_EQ(c.size(), 2u);
            EXPECT_EQ(c[0].pc, fl::ds_init);
            EXPECT_EQ(c[0].d0, 1u);
            EXPECT_EQ(c[0].d1, 1u);
            EXPECT_EQ(c[0].s[0], 1u);
            EXPECT_EQ(c[1].pc, fl::ds_dispatcher_init);
            EXPECT_EQ(c[1].d0, 0x80u);
            EXPECT_EQ(guest_rw(st(S::ds_mode)), 0x0101 | 0x02fe);
            EXPECT_EQ(guest_rl(st(S::ds_error_callback)), fp::dsERRORcb);
            EXPECT_EQ(guest_rl(st(S::ds_trigger_callback)), fp::dsTRIGcb);
            gametest::expect_kept();
        });
}

TEST(CdLayer, SeekNPlayStartsThePlayOrEndsOnTheErrorScreen) {
    // ds_seek's and ds_play's answers, the error screen expected (0 none).
    struct row {
        // A seek fails on -1 only, as the answer 0x800 goes on to the play. A play fails on any
        // nonzero answer tried here, 3 as well as -1. A failed seek gives screen 1, a failed play
        // screen 2.
        uint32_t seek, play, screen;
    } rows[] = {{0x800, 0, 0}, {0xffffffff, 0, 1}, {0, 0xffffffff, 2}, {0, 3, 2}};
    for (const row& r : rows) {
        gametest::both_ways(
            [&] {
                prepare_flow();
                w().answers[fl::ds_seek] = [r](const lib_call&) { return answer{r.seek}; };
                w().answers[fl::ds_play] = [r](const lib_call&) { return answer{r.play}; };
            },
            [&](std::vector<uint64_t>& seen) {
                bztest::call_c(fp::seekNplay, {3, 2});
                seen.push_back(w().calls.size());
                // cd_busy, the record and the count are set on the failing paths too, so these
                // checks stand before the split on the expected screen.
                EXPECT_EQ(guest_rb(st(S::cd_busy)), 1u);
                EXPECT_EQ(guest_rl(st(S::cd_record)), 3u);
                EXPECT_EQ(guest_rl(st(S::cd_record_count)), 2u);
                auto seek = w().calls_to(fl::ds_seek);
                ASSERT_EQ(seek.size(), 1u);
                const lib_call& s = w().calls[seek[0]];
                // Record 3 lies 3 * 28 = 84 bytes into the table. The item and the buffer set are
                // passed by address, so the seek reads them from the statics.
                EXPECT_EQ(s.d0, st(S::stream_records) + 3 * 28);
                EXPECT_EQ(s.d1, 1u);
                EXPECT_EQ(s.s[0], st(S::cd_item));
                EXPECT_EQ(s.s[1], st(S::cd_buffer_set));
                auto errors = w().calls_to(fl::bz_error);
                if (r.screen == 0) {
                    EXPECT_TRUE(errors.empty());
                    const lib_call& p = w().calls.back();
                    EXPECT_EQ(p.pc, fl::ds_play);
                    EXPECT_EQ(p.d0, st(S::cd_buffer_set));
                    EXPECT_EQ(p.d1, 2u);
                    gametest::expect_kept();
                } else {
                    ASSERT_EQ(errors.size(), 1u);
                    EXPECT_EQ(w().calls[errors[0]].d0, r.screen);
                    // A failed seek must not reach ds_play at all, while screen 2 comes from the
                    // answer of one play.
                    EXPECT_EQ(w().calls_to(fl::ds_play).size(), r.screen == 1 ? 0u : 1u);
                }
            });
    }
}

TEST(CdLayer, TerminateCompletesADonePlayAndAbortsARunningOne) {
    for (uint32_t callback : {0u, DONE}) {
        // Only 0x01 has the done bit. 0x80 has the error bit without it, so that play still counts
        // as running and is aborted just like 0x00.
        for (uint8_t status : {0x01, 0x00, 0x80}) {
            gametest::both_ways(
                [&] {
                    prepare_flow();
                    playing(status, 0);
                    guest_wl(st(S::cd_done_callback), callback);
                    guest_wl(st(S::ds_end_callback), fp::cd_terminate);
                },
                [&](std::vector<uint64_t>& seen) {
                    bztest::call_c(fp::cd_terminate, {0x1234});
                    seen.push_back(done_calls());
                    // The end callback is cleared on both paths, so the library can't call
                    // cd_terminate a second time for the same play.
                    EXPECT_EQ(guest_rl(st(S::ds_end_callback)), 0u);
                    bool done = status & 1;
                    // After an abort cd_busy stays at 1. The play is completed later by dsERRORcb,
                    // when the library reports the abort.
                    EXPECT_EQ(guest_rb(st(S::cd_busy)), done ? 0u : 1u);
                    // A done play runs the callback only if one is set; with 0 it must complete
                    // without calling anything.
                    EXPECT_EQ(done_calls(), done && callback ? 1u : 0u);
                    auto aborts = w().calls_to(fl::ss_abort);
                    ASSERT_EQ(aborts.size(), done ? 0u : 1u);
                    if (!done) {
                        EXPECT_EQ(w().calls[aborts[0]].d0, STREAM_PATH);
                    }
                    gametest::expect_kept();
                });
        }
    }
}

// Four errors of one play: three plays again of the same record, count and item, then
// error screen 2. An aborted play's status instead completes it.
TEST(CdLayer, ErrorsRetryThreeTimesThenShowScreenTwo) {
    gametest::both_ways(
        [] {
            prepare_flow();
            // The signal 0x0102 is not the abort signal, so this error takes the retry path. The
            // answers for seek and play leave the status block alone, so the later calls in the
            // loop meet the same error again.
            playing(0x81, 0x0102);
            guest_wl(st(S::cd_retries), 4);
        },
        [](std::vector<uint64_t>& seen) {
            for (int i = 0; i < 3; i++) {
                bztest::call_c(fp::dsERRORcb, {0x8100});
                EXPECT_EQ(guest_rb(st(S::cd_busy)), 1u);
                // The counter drops from 4 to 3, 2 and 1 over the three retries. The fourth error
                // finds 1 left and goes to the error screen.
                EXPECT_EQ(guest_rl(st(S::cd_retries)), uint32_t(3 - i));
            }
            gametest::expect_kept();
            auto seeks = w().calls_to(fl::ds_seek), plays = w().calls_to(fl::ds_play);
            ASSERT_EQ(seeks.size(), 3u);
            ASSERT_EQ(plays.size(), 3u);
            for (uint32_t i : seeks) EXPECT_EQ(w().calls[i].d0, st(S::stream_records) + 28);
            for (uint32_t i : plays) EXPECT_EQ(w().calls[i].d1, 2u);
            // The item is passed to ds_seek by address, so a retry finds the right place only if
            // cd_item still holds its value.
            EXPECT_EQ(guest_rl(st(S::cd_item)), 9u);
            EXPECT_TRUE(w().calls_to(fl::bz_error).empty());
            bztest::call_c(fp::dsERRORcb, {0x8100});
            auto errors = w().calls_to(fl::bz_error);
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(w().calls[errors[0]].d0, 2u);
            // Still three seeks: the fourth error shows the screen without trying the play again.
            EXPECT_EQ(w().calls_to(fl::ds_seek).size(), 3u);
            seen.push_back(w().calls.size());
        });
    for (uint32_t callback : {0u, DONE}) {
        gametest::both_ways(
            [&] {
                prepare_flow();
                // The error status is the same as above, and only the signal 0x060a turns the
                // retry into a normal completion.
                playing(0x81, 0x060a);
                guest_wl(st(S::cd_retries), 4);
                guest_wl(st(S::cd_done_callback), callback);
            },
            [&](std::vector<uint64_t>& seen) {
                bztest::call_c(fp::dsERRORcb, {0x8100});
                seen.push_back(done_calls());
                EXPECT_EQ(guest_rb(st(S::cd_busy)), 0u);
                // An abort uses up no retry and makes no library call: cd_busy is cleared and the
                // done callback, if set, runs once.
                EXPECT_EQ(guest_rl(st(S::cd_retries)), 4u);
                EXPECT_EQ(done_calls(), callback ? 1u : 0u);
                EXPECT_TRUE(w().calls.empty());
                gametest::expect_kept();
            });
    }
}

TEST(CdLayer, TriggerAdvancesTheFrame) {
    gametest::both_ways(
        [] {
            prepare_flow();
            guest_wl(st(S::cd_frame_address), 0x300000);
        },
        [](std::vector<uint64_t>& seen) {
            bztest::call_c(fp::dsTRIGcb, {0x8110});
            bztest::call_c(fp::dsTRIGcb, {0x8110});
            seen.push_back(guest_rl(st(S::cd_frame_address)));
            EXPECT_EQ(guest_rb(st(S::cd_trigger_seen)), 1u);
            // Two triggers move the address by 2 * 0x5c00 = 0xb800, from 0x300000 to 0x30b800.
            EXPECT_EQ(guest_rl(st(S::cd_frame_address)), 0x300000u + 2 * 0x5c00);
            gametest::expect_kept();
        });
}

// cd_wait: no poll when idle; a play ended by its own end callback; a play stopped at its
// last buffer (cd_terminate aborts, the library reports 0x060a, dsERRORcb completes).
TEST(CdLayer, WaitRunsTheRingUntilThePlayIsOver) {
    gametest::both_ways([] { prepare_flow(); },
                        [](std::vector<uint64_t>& seen) {
                            // No play has been prepared here, so cd_wait must return without a
                            // single poll of the dispatcher.
                            bztest::call_c(fp::cd_wait);
                            seen.push_back(w().calls.size());
                            EXPECT_TRUE(w().calls.empty());
                            gametest::expect_kept();
                        });
    long yields = gametest::both_ways(
        [] {
            prepare_flow();
            // The status already shows the play as done, but cd_busy is still 1. cd_wait must go
            // on polling until cd_terminate, the last of the four queued calls, clears it.
            playing(0x01, 0);
            for (int i = 0; i < 3; i++) ring().push_back({fp::dsTRIGcb, 0});
            ring().push_back({fp::cd_terminate, 0x0100});
            sync_ring();
        },
        [](std::vector<uint64_t>& seen) {
            bztest::call_c(fp::cd_wait);
            seen.push_back(w().calls.size());
            EXPECT_EQ(guest_rb(st(S::cd_busy)), 0u);
            // One poll takes one entry off the ring, so three triggers and the terminate make four
            // polls. A fifth would mean that cd_wait polled again after cd_busy was cleared.
            EXPECT_EQ(w().calls_to(fl::ds_dispatch_execute).size(), 4u);
            for (auto& c : w().calls) EXPECT_EQ(c.d0, 2u);
            gametest::expect_kept();
        });
    EXPECT_GT(yields, 0);
    // The last buffer's callback aborts; the abort's error report completes the play.
    gametest::both_ways(
        [] {
            prepare_flow();
            // With the done bit clear, cd_terminate aborts instead of completing, and the play
            // then depends on the error report queued by the answer below.
            playing(0x00, 0);
            guest_wl(st(S::cd_done_callback), DONE);
            ring().push_back({fp::cd_terminate, 0x200000});
            sync_ring();
            // Plays the library's part in an abort. The status and signal are in place before
            // dsERRORcb is queued, because that callback reads them to tell an abort from an error
            // worth retrying.
            w().answers[fl::ss_abort] = [](const lib_call&) {
                guest_wb(st(S::pcb_status), 0x81);
                guest_ww(st(S::pcb_signal), 0x060a);
                ring().push_back({fp::dsERRORcb, 0x8100});
                sync_ring();
                return answer{0};
            };
        },
        [](std::vector<uint64_t>& seen) {
            bztest::call_c(fp::cd_wait);
            seen.push_back(w().calls.size());
            EXPECT_EQ(guest_rb(st(S::cd_busy)), 0u);
            EXPECT_EQ(w().calls_to(fl::ss_abort).size(), 1u);
            // Only dsERRORcb runs the done callback here; a count of 2 would mean that
            // cd_terminate had also completed the play it aborted.
            EXPECT_EQ(done_calls(), 1u);
            gametest::expect_kept();
        });
}

// The ring held 15 calls when the play's completion came, so it was dropped: once the
// pending calls have run and the block has shown the play done for 50 ticks, cd_wait runs
// the lost call itself (cd_terminate for a play that ended, dsERRORcb for an error status).
TEST(CdLayer, WaitCompletesAPlayWhoseCallWasDropped) {
    for (uint8_t status : {0x01, 0x81}) {
        gametest::both_ways(
            [&] {
                prepare_flow();
                // One tick is 40 units of the guest counter, so the 50 ticks of waiting pass after
                // about 2000 units.
                use_clock(40);
                // 0x01 is a play that ended normally, which cd_wait must finish through
                // cd_terminate. 0x81 with signal 0x060a is an aborted one, which it must finish
                // through dsERRORcb.
                playing(status, status & 0x80 ? 0x060a : 0);
                guest_wl(st(S::cd_done_callback), DONE);
                // done_calls divides this address, so it has to start from 0.
                guest_wl(st(S::cd_frame_address), 0);
                // None of these 15 entries ends the play, so cd_busy is still set when the ring
                // has run empty.
                for (int i = 0; i < 15; i++) ring().push_back({fp::playAFX, 99});
                sync_ring();
            },
            [&](std::vector<uint64_t>& seen) {
                uint32_t t0 = guest_rl(TICKS);
                bztest::call_c(fp::cd_wait, {}, 100'000'000);
                seen.push_back(w().calls.size());
                EXPECT_EQ(guest_rb(st(S::cd_busy)), 0u);
                EXPECT_EQ(done_calls(), 1u);
                EXPECT_TRUE(w().calls_to(fl::ss_abort).empty());
                EXPECT_GE(guest_rl(TICKS) - t0, 50u);
                // More polls than entries shows that cd_wait kept polling the empty ring during
                // the 50 ticks instead of giving up after the last entry.
                EXPECT_GT(w().calls_to(fl::ds_dispatch_execute).size(), 15u);
                gametest::expect_kept();
            });
    }
}

}  // namespace
