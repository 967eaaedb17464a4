// The game disc's rows for the stage-select menu: the names of its file and map module in
// the game module, and the file with the items the menu plays.
#include "tests/support/game_disc_parts.h"

namespace bztest::game_disc::parts {

constexpr uint8_t MENU_FNUM = 24;  // apart from the stages' and the screens' files

void menu_stream(table& t, const menu_items& m) {
    std::vector<stage_item> items(MENU_PALETTE_ITEM + 1);
    stage_item& sound = items[MENU_SOUND_ITEM];
    sound.audio = m.sound, sound.audio_count = m.sound_sectors, sound.record_end = true;
    for (size_t n = 1; n < m.stage_pictures.size() && n <= 8; n++) {
        if (m.stage_pictures[n].empty()) continue;
        stage_item& p = items[MENU_SOUND_ITEM + n];
        p.video = {m.stage_pictures[n]}, p.video_sectors = {m.stage_picture_sectors};
    }
    stage_item& entries = items[MENU_PALETTE_ITEM];
    entries.data = {m.palette}, entries.data_sectors = {1};
    entries.video = {m.picture}, entries.video_sectors = {m.picture_sectors};
    stage_stream(t, MENU_FILE, MENU_MAP, items, MENU_FNUM, "init_the_game");
}

std::vector<uint8_t> menu_entries_picture() {
    std::vector<uint8_t> v = plain_picture({MENU_GROUND, MENU_GROUND, 0, 0, 0, 0});
    for (uint32_t n = 1; n <= 8; n++) {
        const rectangle e = menu_entry(n);
        for (uint32_t y = e.y; y < e.y + e.h; y++)
            for (uint32_t x = e.x; x < e.x + e.w; x++) v[384 * y + x] = e.colour;
    }
    return v;
}

std::vector<uint8_t> menu_stage_picture(uint32_t n) {
    std::vector<uint8_t> v(384 * 280, 0);
    const rectangle b = menu_stage_box(n);
    for (uint32_t y = b.y; y < b.y + b.h; y++) {
        v[384 * y + b.x] = 0x06;        // Y up by 44 at the box's left edge
        v[384 * y + b.x + b.w] = 0x0a;  // and down by 44 after its right edge
    }
    return v;
}

void menu_rows(table& t) {
    t.code_string(MENU_FILE_AT, "/cd/" + MENU_FILE, "init_the_game", true);
    t.code_string(MENU_MAP_AT, MENU_MAP, "init_the_game", true);
    menu_items m;
    m.sound = square_wave_sector(MENU_LEVEL), m.sound_sectors = MENU_SOUND_SECTORS;
    m.stage_pictures.resize(9);
    for (uint32_t n = 1; n <= 8; n++) m.stage_pictures[n] = menu_stage_picture(n);
    m.stage_picture_sectors = 47;
    m.palette = palette_bytes();
    m.picture = menu_entries_picture(), m.picture_sectors = 47;
    menu_stream(t, m);
}

}  // namespace bztest::game_disc::parts
