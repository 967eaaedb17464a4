// The floor map: one bit per two pixels of each floor's line, set where a door or an
// elevator opens, so that the player routines find the cell in front of them with one test.
#include "recompiled/game/rooms/rooms.h"

namespace game {

namespace {
constexpr uint16_t D2_D5_A0_A2 = 0x073c;
constexpr uint16_t D2_D3_A0_A1 = 0x030c;
}  // namespace

// init_floor_map: takes game_context from its static; clears the map, then marks the 11
// positions around the x of every non-empty cell.
//   a0 = game_context, a1 = the map byte, a2 = the cell, d2 = floor, d3 = column or byte,
//   d4 = position, d5 = positions left.
#define INIT_FLOOR_MAP_LABELS(X)                                                              \
    X(start, 0x104636) X(clear_init, 0x10463e) X(clear_floor, 0x104646) X(clear_byte, 0x10464a) \
    X(clear_next, 0x104656) X(mark_init, 0x104660) X(mark_cells, 0x104668) X(mark_floor, 0x104670) \
    X(mark_cell, 0x104674) X(mark_open, 0x10467e) X(mark_row, 0x10468c) X(mark_range, 0x104698) \
    X(mark_bit, 0x1046a2) X(mark_step, 0x1046b6) X(mark_next, 0x1046bc) X(floor_next, 0x1046c8) \
    X(done, 0x1046f0)
BZ_ROUTINE(init_floor_map, "init_floor_map", INIT_FLOOR_MAP_LABELS) {
    BZ_ENTRY(INIT_FLOOR_MAP_LABELS);
    BZ_LABEL(start, 2);                // movem.l d2-d5/a0-a2,-(a7) ; movea.l $310(a6),a0
    bz::movem_push(D2_D5_A0_A2);
    cpu.a[0] = guest_rl(bz::static_addr(statics::game_context));
    BZ_LABEL(clear_init, 2);           // lea 1204(a0),a1 ; moveq #0,d2
    cpu.a[1] = cpu.a[0] + gc::floor_map;
    cpu.d[2] = alu_logic<32>(0);
    BZ_LABEL(clear_floor, 1);          // moveq #0,d3
    cpu.d[3] = alu_logic<32>(0);
    BZ_LABEL(clear_byte, 4);           // clr.b (a1)+ ; addq.w #1,d3 ; cmpi.w #23,d3 ; blt.s clear_byte
    guest_wb(cpu.a[1], alu_logic<8>(0));
    cpu.a[1] += 1;
    set_word(cpu.d[3], alu_add<16>(cpu.d[3], 1));
    alu_cmp<16>(cpu.d[3], gc::floor_map_row_bytes);
    if (cc_lt()) BZ_LOOP(clear_byte);
    BZ_LABEL(clear_next, 3);           // addq.w #1,d2 ; cmpi.w #5,d2 ; blt.s clear_floor
    set_word(cpu.d[2], alu_add<16>(cpu.d[2], 1));
    alu_cmp<16>(cpu.d[2], 5);
    if (cc_lt()) BZ_LOOP(clear_floor);
    BZ_LABEL(mark_init, 2);            // movea.l 580(a0),a2 ; lea 18(a2),a2
    cpu.a[2] = guest_rl(cpu.a[0] + gc::stage_layout);
    cpu.a[2] += sl::cells;
    BZ_LABEL(mark_cells, 1);           // moveq #0,d2
    cpu.d[2] = alu_logic<32>(0);
    BZ_LABEL(mark_floor, 1);           // moveq #0,d3
    cpu.d[3] = alu_logic<32>(0);
    BZ_LABEL(mark_cell, 3);            // move.w (a2)+,d0 ; andi.w #$f000,d0 ; beq.s mark_next
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[2])));
    cpu.a[2] += 2;
    set_word(cpu.d[0], alu_logic<16>(cpu.d[0] & 0xf000));
    if (cc_eq()) goto mark_next;
    BZ_LABEL(mark_open, 4);            // move.w d3,d0 ; add.w d0,d0 ; move.w 1190(a0,d0.w),d4 ; asr.w #1,d4
    set_word(cpu.d[0], alu_logic<16>(cpu.d[3]));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[0]));
    set_word(cpu.d[4], alu_logic<16>(guest_rw(cpu.a[0] + gc::column_x + sext16(cpu.d[0]))));
    set_word(cpu.d[4], op_asr_w(cpu.d[4], 1));
    BZ_LABEL(mark_row, 4);             // move.w d2,d0 ; muls #23,d0 ; lea 1204(a0),a1 ; adda.l d0,a1
    set_word(cpu.d[0], alu_logic<16>(cpu.d[2]));
    cpu.d[0] = alu_muls(cpu.d[0], gc::floor_map_row_bytes);
    cpu.a[1] = cpu.a[0] + gc::floor_map;
    cpu.a[1] += cpu.d[0];
    BZ_LABEL(mark_range, 2);           // subq.w #5,d4 ; moveq #10,d5
    set_word(cpu.d[4], alu_sub<16>(cpu.d[4], 5));
    cpu.d[5] = alu_logic<32>(10);
    BZ_LABEL(mark_bit, 5);             // move.w d4,d0 ; asr.w #3,d0 ; move.w d4,d1 ; andi.w #7,d1 ; bset d1,(a1,d0.w)
    set_word(cpu.d[0], alu_logic<16>(cpu.d[4]));
    set_word(cpu.d[0], op_asr_w(cpu.d[0], 3));
    set_word(cpu.d[1], alu_logic<16>(cpu.d[4]));
    set_word(cpu.d[1], alu_logic<16>(cpu.d[1] & 7));
    {
        uint32_t at = cpu.a[1] + sext16(cpu.d[0]);
        uint32_t v = guest_rb(at), bit = 1u << (cpu.d[1] & 7);
        cpu.z = !(v & bit);
        guest_wb(at, v | bit);
    }
    BZ_LABEL(mark_step, 2);            // addq.w #1,d4 ; dbra d5,mark_bit
    set_word(cpu.d[4], alu_add<16>(cpu.d[4], 1));
    set_word(cpu.d[5], cpu.d[5] - 1);
    if (uint16_t(cpu.d[5]) != 0xFFFF) BZ_LOOP(mark_bit);
    BZ_LABEL(mark_next, 3);            // addq.w #1,d3 ; cmpi.w #7,d3 ; blt.s mark_cell
    set_word(cpu.d[3], alu_add<16>(cpu.d[3], 1));
    alu_cmp<16>(cpu.d[3], 7);
    if (cc_lt()) BZ_LOOP(mark_cell);
    BZ_LABEL(floor_next, 3);           // addq.w #1,d2 ; cmpi.w #5,d2 ; blt.s mark_floor
    set_word(cpu.d[2], alu_add<16>(cpu.d[2], 1));
    alu_cmp<16>(cpu.d[2], 5);
    if (cc_lt()) BZ_LOOP(mark_floor);
    BZ_LABEL(done, 2);                 // movem.l (a7)+,d2-d5/a0-a2 ; rts
    bz::movem_pop(D2_D5_A0_A2);
    BZ_RTS();
}

// is_door_elev: D0 = floor, D1 = x (words). 0 when no opening covers x on that floor;
// else the address of the cell, its column stored in player_object +268. The columns are
// chosen by fixed bands of x + 16.
#define IS_DOOR_ELEV_LABELS(X)                                                                 \
    X(start, 0x1046f8) X(hit, 0x104722) X(left, 0x10472a) X(col_0, 0x104730) X(test_1, 0x104734) \
    X(col_1, 0x10473a) X(col_2, 0x10473e) X(right, 0x104742) X(col_3, 0x104748) X(test_4, 0x10474c) \
    X(col_4, 0x104752) X(test_5, 0x104756) X(col_5, 0x10475c) X(col_6, 0x104760) X(store, 0x104762) \
    X(miss, 0x10479a) X(out, 0x10479c)
BZ_ROUTINE(is_door_elev, "is_door_elev", IS_DOOR_ELEV_LABELS) {
    BZ_ENTRY(IS_DOOR_ELEV_LABELS);
    BZ_LABEL(start, 13);               // movem ; a0 = the floor's map ; d1 = x >> 1 ; btst (u & 7) of byte u >> 3 ; beq.s miss
    bz::movem_push(D2_D3_A0_A1);
    cpu.a[0] = guest_rl(bz::static_addr(statics::game_context));
    set_word(cpu.d[2], alu_logic<16>(cpu.d[1]));              // move.w d1,d2: x kept
    set_word(cpu.d[3], alu_logic<16>(cpu.d[0]));              // move.w d0,d3: the floor kept
    cpu.d[0] = alu_muls(cpu.d[0], gc::floor_map_row_bytes);         // muls #23,d0
    cpu.a[0] += gc::floor_map;                                // lea 1204(a0),a0
    cpu.a[0] += cpu.d[0];                                     // adda.l d0,a0
    cpu.d[1] = alu_ext_l(cpu.d[1]);                           // ext.l d1
    cpu.d[1] = op_asr_l(cpu.d[1], 1);                         // asr.l #1,d1
    cpu.d[0] = alu_logic<32>(cpu.d[1]);                       // move.l d1,d0
    cpu.d[0] = op_lsr_l(cpu.d[0], 3);                         // lsr.l #3,d0
    cpu.z = !(guest_rb(cpu.a[0] + cpu.d[0]) & (1u << (cpu.d[1] & 7)));  // btst d1,(a0,d0.l)
    if (cc_eq()) goto miss;
    BZ_LABEL(hit, 3);                  // addi.w #16,d2 ; cmpi.w #176,d2 ; bge.s right
    set_word(cpu.d[2], alu_add<16>(cpu.d[2], 16));
    alu_cmp<16>(cpu.d[2], 176);
    if (cc_ge()) goto right;
    BZ_LABEL(left, 2);                 // cmpi.w #88,d2 ; bge.s test_1
    alu_cmp<16>(cpu.d[2], 88);
    if (cc_ge()) goto test_1;
    BZ_LABEL(col_0, 2);                // moveq #0,d1 ; bra.s store
    cpu.d[1] = alu_logic<32>(0);
    goto store;
    BZ_LABEL(test_1, 2);               // cmpi.w #132,d2 ; bge.s col_2
    alu_cmp<16>(cpu.d[2], 132);
    if (cc_ge()) goto col_2;
    BZ_LABEL(col_1, 2);                // moveq #1,d1 ; bra.s store
    cpu.d[1] = alu_logic<32>(1);
    goto store;
    BZ_LABEL(col_2, 2);                // moveq #2,d1 ; bra.s store
    cpu.d[1] = alu_logic<32>(2);
    goto store;
    BZ_LABEL(right, 2);                // cmpi.w #220,d2 ; bge.s test_4
    alu_cmp<16>(cpu.d[2], 220);
    if (cc_ge()) goto test_4;
    BZ_LABEL(col_3, 2);                // moveq #3,d1 ; bra.s store
    cpu.d[1] = alu_logic<32>(3);
    goto store;
    BZ_LABEL(test_4, 2);               // cmpi.w #264,d2 ; bge.s test_5
    alu_cmp<16>(cpu.d[2], 264);
    if (cc_ge()) goto test_5;
    BZ_LABEL(col_4, 2);                // moveq #4,d1 ; bra.s store
    cpu.d[1] = alu_logic<32>(4);
    goto store;
    BZ_LABEL(test_5, 2);               // cmpi.w #308,d2 ; bge.s col_6
    alu_cmp<16>(cpu.d[2], 308);
    if (cc_ge()) goto col_6;
    BZ_LABEL(col_5, 2);                // moveq #5,d1 ; bra.s store
    cpu.d[1] = alu_logic<32>(5);
    goto store;
    BZ_LABEL(col_6, 1);                // moveq #6,d1
    cpu.d[1] = alu_logic<32>(6);
    BZ_LABEL(store, 11);               // player_object +268 = d1 ; d0 = layout + 18 + 14 * floor + 2 * d1 ; bra.s out
    cpu.a[0] = guest_rl(bz::static_addr(statics::game_context));
    cpu.a[1] = guest_rl(cpu.a[0] + gc::player_object);
    guest_ww(cpu.a[1] + po::cell_column, alu_logic<16>(cpu.d[1]));
    cpu.a[0] = guest_rl(cpu.a[0] + gc::stage_layout);
    set_word(cpu.d[0], alu_logic<16>(cpu.d[3]));
    cpu.d[0] = alu_muls(cpu.d[0], 14);
    cpu.a[0] += cpu.d[0];
    set_word(cpu.d[1], alu_add<16>(cpu.d[1], cpu.d[1]));
    cpu.a[0] += sl::cells + sext16(cpu.d[1]);
    cpu.d[0] = alu_logic<32>(cpu.a[0]);
    goto out;
    BZ_LABEL(miss, 1);                 // moveq #0,d0
    cpu.d[0] = alu_logic<32>(0);
    BZ_LABEL(out, 2);                  // movem.l (a7)+,d2/a0 ; rts
    bz::movem_pop(D2_D3_A0_A1);
    BZ_RTS();
}

}  // namespace game
