// The game disc's rows for the screens around play: the bonus tally, the save screen and the credits.
#include "tests/support/game_disc_parts.h"

namespace bztest::game_disc::parts {

namespace {

// The texts the screens draw (capitals and spaces, each ending before the next literal),
// the file names of the exit sequence and the NVRAM device's name.
void screen_texts(table& t) {
    const struct {
        uint32_t pc;
        const char* text;
        const char* reader;
    } texts[] = {
        {0x1065ea, "PLAY MORE", "gh_save"},      {0x1065f4, "YES", "gh_save"},   {0x1065f8, "NO", "gh_save"},
        {0x1065fb, " ", "gh_save"},              {0x1065fd, " ", "gh_save"},     {0x1065ff, "X", "gh_save"},
        {0x106601, " ", "gh_save"},              {0x106603, "EXIT", "gh_save"},  {0x106608, "SLOT", "gh_save"},
        {0x10660d, "NAME", "gh_save"},           {0x106612, "NAME", "gh_save"},  {0x106617, "YOUR INITIALS", "gh_save"},
        {0x106625, "SAVE", "gh_save"},           {0x10662a, "THANKS", "gh_save"},
        {0x10f794, "NO SAVE FILE", "show_high_score"}, {0x10f7a5, "HIGH SCORES", "show_high_score"},
        {0x10f7b1, "NO SAVE FILE", "show_restore"},    {0x10f7bf, "SAVED GAMES", "show_restore"},
        {0x10f7d2, "NAME STAGE LEVEL", "show_restore"},
        {0x1040a2, "/cd/c.rt", "exit_bz"},       {0x1040ab, "c_credit.map", "exit_bz"},
    };
    for (const auto& x : texts) t.code_string(x.pc, x.text, x.reader, true);
    // The kernel serves the NVRAM under the name its CSD gives the device.
    t.code_string(0x11711c, "/nvr", "nvr_available");
}

// Stage 1's picture item (stream 1, item 1) is also the save screen's plane B picture, which
// that screen reads as run-length lines and enters 20 lines down: the last pixel pair of each
// of the first 20 lines ends a run-length line there. The title and play show the picture
// from its 21st line, so the plain picture they see does not change.
void save_picture(stage_streams& s) {
    std::vector<uint8_t>& picture = s.pictures.at(1).video.at(0);
    const uint8_t ground = picture.at(0);
    for (uint32_t line = 0; line < 20; line++) {
        picture.at(384 * line + 382) = uint8_t(0x80 | ground);
        picture.at(384 * line + 383) = 0;
    }
}

// The exit sequence's own file. Item 0, the credits: two palettes, the plain background
// picture and the tall run-length picture that scrolls (20 lines skipped, 2654 lines of a
// jump to its end, a screen below that), ending the record; item 2, the credits' sound,
// played without a buffer up to the end of its record.
constexpr uint32_t CREDITS_LINES = 20 + 2654 + 280, CREDITS_SOUND_SECTORS = 300;
constexpr uint8_t CREDITS_BACKGROUND = 40, CREDITS_GROUND = 41, CREDITS_TEXT = 42;
void credits_stream(table& t) {
    const std::vector<uint8_t> pal = palette_bytes();
    std::vector<stage_item> items(3);
    stage_item& credits = items[0];
    credits.data = {pal, pal}, credits.data_sectors = {1, 1};
    credits.video = {plain_picture({CREDITS_BACKGROUND, CREDITS_BACKGROUND, 0, 0, 0, 0}),
                     run_length_picture({CREDITS_GROUND, CREDITS_TEXT, 100, 300, 184, 40}, CREDITS_LINES)};
    credits.video_sectors = {47, uint32_t((credits.video[1].size() + 2323) / 2324)};
    credits.record_end = true;
    items[2].audio = square_wave_sector(CREDITS_LEVEL), items[2].audio_count = CREDITS_SOUND_SECTORS;
    items[2].record_end = true;
    stage_stream(t, "c.rt", "c_credit.map", items, 6, "exit_bz");
}

}  // namespace

void screen_rows(table& t, stage_streams& s) {
    screen_texts(t);
    save_picture(s);
    credits_stream(t);
}

}  // namespace bztest::game_disc::parts
