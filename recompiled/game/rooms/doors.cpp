// The doors: the counts and door_table at the start of a stage pass, the pictures of every
// door and elevator, the top-floor elevator blocked from stage 7 on, and the changes that
// the player routine asks for through the flag bits of the cells.
#include "recompiled/game/rooms/door_draw.h"

namespace game {

namespace {
constexpr uint16_t DOOR_SAVES = 0x1d7c;  // D2-D6/A0/A2-A4
constexpr uint16_t KIND = 0xf000, CLOSED = 0x1000, OPEN = 0x2000, ELEVATOR_E = 0xe000, ELEVATOR_F = 0xf000;
constexpr uint16_t BLOCKED = 0xb000;
constexpr uint32_t CLOSED_X = 0, OPEN_X = 102, MARKED_X = 136, ELEVATOR_E_X = 204, ELEVATOR_F_X = 0;
constexpr uint32_t ELEVATOR_LINE = 33;
constexpr int16_t BLOCKING_STAGE = 7;

// a2 = game_context, a3 = the first cell, d2 = floor 0.
inline void first_cell() {
    cpu.a[3] = guest_rl(cpu.a[2] + gc::stage_layout);
    cpu.a[3] += sl::cells;
    cpu.d[2] = alu_logic<32>(0);
}
// The next cell: d3 += 1, compared with 7 (a4 too when it walks door_table).
inline void next_column(bool table) {
    cpu.a[3] += 2;
    if (table) cpu.a[4] += 2;
    set_word(cpu.d[3], alu_add<16>(cpu.d[3], 1));
}
inline void next_floor() {
    set_word(cpu.d[2], alu_add<16>(cpu.d[2], 1));
    alu_cmp<16>(cpu.d[2], 5);
}
inline uint16_t kind_of_d4() {
    set_word(cpu.d[0], alu_logic<16>(cpu.d[4]));
    set_word(cpu.d[0], alu_logic<16>(cpu.d[0] & KIND));
    return uint16_t(cpu.d[0]);
}
// andi.w #mask,(a3): the cell as it is now, other bits kept.
inline void clear_cell_bits(uint16_t mask) { guest_ww(cpu.a[3], alu_logic<16>(guest_rw(cpu.a[3]) & mask)); }
}  // namespace

// init_doors: D0 = game_context. a4 walks door_table beside the cells.
#define INIT_DOORS_LABELS(X)                                                                          \
    X(start, 0x102478) X(start_cells, 0x102488) X(floor_loop, 0x102498) X(cell_loop, 0x10249a)         \
    X(k1, 0x1024a8) X(k0, 0x1024ae) X(k_e, 0x1024b4) X(k_f, 0x1024ba) X(elev_f, 0x1024c2)             \
    X(f_stage, 0x1024c6) X(f_block, 0x1024d8) X(draw_f, 0x1024e6) X(elev_e, 0x1024ec)                 \
    X(elev_args, 0x1024f4) X(elev_call, 0x102510) X(elev_drawn, 0x102516) X(open, 0x102520)          \
    X(closed, 0x10252c) X(door, 0x102530) X(door_args, 0x102538) X(door_call, 0x102554)              \
    X(door_drawn, 0x10255a) X(empty, 0x102560) X(next, 0x102564) X(next_test, 0x10256a)              \
    X(floor_next, 0x102570) X(done, 0x10257a) X(ret, 0x10257e)
BZ_ROUTINE(init_doors, "init_doors", INIT_DOORS_LABELS) {
    BZ_ENTRY(INIT_DOORS_LABELS);
    BZ_LABEL(start, 4);                // movem ; movea.l d0,a2 ; clr.w 1320(a2) ; clr.w 1322(a2)
    bz::movem_push(DOOR_SAVES);
    cpu.a[2] = cpu.d[0];
    guest_ww(cpu.a[2] + gc::door_count, alu_logic<16>(0));
    guest_ww(cpu.a[2] + gc::open_door_count, alu_logic<16>(0));
    BZ_LABEL(start_cells, 4);          // a3 = the cells ; lea 1360(a2),a4 ; moveq #0,d2
    first_cell();
    cpu.a[4] = cpu.a[2] + gc::door_table;
    BZ_LABEL(floor_loop, 1);           // moveq #0,d3
    cpu.d[3] = alu_logic<32>(0);
    BZ_LABEL(cell_loop, 4);            // move.w (a3),d4 ; andi.w #$f000,d4 ; cmpi.w #$2000,d4 ; beq.s open
    set_word(cpu.d[4], alu_logic<16>(guest_rw(cpu.a[3])));
    set_word(cpu.d[4], alu_logic<16>(cpu.d[4] & KIND));
    alu_cmp<16>(cpu.d[4], OPEN);
    if (cc_eq()) goto open;
    BZ_LABEL(k1, 2);                   // cmpi.w #$1000,d4 ; beq.s closed
    alu_cmp<16>(cpu.d[4], CLOSED);
    if (cc_eq()) goto closed;
    BZ_LABEL(k0, 2);                   // tst.w d4 ; beq.s empty
    alu_tst<16>(cpu.d[4]);
    if (cc_eq()) goto empty;
    BZ_LABEL(k_e, 2);                  // cmpi.w #$e000,d4 ; beq.s elev_e
    alu_cmp<16>(cpu.d[4], ELEVATOR_E);
    if (cc_eq()) goto elev_e;
    BZ_LABEL(k_f, 2);                  // cmpi.w #$f000,d4 ; bne.s next
    alu_cmp<16>(cpu.d[4], ELEVATOR_F);
    if (cc_ne()) goto next;
    BZ_LABEL(elev_f, 2);               // tst.w d2 ; bne.s draw_f
    alu_tst<16>(cpu.d[2]);
    if (cc_ne()) goto draw_f;
    BZ_LABEL(f_stage, 5);              // the current player's stage ; cmpi.w #7,(a0,d0.l) ; blt.s draw_f
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[2] + gc::current_player)));
    cpu.d[0] = alu_muls(cpu.d[0], gc::player_record_size);
    cpu.a[0] = cpu.a[2] + gc::player_records;
    alu_cmp<16>(guest_rw(cpu.a[0] + cpu.d[0] + pr::stage), uint16_t(BLOCKING_STAGE));
    if (cc_lt()) goto draw_f;
    BZ_LABEL(f_block, 3);              // move.l a3,2080(a2) ; move.w d3,2084(a2) ; move.w #$b000,(a3)
    guest_wl(cpu.a[2] + gc::blocked_elevator_cell, cpu.a[3]);
    guest_ww(cpu.a[2] + gc::blocked_elevator_column, alu_logic<16>(cpu.d[3]));
    guest_ww(cpu.a[3], alu_logic<16>(BLOCKED));
    BZ_LABEL(draw_f, 3);               // moveq #0,d5 ; moveq #33,d6 ; bra.s elev_args
    cpu.d[5] = alu_logic<32>(ELEVATOR_F_X);
    cpu.d[6] = alu_logic<32>(ELEVATOR_LINE);
    goto elev_args;
    BZ_LABEL(elev_e, 2);               // move.l #204,d5 ; moveq #33,d6
    cpu.d[5] = alu_logic<32>(ELEVATOR_E_X);
    cpu.d[6] = alu_logic<32>(ELEVATOR_LINE);
    BZ_LABEL(elev_args, 8);            // dm(x, y, drawing buffer, d5, d6, door picture)
    rooms::dm_args();
    BZ_LABEL(elev_call, 1);            // jsr dm
    BZ_CALL_PC(rooms_pc::dm, elev_drawn);
    BZ_LABEL(elev_drawn, 3);           // lea 16(a7),a7 ; move.w #1,(a4) ; bra.s next
    cpu.a[7] += 16;
    guest_ww(cpu.a[4], alu_logic<16>(1));
    goto next;
    BZ_LABEL(open, 4);                 // move.l #102,d5 ; moveq #0,d6 ; addq.w #1,1322(a2) ; bra.s door
    cpu.d[5] = alu_logic<32>(OPEN_X);
    cpu.d[6] = alu_logic<32>(0);
    guest_ww(cpu.a[2] + gc::open_door_count, alu_add<16>(guest_rw(cpu.a[2] + gc::open_door_count), 1));
    goto door;
    BZ_LABEL(closed, 2);               // moveq #0,d5 ; moveq #0,d6
    cpu.d[5] = alu_logic<32>(CLOSED_X);
    cpu.d[6] = alu_logic<32>(0);
    BZ_LABEL(door, 2);                 // addq.w #1,1320(a2) ; clr.w (a4)
    guest_ww(cpu.a[2] + gc::door_count, alu_add<16>(guest_rw(cpu.a[2] + gc::door_count), 1));
    guest_ww(cpu.a[4], alu_logic<16>(0));
    BZ_LABEL(door_args, 8);            // dm(x, y, drawing buffer, d5, d6, door picture)
    rooms::dm_args();
    BZ_LABEL(door_call, 1);            // jsr dm
    BZ_CALL_PC(rooms_pc::dm, door_drawn);
    BZ_LABEL(door_drawn, 2);           // lea 16(a7),a7 ; bra.s next
    cpu.a[7] += 16;
    goto next;
    BZ_LABEL(empty, 1);                // move.w #1,(a4)
    guest_ww(cpu.a[4], alu_logic<16>(1));
    BZ_LABEL(next, 3);                 // addq.l #2,a3 ; addq.l #2,a4 ; addq.w #1,d3
    next_column(true);
    BZ_LABEL(next_test, 2);            // cmpi.w #7,d3 ; blt.s cell_loop
    alu_cmp<16>(cpu.d[3], 7);
    if (cc_lt()) BZ_LOOP(cell_loop);
    BZ_LABEL(floor_next, 3);           // addq.w #1,d2 ; cmpi.w #5,d2 ; blt.s floor_loop
    next_floor();
    if (cc_lt()) BZ_LOOP(floor_loop);
    BZ_LABEL(done, 1);                 // movem
    bz::movem_pop(DOOR_SAVES);
    BZ_LABEL(ret, 1);                  // rts
    BZ_RTS();
}

// check_doors: D0 = game_context. The flag bits of every cell, in the order marked (bit 2),
// pending (bit 0, with bit 3 for a new picture), drawn once (bit 1). d4 = the cell as read.
#define CHECK_DOORS_LABELS(X)                                                                     \
    X(start, 0x10263e) X(start_cells, 0x102648) X(floor_loop, 0x102652) X(cell_loop, 0x102654)     \
    BZ_DOOR_SITE_LABELS(X, marked, 0x10265e)                                                      \
    X(pending, 0x1026fe) X(pend_kind, 0x102706) X(pend_closed, 0x102712)                          \
    BZ_DOOR_SITE_LABELS(X, closing, 0x102718)                                                     \
    X(pend_closed_clear, 0x1027b8) X(pend_closed_count, 0x1027bc) X(pend_open, 0x1027c4)          \
    X(pend_open_bit, 0x1027ca)                                                                    \
    BZ_DOOR_SITE_LABELS(X, opening, 0x1027d0)                                                     \
    X(pend_open_count, 0x102870) X(pend_clear, 0x102874) X(once, 0x10287c) X(once_kind, 0x102884) \
    BZ_DOOR_SITE_LABELS(X, once_closed, 0x102890)                                                 \
    X(once_open, 0x102930)                                                                        \
    BZ_DOOR_SITE_LABELS(X, once_opened, 0x102936)                                                 \
    X(once_clear, 0x1029d6) X(next, 0x1029dc) X(next_test, 0x1029e2) X(floor_next, 0x1029ea)      \
    X(floor_test, 0x1029ee) X(done, 0x1029f4) X(ret, 0x1029f8)
BZ_ROUTINE(check_doors, "check_doors", CHECK_DOORS_LABELS) {
    BZ_ENTRY(CHECK_DOORS_LABELS);
    BZ_LABEL(start, 2);                // movem ; movea.l d0,a2
    bz::movem_push(DOOR_SAVES);
    cpu.a[2] = cpu.d[0];
    BZ_LABEL(start_cells, 3);          // a3 = the cells ; moveq #0,d2
    first_cell();
    BZ_LABEL(floor_loop, 1);           // moveq #0,d3
    cpu.d[3] = alu_logic<32>(0);
    BZ_LABEL(cell_loop, 3);            // move.w (a3),d4 ; btst #2,d4 ; beq.s pending
    set_word(cpu.d[4], alu_logic<16>(guest_rw(cpu.a[3])));
    cpu.z = !(cpu.d[4] & 0x04);
    if (cc_eq()) goto pending;
    BZ_DOOR_SITE(marked, MARKED_X, 0, next, true);

    BZ_LABEL(pending, 2);              // btst #0,d4 ; beq.s once
    cpu.z = !(cpu.d[4] & 0x01);
    if (cc_eq()) goto once;
    BZ_LABEL(pend_kind, 4);            // move.w d4,d0 ; andi.w #$f000,d0 ; cmpi.w #$1000,d0 ; bne.s pend_open
    alu_cmp<16>(kind_of_d4(), CLOSED);
    if (cc_ne()) goto pend_open;
    BZ_LABEL(pend_closed, 2);          // btst #3,d4 ; beq.s pend_closed_count
    cpu.z = !(cpu.d[4] & 0x08);
    if (cc_eq()) goto pend_closed_count;
    BZ_DOOR_SITE(closing, CLOSED_X, 0, pend_closed_clear, true);
    BZ_LABEL(pend_closed_clear, 1);    // andi.w #$fff7,(a3)
    clear_cell_bits(0xfff7);
    BZ_LABEL(pend_closed_count, 2);    // subq.w #1,1322(a2) ; bra.s pend_clear
    guest_ww(cpu.a[2] + gc::open_door_count, alu_sub<16>(guest_rw(cpu.a[2] + gc::open_door_count), 1));
    goto pend_clear;
    BZ_LABEL(pend_open, 2);            // cmpi.w #$2000,d0 ; bne.s pend_clear
    alu_cmp<16>(cpu.d[0], OPEN);
    if (cc_ne()) goto pend_clear;
    BZ_LABEL(pend_open_bit, 2);        // btst #3,d4 ; beq.s pend_open_count
    cpu.z = !(cpu.d[4] & 0x08);
    if (cc_eq()) goto pend_open_count;
    BZ_DOOR_SITE(opening, OPEN_X, 0, pend_open_count, true);
    BZ_LABEL(pend_open_count, 1);      // addq.w #1,1322(a2)
    guest_ww(cpu.a[2] + gc::open_door_count, alu_add<16>(guest_rw(cpu.a[2] + gc::open_door_count), 1));
    BZ_LABEL(pend_clear, 2);           // andi.w #$fffe,(a3) ; bra.s next
    clear_cell_bits(0xfffe);
    goto next;

    BZ_LABEL(once, 2);                 // btst #1,d4 ; beq.s next
    cpu.z = !(cpu.d[4] & 0x02);
    if (cc_eq()) goto next;
    BZ_LABEL(once_kind, 4);            // move.w d4,d0 ; andi.w #$f000,d0 ; cmpi.w #$1000,d0 ; bne.s once_open
    alu_cmp<16>(kind_of_d4(), CLOSED);
    if (cc_ne()) goto once_open;
    BZ_DOOR_SITE(once_closed, CLOSED_X, 0, once_clear, true);
    BZ_LABEL(once_open, 2);            // cmpi.w #$2000,d0 ; bne.s once_clear
    alu_cmp<16>(cpu.d[0], OPEN);
    if (cc_ne()) goto once_clear;
    BZ_DOOR_SITE(once_opened, OPEN_X, 0, once_clear, true);
    BZ_LABEL(once_clear, 1);           // andi.w #$fffd,(a3)
    clear_cell_bits(0xfffd);
    BZ_LABEL(next, 2);                 // addq.l #2,a3 ; addq.w #1,d3
    next_column(false);
    BZ_LABEL(next_test, 2);            // cmpi.w #7,d3 ; blt.w cell_loop
    alu_cmp<16>(cpu.d[3], 7);
    if (cc_lt()) BZ_LOOP(cell_loop);
    BZ_LABEL(floor_next, 1);           // addq.w #1,d2
    set_word(cpu.d[2], alu_add<16>(cpu.d[2], 1));
    BZ_LABEL(floor_test, 2);           // cmpi.w #5,d2 ; blt.w floor_loop
    alu_cmp<16>(cpu.d[2], 5);
    if (cc_lt()) BZ_LOOP(floor_loop);
    BZ_LABEL(done, 1);                 // movem
    bz::movem_pop(DOOR_SAVES);
    BZ_LABEL(ret, 1);                  // rts
    BZ_RTS();
}

}  // namespace game
