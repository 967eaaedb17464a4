// The hidden objects against a host model: both detectors over scripted player positions,
// power states and door states (every find, count, hold-off and reward compared after each
// call), the box edges, and the grant of every reward through a switch table of the
// fixture, with the hit and transformation passes over mixed actors.
#include <gtest/gtest.h>

#include <array>

#include "tests/game/rooms_test.h"

namespace game {
// Declared here so that one test can call the routine directly and see the pc it returns.
uint32_t eegg_coll_det(uint32_t pc);
}

namespace {

using namespace roomstest;
namespace gc = game::gc;
namespace st = game::statics;
constexpr uint32_t EEGG_COLL_DET = 0x102af6, JUMP_COLL_DET = 0x102e0c, ROOM_COLL_DET = 0x102fa8;
constexpr uint32_t PLAY_AFX = game::rooms_pc::playAFX, DDE = game::rooms_pc::ds_dispatch_execute;
constexpr uint32_t SCORING = game::rooms_pc::scoring, MEMSET = game::rooms_pc::memset;
constexpr uint32_t EEGG_BLOCK = 0x1e0000, RECORD = 628;
constexpr uint32_t TABLE = 0x102de8;

// Signed, because the hold counters run below zero and the models keep int16_t.
int16_t sw(uint32_t a) { return int16_t(guest_rw(a)); }
// Follows current_player at the time of the call, so that word must be set before any field is
// reached through this.
uint32_t player_record() { return ctx(gc::player_records + 28 * guest_rw(ctx(gc::current_player))); }

// The reward rule on kind k (stored back for 3 at power 2); -1 when nothing is posted.
int reward_of(int16_t& k, uint16_t power) {
    // The change to kind 2 lasts: later finds post 2 whatever the power is then. The whole word is
    // compared, so power 0x102 leaves kind 3 alone.
    if (k == 3 && power == 2) k = 2;
    if (k != 7) return k;
    // Needed before the mask below, which would turn 0x102 into 2 and post a reward.
    if (power > 255) return -1;
    switch (power & 0xff) {
        case 0: return 7;
        case 1: return 3;
        case 2: return 2;
    }
    return -1;
}
// One find's count: kind 4 counts every second find. True while the object lives on.
bool count_find(int16_t kind, int16_t& count, int16_t& toggle) {
    if (kind == 4) {
        toggle ^= 1;
        if (toggle) count--;
    } else {
        count--;
    }
    return count > 0;
}

// The field order follows seven consecutive guest words starting at jump_active. now, guest and
// put all rely on it, so a field moved here must move in now as well.
struct jump_model {
    int16_t active = 0, kind = 0, x = 0, y = 0, count = 0, toggle = 0, hold = 0;
    // The descriptor packs kind in bits 12 to 15, count in 9 to 11, column in 6 to 8 and floor in
    // 3 to 5. For example 0x14d0 is kind 1, count 2, column 3, floor 2, which with the fixture's
    // tables puts the target at x 176 + 16 = 192 and y 144 - 33 = 111. Kind 0 disarms the object
    // and leaves position, count and toggle as they were.
    void setup(uint16_t d) {
        hold = 0;
        kind = int16_t(d >> 12 & 15);
        active = kind != 0;
        if (!kind) return;
        x = int16_t(COLUMN_X[d >> 6 & 7] + 16);
        y = int16_t(FLOOR_Y[d >> 3 & 7] - 33);
        count = int16_t(d >> 9 & 7);
        toggle = 1;
    }
    void test(int16_t px, int16_t py, uint16_t power, int16_t& reward) {
        // Runs down on every call, even while the object is inactive, so it has to come before the
        // test for active. A hold of 0 after arming allows a find on the first call.
        hold--;
        if (!active || hold >= 0) return;
        // All four bounds are strict: the target must lie 8 to 24 to the right of the player's x
        // and 6 to 27 below the player's y.
        if (!(px + 7 < x && x < px + 25 && py + 5 < y && y < py + 28)) return;
        // The next six calls bring this down to 0 and are turned away; the seventh reaches -1 and
        // may find again.
        hold = 6;
        // The last find still posts its reward, because the object going inactive doesn't end the
        // call.
        if (!count_find(kind, count, toggle)) active = 0;
        int r = reward_of(kind, power);
        // A result of -1 leaves an earlier reward pending instead of clearing it.
        if (r >= 0) reward = int16_t(r);
    }
    std::array<int16_t, 7> now() const { return {active, kind, x, y, count, toggle, hold}; }
    static std::array<int16_t, 7> guest() {
        std::array<int16_t, 7> v{};
        for (uint32_t i = 0; i < 7; i++) v[i] = sw(statics(st::jump_active + 2 * i));
        return v;
    }
    // Writes a state straight into the guest, so a test can start in the middle of an object's
    // life without an arming call.
    void put() const {
        auto v = now();
        for (uint32_t i = 0; i < 7; i++) guest_ww(statics(st::jump_active + 2 * i), uint16_t(v[i]));
    }
};

struct door_model {
    int16_t count = 0, toggle = 0, hold = 0, kind = 0;
    uint32_t cell = 0, egg = 0;
    // Both cells are set on each call, so arming one mode clears the other's cell, and a mode
    // other than 3 or 4 clears both. Kind changes in mode 4 alone, while count, toggle and hold
    // are loaded whatever the mode.
    void setup(uint16_t d, uint32_t mode) {
        hold = 0;
        uint32_t at = cell_addr(d >> 3 & 7, d >> 6 & 7);
        egg = mode == 3 ? at : 0;
        cell = mode == 4 ? at : 0;
        if (mode == 4) kind = int16_t(d >> 12 & 15);
        count = int16_t(d >> 9 & 7);
        toggle = 1;
    }
    void test(int16_t row, int16_t column, uint32_t at, uint16_t power, int16_t& reward) {
        hold--;
        if (hold >= 0) return;
        // An unarmed or spent object has cell 0, which no real cell address equals, so no separate
        // active flag is needed.
        if (row != 4 || column != 0 || at != cell) return;
        // Shorter than for the jump object: four calls are turned away and the fifth may find.
        hold = 4;
        if (!count_find(kind, count, toggle)) cell = 0;
        int r = reward_of(kind, power);
        if (r >= 0) reward = int16_t(r);
    }
    bool matches() const {
        // The counters live in the statics, but the kind and the two cells live in the context.
        return sw(statics(st::door_count)) == count && sw(statics(st::door_toggle)) == toggle &&
               sw(statics(st::door_hold)) == hold && sw(ctx(gc::door_eegg_kind)) == kind &&
               guest_rl(ctx(gc::door_eegg_cell)) == cell && guest_rl(ctx(gc::eegg_cell)) == egg;
    }
};

void set_power(uint16_t p) { guest_ww(player_record() + game::pr::power, p); }
void place_player(int16_t x, int16_t y) {
    guest_ww(PLAYER_OBJECT + game::po::x, uint16_t(x));
    guest_ww(PLAYER_OBJECT + game::po::y, uint16_t(y));
}
void detectors_setup() {
    rooms_setup();
    guest_ww(ctx(gc::current_player), 1);
}

// The jump object over scripted positions around its target (the box edges included),
// power states and descriptors; every call compared with the model.
TEST(RoomsHidden, JumpObjectFindsCountsHoldsAndPosts) {
    // Between them these cover an object that is never armed, a plain kind, the kind that counts
    // half its finds, the one that turns from 3 into 2, the one whose reward follows the power, a
    // count of 0 and the largest count, 7.
    const uint16_t descriptors[] = {0x0000, 0x1000 | 2 << 9 | 3 << 6 | 2 << 3, 0x4000 | 2 << 9 | 0 << 6 | 4 << 3,
                                    0x3000 | 1 << 9 | 6 << 6 | 0 << 3, 0x7000 | 5 << 9 | 2 << 6 | 1 << 3,
                                    0x9000 | 0 << 9 | 5 << 6 | 3 << 3, 0xc000 | 7 << 9 | 6 << 6 | 4 << 3};
    for (uint16_t d : descriptors) {
        jump_model m;
        m.setup(d);
        gametest::rng r{d + 1u};
        struct step {
            int16_t x, y;
            uint16_t power;
        };
        std::vector<step> script;
        const uint16_t powers[] = {0, 1, 2, 3, 0x102, 0x200};
        // Half the x distances fall inside the box and the rest range over 0 to 39. Two steps in
        // seven are pinned just outside an edge, at 7 or 25 across and at 5 or 28 down, so an
        // off-by-one in any bound shows.
        for (int i = 0; i < 120; i++) {
            int16_t dx = int16_t(r.below(2) ? 8 + r.below(17) : r.below(40)), dy = int16_t(6 + r.below(23));
            if (i % 7 == 3) dx = int16_t(r.below(2) ? 7 : 25);
            if (i % 7 == 5) dy = int16_t(r.below(2) ? 5 : 28);
            script.push_back({int16_t(m.x - dx), int16_t(m.y - dy), powers[r.below(6)]});
        }
        std::vector<std::array<int16_t, 7>> want;
        std::vector<int16_t> rewards;
        // Must equal the reward the guest is given below, since it stays until the first post.
        int16_t reward = 99;
        // The model is played through before both_ways, so the callbacks just read its results and
        // give the same comparison however often they run.
        for (const step& s : script) {
            m.test(s.x, s.y, s.power, reward);
            want.push_back(m.now());
            rewards.push_back(reward);
        }
        long yields = gametest::both_ways(
            [&] {
                detectors_setup();
                // Arming has to clear this junk; left in place it would hold off the whole script.
                guest_ww(statics(st::jump_hold), 0x1234);
                guest_ww(ctx(gc::eegg_reward), 99);
            },
            [&](std::vector<uint64_t>& seen) {
                bztest::call_c(JUMP_COLL_DET, {gametest::CONTEXT, d, 1});
                gametest::expect_kept();
                jump_model fresh;
                fresh.setup(d);
                EXPECT_EQ(jump_model::guest(), fresh.now());
                for (size_t i = 0; i < script.size(); i++) {
                    place_player(script[i].x, script[i].y);
                    set_power(script[i].power);
                    // A flag of 0x10000 has a zero low word, so the call must count as a test, and
                    // the 0xffff descriptor must not arm anything.
                    bztest::call_c(JUMP_COLL_DET, {gametest::CONTEXT, 0xffff, 0x10000});
                    ASSERT_EQ(jump_model::guest(), want[i]) << std::hex << d << " step " << std::dec << i;
                    ASSERT_EQ(sw(ctx(gc::eegg_reward)), rewards[i]) << std::hex << d << " step " << std::dec << i;
                    seen.push_back(uint16_t(rewards[i]));
                }
                gametest::expect_kept();
            });
        (void)yields;  // no loops
    }
}

// The door object: only the first door state at its cell finds it; the easter-egg position
// and other modes arm nothing.
TEST(RoomsHidden, DoorObjectFindsCountsHoldsAndPosts) {
    struct setup_row {
        uint16_t d;
        uint32_t mode;
    };
    // The last two rows share one descriptor and differ in mode, which shows that it is the mode
    // that decides whether a door is armed. The second row has a count of 0 and is spent at its
    // first find.
    const setup_row setups[] = {{0x4000 | 2 << 9 | 3 << 6 | 1 << 3, 4}, {0x1000 | 0 << 9 | 6 << 6 | 4 << 3, 4},
                                {0x7000 | 3 << 9 | 0 << 6 | 0 << 3, 4}, {0x3000 | 1 << 9 | 2 << 6 | 2 << 3, 4},
                                {0x5000 | 1 << 9 | 2 << 6 | 2 << 3, 3}, {0x5000 | 1 << 9 | 2 << 6 | 2 << 3, 0}};
    for (const setup_row& u : setups) {
        door_model m;
        // The same kind is written to the guest below. Modes 3 and 0 must leave it at 11, while
        // mode 4 replaces it.
        m.kind = 11;
        m.setup(u.d, u.mode);
        uint32_t door = cell_addr(u.d >> 3 & 7, u.d >> 6 & 7);
        gametest::rng r{u.d + u.mode};
        struct step {
            int16_t row, column;
            uint32_t at;
            uint16_t power;
        };
        std::vector<step> script;
        // Three steps in four are steered to row 4, as many to column 0, and four in five to the
        // armed cell, so finds are common among near misses. The wrong address is one word further
        // on, which catches a loose comparison.
        for (int i = 0; i < 100; i++)
            script.push_back({int16_t(r.below(4) ? 4 : r.below(8)), int16_t(r.below(4) ? 0 : r.below(3)),
                              r.below(5) ? door : door + 2, uint16_t(r.below(4))});
        std::vector<door_model> want;
        std::vector<int16_t> rewards;
        int16_t reward = 77;
        for (const step& s : script) {
            m.test(s.row, s.column, s.at, s.power, reward);
            want.push_back(m);
            rewards.push_back(reward);
        }
        gametest::both_ways(
            [&] {
                detectors_setup();
                guest_ww(ctx(gc::door_eegg_kind), 11);
                // Junk that arming has to replace: with the cell's address in mode 3 and with 0 in
                // the others.
                guest_wl(ctx(gc::eegg_cell), 0x5a5a5a5a);
                guest_ww(ctx(gc::eegg_reward), 77);
            },
            [&](std::vector<uint64_t>& seen) {
                bztest::call_c(ROOM_COLL_DET, {gametest::CONTEXT, u.d, u.mode, 1});
                gametest::expect_kept();
                for (size_t i = 0; i < script.size(); i++) {
                    guest_ww(PLAYER_OBJECT + game::po::state_row, uint16_t(script[i].row));
                    guest_ww(PLAYER_OBJECT + game::po::state_column, uint16_t(script[i].column));
                    guest_wl(PLAYER_OBJECT + game::po::cell, script[i].at);
                    set_power(script[i].power);
                    // Here too the last argument has a zero low word, so neither mode 4 nor the
                    // descriptor may arm the door again.
                    bztest::call_c(ROOM_COLL_DET, {gametest::CONTEXT, 0xffff, 4, 0x10000});
                    ASSERT_TRUE(want[i].matches()) << std::hex << u.d << " step " << std::dec << i;
                    ASSERT_EQ(sw(ctx(gc::eegg_reward)), rewards[i]) << "step " << i;
                    seen.push_back(uint16_t(rewards[i]));
                }
            });
    }
}

// The switch table of the fixture: reward r leads to the block named for it.
constexpr uint32_t COIN = 0x102b24, POWER = 0x102b38, LIFE = 0x102b64, SPARKLE = 0x102b88, HIT_ALL = 0x102bba,
                   TRANSFORM = 0x102bfe, NOTHING = 0x102e02;
// The index is the reward. Rewards that share a block can still differ in effect: 7 sets power 1
// where 2 and 3 set power 2, and 1 sparkles for 1000 where 8 does so for 7200.
constexpr std::array<uint32_t, 13> BLOCKS = {NOTHING, SPARKLE, POWER, POWER,  COIN,      LIFE,     HIT_ALL,
                                             POWER,   SPARKLE, COIN,  HIT_ALL, TRANSFORM, TRANSFORM};
// Entries are 16-bit offsets from the table itself. Most blocks lie before it, so their offsets
// wrap: COIN is 0x2c4 below and is stored as 0xfd3c. An odd_target of 0 means no entry is
// replaced.
void put_table(uint32_t odd_entry = 0, uint32_t odd_target = 0) {
    for (uint32_t r = 0; r < 13; r++) guest_ww(TABLE + 2 * r, uint16_t(BLOCKS[r] - TABLE));
    if (odd_target) guest_ww(TABLE + 2 * odd_entry, uint16_t(odd_target - TABLE));
}

// What the handlers saw: the record, D1, the command word and the selector.
struct handler_call {
    uint32_t pc, record, d1;
    uint16_t command, selector, kind;
    bool operator==(const handler_call&) const = default;
};
std::vector<handler_call>& handler_calls() {
    static std::vector<handler_call> v;
    return v;
}
// Handlers, sounds, polls and the panel all recorded; the calls in order.
struct event {
    uint32_t pc, arg;
    bool operator==(const event&) const = default;
};
// Filters the log of calls down to the pcs the tests compare, keeping D0 as the argument. Other
// calls, such as the colour table writes, are left out and checked on their own.
std::vector<event> events() {
    std::vector<event> v;
    for (const auto& c : gametest::w().calls)
        if (c.pc == PLAY_AFX || c.pc == DDE || c.pc == SCORING) v.push_back({c.pc, c.d0});
        else if (c.pc == HANDLERS[0] || c.pc == HANDLERS[1] || c.pc == HANDLERS[2]) v.push_back({c.pc, c.d0});
        else if (c.pc == MEMSET) v.push_back({c.pc, c.d0});
    return v;
}
void record_handlers() {
    handler_calls().clear();
    for (uint32_t h : HANDLERS)
        gametest::w().answers[h] = [h](const gametest::lib_call& c) {
            // Read during the call, because the command, the selector and even the kind of a
            // record change again before the pass ends.
            handler_calls().push_back({h, c.d0, c.d1, guest_rw(c.d0 + 34), guest_rw(ctx(gc::shown_buffer)),
                                       guest_rw(c.d0 + 4)});
            return gametest::answer{};
        };
    // Without an answer these calls would go on to the program's own routines where it has them.
    // They are still logged, which is what events reads.
    for (uint32_t pc : {PLAY_AFX, SCORING})
        gametest::w().answers[pc] = [](const gametest::lib_call&) { return gametest::answer{}; };
}

struct actor {
    uint16_t kind, busy, state, sub;
};
void put_actors(const std::vector<actor>& a) {
    guest_ww(EEGG_BLOCK, uint16_t(a.size()));
    for (uint32_t i = 0; i < a.size(); i++) {
        uint32_t r = EEGG_BLOCK + 52 + RECORD * i;
        // The pattern differs by offset and record, so kept bytes can be told from cleared ones.
        // It has to be written before the fields below, which it would otherwise overwrite.
        for (uint32_t k = 0; k < RECORD; k++) guest_wb(r + k, uint8_t(0x11 * (k % 7) + i));
        guest_wl(r, HANDLERS[0]);
        guest_ww(r + 4, a[i].kind);
        guest_ww(r + 24, a[i].busy);
        guest_ww(r + 38, a[i].state);
        guest_ww(r + 40, a[i].sub);
    }
}
// Must agree with the layout in put_actors: a 52-byte header with the actor count in its first
// word, then the records end to end.
uint32_t record_at(uint32_t i) { return EEGG_BLOCK + 52 + RECORD * i; }

void grant_setup(uint16_t reward) {
    rooms_setup();
    record_handlers();
    put_table();
    guest_ww(ctx(gc::current_player), 1);
    guest_wl(ctx(gc::eegg_block), EEGG_BLOCK);
    guest_wl(ctx(gc::transformed_handler), HANDLERS[1]);
    guest_wl(ctx(gc::transformed_handler_12), HANDLERS[2]);
    guest_ww(ctx(gc::shown_buffer), 1);
    // The detectors run in the same call as the grant. An inactive jump object and a zeroed
    // player, who is not in row 4, keep both from finding, so the reward set below is the one
    // granted.
    guest_ww(statics(st::jump_active), 0);
    guest_ww(statics(st::door_hold), 0);
    guest_ww(ctx(gc::eegg_reward), reward);
}

// Every reward from 0 to 15 with no actor: the fields each block sets, the sounds, what
// stays pending.
TEST(RoomsHidden, GrantsEveryRewardByItsBlock) {
    // Rewards 13 to 15 lie past the end of the table and must behave like reward 0. The two life
    // counts show a normal gain, 5 to 6, and the ceiling at 99.
    for (uint16_t r = 0; r < 16; r++)
        for (int16_t lives : {int16_t(5), int16_t(99)}) {
            uint32_t block = r < 13 ? BLOCKS[r] : NOTHING;
            gametest::both_ways(
                [&] {
                    grant_setup(r);
                    put_actors({});
                    guest_ww(player_record() + game::pr::coins, 40);
                    guest_ww(player_record() + game::pr::lives, uint16_t(lives));
                    guest_ww(player_record() + game::pr::power, 0);
                },
                [&](std::vector<uint64_t>& seen) {
                    bztest::call_c(EEGG_COLL_DET, {gametest::CONTEXT, 0});
                    gametest::expect_kept();
                    uint32_t pr = player_record();
                    std::string at = "reward " + std::to_string(r);
                    EXPECT_EQ(sw(pr + game::pr::coins), block == COIN ? 41 : 40) << at;
                    EXPECT_EQ(sw(pr + game::pr::lives), block == LIFE && lives < 99 ? lives + 1 : lives) << at;
                    EXPECT_EQ(sw(pr + game::pr::power), block == POWER ? (r == 7 ? 1 : 2) : 0) << at;
                    EXPECT_EQ(sw(PLAYER_OBJECT + game::po::blink_time), block == POWER || block == SPARKLE ? 36 : 0) << at;
                    EXPECT_EQ(sw(PLAYER_OBJECT + game::po::sparkle_time),
                              block == SPARKLE ? (r == 1 ? 1000 : 7200) : 0)
                        << at;
                    EXPECT_EQ(sw(PLAYER_OBJECT + game::po::sparkle_on), block == SPARKLE ? 1 : 0) << at;
                    // A granted reward is used up, while one that leads to NOTHING stays pending,
                    // 13 to 15 included.
                    EXPECT_EQ(sw(ctx(gc::eegg_reward)), block == NOTHING ? r : 0) << at;
                    EXPECT_EQ(sw(ctx(gc::panel_redraw)), block == TRANSFORM ? 1 : 0) << at;
                    std::vector<event> want;
                    if (block == COIN) want = {{PLAY_AFX, 6}};
                    if (block == POWER || block == SPARKLE) want = {{PLAY_AFX, 11}};
                    if (block == LIFE || block == HIT_ALL) want = {{PLAY_AFX, 8}};
                    // With no actors the sound and both rounds of poll and panel update still
                    // happen, so they belong to the block and not to its loop over the actors.
                    if (block == TRANSFORM)
                        want = {{PLAY_AFX, 8}, {DDE, 2}, {SCORING, 0}, {DDE, 2}, {SCORING, 0}};
                    EXPECT_EQ(events(), want) << at;
                    // The power-up recolours the player.
                    EXPECT_EQ(fct_writes().empty(), block != POWER) << at;
                    seen.push_back(guest_rw(ctx(gc::eegg_reward)));
                });
        }
}

// A table entry that leads to no label of the routine hands the pc to the run loop.
TEST(RoomsHidden, ATableEntryOutsideTheBlocksGoesToTheRunLoop) {
    gametest::both_ways(
        [] {
            grant_setup(5);
            // This pc lies between the COIN and POWER blocks, where the routine has no label.
            put_table(5, 0x102b2a);
            put_actors({});
            guest_ww(player_record() + game::pr::lives, 3);
        },
        [](std::vector<uint64_t>& seen) {
            // Sets up by hand what a call needs, the two register arguments and a return address
            // on the stack, because the routine is entered directly and its returned pc is the
            // result under test.
            cpu.d[0] = gametest::CONTEXT;
            cpu.d[1] = 0;
            guest_push32(bztest::SENTINEL_PC);
            uint32_t next = game::eegg_coll_det(EEGG_COLL_DET);
            EXPECT_EQ(next, 0x102b2au);
            EXPECT_EQ(sw(player_record() + game::pr::lives), 3);
            seen.push_back(next);
        });
}

// The hit and transformation passes over actors of every class: the order of the calls,
// the commands and selectors the handlers see, the records afterwards.
TEST(RoomsHidden, HitAndTransformPassesOverMixedActors) {
    // Under rewards 11 and 12 just two of these are transformed: kind 10 and the kind 32 with sub
    // 6. Six are hit: the busy 12, 41, 21 and the kind 32 in state 3 with sub 3, 4 or 5. The rest
    // are left alone for their kind or their state. Kind 0xffff reads as -1, so a comparison
    // without sign would wrongly take it in.
    const std::vector<actor> actors = {
        {9, 0, 3, 0},  {10, 0, 3, 0}, {47, 0, 3, 0}, {42, 0, 3, 0}, {50, 0, 3, 0}, {29, 0, 3, 0},
        {12, 1, 3, 0}, {41, 0, 0, 0}, {21, 0, 2, 0}, {32, 0, 3, 4}, {32, 0, 3, 5}, {32, 0, 3, 3},
        {32, 0, 3, 6}, {32, 0, 2, 4}, {15, 1, 2, 0}, {-1 & 0xffff, 0, 3, 0}, {60, 0, 1, 0},
    };
    for (uint16_t r : {uint16_t(6), uint16_t(11), uint16_t(12)}) {
        // The model: the events in order and the records that change.
        std::vector<event> want;
        std::vector<handler_call> hw;
        std::vector<std::pair<uint32_t, uint16_t>> transformed;  // record, kind
        uint16_t selector = 1;
        // Fills both lists at once, so the order of events and the details seen by the handlers
        // can't drift apart in the model.
        auto call = [&](uint32_t h, uint32_t rec, uint16_t cmd, uint16_t kind) {
            want.push_back({h, rec});
            hw.push_back({h, rec, gametest::CONTEXT, cmd, selector, kind});
        };
        for (uint32_t i = 0; i < actors.size(); i++) {
            const actor& a = actors[i];
            uint32_t rec = record_at(i);
            int16_t k = int16_t(a.kind);
            // The poll comes before any test of the kind, so skipped actors have one too.
            want.push_back({DDE, 4});
            if (r == 6) {
                // Reward 6 spares just the kinds below 10; the four kinds exempt from
                // transformation are hit here like the others.
                if (k >= 10) call(HANDLERS[0], rec, 4, a.kind);
                continue;
            }
            if (k < 10 || k == 47 || k == 42 || k == 50 || k == 29) continue;
            // Kinds 41 and 21 are hit in any state, busy or not. Kind 32 needs state 3 and one of
            // three sub values, unless it is busy in that state.
            bool hit = (a.busy && a.state == 3) || k == 41 || k == 21 ||
                       (k == 32 && a.state == 3 && (a.sub == 4 || a.sub == 5 || a.sub == 3));
            if (hit) {
                call(HANDLERS[0], rec, 4, a.kind);
                want.push_back({DDE, 1});
                continue;
            }
            if (a.state != 3) continue;
            want.push_back({DDE, 2});
            // The old handler gets command 1 twice, once under each selector, before its record is
            // cleared. The selector must be back at 1 afterwards, as the new handler sees it.
            call(HANDLERS[0], rec, 1, a.kind);
            selector = 2;
            want.push_back({DDE, 2});
            call(HANDLERS[0], rec, 1, a.kind);
            selector = 1;
            want.push_back({DDE, 2});
            // The clear comes before the new handler and kind are stored; the other way round it
            // would wipe them. The new handler then gets command 0 on the fresh record.
            want.push_back({MEMSET, rec});
            uint16_t kind = r == 12 ? 2 : 4;
            want.push_back({DDE, 2});
            call(r == 12 ? HANDLERS[2] : HANDLERS[1], rec, 0, kind);
            transformed.push_back({i, kind});
        }
        // The sound follows the whole pass, once, however many actors were hit or transformed.
        want.push_back({PLAY_AFX, 8});
        if (r != 6) {
            for (int k = 0; k < 2; k++) want.push_back({DDE, 2}), want.push_back({SCORING, 0});
        }
        long yields = gametest::both_ways(
            [&] {
                grant_setup(r);
                put_actors(actors);
            },
            [&](std::vector<uint64_t>& seen) {
                bztest::call_c(EEGG_COLL_DET, {gametest::CONTEXT, uint32_t(actors.size())});
                gametest::expect_kept();
                EXPECT_EQ(events(), want) << "reward " << r;
                EXPECT_EQ(handler_calls(), hw) << "reward " << r;
                EXPECT_EQ(guest_rw(ctx(gc::shown_buffer)), 1);
                EXPECT_EQ(guest_rw(ctx(gc::eegg_reward)), 0);
                for (auto [i, kind] : transformed) {
                    uint32_t rec = record_at(i);
                    EXPECT_EQ(guest_rw(rec + 4), kind);
                    EXPECT_EQ(guest_rl(rec), r == 12 ? HANDLERS[2] : HANDLERS[1]);
                    // The words at offsets 10 and 14 outlive the clear and keep their fill
                    // pattern. Everything else from offset 6 on must be zero, including the
                    // command word at 34, since the last command was 0.
                    for (uint32_t k = 0; k < RECORD; k++)
                        if (k >= 10 && k < 12) EXPECT_EQ(guest_rb(rec + k), uint8_t(0x11 * (k % 7) + i));
                        else if (k >= 14 && k < 16) EXPECT_EQ(guest_rb(rec + k), uint8_t(0x11 * (k % 7) + i));
                        else if (k >= 6) {
                            EXPECT_EQ(guest_rb(rec + k), 0) << k;
                        }
                }
                seen.push_back(events().size());
            });
        EXPECT_GT(yields, 0);
    }
}

// Both detectors finding in one call: the door's reward wins, granted at once.
TEST(RoomsHidden, TheDoorFindBeatsTheJumpFindInOnePass) {
    gametest::both_ways(
        [&] {
            grant_setup(0);
            put_actors({});
            guest_ww(player_record() + game::pr::coins, 0);
            guest_ww(player_record() + game::pr::lives, 1);
            jump_model j;
            j.setup(0x4000 | 1 << 9 | 2 << 6 | 2 << 3);  // reward 4, the coin
            // Arming leaves the hold at 0; -1 stands for an object whose hold-off has already run
            // out.
            j.hold = -1;
            // Has to follow grant_setup, which switches the jump object off.
            j.put();
            // A distance of 10 both ways is well inside the box.
            place_player(int16_t(j.x - 10), int16_t(j.y - 10));
            guest_ww(statics(st::door_hold), 0xffff);
            // One find spends the door, which is why its cell is expected to be 0 afterwards.
            guest_ww(statics(st::door_count), 1);
            guest_ww(ctx(gc::door_eegg_kind), 5);  // the extra life
            guest_wl(ctx(gc::door_eegg_cell), cell_addr(1, 1));
            guest_ww(PLAYER_OBJECT + game::po::state_row, 4);
            guest_wl(PLAYER_OBJECT + game::po::cell, cell_addr(1, 1));
        },
        [&](std::vector<uint64_t>& seen) {
            bztest::call_c(EEGG_COLL_DET, {gametest::CONTEXT, 0});
            EXPECT_EQ(sw(player_record() + game::pr::lives), 2);
            EXPECT_EQ(sw(player_record() + game::pr::coins), 0);
            // Both holds were restarted, so the jump object was found as well: its coin was
            // replaced by the door's reward before the grant, not missed.
            EXPECT_EQ(sw(statics(st::jump_hold)), 6);
            EXPECT_EQ(sw(statics(st::door_hold)), 4);
            EXPECT_EQ(guest_rl(ctx(gc::door_eegg_cell)), 0u);
            seen.push_back(1);
        });
}

TEST(RoomsHidden, RoutinesHaveTheirLabels) {
    expect_routine({"eegg_coll_det", EEGG_COLL_DET, 82});
    expect_routine({"jump_coll_det", JUMP_COLL_DET, 31});
    expect_routine({"room_coll_det", ROOM_COLL_DET, 37});
}

}  // namespace
