// The host's probes of the game's state: where its main record is, and its bonus static.
#include "host/hd/game_data.h"
#include "runtime/cpu.h"

using namespace game_data;

uint32_t game_static(uint32_t offset) { return cpu.expected_a6 - STATIC_BIAS + offset; }

uint32_t game_context_ptr() {
    if (cpu.expected_a6 == 0) return 0;
    uint32_t ctx = guest_rl(game_static(STATIC_GAME_CONTEXT));
    return record_address(ctx) ? ctx : 0;
}

int bonus_static_set() { return cpu.expected_a6 != 0 && guest_rl(game_static(STATIC_BONUS)) != 0; }
