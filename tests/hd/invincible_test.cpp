// Invincibility and the game-state probes over the fixture game's data.
#include "tests/hd/hd_fixture.h"

using namespace hdt;

namespace {

using invincible = hd_test;

// The nonzero words all differ and zeros sit between them, so a restore that shifts or mixes up
// words cannot match.
const uint16_t ARMED[10] = {1, 0, 3, 0, 0, 7, 0, 0, 9, 4};  // the tenth is the tick

void arm_hazards() {
    for (int i = 0; i < 10; i++) guest_ww(HAZARDS + 2 * uint32_t(i), ARMED[i]);
}
// Reads ten words from want, so the array passed in must hold at least ten.
bool hazards_are(const uint16_t* want) {
    for (int i = 0; i < 10; i++)
        if (guest_rw(HAZARDS + 2 * uint32_t(i)) != want[i]) return false;
    return true;
}
const uint16_t ZERO[10] = {};

// The limit is signed: -32768 is stored as 0x8000, which an unsigned comparison would take for a
// large value and leave alone. Values of 2 and above stay as they are.
TEST_F(invincible, holds_the_hit_points) {
    struct {
        int16_t before, after;
    } cases[] = {{1, 2}, {5, 5}, {2, 2}, {0, 2}, {-3, 2}, {-32768, 2}};
    invincible_enabled = 1;
    for (auto& c : cases) {
        guest_ww(PLAYER + 334, uint16_t(c.before));
        hd_features.invincible_update();
        EXPECT_EQ(int16_t(guest_rw(PLAYER + 334)), c.after) << c.before;
    }
    // Switched off, the update must leave a 1 as it is.
    invincible_enabled = 0;
    guest_ww(PLAYER + 334, 1);
    hd_features.invincible_update();
    EXPECT_EQ(guest_rw(PLAYER + 334), 1);
}

TEST_F(invincible, an_unsound_pointer_skips_the_hit_points_only) {
    struct {
        const char* name;
        uint32_t context, player;
    } cases[] = {
        {"odd player", CTX, PLAYER + 1},
        {"player below the pool", CTX, 0x13FFFE},
        {"player above the pool", CTX, 0xF00000},
        {"odd context", CTX + 1, PLAYER},
        {"context above the pool", 0xF00000, PLAYER},
    };
    invincible_enabled = 1;
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        guest_wl(STATICS + 0x310, c.context);
        guest_wl(c.context + 592, c.player);
        // The real context gets the bad player as well, so both routes lead to the player under
        // test.
        guest_wl(CTX + 592, c.player);
        guest_ww(PLAYER + 334, 1);
        // Clearing the low bit gives the even word beside an odd pointer: PLAYER + 1 checks
        // PLAYER's own word, which rounding the pointer down would raise to 2.
        guest_ww((c.player & ~1u) + 334, 1);
        arm_hazards();
        hd_features.invincible_update();
        EXPECT_EQ(guest_rw(PLAYER + 334), 1);
        EXPECT_EQ(guest_rw((c.player & ~1u) + 334), 1);
        EXPECT_TRUE(hazards_are(ZERO));
    }
}

TEST_F(invincible, zeroes_the_hazards_every_field_and_restores_them_once) {
    arm_hazards();
    invincible_enabled = 1;
    hd_features.invincible_update();
    ASSERT_TRUE(hazards_are(ZERO));
    for (int f = 0; f < 3; f++) {
        guest_ww(TICK, uint16_t(f + 1));  // the game's main loop moves its tick
        // The third word was 3 at the first zeroing. If a later update saved the words again, the
        // restore below would bring back 8 or 0 instead.
        guest_ww(HAZARDS + 4, 8);         // and rearms a hazard
        hd_features.invincible_update();
        ASSERT_TRUE(hazards_are(ZERO)) << f;
    }
    invincible_enabled = 0;
    hd_features.invincible_update();
    EXPECT_TRUE(hazards_are(ARMED));  // the words from before the first zeroing
    // A second restore would put ARMED's 1 back over this 5.
    guest_ww(HAZARDS, 5);
    hd_features.invincible_update();  // restored once only
    EXPECT_EQ(guest_rw(HAZARDS), 5);
}

TEST_F(invincible, does_nothing_before_the_game_starts) {
    cpu.expected_a6 = 0;
    guest_wl(uint32_t(0x1E - 0x8000), 1);  // wherever a zero A6 would put the statics
    EXPECT_EQ(game_context_ptr(), 0u);
    EXPECT_EQ(bonus_static_set(), 0);
    invincible_enabled = 1;
    arm_hazards();
    guest_ww(PLAYER + 334, 1);
    hd_features.invincible_update();
    EXPECT_TRUE(hazards_are(ARMED));
    EXPECT_EQ(guest_rw(PLAYER + 334), 1);
    // Nothing was saved, so a later switch-off has nothing to write back.
    EXPECT_EQ(hd_now().words_saved, 0u);
}

TEST_F(invincible, probes_read_the_game_statics) {
    EXPECT_EQ(game_context_ptr(), CTX);
    guest_wl(STATICS + 0x310, 0x13FFFE);
    EXPECT_EQ(game_context_ptr(), 0u);
    // The highest even address below 0xF00000, which the test above expects to be refused.
    guest_wl(STATICS + 0x310, 0xEFFFFE);
    EXPECT_EQ(game_context_ptr(), 0xEFFFFEu);
    EXPECT_EQ(hd_features.bonus_static_set(), 0);
    // Only the high half of the long is set, so a probe that looked at the low half would miss it.
    // The answer is 1, not the raw value.
    guest_wl(STATICS + 0x1E, 0x00010000);
    EXPECT_EQ(hd_features.bonus_static_set(), 1);
}

}  // namespace
