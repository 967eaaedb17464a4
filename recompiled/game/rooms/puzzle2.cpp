// The stage of flickering lights: up to nine lights, each a pair of region instructions in
// one line of plane A's line control table, pass through a steady state, a random flicker
// and a final state in cycles of random length, with the colours of three registers and
// the lights' weights following the state. Windows for the special door open shortly
// before a flicker, at times the stage's data gives.
#include "recompiled/game/rooms/puzzle_entry.h"

namespace game {

namespace {
constexpr uint16_t SAVES = 0x1dfc;  // d2-d7/a0/a2-a4
constexpr uint32_t LOCALS = 12;     // -12(a5): the three colour words
constexpr uint32_t rnd_pc = 0x11464c, dc_wrli_pc = 0x11767c;
constexpr uint32_t NOP = 0x10000000;
constexpr uint32_t LIGHT_COUNT = 9, LIGHT_BYTES = 10;
constexpr uint32_t EVENTS = 180, LIGHTS = 280, EVENT_ROW = 10, COLOUR_SLOT = 60;
constexpr uint32_t FLICKER_WORD = 0, START_KIND = 2, LIGHT_X = 4, HALF_LINE = 6, REGION_COLUMN = 8;
constexpr uint32_t COLOURS = 3, FIRST_COLOUR = 43, FIRST_INDEX = 64;
constexpr uint32_t FINAL_STATE = 8, OPENING_LEAD = 10, WINDOW_PASSES = 150, FLICKER_SOUND = 12, DOOR_ROW = 4;

inline uint32_t ctxf(uint32_t field) { return cpu.a[2] + field; }
// A field of puzzle_state.
inline uint32_t ps(uint32_t field) { return cpu.a[2] + gc::puzzle_state + field; }
inline void path_args() {
    cpu.d[1] = alu_logic<32>(guest_rl(ctxf(gc::lct_a)));
    cpu.d[0] = alu_logic<32>(guest_rl(ctxf(gc::video_path)));
}
// d0 = the current player's row (player_record +2).
inline void current_row() {
    set_word(cpu.d[0], alu_logic<16>(guest_rw(ctxf(gc::current_player))));
    cpu.d[0] = alu_muls(cpu.d[0], gc::player_record_size);
    set_word(cpu.d[0], alu_logic<16>(guest_rw(ctxf(gc::player_records + pr::stage_in_level) + cpu.d[0])));
}
// rnd(&puzzle_seed), and the value it returns kept in puzzle_seed.
inline void draw_args() {
    cpu.a[0] = ctxf(gc::rnd_state);
    cpu.d[0] = alu_logic<32>(cpu.a[0]);
}
inline void keep_draw() { guest_wl(ctxf(gc::rnd_state), alu_logic<32>(cpu.d[0])); }
// d3 = the display line of light a4: twice its half line, less the offset in d7.
inline void light_line() {
    set_word(cpu.d[3], alu_logic<16>(guest_rw(cpu.a[4] + HALF_LINE)));
    set_word(cpu.d[3], alu_add<16>(cpu.d[3], cpu.d[3]));
    set_word(cpu.d[3], alu_sub<16>(cpu.d[3], cpu.d[7]));
    cpu.d[3] = alu_ext_l(cpu.d[3]);
}
// dc_wrli's arguments for the light's column c + add: the word (op with the region register
// (c + add) & 7, the bits and the light's x unless it is a no-operation), the column, the
// line.
inline void light_args(uint32_t op, uint32_t add, uint32_t bits, bool placed) {
    uint32_t column = alu_ext_l(guest_rw(cpu.a[4] + REGION_COLUMN)) + add;
    uint32_t x = 2 * (guest_rw(cpu.a[4] + LIGHT_X) & 0x1ff);
    cpu.d[0] = alu_logic<32>(placed ? op | (column & 7) << 24 | bits | x : op);
    guest_push32(cpu.d[0]);
    cpu.d[0] = alu_logic<32>(column);
    guest_push32(cpu.d[0]);
    guest_push32(cpu.d[3]);
    path_args();
}
}  // namespace

// Each mode has its own copy of these pieces in the guest code, at its own labels.

// New cycle lengths, three draws: flicker start 80 + (v & 31) - 2 x the row, flicker end
// 20 + (v & 3) later, the cycle's end 7 + (v & 3) after that.
#define P2_LENGTHS(p)                                                                            \
    BZ_LABEL(p, 3); /* lea 2090(a2),a0 ; move.l a0,d0 ; jsr rnd */                               \
    draw_args();                                                                                 \
    BZ_CALL_PC(rnd_pc, p##_start);                                                               \
    BZ_LABEL(p##_start, 4); /* move.l d0,2090(a2) ; andi.w #31,d0 ; addi.w #80,d0 ; move.w d0,2016(a2) */ \
    keep_draw();                                                                                 \
    set_word(cpu.d[0], alu_logic<16>(cpu.d[0] & 31));                                            \
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], 80));                                               \
    guest_ww(ps(flicker::start), alu_logic<16>(cpu.d[0]));                                  \
    BZ_LABEL(p##_row, 8); /* the row ; add.w d0,d0 ; sub.w d0,2016(a2) ; lea 2090(a2),a0 ; move.l a0,d0 ; jsr rnd */ \
    current_row();                                                                               \
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[0]));                                         \
    guest_ww(ps(flicker::start), alu_sub<16>(guest_rw(ps(flicker::start)), cpu.d[0])); \
    draw_args();                                                                                 \
    BZ_CALL_PC(rnd_pc, p##_end);                                                                 \
    BZ_LABEL(p##_end, 8); /* keep ; andi.w #3,d0 ; add.w 2016(a2),d0 ; addi.w #20,d0 ; move.w d0,2018(a2) ; jsr rnd */ \
    keep_draw();                                                                                 \
    set_word(cpu.d[0], alu_logic<16>(cpu.d[0] & 3));                                             \
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], guest_rw(ps(flicker::start))));                \
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], 20));                                               \
    guest_ww(ps(flicker::end), alu_logic<16>(cpu.d[0]));                                    \
    draw_args();                                                                                 \
    BZ_CALL_PC(rnd_pc, p##_cycle);                                                               \
    BZ_LABEL(p##_cycle, 5); /* keep ; andi.w #3,d0 ; add.w 2018(a2),d0 ; addq.w #7,d0 ; move.w d0,2020(a2) */ \
    keep_draw();                                                                                 \
    set_word(cpu.d[0], alu_logic<16>(cpu.d[0] & 3));                                             \
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], guest_rw(ps(flicker::end))));                  \
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], 7));                                                \
    guest_ww(ps(flicker::cycle), alu_logic<16>(cpu.d[0]))
#define P2_LENGTHS_LABELS(X, p, at) \
    X(p, (at)) X(p##_start, (at) + 12) X(p##_row, (at) + 28) X(p##_end, (at) + 60) X(p##_cycle, (at) + 92)

// a4 = the first light record, d2 = 0.
#define P2_LIGHTS(p)                                                  \
    BZ_LABEL(p, 2); /* movea.l 2040(a2),a4 ; moveq #0,d2 */           \
    cpu.a[4] = guest_rl(ps(flicker::lights));                    \
    cpu.d[2] = alu_logic<32>(0)
// On to the next light record while there is one.
#define P2_NEXT_LIGHT(p, loop)                                                       \
    BZ_LABEL(p, 4); /* lea 10(a4),a4 ; addq.w #1,d2 ; cmpi.w #9,d2 ; blt.s loop */   \
    cpu.a[4] += LIGHT_BYTES;                                                         \
    set_word(cpu.d[2], alu_add<16>(cpu.d[2], 1));                                    \
    alu_cmp<16>(cpu.d[2], LIGHT_COUNT);                                              \
    if (cc_lt()) BZ_LOOP(loop)

// The light's pair of writes on its line: op_a at column c, op_b at column c + 4, each with
// its region register, the bits (d4 unless fixed) and the light's x; then on at next.
#define P2_PAIR(p, op_a, op_b, fixed, next)                                                        \
    BZ_LABEL(p, 4); /* move.w 6(a4),d3 ; add.w d3,d3 ; sub.w d7,d3 ; ext.l d3 */                   \
    light_line();                                                                                  \
    BZ_LABEL(p##_first, 8); /* the word ; move.l d0,-(a7) ; column c ; move.l d3,-(a7) ; path ; jsr dc_wrli */ \
    light_args(op_a, 0, (fixed) ? 0 : cpu.d[4], true);                                              \
    BZ_CALL_PC(dc_wrli_pc, p##_second);                                                            \
    BZ_LABEL(p##_second, 8); /* lea 12(a7),a7 ; the word ; column c + 4 ; line ; path ; jsr dc_wrli */ \
    cpu.a[7] += 12;                                                                                \
    light_args(op_b, 4, (fixed) ? 0 : cpu.d[4], true);                                              \
    BZ_CALL_PC(dc_wrli_pc, p##_popped);                                                            \
    BZ_LABEL(p##_popped, 2); /* lea 12(a7),a7 ; bra.s next */                                      \
    cpu.a[7] += 12;                                                                                \
    goto next
#define P2_PAIR_LABELS(X, p, at) X(p, (at)) X(p##_first, (at) + 16) X(p##_second, (at) + 48) X(p##_popped, (at) + 80)
// The same with no-operations at both columns.
#define P2_PAIR_NOP(p, next)                                                                       \
    BZ_LABEL(p, 4); /* move.w 6(a4),d3 ; add.w d3,d3 ; sub.w d7,d3 ; ext.l d3 */                   \
    light_line();                                                                                  \
    BZ_LABEL(p##_first, 6); /* pea $10000000 ; column c ; move.l d3,-(a7) ; path ; jsr dc_wrli */  \
    light_args(NOP, 0, 0, false);                                                                   \
    BZ_CALL_PC(dc_wrli_pc, p##_second);                                                            \
    BZ_LABEL(p##_second, 6); /* lea 12(a7),a7 ; pea $10000000 ; column c + 4 ; line ; path ; jsr */ \
    cpu.a[7] += 12;                                                                                \
    light_args(NOP, 4, 0, false);                                                                   \
    BZ_CALL_PC(dc_wrli_pc, p##_popped);                                                            \
    BZ_LABEL(p##_popped, 2); /* lea 12(a7),a7 ; bra.s next */                                      \
    cpu.a[7] += 12;                                                                                \
    goto next
#define P2_PAIR_NOP_LABELS(X, p, at) X(p, (at)) X(p##_first, (at) + 16) X(p##_second, (at) + 40) X(p##_popped, (at) + 64)

// puzzle_2: D0 = game_context, D1 = the mode (0 stage start, 1 a pass, 2 stage end).
//   a2 = game_context, a4 = the light record, d2 = its number, d3 = its line, d4 = the
//   weight bits of a pass, d5 = the colour slot, d7 = the line offset.
#define PUZZLE_2_LABELS(X) \
    BZ_PUZZLE_ENTRY_LABELS(X, 0x10fcc8, 0) X(mode0, 0x10fd04) X(m0_cleared, 0x10fd18) \
    X(m0_tables, 0x10fd20) X(m0_shown, 0x10fd38) P2_LENGTHS_LABELS(X, m0_len, 0x10fd3c) \
    X(m0_lights, 0x10fdac) X(m0_loop, 0x10fdb4) P2_PAIR_LABELS(X, m0_on, 0x10fdbc) \
    X(m0_kind2, 0x10fe14) P2_PAIR_LABELS(X, m0_end_list, 0x10fe1c) X(m0_next, 0x10fe74) \
    X(m0_end, 0x10fe84) X(mode1, 0x10fe88) X(m1_tick, 0x10fe8c) X(m1_restart, 0x10fe98) \
    P2_LENGTHS_LABELS(X, m1_len, 0x10fe9c) X(m1_event, 0x10ff0c) X(m1_event_test, 0x10ff34) \
    X(m1_arm, 0x10ff48) X(m1_opening, 0x10ff4c) X(m1_arm_test, 0x10ff58) X(m1_open_test, 0x10ff60) \
    X(m1_open, 0x10ff6c) X(m1_open_eegg, 0x10ff74) X(m1_open_window, 0x10ff7c) \
    X(m1_window, 0x10ff80) X(m1_count, 0x10ff88) X(m1_column, 0x10ff98) X(m1_door, 0x10ffa0) \
    X(m1_solved, 0x10ffac) X(m1_state, 0x10ffb0) X(m1_before, 0x10ffbc) X(m1_not_before, 0x10ffc4) \
    X(m1_after, 0x10ffcc) X(m1_flicker, 0x10ffd4) X(m1_wait, 0x10ffe0) X(m1_step, 0x10ffe4) \
    X(m1_sound, 0x10ffec) X(m1_draw, 0x10fff8) X(m1_drawn, 0x110004) X(m1_drawn_step, 0x11001c) \
    X(m1_show, 0x110028) X(m1_colours, 0x110034) X(m1_colour, 0x11003c) X(m1_colour_word, 0x110058) \
    X(m1_colour_next, 0x110088) X(m1_wrfct, 0x110094) X(m1_written, 0x1100ac) X(m1_weight, 0x1100b0) \
    X(m1_weight_bits, 0x1100c4) X(m1_lights, 0x1100d0) X(m1_loop, 0x1100d8) \
    P2_PAIR_LABELS(X, m1_weights, 0x1100e0) X(m1_next, 0x110138) X(m1_end, 0x110148) \
    X(mode2, 0x11014c) X(m2_loop, 0x110154) P2_PAIR_NOP_LABELS(X, m2_off, 0x11015c) \
    X(m2_next, 0x1101a4) X(done, 0x1101b4) X(done_frame, 0x1101b8)
BZ_ROUTINE(puzzle_2, "puzzle_2", PUZZLE_2_LABELS) {
    BZ_ENTRY(PUZZLE_2_LABELS);
    BZ_PUZZLE_ENTRY(LOCALS, SAVES, 0, (void)0);
    BZ_PUZZLE_CLEAR(mode0, m0_cleared);
    BZ_LABEL(m0_cleared, 2);        // addq.l #4,a7 ; clr.l 2076(a2)
    cpu.a[7] += 4;
    guest_wl(ctxf(gc::puzzle_door), alu_logic<32>(0));
    BZ_LABEL(m0_tables, 6);         // move.l 588(a2),d0 ; move.l d0,2032(a2) ; addi.l #180,d0 ; move.l d0,2036(a2) ; addi.l #100,d0 ; move.l d0,2040(a2)
    cpu.d[0] = alu_logic<32>(guest_rl(ctxf(gc::stage_block)));
    guest_wl(ps(flicker::colours), alu_logic<32>(cpu.d[0]));
    cpu.d[0] = alu_add<32>(cpu.d[0], EVENTS);
    guest_wl(ps(flicker::events), alu_logic<32>(cpu.d[0]));
    cpu.d[0] = alu_add<32>(cpu.d[0], LIGHTS - EVENTS);
    guest_wl(ps(flicker::lights), alu_logic<32>(cpu.d[0]));
    BZ_LABEL(m0_shown, 1);          // move.w #-1,2012(a2)
    guest_ww(ps(flicker::shown), alu_logic<16>(0xffff));
    P2_LENGTHS(m0_len);
    P2_LIGHTS(m0_lights);
    BZ_LABEL(m0_loop, 2);           // cmpi.w #1,2(a4) ; bne.s m0_kind2
    alu_cmp<16>(guest_rw(cpu.a[4] + START_KIND), 1);
    if (cc_ne()) goto m0_kind2;
    P2_PAIR(m0_on, 0xd040fc00, 0xd060fc00, true, m0_next);
    BZ_LABEL(m0_kind2, 2);          // cmpi.w #2,2(a4) ; bne.s m0_next
    alu_cmp<16>(guest_rw(cpu.a[4] + START_KIND), 2);
    if (cc_ne()) goto m0_next;
    P2_PAIR(m0_end_list, 0xd000fc00, 0xd000fc00, true, m0_next);
    P2_NEXT_LIGHT(m0_next, m0_loop);
    BZ_LABEL(m0_end, 1);            // bra.w done
    goto done;
    BZ_LABEL(mode1, 1);             // addq.w #1,2014(a2)
    guest_ww(ps(flicker::tick), alu_add<16>(guest_rw(ps(flicker::tick)), 1));
    BZ_LABEL(m1_tick, 3);           // move.w 2014(a2),d0 ; cmp.w 2020(a2),d0 ; bne.s m1_arm_test
    set_word(cpu.d[0], alu_logic<16>(guest_rw(ps(flicker::tick))));
    alu_cmp<16>(cpu.d[0], guest_rw(ps(flicker::cycle)));
    if (cc_ne()) goto m1_arm_test;
    BZ_LABEL(m1_restart, 1);        // clr.w 2014(a2)
    guest_ww(ps(flicker::tick), alu_logic<16>(0));
    P2_LENGTHS(m1_len);
    BZ_LABEL(m1_event, 10);         // row_offset ; muls #10,d0 ; move.w 2024(a2),d1 ; add.w d1,d1 ; ext.l d1 ; add.l d1,d0
    current_row();
    cpu.d[0] = alu_muls(cpu.d[0], EVENT_ROW);
    set_word(cpu.d[1], alu_logic<16>(guest_rw(ps(flicker::event))));
    set_word(cpu.d[1], alu_add<16>(cpu.d[1], cpu.d[1]));
    cpu.d[1] = alu_ext_l(cpu.d[1]);
    cpu.d[0] = alu_add<32>(cpu.d[0], cpu.d[1]);
    BZ_LABEL(m1_event_test, 5);     // movea.l 2036(a2),a0 ; move.w (a0,d0.l),d0 ; ext.l d0 ; cmp.l 1324(a2),d0 ; ble.s m1_arm_test
    cpu.a[0] = guest_rl(ps(flicker::events));
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[0] + cpu.d[0])));
    cpu.d[0] = alu_ext_l(cpu.d[0]);
    alu_cmp<32>(cpu.d[0], guest_rl(ctxf(gc::time_left)));
    if (cc_le()) goto m1_arm_test;
    BZ_LABEL(m1_arm, 1);            // move.w #1,2026(a2)
    guest_ww(ps(flicker::armed), alu_logic<16>(1));
    BZ_LABEL(m1_opening, 3);        // move.w 2016(a2),d0 ; subi.w #10,d0 ; move.w d0,2028(a2)
    set_word(cpu.d[0], alu_logic<16>(guest_rw(ps(flicker::start))));
    set_word(cpu.d[0], alu_sub<16>(cpu.d[0], OPENING_LEAD));
    guest_ww(ps(flicker::opening), alu_logic<16>(cpu.d[0]));
    BZ_LABEL(m1_arm_test, 2);       // tst.w 2026(a2) ; beq.s m1_window
    alu_tst<16>(guest_rw(ps(flicker::armed)));
    if (cc_eq()) goto m1_window;
    BZ_LABEL(m1_open_test, 3);      // move.w 2028(a2),d0 ; cmp.w 2014(a2),d0 ; bne.s m1_window
    set_word(cpu.d[0], alu_logic<16>(guest_rw(ps(flicker::opening))));
    alu_cmp<16>(cpu.d[0], guest_rw(ps(flicker::tick)));
    if (cc_ne()) goto m1_window;
    BZ_LABEL(m1_open, 2);           // clr.w 2026(a2) ; addq.w #1,2024(a2)
    guest_ww(ps(flicker::armed), alu_logic<16>(0));
    guest_ww(ps(flicker::event), alu_add<16>(guest_rw(ps(flicker::event)), 1));
    BZ_LABEL(m1_open_eegg, 2);      // movea.l 584(a2),a0 ; move.w #1,90(a0)
    cpu.a[0] = guest_rl(ctxf(gc::eegg_block));
    guest_ww(cpu.a[0] + eegg_block::records + eegg::status, alu_logic<16>(1));
    BZ_LABEL(m1_open_window, 1);    // move.w #150,2030(a2)
    guest_ww(ps(flicker::window), alu_logic<16>(WINDOW_PASSES));
    BZ_LABEL(m1_window, 2);         // tst.w 2030(a2) ; beq.s m1_state
    alu_tst<16>(guest_rw(ps(flicker::window)));
    if (cc_eq()) goto m1_state;
    BZ_LABEL(m1_count, 4);          // subq.w #1,2030(a2) ; movea.l 592(a2),a0 ; cmpi.w #4,282(a0) ; bne.s m1_state
    guest_ww(ps(flicker::window), alu_sub<16>(guest_rw(ps(flicker::window)), 1));
    cpu.a[0] = guest_rl(ctxf(gc::player_object));
    alu_cmp<16>(guest_rw(cpu.a[0] + po::state_row), DOOR_ROW);
    if (cc_ne()) goto m1_state;
    BZ_LABEL(m1_column, 2);         // tst.w 286(a0) ; bne.s m1_state
    alu_tst<16>(guest_rw(cpu.a[0] + po::state_column));
    if (cc_ne()) goto m1_state;
    BZ_LABEL(m1_door, 3);           // move.l 260(a0),d0 ; cmp.l 2076(a2),d0 ; bne.s m1_state
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[0] + po::cell));
    alu_cmp<32>(cpu.d[0], guest_rl(ctxf(gc::puzzle_door)));
    if (cc_ne()) goto m1_state;
    BZ_LABEL(m1_solved, 1);         // move.w #1,2074(a2)
    guest_ww(ctxf(gc::puzzle_solved), alu_logic<16>(1));
    BZ_LABEL(m1_state, 3);          // move.w 2014(a2),d0 ; cmp.w 2016(a2),d0 ; bge.s m1_not_before
    set_word(cpu.d[0], alu_logic<16>(guest_rw(ps(flicker::tick))));
    alu_cmp<16>(cpu.d[0], guest_rw(ps(flicker::start)));
    if (cc_ge()) goto m1_not_before;
    BZ_LABEL(m1_before, 2);         // clr.w 2010(a2) ; bra.s m1_show
    guest_ww(ps(flicker::state), alu_logic<16>(0));
    goto m1_show;
    BZ_LABEL(m1_not_before, 2);     // cmp.w 2018(a2),d0 ; blt.s m1_flicker
    alu_cmp<16>(cpu.d[0], guest_rw(ps(flicker::end)));
    if (cc_lt()) goto m1_flicker;
    BZ_LABEL(m1_after, 2);          // move.w #8,2010(a2) ; bra.s m1_show
    guest_ww(ps(flicker::state), alu_logic<16>(FINAL_STATE));
    goto m1_show;
    BZ_LABEL(m1_flicker, 3);        // subq.w #1,2022(a2) ; tst.w 2022(a2) ; ble.s m1_step
    guest_ww(ps(flicker::step), alu_sub<16>(guest_rw(ps(flicker::step)), 1));
    alu_tst<16>(guest_rw(ps(flicker::step)));
    if (cc_le()) goto m1_step;
    BZ_LABEL(m1_wait, 1);           // bra.w done
    goto done;
    BZ_LABEL(m1_step, 2);           // tst.l afx_play_start ; bne.s m1_draw
    alu_tst<32>(guest_rl(bz::static_addr(statics::afx_play_start)));
    if (cc_ne()) goto m1_draw;
    BZ_LABEL(m1_sound, 3);          // moveq #12,d1 ; move.l #playAFX,d0 ; jsr ds_dispatch
    cpu.d[1] = alu_logic<32>(FLICKER_SOUND);
    cpu.d[0] = alu_logic<32>(rooms_pc::playAFX);
    BZ_CALL_PC(rooms_pc::ds_dispatch, m1_draw);
    BZ_LABEL(m1_draw, 3);           // lea 2090(a2),a0 ; move.l a0,d0 ; jsr rnd
    draw_args();
    BZ_CALL_PC(rnd_pc, m1_drawn);
    BZ_LABEL(m1_drawn, 6);          // move.l d0,2090(a2) ; andi.w #7,d0 ; move.w d0,2010(a2) ; lea 2090(a2),a0 ; move.l a0,d0 ; jsr rnd
    keep_draw();
    set_word(cpu.d[0], alu_logic<16>(cpu.d[0] & 7));
    guest_ww(ps(flicker::state), alu_logic<16>(cpu.d[0]));
    draw_args();
    BZ_CALL_PC(rnd_pc, m1_drawn_step);
    BZ_LABEL(m1_drawn_step, 3);     // move.l d0,2090(a2) ; andi.w #3,d0 ; move.w d0,2022(a2)
    keep_draw();
    set_word(cpu.d[0], alu_logic<16>(cpu.d[0] & 3));
    guest_ww(ps(flicker::step), alu_logic<16>(cpu.d[0]));
    BZ_LABEL(m1_show, 3);           // move.w 2012(a2),d0 ; cmp.w 2010(a2),d0 ; beq.w done
    set_word(cpu.d[0], alu_logic<16>(guest_rw(ps(flicker::shown))));
    alu_cmp<16>(cpu.d[0], guest_rw(ps(flicker::state)));
    if (cc_eq()) goto done;
    BZ_LABEL(m1_colours, 2);        // move.w 2010(a2),2012(a2) ; moveq #0,d5
    guest_ww(ps(flicker::shown), alu_logic<16>(guest_rw(ps(flicker::state))));
    cpu.d[5] = alu_logic<32>(0);
    BZ_LABEL(m1_colour, 7);         // move.w d5,d0 ; muls #60,d0 ; move.w 2010(a2),d1 ; muls #6,d1 ; add.l d1,d0 ; movea.l 2032(a2),a0 ; adda.l d0,a0
    set_word(cpu.d[0], alu_logic<16>(cpu.d[5]));
    cpu.d[0] = alu_muls(cpu.d[0], COLOUR_SLOT);
    set_word(cpu.d[1], alu_logic<16>(guest_rw(ps(flicker::state))));
    cpu.d[1] = alu_muls(cpu.d[1], 6);
    cpu.d[0] = alu_add<32>(cpu.d[0], cpu.d[1]);
    cpu.a[0] = guest_rl(ps(flicker::colours));
    cpu.a[0] += cpu.d[0];
    BZ_LABEL(m1_colour_word, 12);   // colour register 43 + k from the entry's low bytes ; into -12(a5,k*4)
    guest_wl(cpu.a[5] - LOCALS + 4 * (cpu.d[5] & 0xffff), alu_logic<32>(rooms::clut_load_colour(FIRST_COLOUR + (cpu.d[5] & 0xffff), cpu.a[0])));
    BZ_LABEL(m1_colour_next, 3);    // addq.w #1,d5 ; cmpi.w #3,d5 ; blt.s m1_colour
    set_word(cpu.d[5], alu_add<16>(cpu.d[5], 1));
    alu_cmp<16>(cpu.d[5], COLOURS);
    if (cc_lt()) BZ_LOOP(m1_colour);
    BZ_LABEL(m1_wrfct, 6);          // pea -12(a5) ; pea 3.w ; pea 64.w ; move.l 94(a2),d1 ; move.l (a2),d0 ; jsr dc_wrfct
    guest_push32(cpu.a[5] - LOCALS);
    guest_push32(COLOURS);
    guest_push32(FIRST_INDEX);
    cpu.d[1] = alu_logic<32>(guest_rl(ctxf(gc::fct_b)));
    cpu.d[0] = alu_logic<32>(guest_rl(ctxf(gc::video_path)));
    BZ_CALL_PC(rooms_pc::dc_wrfct, m1_written);
    BZ_LABEL(m1_written, 1);        // lea 12(a7),a7
    cpu.a[7] += 12;
    BZ_LABEL(m1_weight, 5);         // move.w 2010(a2),d0 ; add.w d0,d0 ; lea flicker_weights,a0 ; moveq #0,d4 ; move.w (a0,d0.w),d4
    set_word(cpu.d[0], alu_logic<16>(guest_rw(ps(flicker::state))));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[0]));
    cpu.a[0] = bz::static_addr(statics::flicker_weights);
    cpu.d[4] = alu_logic<32>(0);
    set_word(cpu.d[4], alu_logic<16>(guest_rw(cpu.a[0] + sext16(cpu.d[0]))));
    BZ_LABEL(m1_weight_bits, 3);    // andi.w #63,d4 ; moveq #10,d0 ; lsl.l d0,d4
    set_word(cpu.d[4], alu_logic<16>(cpu.d[4] & 63));
    cpu.d[0] = alu_logic<32>(10);
    cpu.d[4] = op_lsl_l(cpu.d[4], 10);
    P2_LIGHTS(m1_lights);
    BZ_LABEL(m1_loop, 2);           // tst.w (a4) ; beq.s m1_next
    alu_tst<16>(guest_rw(cpu.a[4] + FLICKER_WORD));
    if (cc_eq()) goto m1_next;
    P2_PAIR(m1_weights, 0xd0400000, 0xd0600000, false, m1_next);
    P2_NEXT_LIGHT(m1_next, m1_loop);
    BZ_LABEL(m1_end, 1);            // bra.w done
    goto done;
    P2_LIGHTS(mode2);
    BZ_LABEL(m2_loop, 2);           // tst.w 4(a4) ; beq.s m2_next
    alu_tst<16>(guest_rw(cpu.a[4] + LIGHT_X));
    if (cc_eq()) goto m2_next;
    P2_PAIR_NOP(m2_off, m2_next);
    P2_NEXT_LIGHT(m2_next, m2_loop);
    BZ_LABEL(done, 1);              // movem.l (a7)+,d2-d7/a0/a2-a4
    bz::movem_pop(SAVES);
    BZ_LABEL(done_frame, 2);        // unlk a5 ; rts
    bz::unlk(5);
    BZ_RTS();
}

}  // namespace game
