// The hidden-object detectors' shared pieces: the descriptor's fields, the count of a find
// and the reward rule.
// The reward rule: the detector's kind K decides what goes
// into eegg_reward. K = 3 at power state 2 becomes 2 for good; K = 7 gives 7, 3 or 2 by
// the power state (0, 1, 2) and nothing for others; any other K is posted as it is.
// a2 = game_context; `kind_at` is the guest address of the detector's kind word.
#pragma once
#include "recompiled/game/rooms/rooms.h"

namespace game::rooms {
inline uint32_t st(uint32_t o) { return bz::static_addr(o); }
inline void dec_static(uint32_t o) { guest_ww(st(o), alu_sub<16>(guest_rw(st(o)), 1)); }
// d0 := the field (shift, mask) of the descriptor in d2.
inline void descriptor_field(uint32_t shift, uint32_t mask) {
    set_word(cpu.d[0], alu_logic<16>(cpu.d[2]));
    set_word(cpu.d[0], op_lsr_w(cpu.d[0], shift));
    set_word(cpu.d[0], alu_logic<16>(cpu.d[0] & mask));
}
// eori.w #1 of a find's half-step toggle.
inline void half_step(uint32_t toggle) { guest_ww(st(toggle), alu_logic<16>(guest_rw(st(toggle)) ^ 1)); }
// a1 := the current player's record.
inline void current_player_record() {
    set_word(cpu.d[1], alu_logic<16>(guest_rw(cpu.a[2] + gc::current_player)));
    cpu.d[1] = alu_muls(cpu.d[1], gc::player_record_size);
    cpu.a[1] = cpu.a[2] + gc::player_records + cpu.d[1];
}
}  // namespace game::rooms

// Counting a find (kind at `kind_at`, count and toggle statics): kind 4 takes two finds a
// count. On at p_rule while the count lasts, else into the block that follows. Labels named
// after `p`.
#define BZ_FIND_COUNT(p, kind_at, count, toggle)                                         \
    BZ_LABEL(p##_kind, 2); /* cmpi.w #4,K ; beq.s half */                               \
    alu_cmp<16>(guest_rw(kind_at), 4);                                                  \
    if (cc_eq()) goto p##_half;                                                         \
    BZ_LABEL(p##_step, 2); /* subq.w #1,count ; bra.s left */                           \
    rooms::dec_static(count);                                                           \
    goto p##_left;                                                                      \
    BZ_LABEL(p##_half, 2); /* eori.w #1,toggle ; beq.s left */                          \
    rooms::half_step(toggle);                                                           \
    if (cc_eq()) goto p##_left;                                                         \
    BZ_LABEL(p##_half_step, 1); /* subq.w #1,count */                                   \
    rooms::dec_static(count);                                                           \
    BZ_LABEL(p##_left, 2); /* tst.w count ; bgt.s rule */                               \
    alu_tst<16>(guest_rw(rooms::st(count)));                                            \
    if (cc_gt()) goto p##_rule

// The labels of one rule, named after `p`, from pc `at` on.
#define BZ_REWARD_RULE_LABELS(X, p, at)                                                               \
    X(p##_rule, (at)) X(p##_r3, (at) + 0x0a) X(p##_r3_to_2, (at) + 0x1c) X(p##_r7, (at) + 0x24)       \
    X(p##_r7_power, (at) + 0x2a) X(p##_r7_0, (at) + 0x42) X(p##_r7_is_0, (at) + 0x46)                 \
    X(p##_r7_1, (at) + 0x4a) X(p##_r7_is_1, (at) + 0x50) X(p##_r7_2, (at) + 0x54)                     \
    X(p##_r7_is_2, (at) + 0x5a) X(p##_post, (at) + 0x5c)
#define BZ_REWARD_RULE_BYTES 0x62

// The rule, then on at `end` (also where nothing is posted).
#define BZ_REWARD_RULE(p, kind_at, end)                                                               \
    BZ_LABEL(p##_rule, 3); /* move.w K,d0 ; cmpi.w #3,d0 ; bne.s r7 */                               \
    set_word(cpu.d[0], alu_logic<16>(guest_rw(kind_at)));                                            \
    alu_cmp<16>(cpu.d[0], 3);                                                                        \
    if (cc_ne()) goto p##_r7;                                                                        \
    BZ_LABEL(p##_r3, 5); /* a1 = the player record ; cmpi.w #2,10(a1) ; bne.s post */                \
    rooms::current_player_record();                                                                  \
    alu_cmp<16>(guest_rw(cpu.a[1] + pr::power), 2);                                                  \
    if (cc_ne()) goto p##_post;                                                                      \
    BZ_LABEL(p##_r3_to_2, 3); /* moveq #2,d0 ; move.w d0,K ; bra.s post */                           \
    cpu.d[0] = alu_logic<32>(2);                                                                     \
    guest_ww(kind_at, alu_logic<16>(cpu.d[0]));                                                      \
    goto p##_post;                                                                                   \
    BZ_LABEL(p##_r7, 2); /* cmpi.w #7,d0 ; bne.s post */                                             \
    alu_cmp<16>(cpu.d[0], 7);                                                                        \
    if (cc_ne()) goto p##_post;                                                                      \
    BZ_LABEL(p##_r7_power, 6); /* a1 = the player record ; move.w 10(a1),d1 ; cmpi.w #255,d1 ; bhi end */ \
    rooms::current_player_record();                                                                  \
    set_word(cpu.d[1], alu_logic<16>(guest_rw(cpu.a[1] + pr::power)));                               \
    alu_cmp<16>(cpu.d[1], 255);                                                                      \
    if (cc_hi()) goto end;                                                                           \
    BZ_LABEL(p##_r7_0, 2); /* tst.b d1 ; bne.s r7_1 */                                               \
    alu_tst<8>(cpu.d[1]);                                                                            \
    if (cc_ne()) goto p##_r7_1;                                                                      \
    BZ_LABEL(p##_r7_is_0, 2); /* moveq #7,d0 ; bra.s post */                                         \
    cpu.d[0] = alu_logic<32>(7);                                                                     \
    goto p##_post;                                                                                   \
    BZ_LABEL(p##_r7_1, 2); /* cmpi.b #1,d1 ; bne.s r7_2 */                                           \
    alu_cmp<8>(cpu.d[1], 1);                                                                         \
    if (cc_ne()) goto p##_r7_2;                                                                      \
    BZ_LABEL(p##_r7_is_1, 2); /* moveq #3,d0 ; bra.s post */                                         \
    cpu.d[0] = alu_logic<32>(3);                                                                     \
    goto p##_post;                                                                                   \
    BZ_LABEL(p##_r7_2, 2); /* cmpi.b #2,d1 ; bne.s end */                                            \
    alu_cmp<8>(cpu.d[1], 2);                                                                         \
    if (cc_ne()) goto end;                                                                           \
    BZ_LABEL(p##_r7_is_2, 1); /* moveq #2,d0 */                                                      \
    cpu.d[0] = alu_logic<32>(2);                                                                     \
    BZ_LABEL(p##_post, 2); /* move.w d0,1340(a2) ; bra.s end */                                      \
    guest_ww(cpu.a[2] + gc::eegg_reward, alu_logic<16>(cpu.d[0]));                                  \
    goto end
