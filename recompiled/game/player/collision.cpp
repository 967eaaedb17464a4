// zorbo_coll_det: the player against the stage's eegg objects, once per field. Pickups give
// their reaction and a contact call; hazards are defeated (sparkle, from above, landing on
// them) or hurt the player. A walk pass on the player's floor, a jump pass on its floor and
// the floor above; each pass has its own copy of the pickup switch and its reactions.
#include "recompiled/game/player/player.h"

namespace game {

using namespace player;

namespace {

constexpr uint16_t COLL_SAVES = 0x1dfc;  // D2-D7/A0/A2-A4
constexpr uint32_t WALK_TABLE = 0x10e608, SAME_TABLE = 0x10ea80, ABOVE_TABLE = 0x10efc4;
constexpr uint32_t PICKUP_KINDS = 7, CONTACT_COUNTS = 5, COUNT_START = 12;
constexpr uint32_t STAR_SIZE = 76, STARS = 5;

// The registers of a pass: A4 = the record, D3 = its index, D4 = the record count with the
// pass (0 walking, 1 jumping) in its high word, D5/D6 = the box's left and right, D7 = its
// top, D2 = its bottom.
inline uint32_t rec(uint32_t o) { return guest_rw(cpu.a[4] + o); }
inline int16_t recs(uint32_t o) { return int16_t(guest_rw(cpu.a[4] + o)); }
inline int16_t box_l() { return int16_t(cpu.d[5]); }
inline int16_t box_r() { return int16_t(cpu.d[6]); }
inline int16_t box_t() { return int16_t(cpu.d[7]); }
inline int16_t box_b() { return int16_t(cpu.d[2]); }

// Strict overlap of the player's box with the record's box at o (left, right, top, bottom).
inline bool overlaps(uint32_t o) {
    return box_l() < recs(o + 2) && box_r() > recs(o) && box_t() < recs(o + 6) && box_b() > recs(o + 4);
}
inline bool box_hit() { return overlaps(eegg::box1) || (rec(eegg::has_box2) != 0 && overlaps(eegg::box2)); }
// The player is above the object: T + 16 no lower than the object's top.
inline bool above() {
    int32_t top = recs(eegg::box1 + 4);
    if (rec(eegg::has_box2) != 0) top = (top + recs(eegg::box2 + 4)) >> 1;
    return int32_t(box_t()) + 16 <= top;
}
inline bool testable() { return rec(eegg::status) == 3 && rec(eegg::requested_pass) == 0; }

// The pickup countdowns.
inline uint32_t contact(uint32_t k) { return cpu.a[2] + po::contact_delay + 2 * k; }
inline bool runs(uint32_t k) { return int16_t(guest_rw(contact(k))) > 0; }
inline void restart_count(uint32_t k) { guest_ww(contact(k), COUNT_START); }
inline void one_life() {
    uint32_t lives = record() + pr::lives;
    if (int16_t(guest_rw(lives)) < 99) guest_ww(lives, guest_rw(lives) + 1);
}
enum { BONUS = 0, POWER_1 = 1, POWER_2 = 2, LIFE = 3, SPARKLE = 4 };

// The bonus contact of variant 2, in its three steps around its two sounds.
inline bool bonus_coins() {
    if (!runs(BONUS)) return false;
    uint32_t coins = record() + pr::coins;
    guest_ww(coins, guest_rw(coins) + 10);
    return true;
}
inline bool bonus_sparkle() {
    if (!runs(SPARKLE)) return false;
    set_pw(po::sparkle_time, 7200);
    return true;
}
inline void bonus_rest() {
    const uint32_t reward[3][2] = {{POWER_1, 10}, {POWER_2, 11}, {LIFE, 12}};
    for (const auto& r : reward)
        if (runs(r[0])) {
            set_cw(gc::eegg_reward, r[1]);
            one_life();
        }
    restart_count(BONUS);
}
inline void sparkle_pickup() {
    set_pw(po::sparkle_time, runs(BONUS) ? 7200 : 1000);
    restart_count(SPARKLE);
    set_pw(po::blink_time, 36);
    set_pw(po::sparkle_on, 1);
    set_pw(po::sparkle_at_old, 0);
}
// A power pickup during a bonus contact: the easter-egg request and a life instead of a sound.
inline bool power_with_bonus(uint32_t request) {
    if (!runs(BONUS)) return false;
    set_cw(gc::eegg_reward, request);
    one_life();
    return true;
}
inline void power_pickup(uint32_t count, uint32_t power) {
    restart_count(count);
    set_pw(po::blink_time, 36);
    guest_ww(record() + pr::power, power);
    guest_ww(record() + pr::palette_request, 1);
}
inline void extra_life() {
    one_life();
    if (runs(BONUS)) set_cw(gc::eegg_reward, 12);
    restart_count(LIFE);
}

// The contact call: the record's pass word kept on the stack, mode m in its place, the
// handler called with D0 = the record, D1 = the game_context.
inline uint32_t begin_contact(uint32_t mode) {
    cpu.a[7] -= 2;
    guest_ww(cpu.a[7], rec(eegg::pass));
    guest_ww(cpu.a[4] + eegg::pass, mode);
    cpu.d[0] = cpu.a[4];
    cpu.d[1] = cpu.a[3];
    return guest_rl(cpu.a[4] + eegg::handler);
}
inline void end_contact() {
    guest_ww(cpu.a[4] + eegg::pass, guest_rw(cpu.a[7]));
    cpu.a[7] += 2;
}

// The star released by a defeat, when the record at the index is free.
inline void start_star() {
    uint32_t k = guest_rw(cpu.a[3] + gc::next_star);
    uint32_t s = cpu.a[3] + gc::stars + STAR_SIZE * k;
    if (guest_rw(s + obj::status) != 1) return;
    guest_ww(s + obj::status, 3);
    int32_t cx = int32_t(recs(eegg::box1)) + recs(eegg::box1 + 2);
    if (rec(eegg::has_box2) != 0) cx = (cx + recs(eegg::box2) + recs(eegg::box2 + 2)) >> 2;
    else cx >>= 1;
    guest_ww(s + obj::x, uint16_t((cx & ~1) - 6));
    guest_ww(s + obj::y, uint16_t(((int32_t(box_b()) + recs(eegg::box1 + 4)) >> 1) + 6));
    uint16_t next = uint16_t(guest_rw(cpu.a[3] + gc::next_star) + 1);
    set_cw(gc::next_star, int16_t(next) >= int16_t(STARS) ? 0 : next);
}

}  // namespace

// One pass's copy of the pickup reactions, at the offsets from its first reaction.
#define PICKUP_LABELS(X, p, base)                                                                  \
    X(p##_a, base) X(p##_a_plain, base + 0x12) X(p##_a_combo, base + 0x16) X(p##_a_coins, base + 0x3a) \
    X(p##_a_sparkle, base + 0x60) X(p##_b, base + 0xd6) X(p##_b_sounded, base + 0xe4)             \
    X(p##_b_colored, base + 0x112) X(p##_c, base + 0x118) X(p##_c_sounded, base + 0x15a)         \
    X(p##_d, base + 0x170) X(p##_d_sounded, base + 0x1b2) X(p##_e, base + 0x1d8)                 \
    X(p##_e_sounded, base + 0x1e6) X(p##_dflt, base + 0x218) X(p##_dflt_sounded, base + 0x222)    \
    X(p##_switch, base + 0x226) X(p##_contact, base + 0x24a) X(p##_contact_ret, base + 0x262)

#define PICKUP_COPY(p, table, next)                                                                \
    BZ_LABEL(p##_a, 4); /* the bonus contact: without variant 2 only its sound */                 \
    if (rec(eegg::variant) == 2) goto p##_a_combo;                                                   \
    queue_sound(6);                                                                                \
    BZ_CALL_PC(plib::ds_dispatch, p##_a_plain);                                                    \
    BZ_LABEL(p##_a_plain, 1);                                                                      \
    goto p##_contact;                                                                              \
    BZ_LABEL(p##_a_combo, 6); /* combined with the pickups still counting down */                  \
    if (!bonus_coins()) goto p##_a_coins;                                                          \
    queue_sound(6);                                                                                \
    BZ_CALL_PC(plib::ds_dispatch, p##_a_coins);                                                    \
    BZ_LABEL(p##_a_coins, 5);                                                                      \
    if (!bonus_sparkle()) goto p##_a_sparkle;                                                      \
    queue_sound(6);                                                                                \
    BZ_CALL_PC(plib::ds_dispatch, p##_a_sparkle);                                                  \
    BZ_LABEL(p##_a_sparkle, 16);                                                                   \
    bonus_rest();                                                                                  \
    goto p##_contact;                                                                              \
    BZ_LABEL(p##_b, 3); /* the sparkle pickup */                                                   \
    queue_sound(11);                                                                               \
    BZ_CALL_PC(plib::ds_dispatch, p##_b_sounded);                                                  \
    BZ_LABEL(p##_b_sounded, 10);                                                                   \
    sparkle_pickup();                                                                              \
    cpu.d[0] = cpu.a[3];                                                                           \
    cpu.d[1] = alu_logic<32>(0);                                                                   \
    BZ_CALL_PC(plib::sparkle_color_cycle, p##_b_colored);                                          \
    BZ_LABEL(p##_b_colored, 1);                                                                    \
    goto p##_contact;                                                                              \
    BZ_LABEL(p##_c, 6); /* power 1 */                                                              \
    if (power_with_bonus(10)) goto p##_c_sounded;                                                  \
    queue_sound(11);                                                                               \
    BZ_CALL_PC(plib::ds_dispatch, p##_c_sounded);                                                  \
    BZ_LABEL(p##_c_sounded, 6);                                                                    \
    power_pickup(POWER_1, 1);                                                                      \
    goto p##_contact;                                                                              \
    BZ_LABEL(p##_d, 6); /* power 2 */                                                              \
    if (power_with_bonus(11)) goto p##_d_sounded;                                                  \
    queue_sound(11);                                                                               \
    BZ_CALL_PC(plib::ds_dispatch, p##_d_sounded);                                                  \
    BZ_LABEL(p##_d_sounded, 6);                                                                    \
    power_pickup(POWER_2, 2);                                                                      \
    goto p##_contact;                                                                              \
    BZ_LABEL(p##_e, 3); /* the extra life */                                                       \
    queue_sound(8);                                                                                \
    BZ_CALL_PC(plib::ds_dispatch, p##_e_sounded);                                                  \
    BZ_LABEL(p##_e_sounded, 8);                                                                    \
    extra_life();                                                                                  \
    goto p##_contact;                                                                              \
    BZ_LABEL(p##_dflt, 3); /* any other kind */                                                    \
    queue_sound(5);                                                                                \
    BZ_CALL_PC(plib::ds_dispatch, p##_dflt_sounded);                                               \
    BZ_LABEL(p##_dflt_sounded, 1);                                                                 \
    goto p##_contact;                                                                              \
    BZ_LABEL(p##_switch, 6); /* kind - 1 through the table */                                      \
    set_word(cpu.d[0], alu_sub<16>(rec(eegg::kind), 1));                                             \
    alu_cmp<16>(cpu.d[0], PICKUP_KINDS - 1);                                                       \
    if (cc_hi()) BZ_LOOP(p##_dflt);                                                                \
    BZ_JUMP(bz::switch_target(table, cpu.d[0] & 0xffff));                                          \
    BZ_LABEL(p##_contact, 6); /* the handler with pass number 3 */                                 \
    cpu.a[0] = begin_contact(3);                                                                   \
    BZ_CALL_INDIRECT(cpu.a[0], p##_contact_ret);                                                   \
    BZ_LABEL(p##_contact_ret, 2);                                                                  \
    end_contact();                                                                                 \
    goto next

// zorbo_coll_det: D0 = player_object, D1 = game_context.
#define ZORBO_COLL_DET_LABELS(X)                                                                   \
    X(start, 0x10e2dc) X(walk_body, 0x10e330) PICKUP_LABELS(X, walk, 0x10e3cc)                    \
    X(walk_hazard, 0x10e640) X(walk_next, 0x10e680) X(walk_test, 0x10e688) X(jump_init, 0x10e6a0) X(jump_body, 0x10e6b0)  \
    PICKUP_LABELS(X, same, 0x10e844) X(same_hazard, 0x10eac0) PICKUP_LABELS(X, above, 0x10ed88)    \
    X(from_below, 0x10eff0) X(jump_next, 0x10f004) X(jump_test, 0x10f00c) X(defeat, 0x10f020) X(defeat_ret, 0x10f03a)     \
    X(reward, 0x10f046) X(reward_sounded, 0x10f054) X(hurt, 0x10f0a0) X(hurt_sounded, 0x10f0c8)    \
    X(landing, 0x10f0d0) X(landing_ret, 0x10f0f0) X(back, 0x10f100) X(done, 0x10f140)
BZ_ROUTINE(zorbo_coll_det, "zorbo_coll_det", ZORBO_COLL_DET_LABELS) {
    BZ_ENTRY(ZORBO_COLL_DET_LABELS);
    BZ_LABEL(start, 28);          // movem ; busy ; the records ; the box ; the countdowns ; by the row
    bz::movem_push(COLL_SAVES);
    cpu.a[2] = cpu.d[0];
    cpu.a[3] = cpu.d[1];
    set_cw(gc::collision_busy, 1);
    cpu.a[4] = cl(gc::eegg_block) + eegg_block::records;
    cpu.d[4] = guest_rw(cl(gc::eegg_block) + eegg_block::count);
    cpu.d[5] = sext16(uint16_t(ps(po::x) + 7));
    cpu.d[6] = sext16(uint16_t(ps(po::x) + 25));
    cpu.d[2] = sext16(uint16_t(ps(po::y) + 28));
    cpu.d[7] = sext16(uint16_t(ps(po::y) + 5));
    for (uint32_t k = 0; k < CONTACT_COUNTS; k++) count_down(contact(k));
    cpu.d[3] = alu_logic<32>(0);
    if (pw(po::state_row) == 3) goto jump_init;
    if (pw(po::state_row) != 0) goto done;
    if (pw(po::state_column) == 12 || pw(po::state_column) == 13)
        cpu.d[7] = sext16(uint16_t(box_t() + 9));
    goto walk_test;

    BZ_LABEL(walk_body, 10);      // active, nothing requested, on the player's floor, hit
    if (!testable() || rec(eegg::floor) != pw(po::floor) || !box_hit()) goto walk_next;
    if (recs(eegg::kind) < 10) goto walk_switch;
    goto walk_hazard;
    PICKUP_COPY(walk, WALK_TABLE, walk_next);
    BZ_LABEL(walk_hazard, 8);     // sparkle or from above: defeat ; else hurt
    if (pw(po::sparkle_on) == 1) goto defeat;
    if (rec(eegg::stompable) == 0 || !above()) goto hurt;
    goto defeat;
    BZ_LABEL(walk_next, 2);       // the next record
    cpu.a[4] += eegg::size;
    set_word(cpu.d[3], cpu.d[3] + 1);
    BZ_LABEL(walk_test, 2);       // cmp.w d4,d3 ; blt walk_body
    alu_cmp<16>(cpu.d[3], cpu.d[4]);
    if (cc_lt()) BZ_LOOP(walk_body);
    goto done;

    BZ_LABEL(jump_init, 3);       // the jump pass
    cpu.d[4] |= 0x10000;
    goto jump_test;
    BZ_LABEL(jump_body, 14);      // active and nothing requested: the player's floor or the one above
    if (!testable()) goto jump_next;
    if (rec(eegg::floor) == pw(po::floor)) {
        if (!box_hit()) goto jump_next;
        if (recs(eegg::kind) < 10) goto same_switch;
        goto same_hazard;
    }
    if (int32_t(recs(eegg::floor)) + 1 != int32_t(ps(po::floor)) || !box_hit()) goto jump_next;
    if (recs(eegg::kind) < 10) goto above_switch;
    goto from_below;
    PICKUP_COPY(same, SAME_TABLE, jump_next);
    BZ_LABEL(same_hazard, 12);    // landing on it while descending, or by sparkle or from above ; else hurt
    if (ps(po::state_column) > 3 && above()) goto landing;
    if (pw(po::sparkle_on) == 1) goto landing;
    if (rec(eegg::stompable) == 0 || !above()) goto hurt;
    goto landing;
    PICKUP_COPY(above, ABOVE_TABLE, jump_next);
    BZ_LABEL(from_below, 3);      // from below only the sparkle defeats
    if (pw(po::sparkle_on) == 1) goto defeat;
    goto hurt;
    BZ_LABEL(jump_next, 2);       // the next record
    cpu.a[4] += eegg::size;
    set_word(cpu.d[3], cpu.d[3] + 1);
    BZ_LABEL(jump_test, 2);       // cmp.w d4,d3 ; blt jump_body
    alu_cmp<16>(cpu.d[3], cpu.d[4]);
    if (cc_lt()) BZ_LOOP(jump_body);
    goto done;

    BZ_LABEL(defeat, 6);          // the contact call with 4
    cpu.a[0] = begin_contact(4);
    BZ_CALL_INDIRECT(cpu.a[0], defeat_ret);
    BZ_LABEL(defeat_ret, 3);      // the pass word back ; a non-zero result ends the reaction
    end_contact();
    alu_tst<16>(cpu.d[0]);
    if (!cc_eq()) goto back;
    BZ_LABEL(reward, 3);          // hit_mark ; sound 5
    set_pw(po::hit_mark, 1);
    queue_sound(5);
    BZ_CALL_PC(plib::ds_dispatch, reward_sounded);
    BZ_LABEL(reward_sounded, 24); // the star
    start_star();
    goto back;
    BZ_LABEL(hurt, 10);           // protected: nothing ; no power: dying ; else a step of power
    if (ps(po::safe_time) > 0) goto back;
    if (guest_rw(record() + pr::power) == 0) {
        enter_dying();
        goto back;
    }
    set_pw(po::safe_time, 100);
    guest_ww(record() + pr::power, guest_rw(record() + pr::power) - 1);
    guest_ww(record() + pr::palette_request, 1);
    queue_sound(10);
    BZ_CALL_PC(plib::ds_dispatch, hurt_sounded);
    BZ_LABEL(hurt_sounded, 1);    // bra back
    goto back;
    BZ_LABEL(landing, 8);         // sparkle: defeat ; else the bounce and the contact call with 3
    if (pw(po::sparkle_on) == 1) goto defeat;
    if (ps(po::state_column) > 3) set_pw(po::state_column, 8);
    cpu.a[0] = begin_contact(3);
    BZ_CALL_INDIRECT(cpu.a[0], landing_ret);
    BZ_LABEL(landing_ret, 3);     // result 0: defeated ; else hurt
    end_contact();
    alu_tst<16>(cpu.d[0]);
    if (cc_eq()) goto reward;
    goto hurt;
    BZ_LABEL(back, 2);            // on with the pass that found the record
    if (cpu.d[4] >> 16) BZ_LOOP(jump_next);
    BZ_LOOP(walk_next);
    BZ_LABEL(done, 3);            // clr busy ; movem ; rts
    set_cw(gc::collision_busy, 0);
    bz::movem_pop(COLL_SAVES);
    BZ_RTS();
}

}  // namespace game
