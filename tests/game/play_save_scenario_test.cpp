// The save screen on the kernel's NVRAM: after a game, one pointer script saves the player
// into the first free slot, enters the score and edits the initials, written three times
// through the save file's routines; the next machine shows the slot taken and the entry.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/game/play_screens_fixture.h"
#include "tests/game/screens_fixture.h"

namespace {

using pstest::reading;
using bztest::call_c;
namespace gc = game::gc;
namespace pr = game::pr;

constexpr uint32_t GH_SAVE = 0x1047a4;
constexpr uint32_t SAVE_BUF = 0x1c0000, PICTURE = 0x640000;
constexpr uint32_t DRAWING = pstest::BUFFER_2 + 7680;
constexpr reading N{0, 200, 100}, B{1, 200, 100}, DOWN{0, 200, 160}, UP{0, 200, 40};

struct save_scenario : screenstest::screens_test {
    bztest::temp_dir dir;
    void machine(bool keep_files, uint32_t score, std::vector<reading> script) {
        screenstest::use_stand_ins();
        screenstest::write_disc_texts();
        screenstest::start_kernel(dir, true, keep_files);
        pstest::write_context();
        guest_wl(gametest::CONTEXT + gc::palette_2, SAVE_BUF);
        guest_wl(gametest::CONTEXT + gc::shadow_buffer, PICTURE);
        guest_ww(gametest::CONTEXT + gc::display_mode, 1);
        uint32_t r = gametest::CONTEXT + gc::player_records;
        guest_ww(r + pr::stage, 7);
        guest_ww(r + pr::stage_in_level, 3);
        for (uint32_t k = 0; k < 3; k++) guest_wb(r + pr::initials + k, uint8_t("JOE"[k]));
        guest_wl(r - 4, score);
        pstest::use_ticks();
        pstest::set_ticks(1000);
        pstest::stand_in({game::screens_lib::cd_clut, game::screens_lib::fade, game::screens_lib::unfade,
                          game::screens_lib::cd_wait, game::screens_lib::set_up_clut, game::screens_lib::dc_wrli});
        pstest::pointer_script(std::move(script), 10);
    }
};

std::vector<uint8_t> slots_0_and_1() {
    std::vector<uint8_t> b(62, 0);
    for (int k = 0; k < 3; k++) b[size_t(36 + k)] = uint8_t("ABC"[k]), b[size_t(39 + k)] = uint8_t("DEF"[k]);
    b[52] = 0x05, b[53] = 0x02, b[54] = 0x03, b[55] = 0x0a;
    return b;
}

TEST_F(save_scenario, a_game_saved_and_entered_is_shown_by_the_next_machine) {
    // The choice's second item; the slot opened, three advances and the save; the entry's
    // first initial up one, three advances and the confirmation.
    const std::vector<reading> after_game = {N, DOWN, B, N,                          // choice
                                             N, B, N, B, N, B, N, B, N, B, N,        // slot 2
                                             N, UP, B, N, B, N, B, N, B, N, N};      // initials
    std::vector<uint8_t> want = slots_0_and_1();
    for (int k = 0; k < 3; k++) want[size_t(42 + k)] = 'A';
    want[56] = 0x07, want[57] = 0x04;
    want[0] = 'B', want[1] = 'A', want[2] = 'A';
    want[16] = 0, want[17] = 0, want[18] = 0x1b, want[19] = 0x58;  // 7000
    gametest::both_ways(
        [&] {
            machine(false, 7000, after_game);
            screenstest::write_file(screenstest::save_path(dir), slots_0_and_1());
        },
        [&](std::vector<uint64_t>& seen) {
            call_c(GH_SAVE, {0});
            EXPECT_TRUE(screenstest::rec().errors.empty());
            EXPECT_EQ(screenstest::read_file(screenstest::save_path(dir)), want);
            size_t writes = 0;
            for (uint32_t k : gametest::w().calls_to(game::screens_lib::fopen))
                writes += gametest::w().calls[k].d1 == 0x10f790;
            EXPECT_EQ(writes, 3u);
            // The next game's start: the slot screen begins on slot 3, the table shows the entry.
            gametest::prepare();
            machine(true, 0, {N, DOWN, DOWN, B, N});
            call_c(GH_SAVE, {2});
            const auto& blits = screenstest::rec().blits;
            auto first_mark = std::find_if(blits.begin(), blits.end(), [](const screenstest::blit& b) { return b.text == "p"; });
            ASSERT_NE(first_mark, blits.end());
            EXPECT_EQ(first_mark->position, DRAWING + 170 * 384 + 57);
            // After the table's title: the new entry's initials and score on its first row.
            auto title = std::find_if(blits.begin(), blits.end(), [](const screenstest::blit& b) { return b.text == "HIGH SCORE"; });
            ASSERT_NE(title, blits.end());
            std::vector<std::pair<uint32_t, std::string>> row_0;
            for (auto b = title; b != blits.end(); ++b)
                if ((b->position - DRAWING) / 384 == 140) row_0.push_back({(b->position - DRAWING) % 384, b->text});
            std::vector<std::pair<uint32_t, std::string>> entry = {
                {217, pstest::digits(7000, 8)}, {87, "B"}, {102, "A"}, {117, "A"}};
            EXPECT_EQ(row_0, entry);
            EXPECT_EQ(screenstest::read_file(screenstest::save_path(dir)), want);
            for (uint8_t b : screenstest::read_file(screenstest::save_path(dir))) seen.push_back(b);
        });
}

}  // namespace
