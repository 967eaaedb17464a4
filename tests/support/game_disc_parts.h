// The pieces the game disc's rows are made of, shared by the files that add rows: the
// routines' pcs, switch tables, sprites, pictures, sounds and the first stage's streams.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/dispatch.h"
#include "tests/support/game_disc.h"

namespace bztest::game_disc::parts {

// A routine's start from the routine manifest (0 when it has no row).
uint32_t routine_pc(guest_module m, const char* name);
// A switch table of word offsets from the table to the targets.
std::vector<uint8_t> switch_table(uint32_t table_pc, const std::vector<uint32_t>& targets);

// Compiled sprites: a whole rectangle, each cell in the colour the function gives it.
std::vector<uint8_t> opaque_sprite(uint32_t rows, uint32_t cols, const std::function<uint8_t(uint32_t, uint32_t)>& colour);
// A member's figures: its box (rows and columns from D0), its stores by width and the
// additions that move A1 between runs. A picture is one column mask per
// row from D0's line (bit c: the cell in column c is stored).
struct sprite_figures {
    uint32_t row0, row1, col0, col1, bytes, words, longs, adds;
};
struct sprite_pattern {
    std::vector<uint32_t> rows;
};
// Pictures that meet each member's figures and, when `all` is given, whose union meets
// those (throws when the search finds none); and a member's code for a picture, with the
// colour of cell (r, c) colours[(r + c) % n] and this many additions.
std::vector<sprite_pattern> search_patterns(const std::vector<sprite_figures>& members, const sprite_figures* all);
std::vector<uint8_t> pattern_sprite(const sprite_pattern& p, const std::vector<uint8_t>& colours, uint32_t adds);

// Sound sectors: a square wave of the given level (1 to 7), and the music's form of it on
// the even sound units only.
std::vector<uint8_t> square_wave_sector(int level);
std::vector<uint8_t> music_sector(int level);

// A picture of 384-byte lines in one colour with a rectangle of another, plain or run-length
// coded.
struct rectangle {
    uint8_t ground, colour;
    uint32_t x, y, w, h;
};
std::vector<uint8_t> plain_picture(const rectangle& r, uint32_t lines = 280);
// The stage's background, behind the doors and the player.
constexpr rectangle STAGE_BACKGROUND = {32, 33, 64, 60, 96, 80};
std::vector<uint8_t> run_length_picture(const rectangle& r, uint32_t lines = 280);

// One item of a stage stream: its buffers' contents on the data and video chains of one
// channel (each buffer's sectors filled from its bytes, the rest zero), the data first, and
// whether its last sector ends the record.
struct stage_item {
    std::vector<std::vector<uint8_t>> data, video;  // per buffer
    std::vector<uint32_t> data_sectors, video_sectors;
    bool record_end = false;
    std::vector<uint8_t> video_sequence;  // when the buffers' sizes are not the literal list
    // Sound: this many sectors of this one, into a ring of one-sector buffers.
    std::vector<uint8_t> audio;
    uint32_t audio_count = 0;
};
constexpr uint8_t STAGE_CHANNEL = 1;

// A code block: the routine table's offset at +48, routine i's offset in entry i's second
// long; every routine is an RTS.
std::vector<uint8_t> code_block(uint32_t routines);

// The first stage's three streams by play-table record: music (m1.rt), pictures (p1.rt) and
// data (d1.rtf), item by item.
struct stage_streams {
    std::vector<stage_item> music, pictures, data;
};

// A stream file of the given items on STAGE_CHANNEL, their sectors one after another from
// the file's start (an empty item has no material), and its map module; the sectors' rows
// name the reader given.
void stage_stream(table& t, const std::string& file, const std::string& map, const std::vector<stage_item>& items,
                  uint8_t fnum, const std::string& reader = "stage 1");
// The same with maps of its own over the one stream: a map's entry i describes the item that
// its i-th number names, so that entries share items.
struct stream_map {
    std::string name;
    std::vector<uint32_t> items;
};
void stage_stream(table& t, const std::string& file, const std::vector<stage_item>& items, uint8_t fnum,
                  const std::vector<stream_map>& maps, const std::string& reader);
// A music stream's map over its items: the stage's music is item 5, and the pieces that play
// in its place as levels are won (6, 7, then 5 again) and on a stage's last level (4) play
// item 5 too.
std::vector<uint32_t> music_map(uint32_t items);

// The stage-select menu's file and map module, named by the game module's literals at the
// menu's set-up: item 7 its sound, item 7 + n the picture of highest stage n (1 to 8),
// item 16 its palette with the picture of the stage entries.
constexpr uint32_t MENU_FILE_AT = 0x107bba, MENU_MAP_AT = 0x107bc4;
const std::string MENU_FILE = "mn.rt", MENU_MAP = "mn.map";
constexpr uint32_t MENU_SOUND_ITEM = 7, MENU_PALETTE_ITEM = 16;
struct menu_items {
    std::vector<uint8_t> sound;
    uint32_t sound_sectors = 0;
    std::vector<std::vector<uint8_t>> stage_pictures;  // [n] for highest stage n; empty: no item
    uint32_t stage_picture_sectors = 0;
    std::vector<uint8_t> palette, picture;
    uint32_t picture_sectors = 0;
};
void menu_stream(table& t, const menu_items& m);
// On the game disc: a long sound, so that a choice is often made while it plays; the
// entries' picture, a box in colour n for stage n's entry; highest stage n's picture.
constexpr uint32_t MENU_SOUND_SECTORS = 600;
constexpr uint8_t MENU_GROUND = 50;
inline rectangle menu_entry(uint32_t n) { return {MENU_GROUND, uint8_t(n), 24 + 44 * (n - 1), 120, 36, 40}; }
std::vector<uint8_t> menu_entries_picture();
// Plane B decodes the highest stage's picture as DYUV: a flat grey (the start value) with a
// lighter box whose place tells the stage.
inline rectangle menu_stage_box(uint32_t n) { return {0, 0, 40 * n, 60, 32, 32}; }
std::vector<uint8_t> menu_stage_picture(uint32_t n);
// The game disc's menu: its names in the module, its file and items.
void menu_rows(table& t);

// The rows play adds (the layout, its items and sounds), and the rows of the screens
// around play (bonus, save screen, credits). Each may add items to the streams.
void play_rows(table& t, stage_streams& s);
void screen_rows(table& t, stage_streams& s);
// Stages 2 to 8, every level, their items copied from the first stage's where a stage needs
// nothing of its own, and the tables their puzzles read.
void stage_rows(table& t, const stage_streams& first);

}  // namespace bztest::game_disc::parts
