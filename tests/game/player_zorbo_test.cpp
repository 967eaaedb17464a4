// zorbo's field: the buffer flip and its timing, the won and dying rows, the pointer read
// every third field, the state table's entry, the blinking and the next display signal.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/player_fixture.h"

namespace {

using namespace playertest;

// Fields after a flip at which the main loop's frame becomes ready -> the field at which it
// is shown (0: none ready).
TEST(ZorboFlip, ShowsAReadyFrameFromTheSixthFieldOn) {
    // late_after_9 counts the fields from the sixth on that pass without a frame to show: a frame
    // ready at 8 leaves 2 (fields 6 and 7), none at all leaves 4 (fields 6 to 9). In phase 1 the
    // same wait counts nothing.
    struct flip_case {
        uint32_t ready_at, shown_at, phase, late_after_9;
    } cases[] = {{3, 6, 0, 0}, {6, 6, 0, 0}, {8, 8, 0, 2}, {0, 0, 0, 4}, {0, 0, 1, 0}};
    for (const flip_case& k : cases) {
        gametest::both_ways(
            [&] {
                prepare_player();
                stand(2, 100);
                set_cw(gc::shown_buffer, 1);
                set_cw(gc::field_count, 1);
                set_cw(gc::game_phase, k.phase);
            },
            [&](std::vector<uint64_t>& seen) {
                uint32_t shown = 0;
                for (uint32_t f = 1; f <= 9; f++) {
                    if (f == k.ready_at) set_cw(gc::frame_ready, 1);
                    // A flip is seen as a new dc_wrli call, so the number of calls is taken before
                    // the field and compared after it.
                    size_t before = calls(plib::dc_wrli).size();
                    field();
                    if (calls(plib::dc_wrli).size() != before) {
                        // shown is still 0 at the first flip only, so a second flip within the
                        // nine fields fails here.
                        EXPECT_EQ(shown, 0u) << "one flip";
                        shown = f;
                        EXPECT_EQ(cw(gc::flip_count), 0u);
                        EXPECT_EQ(cw(gc::frame_ready), 0u);
                        EXPECT_EQ(cw(gc::frame_due), 1u);
                    }
                    seen.push_back(cw(gc::flip_count));
                }
                EXPECT_EQ(shown, k.shown_at) << k.ready_at;
                // flip_count starts again at the flip: shown at 6, it is 3 after field 9. Without
                // a flip it must stand at 5, not 9, so it does not simply follow the fields.
                EXPECT_EQ(cw(gc::flip_count), k.shown_at ? 9 - k.shown_at : 5u);
                EXPECT_EQ(cw(gc::late_count), k.late_after_9) << k.ready_at << " phase " << k.phase;
            });
    }
}

TEST(ZorboFlip, ShowsTheOtherBuffer) {
    // From buffer 1 the next is 2; from 2, and also from the starting value 0, it is 1.
    struct buffer_case {
        uint32_t shown, next, address;
    } cases[] = {{1, 2, 0x812babcd}, {0, 1, 0x332a0000}, {2, 1, 0x332a0000}};
    for (const buffer_case& k : cases) {
        gametest::both_ways(
            [&] {
                prepare_player();
                stand(2, 100);
                guest_wl(C + gc::display_buffer_1, 0x332a0000);
                guest_wl(C + gc::display_buffer_2, 0x812babcd);
                set_cw(gc::shown_buffer, k.shown);
                // With 5 fields already counted, the one field run here is the sixth, the earliest
                // at which a ready frame is shown.
                set_cw(gc::flip_count, 5);
                set_cw(gc::frame_ready, 1);
                set_cw(gc::field_count, 1);
            },
            [&](std::vector<uint64_t>&) {
                field();
                EXPECT_EQ(cw(gc::shown_buffer), k.next);
                auto c = calls(plib::dc_wrli);
                ASSERT_EQ(c.size(), 1u);
                EXPECT_EQ(c[0].d0, PATH);
                EXPECT_EQ(c[0].d1, 0x31u);
                EXPECT_EQ(c[0].s[0], 2u);
                EXPECT_EQ(c[0].s[1], 7u);
                // Only the low 24 bits of the address are sent, under a top byte of 0x40:
                // 0x812babcd goes out as 0x402babcd.
                EXPECT_EQ(c[0].s[2], 0x40000000u | (k.address & 0xffffff));
            });
    }
}

// The game's phase moves the player into the won or the dying row once.
TEST(ZorboPhase, EntersTheWonAndDyingRows) {
    // Phase 1 leads to row 5 and phase 2 to row 6, both at column 0. The last four cases start in
    // that row already, or in row 7, and must stay where they are; otherwise the states would
    // start over in each field of the phase.
    struct phase_case {
        uint32_t phase, row, col, new_row, new_col;
        bool entered;
    } cases[] = {
        {2, 0, 7, 6, 0, true}, {2, 3, 4, 6, 0, true}, {1, 3, 4, 5, 0, true}, {1, 0, 9, 5, 0, true},
        {1, 5, 2, 5, 2, false}, {2, 6, 3, 6, 3, false}, {1, 7, 0, 7, 0, false}, {2, 7, 0, 7, 0, false},
    };
    for (const phase_case& k : cases) {
        gametest::both_ways(
            [&] {
                prepare_player();
                stand(1, 120);
                set_pw(po::state_row, k.row);
                set_pw(po::state_column, k.col);
                // Marks that no entry would write, so a saved row or column that changes without
                // an entry is noticed. The step of 9 serves the same way: an entry clears it.
                set_pw(po::saved_row, 0x55);
                set_pw(po::saved_column, 0x66);
                set_pw(po::step, 9);
                set_pw(po::anim_rate, 5);
                set_cw(gc::game_phase, k.phase);
                // The field raises the count to 3, which would be due for a read, so the absence
                // of one below comes from the phase.
                set_cw(gc::field_count, 2);  // a field with a read
            },
            [&](std::vector<uint64_t>&) {
                field();
                EXPECT_EQ(pw(po::state_row), k.new_row);
                EXPECT_EQ(pw(po::state_column), k.new_col);
                // The new row's state runs in the same field as the entry. Entries are numbered
                // from 1 with 15 to a row, so row 6 column 0 is 91.
                EXPECT_EQ(state_called(), 15 * k.new_row + k.new_col + 1);
                EXPECT_EQ(guest_rw(READS), 0u) << "no read in phases 1 and 2";
                if (!k.entered) {
                    EXPECT_EQ(pw(po::saved_row), 0x55u);
                    EXPECT_EQ(pw(po::step), 9u);
                    return;
                }
                EXPECT_EQ(pw(po::saved_row), k.row);
                EXPECT_EQ(pw(po::saved_column), k.col);
                EXPECT_EQ(pw(po::step), 0u);
                // Dying sets died and leaves the animation rate alone, still 5; winning loads the
                // rate, the count and the first dance frame, 36.
                if (k.phase == 2) {
                    EXPECT_EQ(pw(po::died), 1u);
                    EXPECT_EQ(pw(po::anim_rate), 5u);
                } else {
                    EXPECT_EQ(pw(po::died), 0u);
                    EXPECT_EQ(pw(po::anim_rate), 10u);
                    EXPECT_EQ(pw(po::anim_count), 10u);
                    EXPECT_EQ(pw(po::anim_phase), 36u);
                }
            });
    }
}

// Every third field reads the pointer, but never in rows 6 and 7, where tick keeps counting.
TEST(ZorboRead, EveryThirdFieldOutsideRowsSixAndSeven) {
    for (uint32_t row : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u}) {
        gametest::both_ways(
            [&] {
                prepare_player();
                stand(3, 200);
                set_pw(po::state_row, row);
                set_pw(po::state_column, 0);
                set_pw(po::tick, 40);
                set_cw(gc::field_count, 0x7ffe);  // through the count's sign change
            },
            [&](std::vector<uint64_t>& seen) {
                std::vector<uint32_t> reads, ticks;
                for (int f = 0; f < 7; f++) {
                    field();
                    reads.push_back(guest_rw(READS));
                    ticks.push_back(pw(po::tick));
                    seen.push_back(pw(po::tick));
                }
                // field_count: 0x7fff, 0x8000 (-32768, a multiple of 3? no), ... reads where the
                // signed count leaves remainder 0.
                std::vector<uint32_t> want_reads, want_ticks;
                uint32_t n = 0, t = 40;
                for (int f = 0; f < 7; f++) {
                    // Wraps to 16 bits as the guest's count does. The remainders are 1, -2, -1, 0,
                    // -2, -1, 0, so the reads come in the fourth and seventh fields. Taken as
                    // unsigned, 0x8001 would be a multiple of 3 and the first read would come one
                    // field early.
                    int16_t count = int16_t(0x7fff + f);
                    t++;
                    // tick goes up first and a read then clears it: 41, 42, 43, 0, 1, 2, 0. In
                    // rows 6 and 7 it runs from 41 to 47.
                    if (row < 6 && count % 3 == 0) n++, t = 0;
                    want_reads.push_back(n);
                    want_ticks.push_back(t);
                }
                EXPECT_EQ(reads, want_reads) << "row " << row;
                EXPECT_EQ(ticks, want_ticks) << "row " << row;
            });
    }
}

// The entry of (row, column) is the long at 60 row + 4 column of the table.
TEST(ZorboDispatch, CallsTheTablesEntryWithTheRecordAndContext) {
    // Entry (1, 14) at offset 116 and entry (2, 0) at 120 are neighbours across the end of a row,
    // numbers 30 and 31, so a wrong row length would call a different entry.
    struct entry_case {
        uint32_t row, col;
    } cases[] = {{1, 14}, {2, 0}, {0, 6}, {7, 0}, {6, 5}};
    for (const entry_case& k : cases) {
        gametest::both_ways(
            [&] {
                prepare_player();
                stand(0, 64);
                set_pw(po::state_row, k.row);
                set_pw(po::state_column, k.col);
                set_cw(gc::field_count, 1);
            },
            [&](std::vector<uint64_t>&) {
                field();
                EXPECT_EQ(state_called(), 15 * k.row + k.col + 1);
                // The state is given the player's record first and the context second.
                EXPECT_EQ(guest_rl(STATE_SEEN + 4), P);
                EXPECT_EQ(guest_rl(STATE_SEEN + 8), C);
                gametest::expect_kept();
            });
    }
}

// Blinking erases the player in rows 0 and 3 on every seventh field; protection runs down
// in every row and stops at its lowest value.
TEST(ZorboBlink, ErasesOnSeventhFieldsInRowsZeroAndThree) {
    // The field raises the count before testing it, so 6 and 13 become 7 and 14 and may erase,
    // while 7 becomes 8 and may not. Either time is enough for blinking: blink_time 5, or
    // safe_time 31, which is 30 after the field; a safe_time of 30 no longer is. blink_time stops
    // at 0, but safe_time goes on below zero and must stay at -32768 instead of wrapping to 32767.
    struct blink_case {
        uint32_t row, count_before;
        int16_t blink, safe;
        bool erased;
        int16_t blink_after, safe_after;
    } cases[] = {
        {0, 6, 5, 0, true, 4, -1},       {3, 6, 5, 0, true, 4, -1},       {1, 6, 5, 0, false, 4, -1},
        {4, 6, 5, 0, false, 4, -1},      {0, 7, 5, 0, false, 4, -1},      {0, 6, 0, 31, true, 0, 30},
        {3, 13, 0, 31, true, 0, 30},     {0, 6, 0, 30, false, 0, 29},     {2, 6, 0, 100, false, 0, 99},
        {0, 6, 1, 50, true, 0, 49},      {0, 6, 0, -32768, false, 0, -32768},
        {0, 6, 0, -32767, false, 0, -32768},
    };
    for (const blink_case& k : cases) {
        gametest::both_ways(
            [&] {
                prepare_player();
                stand(2, 150);
                set_pw(po::state_row, k.row);
                set_pw(po::state_column, 1);
                // The times are signed but stored as 16-bit words: -32768 goes in as 0x8000, and
                // ps reads it back with its sign.
                set_pw(po::blink_time, uint16_t(k.blink));
                set_pw(po::safe_time, uint16_t(k.safe));
                set_cw(gc::field_count, k.count_before);
            },
            [&](std::vector<uint64_t>&) {
                field();
                int y = int(FLOOR_LINES[2]) - 30;
                // The erase starts one line above the player's top line and is 41 lines high.
                EXPECT_EQ(erased_at(150, y - 1, 41), k.erased) << k.row << " " << k.blink << " " << k.safe;
                EXPECT_EQ(ps(po::blink_time), k.blink_after);
                EXPECT_EQ(ps(po::safe_time), k.safe_after);
            });
    }
}

// The field ends by clearing the signal mask and asking for the next display signal.
TEST(ZorboSignal, SigmaskZeroThenTheNextDisplaySignal) {
    gametest::both_ways(
        [] {
            prepare_player();
            stand(4, 300);
            // The count becomes 2, neither a third nor a seventh field, so no pointer read or
            // blinking erase takes part.
            set_cw(gc::field_count, 1);
        },
        [](std::vector<uint64_t>&) {
            field();
            const auto& c = w().calls;
            // Stops the test before size() - 2 could wrap round on a shorter list.
            ASSERT_GE(c.size(), 2u);
            // The order counts: the mask is cleared first, and asking for the signal is the very
            // last call of the field.
            const lib_call& mask = c[c.size() - 2];
            const lib_call& ask = c.back();
            EXPECT_EQ(mask.pc, plib::sigmask);
            EXPECT_EQ(mask.d0, 0u);
            EXPECT_EQ(ask.pc, plib::dc_ssig);
            EXPECT_EQ(ask.d0, PATH);
            EXPECT_EQ(ask.d1, 0x100u);
            EXPECT_EQ(ask.s[0], 0u);
            EXPECT_EQ(cw(gc::collision_busy), 0u);
            gametest::expect_kept();
        });
}

}  // namespace
