// Invincibility: every field the player's hit points are held at 2 or more and the game's
// hazard words are zeroed; the words as they were are kept and written back when it ends.
#include "host/hd/hd_state.h"
#include "runtime/cpu.h"
#include "runtime/options.h"

using namespace game_data;

void invincible_apply(int on) {
    if (cpu.expected_a6 == 0) return;
    hd_state& h = hd_now();
    uint32_t words = game_static(STATIC_HAZARDS);
    if (on) {
        if (!h.words_saved) {
            for (int i = 0; i < HAZARD_WORDS; i++) h.saved_words[i] = guest_rw(words + 2 * i);
            h.words_saved = 1;
        }
        // Every field, so the game cannot rearm them.
        for (int i = 0; i < HAZARD_WORDS; i++) guest_ww(words + 2 * i, 0);
    } else if (h.words_saved) {
        for (int i = 0; i < HAZARD_WORDS; i++) guest_ww(words + 2 * i, h.saved_words[i]);
        h.words_saved = 0;
    }
}

void invincible_update() {
    if (invincible_enabled) {
        if (uint32_t ctx = game_context_ptr()) {
            uint32_t player = guest_rl(ctx + CTX_PLAYER);
            if (record_address(player) && int16_t(guest_rw(player + PLAYER_HIT_POINTS)) < 2)
                guest_ww(player + PLAYER_HIT_POINTS, 2);
        }
    }
    invincible_apply(invincible_enabled);
}
