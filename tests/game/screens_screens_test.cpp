// The high-score and restore screens over save files in the kernel's NVRAM: every text
// with its position, size and characters, the cleared display buffer, the button wait
// under scripted pointer reads, and a save written by one machine and shown by the next.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/screens_fixture.h"

namespace {

using namespace screenstest;
using bztest::call_c;
namespace gc = game::gc;

// The two screens take a record buffer and a screen address, while OPEN_WRITE takes the record
// buffer alone.
constexpr uint32_t HIGH_SCORE = 0x10f35c, RESTORE = 0x10f53c, OPEN_WRITE = 0x10f258;
constexpr uint32_t BUFFER = 0x1c0000, SCREEN = 0x310000, FONT = 0x1d0000;
// 107520 bytes are 280 rows of 384, the same row length that at() uses.
constexpr uint32_t DISPLAY_1 = 0x600000, DISPLAY_BYTES = 107520;

// For example, at(87, 120) is SCREEN + 120 * 384 + 87 = SCREEN + 46167.
uint32_t at(uint32_t x, uint32_t y) { return SCREEN + y * 384 + x; }
// A zero byte ends a text at once, so an unused name letter is expected as a call with an empty
// text, not as a missing call.
std::string ch(uint8_t c) { return c ? std::string(1, char(c)) : std::string(); }
// alpha_con's text: n characters, 0x5B + digit, spaces before the first non-zero digit.
std::string number(uint32_t v, int n) {
    // number(1234, 8) gives four spaces and then the characters 0x5C to 0x5F. Zero gives only
    // spaces, as no digit ever starts the number, and digits beyond the n lowest are dropped.
    std::string s;
    bool started = false;
    for (int i = n - 1; i >= 0; i--) {
        uint32_t p = 1;
        for (int k = 0; k < i; k++) p *= 10;
        uint32_t d = v / p % 10;
        started = started || d;
        s += started ? char(0x5B + d) : ' ';
    }
    return s;
}

// What the high-score screen draws for a record, and the restore screen.
std::vector<blit> high_score_texts(const save_record& r) {
    // The order of the list matters, because the tests compare it with the calls as made: the
    // heading, then for each row the score before its three letters.
    std::vector<blit> v = {{FONT, at(87, 120), 1, "HIGH SCORE"}};
    for (uint32_t i = 0; i < 5; i++) {
        uint32_t y = 140 + 10 * i;
        // The score is stored high byte first from offset 16, four bytes a row, matching
        // save_record::score.
        uint32_t s = uint32_t(r.b[16 + 4 * i]) << 24 | uint32_t(r.b[17 + 4 * i]) << 16 | uint32_t(r.b[18 + 4 * i]) << 8 |
                     r.b[19 + 4 * i];
        // The one value 0x0FFFFFFF is shown as a word; other scores are printed as numbers, eight
        // characters wide.
        v.push_back({FONT, at(217, y), 0, s == 0x0FFFFFFF ? "IMMORTAL" : number(s, 8)});
        for (uint32_t j = 0; j < 3; j++) v.push_back({FONT, at(87 + 15 * j, y), 0, ch(r.b[3 * i + j])});
    }
    return v;
}
std::vector<blit> restore_texts(const save_record& r) {
    // Two headings come first, then five texts a row: three letters, the stage and the level. Text
    // 2 + 5 * i + 3 is therefore the stage of row i.
    std::vector<blit> v = {{FONT, at(72, 120), 0, "SAVED GAMES"}, {FONT, at(72, 130), 0, "NAME STAGE LEVEL"}};
    for (uint32_t i = 0; i < 5; i++) {
        uint32_t y = 140 + 10 * i;
        for (uint32_t j = 0; j < 3; j++) v.push_back({FONT, at(72 + 15 * j, y), 0, ch(r.b[36 + 3 * i + j])});
        int stage = int8_t(r.b[52 + 2 * i]);
        // Stages above 5 are shown one lower, so stored 5 and 6 both appear as 5, and 7 appears as
        // 6.
        if (stage > 5) stage--;
        v.push_back({FONT, at(232, y), 0, number(uint32_t(stage), 2)});
        // Only the low four bits of the second byte are the level: 0x2C shows 12.
        v.push_back({FONT, at(292, y), 0, number(r.b[53 + 2 * i] & 0x0f, 2)});
    }
    return v;
}

void push(std::vector<uint64_t>& seen, const std::vector<blit>& blits) {
    for (const blit& b : blits) {
        seen.push_back(b.position);
        for (char c : b.text) seen.push_back(uint8_t(c));
    }
}

struct screen_test : screens_test {
    bztest::temp_dir dir;
    // The machine: stand-ins, disc texts, the kernel over the folder (with the file given,
    // if any), the context's font, display buffer and pointer.
    void machine(const save_record* file, uint32_t buttons_on_arrival = 0, bool keep_folder = false) {
        use_stand_ins();
        write_disc_texts();
        // The kernel has to start before the save file is written, because starting it empties the
        // folder unless keep_folder is set.
        start_kernel(dir, true, keep_folder);
        // With no file given, the folder has no save file and the screen's own read has to create
        // one.
        if (file) write_file(save_path(dir), file->b);
        guest_wl(CONTEXT + gc::font, FONT);
        guest_wl(CONTEXT + gc::display_buffer_1, DISPLAY_1);
        guest_wl(CONTEXT + gc::video_path, 5);
        guest_wl(CONTEXT + gc::pointer_buttons, buttons_on_arrival);
        // These bytes lie under the first name letters. A missing file is created from this
        // buffer, so the tests that expect an all-zero file and empty letters also show that the
        // screen clears the buffer first.
        for (uint32_t i = 0; i < 8; i++) guest_wb(BUFFER + i, 0xee);
    }
};

TEST_F(screen_test, the_high_score_table_of_a_file) {
    save_record fresh, scores;
    scores.score(0, "ZOR", 0x0FFFFFFF);
    scores.score(1, "QNL", 1234);
    // Letters outside the alphabet, including the character alpha_con uses for digit 0, must reach
    // the drawing call unchanged.
    scores.score(2, "A\x5b\x70", 99999999);
    scores.score(3, "BOB", 10);
    for (const save_record* r : std::initializer_list<const save_record*>{nullptr, &scores}) {
        SCOPED_TRACE(r ? "a file" : "no file yet");
        gametest::both_ways([&] { machine(r); }, [&](std::vector<uint64_t>& seen) {
            call_c(HIGH_SCORE, {BUFFER, SCREEN});
            EXPECT_EQ(rec().blits, high_score_texts(r ? *r : fresh));
            // Text 0 is the heading and each row has four texts, so text 5 is the score of row 1,
            // here 1234. Without a file, text 1 is row 0's score of zero, drawn as eight spaces.
            EXPECT_EQ(rec().blits[r ? 5 : 1].text, r ? "    \\]^_" : "        ");
            EXPECT_TRUE(rec().errors.empty());
            // Showing the table leaves an existing file as it was and creates a missing one with
            // 62 zero bytes.
            EXPECT_EQ(read_file(save_path(dir)), (r ? *r : fresh).b);
            gametest::expect_kept(0x0003);
            push(seen, rec().blits);
        });
    }
}

TEST_F(screen_test, the_saved_games_of_a_file) {
    save_record slots;
    slots.slot(0, "ABC", 0x0503);
    slots.slot(1, "DEF", 0x0603);
    slots.slot(2, "GHI", 0x0703);
    slots.slot(3, "JKL", 0x002C);
    for (const save_record* r : std::initializer_list<const save_record*>{nullptr, &slots}) {
        SCOPED_TRACE(r ? "a file" : "no file yet");
        gametest::both_ways([&] { machine(r); }, [&](std::vector<uint64_t>& seen) {
            EXPECT_EQ(call_c(RESTORE, {BUFFER, SCREEN}), 0u);
            EXPECT_EQ(rec().blits, restore_texts(r ? *r : save_record{}));
            if (r) {
                // 0x0503: 5 and 3; 0x0603: 5 and 3; 0x0703: 6 and 3; 0x002C: blank and 12.
                const char* want[4][2] = {{" `", " ^"}, {" `", " ^"}, {" a", " ^"}, {"  ", "\\]"}};
                for (int i = 0; i < 4; i++) {
                    EXPECT_EQ(rec().blits[size_t(2 + 5 * i + 3)].text, want[i][0]);
                    EXPECT_EQ(rec().blits[size_t(2 + 5 * i + 4)].text, want[i][1]);
                }
            }
            EXPECT_TRUE(w().calls_to(sl::pt_coord).empty());  // no button held on arrival
            gametest::expect_kept(0x0203);
            push(seen, rec().blits);
        });
    }
}

TEST_F(screen_test, both_screens_clear_the_whole_first_display_buffer) {
    for (uint32_t pc : {HIGH_SCORE, RESTORE}) {
        gametest::both_ways(
            [&] {
                machine(nullptr);
                // The fill runs four bytes past the buffer at each end. Those bytes must keep
                // 0x77, which catches a clearing loop that starts early or ends late.
                for (uint32_t i = 0; i < DISPLAY_BYTES + 8; i++) guest_wb(DISPLAY_1 - 4 + i, 0x77);
            },
            [&](std::vector<uint64_t>& seen) {
                call_c(pc, {BUFFER, SCREEN});
                uint32_t nonzero = 0;
                // Counting instead of checking byte by byte gives one failure message rather than
                // up to 107520.
                for (uint32_t i = 0; i < DISPLAY_BYTES; i++) nonzero += guest_rb(DISPLAY_1 + i) != 0;
                EXPECT_EQ(nonzero, 0u);
                for (uint32_t i = 1; i <= 4; i++) {
                    EXPECT_EQ(guest_rb(DISPLAY_1 - i), 0x77u);
                    EXPECT_EQ(guest_rb(DISPLAY_1 + DISPLAY_BYTES - 1 + i), 0x77u);
                }
                seen.push_back(nonzero);
            });
    }
}

// Only the two lowest bits count as buttons: 0xfc on arrival leads to no read at all. The reads 1,
// 3, 2, 0 make four calls, and the final 1 must stay unread because the wait ends at the 0. A
// failing read ends the wait as well, after one call.
TEST_F(screen_test, the_restore_screen_waits_until_no_button_is_held) {
    struct wait_case {
        const char* what;
        uint32_t on_arrival;
        std::vector<uint32_t> reads;
        bool fails;
        size_t calls;
    };
    const wait_case cases[] = {
        {"button 1 held for three fields", 1, {1, 3, 2, 0, 1}, false, 4},
        {"button 2, let go at once", 2, {0}, false, 1},
        {"only higher bits set", 0xfc, {}, false, 0},
        {"a closed video path", 3, {}, true, 1},
    };
    for (const wait_case& c : cases) {
        SCOPED_TRACE(c.what);
        long yields = gametest::both_ways(
            [&] {
                machine(nullptr, c.on_arrival);
                rec().buttons.assign(c.reads.begin(), c.reads.end());
                rec().pointer_fails = c.fails;
            },
            [&](std::vector<uint64_t>& seen) {
                EXPECT_EQ(call_c(RESTORE, {BUFFER, SCREEN}), 0u);
                std::vector<uint32_t> reads = w().calls_to(sl::pt_coord);
                // This check has to stop the run on a mismatch, since the loop below relies on
                // having the right calls.
                ASSERT_EQ(reads.size(), c.calls);
                for (uint32_t k : reads) {
                    const lib_call& call = w().calls[k];
                    EXPECT_EQ(call.d0, 5u);
                    EXPECT_EQ(call.d1, CONTEXT + gc::pointer_buttons);
                    EXPECT_EQ(call.s[0], CONTEXT + gc::pointer_x);
                    EXPECT_EQ(call.s[1], CONTEXT + gc::pointer_y);
                }
                // The stored pointer values are checked only where a read took place and
                // succeeded; otherwise there is no new answer to find in the context.
                if (c.calls && !c.fails) {
                    EXPECT_EQ(guest_rl(CONTEXT + gc::pointer_buttons), 0u);
                    EXPECT_EQ(guest_rl(CONTEXT + gc::pointer_x), 100u);
                }
                seen.push_back(reads.size());
            });
        EXPECT_GT(yields, 0);  // the row loop at least
    }
}

TEST_F(screen_test, a_failed_close_shows_the_failure_text_and_the_restore_screen_still_waits) {
    for (uint32_t pc : {HIGH_SCORE, RESTORE}) {
        gametest::both_ways(
            [&] {
                machine(nullptr, 1);
                rec().close_fails = true;
                // The held button is released at the first read, so one read is exactly what a
                // single wait costs.
                rec().buttons = {0};
            },
            [&](std::vector<uint64_t>& seen) {
                call_c(pc, {BUFFER, SCREEN});
                std::vector<blit> want = {pc == HIGH_SCORE ? blit{FONT, at(32, 130), 1, "NO HIGH SCORES"}
                                                           : blit{FONT, at(94, 130), 1, "NO SAVED GAME"}};
                // The failure text replaces everything else: neither the headings nor any row is
                // drawn.
                EXPECT_EQ(rec().blits, want);
                // The high-score screen makes no pointer read even with a button held; only the
                // restore screen waits.
                EXPECT_EQ(w().calls_to(sl::pt_coord).size(), pc == RESTORE ? 1u : 0u);
                push(seen, rec().blits);
            });
    }
}

TEST_F(screen_test, a_saved_record_is_shown_by_the_next_machine) {
    save_record r;
    const char* names[5] = {"AAA", "BCD", "EFG", "HIJ", "KLM"};
    const uint32_t scores[5] = {0x0FFFFFFF, 5000000, 120340, 900, 10};
    const uint16_t words[5] = {0x0101, 0x0203, 0x060e, 0x070f, 0x0405};
    // Slots take the names in reverse order, so a screen that read names from the wrong part of
    // the record would show different letters, except in the middle row, where both have EFG.
    for (int i = 0; i < 5; i++) r.score(i, names[i], scores[i]), r.slot(i, names[4 - i], words[i]);
    gametest::both_ways([&] { machine(nullptr); }, [&](std::vector<uint64_t>& seen) {
        for (uint32_t i = 0; i < 62; i++) guest_wb(BUFFER + i, r.b[i]);
        EXPECT_EQ(call_c(OPEN_WRITE, {BUFFER}), 0u);
        std::vector<uint8_t> file = read_file(save_path(dir));
        EXPECT_EQ(file, r.b);
        // A fresh machine over the same folder.
        gametest::prepare();
        // The folder is kept this time, so what the screens show can only come from the file the
        // first machine wrote.
        machine(nullptr, 0, true);
        call_c(HIGH_SCORE, {BUFFER, SCREEN});
        EXPECT_EQ(rec().blits, high_score_texts(r));
        push(seen, rec().blits);
        // The list is emptied so that the next comparison sees the restore screen's texts alone.
        rec().blits.clear();
        call_c(RESTORE, {BUFFER, SCREEN});
        EXPECT_EQ(rec().blits, restore_texts(r));
        push(seen, rec().blits);
        // Neither screen may change a file that already exists, even after both have read it.
        EXPECT_EQ(read_file(save_path(dir)), file);
        EXPECT_TRUE(rec().errors.empty());
    });
}

}  // namespace
