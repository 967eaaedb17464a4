// Named offsets of the game's shared records in guest memory (game_context, player_record,
// player_object) and of the game module's statics. Each game area adds the fields it uses.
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
constexpr uint32_t display_a2 = 108;
constexpr uint32_t display_a1 = 112;
constexpr uint32_t picture_b = 116;
constexpr uint32_t panel_1 = 124;
constexpr uint32_t panel_2 = 128;
constexpr uint32_t drawing_buffer = 132;
constexpr uint32_t shadow_buffer = 140;
constexpr uint32_t door_pictures = 144;
constexpr uint32_t palette_2 = 152;
constexpr uint32_t palette_1 = 156;
constexpr uint32_t palette = 160;  // 384 bytes: 128 RGB triples
constexpr uint32_t sound_effects = 548;
constexpr uint32_t block_a = 552;
constexpr uint32_t block_b = 556;
constexpr uint32_t mapped_code = 560;
constexpr uint32_t work_area = 564;
constexpr uint32_t font = 572;
constexpr uint32_t effect_ends = 576;
constexpr uint32_t stage_layout = 580;
constexpr uint32_t eegg_records = 584;
constexpr uint32_t stage_block = 588;
constexpr uint32_t player_object = 592;
}  // namespace gc

}  // namespace game
