// zorbo_coll_det: the boxes, rows and floors it tests, hazards defeated, landed on or hurting,
// the star a defeat releases, the pickup reactions of all three passes and how pickups a few
// fields apart combine, and the countdowns that stop at their lowest.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/player_fixture.h"

namespace {

using namespace playertest;
namespace eg = game::eegg;
constexpr uint32_t FLOOR = 2;
constexpr int16_t X = 100, Y = 144 - 30;  // box 107..125 x 119..142
// The star records lie 76 bytes apart; the tests use five of them, with indices 0 to 4.
constexpr uint32_t STAR0 = C + 596;

// The order left, right, top, bottom is relied on: object() walks from l through the four members
// and stores them as consecutive guest words.
struct box {
    int16_t l, r, t, b;
};
constexpr box HIT = {100, 130, 100, 130};
constexpr box MISS = {200, 230, 100, 130};

uint32_t rec_at(uint32_t i) { return EEGG + game::eegg_block::records + eg::size * i; }
// Record i: kind, floor, box 1 (and box 2 when given), handler stub i, active.
void object(uint32_t i, int16_t kind, uint32_t floor, box b1, const box* b2 = nullptr) {
    uint32_t r = rec_at(i);
    guest_wl(r + eg::handler, handler_stub(i));
    guest_ww(r + eg::kind, uint16_t(kind));
    guest_ww(r + eg::floor, floor);
    guest_ww(r + eg::status, 3);
    // An arbitrary mark in the pass word. Collision handling changes the word while the handler
    // runs, and the box test checks that 0x55 is back afterwards.
    guest_ww(r + eg::pass, 0x55);
    const int16_t* v = &b1.l;
    for (uint32_t k = 0; k < 4; k++) guest_ww(r + eg::box1 + 2 * k, uint16_t(v[k]));
    if (b2) {
        guest_ww(r + eg::has_box2, 1);
        v = &b2->l;
        for (uint32_t k = 0; k < 4; k++) guest_ww(r + eg::box2 + 2 * k, uint16_t(v[k]));
    }
    // The count only grows here, so a test that wants a smaller one has to write it after placing
    // its records.
    if (int16_t(guest_rw(EEGG + game::eegg_block::count)) <= int16_t(i)) guest_ww(EEGG + game::eegg_block::count, i + 1);
}
// Puts the player on FLOOR in the walking row unless told otherwise, and marks the five stars with
// status 1, free. It must come before the test's own writes to the player or the stars.
void prepare_coll(uint32_t row = 0, uint32_t col = 6) {
    prepare_player();
    stand(FLOOR, X, col);
    set_pw(po::state_row, row);
    for (uint32_t k = 0; k < 5; k++) guest_ww(STAR0 + 76 * k + game::obj::status, 1);
}
void collide() { call_state(ppc::zorbo_coll_det); }
// The countdowns are signed words that run on below zero, so they have to be read as signed.
int16_t delay(uint32_t k) { return int16_t(pw(po::contact_delay + 2 * k)); }
uint32_t lives() { return guest_rw(record_at(0) + game::pr::lives); }

// Box 1 and box 2 against the player's box: strict overlaps only.
TEST(CollisionBoxes, TouchingMissesAndBoxTwoOnlyAfterBoxOne) {
    // The cases come in pairs around an edge of the box 107..125 by 119..142. A right edge at 107
    // only touches and misses, while 108 overlaps by one and hits. The column matters too: a
    // bottom edge at 125 hits in column 6 but misses in column 12, so the player's top lies lower
    // there.
    struct box_case {
        box b1;
        bool two;
        box b2;
        uint32_t col;
        bool hit;
    } cases[] = {
        {HIT, false, {}, 6, true},          {{80, 107, 100, 130}, false, {}, 6, false},
        {{80, 108, 100, 130}, false, {}, 6, true},  {{125, 150, 100, 130}, false, {}, 6, false},
        {{124, 150, 100, 130}, false, {}, 6, true}, {{100, 130, 90, 119}, false, {}, 6, false},
        {{100, 130, 90, 120}, false, {}, 6, true},  {{100, 130, 142, 160}, false, {}, 6, false},
        {{100, 130, 141, 160}, false, {}, 6, true}, {MISS, true, HIT, 6, true},
        {MISS, false, HIT, 6, false},       {MISS, true, MISS, 6, false},
        {{100, 130, 90, 125}, false, {}, 6, true},  {{100, 130, 90, 125}, false, {}, 12, false},
        {{100, 130, 90, 129}, false, {}, 13, true},
    };
    for (const box_case& k : cases) {
        gametest::both_ways(
            [&] {
                prepare_coll(0, k.col);
                object(0, 0, FLOOR, k.b1, nullptr);
                if (!k.two) {
                    // Box 2 holds a hit but is not present.
                    const int16_t* v = &k.b2.l;
                    for (uint32_t i = 0; i < 4; i++) guest_ww(rec_at(0) + eg::box2 + 2 * i, uint16_t(v[i]));
                } else {
                    // The second call fills box 2 and sets its flag. Box 1 is written again with
                    // the same values.
                    object(0, 0, FLOOR, k.b1, &k.b2);
                }
            },
            [&](std::vector<uint64_t>&) {
                collide();
                EXPECT_EQ(handler_calls(0), k.hit ? 1u : 0u) << k.b1.l << " " << k.b1.r << " " << k.b1.t << " " << k.b1.b;
                if (k.hit) {
                    // Kind 0 falls to the default pickup reaction, which calls the handler with
                    // pass 3. The stub also noted the record and context addresses it was given.
                    EXPECT_EQ(handler_pass(0), 3u);
                    EXPECT_EQ(guest_rl(HANDLER_SEEN + 2), rec_at(0));
                    EXPECT_EQ(guest_rl(HANDLER_SEEN + 6), C);
                }
                EXPECT_EQ(guest_rw(rec_at(0) + eg::pass), 0x55u) << "the pass word is put back";
                EXPECT_EQ(cw(gc::collision_busy), 0u);
                gametest::expect_kept();
            });
    }
}

// Which records a row tests: the player's floor while walking, also the floor above while
// jumping; none in the other rows; only active records with no pass requested.
TEST(CollisionRows, FloorsRowsAndRecordStates) {
    // Floors are numbered downwards, so floor 1 is the one above the player's floor 2. Row 0 is
    // walking and row 3 jumping: a jump reaches floors 2 and 1, but not 0 or 3.
    struct row_case {
        uint32_t row, floor, status, requested;
        bool hit;
    } cases[] = {
        {0, 2, 3, 0, true},  {0, 1, 3, 0, false}, {0, 3, 3, 0, false}, {3, 2, 3, 0, true},  {3, 1, 3, 0, true},
        {3, 3, 3, 0, false}, {3, 0, 3, 0, false}, {0, 2, 1, 0, false}, {0, 2, 3, 2, false}, {3, 1, 2, 0, false},
        {1, 2, 3, 0, false}, {2, 2, 3, 0, false}, {4, 2, 3, 0, false}, {5, 2, 3, 0, false}, {6, 2, 3, 0, false},
        {7, 2, 3, 0, false},
    };
    for (const row_case& k : cases) {
        gametest::both_ways(
            [&] {
                prepare_coll(k.row, 2);
                object(0, 0, k.floor, HIT);
                guest_ww(rec_at(0) + eg::status, k.status);
                guest_ww(rec_at(0) + eg::requested_pass, k.requested);
                // Five different values make it visible if a countdown is skipped or mixed up with
                // its neighbour.
                for (uint32_t d = 0; d < 5; d++) set_pw(po::contact_delay + 2 * d, 7 + d);
            },
            [&](std::vector<uint64_t>&) {
                collide();
                EXPECT_EQ(handler_calls(0), k.hit ? 1u : 0u) << "row " << k.row << " floor " << k.floor;
                // The countdowns fall by one in the rows that test no records too, so 7 to 11
                // become 6 to 10 whether or not there was a hit.
                for (uint32_t d = 0; d < 5; d++) EXPECT_EQ(delay(d), int16_t(6 + d));
                EXPECT_EQ(cw(gc::collision_busy), 0u);
            });
    }
}

// No records (or a negative count): nothing is tested, the countdowns still fall and stop at
// their lowest.
TEST(CollisionRows, NoRecordsAndTheCountdownStop) {
    for (int16_t n : {int16_t(0), int16_t(-1)}) {
        gametest::both_ways(
            [&] {
                prepare_coll();
                object(0, 0, FLOOR, HIT);
                // object() has just raised the count to 1, so this write has to follow it. A
                // negative count must behave like 0 and not like a large unsigned one.
                guest_ww(EEGG + game::eegg_block::count, uint16_t(n));
                // The first two values pin the lower limit: -32767 falls to -32768, and -32768
                // stays there instead of wrapping to a large positive countdown.
                const int16_t start[5] = {-32768, -32767, 0, 1, 12};
                for (uint32_t d = 0; d < 5; d++) set_pw(po::contact_delay + 2 * d, uint16_t(start[d]));
            },
            [&](std::vector<uint64_t>&) {
                collide();
                EXPECT_EQ(handler_calls(0), 0u);
                const int16_t want[5] = {-32768, -32768, -1, 0, 11};
                for (uint32_t d = 0; d < 5; d++) EXPECT_EQ(delay(d), want[d]) << d;
                EXPECT_EQ(cw(gc::collision_busy), 0u);
            });
    }
}

// A hazard met: (row, column, floor of the record, sparkle, stompable, above, safe, power,
// handler result) -> the handler's mode (0 none), bounce, sounds, and hurt or dying.
TEST(CollisionHazards, DefeatLandingHurtAndDeath) {
    // These are the expected effects on the game, not values of the routine. "nothing" covers a
    // hazard that survives a sparkle contact and one met while the player is protected.
    enum outcome { nothing, defeated, hurt, dies };
    // Mode 4 is a defeat by sparkle or by a stomp while walking, mode 3 one made in the air. A
    // handler result of 0 means the hazard is gone, and 1 means it survived. Surviving a sparkle
    // hit costs the player nothing, but surviving a landing hurts and still moves the player to
    // column 8.
    struct hazard_case {
        const char* name;
        uint32_t row, col, floor, sparkle, stomp;
        bool above;
        int16_t safe;
        uint32_t power, result, mode;
        outcome out;
        uint32_t col_after;
    } cases[] = {
        {"walk sparkle", 0, 6, 2, 1, 0, false, 0, 1, 0, 4, defeated, 6},
        {"walk sparkle, survives", 0, 6, 2, 1, 0, false, 0, 1, 1, 4, nothing, 6},
        {"walk stomp from above", 0, 6, 2, 0, 1, true, 0, 1, 0, 4, defeated, 6},
        {"walk stomp, not above", 0, 6, 2, 0, 1, false, 0, 1, 0, 0, hurt, 6},
        {"walk hurt", 0, 6, 2, 0, 0, true, 0, 1, 0, 0, hurt, 6},
        {"walk protected", 0, 6, 2, 0, 0, true, 5, 1, 0, 0, nothing, 6},
        {"walk no power", 0, 6, 2, 0, 0, false, 0, 0, 0, 0, dies, 0},
        {"landing", 3, 5, 2, 0, 0, true, 0, 1, 0, 3, defeated, 8},
        {"landing, survives", 3, 6, 2, 0, 0, true, 0, 1, 1, 3, hurt, 8},
        {"landing from the arc", 3, 4, 2, 0, 0, true, 0, 1, 0, 3, defeated, 8},
        {"at the top, not stompable", 3, 3, 2, 0, 0, true, 0, 1, 0, 0, hurt, 3},
        {"rising stomp", 3, 2, 2, 0, 1, true, 0, 1, 0, 3, defeated, 2},
        {"rising, not stompable", 3, 2, 2, 0, 0, true, 0, 1, 0, 0, hurt, 2},
        {"descending, not above", 3, 5, 2, 0, 1, false, 0, 1, 0, 0, hurt, 5},
        {"jump sparkle", 3, 5, 2, 1, 0, false, 0, 1, 0, 4, defeated, 5},
        {"from below", 3, 5, 1, 0, 1, true, 0, 1, 0, 0, hurt, 5},
        {"from below, sparkle", 3, 5, 1, 1, 0, false, 0, 1, 0, 4, defeated, 5},
        {"jump no power", 3, 4, 2, 0, 0, false, 0, 0, 0, 0, dies, 0},
    };
    for (const hazard_case& k : cases) {
        gametest::both_ways(
            [&] {
                prepare_coll(k.row, k.col);
                // Above: T + 16 <= top, T = 119.
                box b = {100, 130, int16_t(k.above ? 135 : 134), 150};
                object(0, 10, k.floor, b);
                guest_ww(rec_at(0) + eg::stompable, k.stomp);
                set_pw(po::sparkle_on, k.sparkle);
                set_pw(po::safe_time, uint16_t(k.safe));
                // A non-zero step lets the dying case show that the step is set back to 0.
                set_pw(po::step, 20);
                guest_ww(record_at(0) + game::pr::power, k.power);
                // The stub's answer is in place before the collision runs, since the routine
                // chooses between defeat and survival from it.
                set_handler_result(0, uint16_t(k.result));
            },
            [&](std::vector<uint64_t>&) {
                collide();
                EXPECT_EQ(handler_calls(0), k.mode ? 1u : 0u) << k.name;
                if (k.mode) {
                    EXPECT_EQ(handler_pass(0), k.mode) << k.name;
                }
                // Landing from column 4, 5 or 6 leads to column 8, whereas a stomp while rising in
                // column 2 leaves the column as it was. Dying restarts at column 0.
                EXPECT_EQ(pw(po::state_column), k.col_after) << k.name;
                EXPECT_EQ(pw(po::hit_mark), k.out == defeated ? 1u : 0u) << k.name;
                std::vector<uint32_t> want;
                if (k.out == defeated) want = {5};
                if (k.out == hurt) want = {10};
                EXPECT_EQ(sounds(), want) << k.name;
                // A star goes from free (1) to status 3 on a defeat. In the other outcomes it has
                // to stay free.
                EXPECT_EQ(guest_rw(STAR0 + game::obj::status), k.out == defeated ? 3u : 1u) << k.name;
                // Being hurt takes one point of power and starts 100 fields of protection. The
                // remaining outcomes leave the protection time as it was, such as the 5 in the
                // protected case.
                EXPECT_EQ(ps(po::safe_time), k.out == hurt ? 100 : k.safe) << k.name;
                EXPECT_EQ(guest_rw(record_at(0) + game::pr::power), k.out == hurt ? k.power - 1 : k.power);
                EXPECT_EQ(guest_rw(record_at(0) + game::pr::palette_request), k.out == hurt ? 1u : 0u);
                EXPECT_EQ(pw(po::state_row), k.out == dies ? 6u : k.row) << k.name;
                if (k.out == dies) {
                    // The row being left is saved before row 6 is entered, so a death while
                    // jumping keeps 3 here.
                    EXPECT_EQ(pw(po::saved_row), k.row);
                    EXPECT_EQ(pw(po::died), 1u);
                    EXPECT_EQ(pw(po::step), 0u);
                }
            });
    }
}

// Two hazards in one field: with power the first hit protects against the second; without,
// both enter the dying row and the second keeps 6 as the row left.
TEST(CollisionHazards, TwoHazardsInOneField) {
    for (uint32_t power : {1u, 0u}) {
        gametest::both_ways(
            [&] {
                prepare_coll();
                object(0, 10, FLOOR, HIT);
                object(1, 12, FLOOR, HIT);
                // With power 1 the first hit takes it to 0 and starts the protection; without that
                // protection the second hazard would find no power and kill. With power 0 the
                // first hazard saves row 0 and enters row 6, then the second saves 6 over it.
                guest_ww(record_at(0) + game::pr::power, power);
            },
            [&](std::vector<uint64_t>&) {
                collide();
                if (power) {
                    EXPECT_EQ(sounds(), std::vector<uint32_t>{10});
                    EXPECT_EQ(ps(po::safe_time), 100);
                    EXPECT_EQ(guest_rw(record_at(0) + game::pr::power), 0u);
                    EXPECT_EQ(pw(po::state_row), 0u);
                } else {
                    EXPECT_TRUE(sounds().empty());
                    EXPECT_EQ(pw(po::state_row), 6u);
                    EXPECT_EQ(pw(po::saved_row), 6u);
                }
            });
    }
}

// The star of a defeat: placed from the record's boxes and the player's bottom, the index
// moving on only when the record at it was free.
TEST(CollisionHazards, TheStarAndItsIndex) {
    // An index of 4 goes back to 0 after use. When the star at the index is busy, as in the third
    // case, the index stays, no position is written and the defeat sound is still heard.
    struct star_case {
        bool two;
        uint32_t index, status, index_after;
        int16_t x, y;
    } cases[] = {
        // cx = (101 + 131) / 2 = 116 -> 110; y = (142 + 95) / 2 + 6 = 124
        {false, 0, 1, 1, 110, 124},
        {false, 4, 1, 0, 110, 124},
        {false, 2, 3, 2, 0, 0},
        // cx = (101 + 131 + 90 + 121) / 4 = 110 -> 104
        {true, 3, 1, 4, 104, 124},
    };
    for (const star_case& k : cases) {
        gametest::both_ways(
            [&] {
                prepare_coll();
                // Box 2 lies at 300 to 320, far below the player, so contact is made through box
                // 1. Its left and right edges still enter the average, 443 / 4 = 110, but its top
                // plays no part in y.
                box b1 = {101, 131, 95, 150}, b2 = {90, 121, 300, 320};
                object(0, 10, FLOOR, b1, k.two ? &b2 : nullptr);
                // With sparkle on, contact defeats the hazard without regard to stomping or
                // height, which is the shortest way to a star.
                set_pw(po::sparkle_on, 1);
                set_cw(gc::next_star, k.index);
                guest_ww(STAR0 + 76 * k.index + game::obj::status, k.status);
            },
            [&](std::vector<uint64_t>&) {
                collide();
                uint32_t s = STAR0 + 76 * k.index;
                EXPECT_EQ(cw(gc::next_star), k.index_after);
                EXPECT_EQ(guest_rw(s + game::obj::status), 3u);
                if (k.status == 1) {
                    EXPECT_EQ(int16_t(guest_rw(s + game::obj::x)), k.x);
                    EXPECT_EQ(int16_t(guest_rw(s + game::obj::y)), k.y);
                } else {
                    // The busy star's position has to remain at its starting 0, which shows that
                    // it was not moved to the new defeat.
                    EXPECT_EQ(guest_rw(s + game::obj::x), 0u);
                }
                EXPECT_EQ(sounds(), std::vector<uint32_t>{5});
            });
    }
}

// The pickup reactions, the same in all three passes: (kind, variant, countdowns running
// before, lives) -> sounds, countdown set, lives, request, and the player's other changes.
struct pickup_case {
    const char* name;
    int16_t kind;
    // The variant matters for the bonus kinds: 2 can combine and starts countdown 0, while a plain
    // bonus of variant 1 just makes its sound.
    uint32_t variant;
    std::vector<uint32_t> running;  // countdowns above 0 when the record is met
    uint32_t lives_before;
    std::vector<uint32_t> sounds;
    int started;  // the countdown set to 12, or -1
    // lives is the final number, while coins is the gain over the starting 20. Lives stop rising
    // at 99, so 98 with three awards ends at 99, yet a count already at 120 is not pulled down.
    // The request is made even when no life could be added.
    uint32_t lives, request, coins, sparkle_time, power;
};
const pickup_case PICKUPS[] = {
    {"bonus, plain", 1, 1, {}, 3, {6}, -1, 3, 0, 0, 0, 0},
    {"bonus", 1, 2, {}, 3, {}, 0, 3, 0, 0, 0, 0},
    {"bonus after bonus", 1, 2, {0}, 3, {6}, 0, 3, 0, 10, 0, 0},
    {"bonus after sparkle", 1, 2, {4}, 3, {6}, 0, 3, 0, 0, 7200, 0},
    {"bonus after power and life", 1, 2, {1, 2, 3}, 3, {}, 0, 6, 12, 0, 0, 0},
    {"bonus at 98 lives", 1, 2, {1, 2, 3}, 98, {}, 0, 99, 12, 0, 0, 0},
    {"bonus after power 1", 1, 2, {1}, 3, {}, 0, 4, 10, 0, 0, 0},
    {"bonus by the seventh kind", 7, 2, {2}, 3, {}, 0, 4, 11, 0, 0, 0},
    {"sparkle", 2, 0, {}, 3, {11}, 4, 3, 0, 0, 1000, 0},
    {"sparkle after bonus", 2, 0, {0}, 3, {11}, 4, 3, 0, 0, 7200, 0},
    {"power 1", 3, 0, {}, 3, {11}, 1, 3, 0, 0, 0, 1},
    {"power 1 after bonus", 3, 0, {0}, 3, {}, 1, 4, 10, 0, 0, 1},
    {"power 2", 4, 0, {}, 3, {11}, 2, 3, 0, 0, 0, 2},
    {"power 2 after bonus", 4, 0, {0}, 99, {}, 2, 99, 11, 0, 0, 2},
    {"life", 5, 0, {}, 3, {8}, 3, 4, 0, 0, 0, 0},
    {"life after bonus", 5, 0, {0}, 3, {8}, 3, 4, 12, 0, 0, 0},
    {"life at 99", 5, 0, {}, 99, {8}, 3, 99, 0, 0, 0, 0},
    {"life above 99", 5, 0, {}, 120, {8}, 3, 120, 0, 0, 0, 0},
    {"default by the table", 6, 0, {0}, 3, {5}, -1, 3, 0, 0, 0, 0},
    {"kind 0", 0, 0, {}, 3, {5}, -1, 3, 0, 0, 0, 0},
    {"kind 8", 8, 0, {}, 3, {5}, -1, 3, 0, 0, 0, 0},
    {"kind 9", 9, 2, {0}, 3, {5}, -1, 3, 0, 0, 0, 0},
    {"kind -1", -1, 0, {}, 3, {5}, -1, 3, 0, 0, 0, 0},
};

TEST(CollisionPickups, ReactionsOfEveryPass) {
    enum pass { walk, same_floor, floor_above };
    // The three passes share one table because the same reactions are expected from each. Row 0
    // gives the walking pass; row 3 gives the other two, told apart by the record's floor.
    for (pass p : {walk, same_floor, floor_above})
        for (const pickup_case& k : PICKUPS) {
            gametest::both_ways(
                [&] {
                    prepare_coll(p == walk ? 0 : 3, 2);
                    object(0, k.kind, p == floor_above ? FLOOR - 1 : FLOOR, HIT);
                    guest_ww(rec_at(0) + eg::variant, k.variant);
                    // A start of 2 leaves the countdown above 0 when the record is met, even
                    // though it falls in the same call.
                    for (uint32_t d : k.running) set_pw(po::contact_delay + 2 * d, 2);
                    guest_ww(record_at(0) + game::pr::lives, k.lives_before);
                    guest_ww(record_at(0) + game::pr::coins, 20);
                    set_pw(po::sparkle_time, 0);
                    // Starts at 1 so that the sparkle pickup's reset to 0 can be seen; the other
                    // kinds have to leave it alone.
                    set_pw(po::sparkle_at_old, 1);
                },
                [&](std::vector<uint64_t>&) {
                    collide();
                    std::string n = std::string(k.name) + " in pass " + std::to_string(int(p));
                    EXPECT_EQ(sounds(), k.sounds) << n;
                    for (uint32_t d = 0; d < 5; d++) {
                        bool ran = std::find(k.running.begin(), k.running.end(), d) != k.running.end();
                        // A countdown just started reads 12 after the call, one that was running
                        // has gone from 2 to 1, and the idle ones from 0 to -1. A restart wins
                        // over the fall, as with a bonus after a bonus.
                        int16_t want = int(d) == k.started ? 12 : ran ? 1 : -1;
                        EXPECT_EQ(delay(d), want) << n << " countdown " << d;
                    }
                    EXPECT_EQ(lives(), k.lives) << n;
                    EXPECT_EQ(cw(gc::eegg_reward), k.request) << n;
                    EXPECT_EQ(guest_rw(record_at(0) + game::pr::coins), 20 + k.coins) << n;
                    EXPECT_EQ(pw(po::sparkle_time), k.sparkle_time) << n;
                    bool sparkle = k.kind == 2;
                    EXPECT_EQ(pw(po::sparkle_on), sparkle ? 1u : 0u) << n;
                    EXPECT_EQ(pw(po::sparkle_at_old), sparkle ? 0u : 1u) << n;
                    EXPECT_EQ(calls(plib::sparkle_color_cycle).size(), sparkle ? 1u : 0u) << n;
                    if (sparkle) {
                        EXPECT_EQ(calls(plib::sparkle_color_cycle)[0].d0, C);
                        EXPECT_EQ(calls(plib::sparkle_color_cycle)[0].d1, 0u);
                    }
                    // The blink goes with the sparkle and the two powers. The palette request
                    // below is narrower and belongs to the powers alone.
                    bool blinks = k.kind == 2 || k.kind == 3 || k.kind == 4;
                    EXPECT_EQ(pw(po::blink_time), blinks ? 36u : 0u) << n;
                    EXPECT_EQ(guest_rw(record_at(0) + game::pr::power), k.power) << n;
                    EXPECT_EQ(guest_rw(record_at(0) + game::pr::palette_request), k.power ? 1u : 0u) << n;
                    EXPECT_EQ(handler_calls(0), 1u) << n;
                    // Pickups report pass 3 to the handler in all three passes, including the
                    // kinds outside the table such as -1 and 9.
                    EXPECT_EQ(handler_pass(0), 3u) << n;
                    EXPECT_EQ(pw(po::state_column), 2u);
                });
        }
}

// A countdown runs for the call that sets it and the next eleven: two bonus contacts combine
// up to 11 fields apart, in either order with a sparkle pickup too.
TEST(CollisionPickups, CombinationsUpToElevenFieldsApart) {
    // gap is the number of calls between the contacts. The countdown reads 12 after the first one
    // and falls before records are met, so it is 1 at gap 11, which combines, and 0 at gap 12,
    // which does not. A gap of 0 puts both contacts in one call, with record 0 handled first.
    struct combo_case {
        int16_t first, second;
        uint32_t gap;
        uint32_t coins, sparkle;
    } cases[] = {
        {1, 1, 11, 10, 0},  {1, 1, 12, 0, 0},    {1, 1, 0, 10, 0},    {2, 1, 11, 0, 7200},
        {1, 2, 11, 0, 7200}, {1, 2, 12, 0, 1000}, {2, 1, 12, 0, 1000},
    };
    for (const combo_case& k : cases) {
        gametest::both_ways(
            [&] {
                prepare_coll();
                object(0, k.first, FLOOR, HIT);
                // For a later contact the second record starts out of reach but active, so the
                // calls in between test it and find nothing.
                object(1, k.second, FLOOR, k.gap == 0 ? HIT : MISS);
                guest_ww(rec_at(0) + eg::variant, 2);
                guest_ww(rec_at(1) + eg::variant, 2);
            },
            [&](std::vector<uint64_t>&) {
                collide();
                if (k.gap) {
                    // The first record is switched off after its contact; otherwise it would react
                    // again in the next call and restart its countdown.
                    guest_ww(rec_at(0) + eg::status, 0);
                    // This runs gap - 1 calls without contact, so the call after the box is moved
                    // is number gap. For gap 11 that is ten calls here and then the contact.
                    for (uint32_t f = 1; f < k.gap; f++) collide();
                    const int16_t v[4] = {HIT.l, HIT.r, HIT.t, HIT.b};
                    for (uint32_t i = 0; i < 4; i++) guest_ww(rec_at(1) + eg::box1 + 2 * i, uint16_t(v[i]));
                    collide();
                }
                EXPECT_EQ(guest_rw(record_at(0) + game::pr::coins), k.coins) << k.first << k.second << k.gap;
                // A sparkle picked up on its own leaves 1000 and a combined one 7200. Both survive
                // the calls in between, since the collision routine does not count this time down.
                if (k.sparkle) {
                    EXPECT_EQ(pw(po::sparkle_time), k.sparkle) << k.first << k.second << k.gap;
                }
            });
    }
}

}  // namespace
