// Text on the screens: alpha_con against host formatting, alphablit drawing a font whose
// glyphs show their own codes at both sizes, and the error screen, which never returns.
#include <gtest/gtest.h>

#include "tests/game/play_screens_fixture.h"

namespace {

using namespace pstest;
using bztest::call_c;

constexpr uint32_t ALPHA_CON = 0x100a2a, ALPHABLIT = 0x100890, BZ_ERROR = 0x100f18, STOP = 0x1011a6;
constexpr uint32_t TEXT = 0x1c0000, OUT = 0x1c0100;

void text_machine() {
    write_font();
    write_context();
}

// Runs field widths from -1 to 9. Widths of 0 and below must give an empty string, whatever the
// value.
TEST(play_text, alpha_con_writes_right_aligned_digit_codes) {
    for (int n = -1; n <= 9; n++) {
        // top becomes 10 to the power n, the first value that no longer fits: n = 3 gives 1000, so
        // 999 is the widest value tried. At n = 9 it is 1000000000, which still fits an int32_t.
        int32_t top = 1;
        for (int k = 0; k < n; k++) top *= 10;
        std::vector<int32_t> values = {0, 1, 7, 10, 1004, 1234, 99999, top - 1};
        for (int32_t v : values) {
            // Values wider than the field are left out, so nothing here fixes what the routine
            // does with them.
            if (n > 0 && v >= top) continue;
            SCOPED_TRACE(std::to_string(n) + " digits of " + std::to_string(v));
            gametest::both_ways([] {}, [&](std::vector<uint64_t>& seen) {
                // The longest result takes 9 codes and a terminator, so 12 marked bytes leave at
                // least one behind it to show a write past the end.
                for (uint32_t i = 0; i < 12; i++) guest_wb(OUT + i, 0xee);
                uint32_t d0 = call_c(ALPHA_CON, {uint32_t(n) & 0xffff, uint32_t(v), OUT});
                std::string want = digits(v, n);
                // The low word of D0 is the length without the terminator; the checks after it
                // want a zero at that index and an untouched mark just behind.
                EXPECT_EQ(d0 & 0xffff, uint32_t(want.size()));
                for (size_t i = 0; i < want.size(); i++) EXPECT_EQ(guest_rb(OUT + uint32_t(i)), uint8_t(want[i])) << i;
                EXPECT_EQ(guest_rb(OUT + uint32_t(want.size())), 0u);
                EXPECT_EQ(guest_rb(OUT + uint32_t(want.size()) + 1), 0xeeu);
                gametest::expect_kept(0x0003);
                seen.push_back(d0);
            });
        }
    }
}

TEST(play_text, alphablit_draws_glyphs_and_clears_spaces_at_both_sizes) {
    struct text_case {
        const char* what;
        std::string text;
        bool twice;
    };
    // The codes for "[\]" are the digits 0, 1 and 2, and "p" is the last glyph, whose width
    // depends on the closing entry of the offset table. "ABCD" covers the widths 6, 7, 8 and 5.
    const text_case cases[] = {
        {"empty", "", false},
        {"one space", " ", false},
        {"one space, double", " ", true},
        {"letters of every width", "ABCD", false},
        {"letters and spaces, double", "AB C", true},
        {"digit codes and the last glyphs", "[\\]dp", false},
        {"digit codes and the last glyphs, double", "[\\]dp", true},
        {"a space between letters", "Z Y", false},
    };
    const uint32_t at = 40 * LINE + 30;
    for (const text_case& c : cases) {
        SCOPED_TRACE(c.what);
        long yields = gametest::both_ways(
            [&] {
                text_machine();
                // The fill is neither 0 nor a glyph colour, so a space that was skipped rather
                // than cleared would show up as a difference.
                for (uint32_t i = 0; i < PICTURE_BYTES; i++) guest_wb(BUFFER_1 + i, 0x77);
                bztest::poke_string(TEXT, c.text);
            },
            [&](std::vector<uint64_t>& seen) {
                // Only the size flag's low byte counts.
                call_c(ALPHABLIT, {FONT, BUFFER_1 + at, TEXT, c.twice ? 0x101u : 0xff00u});
                picture want(0x77);
                want.text(at, c.text, c.twice);
                picture got = picture::of_guest(BUFFER_1);
                EXPECT_EQ(first_difference(want, got), "");
                gametest::expect_kept(0x0003);
                seen.push_back(std::hash<std::string>{}(std::string(got.px.begin(), got.px.end())));
            });
        // An empty text has nothing to draw, so no yield is asked of it.
        if (!c.text.empty()) {
            EXPECT_GT(yields, 0);
        }
    }
}

// The error screen's texts as the disc has them, one letter each so that every line shows
// which one it is.
struct error_text {
    uint32_t address, x, y;
    const char* text;
};
const error_text NVRAM_LINES[7] = {{0x101c60, 114, 95, "AAA"}, {0x101c71, 117, 105, "BB B"}, {0x101c80, 81, 125, "CC"},
                                   {0x101c97, 67, 135, "DDDD"}, {0x101cb2, 102, 145, "E"},  {0x101cc5, 97, 165, "FF"},
                                   {0x101cd9, 60, 175, "GGG"}};
const error_text CODE_2_LINE = {0x101cf6, 297, 120, "H"};
const error_text DISC_LINES[3] = {{0x101cf8, 86, 120, "II"}, {0x101d0f, 86, 140, "JJJ"}, {0x101d25, 54, 150, "K K"}};

TEST(play_text, the_error_screen_draws_its_code_and_stays) {
    for (uint32_t code : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(code);
        long yields = gametest::both_ways(
            [&] {
                text_machine();
                for (const error_text& t : NVRAM_LINES) bztest::poke_string(t.address, t.text);
                for (const error_text& t : DISC_LINES) bztest::poke_string(t.address, t.text);
                bztest::poke_string(CODE_2_LINE.address, CODE_2_LINE.text);
                stand_in({sl::set_up_clut, sl::dc_wrli, sl::dc_wrfi});
                flowtest::use_clock(1000);
            },
            [&](std::vector<uint64_t>& seen) {
                // The routine ends in an idle loop, so the call can finish only by throwing. The
                // program counter then has to stand at that loop, which tells this ending apart
                // from a failure earlier on.
                EXPECT_THROW(call_c(BZ_ERROR, {code}, 20000), std::runtime_error);
                EXPECT_EQ(cpu.pc, STOP);
                // The screen is cleared to colour 1, not 0, so the spaces inside "BB B" and "K K"
                // leave visible blocks of 0.
                picture want(1);
                if (code == 0)
                    for (const error_text& t : NVRAM_LINES) want.text(t.y * LINE + t.x, t.text, false);
                if (code == 2) want.text(CODE_2_LINE.y * LINE + CODE_2_LINE.x, CODE_2_LINE.text, false);
                if (code != 0)
                    for (const error_text& t : DISC_LINES) want.text(t.y * LINE + t.x, t.text, false);
                EXPECT_EQ(first_difference(want, picture::of_guest(BUFFER_1)), "");
                // The display set-up: the colours, then plane A's line 6 word, bitmap coding,
                // buffer 1 on screen and full weight, the last one plane A's word in plane B.
                std::vector<uint32_t> order = call_order({sl::set_up_clut, sl::dc_wrli, sl::dc_wrfi});
                // The order matters as well as the arguments: the lists checked below are split by
                // routine and could not show a wrong interleaving.
                EXPECT_EQ(order, (std::vector<uint32_t>{sl::set_up_clut, sl::dc_wrli, sl::dc_wrfi, sl::dc_wrli,
                                                        sl::dc_wrfi, sl::dc_wrfi}));
                lib_call clut = calls_at(sl::set_up_clut).at(0);
                EXPECT_EQ(clut.d0, 5u);
                EXPECT_EQ(clut.d1, 11u);
                EXPECT_EQ(clut.s[0], CONTEXT + gc::palette);
                auto li = calls_at(sl::dc_wrli), fi = calls_at(sl::dc_wrfi);
                // The ids in d1 are the ones write_context stored: 13 is lct_a, 11 is fct_a and 12
                // is fct_b. The palette call's 5 is the video path.
                EXPECT_EQ(li.at(0).d1, 13u);
                EXPECT_EQ(std::vector<uint32_t>(li.at(0).s, li.at(0).s + 3), (std::vector<uint32_t>{2, 6, 0xC0081013}));
                EXPECT_EQ(std::vector<uint32_t>(li.at(1).s, li.at(1).s + 3),
                          (std::vector<uint32_t>{2, 7, 0x40000000 | (BUFFER_1 & 0xffffff)}));
                EXPECT_EQ(fi.at(0).d1, 11u);
                EXPECT_EQ(std::vector<uint32_t>(fi.at(0).s, fi.at(0).s + 2), (std::vector<uint32_t>{3, 0x78000400}));
                EXPECT_EQ(fi.at(1).d1, 11u);
                EXPECT_EQ(std::vector<uint32_t>(fi.at(1).s, fi.at(1).s + 2), (std::vector<uint32_t>{4, 0xDB00003F}));
                EXPECT_EQ(fi.at(2).d1, 12u);
                EXPECT_EQ(std::vector<uint32_t>(fi.at(2).s, fi.at(2).s + 2), (std::vector<uint32_t>{4, 0xDB00003F}));
                seen.push_back(w().calls.size());
            });
        EXPECT_GT(yields, 100);  // back at the idle loop at every deadline
    }
}

}  // namespace
