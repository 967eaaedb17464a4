// The game disc's rows for stages 2 to 8: every level's three files and maps under the names
// open_level formats, each stage's data fit for its puzzle, and the puzzles' tables. A stage
// needs nothing of its own in music and pictures, so one music stream and one picture stream,
// copied from the first stage's items, serve them all under each stage's names, and a map's
// entries for every level name the same items.
#include "tests/support/game_disc_stages.h"

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/game_disc_parts.h"

namespace bztest::game_disc::parts {

namespace {

constexpr const char* READER = "stages 2 to 8";
constexpr uint8_t MUSIC_FNUM = 7, PICTURES_FNUM = 8, DATA_FNUM = 8;  // data streams: DATA_FNUM + stage

std::string name(const char* format, uint32_t stage) {
    char b[32];
    std::snprintf(b, sizeof b, format, int(stage));
    return b;
}

void put16(std::vector<uint8_t>& v, size_t at, uint32_t w) {
    if (v.size() < at + 2) v.resize(at + 2);
    v[at] = uint8_t(w >> 8), v[at + 1] = uint8_t(w);
}
std::vector<uint8_t> words(const std::vector<uint32_t>& w) {
    std::vector<uint8_t> v;
    for (uint32_t x : w) put16(v, v.size(), x);
    return v;
}

// A table of 4 countdown values a row for every row, each row's first one step below the
// stage's time, so that its first moment comes after one step of the clock.
std::vector<uint8_t> times(uint32_t time, uint32_t gap) {
    std::vector<uint32_t> w;
    for (uint32_t r = 0; r < ROWS; r++)
        for (uint32_t k = 0; k < 4; k++) w.push_back(time - 1 - gap * k);
    return words(w);
}

// ---- The stages' data ----

// The flickering lights: colours by slot and state, the events by row, the lights.
std::vector<uint8_t> flicker_data(uint32_t time) {
    std::vector<uint8_t> d;
    for (uint32_t k = 0; k < 3; k++)
        for (uint32_t s = 0; s < 10; s++)
            for (uint32_t c : {20 * s, 255 - 20 * s, 80 * k}) put16(d, d.size(), c & 0xff);
    for (uint32_t r = 0; r < ROWS; r++)
        for (uint32_t k = 0; k < 5; k++) put16(d, 180 + 10 * r + 2 * k, time - 1 - 10 * k);
    for (uint32_t i = 0; i < FLICKER_LIGHTS; i++) {
        const size_t at = 280 + 10 * i;
        put16(d, at, 1);                        // follows the flicker
        put16(d, at + 2, 1);                    // its regions on at the stage start
        put16(d, at + 4, 60 + 40 * i);          // x
        put16(d, at + 6, FLICKER_HALF_LINE + 20 * i);
        put16(d, at + 8, i);                    // region columns i and i + 4
    }
    d.resize(280 + 90, 0);
    return d;
}

// The dark stage's window edges, band by band and half line by half line.
std::vector<uint8_t> window_data() {
    std::vector<uint8_t> d;
    for (uint32_t b = 0; b < 5; b++)
        for (uint32_t h = BAND_STARTS[b]; h < BAND_STARTS[b + 1]; h++) {
            put16(d, d.size(), 40 + 20 * b);
            put16(d, d.size(), 200 + 20 * b);
        }
    return d;
}

tail_spec tail_of(uint32_t stage) {
    tail_spec s = first_stage_tail();
    s.seed = STAGE_SEED + stage;
    s.time = stage_time(stage);
    switch (stage) {
    case 2: s.puzzle = flicker_data(s.time); break;
    case 3: s.puzzle = window_data(); break;
    case 5:
        // The start one floor down, beside the special door's cell (floor 3, column 3, left
        // empty); untouched doors on other floors for the blockers to choose from.
        s.start_floor = BLOCKERS_START.floor, s.start_column = BLOCKERS_START.column;
        s.cells.erase(s.cells.begin());
        s.cells.push_back(BLOCKERS_START);
        for (const stage_cell& c : BLOCKER_DOORS) s.cells.push_back(c);
        break;
    case 7:
        // A door-window object at the first door from the start; handler id 43 for
        // transformed actors.
        s.ids.push_back(43);
        s.records.push_back({WINDOW_KIND, START_FLOOR, START_FLOOR, BIT3_DOOR_COLUMN});
        break;
    case 8:
        s.ids.push_back(RELEASE_KIND);
        for (uint32_t i = 0; i < RELEASE_OBJECTS; i++) s.records.push_back({RELEASE_KIND, START_FLOOR});
        break;
    }
    // From stage 7 on the top floor's up elevator is the exit that the stage start blocks.
    if (stage >= 7) s.cells.push_back(EXIT_CELL);
    return s;
}

// ---- The streams ----

void music_streams(table& t, const stage_streams& first) {
    // The pieces played in the music's place share its sectors.
    std::vector<stage_item> m = first.music;
    m.resize(15);
    m[10] = m[9];  // a won level 10's music: stage 8 has levels 10 to 14
    m[11] = m[0];  // the in-stage animation's backgrounds and frames
    m[14] = m[3];
    std::vector<stream_map> maps;
    for (uint32_t stage = 2; stage <= 8; stage++) maps.push_back({name("m%d_musics.map", stage), music_map(15)});
    stage_stream(t, name("m%d.rt", 2), m, MUSIC_FNUM, maps, READER);
}

// The pictures: the tally's bonus picture (0) and sound (7), and per level the stage
// picture with its palette for either player (8S + 1, 8S + 2), the background with the door
// picture (8S + 3), the door picture (8S + 4) and the next floor's background (8S + 5) that
// the floor-to-floor transition reads, and the effects (8S + 6).
void picture_streams(table& t, const stage_streams& first) {
    enum { BONUS, PICTURE, NONE, BACKGROUND, DOORS, NEXT_FLOOR, EFFECTS, TALLY };
    std::vector<stage_item> p(8);
    for (uint32_t i : {BONUS, PICTURE, BACKGROUND, EFFECTS, TALLY}) p[i] = first.pictures.at(i);
    p[DOORS].video = {door_picture()}, p[DOORS].video_sectors = {29}, p[DOORS].record_end = true;
    p[NEXT_FLOOR].video = {plain_picture(STAGE_BACKGROUND)}, p[NEXT_FLOOR].video_sectors = {47};
    p[NEXT_FLOOR].record_end = true;
    std::vector<stream_map> maps;
    for (uint32_t stage = 2; stage <= 8; stage++) {
        std::vector<uint32_t> e(8 * levels(stage), NONE);
        e[BONUS] = BONUS, e[TALLY] = TALLY;
        for (uint32_t S = 0; S < levels(stage); S++)
            for (uint32_t k : {PICTURE, BACKGROUND, DOORS, NEXT_FLOOR, EFFECTS}) e[8 * S + k] = k;
        for (uint32_t S = 0; S < levels(stage); S++) e[8 * S + 2] = PICTURE;
        maps.push_back({name("p%d_pictrs.map", stage), e});
    }
    stage_stream(t, name("p%d.rt", 2), p, PICTURES_FNUM, maps, READER);
}

// A stage's data, the same item for every level (4S) and for the level above it (4S + 2).
void data_stream(table& t, uint32_t stage) {
    std::vector<stage_item> d(2);
    d[0].data = {code_block(8), stage_tail(tail_of(stage))}, d[0].data_sectors = {55, 8};
    std::vector<uint32_t> e(4 * levels(stage), 1);
    for (uint32_t S = 0; S < levels(stage); S++) e[4 * S] = e[4 * S + 2] = 0;
    stage_stream(t, name("d%d.rtf", stage), d, uint8_t(DATA_FNUM + stage), {{name("d%d_stgdata.map", stage), e}},
                 READER);
}

// The second names of the shared streams.
void stream_names(table& t) {
    for (uint32_t stage = 3; stage <= 8; stage++) {
        t.second_name(name("m%d.rt", stage), name("m%d.rt", 2));
        t.second_name(name("p%d.rt", stage), name("p%d.rt", 2));
    }
}

// ---- The puzzles' tables ----

void puzzle_tables(table& t) {
    // puzzle's cases by stage, by the variants' names: stage 6 has none.
    constexpr uint32_t TABLE = 0x10fcb0, RET = 0x10fcbe;
    t.code(TABLE, switch_table(TABLE, {0x10fc48, 0x10fc54, 0x10fc60, 0x10fc6c, RET, 0x10fc78, 0x10fc84}), "puzzle");
    // The special door of the blockers' stage on the even rows: placed at the start, walled
    // up at the end; the odd rows end the switch.
    constexpr uint32_t PLACE = 0x110d14, PLACE_DOOR = 0x110ce4, PLACE_END = 0x110d28;
    constexpr uint32_t WALL = 0x110dd8, WALL_DOOR = 0x110d34, WALL_END = 0x110dec;
    std::vector<uint32_t> place, wall;
    for (uint32_t r = 0; r < ROWS; r++) {
        place.push_back(r % 2 ? PLACE_END : PLACE_DOOR);
        wall.push_back(r % 2 ? WALL_END : WALL_DOOR);
    }
    t.code(PLACE, switch_table(PLACE, place), "puzzle_5", true);
    t.code(WALL, switch_table(WALL, wall), "puzzle_5", true);
    t.static_bytes(0x20a2, words({63, 8, 48, 16, 40, 24, 56, 32, 0}), "puzzle_2", true);
    std::vector<uint32_t> dark;
    for (uint32_t r = 0; r < ROWS; r++) dark.push_back(12 + 2 * r);
    t.static_bytes(0x20b4, words(dark), "puzzle_3", true);
    t.static_bytes(0x20c8, words(std::vector<uint32_t>(BAND_STARTS, BAND_STARTS + 6)), "puzzle_3", true);
    t.static_bytes(0x20d4, times(stage_time(4), 12), "puzzle_4", true);
    t.static_bytes(0x2124, times(stage_time(5), 15), "puzzle_5", true);
    std::vector<uint32_t> counts;
    for (uint32_t r = 0; r < ROWS; r++) counts.push_back(blockers(r));
    t.static_bytes(0x2174, words(counts), "puzzle_5", true);
    t.static_bytes(0x2188, times(stage_time(7), 15), "puzzle_7", true);
    // The routine that a window of the door-window stage and a fireball's kill queue, with a
    // sound effect's number as its argument.
    row reaction{area::statics, "", 0x2572, be32(routine_pc(module_game, "playAFX") - MODULE_AT), "puzzle_7", true};
    reaction.relocate = reloc::code_address;
    t.add(reaction);
}

}  // namespace

void stage_rows(table& t, const stage_streams& first) {
    music_streams(t, first);
    picture_streams(t, first);
    for (uint32_t stage = 2; stage <= 8; stage++) data_stream(t, stage);
    stream_names(t);
    puzzle_tables(t);
}

}  // namespace bztest::game_disc::parts
