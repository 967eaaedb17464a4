// The second elevator pattern of a switching stage, built from the layout's own: either
// by rerouting the elevators around the top and the bottom one in the tables, or by
// pairing the elevators of neighbouring floors the other way in a copy of the layout.
#include "recompiled/game/rooms/rooms.h"

namespace game {

namespace {
constexpr uint16_t PFM_SAVES = 0x07fc;     // D2-D7/A0-A2
constexpr uint16_t FLIP_SAVES = 0x0304;    // D2/A0-A1
constexpr uint16_t PAIR_SAVES = 0x1f7c;    // D2-D6/A0-A4
constexpr uint16_t KIND = 0xf000, ELEVATOR_E = 0xe000, ELEVATOR_F = 0xf000;
constexpr uint32_t ROW = 14, BOTTOM_ROW = sl::cells + 4 * ROW;
constexpr uint32_t NO_COLUMN = 8;

// The word entry n (signed) of the table at an.
inline uint32_t entry(int an, uint32_t n) { return cpu.a[an] + sext16(n & 0xffff) * 2; }
// d0 := the destination floor of the cell value in d0 (bits 8 to 11).
inline void dest_floor() {
    set_word(cpu.d[0], op_lsr_w(cpu.d[0], 8));
    set_word(cpu.d[0], alu_logic<16>(cpu.d[0] & 15));
}
// cmpi.w #7,dn: entries outside the tables are never written.
inline void outside_tables(int dn) { alu_cmp<16>(cpu.d[dn], 7); }

// The cell at a0: its kind compared with k.
inline void cell_is(uint16_t k) {
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[0])));
    set_word(cpu.d[0], alu_logic<16>(cpu.d[0] & KIND));
    alu_cmp<16>(cpu.d[0], k);
}
inline void keep_low_bits() { guest_ww(cpu.a[0], alu_logic<16>(guest_rw(cpu.a[0]) & 0x0fff)); }
inline void or_kind(uint16_t k) { guest_ww(cpu.a[0], alu_logic<16>(guest_rw(cpu.a[0]) | k)); }
// The next cell of a floor: a0 += 2, the column dn += 1.
inline void next_column(int dn) {
    cpu.a[0] += 2;
    set_word(cpu.d[dn], alu_add<16>(cpu.d[dn], 1));
}
inline void last_column(int dn) { alu_cmp<16>(cpu.d[dn], 7); }
// The cell at an becomes kind k leading to (floor, column).
inline void reroute(int an, uint16_t k, uint32_t floor, uint32_t column) {
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[an])));
    set_word(cpu.d[0], alu_logic<16>((cpu.d[0] & 0x0fff) | k));
    set_word(cpu.d[0], alu_logic<16>((cpu.d[0] & 0xf0ff) | (floor & 0xffff) << 8));
    set_word(cpu.d[0], alu_logic<16>((cpu.d[0] & 0xff0f) | (column & 0xffff) << 4));
    guest_ww(cpu.a[an], cpu.d[0]);
}
}  // namespace

// set_up_pfmB: D0 = an elevator i (word). The two elevators 2F - 1 and 2F of the floor F
// that i leads to exchange their values, i leads to the column of the one that is not on
// its own floor, and the elevator standing where that one led now leads where i led.
//   a0/a1/a2 = the tables A, B and the cell indexes X, d2 = i, d3 = F, d4 = p, d5 = q,
//   d6 = j, d7 = the place j led to, d1 = m.
#define SET_UP_PFMB_LABELS(X)                                                                     \
    X(start, 0x10378a) X(p_write, 0x1037d2) X(q_test, 0x1037e2) X(q_write, 0x1037e8)               \
    X(j_test, 0x1037f8) X(j_q, 0x103826) X(j_p, 0x10382a) X(pick, 0x10382c) X(i_write, 0x10386a)   \
    X(place, 0x103876) X(search, 0x1038a8) X(found, 0x1038b4) X(search_next, 0x103988)             \
    X(done, 0x103994)
BZ_ROUTINE(set_up_pfmB, "set_up_pfmB", SET_UP_PFMB_LABELS) {
    BZ_ENTRY(SET_UP_PFMB_LABELS);
    BZ_LABEL(start, 14);               // movem ; move.w d0,d2 ; the tables ; d3 = F ; d5 = 2F ; d4 = 2F - 1 ; cmpi.w #7,d4 ; bhi.s q_test
    bz::movem_push(PFM_SAVES);
    set_word(cpu.d[2], alu_logic<16>(cpu.d[0]));
    cpu.a[0] = bz::static_addr(statics::elevator_cells_a);
    cpu.a[1] = bz::static_addr(statics::elevator_cells_b);
    cpu.a[2] = bz::static_addr(statics::elevator_index);
    set_word(cpu.d[0], alu_logic<16>(guest_rw(entry(0, cpu.d[2]))));
    dest_floor();
    set_word(cpu.d[3], alu_logic<16>(cpu.d[0]));
    set_word(cpu.d[5], alu_logic<16>(cpu.d[3]));
    set_word(cpu.d[5], alu_add<16>(cpu.d[5], cpu.d[5]));
    set_word(cpu.d[4], alu_logic<16>(cpu.d[5]));
    set_word(cpu.d[4], alu_sub<16>(cpu.d[4], 1));
    outside_tables(4);
    if (cc_hi()) goto q_test;
    BZ_LABEL(p_write, 1);              // B[p] := A[q]
    guest_ww(entry(1, cpu.d[4]), alu_logic<16>(guest_rw(entry(0, cpu.d[5]))));
    BZ_LABEL(q_test, 2);               // cmpi.w #7,d5 ; bhi.s j_test
    outside_tables(5);
    if (cc_hi()) goto j_test;
    BZ_LABEL(q_write, 1);              // B[q] := A[p]
    guest_ww(entry(1, cpu.d[5]), alu_logic<16>(guest_rw(entry(0, cpu.d[4]))));
    BZ_LABEL(j_test, 8);               // d1 = X[i] / 7 ; d0 = dfloor(A[p]) ; cmp.w d0,d1 ; bne.s j_p
    set_word(cpu.d[1], alu_logic<16>(guest_rw(entry(2, cpu.d[2]))));
    cpu.d[1] = alu_ext_l(cpu.d[1]);
    op_divs_w(1, 7, j_test_pc + 10);
    set_word(cpu.d[0], alu_logic<16>(guest_rw(entry(0, cpu.d[4]))));
    dest_floor();
    alu_cmp<16>(cpu.d[1], cpu.d[0]);
    if (cc_ne()) goto j_p;
    BZ_LABEL(j_q, 2);                  // move.w d5,d6 ; bra.s pick
    set_word(cpu.d[6], alu_logic<16>(cpu.d[5]));
    goto pick;
    BZ_LABEL(j_p, 1);                  // move.w d4,d6
    set_word(cpu.d[6], alu_logic<16>(cpu.d[4]));
    BZ_LABEL(pick, 11);                // d0 = (A[i] & $ff0f) | ((X[j] - 7F) << 4) ; cmpi.w #7,d2 ; bhi.s place
    set_word(cpu.d[1], alu_logic<16>(guest_rw(entry(2, cpu.d[6]))));
    set_word(cpu.d[0], alu_logic<16>(cpu.d[3]));
    cpu.d[0] = alu_mulu(cpu.d[0], 7);
    set_word(cpu.d[1], alu_sub<16>(cpu.d[1], cpu.d[0]));
    set_word(cpu.d[1], op_lsl_w(cpu.d[1], 4));
    set_word(cpu.d[0], alu_logic<16>(guest_rw(entry(0, cpu.d[2]))));
    set_word(cpu.d[0], alu_logic<16>(cpu.d[0] & 0xff0f));
    set_word(cpu.d[0], alu_logic<16>(cpu.d[0] | (cpu.d[1] & 0xffff)));
    outside_tables(2);
    if (cc_hi()) goto place;
    BZ_LABEL(i_write, 1);              // B[i] := d0
    guest_ww(entry(1, cpu.d[2]), alu_logic<16>(cpu.d[0]));
    BZ_LABEL(place, 10);               // d7 = 7 * dfloor(A[j]) + dcol(A[j]) ; moveq #1,d1
    set_word(cpu.d[0], alu_logic<16>(guest_rw(entry(0, cpu.d[6]))));
    dest_floor();
    cpu.d[7] = alu_mulu(cpu.d[0], 7);
    set_word(cpu.d[0], alu_logic<16>(guest_rw(entry(0, cpu.d[6]))));
    set_word(cpu.d[0], op_lsr_w(cpu.d[0], 4));
    set_word(cpu.d[0], alu_logic<16>(cpu.d[0] & 15));
    set_word(cpu.d[7], alu_add<16>(cpu.d[7], cpu.d[0]));
    cpu.d[1] = alu_logic<32>(1);
    BZ_LABEL(search, 2);               // cmp.w X[m],d7 ; bne.s search_next
    alu_cmp<16>(cpu.d[7], guest_rw(entry(2, cpu.d[1])));
    if (cc_ne()) goto search_next;
    BZ_LABEL(found, 9);                // d0 = $e000, $f000 when p < m ; | A[i] & $0ff0 ; B[m] := d0 ; bra.s done
    alu_cmp<16>(cpu.d[4], cpu.d[1]);
    set_byte(cpu.d[0], cc_lt() ? 0xff : 0);                                        // slt d0
    set_word(cpu.d[0], alu_ext_w(cpu.d[0]));                                       // ext.w d0
    set_word(cpu.d[0], alu_logic<16>(cpu.d[0] & 0x1000));                          // andi.w #$1000,d0
    set_word(cpu.d[0], alu_logic<16>(cpu.d[0] | ELEVATOR_E));                      // ori.w #$e000,d0
    set_word(cpu.d[3], alu_logic<16>(guest_rw(entry(0, cpu.d[2]))));
    set_word(cpu.d[3], alu_logic<16>(cpu.d[3] & 0x0ff0));
    set_word(cpu.d[0], alu_logic<16>(cpu.d[0] | (cpu.d[3] & 0xffff)));
    guest_ww(entry(1, cpu.d[1]), alu_logic<16>(cpu.d[0]));
    goto done;
    BZ_LABEL(search_next, 3);          // addq.w #1,d1 ; cmpi.w #8,d1 ; blt.s search
    set_word(cpu.d[1], alu_add<16>(cpu.d[1], 1));
    alu_cmp<16>(cpu.d[1], 8);
    if (cc_lt()) BZ_LOOP(search);
    BZ_LABEL(done, 2);                 // movem ; rts
    bz::movem_pop(PFM_SAVES);
    BZ_RTS();
}

// One floor's search (a0 = its first cell, d2 = 0) for the first cell of kind `from`,
// which becomes kind `to`; then on at `end`. Labels named after `p`.
#define BZ_FIRST_OF_KIND(p, from, to, end)                                                    \
    BZ_LABEL(p##_loop, 4); /* move.w (a0),d0 ; andi.w #$f000,d0 ; cmpi.w #from,d0 ; bne.s next */ \
    cell_is(from);                                                                            \
    if (cc_ne()) goto p##_next;                                                               \
    BZ_LABEL(p##_set, 1); /* andi.w #$0fff,(a0) */                                            \
    keep_low_bits();                                                                          \
    BZ_LABEL(p##_kind, 2); /* ori.w #to,(a0) ; bra.s end */                                   \
    or_kind(to);                                                                              \
    goto end;                                                                                 \
    BZ_LABEL(p##_next, 2); /* addq.l #2,a0 ; addq.w #1,d2 */                                  \
    next_column(2);                                                                           \
    BZ_LABEL(p##_test, 2); /* cmpi.w #7,d2 ; blt.s loop */                                    \
    last_column(2);                                                                           \
    if (cc_lt()) BZ_LOOP(p##_loop)

// flip_bounding_elevs: D0 = a copy of the layout. The first kind-0xE elevator of the top
// floor becomes kind 0xF, the first kind-0xF one of the bottom floor kind 0xE.
//   a1 = the copy, a0 = the cell, d2 = the column.
#define FLIP_BOUNDING_ELEVS_LABELS(X)                                                              \
    X(start, 0x10399c) X(top_loop, 0x1039a8) X(top_set, 0x1039b4) X(top_kind, 0x1039b8)             \
    X(top_next, 0x1039be) X(top_test, 0x1039c2) X(bottom, 0x1039c8) X(bottom_loop, 0x1039d0)        \
    X(bottom_set, 0x1039dc) X(bottom_kind, 0x1039e0) X(bottom_next, 0x1039e6)                       \
    X(bottom_test, 0x1039ea) X(done, 0x1039f0)
BZ_ROUTINE(flip_bounding_elevs, "flip_bounding_elevs", FLIP_BOUNDING_ELEVS_LABELS) {
    BZ_ENTRY(FLIP_BOUNDING_ELEVS_LABELS);
    BZ_LABEL(start, 4);                // movem ; movea.l d0,a1 ; lea 18(a1),a0 ; moveq #0,d2
    bz::movem_push(FLIP_SAVES);
    cpu.a[1] = cpu.d[0];
    cpu.a[0] = cpu.a[1] + sl::cells;
    cpu.d[2] = alu_logic<32>(0);
    BZ_FIRST_OF_KIND(top, ELEVATOR_E, ELEVATOR_F, bottom);
    BZ_LABEL(bottom, 2);               // lea 74(a1),a0 ; moveq #0,d2
    cpu.a[0] = cpu.a[1] + BOTTOM_ROW;
    cpu.d[2] = alu_logic<32>(0);
    BZ_FIRST_OF_KIND(bottom, ELEVATOR_F, ELEVATOR_E, done);
    BZ_LABEL(done, 2);                 // movem ; rts
    bz::movem_pop(FLIP_SAVES);
    BZ_RTS();
}

// switch_top_to_bottom: D0 = a copy of the layout. For each floor k from 0 to 3 the first
// kind-0xF elevator (not in the column just turned on that floor) and the first kind-0xE
// one of the floor below become a pair of the other kinds leading to each other. A floor
// pair missing either elevator is left as it is.
//   a4 = the copy, d2 = k, d6 = the column turned last, a2/d4 = the upper cell and its
//   column, a3/d5 = the lower cell and its column, a0/d3 = the scan.
#define SWITCH_TOP_TO_BOTTOM_LABELS(X)                                                                \
    X(start, 0x103a2c) X(k_loop, 0x103a36) X(upper_init, 0x103a40) X(upper_loop, 0x103a48)             \
    X(upper_col, 0x103a54) X(upper_found, 0x103a58) X(upper_next, 0x103a5e) X(lower_init, 0x103a6a)     \
    X(lower_row, 0x103a78) X(lower_loop, 0x103a80) X(lower_found, 0x103a8c) X(lower_next, 0x103a92)     \
    X(pair, 0x103a9e) X(pair_lower, 0x103aa4) X(write, 0x103aaa) X(unpaired, 0x103b14)                  \
    X(k_next, 0x103b16) X(done, 0x103b20)
BZ_ROUTINE(switch_top_to_bottom, "switch_top_to_bottom", SWITCH_TOP_TO_BOTTOM_LABELS) {
    BZ_ENTRY(SWITCH_TOP_TO_BOTTOM_LABELS);
    BZ_LABEL(start, 4);                // movem ; movea.l d0,a4 ; moveq #8,d6 ; moveq #0,d2
    bz::movem_push(PAIR_SAVES);
    cpu.a[4] = cpu.d[0];
    cpu.d[6] = alu_logic<32>(NO_COLUMN);
    cpu.d[2] = alu_logic<32>(0);
    BZ_LABEL(k_loop, 4);               // move.w d2,d0 ; ext.l d0 ; moveq #14,d1 ; jsr _T$LMul
    set_word(cpu.d[0], alu_logic<16>(cpu.d[2]));
    cpu.d[0] = alu_ext_l(cpu.d[0]);
    cpu.d[1] = alu_logic<32>(ROW);
    BZ_CALL_PC(rooms_pc::lmul, upper_init);
    BZ_LABEL(upper_init, 3);           // lea 18(a4,d0.l),a0 ; suba.l a2,a2 ; moveq #0,d3
    cpu.a[0] = cpu.a[4] + sl::cells + cpu.d[0];
    cpu.a[2] = 0;
    cpu.d[3] = alu_logic<32>(0);
    BZ_LABEL(upper_loop, 4);           // move.w (a0),d0 ; andi.w #$f000,d0 ; cmpi.w #$f000,d0 ; bne.s upper_next
    cell_is(ELEVATOR_F);
    if (cc_ne()) goto upper_next;
    BZ_LABEL(upper_col, 2);            // cmp.w d6,d3 ; beq.s upper_next
    alu_cmp<16>(cpu.d[3], cpu.d[6]);
    if (cc_eq()) goto upper_next;
    BZ_LABEL(upper_found, 3);          // movea.l a0,a2 ; move.w d3,d4 ; bra.s lower_init
    cpu.a[2] = cpu.a[0];
    set_word(cpu.d[4], alu_logic<16>(cpu.d[3]));
    goto lower_init;
    BZ_LABEL(upper_next, 4);           // addq.l #2,a0 ; addq.w #1,d3 ; cmpi.w #7,d3 ; blt.s upper_loop
    next_column(3);
    last_column(3);
    if (cc_lt()) BZ_LOOP(upper_loop);
    BZ_LABEL(lower_init, 5);           // move.w d2,d0 ; ext.l d0 ; addq.l #1,d0 ; moveq #14,d1 ; jsr _T$LMul
    set_word(cpu.d[0], alu_logic<16>(cpu.d[2]));
    cpu.d[0] = alu_ext_l(cpu.d[0]);
    cpu.d[0] = alu_add<32>(cpu.d[0], 1);
    cpu.d[1] = alu_logic<32>(ROW);
    BZ_CALL_PC(rooms_pc::lmul, lower_row);
    BZ_LABEL(lower_row, 3);            // lea 18(a4,d0.l),a0 ; suba.l a3,a3 ; moveq #0,d3
    cpu.a[0] = cpu.a[4] + sl::cells + cpu.d[0];
    cpu.a[3] = 0;
    cpu.d[3] = alu_logic<32>(0);
    BZ_LABEL(lower_loop, 4);           // move.w (a0),d0 ; andi.w #$f000,d0 ; cmpi.w #$e000,d0 ; bne.s lower_next
    cell_is(ELEVATOR_E);
    if (cc_ne()) goto lower_next;
    BZ_LABEL(lower_found, 3);          // movea.l a0,a3 ; move.w d3,d5 ; bra.s pair
    cpu.a[3] = cpu.a[0];
    set_word(cpu.d[5], alu_logic<16>(cpu.d[3]));
    goto pair;
    BZ_LABEL(lower_next, 4);           // addq.l #2,a0 ; addq.w #1,d3 ; cmpi.w #7,d3 ; blt.s lower_loop
    next_column(3);
    last_column(3);
    if (cc_lt()) BZ_LOOP(lower_loop);
    BZ_LABEL(pair, 2);                 // move.l a2,d0 ; beq.s unpaired
    cpu.d[0] = alu_logic<32>(cpu.a[2]);
    if (cc_eq()) goto unpaired;
    BZ_LABEL(pair_lower, 2);           // move.l a3,d0 ; beq.s unpaired
    cpu.d[0] = alu_logic<32>(cpu.a[3]);
    if (cc_eq()) goto unpaired;
    BZ_LABEL(write, 22);               // the upper cell: kind 0xE to (k + 1, lc) ; the lower: kind 0xF to (k, uc) ; move.w d5,d6 ; bra.s k_next
    reroute(2, ELEVATOR_E, cpu.d[2] + 1, cpu.d[5]);
    reroute(3, ELEVATOR_F, cpu.d[2], cpu.d[4]);
    set_word(cpu.d[6], alu_logic<16>(cpu.d[5]));
    goto k_next;
    BZ_LABEL(unpaired, 1);             // moveq #8,d6: nothing was turned
    cpu.d[6] = alu_logic<32>(NO_COLUMN);
    BZ_LABEL(k_next, 3);               // addq.w #1,d2 ; cmpi.w #4,d2 ; blt.s k_loop
    set_word(cpu.d[2], alu_add<16>(cpu.d[2], 1));
    alu_cmp<16>(cpu.d[2], 4);
    if (cc_lt()) BZ_LOOP(k_loop);
    BZ_LABEL(done, 2);                 // movem ; rts
    bz::movem_pop(PAIR_SAVES);
    BZ_RTS();
}

}  // namespace game
