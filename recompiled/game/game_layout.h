// Named offsets of the game's shared records in guest memory (game_context, player_record,
// player_object, stage_layout, eegg_block, eegg_record, object_record) and of the game module's
// statics. Each game area adds the fields it uses.
//
// One name per field: within one namespace no two offsets are equal (tests/game/layout_test.cpp
// reads this file and checks it). An offset is a plain number, never another constant's name.
// Constants that are not offsets - sizes and strides - are named `size` or end in `_size` or
// `_bytes`; the check skips them. Where the game stores one long over two word fields, the first
// field's name serves.
#pragma once
#include <cstdint>

namespace game {

// The game module's statics (offsets for bz::static_addr).
namespace statics {
constexpr uint32_t errno_ = 0x000c;        // the C library's errno
constexpr uint32_t game_context = 0x0310;  // address of the game_context record
}  // namespace statics

// game_context: the game's 2250-byte state record.
namespace gc {
constexpr uint32_t size = 2250;
constexpr uint32_t video_path = 0;      // long: path of the video device
constexpr uint32_t fct_a = 90;          // long: FCT id of plane A
constexpr uint32_t fct_b = 94;          // long: FCT id of plane B
constexpr uint32_t lct_a = 98;          // long: LCT id of plane A
constexpr uint32_t lct_b = 102;         // long: LCT id of plane B
constexpr uint32_t display_mode = 106;  // word: 1 when the video parameters name the second token
// Video memory regions (longs holding addresses) carved out of the two blocks.
constexpr uint32_t display_buffer_1 = 108;  // 384 bytes a line; the one shown while shown_buffer is 1
constexpr uint32_t display_buffer_2 = 112;  // also the loading-screen picture
constexpr uint32_t picture_b = 116;
constexpr uint32_t panel_1 = 124;
constexpr uint32_t panel_2 = 128;
constexpr uint32_t drawing_buffer = 132;
constexpr uint32_t shadow_buffer = 140;
constexpr uint32_t door_pictures = 144;
constexpr uint32_t palette_2 = 152;
constexpr uint32_t clut_rgb = 156;  // the current palette's colours, 3 bytes (R, G, B) per CLUT entry
constexpr uint32_t palette = 160;  // 384 bytes: 128 RGB triples
constexpr uint32_t sound_effects = 548;
constexpr uint32_t block_a = 552;
constexpr uint32_t block_b = 556;
constexpr uint32_t mapped_code = 560;
constexpr uint32_t work_area = 564;
constexpr uint32_t font = 572;
constexpr uint32_t effect_ends = 576;
constexpr uint32_t stage_layout = 580;
constexpr uint32_t eegg_block = 584;  // the stage's eegg_block
constexpr uint32_t stage_block = 588;
constexpr uint32_t player_object = 592;
}  // namespace gc

// Start-up, CD playback and sound: the statics of the playback layer and of the library's
// play control block, and the record fields they use.
namespace statics {
constexpr uint32_t sys_globals_ref = 0x001a;  // address of the long that points to the system globals
constexpr uint32_t cd_busy = 0x002a;           // byte
constexpr uint32_t cd_trigger_seen = 0x002b;   // byte
constexpr uint32_t afx_play_start = 0x0034, afx_play_end = 0x0038, afx_loop_start = 0x003c,
                   afx_loop_end = 0x0040;
constexpr uint32_t cd_frame_address = 0x0044, cd_item = 0x0048, cd_record = 0x0050,
                   cd_record_count = 0x0054, cd_retries = 0x0058, cd_done_callback = 0x0060;
constexpr uint32_t stream_records = 0x0064;  // 28 bytes each
constexpr uint32_t cd_buffer_set = 0x010c, cd_buffers = 0x0124;  // descriptors of 22 bytes
constexpr uint32_t ds_current_record = 0x0b52;
constexpr uint32_t ds_ring_write = 0x11ae, ds_ring_read = 0x11b2;
constexpr uint32_t fast_handler = 0x2476;    // the small fireballs' handler
constexpr uint32_t fork_procedure = 0x250c;  // os9exec's fork procedure
constexpr uint32_t environment = 0x1884;     // the environment vector
constexpr uint32_t extra_lct = 0x0314;       // the line control table main creates before exec1
constexpr uint32_t pcb_status = 0x21e8, pcb_signal = 0x21ea, ds_mode = 0x2202, ds_end_callback = 0x2204,
                   ds_trigger_callback = 0x2208, ds_error_callback = 0x220c;
}  // namespace statics
constexpr uint32_t SYS_TICKS = 0x54;  // the tick count in the system globals

namespace gc {
constexpr uint32_t audio_path = 4, sound_map = 8, sound_status = 12, sound_signal = 14;
constexpr uint32_t afx_table = 16, music_item = 86;
constexpr uint32_t stars = 596, fireballs = 978, object_size = 76;
constexpr uint32_t signal_200 = 1176;
constexpr uint32_t pause_state = 2098, keyboard_path = 2100, services = 2104, sound_start = 2248;
}  // namespace gc

}  // namespace game

// Fields of the screens, the save file and the score panel.
namespace game {
namespace gc {
constexpr uint32_t display_buffer_bytes = 384 * 280;
constexpr uint32_t pointer_buttons = 1136;  // long; its low byte (+1139) holds the buttons
constexpr uint32_t pointer_x = 1144;
constexpr uint32_t pointer_y = 1152;
constexpr uint32_t shown_buffer = 1172;    // word: 1 or 2, the display buffer on screen
constexpr uint32_t time_left = 1324;       // long; the panel shows its low word
constexpr uint32_t panel_redraw = 1330;    // word
constexpr uint32_t current_player = 1430;  // word: 0 or 1
constexpr uint32_t player_records = 1958;  // 28 bytes each; the score is the long before each
constexpr uint32_t player_record_size = 28;
}  // namespace gc
// player_record fields.
namespace pr {
// stage_in_level: word, the level within the stage (the panel shows it plus 1); it picks the
// stage loaders' items and the puzzles' rows.
constexpr uint32_t stage_in_level = 2, lives = 4, coins = 6;
constexpr uint32_t initials = 15;  // 3 bytes
}  // namespace pr
// The text and tally statics.
namespace statics {
constexpr uint32_t tally_countdown = 0x001e, tally_step = 0x0022, tally_time_bonus = 0x0026;  // longs
constexpr uint32_t glyph_offset_table = 0x1888;  // words, one per glyph from 'A' and one past the last
}  // namespace statics
}  // namespace game

// The stage start, the stage loaders and the in-stage animation.
namespace game {
namespace statics {
constexpr uint32_t menu_stream = 0x00b8;        // the fourth 28-byte stream record
constexpr uint32_t level_flag_table = 0x1d9e;   // words, by level index
constexpr uint32_t pointer_reader = 0x240a;     // the player object's pointer-read routine
}  // namespace statics
namespace gc {
// frame_due: 1 runs a frame pass, with the hidden-object pass and the colour cycling; one long
// store of 1 at frame_due clears it and sets frame_ready.
constexpr uint32_t frame_due = 1168, frame_ready = 1170;
constexpr uint32_t eegg_cell = 1348;          // long: address of the easter-egg cell, or 0
constexpr uint32_t second_player = 1432;      // word
constexpr uint32_t rnd_state = 2090;
}  // namespace gc
namespace pr {
constexpr uint32_t stage = 0, power = 10, puzzle_done = 12, anim = 14, top_stage = 18,
                   top_level = 20, flags = 23;
}  // namespace pr
// The stage layout, the eegg block and the player object.
namespace sl {
constexpr uint32_t seed = 4, time = 8, cells = 18;
constexpr uint32_t row_bytes = 14;  // the stride of the cell rows (7 words)
}  // namespace sl
// eegg_block: the record count, the id list and the records.
namespace eegg_block {
constexpr uint32_t count = 0;     // word, signed
constexpr uint32_t ids = 2;       // words, ending with 0
constexpr uint32_t records = 52;  // eegg_records of eegg::size bytes
}  // namespace eegg_block
// eegg_record fields.
namespace eegg {
constexpr uint32_t size = 628;
constexpr uint32_t handler = 0;  // long: the record's handler
}  // namespace eegg
namespace po {
constexpr uint32_t size = 360;
}  // namespace po
}  // namespace game

// Fields of the main loop, the stage clock, the pause and the end-of-stage check.
namespace game {
namespace statics {
constexpr uint32_t power_tick = 0x20a0;        // word: frame passes since the last clock step
constexpr uint32_t exit_picture = 0x21e4;      // word: the exit picture drawn last (1 the open one)
constexpr uint32_t exit_blink_count = 0x21e6;  // word, signed: passes until the exit picture swaps
}  // namespace statics
namespace gc {
constexpr uint32_t game_phase = 1338;      // word: 0 play, 1 won, -1 won and music over (and during the stage start), 2 lost, 3 top exit open
constexpr uint32_t top_exit_armed = 2094;  // word: closing the last door opens the top exit
}  // namespace gc
// player_object fields.
namespace po {
constexpr uint32_t cell = 260, state_column = 286, sub_state = 288, died = 356;
}  // namespace po
}  // namespace game

// Fields of the rooms: floor map, doors, elevator switch, palette effects, colour cycling.
namespace game {
namespace statics {
constexpr uint32_t sparkle_set = 0x2b8, sparkle_tick = 0x2ba;  // words
constexpr uint32_t elevator_cells_a = 0x2d0, elevator_cells_b = 0x2e0;  // 8 words each
constexpr uint32_t elevator_index = 0x2f0, elevator_redraw = 0x300;     // 8 words each
constexpr uint32_t player_palettes = 0x18ec;  // 4 sets of 10 colours (R, G, B words)
constexpr uint32_t hat_palette = 0x1964;      // 5 colours
constexpr uint32_t power1_colours = 0x19dc;   // 12 steps of 5 colours
constexpr uint32_t power2_colours = 0x1b44;   // 2 players of 10 steps of 5 colours
constexpr uint32_t power_step = 0x1d9c;       // word
}  // namespace statics
namespace gc {
constexpr uint32_t shadow_busy = 1178;           // word: 1 while a door is drawn into the shadow buffer
constexpr uint32_t floor_y = 1180;               // 5 words: the y of the floor lines, top floor first
constexpr uint32_t column_x = 1190;              // 7 words: the x of the columns
constexpr uint32_t floor_map = 1204;             // 5 floors of 23 bytes, bit per 2 pixels
constexpr uint32_t floor_map_row_bytes = 23;     // the stride of the floor map
constexpr uint32_t door_count = 1320, open_door_count = 1322;  // words
// Words; the stage start clears switch_pending and switch_time with one long store.
constexpr uint32_t switch_hold = 1328, switch_pending = 1332, switch_time = 1334;
constexpr uint32_t elevator_pattern = 1336;                     // word: 1 while pattern A is in
constexpr uint32_t door_table = 1360;                           // 5 rows of 7 words
constexpr uint32_t clut_cleared = 1434;                         // word
constexpr uint32_t cycle_due = 1436, cycle_first = 1438, cycle_last = 1440;  // words
constexpr uint32_t cycle_words = 1442;                          // 128 longs
constexpr uint32_t blocked_elevator_cell = 2080;                // long
constexpr uint32_t blocked_elevator_column = 2084;              // word
constexpr uint32_t cycle_seed = 2086;                           // long: the stage's seed, set at each stage start
}  // namespace gc
// stage_layout fields.
namespace sl {
constexpr uint32_t cycles = 88;    // 5 cycle records of 12 bytes
}  // namespace sl
// player_object fields.
namespace po {
constexpr uint32_t floor = 274, state_row = 282;  // words
}  // namespace po
}  // namespace game

// The player: its record, the game_context fields it shares with the main loop, and the
// statics of its tables.
namespace game {
namespace statics {
constexpr uint32_t player_state_table = 0x1e66;  // 8 rows of 15 code pointers
constexpr uint32_t jump_trajectory = 0x2046;     // words, by jump step
constexpr uint32_t hazard_table = 0x208e;        // words, by stage number
}  // namespace statics
namespace gc {
constexpr uint32_t demo_stream = 568;  // long: the next recorded pointer word
constexpr uint32_t next_star = 976;    // word: star record to start next (0 to 4)
constexpr uint32_t field_count = 1130, flip_count = 1132, late_count = 1134;
constexpr uint32_t button_memory = 1140, last_x = 1148, last_y = 1156, jump_reads = 1160,
                   door_reads = 1164;
constexpr uint32_t collision_busy = 1174;  // word: 1 while the player's collision runs
constexpr uint32_t eegg_reward = 1340;  // word: the easter-egg request
constexpr uint32_t scores = 1954;       // long before each player_record
constexpr uint32_t demo_reader = 2172;  // long: demoHelp_pt_coord among the game services
}  // namespace gc
namespace pr {
constexpr uint32_t palette_request = 8;
}  // namespace pr
// stage_layout: start floor and column, then 5 x 7 cell words.
namespace sl {
constexpr uint32_t start_floor = 14, start_column = 16;
}  // namespace sl
// player_object: 360 bytes.
namespace po {
constexpr uint32_t pointer_reader = 0, frames = 4, step = 264, tick = 266, cell_column = 268;
constexpr uint32_t x = 270, y = 272, old_x = 276, old_y = 278, old_floor = 280;
constexpr uint32_t saved_row = 284, saved_column = 290;
constexpr uint32_t facing_byte = 291;  // bit 0: 0 right, 1 left
constexpr uint32_t anim_phase = 292, anim_rate = 294, anim_count = 296, ride_pending = 298, ride_ready = 300;
constexpr uint32_t air_push = 302, jump_held = 308, hover_done = 310, short_jump = 312, air_brake = 314,
                   air_toggle = 316;
constexpr uint32_t sparkle_time = 318, sparkle_on = 320, sparkle_frame = 322, sparkle_delay = 324,
                   sparkle_at_old = 326;
constexpr uint32_t throw_request = 328, throw_delay = 330, throw_time = 332, safe_time = 334, blink_time = 336;
constexpr uint32_t contact_delay = 338;  // 5 words
constexpr uint32_t both_buttons = 348, down_count = 350, frame_sync = 352, edge_sound = 354,
                   hit_mark = 358;
}  // namespace po
// eegg_record fields of the player's collision.
namespace eegg {
// kind: below 10 a pickup, else a hazard; the stage set-up also binds the handler by it.
// pass: the word that tells the handler why it is called; status: 3 active, and only 0 or 1 lets
// the player leave through the top exit.
constexpr uint32_t kind = 4, floor = 14, stompable = 24, box1 = 26, pass = 34, status = 38,
                   variant = 56, has_box2 = 60, box2 = 62, requested_pass = 78;
}  // namespace eegg
// object_record fields the player writes.
namespace obj {
constexpr uint32_t x = 6, y = 8, floor = 10, direction = 30;
constexpr uint32_t pass = 28;    // word: 0 set-up, 1 erase pass, 2 draw pass, 3 hit
constexpr uint32_t status = 32;  // word
}  // namespace obj
}  // namespace game

// Fields of the door-blocker, door-window and timed-release puzzles.
namespace game {
namespace statics {
constexpr uint32_t puzzle5_times = 0x2124, puzzle5_counts = 0x2174, puzzle7_times = 0x2188;  // words by row
constexpr uint32_t reaction_routine = 0x2572;  // long: a routine address (initialised data)
}  // namespace statics
namespace gc {
constexpr uint32_t puzzle_state = 2010;  // 64 bytes, laid out by the running puzzle
constexpr uint32_t puzzle_door = 2076;   // long: the special door's cell, or 0
}  // namespace gc
// eegg_record words: the door window objects' cell; the timed releases write their slot
// index into the first.
namespace eegg {
constexpr uint32_t cell_floor = 6, cell_column = 8;
}  // namespace eegg
}  // namespace game

// Fields of the hidden objects and their rewards.
namespace game {
namespace statics {
constexpr uint32_t jump_active = 0x2bc, jump_kind = 0x2be, jump_x = 0x2c0, jump_y = 0x2c2;  // words
constexpr uint32_t jump_count = 0x2c4, jump_toggle = 0x2c6, jump_hold = 0x2c8;
constexpr uint32_t door_count = 0x2ca, door_toggle = 0x2cc, door_hold = 0x2ce;
}  // namespace statics
namespace gc {
constexpr uint32_t door_eegg_kind = 1342;  // word: the reward kind of the marked door cell
constexpr uint32_t door_eegg_cell = 1344;  // long: the door object's stage_layout cell, or 0
// Longs: the handlers of transformed actors, bound at the stage start (+1352 handler id 43 on
// stage 7, else id 4; +1356 id 7, for reward 12).
constexpr uint32_t transformed_handler = 1352, transformed_handler_12 = 1356;
}  // namespace gc
namespace eegg {
constexpr uint32_t place = 10, sub_state = 40, cleared = 48;  // words of an eegg_record
}  // namespace eegg
}  // namespace game

// Fields of the game's main, the signal handler and the main loop.
namespace game {
namespace statics {
constexpr uint32_t signal_routine = 0x2512;  // long: signal_handler's address (initialised data)
constexpr uint32_t seek_done = 0x2210;       // long: the routine that signal 0xFB00 calls
}  // namespace statics
namespace gc {
constexpr uint32_t sound_request = 84;    // word: an effect to play after an eegg handler; 0 none
constexpr uint32_t puzzle_solved = 2074;  // word: set by the stage's puzzle routine
}  // namespace gc
}  // namespace game

// Fields of the stars and the small fireballs.
namespace game {
namespace statics {
constexpr uint32_t edge_active = 0xb42, edge_kind = 0xb44, edge_floor = 0xb46, edge_y = 0xb48;  // words
constexpr uint32_t edge_x = 0xb4a, edge_count = 0xb4c, edge_toggle = 0xb4e, edge_hold = 0xb50;
}  // namespace statics
}  // namespace game

// Fields of the dark stage's puzzle: its work area and the statics of its tables.
namespace game {
namespace statics {
constexpr uint32_t darkness_weights = 0x20b4;  // 10 words, by level row
constexpr uint32_t band_starts = 0x20c8;       // 6 words: each band's first half line, then the end
constexpr uint32_t line_buffer = 0x318;        // 504 longs of staged instructions
}  // namespace statics
// puzzle_state as the dark stage lays it out (offsets from gc::puzzle_state).
namespace dark {
constexpr uint32_t row = 0;          // word: the level row at the stage start
constexpr uint32_t lit_floor = 2;    // word: the band whose window is lit
constexpr uint32_t window_data = 4;  // long: the stage's window edges
constexpr uint32_t band_data = 8;    // 5 longs: where each band's edges begin
}  // namespace dark
}  // namespace game

// Fields of the flickering lights' puzzle: its work area and the weights of its states.
namespace game {
namespace statics {
constexpr uint32_t flicker_weights = 0x20a2;  // 9 words, by flicker state
}  // namespace statics
// puzzle_state as the flickering lights lay it out (offsets from gc::puzzle_state).
namespace flicker {
constexpr uint32_t state = 0, shown = 2, tick = 4;              // words
constexpr uint32_t start = 6, end = 8, cycle = 10;              // words: ticks
constexpr uint32_t step = 12, event = 14, armed = 16;           // words
constexpr uint32_t opening = 18, window = 20;                   // words
constexpr uint32_t colours = 22, events = 26, lights = 30;      // longs: tables
}  // namespace flicker
}  // namespace game
