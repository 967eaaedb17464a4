// The game disc's rows for play: the first stage's layout, the items and sounds of play, and
// the switch tables and texts of the routines that play runs.
#include "tests/support/game_disc_play.h"

#include "tests/support/game_disc_parts.h"

namespace bztest::game_disc::parts {

namespace {

// The zorbo switches, the stand pair's and the pickup collision's tables: every column
// reaches a case (the mapping the player's routines were written against).
void player_tables(table& t) {
    constexpr uint32_t D = 0x10a306, J = 0x109f28, S4 = 0x10a018;
    const struct {
        uint32_t at;
        std::vector<uint32_t> targets;
    } tables[] = {
        {0x109da2, {J, 0x109d50, J, 0x109d50, J, D, 0x109d6e, 0x109d7a, 0x109d6e, 0x109d7a, 0x109eca, D, 0x109d7a,
                    0x109d7a, 0x109d6e}},
        {0x109e18, {0x109dc4, J, 0x109dc4, J, D, J, 0x109de2, 0x109dee, 0x109de2, 0x109dee, D, 0x109eac, 0x109dee,
                    0x109dee, 0x109de2}},
        {0x109ee6, {0x109e3a, 0x109e68, 0x109e96, 0x109eb6, D, D, J, J, J, J, J, J, 0x109eac, 0x109eca, J}},
        {0x109ff4, {0x109f62, 0x109f96, S4, S4, D, D, 0x109f4a, 0x109f52, 0x109fd2, 0x109fca, S4, S4, S4, S4,
                    0x109f4a}},
        {0x10a6d4, {0x10a678, 0x10a558, 0x10a582, 0x10a678, 0x10a5ae, 0x10a558, 0x10a678}},
        {0x10a884, {0x10a826, 0x10a704, 0x10a72e, 0x10a826, 0x10a75a, 0x10a704, 0x10a826}},
    };
    for (const auto& tb : tables) t.code(tb.at, switch_table(tb.at, tb.targets), "zorbo", true);
    // Pickup kinds 1 to 7: the bonus contact, sparkle, power 1, power 2, extra life, the
    // default, the bonus contact.
    const uint32_t pickup[3][2] = {{0x10e608, 0x10e3cc}, {0x10ea80, 0x10e844}, {0x10efc4, 0x10ed88}};
    for (const auto& p : pickup) {
        const uint32_t c = p[1];
        t.code(p[0], switch_table(p[0], {c, c + 0xd6, c + 0x118, c + 0x170, c + 0x1d8, c + 0x218, c}),
               "zorbo_coll_det", true);
    }
}

// The rooms' tables: the reward grant's, and the elevator switch's, whose entries lead to the
// blocks that load the switch kind (every stage of this disc: no switch).
void room_tables(table& t) {
    constexpr uint32_t COIN = 0x102b24, POWER = 0x102b38, LIFE = 0x102b64, SPARKLE = 0x102b88, HIT_ALL = 0x102bba,
                       TRANSFORM = 0x102bfe, NOTHING = 0x102e02;
    t.code(0x102de8,
           switch_table(0x102de8, {NOTHING, SPARKLE, POWER, POWER, COIN, LIFE, HIT_ALL, POWER, SPARKLE, COIN, HIT_ALL,
                                   TRANSFORM, TRANSFORM}),
           "eegg_coll_det", true);
    constexpr uint32_t NO_SWITCH = 0x1033f8;
    // clr.l d0 ; bra / moveq #1,d0 ; bra / moveq #2,d0 ; bra.
    t.code(NO_SWITCH, {0x42, 0x80, 0x60, 0x2a, 0x70, 0x01, 0x60, 0x26, 0x70, 0x02, 0x60, 0x22}, "switch_needed");
    for (uint32_t table_pc : {0x1033e8u, 0x103416u})
        t.code(table_pc, switch_table(table_pc, std::vector<uint32_t>(8, NO_SWITCH)), "switch_needed", true);
}

// exit_check's texts, one per display buffer: the clock ran out, every door stands open.
void end_texts(table& t) {
    t.code_string(0x1135ec, "TIMEUP", "exit_check", true);
    t.code_string(0x1135f4, "TIMEUP", "exit_check", true);
    t.code_string(0x1135fc, "ALLDOORSOPEN", "exit_check", true);
    t.code_string(0x11360b, "ALLDOORSOPEN", "exit_check", true);
}

// The player's, the power cycle's and the hat's colour tables: each entry they load keeps
// its colour of the stage palette, so that one colour stays one palette entry.
void colour_tables(table& t) {
    const std::vector<uint8_t> pal = palette_bytes();
    auto colours = [&](uint32_t first, uint32_t count, uint32_t sets) {
        std::vector<uint8_t> v;
        for (uint32_t k = 0; k < sets; k++)
            for (uint32_t e = first; e < first + count; e++)
                for (uint32_t c = 0; c < 3; c++) v.push_back(0), v.push_back(pal[3 * e + c]);
        return v;
    };
    // The first player's two sets: the second player's two would reach past the hat's table.
    t.static_bytes(0x18ec, colours(11, 10, 2), "player_clut_change", true);
    t.static_bytes(0x1964, colours(80, 5, 1), "quenly_hat_spit", true);
    t.static_bytes(0x19dc, colours(16, 5, 12), "power_cycle", true);
    t.static_bytes(0x1b44, colours(16, 5, 20), "power_cycle", true);
}

void put16(std::vector<uint8_t>& v, size_t at, uint32_t w) {
    if (v.size() < at + 2) v.resize(at + 2);
    v[at] = uint8_t(w >> 8), v[at + 1] = uint8_t(w);
}
void put32(std::vector<uint8_t>& v, size_t at, uint32_t w) { put16(v, at, w >> 16), put16(v, at + 2, w); }

}  // namespace

// The stage's second data buffer: 16 effect end offsets, the layout 64 bytes in, the eegg
// block 148 bytes after it, the puzzle data 15124 bytes after that.
std::vector<uint8_t> stage_tail(const tail_spec& s) {
    std::vector<uint8_t> tail;
    for (uint32_t k = 0; k < 16; k++) put32(tail, 4 * k, 9216 * (k + 1));
    const size_t layout = STAGE_LAYOUT_AT, eegg = STAGE_EEGG_AT;
    put32(tail, layout + 4, s.seed);
    put32(tail, layout + 8, s.time);
    put16(tail, layout + 14, s.start_floor);
    put16(tail, layout + 16, s.start_column);
    for (const stage_cell& c : s.cells) put16(tail, layout + 18 + 14 * c.floor + 2 * c.column, c.word);
    tail.resize(eegg + 52 + 628 * s.records.size(), 0);
    put16(tail, eegg, uint32_t(s.records.size()));
    for (size_t i = 0; i < s.ids.size(); i++) put16(tail, eegg + 2 + 2 * i, s.ids[i]);
    for (size_t i = 0; i < s.records.size(); i++) {
        const size_t r = eegg + 52 + 628 * i;
        put16(tail, r + 4, s.records[i].kind);
        put16(tail, r + 6, s.records[i].cell_floor);
        put16(tail, r + 8, s.records[i].cell_column);
        put16(tail, r + 14, s.records[i].floor);
    }
    if (!s.puzzle.empty()) {
        tail.resize(STAGE_PUZZLE_AT, 0);
        tail.insert(tail.end(), s.puzzle.begin(), s.puzzle.end());
    }
    return tail;
}
tail_spec first_stage_tail() {
    return {STAGE_SEED, STAGE_TIME, START_FLOOR, START_COLUMN, stage_cells(), {4, 7, 1}, {{1}}, {}};
}
std::vector<uint8_t> stage_tail() { return stage_tail(first_stage_tail()); }

const std::vector<stage_cell>& stage_cells() {
    static const std::vector<stage_cell> cells = {
        {START_FLOOR, START_COLUMN, uint16_t(0xE000 | START_FLOOR << 8 | START_COLUMN << 4)},
        {START_FLOOR, BIT3_DOOR_COLUMN, 0x2008},
        {START_FLOOR, OPEN_DOOR_COLUMN, 0x2000},
        {START_FLOOR, CLOSED_DOOR_COLUMN, 0x1000},
    };
    return cells;
}

// The door picture: every 32 x 31 block that the door, elevator and door-state routines copy
// in a colour of its own, by its place in a grid of 34-pixel columns and 33-line rows.
uint8_t door_block_colour(uint32_t px, uint32_t line) { return uint8_t(DOOR_COLOURS + (11 * (line / 33) + px / 34) % (128 - DOOR_COLOURS)); }
std::vector<uint8_t> door_picture() {
    std::vector<uint8_t> v(29 * 2324, 0);
    for (uint32_t y = 0; y < 5 * 33; y++)
        for (uint32_t x = 0; x < 11 * 34; x++)
            if (x % 34 < 32 && y % 33 < 31) v[384 * y + x] = door_block_colour(x - x % 34, y - y % 33);
    return v;
}

void play_rows(table& t, stage_streams& s) {
    player_tables(t);
    room_tables(t);
    end_texts(t);
    colour_tables(t);
    // The stage data's tail and the door picture behind the background.
    s.data[0].data[1] = stage_tail();
    s.pictures[3].video[1] = door_picture();
    // The music of a lost and of a won level: items 8 and 9 of the music stream.
    if (s.music.size() < 10) s.music.resize(10);
    s.music[8].audio = square_wave_sector(LOSS_LEVEL), s.music[8].audio_count = END_MUSIC_SECTORS;
    s.music[8].record_end = true;
    s.music[9].audio = square_wave_sector(WIN_LEVEL), s.music[9].audio_count = END_MUSIC_SECTORS;
    s.music[9].record_end = true;
    // A won level: the bonus picture with its palette (item 0) and the tally's sound
    // sector (item 7) of the picture stream; then level 1, whose items are level 0's.
    s.pictures.resize(15);
    s.pictures[0].data = {palette_bytes()}, s.pictures[0].data_sectors = {1};
    s.pictures[0].video = {run_length_picture(BONUS_PICTURE)}, s.pictures[0].video_sectors = {1};
    s.pictures[7].audio = square_wave_sector(0), s.pictures[7].audio_count = 1;
    for (uint32_t item : {1u, 3u, 6u}) s.pictures[8 + item] = s.pictures[item];
    s.data.resize(5);
    s.data[4] = s.data[0];
}

}  // namespace bztest::game_disc::parts
