// The player's machine: a game_context with its buffers, floor lines and columns, a
// player_object whose frames are small interpreted routines outside the recompiled span
// that keep every register and write their number at D0, a shadow buffer of a pattern
// (so the drawing buffer shows what was erased where), a state table of stubs that note
// their call, and stand-ins for the sound queue, the door lookup and the colour cycle.
#pragma once
#include <cstdint>
#include <vector>

#include "recompiled/game/player/player.h"
#include "tests/game/game_fixture.h"

namespace playertest {

using gametest::answer;
using gametest::lib_call;
using gametest::w;
namespace po = game::po;
namespace gc = game::gc;
namespace plib = game::plib;
namespace ppc = game::ppc;

constexpr uint32_t C = gametest::CONTEXT;
constexpr uint32_t P = 0x181000;
constexpr uint32_t DRAW = 0x1a0000, SHADOW = 0x1c0000, DOORS = 0x1d0000, LAYOUT = 0x1e0000, EEGG = 0x1e8000;
constexpr uint32_t FRAMES = 0x250000;       // frame stub n at FRAMES + 16 n
constexpr uint32_t STATE_STUBS = 0x251000;  // state stub of (row, column) at + 32 (15 row + column)
constexpr uint32_t STATE_SEEN = 0x254000;   // the last state stub's id, D0 and D1
constexpr uint32_t HANDLERS = 0x255000;     // eegg handler stubs
constexpr uint32_t HANDLER_SEEN = 0x256000; // per handler stub: calls, last D0, D1, pass word
constexpr uint32_t READER = 0x257000;      // the pointer reader stub: counts its calls at READS
constexpr uint32_t READS = 0x257100;
constexpr uint32_t PATH = 0x17;
constexpr uint32_t FLOOR_LINES[5] = {72, 108, 144, 180, 216};

inline uint32_t st(uint32_t o) { return gametest::STATICS + o; }
inline uint16_t pw(uint32_t o) { return guest_rw(P + o); }
inline int16_t ps(uint32_t o) { return int16_t(guest_rw(P + o)); }
inline void set_pw(uint32_t o, uint32_t v) { guest_ww(P + o, uint16_t(v)); }
inline uint16_t cw(uint32_t o) { return guest_rw(C + o); }
inline void set_cw(uint32_t o, uint32_t v) { guest_ww(C + o, uint16_t(v)); }
inline uint32_t state_stub(uint32_t row, uint32_t col) { return STATE_STUBS + 32 * (15 * row + col); }
inline uint32_t record_at(uint32_t player) { return C + gc::player_records + gc::player_record_size * player; }

// The shadow buffer's byte at (row, column): never 0 and never a frame number.
inline uint8_t shadow_byte(uint32_t row, uint32_t col) { return uint8_t(0x80 | ((row * 3 + col) & 0x7f)); }

// The case tables of zorbo's four switches, the stand pair's and the collision's three,
// with a mapping that reaches every case: columns (phases, kinds) to cases as below.
constexpr uint32_t RIGHT_TABLE = 0x109da2, LEFT_TABLE = 0x109e18, NONE_TABLE = 0x109ee6, DUCK_TABLE = 0x109ff4;
constexpr uint32_t STAND_FO_TABLE = 0x10a6d4, STAND_BA_TABLE = 0x10a884;
// Stand phases 1 to 7: default, A, B, default, C, A, default. Pickup kinds 1 to 7: the bonus
// contact, sparkle, power 1, power 2, extra life, default, the bonus contact.
void case_tables();

// gametest::prepare, then: P at +592, the buffers, floor lines, columns, frames 0 to 63,
// the patterned shadow, the state table of stubs, an empty eegg block, stage 1, and the
// stand-ins for ds_dispatch (queues nothing), is_door_elev (0), sparkle_color_cycle,
// dc_wrli, dc_ssig, sigmask and pt_pos (0).
void prepare_player();

// The player standing on a floor at x, in row 0 column col.
void stand(uint32_t floor, int16_t x, uint32_t col = 6);
// Calls a routine with D0 = P, D1 = the game_context.
void call_state(uint32_t pc);
// Calls zorbo once (one field).
void field();

// The sounds queued with ds_dispatch(playAFX, n), in order.
std::vector<uint32_t> sounds();
// The stand-in calls to pc.
std::vector<lib_call> calls(uint32_t pc);

// The number a frame stub wrote at (x, y) of the drawing buffer, or -1 for a byte that is
// not a frame number.
int frame_at(int x, int y);
// The drawing buffer's 32 x 31 block at (x, y) is the shadow's rows from shadow_row on.
bool erased_at(int x, int y, uint32_t shadow_row);

// The state stub's id (15 row + column + 1) of the last state called, 0 for none.
uint32_t state_called();
void clear_state_called();

// eegg handler stub k: answers with the word at HANDLER_SEEN + 16 k + 12, counts its calls
// and notes D0, D1 and the record's pass word.
uint32_t handler_stub(uint32_t k);
inline uint32_t handler_calls(uint32_t k) { return guest_rw(HANDLER_SEEN + 16 * k); }
inline uint32_t handler_pass(uint32_t k) { return guest_rw(HANDLER_SEEN + 16 * k + 10); }
inline void set_handler_result(uint32_t k, uint16_t v) { guest_ww(HANDLER_SEEN + 16 * k + 12, v); }

}  // namespace playertest
