// What the HD features know of the game's own data, in one place: these are offsets in
// the game's record layout (its static data, its game_context record and its player
// object), read and written in guest memory at run time, big-endian, 24-bit addresses.
#pragma once
#include <cstdint>

namespace game_data {

// Offsets from the game module's static base (the expected A6 minus 0x8000).
constexpr uint32_t STATIC_BIAS = 0x8000;
constexpr uint32_t STATIC_BONUS = 0x001E;         // long, read by the game's bonus routine
constexpr uint32_t STATIC_GAME_CONTEXT = 0x0310;  // long: the game_context address
constexpr uint32_t STATIC_HAZARDS = 0x208E;       // the hazard table's words, then the power_check tick
constexpr int HAZARD_WORDS = 10;                  // the tenth is the tick at 0x20A0

// In game_context.
constexpr uint32_t CTX_BUFFER_0 = 108;   // long: display buffer 1 (384 x 240 bytes)
constexpr uint32_t CTX_BUFFER_1 = 112;   // long: display buffer 2
constexpr uint32_t CTX_PLAYER = 592;     // long: the player object
constexpr uint32_t CTX_SHOWN = 1172;     // word: 1 or 2, the buffer now shown

// In the player object.
constexpr uint32_t PLAYER_HIT_POINTS = 334;  // signed word

// The game's records lie in the pool's range; a pointer outside it, or odd, is not one.
constexpr uint32_t RECORD_LOW = 0x140000, RECORD_HIGH = 0xEFFFFF;
inline bool record_address(uint32_t a) { return a >= RECORD_LOW && a <= RECORD_HIGH && (a & 1) == 0; }

}  // namespace game_data

// The guest address of a static of the game module (valid once the game has started:
// the expected A6 is then not 0).
uint32_t game_static(uint32_t offset);
// The validated game_context address, or 0.
uint32_t game_context_ptr();
// 1 when the game has started and its bonus static is not 0.
int bonus_static_set();
