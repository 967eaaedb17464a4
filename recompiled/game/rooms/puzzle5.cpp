// The door blockers: at the stage clock's moments blockers sit on untouched doors away from
// the player and leave again after a while; some rows have a special door at floor 3,
// column 3 that solves the puzzle and is walled up at the end of the stage.
#include "recompiled/game/rooms/door_draw.h"
#include "recompiled/game/rooms/puzzle_common.h"

namespace game {

namespace {
constexpr uint32_t init_floor_map_pc = 0x104636;
constexpr uint16_t NEAR_SAVES = 0x0c04;     // D2/A2-A3
constexpr uint16_t BLOCKER_SAVES = 0x1ffc;  // D2-D7/A0-A4
constexpr uint32_t PLACE_TABLE = 0x110d14, WALL_TABLE = 0x110dd8, TABLE_BYTES = 20;
constexpr int16_t ROWS = 10, MAX_BLOCKERS = 5, NEAR = 64;
constexpr uint32_t SPECIAL_CELL = sl::cells + 3 * sl::row_bytes + 3 * 2;  // floor 3, column 3
constexpr uint16_t KIND = 0xf000, LOW = 0x0fff, CLOSED = 0x1000, OPEN = 0x2000, BLOCKED = 0x3000,
                   SPECIAL = 0x4000;
constexpr uint32_t BLOCKER_X = 170, WALL_X = 136, WALL_LINE = 33, OPEN_X = 102, CLOSED_X = 0;
constexpr int32_t LISTS = 560, KIND2_LIST = -280, DOOR_LIST = -560, ENTRY = 8;  // {cell, floor, column}

// puzzle_state as the blockers lay it out.
constexpr uint32_t SLOT_CELL = gc::puzzle_state, SLOT_FLOOR = gc::puzzle_state + 20,
                   SLOT_COLUMN = gc::puzzle_state + 30, SLOT_WAS_OPEN = gc::puzzle_state + 40,
                   APPEARANCE = gc::puzzle_state + 50, PASSES_LEFT = gc::puzzle_state + 52;

inline uint32_t slot_long(uint32_t i) { return cpu.a[2] + SLOT_CELL + 4 * (i & 0xffff); }
inline uint32_t slot_word(uint32_t field, uint32_t i) { return cpu.a[2] + field + 2 * (i & 0xffff); }
// move.w d4,d0 ; lsl.w #2,d0 ; movea.l 2010(a2,d0.w),reg ; move.l reg,d1: the slot's cell.
inline uint32_t slot_cell(uint32_t i) {
    set_word(cpu.d[0], alu_logic<16>(i));
    set_word(cpu.d[0], op_lsl_w(cpu.d[0], 2));
    uint32_t cell = guest_rl(slot_long(i));
    cpu.d[1] = alu_logic<32>(cell);
    return cell;
}
// The cell at `a` takes kind `kind`, its low 12 bits kept.
inline void set_kind(uint32_t a, uint16_t kind) {
    set_word(cpu.d[0], alu_logic<16>(guest_rw(a)));
    set_word(cpu.d[0], alu_logic<16>(cpu.d[0] & LOW));
    set_word(cpu.d[0], alu_logic<16>(cpu.d[0] | kind));
    guest_ww(a, uint16_t(cpu.d[0]));
}
// The progress row, doubled, in d0 (a3 = the player record).
inline void row_doubled() {
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[3] + pr::stage_in_level)));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[0]));
}
// add.w d0,d0 ; move.w table(pc,d0.w),d0 ; jmp (pc,d0.w) over the row in d0: an entry whose
// target lies right behind the table ends the switch; any other runs the row's door block.
inline bool row_switch(uint32_t table) {
    uint32_t target = bz::switch_target(table, cpu.d[0] & 0xffff);
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[0]));
    set_word(cpu.d[0], alu_logic<16>(guest_rw(table + (cpu.d[0] & 0xffff))));
    return target != table + TABLE_BYTES;
}
// Copies a list entry {cell, floor, column} at `e` into slot `k`.
inline void take_entry(uint32_t e, uint32_t k) {
    guest_wl(slot_long(k), guest_rl(e));
    guest_ww(slot_word(SLOT_FLOOR, k), guest_rw(e + 4));
    guest_ww(slot_word(SLOT_COLUMN, k), guest_rw(e + 6));
}
// Appends {a4, d2, d3} to the list at `list` whose length is in `len` (then one longer).
inline void append(int32_t list, uint32_t& len) {
    set_word(cpu.d[0], alu_logic<16>(len));
    set_word(cpu.d[0], op_lsl_w(cpu.d[0], 3));
    cpu.a[0] = cpu.a[5] + uint32_t(list) + sext16(cpu.d[0]);
    guest_wl(cpu.a[0], cpu.a[4]);
    guest_ww(cpu.a[0] + 4, uint16_t(cpu.d[2]));
    guest_ww(cpu.a[0] + 6, uint16_t(cpu.d[3]));
    set_word(len, alu_add<16>(len, 1));
}
// tooNearZorbo(ctx, a4, d2, d3): column and floor stacked.
inline void near_args() {
    set_word(cpu.d[0], alu_logic<16>(cpu.d[3]));
    guest_push32(alu_ext_l(cpu.d[0]));
    set_word(cpu.d[0], alu_logic<16>(cpu.d[2]));
    guest_push32(alu_ext_l(cpu.d[0]));
    cpu.d[1] = alu_logic<32>(cpu.a[4]);
    cpu.d[0] = alu_logic<32>(cpu.a[2]);
}
}  // namespace

// tooNearZorbo: D0 = game_context, D1 = a layout cell, stacked floor and column. D0 = 1 when
// the player is at or near that cell: on its floor (or, jumping, the floor below) within 64
// pixels of its x, at it in a door state, or in a row that is neither moving, riding,
// jumping nor at a door.
#define TOO_NEAR_ZORBO_LABELS(X)                                                                      \
    X(start, 0x111496) X(load, 0x1114a2) X(row1, 0x1114a8) X(row2, 0x1114ae) X(row0, 0x1114b4)        \
    X(r0floor, 0x1114b8) X(r0go, 0x1114c0) X(row3, 0x1114c2) X(r3floor, 0x1114c8) X(r3below, 0x1114d0) \
    X(r3no, 0x1114dc) X(row4, 0x1114de) X(r4cell, 0x1114e4) X(r4yes, 0x1114ec) X(near, 0x1114ee)      \
    X(near_lo, 0x1114fc) X(near_hi_load, 0x111506) X(near_hi, 0x11150e) X(ret1, 0x111514)             \
    X(ret0, 0x111518) X(out, 0x11151a) X(ret, 0x11151e)
BZ_ROUTINE(tooNearZorbo, "tooNearZorbo", TOO_NEAR_ZORBO_LABELS) {
    BZ_ENTRY(TOO_NEAR_ZORBO_LABELS);
    BZ_LABEL(start, 3);                // link a5,#0 ; movem.l d2/a2-a3,-(a7) ; movea.l d0,a2
    bz::link(5, 0);
    bz::movem_push(NEAR_SAVES);
    cpu.a[2] = cpu.d[0];
    BZ_LABEL(load, 2);                 // movea.l 592(a2),a3 ; move.w 282(a3),d0
    cpu.a[3] = guest_rl(cpu.a[2] + gc::player_object);
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[3] + po::state_row)));
    BZ_LABEL(row1, 2);                 // cmpi.w #1,d0 ; beq.s ret0
    alu_cmp<16>(cpu.d[0], 1);
    if (cc_eq()) goto ret0;
    BZ_LABEL(row2, 2);                 // cmpi.w #2,d0 ; beq.s ret0
    alu_cmp<16>(cpu.d[0], 2);
    if (cc_eq()) goto ret0;
    BZ_LABEL(row0, 2);                 // tst.w d0 ; bne.s row3
    alu_tst<16>(cpu.d[0]);
    if (cc_ne()) goto row3;
    BZ_LABEL(r0floor, 3);              // move.w 274(a3),d0 ; cmp.w 10(a5),d0 ; bne.s ret0
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[3] + po::floor)));
    alu_cmp<16>(cpu.d[0], guest_rw(cpu.a[5] + 10));
    if (cc_ne()) goto ret0;
    BZ_LABEL(r0go, 1);                 // bra.s near
    goto near;
    BZ_LABEL(row3, 2);                 // cmpi.w #3,d0 ; bne.s row4
    alu_cmp<16>(cpu.d[0], 3);
    if (cc_ne()) goto row4;
    BZ_LABEL(r3floor, 3);              // move.w 274(a3),d0 ; cmp.w 10(a5),d0 ; beq.s near
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[3] + po::floor)));
    alu_cmp<16>(cpu.d[0], guest_rw(cpu.a[5] + 10));
    if (cc_eq()) goto near;
    BZ_LABEL(r3below, 4);              // move.w 10(a5),d2 ; addq.w #1,d2 ; cmp.w d2,d0 ; beq.s near
    set_word(cpu.d[2], alu_logic<16>(guest_rw(cpu.a[5] + 10)));
    set_word(cpu.d[2], alu_add<16>(cpu.d[2], 1));
    alu_cmp<16>(cpu.d[0], cpu.d[2]);
    if (cc_eq()) goto near;
    BZ_LABEL(r3no, 1);                 // bra.s ret0
    goto ret0;
    BZ_LABEL(row4, 2);                 // cmpi.w #4,d0 ; bne.s ret1
    alu_cmp<16>(cpu.d[0], 4);
    if (cc_ne()) goto ret1;
    BZ_LABEL(r4cell, 2);               // cmp.l 260(a3),d1 ; bne.s ret0
    alu_cmp<32>(cpu.d[1], guest_rl(cpu.a[3] + po::cell));
    if (cc_ne()) goto ret0;
    BZ_LABEL(r4yes, 1);                // bra.s ret1
    goto ret1;
    BZ_LABEL(near, 4);                 // move.w 14(a5),d0 ; add.w d0,d0 ; move.w 1190(a2,d0.w),d2 ; move.w d2,d0
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[5] + 14)));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[0]));
    set_word(cpu.d[2], alu_logic<16>(guest_rw(cpu.a[2] + gc::column_x + sext16(cpu.d[0]))));
    set_word(cpu.d[0], alu_logic<16>(cpu.d[2]));
    BZ_LABEL(near_lo, 3);              // subi.w #64,d0 ; cmp.w 270(a3),d0 ; bge.s ret0
    set_word(cpu.d[0], alu_sub<16>(cpu.d[0], NEAR));
    alu_cmp<16>(cpu.d[0], guest_rw(cpu.a[3] + po::x));
    if (cc_ge()) goto ret0;
    BZ_LABEL(near_hi_load, 2);         // move.w d2,d0 ; addi.w #64,d0
    set_word(cpu.d[0], alu_logic<16>(cpu.d[2]));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], NEAR));
    BZ_LABEL(near_hi, 2);              // cmp.w 270(a3),d0 ; ble.s ret0
    alu_cmp<16>(cpu.d[0], guest_rw(cpu.a[3] + po::x));
    if (cc_le()) goto ret0;
    BZ_LABEL(ret1, 2);                 // moveq #1,d0 ; bra.s out
    cpu.d[0] = alu_logic<32>(1);
    goto out;
    BZ_LABEL(ret0, 1);                 // moveq #0,d0
    cpu.d[0] = alu_logic<32>(0);
    BZ_LABEL(out, 1);                  // movem.l (a7)+,d2/a2-a3
    bz::movem_pop(NEAR_SAVES);
    BZ_LABEL(ret, 2);                  // unlk a5 ; rts
    bz::unlk(5);
    BZ_RTS();
}

// puzzle_5: D0 = game_context, D1 = the mode (0 start, 1 pass, 2 end).
//   a2 = game_context, a3 = the player record, d7 = the blockers of an appearance (at most
//   the five slots), d4 = a slot index; in the scan d2/d3 = floor/column, a4 = the cell,
//   d5/d6 = the lengths of the kind-2 and door lists (in the frame); in the picks d3 =
//   blockers still to pick and d4 the next slot.
#define PUZZLE_5_LABELS(X)                                                                            \
    X(start, 0x110c9a) X(m_1, 0x110cb2) X(m_2, 0x110cba) X(m_other, 0x110cc2) X(mode0, 0x110cc6)      \
    X(m0_cleared, 0x110cd8) X(m0_door, 0x110ce4) X(m0_place, 0x110cf2) X(m0_mapped, 0x110d04)        \
    X(m0_switch, 0x110d06) X(m0_jump, 0x110d0a) X(m0_end, 0x110d28) X(mode2, 0x110d2e)               \
    X(m2_wall, 0x110d34) X(m2_clear, 0x110d46) X(m2_draw, 0x110d4a) X(m2_drawn, 0x110d7c)            \
    X(m2_mul, 0x110d94) X(m2_copied, 0x110db2) X(m2_mapped, 0x110dbe) X(m2_switch, 0x110dc0)         \
    X(m2_jump, 0x110dce) X(m2_end, 0x110dec) X(mode1, 0x110df2) X(m1_cap, 0x110e04)                  \
    X(m1_door, 0x110e06) X(d_col, 0x110e14) X(d_cell, 0x110e1a) X(d_solve, 0x110e24)                 \
    X(d_slot, 0x110e3a) X(d_kind, 0x110e48) X(d_k2, 0x110e58) X(d_set, 0x110e5c) X(d_next, 0x110e72) \
    X(d_test, 0x110e74) X(m1_appear, 0x110e7a) X(a_free, 0x110e9a) X(a_start, 0x110ea0)              \
    X(a_floor, 0x110ec8) X(a_cell, 0x110eca) X(a_near, 0x110edc) X(a_fresh, 0x110ee4)                \
    X(a_kind, 0x110eee) X(a_k2_add, 0x110efc) X(a_k1, 0x110f12) X(a_door_add, 0x110f18)              \
    X(a_next, 0x110f2c) X(a_floor_next, 0x110f36) X(a_pick, 0x110f3e) X(a_first, 0x110f46)           \
    X(a_first_mod, 0x110f50) X(a_first_take, 0x110f5e) X(a_limit, 0x110f80) X(a_cut, 0x110f84)       \
    X(a_more, 0x110f86) X(a_avail, 0x110f8a) X(a_avail_loop, 0x110f92) X(a_avail_slot0, 0x110f96)    \
    X(a_avail_next, 0x110f9c) X(a_avail_test, 0x110fa0) X(a_avail_none, 0x110fa4) X(a_rnd, 0x110fa8) \
    X(a_mod, 0x110fb2) X(a_step, 0x110fc0) X(a_wrap, 0x110fc8) X(a_step_test, 0x110fca)              \
    X(a_step_slot0, 0x110fd6) X(a_take, 0x110fdc) X(a_place, 0x111002) X(a_slot, 0x111006)           \
    X(a_was, 0x111014) X(a_was2, 0x111028) X(a_block, 0x111030)                                      \
    BZ_DOOR_SITE_LABELS(X, blocker, 0x11104a)                                                        \
    X(a_place_next, 0x1110ea) X(a_place_test, 0x1110ec) X(m1_count, 0x1110f2) X(c_dec, 0x1110f8)     \
    X(c_leave, 0x1110fe) X(c_slot, 0x111102) X(c_near, 0x111110) X(c_near_done, 0x11112c)           \
    X(c_stay, 0x111136) X(c_restore, 0x11113e) X(c_k2, 0x111152) X(c_set, 0x111158)                 \
    BZ_DOOR_SITE_LABELS(X, leave, 0x111170)                                                          \
    X(c_next, 0x111210) X(c_test, 0x111212) X(out, 0x111218)
BZ_ROUTINE(puzzle_5, "puzzle_5", PUZZLE_5_LABELS) {
    BZ_ENTRY(PUZZLE_5_LABELS);
    BZ_LABEL(start, 9);                // link a5,#-560 ; movem ; movea.l d0,a2 ; a3 = the player record ; move.w d1,d4 ; beq.s mode0
    rooms::puzzle_entry(LISTS, BLOCKER_SAVES);
    if (cc_eq()) goto mode0;
    BZ_LABEL(m_1, 2);                  // cmpi.w #1,d4 ; beq.w mode1
    alu_cmp<16>(cpu.d[4], 1);
    if (cc_eq()) goto mode1;
    BZ_LABEL(m_2, 2);                  // cmpi.w #2,d4 ; beq.s mode2
    alu_cmp<16>(cpu.d[4], 2);
    if (cc_eq()) goto mode2;
    BZ_LABEL(m_other, 1);              // bra.w out
    goto out;

    BZ_LABEL(mode0, 5);                // pea 64 ; moveq #0,d1 ; lea 2010(a2),a0 ; move.l a0,d0 ; jsr memset
    rooms::clear_state_args();
    BZ_CALL_PC(rooms_pc::memset, m0_cleared);
    BZ_LABEL(m0_cleared, 4);           // addq.l #4,a7 ; clr.l 2076(a2) ; move.w 2(a3),d0 ; bra.s m0_switch
    cpu.a[7] += 4;
    guest_wl(cpu.a[2] + gc::puzzle_door, alu_logic<32>(0));
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[3] + pr::stage_in_level)));
    goto m0_switch;
    BZ_LABEL(m0_door, 4);              // movea.l 580(a2),a0 ; move.w 66(a0),d1 ; andi.w #$f000,d1 ; bne.s m0_end
    cpu.a[0] = guest_rl(cpu.a[2] + gc::stage_layout);
    set_word(cpu.d[1], alu_logic<16>(guest_rw(cpu.a[0] + SPECIAL_CELL)));
    set_word(cpu.d[1], alu_logic<16>(cpu.d[1] & KIND));
    if (cc_ne()) goto m0_end;
    BZ_LABEL(m0_place, 4);             // lea 66(a0),a0 ; move.w #$4000,(a0) ; move.l a0,2076(a2) ; jsr init_floor_map
    cpu.a[0] += SPECIAL_CELL;
    guest_ww(cpu.a[0], alu_logic<16>(SPECIAL));
    guest_wl(cpu.a[2] + gc::puzzle_door, alu_logic<32>(cpu.a[0]));
    BZ_CALL_PC(init_floor_map_pc, m0_mapped);
    BZ_LABEL(m0_mapped, 1);            // bra.s m0_end
    goto m0_end;
    BZ_LABEL(m0_switch, 2);            // cmpi.w #9,d0 ; bhi.s m0_end
    alu_cmp<16>(cpu.d[0], ROWS - 1);
    if (cc_hi()) goto m0_end;
    BZ_LABEL(m0_jump, 3);              // add.w d0,d0 ; move.w table(pc,d0.w),d0 ; jmp (pc,d0.w)
    if (!row_switch(PLACE_TABLE)) goto m0_end;
    if (bz::yield_due()) return m0_door_pc;
    goto m0_door;
    BZ_LABEL(m0_end, 2);               // moveq #0,d0 ; bra.w out
    cpu.d[0] = alu_logic<32>(0);
    goto out;

    BZ_LABEL(mode2, 2);                // move.w 2(a3),d0 ; bra.s m2_switch
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[3] + pr::stage_in_level)));
    goto m2_switch;
    BZ_LABEL(m2_wall, 5);              // movea.l 580(a2),a0 ; move.w 66(a0),d1 ; andi.w #$f000,d1 ; cmpi.w #$4000,d1 ; bne.s m2_draw
    cpu.a[0] = guest_rl(cpu.a[2] + gc::stage_layout);
    set_word(cpu.d[1], alu_logic<16>(guest_rw(cpu.a[0] + SPECIAL_CELL)));
    set_word(cpu.d[1], alu_logic<16>(cpu.d[1] & KIND));
    alu_cmp<16>(cpu.d[1], SPECIAL);
    if (cc_ne()) goto m2_draw;
    BZ_LABEL(m2_clear, 1);             // clr.w 66(a0)
    guest_ww(cpu.a[0] + SPECIAL_CELL, alu_logic<16>(0));
    BZ_LABEL(m2_draw, 12);             // ddm(column_x[3], floor_y[3] - 31, drawing, shadow, 41, 136, 33, door picture)
    cpu.d[2] = alu_logic<32>(3);
    cpu.d[3] = alu_logic<32>(3);
    cpu.d[5] = alu_logic<32>(WALL_X);
    cpu.d[6] = alu_logic<32>(WALL_LINE);
    rooms::ddm_args(41);
    BZ_CALL_PC(rooms_pc::ddm, m2_drawn);
    BZ_LABEL(m2_drawn, 6);             // lea 24(a7),a7 ; move.w 1186(a2),d0 ; subi.w #72,d0 ; ext.l d0 ; move.l #384,d1 ; jsr _T$LMul
    cpu.a[7] += 24;
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[2] + gc::floor_y + 6)));
    set_word(cpu.d[0], alu_sub<16>(cpu.d[0], 72));
    cpu.d[0] = alu_ext_l(cpu.d[0]);
    cpu.d[1] = alu_logic<32>(384);
    BZ_CALL_PC(rooms_pc::lmul, m2_mul);
    BZ_LABEL(m2_mul, 5);               // move.l #$6c00,-(a7) ; add.l 132(a2),d0 ; move.l d0,d1 ; move.l 140(a2),d0 ; jsr memcpy
    guest_push32(0x6c00);
    cpu.d[0] = alu_add<32>(cpu.d[0], guest_rl(cpu.a[2] + gc::drawing_buffer));
    cpu.d[1] = alu_logic<32>(cpu.d[0]);
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[2] + gc::shadow_buffer));
    BZ_CALL_PC(rooms_pc::memcpy, m2_copied);
    BZ_LABEL(m2_copied, 3);            // addq.l #4,a7 ; clr.l 2076(a2) ; jsr init_floor_map
    cpu.a[7] += 4;
    guest_wl(cpu.a[2] + gc::puzzle_door, alu_logic<32>(0));
    BZ_CALL_PC(init_floor_map_pc, m2_mapped);
    BZ_LABEL(m2_mapped, 1);            // bra.s m2_end
    goto m2_end;
    BZ_LABEL(m2_switch, 2);            // cmpi.w #9,d0 ; bhi.s m2_end
    alu_cmp<16>(cpu.d[0], ROWS - 1);
    if (cc_hi()) goto m2_end;
    BZ_LABEL(m2_jump, 3);              // add.w d0,d0 ; move.w table(pc,d0.w),d0 ; jmp (pc,d0.w)
    if (!row_switch(WALL_TABLE)) goto m2_end;
    if (bz::yield_due()) return m2_wall_pc;
    goto m2_wall;
    BZ_LABEL(m2_end, 2);               // moveq #0,d0 ; bra.w out
    cpu.d[0] = alu_logic<32>(0);
    goto out;

    // Mode 1: the special door, an appearance, the count-down and the departure.
    BZ_LABEL(mode1, 4);                // row ; move.w $2174(a6,d0.w),d7 ; cmpi.w #5,d7 ; ble.s m1_door
    row_doubled();
    set_word(cpu.d[7], alu_logic<16>(guest_rw(bz::static_addr(statics::puzzle5_counts) + sext16(cpu.d[0]))));
    alu_cmp<16>(cpu.d[7], MAX_BLOCKERS);
    if (cc_le()) goto m1_door;
    BZ_LABEL(m1_cap, 1);               // moveq #5,d7: there are five slots
    cpu.d[7] = alu_logic<32>(MAX_BLOCKERS);
    BZ_LABEL(m1_door, 3);              // movea.l 592(a2),a0 ; cmpi.w #4,282(a0) ; bne.s m1_appear
    rooms::door_row_test();
    if (cc_ne()) goto m1_appear;
    BZ_LABEL(d_col, 2);                // tst.w 286(a0) ; bne.s m1_appear
    rooms::door_column_test();
    if (cc_ne()) goto m1_appear;
    BZ_LABEL(d_cell, 3);               // move.l 260(a0),d0 ; cmp.l 2076(a2),d0 ; bne.s m1_appear
    rooms::door_cell_test();
    if (cc_ne()) goto m1_appear;
    BZ_LABEL(d_solve, 5);              // move.w #1,2074(a2) ; clr.w 2062(a2) ; move.w #3,2060(a2) ; moveq #0,d4 ; bra.s d_test
    guest_ww(cpu.a[2] + gc::puzzle_solved, alu_logic<16>(1));
    guest_ww(cpu.a[2] + PASSES_LEFT, alu_logic<16>(0));
    guest_ww(cpu.a[2] + APPEARANCE, alu_logic<16>(3));
    cpu.d[4] = alu_logic<32>(0);
    goto d_test;
    BZ_LABEL(d_slot, 5);               // the slot's cell in a0 ; beq.s d_next
    cpu.a[0] = slot_cell(cpu.d[4]);
    if (cc_eq()) goto d_next;
    BZ_LABEL(d_kind, 5);               // move.w #$1000,d1 ; slot index ; cmpi.w #1,2050(a2,d0.w) ; bne.s d_set
    set_word(cpu.d[1], alu_logic<16>(CLOSED));
    set_word(cpu.d[0], alu_logic<16>(cpu.d[4]));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[0]));
    alu_cmp<16>(guest_rw(slot_word(SLOT_WAS_OPEN, cpu.d[4])), 1);
    if (cc_ne()) goto d_set;
    BZ_LABEL(d_k2, 1);                 // move.w #$2000,d1
    set_word(cpu.d[1], alu_logic<16>(OPEN));
    BZ_LABEL(d_set, 7);                // the cell's kind from d1 ; the slot cleared
    set_kind(cpu.a[0], uint16_t(cpu.d[1]));
    set_word(cpu.d[0], alu_logic<16>(cpu.d[4]));
    set_word(cpu.d[0], op_lsl_w(cpu.d[0], 2));
    guest_wl(slot_long(cpu.d[4]), alu_logic<32>(0));
    BZ_LABEL(d_next, 1);               // addq.w #1,d4
    set_word(cpu.d[4], alu_add<16>(cpu.d[4], 1));
    BZ_LABEL(d_test, 2);               // cmp.w d7,d4 ; blt.s d_slot
    alu_cmp<16>(cpu.d[4], cpu.d[7]);
    if (cc_lt()) BZ_LOOP(d_slot);

    BZ_LABEL(m1_appear, 10);           // puzzle5_times[row][appearance] ; ext.l ; cmp.l 1324(a2),d0 ; bne.w m1_count
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[3] + pr::stage_in_level)));
    set_word(cpu.d[0], op_lsl_w(cpu.d[0], 3));
    cpu.d[0] = alu_ext_l(cpu.d[0]);
    set_word(cpu.d[1], alu_logic<16>(guest_rw(cpu.a[2] + APPEARANCE)));
    set_word(cpu.d[1], alu_add<16>(cpu.d[1], cpu.d[1]));
    cpu.d[1] = alu_ext_l(cpu.d[1]);
    cpu.d[0] = alu_add<32>(cpu.d[0], cpu.d[1]);
    set_word(cpu.d[0], alu_logic<16>(guest_rw(bz::static_addr(statics::puzzle5_times) + cpu.d[0])));
    cpu.d[0] = alu_ext_l(cpu.d[0]);
    alu_cmp<32>(cpu.d[0], guest_rl(cpu.a[2] + gc::time_left));
    if (cc_ne()) goto m1_count;
    BZ_LABEL(a_free, 2);               // tst.w 2062(a2) ; bne.w m1_count
    alu_tst<16>(guest_rw(cpu.a[2] + PASSES_LEFT));
    if (cc_ne()) goto m1_count;
    BZ_LABEL(a_start, 12);             // appearance + 1 ; passes left := 5 x row + 100 ; lists empty ; a4 = the cells ; d2 = 0
    guest_ww(cpu.a[2] + APPEARANCE, alu_add<16>(guest_rw(cpu.a[2] + APPEARANCE), 1));
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[3] + pr::stage_in_level)));
    set_word(cpu.d[0], alu_muls(cpu.d[0], 5));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], 100));
    guest_ww(cpu.a[2] + PASSES_LEFT, uint16_t(cpu.d[0]));
    cpu.d[5] = alu_logic<32>(0);
    cpu.d[6] = alu_logic<32>(0);
    cpu.a[4] = guest_rl(cpu.a[2] + gc::stage_layout);
    cpu.a[4] += sl::cells;
    cpu.d[2] = alu_logic<32>(0);
    BZ_LABEL(a_floor, 1);              // moveq #0,d3
    cpu.d[3] = alu_logic<32>(0);
    BZ_LABEL(a_cell, 7);               // tooNearZorbo(ctx, a4, d2, d3)
    near_args();
    BZ_CALL(tooNearZorbo, 0x111496, a_near);
    BZ_LABEL(a_near, 3);               // addq.l #8,a7 ; cmpi.l #1,d0 ; beq.s a_next
    cpu.a[7] += 8;
    alu_cmp<32>(cpu.d[0], 1);
    if (cc_eq()) goto a_next;
    BZ_LABEL(a_fresh, 3);              // move.w (a4),d0 ; andi.w #7,d0 ; bne.s a_next
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[4])));
    set_word(cpu.d[0], alu_logic<16>(cpu.d[0] & 7));
    if (cc_ne()) goto a_next;
    BZ_LABEL(a_kind, 4);               // move.w (a4),d0 ; andi.w #$f000,d0 ; cmpi.w #$2000,d0 ; bne.s a_k1
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[4])));
    set_word(cpu.d[0], alu_logic<16>(cpu.d[0] & KIND));
    alu_cmp<16>(cpu.d[0], OPEN);
    if (cc_ne()) goto a_k1;
    BZ_LABEL(a_k2_add, 8);             // onto the kind-2 list ; bra.s a_door_add
    append(KIND2_LIST, cpu.d[5]);
    goto a_door_add;
    BZ_LABEL(a_k1, 2);                 // cmpi.w #$1000,d0 ; bne.s a_next
    alu_cmp<16>(cpu.d[0], CLOSED);
    if (cc_ne()) goto a_next;
    BZ_LABEL(a_door_add, 7);           // onto the door list
    append(DOOR_LIST, cpu.d[6]);
    BZ_LABEL(a_next, 4);               // addq.l #2,a4 ; addq.w #1,d3 ; cmpi.w #7,d3 ; blt.s a_cell
    cpu.a[4] += 2;
    set_word(cpu.d[3], alu_add<16>(cpu.d[3], 1));
    alu_cmp<16>(cpu.d[3], 7);
    if (cc_lt()) BZ_LOOP(a_cell);
    BZ_LABEL(a_floor_next, 3);         // addq.w #1,d2 ; cmpi.w #5,d2 ; blt.s a_floor
    set_word(cpu.d[2], alu_add<16>(cpu.d[2], 1));
    alu_cmp<16>(cpu.d[2], 5);
    if (cc_lt()) BZ_LOOP(a_floor);

    BZ_LABEL(a_pick, 4);               // moveq #0,d4 ; move.w d7,d3 ; tst.w d5 ; beq.s a_limit
    cpu.d[4] = alu_logic<32>(0);
    set_word(cpu.d[3], alu_logic<16>(cpu.d[7]));
    alu_tst<16>(cpu.d[5]);
    if (cc_eq()) goto a_limit;
    BZ_LABEL(a_first, 3);              // rnd(&puzzle_seed)
    rooms::seed_arg();
    BZ_CALL_PC(rooms::rnd_pc, a_first_mod);
    BZ_LABEL(a_first_mod, 4);          // andi.l #$ffff,d0 ; move.w d5,d1 ; ext.l d1 ; jsr _T$LMod
    rooms::mod_args(cpu.d[5]);
    BZ_CALL_PC(rooms_pc::lmod, a_first_take);
    BZ_LABEL(a_first_take, 8);         // slot 0 := kind-2 entry d0 ; moveq #1,d4 ; subq.w #1,d3
    cpu.d[0] = op_lsl_l(cpu.d[0], 3);
    cpu.a[0] = cpu.a[5] + uint32_t(KIND2_LIST) + cpu.d[0];
    take_entry(cpu.a[0], 0);
    cpu.d[4] = alu_logic<32>(1);
    set_word(cpu.d[3], alu_sub<16>(cpu.d[3], 1));
    BZ_LABEL(a_limit, 2);              // cmp.w d6,d3 ; ble.s a_more
    alu_cmp<16>(cpu.d[3], cpu.d[6]);
    if (cc_le()) goto a_more;
    BZ_LABEL(a_cut, 1);                // move.w d6,d3
    set_word(cpu.d[3], alu_logic<16>(cpu.d[6]));
    BZ_LABEL(a_more, 2);               // tst.w d3 ; ble.w a_place
    alu_tst<16>(cpu.d[3]);
    if (cc_le()) goto a_place;
    BZ_LABEL(a_avail, 3);              // moveq #0,d1 ; lea -560(a5),a0 ; bra.s a_avail_test
    cpu.d[1] = alu_logic<32>(0);
    cpu.a[0] = cpu.a[5] + uint32_t(DOOR_LIST);
    goto a_avail_test;
    BZ_LABEL(a_avail_loop, 2);         // move.l (a0),d0 ; beq.s a_avail_next
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[0]));
    if (cc_eq()) goto a_avail_next;
    BZ_LABEL(a_avail_slot0, 2);        // cmp.l 2010(a2),d0 ; bne.s a_rnd
    alu_cmp<32>(cpu.d[0], guest_rl(cpu.a[2] + SLOT_CELL));
    if (cc_ne()) goto a_rnd;
    BZ_LABEL(a_avail_next, 2);         // addq.l #8,a0 ; addq.w #1,d1
    cpu.a[0] += ENTRY;
    set_word(cpu.d[1], alu_add<16>(cpu.d[1], 1));
    BZ_LABEL(a_avail_test, 2);         // cmp.w d6,d1 ; blt.s a_avail_loop
    alu_cmp<16>(cpu.d[1], cpu.d[6]);
    if (cc_lt()) BZ_LOOP(a_avail_loop);
    BZ_LABEL(a_avail_none, 1);         // bra.s a_place: every door left is taken
    goto a_place;
    BZ_LABEL(a_rnd, 3);                // rnd(&puzzle_seed)
    rooms::seed_arg();
    BZ_CALL_PC(rooms::rnd_pc, a_mod);
    BZ_LABEL(a_mod, 4);                // andi.l #$ffff,d0 ; move.w d6,d1 ; ext.l d1 ; jsr _T$LMod
    rooms::mod_args(cpu.d[6]);
    BZ_CALL_PC(rooms_pc::lmod, a_step);
    BZ_LABEL(a_step, 3);               // addq.w #1,d0 ; cmp.w d6,d0 ; blt.s a_step_test
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], 1));
    alu_cmp<16>(cpu.d[0], cpu.d[6]);
    if (cc_lt()) goto a_step_test;
    BZ_LABEL(a_wrap, 1);               // moveq #0,d0
    cpu.d[0] = alu_logic<32>(0);
    BZ_LABEL(a_step_test, 5);          // move.w d0,d1 ; lsl.w #3,d1 ; lea -560(a5,d1.w),a0 ; move.l (a0),d1 ; beq.s a_step
    set_word(cpu.d[1], alu_logic<16>(cpu.d[0]));
    set_word(cpu.d[1], op_lsl_w(cpu.d[1], 3));
    cpu.a[0] = cpu.a[5] + uint32_t(DOOR_LIST) + sext16(cpu.d[1]);
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[0]));
    if (cc_eq()) BZ_LOOP(a_step);
    BZ_LABEL(a_step_slot0, 2);         // cmp.l 2010(a2),d1 ; beq.s a_step
    alu_cmp<32>(cpu.d[1], guest_rl(cpu.a[2] + SLOT_CELL));
    if (cc_eq()) BZ_LOOP(a_step);
    BZ_LABEL(a_take, 9);               // slot d4 := the entry ; clr.l (a0) ; addq.w #1,d4 ; subq.w #1,d3 ; bra.s a_more
    take_entry(cpu.a[0], cpu.d[4]);
    guest_wl(cpu.a[0], alu_logic<32>(0));
    set_word(cpu.d[4], alu_add<16>(cpu.d[4], 1));
    set_word(cpu.d[3], alu_sub<16>(cpu.d[3], 1));
    BZ_LOOP(a_more);

    BZ_LABEL(a_place, 2);              // moveq #0,d4 ; bra.w a_place_test
    cpu.d[4] = alu_logic<32>(0);
    goto a_place_test;
    BZ_LABEL(a_slot, 5);               // the slot's cell in a0 ; beq.w a_place_next
    cpu.a[0] = slot_cell(cpu.d[4]);
    if (cc_eq()) goto a_place_next;
    BZ_LABEL(a_was, 7);                // clr.w 2050(a2,d1.w) ; the kind ; cmpi.w #$2000,d0 ; bne.s a_block
    set_word(cpu.d[1], alu_logic<16>(cpu.d[4]));
    set_word(cpu.d[1], alu_add<16>(cpu.d[1], cpu.d[1]));
    guest_ww(slot_word(SLOT_WAS_OPEN, cpu.d[4]), alu_logic<16>(0));
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[0])));
    set_word(cpu.d[0], alu_logic<16>(cpu.d[0] & KIND));
    alu_cmp<16>(cpu.d[0], OPEN);
    if (cc_ne()) goto a_block;
    BZ_LABEL(a_was2, 1);               // move.w #1,2050(a2,d1.w)
    guest_ww(slot_word(SLOT_WAS_OPEN, cpu.d[4]), alu_logic<16>(1));
    BZ_LABEL(a_block, 9);              // the cell blocked ; d2/d3 = the slot's floor and column
    set_kind(cpu.a[0], BLOCKED);
    set_word(cpu.d[0], alu_logic<16>(cpu.d[4]));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[0]));
    set_word(cpu.d[2], alu_logic<16>(guest_rw(slot_word(SLOT_FLOOR, cpu.d[4]))));
    set_word(cpu.d[3], alu_logic<16>(guest_rw(slot_word(SLOT_COLUMN, cpu.d[4]))));
    BZ_DOOR_SITE(blocker, BLOCKER_X, 0, a_place_next, true);
    BZ_LABEL(a_place_next, 1);         // addq.w #1,d4
    set_word(cpu.d[4], alu_add<16>(cpu.d[4], 1));
    BZ_LABEL(a_place_test, 2);         // cmp.w d7,d4 ; blt.w a_slot
    alu_cmp<16>(cpu.d[4], cpu.d[7]);
    if (cc_lt()) BZ_LOOP(a_slot);

    BZ_LABEL(m1_count, 2);             // tst.w 2062(a2) ; beq.w out
    alu_tst<16>(guest_rw(cpu.a[2] + PASSES_LEFT));
    if (cc_eq()) goto out;
    BZ_LABEL(c_dec, 2);                // subq.w #1,2062(a2) ; bne.w out
    guest_ww(cpu.a[2] + PASSES_LEFT, alu_sub<16>(guest_rw(cpu.a[2] + PASSES_LEFT), 1));
    if (cc_ne()) goto out;
    BZ_LABEL(c_leave, 2);              // moveq #0,d4 ; bra.w c_test
    cpu.d[4] = alu_logic<32>(0);
    goto c_test;
    BZ_LABEL(c_slot, 5);               // the slot's cell in a4 ; beq.w c_next
    cpu.a[4] = slot_cell(cpu.d[4]);
    if (cc_eq()) goto c_next;
    BZ_LABEL(c_near, 11);              // d2/d3 = the slot's floor and column ; tooNearZorbo(ctx, a4, d2, d3)
    set_word(cpu.d[0], alu_logic<16>(cpu.d[4]));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[0]));
    set_word(cpu.d[2], alu_logic<16>(guest_rw(slot_word(SLOT_FLOOR, cpu.d[4]))));
    set_word(cpu.d[3], alu_logic<16>(guest_rw(slot_word(SLOT_COLUMN, cpu.d[4]))));
    near_args();
    BZ_CALL(tooNearZorbo, 0x111496, c_near_done);
    BZ_LABEL(c_near_done, 3);          // addq.l #8,a7 ; cmpi.l #1,d0 ; bne.s c_restore
    cpu.a[7] += 8;
    alu_cmp<32>(cpu.d[0], 1);
    if (cc_ne()) goto c_restore;
    BZ_LABEL(c_stay, 2);               // move.w #1,2062(a2) ; bra.w c_next: try again next pass
    guest_ww(cpu.a[2] + PASSES_LEFT, alu_logic<16>(1));
    goto c_next;
    BZ_LABEL(c_restore, 6);            // moveq #0,d5 ; move.w #$1000,d1 ; slot index ; cmpi.w #1,2050(a2,d0.w) ; bne.s c_set
    cpu.d[5] = alu_logic<32>(CLOSED_X);
    set_word(cpu.d[1], alu_logic<16>(CLOSED));
    set_word(cpu.d[0], alu_logic<16>(cpu.d[4]));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[0]));
    alu_cmp<16>(guest_rw(slot_word(SLOT_WAS_OPEN, cpu.d[4])), 1);
    if (cc_ne()) goto c_set;
    BZ_LABEL(c_k2, 2);                 // moveq #102,d5 ; move.w #$2000,d1
    cpu.d[5] = alu_logic<32>(OPEN_X);
    set_word(cpu.d[1], alu_logic<16>(OPEN));
    BZ_LABEL(c_set, 7);                // the cell's kind from d1 ; the slot cleared
    set_kind(cpu.a[4], uint16_t(cpu.d[1]));
    set_word(cpu.d[0], alu_logic<16>(cpu.d[4]));
    set_word(cpu.d[0], op_lsl_w(cpu.d[0], 2));
    guest_wl(slot_long(cpu.d[4]), alu_logic<32>(0));
    BZ_DOOR_SITE(leave, cpu.d[5], 0, c_next, true);
    BZ_LABEL(c_next, 1);               // addq.w #1,d4
    set_word(cpu.d[4], alu_add<16>(cpu.d[4], 1));
    BZ_LABEL(c_test, 2);               // cmp.w d7,d4 ; blt.w c_slot
    alu_cmp<16>(cpu.d[4], cpu.d[7]);
    if (cc_lt()) BZ_LOOP(c_slot);
    BZ_LABEL(out, 3);                  // movem ; unlk a5 ; rts
    bz::close_frame(BLOCKER_SAVES);
    BZ_RTS();
}

}  // namespace game
